// Form fields built from widget annotations through the widget pass: which widgets become
// fields, and every value a field takes from its dictionary, its parents and its scripts.
#include "engine/page/annot/PdfAnnotation.h"
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/forms/BuildFormField.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/tests/AnnotTestDoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using annottest::TestDoc;

// Builds small PDFs in memory, runs the widget pass over their page and checks the CEDOCFormField
// objects it makes. FormRun does all the work in its constructor and then keeps the document, page
// and context alive, so the field pointers it hands out hold as long as it does. The Describe
// functions flatten one aspect of a field into a line of text, which lets a table row state its
// whole expectation as one string. Narrow, which they use for text, keeps printable ASCII and
// writes out the rest as numbers. PaintCounter tells whether a widget was drawn as page content
// instead.
std::string Narrow(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t unit = text.GetAt(i);
        // The number after \x is decimal and has no fixed length: 0xE9 becomes \x233, and \x237a
        // is unit 237 followed by the letter a.
        if (unit >= 0x20 && unit < 0x7F)
            out.push_back(static_cast<char>(unit));
        else
            out += "\\x" + std::to_string(static_cast<int>(unit));
    }
    return out;
}

std::string Hex(uint32_t value)
{
    char buffer[16];
    // Without a 0x prefix or leading zeros, so the expected strings read flags=c2 or bg=0. Eight
    // digits and the final zero fit the buffer easily.
    std::snprintf(buffer, sizeof buffer, "%x", value);
    return buffer;
}

// Counts painted paths. The shared appearance stream paints one, so a count of 1 means that the
// widget's appearance was drawn.
class PaintCounter : public ContentHandlers {
public:
    void PaintPath(OrelPath&, ExtractionContext&) override { ++paths; }
    int paths = 0;
};

// The widget pass over page 3, whose Annots are the given widgets (objects 10, 11, ...).
class FormRun {
public:
    // Widgets become objects 10, 11 and so on, and they replace entries of the same number in
    // more. Extra objects therefore need numbers past the last widget, which is why the tests
    // start theirs at 20.
    FormRun(const std::vector<std::string>& widgets, int options, const std::map<int, std::string>& more = {},
            const std::string& catalogEntries = "", const std::string& pageEntries = "", int rotation = 0)
        : context_(options, "", 50000)
    {
        std::map<int, std::string> objects = more;
        std::string annots;
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            objects[static_cast<int>(10 + i)] = widgets[i];
            annots += std::to_string(10 + i) + " 0 R ";
        }
        doc_ = std::make_unique<TestDoc>(catalogEntries, std::vector<std::string>{"/Annots [" + annots + "] " + pageEntries},
                                         objects);
        page_ = std::make_unique<OrelPage>(doc_->Page(0), nullptr, nullptr);
        page_->GetPageInterpreter().SetHandlers(&painter_);
        // Set before the pass, because field rectangles are cut to the page rectangle. The order
        // is left, top, right, bottom with y growing upwards, so top is the larger number.
        context_.Page()->pageRect = CEDOCRect(0, 792, 612, 0);
        if (rotation == 90) {
            // Takes (x, y) to (y, 612 - x), which turns the 612 by 792 page into one of 792 by
            // 612. Only 90 is handled here: another angle would reach the widget pass without a
            // matching matrix or page rectangle.
            context_.rotationMatrix = std::make_unique<OrelMatrix>(0, -1, 1, 0, 0, 612);
            context_.Page()->pageRect = CEDOCRect(0, 612, 792, 0);
        }
        page_->RunWidgetAppearances(&context_, doc_->Catalog(), rotation);
        // Members are destroyed in reverse order, so painter_ goes before page_. Taking the
        // handlers away here leaves the interpreter without a pointer to a dead object.
        page_->GetPageInterpreter().SetHandlers(nullptr);
    }

    // The pointers lead into the page held by context_, in list order, and must not be used after
    // this FormRun is gone.
    std::vector<const CEDOCFormField*> Fields() const
    {
        std::vector<const CEDOCFormField*> fields;
        const CEDOCObList& list = context_.Page()->formFields;
        for (auto position = list.GetHeadPosition(); position;)
            fields.push_back(static_cast<const CEDOCFormField*>(list.GetNextValue(position)));
        return fields;
    }
    // Throws instead of asserting, because a function that returns a reference cannot use ASSERT.
    // The exception fails the test before a missing field could be read.
    const CEDOCFormField& Only() const
    {
        const auto fields = Fields();
        if (fields.size() != 1)
            throw std::runtime_error("expected one field, got " + std::to_string(fields.size()));
        return *fields[0];
    }
    int Painted() const { return painter_.paths; }

private:
    // Declared first and so destroyed last, after the page that was built from its objects.
    std::unique_ptr<TestDoc> doc_;
    std::unique_ptr<OrelPage> page_;
    PaintCounter painter_;
    ExtractionContext context_;
};

// 100 wide and 20 high, well inside the page, so nothing is cut off and a swap of the sides under
// rotation can be seen.
const std::string kRect = "/Subtype /Widget /Rect [10 20 110 40] ";
const std::map<int, std::string> kAppearance = {{30, "stream:|0 0 5 5 re f"}};

TEST(FormFieldTest, WhichWidgetsBecomeFields)
{
    struct Case {
        std::string what;
        std::string widget;
        // 0x1000 asks for form fields, and 0x2000 on top of it leaves push buttons out.
        int options;
        int fields;
        int painted;
    };
    const std::string ap = "/AP << /N 30 0 R >> ";
    // No row expects both a field and a painted path, since a widget that became a field is not
    // drawn as well. Signatures and widgets without a usable type are drawn instead, while hidden
    // ones give neither. A push button left out by 0x2000 is not drawn either. 65536 in Ff makes a
    // button a push button, so the check box without it survives 0x2000.
    const Case cases[] = {
        {"text field", kRect + ap + "/FT /Tx", 0x1000, 1, 0},
        {"without the option", kRect + ap + "/FT /Tx", 0, 0, 1},
        {"hidden", kRect + ap + "/FT /Tx /F 2", 0x1000, 0, 0},
        {"no view", kRect + ap + "/FT /Tx /F 32", 0x1000, 0, 0},
        {"hidden without the option", kRect + ap + "/FT /Tx /F 2", 0, 0, 0},
        {"signature", kRect + ap + "/FT /Sig", 0x1000, 0, 1},
        {"no type", kRect + ap, 0x1000, 0, 1},
        {"type as a string", kRect + ap + "/FT (Tx)", 0x1000, 0, 1},
        {"type inherited", kRect + ap + "/Parent << /FT /Ch >>", 0x1000, 1, 0},
        {"push button", kRect + ap + "/FT /Btn /Ff 65536", 0x1000, 1, 0},
        {"push button left out", kRect + ap + "/FT /Btn /Ff 65536", 0x3000, 0, 0},
        {"check box with 0x2000", kRect + ap + "/FT /Btn", 0x3000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormRun run({"<< " + c.widget + " >>"}, c.options, kAppearance);
        EXPECT_EQ(static_cast<int>(run.Fields().size()), c.fields);
        EXPECT_EQ(run.Painted(), c.painted);
    }
}

std::string DescribeKind(const CEDOCFormField& f)
{
    std::ostringstream out;
    // Flags are printed in hexadecimal and everything else in decimal. Empty texts still print
    // their label, so a value that appears where none belongs breaks the comparison.
    out << "kind=" << f.fieldKind << " flags=" << Hex(static_cast<uint32_t>(f.flags)) << " value=" << Narrow(f.value)
        << " on=" << Narrow(f.text2) << " q=" << f.quadding << " max=" << f.maxLength << " rot=" << f.rotation
        << " tip=" << Narrow(f.tooltip) << " dv=" << Narrow(f.defaultValue);
    return out.str();
}

TEST(FormFieldTest, KindsFlagsAndValues)
{
    struct Case {
        std::string what;
        std::string widget;
        // The field's rotation is MK's R minus this: 90 minus 90 gives 0, and without an R it is 0
        // minus 90, which gives -90.
        int pageRotation;
        std::string expected;
    };
    // Text and choice fields carry flag 80 unless Ff contains 4194304. The 46137344 is 33554432 +
    // 8388608 + 4194304, so that row shows 30 without the 80. Quadding is stored as Q plus one,
    // which leaves 0 for a Q that is missing, out of range or not an integer. A text value is
    // looked up in the parents and ends at its zero byte, while a choice value is taken from the
    // widget alone. For buttons, on= is the state in the N appearances that is not Off, and it is
    // given even when the button is off.
    const Case cases[] = {
        {"multi-line text", "/FT /Tx /Ff 4096 /Q 1 /MaxLen 10", 0,
         "kind=1 flags=c2 value= on= q=2 max=10 rot=0 tip= dv="},
        {"text flags", "/FT /Tx /Ff 46137344 /Q 2", 0, "kind=1 flags=30 value= on= q=3 max=0 rot=0 tip= dv="},
        {"quadding out of range", "/FT /Tx /Q 3", 0, "kind=1 flags=80 value= on= q=0 max=0 rot=0 tip= dv="},
        {"quadding as real", "/FT /Tx /Q 1.0", 0, "kind=1 flags=80 value= on= q=0 max=0 rot=0 tip= dv="},
        {"value inherited, bytes kept", "/FT /Tx /Parent << /V (Ada\\351 M\\000x) /Ff 1 >>", 0,
         "kind=1 flags=280 value=Ada\\x233 M on= q=0 max=0 rot=0 tip= dv="},
        {"value as a name", "/FT /Tx /V /Name", 0, "kind=1 flags=80 value= on= q=0 max=0 rot=0 tip= dv="},
        {"rotation", "/FT /Tx /MK << /R 90 >>", 90, "kind=1 flags=80 value= on= q=0 max=0 rot=0 tip= dv="},
        {"rotation of the page alone", "/FT /Tx", 90, "kind=1 flags=80 value= on= q=0 max=0 rot=-90 tip= dv="},
        {"read-only, print, tooltip, default", "/FT /Tx /F 68 /TU (tip) /Parent << /DV (dflt) >>", 0,
         "kind=1 flags=388 value= on= q=0 max=0 rot=0 tip=tip dv=dflt"},
        {"check box on", "/FT /Btn /V /Yes /AP << /N << /Off 30 0 R /Yes 30 0 R >> >>", 0,
         "kind=2 flags=1 value= on=Yes q=0 max=0 rot=0 tip= dv="},
        {"check box off", "/FT /Btn /V /Off /AP << /N << /Off 30 0 R /Yes 30 0 R >> >>", 0,
         "kind=2 flags=0 value= on=Yes q=0 max=0 rot=0 tip= dv="},
        {"check box value inherited", "/FT /Btn /Parent << /V /On >> /AP << /D << /On 30 0 R >> >>", 0,
         "kind=2 flags=1 value= on= q=0 max=0 rot=0 tip= dv="},
        {"radio on", "/FT /Btn /Ff 32768 /V /2 /AS /2 /AP << /N << /2 30 0 R /Off 30 0 R >> >>", 0,
         "kind=5 flags=1 value= on=2 q=0 max=0 rot=0 tip= dv="},
        {"radio off", "/FT /Btn /Ff 32768 /V /2 /AS /1 /AP << /N << /Off 30 0 R /1 30 0 R >> >>", 0,
         "kind=5 flags=0 value= on=1 q=0 max=0 rot=0 tip= dv="},
        {"radio without state", "/FT /Btn /Ff 32768 /V /2", 0, "kind=5 flags=0 value= on= q=0 max=0 rot=0 tip= dv="},
        {"push button caption", "/FT /Btn /Ff 65536 /MK << /CA (Send) /R 90 >>", 90,
         "kind=3 flags=0 value=Send on= q=0 max=0 rot=0 tip= dv="},
        {"choice", "/FT /Ch /V (pick) /Ff 262144", 0, "kind=4 flags=84 value=pick on= q=0 max=0 rot=0 tip= dv="},
        {"choice value not inherited", "/FT /Ch /Parent << /V (pick) >> /Ff 4194304", 0,
         "kind=4 flags=0 value= on= q=0 max=0 rot=0 tip= dv="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One widget per run, so Only() can be used and no state passes from row to row.
        FormRun run({"<< " + kRect + c.widget + " >>"}, 0x1000, kAppearance, "", "", c.pageRotation);
        EXPECT_EQ(DescribeKind(run.Only()), c.expected);
    }
}

std::string DescribeOptions(const CEDOCFormField& f)
{
    std::string out;
    for (auto position = f.options.GetHeadPosition(); position;) {
        const auto* option = static_cast<const CEDOCFormField::COption*>(f.options.GetNextValue(position));
        // Display text first, export value second, which is the reverse of their order in the PDF
        // array.
        out += "(" + Narrow(option->first) + "," + Narrow(option->second) + ")";
    }
    return out;
}

TEST(FormFieldTest, ChoiceOptions)
{
    struct Case {
        std::string what;
        std::string entries;
        std::string expected;
    };
    // In a pair the first string is the export value and the second the display text; a lone
    // string is display text with an empty export value. An export value that is no string leaves
    // the option in place with that part empty, but without a display string the option is
    // dropped. Elements after the second are ignored. 524288 in Ff asks for sorting by display
    // text, and by code unit this puts B (66) before a (97), b (98) and 233.
    const Case cases[] = {
        {"pairs and plain", "/Opt [[(e1) (Display 1)] (Plain)]", "(Display 1,e1)(Plain,)"},
        {"sorted by display", "/Ff 524288 /Opt [(Zed) [(e1) (Apple)] (Mid)]", "(Apple,e1)(Mid,)(Zed,)"},
        {"unsorted", "/Opt [(Zed) [(e1) (Apple)] (Mid)]", "(Zed,)(Apple,e1)(Mid,)"},
        {"one-element array", "/Opt [[(only)]]", "(only,)"},
        {"three elements", "/Opt [[(e) (d) (x)]]", "(d,e)"},
        {"export not a string", "/Opt [[/e (d)]]", "(d,)"},
        {"display not a string", "/Opt [[(e) /d] 7 (ok)]", "(ok,)"},
        {"empty", "/Opt []", ""},
        {"not inherited", "/Parent << /Opt [(a)] >>", ""},
        {"sort is code-unit order", "/Ff 524288 /Opt [(b) (B) (a) (\\351)]", "(B,)(a,)(b,)(\\x233,)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormRun run({"<< " + kRect + "/FT /Ch " + c.entries + " >>"}, 0x1000);
        EXPECT_EQ(DescribeOptions(run.Only()), c.expected);
    }
}

// Values, tooltips, defaults, captions, options and names are text strings: UTF-16 after its
// byte-order mark, else PDFDocEncoding, where a line break stays a line break.
TEST(FormFieldTest, TextStringsAreDecoded)
{
    struct Case {
        std::string what;
        std::string widget;
        std::string expected;
    };
    // The little-endian bytes 41 00 20 20 give the units 0x41 and 0x2020, printed as A and \x8224.
    // In PDFDocEncoding octal 200 is the bullet, 8226, and octal 240 the euro sign, 8364, so
    // neither may be passed through as its byte value. The byte-order mark itself does not appear
    // in any result.
    const Case cases[] = {
        {"value UTF-16", "/FT /Tx /V <FEFF004C0075006300ED0061>",
         "kind=1 flags=80 value=Luc\\x237a on= q=0 max=0 rot=0 tip= dv="},
        {"value UTF-16 little-endian", "/FT /Tx /V <FFFE41002020>",
         "kind=1 flags=80 value=A\\x8224 on= q=0 max=0 rot=0 tip= dv="},
        {"tooltip and default UTF-16", "/FT /Tx /TU <FEFF00540069> /DV <FEFF0044>",
         "kind=1 flags=88 value= on= q=0 max=0 rot=0 tip=Ti dv=D"},
        {"PDFDocEncoding and a line break", "/FT /Tx /V (\\200a\\rb\\240)",
         "kind=1 flags=80 value=\\x8226a\\x13b\\x8364 on= q=0 max=0 rot=0 tip= dv="},
        {"caption UTF-16", "/FT /Btn /Ff 65536 /MK << /CA <FEFF004F004B> >>",
         "kind=3 flags=0 value=OK on= q=0 max=0 rot=0 tip= dv="},
        {"choice value UTF-16", "/FT /Ch /V <FEFF0078>", "kind=4 flags=80 value=x on= q=0 max=0 rot=0 tip= dv="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormRun run({"<< " + kRect + c.widget + " >>"}, 0x1000, kAppearance);
        EXPECT_EQ(DescribeKind(run.Only()), c.expected);
    }

    // Parent and child names are each decoded before they are joined with a dot, so the child's
    // byte-order mark does not end up in the middle of the full name.
    FormRun choice({"<< " + kRect + "/FT /Ch /T <FEFF006E00E9> /Parent 20 0 R /Opt [[<FEFF0065> <FEFF00E9>] (\\200)] >>"},
                   0x1000, {{20, "<< /T <FEFF0070> >>"}});
    EXPECT_EQ(DescribeOptions(choice.Only()), "(\\x233,e)(\\x8226,)");
    EXPECT_EQ(Narrow(choice.Only().name), "p.n\\x233");
}

std::string DescribeBorders(const CEDOCFormField& f)
{
    std::ostringstream out;
    out << "bg=" << Hex(f.backgroundColor);
    // Each border prints as colour, width and style. The fourth is the bottom one, the only border
    // that the underline style keeps.
    for (const CEDOCBorder& b : f.borders)
        out << " " << Hex(b.color) << "/" << b.width << "/" << b.style;
    return out.str();
}

TEST(FormFieldTest, BackgroundAndBorders)
{
    // 80000000 stands for no colour. It cannot be mixed up with black, which is 0.
    const std::string none = "80000000/0/0";
    struct Case {
        std::string what;
        std::string entries;
        std::string expected;
    };
    const Case cases[] = {
        {"dashed red", "/BS << /W 2 /S /D >> /MK << /BC [1 0 0] >>",
         "bg=80000000 ff/2/1 ff/2/1 ff/2/1 ff/2/1"},
        {"underline", "/BS << /W 2 /S /U >> /MK << /BC [1 0 0] >>",
         "bg=80000000 " + none + " " + none + " " + none + " ff/2/0"},
        {"zero width", "/BS << /W 0 /S /D >> /MK << /BC [1 0 0] >>",
         "bg=80000000 " + none + " " + none + " " + none + " " + none},
        {"no BS", "/MK << /BC [0] /BG [1] >>", "bg=ffffff 0/1/0 0/1/0 0/1/0 0/1/0"},
        {"BS without W", "/BS << /S /I >> /MK << /BC [0 0 1] >>", "bg=80000000 ff0000/1/3 ff0000/1/3 ff0000/1/3 ff0000/1/3"},
        {"beveled, real width", "/BS << /W 1.5 /S /B >> /MK << /BC [0 1 0] >>",
         "bg=80000000 ff00/1/2 ff00/1/2 ff00/1/2 ff00/1/2"},
        {"unknown style", "/BS << /W 3 /S /Q >> /MK << /BC [0 1 0] >>",
         "bg=80000000 ff00/3/0 ff00/3/0 ff00/3/0 ff00/3/0"},
        {"no border colour", "/BS << /W 2 >> /MK << /BG [0 0 0 1] >>",
         "bg=0 " + none + " " + none + " " + none + " " + none},
        {"bad colours", "/MK << /BC [1 0] /BG [(x)] >>", "bg=80000000 " + none + " " + none + " " + none + " " + none},
        {"MK not inherited", "/Parent << /MK << /BC [0] >> >>",
         "bg=80000000 " + none + " " + none + " " + none + " " + none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormRun run({"<< " + kRect + "/FT /Tx " + c.entries + " >>"}, 0x1000);
        EXPECT_EQ(DescribeBorders(run.Only()), c.expected);
    }
}

TEST(FormFieldTest, ColorFromArray)
{
    TestDoc doc("", {""},
                {{10, "<< /A [0.5] /B [1 0 0] /C [0 0 0 1] /D [1 0] /E [0 (x) 1] /F [] /G 1 /H [0 1 0 0 0] >>"}});
    struct Case {
        std::string key;
        bool ok;
        uint32_t color;
    };
    // The number of elements picks the colour space: one is grey, three are RGB and four are CMYK.
    // Grey 0.5 is 127.5 of 255 and rounds up to 0x80 in each byte. Other counts, an element that
    // is no number, and a value that is no array or is missing all fail.
    const Case cases[] = {
        {"A", true, 0x808080}, {"B", true, 0x0000FF}, {"C", true, 0}, {"D", false, 0}, {"E", false, 0},
        {"F", false, 0},       {"G", false, 0},        {"H", false, 0}, {"Missing", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CosObjRef array;
        CosDictGet(array, doc.Object(10), c.key);
        // A start value that no row expects, which shows that a failed call leaves the caller's
        // colour as it was.
        uint32_t color = 0x12345678;
        EXPECT_EQ(ColorFromArray(array, color), c.ok);
        EXPECT_EQ(color, c.ok ? c.color : 0x12345678u);
    }
}

std::string DescribeScripts(const CEDOCFormField& f)
{
    std::ostringstream out;
    // Two numbers for what was recognised in the scripts, then the fields a calculation reads,
    // then each action as trigger, kind and script in list order.
    out << "format=" << f.formatKind << " calc=" << f.calculationKind;
    for (auto position = f.calculationSources.GetHeadPosition(); position;) {
        const auto* source = static_cast<const CEDOCFormField::COption*>(f.calculationSources.GetNextValue(position));
        out << " src=" << Narrow(source->first);
    }
    for (auto position = f.actions.GetHeadPosition(); position;) {
        const auto* action = static_cast<const CEDOCAction*>(f.actions.GetNextValue(position));
        out << " [" << Narrow(action->text1) << " " << action->kind << " " << Narrow(action->text2) << "]";
    }
    return out.str();
}

TEST(FormFieldTest, ActionsAndTheirScripts)
{
    // Objects 40 and 41 name each other as Next, so following them without a check would not end.
    // 46 can be reached only through the array in 45, and 47 has a zero byte inside its script.
    const std::map<int, std::string> objects = {
        {40, "<< /S /JavaScript /JS (one) /Next 41 0 R >>"},
        {41, "<< /S /JavaScript /JS (two) /Next 40 0 R >>"},
        {42, "stream:|AFNumber_Format(2, 0, 0, 0, '', true);"},
        {43, "<< /S /JavaScript /JS 42 0 R >>"},
        {44, "<< /S /JavaScript /JS (AFSimple_Calculate(\"AVG\", new Array(\"a\", \"b\"));) >>"},
        {45, "<< /S /URI /URI (x) /Next [46 0 R] >>"},
        {46, "<< /S /JavaScript /JS (never) >>"},
        {47, "<< /S /JavaScript /JS (a\\000b) /Next << /S /Named /JS 5 >> >>"},
    };
    struct Case {
        std::string what;
        std::string entries;
        std::string expected;
    };
    // Format 9 means that a keystroke or format action exists but no known format was recognised;
    // even a missing semicolon is enough for that. Kind is 1 for JavaScript and 0 for other
    // actions, whose script stays empty. Triggers come in a fixed order, with A last even though
    // the dictionary names it first. Calculation sources keep their quotation marks. AA is found
    // through the parent, but A is read from the widget only.
    const Case cases[] = {
        {"no actions", "", "format=0 calc=0"},
        {"keystroke only", "/AA << /K << /S /JavaScript /JS (AFNumber_Keystroke(2);) >> >>",
         "format=9 calc=0 [K 1 AFNumber_Keystroke(2);]"},
        {"format from a stream", "/AA << /F 43 0 R >>", "format=1 calc=0 [F 1 AFNumber_Format(2, 0, 0, 0, '', true);]"},
        {"special format", "/AA << /F << /S /JavaScript /JS (AFSpecial_Format\\(2\\);) >> >>",
         "format=7 calc=0 [F 1 AFSpecial_Format(2);]"},
        {"no semicolon", "/AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2\\)) >> >>",
         "format=9 calc=0 [F 1 AFNumber_Format(2)]"},
        {"calculation", "/AA << /C 44 0 R >>",
         "format=0 calc=3 src=\"a\" src=\"b\" [C 1 AFSimple_Calculate(\"AVG\", new Array(\"a\", \"b\"));]"},
        {"order of triggers", "/A << /S /URI >> /AA << /Bl << /S /JavaScript /JS (b) >> /K << /S /Named >> >>",
         "format=9 calc=0 [K 0 ] [Bl 1 b] [A 0 ]"},
        {"chain that loops", "/AA << /F 40 0 R >>", "format=9 calc=0 [F 1 one] [F 1 two]"},
        {"Next array ends the chain", "/A 45 0 R", "format=0 calc=0 [A 0 ]"},
        {"script up to its zero byte", "/A 47 0 R", "format=0 calc=0 [A 1 a] [A 0 ]"},
        {"AA inherited, A not", "/Parent << /AA << /K << /S /Named >> >> /A << /S /Named >> >>",
         "format=9 calc=0 [K 0 ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same objects go into each document, and a row uses only those that its entries refer
        // to.
        FormRun run({"<< " + kRect + "/FT /Tx " + c.entries + " >>"}, 0x1000, objects);
        EXPECT_EQ(DescribeScripts(run.Only()), c.expected);
    }
}

// Widgets sharing one very long chain each keep only its first 256 actions.
TEST(FormFieldTest, LongActionChainsAreCut)
{
    std::map<int, std::string> objects;
    // Objects 100 to 1099 each point to the next one and 1100 ends the chain, so from 100 there
    // are 1001 actions in a row.
    for (int i = 0; i < 1000; ++i)
        objects[100 + i] = "<< /S /JavaScript /JS (s) /Next " + std::to_string(101 + i) + " 0 R >>";
    objects[1100] = "<< /S /JavaScript /JS (last) >>";
    // The second widget enters the same chain at 1050 and has the 51 actions from 1050 to 1100
    // left, which is below the limit.
    FormRun run({"<< " + kRect + "/FT /Tx /A 100 0 R >>", "<< " + kRect + "/FT /Tx /A 1050 0 R >>"}, 0x1000,
                objects);
    const auto fields = run.Fields();
    // Stops the test here if a field is missing, because the next lines index the vector.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->actions.GetCount(), 256);
    // The limit counts for each widget by itself: the 256 actions of the first field take nothing
    // away from the second.
    EXPECT_EQ(fields[1]->actions.GetCount(), 51);
}

TEST(FormFieldTest, DefaultAppearanceGivesFontAndColour)
{
    // The name Helv in a DA is looked up in the form's DR resources, reached through the catalog,
    // and not on the page.
    const std::string dr = "/AcroForm << /DR << /Font << /Helv 50 0 R >> >> >>";
    const std::map<int, std::string> font = {{50, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}};
    struct Case {
        std::string what;
        std::string catalog;
        std::string da;
        float size;
        std::string name;
        uint32_t color;
    };
    // The size follows the matrix: 9 under a cm of 2 gives 18. Size and colour survive when the
    // font is not found, and only the name stays empty. "0 g" gives black, 0, while a DA without a
    // colour operator gives 0x80000000. A DA in the parent is not used.
    const Case cases[] = {
        {"font and blue", dr, "/DA (/Helv 12 Tf 0 0 1 rg)", 12, "Helvetica", 0xFF0000},
        {"scaled by cm", dr, "/DA (2 0 0 2 0 0 cm /Helv 9 Tf 0 g)", 18, "Helvetica", 0},
        {"font not in the form resources", "", "/DA (/Helv 12 Tf 0 0 1 rg)", 12, "", 0xFF0000},
        {"no colour", dr, "/DA (/Helv 10 Tf)", 10, "Helvetica", 0x80000000},
        {"no DA", dr, "", 0, "", 0x80000000},
        {"DA not inherited", dr, "/Parent << /DA (/Helv 12 Tf) >>", 0, "", 0x80000000},
        {"text in a DA draws nothing", dr, "/DA (/Helv 12 Tf BT (x) Tj ET 0 0 5 5 re f)", 12, "Helvetica", 0x80000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormRun run({"<< " + kRect + "/FT /Tx " + c.da + " >>"}, 0x1000, font, c.catalog);
        const CEDOCFormField& field = run.Only();
        EXPECT_EQ(field.fontSize, c.size);
        EXPECT_EQ(Narrow(field.fontName), c.name);
        EXPECT_EQ(field.textColor, c.color);
        // Matters most for the last row, whose DA contains a rectangle and a fill: the string is
        // read for its settings, and its drawing must not reach the page.
        EXPECT_EQ(run.Painted(), 0);
    }
}

TEST(FormFieldTest, NamesIdsAndRectangles)
{
    // Ids count the fields that were made, not the annotations: the square and the hidden widget
    // use up no number, so the last widget is 3 and not 5.
    const std::vector<std::string> widgets = {
        "<< /Subtype /Widget /FT /Tx /T (street) /Parent 20 0 R /Rect [10 20 110 40] >>",
        "<< /Subtype /Square /Rect [0 0 1 1] >>",
        "<< /Subtype /Widget /FT /Tx /T (wide) /Rect [600 30 500 10] >>",
        "<< /Subtype /Widget /FT /Tx /F 2 /T (hidden) /Rect [0 0 1 1] >>",
        "<< /Subtype /Widget /FT /Btn /T (loop) /Parent 21 0 R /Rect [-10 700 20 800] >>",
    };
    // Objects 21 and 22 are each other's parent. Each partial name is used once, which gives
    // a.b.loop, and the climb has to stop there.
    const std::map<int, std::string> parents = {
        {20, "<< /T (address) >>"}, {21, "<< /T (b) /Parent 22 0 R >>"}, {22, "<< /T (a) /Parent 21 0 R >>"}};
    FormRun run(widgets, 0x1000, parents);
    const auto fields = run.Fields();
    ASSERT_EQ(fields.size(), 3u);
    struct Expected {
        int id;
        std::string name;
        CEDOCRect rect;
        float width;
        float height;
    };
    // The rectangle is put in order and cut to the page, but width and height keep the size of the
    // Rect entry. The last one, [-10 700 20 800], becomes 0 to 20 across and 700 to 792 up, and is
    // still 30 wide and 100 high.
    const Expected expected[] = {
        {1, "address.street", CEDOCRect(10, 40, 110, 20), 100, 20},
        {2, "wide", CEDOCRect(500, 30, 600, 10), 100, 20},
        {3, "a.b.loop", CEDOCRect(0, 792, 20, 700), 30, 100},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CEDOCFormField& f = *fields[i];
        EXPECT_EQ(f.id, expected[i].id);
        EXPECT_EQ(Narrow(f.name), expected[i].name);
        EXPECT_TRUE(f.IsEqual(expected[i].rect)) << f.left << " " << f.top << " " << f.right << " " << f.bottom;
        EXPECT_EQ(f.width, expected[i].width);
        EXPECT_EQ(f.height, expected[i].height);
    }
}

TEST(FormFieldTest, RectangleFollowsThePageRotation)
{
    // The angle is given twice: as the page's Rotate entry and as the argument from which FormRun
    // sets the matrix and the page rectangle.
    FormRun run({"<< " + kRect + "/FT /Tx >>"}, 0x1000, {}, "", "/Rotate 90", 90);
    const CEDOCFormField& f = run.Only();
    // [0 -1 1 0 0 612] takes (10, 20) to (20, 602) and (110, 40) to (40, 502).
    EXPECT_TRUE(f.IsEqual(CEDOCRect(20, 602, 40, 502))) << f.left << " " << f.top << " " << f.right << " " << f.bottom;
    // Width and height are those of the turned rectangle, so the 100 by 20 widget becomes 20 by
    // 100.
    EXPECT_EQ(f.width, 20);
    EXPECT_EQ(f.height, 100);
    // The widget has no R of its own, so only the page's 90 counts, with its sign reversed.
    EXPECT_EQ(f.rotation, -90);
}

} // namespace
