// What one damaged object spoils: a content stream that does not decode is left out, a font
// whose ToUnicode does not decode reads through its encoding, a font with nothing to read is
// left out and the page says why, a form that cannot run and an XObject entry that
// is no stream are left out, and every failure is classified by one function.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/reader/filters/CCITTFaxDecode.h"
#include "engine/reader/filters/LZWDecode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using font_test::TestDoc;
using testsupport::PdfBuilder;

// One byte of LZW data: the input ends inside the first code.
const std::string kDamagedLZW = std::string(1, '\0');

// Builds one text object in size 12 at x = 72. The text goes into a PDF literal string unescaped,
// so it must not contain a backslash or an unbalanced parenthesis. The closing newline keeps ET
// apart from whatever operator the caller appends.
std::string Show(const std::string& font, int y, const std::string& text)
{
    return "BT /" + font + " 12 Tf 72 " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
}

// Catalog 1, page tree 2, pages 3 + 2i with contents 4 + 2i; every page has the resources
// `resources`; objects from 10 on are added by the caller.
PdfBuilder Pages(const std::vector<std::string>& contents, const std::string& resources,
                 const std::string& contentEntries = "")
{
    // Three pages take objects 3 to 8. A fourth would put its contents at 3 + 2 * 3 + 1 = 10, the
    // number of the font below, so a test needing more pages has to renumber the font first.
    PdfBuilder builder;
    std::string kids;
    for (std::size_t i = 0; i < contents.size(); ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const int page = static_cast<int>(3 + 2 * i);
        builder.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources +
                                 " /Contents " + std::to_string(page + 1) + " 0 R >>");
        // The extra dictionary entries go to a stream just when its data equals kDamagedLZW; other
        // contents are written without a filter and are read as they stand.
        builder.Stream(page + 1, contents[i] == kDamagedLZW ? contentEntries : "", contents[i]);
    }
    builder.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return builder;
}

// The text of every phrase of every page of `document`, one string per page.
std::vector<std::string> PageTexts(CEDOCDocument& document)
{
    // Phrases are joined in list order with nothing between them, so two runs "two" and "more"
    // come out as "twomore". A page without phrases still adds an empty string, which keeps the
    // later pages at their own index.
    std::vector<std::string> pages;
    // GetNextValue moves the position on as it returns the value; the loop ends once the position
    // turns null.
    for (ListPosition p = document.pages.GetHeadPosition(); p;) {
        auto* page = static_cast<CEDOCPage*>(document.pages.GetNextValue(p));
        std::string text;
        for (ListPosition q = page->phrases.GetHeadPosition(); q;)
            text += static_cast<CEDOCPhrase*>(page->phrases.GetNextValue(q))->text.GetNarrow();
        pages.push_back(text);
    }
    return pages;
}

// Extracts every page as a caller does: a failing page is reported and left out.
std::vector<PageFailureKind> ExtractAll(const TestDoc& doc, CEDOCDocument& document)
{
    // An empty result means that no page threw. Damage that was merely left out does not show
    // here, so the tests compare the texts as well and read the status in a separate call.
    std::vector<PageFailureKind> failures;
    for (int i = 0; i < CosDocGetPageCount(doc.Doc()); ++i) {
        try {
            // The null stands where other calls pass the address of a status, so this loop drops
            // the status of the pages it converts.
            ExtractPage(doc.Page(i), doc.Object(1), &document, PerPageLoaderOptions(), "", 50000, nullptr, nullptr);
        } catch (...) {
            // CurrentPageFailure takes no argument and works on the exception being handled, so it
            // has to be called inside the handler. Catching by ellipsis also lets through types
            // that do not derive from std::exception.
            failures.push_back(CurrentPageFailure().kind);
        }
    }
    return failures;
}

TEST(FailureIsolation, ContentStreamThatDoesNotDecodeIsLeftOut)
{
    struct Case {
        const char* name;
        std::string entries;  // of page 2's second content stream
        std::string data;
        std::string contents; // page 2's Contents
        std::string text;     // page 2's text
    };
    // In the first row nothing else supplies text, yet the page must still be there, with an empty
    // text. The second and third rows swap the order of the bad and the good stream, so a failure
    // may neither stop the parts after it nor undo those before it. The last row's data is
    // readable content: had the undecoded bytes been parsed, "hidden" would turn up in the page's
    // text.
    const Case cases[] = {
        {"damaged LZW, the only stream", "/Filter /LZWDecode", kDamagedLZW, "6 0 R", ""},
        {"damaged LZW in an array", "/Filter /LZWDecode", kDamagedLZW, "[6 0 R 11 0 R]", "two"},
        {"damaged LZW after a good stream", "/Filter /LZWDecode", kDamagedLZW, "[11 0 R 6 0 R]", "two"},
        {"a filter the reader lacks", "/Filter /NoSuchDecode", Show("F1", 600, "hidden"), "[6 0 R 11 0 R]", "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Page 2 is written twice. Pages lays down objects 5 and 6, and after Update the same
        // numbers are defined again with the case's Contents and stream, which are the ones the
        // expected texts rest on. Object 11 is the good stream that some rows name beside the bad
        // one.
        PdfBuilder builder = Pages({Show("F1", 700, "one"), "", Show("F1", 700, "three")}, "<< /Font << /F1 10 0 R >> >>");
        builder.Update();
        builder.Object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 10 0 R >> >> "
                          "/Contents " + c.contents + " >>");
        builder.Stream(6, c.entries, c.data);
        builder.Stream(11, "", Show("F1", 700, "two"));
        TestDoc doc(builder);
        CEDOCDocument document;
        EXPECT_TRUE(ExtractAll(doc, document).empty());
        // Pages 1 and 3 surround the damaged page, so the comparison also shows that the damage
        // reaches neither the page before nor the page after.
        EXPECT_EQ(PageTexts(document), (std::vector<std::string>{"one", c.text, "three"}));
        int status = 0;
        CEDOCDocument second;
        // Page index 1 is object 5, the damaged page. It goes into a document of its own, so the
        // head of that document's page list is the page whose notes are read below.
        ExtractPage(doc.Page(1), doc.Object(1), &second, PerPageLoaderOptions(), "", 50000, &status, nullptr);
        // The status is a set of bits; testing just this one leaves the row free of what other
        // bits may say.
        EXPECT_NE(status & kStatusContentLeftOut, 0);
        ASSERT_FALSE(second.pages.IsEmpty());
        const auto& notes = static_cast<CEDOCPage*>(second.pages.GetHead())->statusNotes;
        ASSERT_EQ(notes.size(), 1u);
        // Finding the prefix at position 0 means "starts with". The reason after the colon differs
        // with the filter and is not compared. The 6 is the stream's object number, whatever its
        // place in the Contents array.
        EXPECT_EQ(notes[0].rfind("content stream 6 left out: ", 0), 0u) << notes[0];
    }
}

TEST(FailureIsolation, OneBadObjectSpoilsOnlyItself)
{
    struct Case {
        const char* name;
        std::string resources;
        std::string content;
        std::string text;
    };
    const std::string good = "/F1 10 0 R";
    // The three rows with a /Good form run the bad XObject first, so "form" and "page" appear only
    // if the page's content goes on after the failure. In the undefined font row a Tf outlives its
    // ET: the second (lost) has no Tf of its own and still stands under F9, so it must vanish too.
    // In the last row the operands read as 1 0 0 1 0 2.5, a plain shift that must not cost the
    // text after it.
    const Case cases[] = {
        {"ToUnicode that does not decode: the encoding answers",
         "<< /Font << /F1 10 0 R /F2 11 0 R >> >>", Show("F2", 600, "from") + Show("F1", 700, "kept"),
         "fromkept"},
        {"form whose content does not decode",
         "<< /Font << " + good + " >> /XObject << /Bad 13 0 R /Good 14 0 R >> >>",
         "/Bad Do /Good Do " + Show("F1", 700, "page"), "formpage"},
        {"form starting with an invalid token",
         "<< /Font << " + good + " >> /XObject << /Bad 15 0 R /Good 14 0 R >> >>",
         "/Bad Do /Good Do " + Show("F1", 700, "page"), "formpage"},
        {"XObject entry that is no stream",
         "<< /Font << " + good + " >> /XObject << /Dict 16 0 R /Good 14 0 R >> >>",
         "/Dict Do /Good Do " + Show("F1", 700, "page"), "formpage"},
        // A name no resource defines leaves no font in force: its runs are not shown in the one before.
        {"font name defined nowhere", "<< /Font << " + good + " >> >>",
         Show("F1", 700, "kept") + Show("F9", 650, "lost") + "BT 72 600 Td (lost) Tj ET\n" +
             "BT /F1 12 Tf 72 550 Td (again) Tj /F9 12 Tf (lost) Tj ET\n",
         "keptagain"},
        {"form whose resources lack the font it names",
         "<< /Font << " + good + " >> /XObject << /Lacks 17 0 R >> >>", "/Lacks Do", "inner"},
        {"number with a leading plus", "<< /Font << " + good + " >> >>",
         Show("F1", 700, "before") + "1 0 0 +1 0 +2.5 cm " + Show("F1", 600, "after"), "beforeafter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder = Pages({c.content}, c.resources);
        // Objects 11 to 17 are written for each row, though a row touches just those its resources
        // lead to. This font is sound apart from its ToUnicode, so "from" can still be read from
        // the byte codes through the encoding.
        builder.Object(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /ToUnicode 12 0 R >>");
        builder.Stream(12, "/Filter /LZWDecode", kDamagedLZW);
        builder.Stream(13, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Filter /LZWDecode", kDamagedLZW);
        builder.Stream(14, "/Type /XObject /Subtype /Form /BBox [0 0 600 600] /Resources << /Font << " + good +
                               " >> >>", Show("F1", 500, "form"));
        // The content opens with a closing parenthesis that has no partner, which no token can
        // start with. The operands after it are well formed, so the first token alone makes this
        // form bad.
        builder.Stream(15, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", ") 0 0 m");
        // The dictionary calls itself a form but has no stream behind it, so there is no content
        // to run.
        builder.Object(16, "<< /Type /XObject /Subtype /Form >>");
        // The form does have a Resources dictionary, just without a Font entry. F1 must therefore
        // be looked up in the page's resources, even though the form's own dictionary is present.
        builder.Stream(17, "/Type /XObject /Subtype /Form /BBox [0 0 600 600] /Resources << /ColorSpace << /CS0 /DeviceRGB >> >>",
                       Show("F1", 500, "inner"));
        TestDoc doc(builder);
        CEDOCDocument document;
        EXPECT_TRUE(ExtractAll(doc, document).empty());
        EXPECT_EQ(PageTexts(document), std::vector<std::string>{c.text});
    }
}

// A fill whose paint resource cannot be read, the tail of a content stream that does not parse
// and a content part the file lacks are left out alone: the page keeps the rest of its text,
// every other page converts, and the page's status says what was lost.
TEST(FailureIsolation, OneBadFillOrContentTailSpoilsOnlyItself)
{
    struct Case {
        const char* name;
        std::string resources; // page 2's, beside its font
        std::string contents;  // page 2's Contents
        std::string data;      // of its stream 6
        std::string note;      // how the page's status note starts
    };
    // The fill rows put the bad paint between two text runs, so "more" shows that the content
    // after the fill is still run. The inline image is 10 by 10 in 8-bit gray and would need 100
    // bytes, but the data ends after 3 and has no EI; both runs stand before its BI and survive.
    // In the last row object 99 does not exist and "more" comes from object 11 behind it.
    const Case cases[] = {
        {"tiling pattern without PaintType", "/Pattern << /P1 12 0 R >>", "6 0 R",
         Show("F1", 700, "two") + "/Pattern cs /P1 scn 72 400 200 200 re f " + Show("F1", 300, "more"),
         "fill with pattern /P1 left out: "},
        {"shading whose function cannot be read", "/Shading << /Sh1 13 0 R >>", "6 0 R",
         Show("F1", 700, "two") + "/Sh1 sh " + Show("F1", 300, "more"), "fill with shading /Sh1 left out: "},
        {"shading pattern whose function cannot be read", "/Pattern << /P2 14 0 R >>", "6 0 R",
         Show("F1", 700, "two") + "/Pattern cs /P2 scn 72 400 200 200 re f " + Show("F1", 300, "more"),
         "fill with pattern /P2 left out: "},
        {"content ending inside an inline image", "", "6 0 R",
         Show("F1", 700, "two") + Show("F1", 300, "more") + "BI /W 10 /H 10 /CS /G /BPC 8 ID \x01\x02\x03",
         "content of object 5 left out from its BI at byte "},
        {"a content part the file lacks", "", "[6 0 R 99 0 R 11 0 R]", Show("F1", 700, "two"),
         "content part 2 left out: no such object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder = Pages({Show("F1", 700, "one"), "", Show("F1", 700, "three")}, "<< /Font << /F1 10 0 R >> >>");
        builder.Update();
        builder.Object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 10 0 R >> " +
                              c.resources + " >> /Contents " + c.contents + " >>");
        builder.Stream(6, "", c.data);
        builder.Stream(11, "", Show("F1", 300, "more"));
        // PatternType and TilingType are given but the required PaintType is not. The cell's own
        // drawing is ordinary, so the missing entry is what makes the fill fail.
        builder.Stream(12, "/PatternType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
                       "0 0 1 rg 0 0 5 5 re f");
        // PDF defines function types 0, 2, 3 and 4, so a function of type 7 cannot be read. The
        // rest of the shading is complete.
        builder.Object(13, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 7 >> >>");
        // This pattern fails through the same shading 13, yet its note has to name the pattern the
        // content selected, /P2, and not the shading beneath it.
        builder.Object(14, "<< /PatternType 2 /Shading 13 0 R >>");
        TestDoc doc(builder);
        CEDOCDocument document;
        EXPECT_TRUE(ExtractAll(doc, document).empty());
        // The expected text is the same for all rows, because each one is built to lose a fill or
        // a part that carries no text.
        EXPECT_EQ(PageTexts(document), (std::vector<std::string>{"one", "twomore", "three"}));
        int status = 0;
        CEDOCDocument second;
        ExtractPage(doc.Page(1), doc.Object(1), &second, PerPageLoaderOptions(), "", 50000, &status, nullptr);
        EXPECT_NE(status & kStatusContentLeftOut, 0);
        ASSERT_FALSE(second.pages.IsEmpty());
        const auto& notes = static_cast<CEDOCPage*>(second.pages.GetHead())->statusNotes;
        ASSERT_EQ(notes.size(), 1u);
        // The prefixes stop before the reason or the byte offset. The inline image's note names
        // object 5, the page, whereas an undecodable stream is named by its own number; the
        // missing part is counted from 1, so [6 0 R 99 0 R 11 0 R] gives part 2.
        EXPECT_EQ(notes[0].rfind(c.note, 0), 0u) << notes[0];
    }
}

TEST(FailureIsolation, FontsLeftOutAreNamedInThePageStatus)
{
    // F2 is used at the start and again at the end, with a missing and a good font between, so the
    // test covers both a repeated failure and the return to a font already given up.
    PdfBuilder builder = Pages({Show("F2", 700, "lost") + Show("F9", 650, "lost") + Show("F1", 600, "kept") +
                                Show("F2", 550, "again")},
                               "<< /Font << /F1 10 0 R /F2 11 0 R >> >>");
    // DescendantFonts is the plain number 5, not an array, which makes building the font fail with
    // "Invalid Font".
    builder.Object(11, "<< /Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts 5 >>");
    TestDoc doc(builder);
    CEDOCDocument document;
    int status = 0;
    ExtractPage(doc.Page(0), doc.Object(1), &document, PerPageLoaderOptions(), "", 50000, &status, nullptr);
    // Comparing the masked value with the constant itself demands its full value; a test against
    // zero would be met by a part of it, should it hold several bits.
    EXPECT_EQ(status & kStatusOperandsLeftOrFontUnusable, kStatusOperandsLeftOrFontUnusable);
    ASSERT_FALSE(document.pages.IsEmpty());
    auto* page = static_cast<CEDOCPage*>(document.pages.GetHead());
    // Two notes for three failing runs: F2 is reported once although it is asked for twice. The
    // notes follow the order in which the content first names the fonts.
    EXPECT_EQ(page->statusNotes, (std::vector<std::string>{"font /F2 left out: Invalid Font",
                                                           "font /F9 is not in the resources"}));
}

TEST(FailureIsolation, EveryFailureIsClassified)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*raise)();
        PageFailureKind kind;
    };
    // A bare std::runtime_error counts as damaged stream data, so code that throws one for another
    // reason would be classified the same way. Running out of memory has a kind of its own.
    const Case cases[] = {
        {"LZW", [] { throw LZWDecode::BadStream(); }, PageFailureKind::kStreamData},
        {"CCITT", [] { throw CCITTFaxDecode::BadStream(); }, PageFailureKind::kStreamData},
        {"decoder", [] { throw std::runtime_error("unexpected end of stream"); }, PageFailureKind::kStreamData},
        {"structure", [] { throw CosDoc::InvalidPDFFile(); }, PageFailureKind::kFileStructure},
        {"page model", [] { throw OrelPage::InvalidPage(); }, PageFailureKind::kPageModel},
        {"memory", [] { throw std::bad_alloc(); }, PageFailureKind::kOutOfMemory},
        {"other", [] { throw 7; }, PageFailureKind::kInternal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (...) {
            const PageFailure failure = CurrentPageFailure();
            EXPECT_EQ(failure.kind, c.kind);
            // The thrown int carries no text at all, so the classifier has to supply a message
            // itself for that row.
            EXPECT_FALSE(failure.message.empty());
        }
    }
}

} // namespace
