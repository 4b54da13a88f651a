/*
 * Checks how form fields become HTML, both the style rules that size and colour them and the
 * elements that carry their names and values. All tests but the last build a small page by hand,
 * then call WriteFormFieldStyles, WriteFormField or both. The style call stores an id in each
 * field and the element prints it, so it must run first wherever ids matter. Ids already taken and
 * the blank picture are remembered outside the page, in the settings and sheet that a test passes
 * again for the next page. The last test loads a real form, builds its page model and compares the
 * elements with known values.
 */
#include "engine/html/HtmlLeaves.h"
#include "engine/html/PageBuilder.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "platform/text/MarkupText.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace html;

namespace {

// Holds a page's fields in three parallel lists: entry i of `sources`, `phrases` and
// `page.formFields` is the same field. The links between them are bare pointers to heap objects,
// so they stay good while the lists grow. Members are destroyed in reverse order, so the page goes
// first and the sources last.
struct FieldPage {
    std::vector<std::unique_ptr<CEDOCFormField>> sources;
    Owned<CPXPhraseBase> phrases;
    CPXPage page{nullptr};

    // CPXRect takes left, right, top, bottom, with y growing upwards: the default is 110 - 10 =
    // 100 wide and 50 - 30 = 20 high.
    CPXFormField& Add(int kind, const char16_t* name, CPXRect rect = {10, 110, 50, 30})
    {
        return Add(kind, name, rect, nullptr);
    }
    // `made`, when given, receives the source field, so that a test can set its colours, flags or
    // value after it has been added.
    CPXFormField& Add(int kind, const char16_t* name, CPXRect rect, CEDOCFormField** made)
    {
        sources.push_back(std::make_unique<CEDOCFormField>(kind));
        sources.back()->name = CEDOCString(name);
        auto field = std::make_unique<CPXFormField>();
        field->source = sources.back().get();
        field->SetRect(rect);
        if (made)
            *made = sources.back().get();
        // Registered before the move on the next line, which leaves `field` null.
        page.formFields.push_back(std::make_unique<CInlineObjectStyle>(field.get()));
        phrases.push_back(std::move(field));
        return static_cast<CPXFormField&>(*phrases.back());
    }
};

} // namespace

TEST(HtmlFormFields, IdsAreUniqueOverTheDocumentAndEscapedInRules)
{
    struct Case {
        const char16_t* name;
        const char* id;
        const char* selector;
    };
    // Order matters: the second "Name" gets "_1" because the first has taken the plain id. In a
    // rule, special characters become a hexadecimal code and a space. The space ends the code:
    // without it "\5b 0" would read as the single code 5b0. A leading digit is escaped too, since
    // a CSS name cannot start with one, so "1" becomes "\31 ". In the last case this keeps the
    // name from closing the rule or the STYLE element.
    const Case cases[] = {
        {u"id", "id_id", "#id_id {"},
        {u"Name", "Name", "#Name {"},
        {u"Name", "Name_1", "#Name_1 {"},
        {u"1st.box", "1st_box", "#\\31 st_box {"},
        {u"", "a", "#a {"},
        {u"a b#c/d", "a_b_c_d", "#a_b_c_d {"},
        {u"f[0]:x", "f[0]:x", "#f\\5b 0\\5d \\3a x {"},
        {u"a}</style>", "a}<_style>", "#a\\7d \\3c _style\\3e  {"},
    };
    HTML4ConversionSettings settings;
    // Counted from 0, while the page ids in the rules count from 1: 0 gives "#page_1".
    settings.currentPage = 0;
    HtmlStyleSheet sheet;
    FieldPage fields;
    for (const Case& c : cases) {
        CEDOCFormField* source = nullptr;
        fields.Add(CEDOCFormField::kTextField, c.name, {10, 110, 50, 30}, &source);
        // With a colour of its own, a text field gets that as its background instead of the blank
        // picture.
        source->backgroundColor = 0xFFFFFF;
    }
    TextSink rules;
    WriteFormFieldStyles(fields.page, settings, sheet, rules);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        const auto& field = static_cast<const CPXFormField&>(*fields.phrases[i]);
        EXPECT_EQ(field.styleId, cases[i].id);
        EXPECT_NE(rules.find(std::string("#page_1 ") + cases[i].selector), std::string::npos) << rules;
        TextSink element;
        WriteFormField(field, settings, element);
        // The id has two escapings: CSS codes in the rule, and HTML entities here in the
        // attribute, where "<" becomes "&lt;".
        const std::string attribute = platform::Utf16ToUtf8Escaped(platform::Utf8ToUtf16(cases[i].id), true);
        EXPECT_NE(element.find(" id=\"" + attribute + "\""), std::string::npos) << element;
    }
    // The ids hold over the next page.
    FieldPage next;
    next.Add(CEDOCFormField::kTextField, u"Name");
    WriteFormFieldStyles(next.page, settings, sheet, rules);
    // "Name" and "Name_1" went to the first page, so the next free id is "Name_2" although this
    // page has only one such field.
    EXPECT_EQ(static_cast<const CPXFormField&>(*next.phrases[0]).styleId, "Name_2");
}

TEST(HtmlFormFields, RuleCarriesSizeBordersFontAndLineHeight)
{
    HTML4ConversionSettings settings;
    settings.currentPage = 1;
    HtmlStyleSheet sheet;
    FieldPage fields;
    CEDOCFormField* made = nullptr;
    CPXFormField& text = fields.Add(CEDOCFormField::kTextField, u"t", {10, 110, 50, 30}, &made);
    CEDOCFormField& source = *made;
    text.fontSize = 16;
    source.fontName = CEDOCString(u"Arial");
    source.flags = 0x800;
    // Colours keep red in the lowest byte: 0x0000FF is written as #ff0000, and 0xEEDDCC below as
    // #ccddee.
    source.textColor = 0x0000FF;
    source.backgroundColor = 0xEEDDCC;
    source.quadding = 3;
    for (CEDOCBorder& border : source.borders)
        border = {0x000000, 3, 1};
    // Entry 2 is the right side, the only one that differs from the rest.
    source.borders[2] = {0x80000000u, 3, 0};
    TextSink rules;
    WriteFormFieldStyles(fields.page, settings, sheet, rules);
    // The whole text is compared, so the order of the declarations counts as well. "border-right:
    // none" must follow "border", because the shorthand sets all four sides and would undo it. The
    // line height equals the field's height, 20.
    EXPECT_EQ(rules, "#page_2 #t {width:100px;height:20px;vertical-align:bottom;margin:0px;padding:0px;"
                     "border: #000000 4px dashed;border-right: none;color: #ff0000;font: bold 16px 'Arial';"
                     "text-align: right;background: #ccddee;line-height: 20px;}\n\n");
}

TEST(HtmlFormFields, BlankPictureIsWrittenOncePerDocument)
{
    tide_test::ScratchDir dir;
    // Without a picture folder the bytes stay in `settings.memoryPictures`; with one they go to a
    // file there.
    for (const bool memory : {true, false}) {
        SCOPED_TRACE(memory);
        HTML4ConversionSettings settings;
        settings.pictureLinkPrefix = u"doc_images/";
        if (!memory)
            settings.pictureFolder = platform::Utf8ToUtf16(dir.path().string() + "/");
        HtmlStyleSheet sheet;
        FieldPage fields;
        fields.Add(CEDOCFormField::kTextField, u"a");
        fields.Add(CEDOCFormField::kCheckBox, u"b");
        TextSink rules;
        WriteFormFieldStyles(fields.page, settings, sheet, rules);
        // Two fields and two calls ask for the picture four times, yet the memory case below must
        // hold a single entry.
        WriteFormFieldStyles(fields.page, settings, sheet, rules);
        EXPECT_NE(rules.find("background-image: url(doc_images/blank.gif); background-color:transparent;"),
                  std::string::npos);
        EXPECT_FALSE(settings.pictureWriteFailed);
        std::vector<unsigned char> gif;
        if (memory) {
            ASSERT_EQ(settings.memoryPictures.size(), 1u);
            // The stored name is bare; the link prefix goes only into the url of the rule.
            EXPECT_EQ(settings.memoryPictures[0].name, u"blank.gif");
            gif = settings.memoryPictures[0].bytes;
        } else {
            EXPECT_TRUE(settings.memoryPictures.empty());
            EXPECT_EQ(std::filesystem::file_size(dir / "blank.gif"), 61u);
        }
        if (memory) {
            // Asserted before the single bytes are read by index.
            ASSERT_EQ(gif.size(), 61u);
            EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
            // A GIF stores its width at bytes 6 and 7 and its height at 8 and 9, low byte first,
            // so 5 fits in the first byte of each. 0x3B is the mark that ends the file.
            EXPECT_EQ(gif[6], 5); // 5 x 5
            EXPECT_EQ(gif[8], 5);
            EXPECT_EQ(gif.back(), 0x3B);
        }
    }
}

TEST(HtmlFormFields, ValuesAndNamesAreEscaped)
{
    HTML4ConversionSettings settings;
    FieldPage fields;
    CEDOCFormField* made = nullptr;
    CPXFormField& field = fields.Add(CEDOCFormField::kChoice, u"a\"b", {10, 110, 50, 30}, &made);
    CEDOCFormField& source = *made;
    // The selected option is the one whose shown text equals this value, compared before escaping.
    // An option's second string is what the form sends, written as its value attribute.
    source.value = CEDOCString(u"x<y & \"z\"");
    source.options.AddTail(new CEDOCFormField::COption(CEDOCString(u"x<y & \"z\""), CEDOCString(u"1&2")));
    // With no second string, the option is written without a value attribute.
    source.options.AddTail(new CEDOCFormField::COption(CEDOCString(u"other"), CEDOCString()));
    TextSink element;
    WriteFormField(field, settings, element);
    // No style call has run, so the field has no id and the tag opens with its name.
    EXPECT_NE(element.find("<SELECT name=\"a&quot;b\""), std::string::npos) << element;
    EXPECT_NE(element.find("<OPTION value=\"1&amp;2\" selected=\"selected\">x&lt;y &amp; &quot;z&quot;</OPTION>\n"
                           "<OPTION>other</OPTION>\n<!--a&quot;b_options--></SELECT>"),
              std::string::npos)
        << element;
}

// A field shows its value or nothing: no grey hint text made from its name.
TEST(HtmlFormFields, EmptyFieldsShowNoTextOfTheirOwn)
{
    HTML4ConversionSettings settings;
    FieldPage fields;
    for (const int kind : {int(CEDOCFormField::kTextField), int(CEDOCFormField::kChoice)}) {
        CEDOCFormField* made = nullptr;
        CPXFormField& field = fields.Add(kind, u"notes", {10, 110, 50, 30}, &made);
        // The cast gives both entries one type, which a braced list in a loop needs.
        for (const int flags : {0, int(CEDOCFormField::kMultiLine)}) {
            made->flags = flags;
            TextSink element;
            WriteFormField(field, settings, element);
            EXPECT_EQ(element.find("placeholder"), std::string::npos) << element;
            EXPECT_EQ(element.find("_attributes"), std::string::npos) << element;
        }
    }
}

TEST(HtmlFormFields, TurnedFieldOpensOncePerBrowserFamily)
{
    HTML4ConversionSettings settings;
    FieldPage fields;
    CEDOCFormField* made = nullptr;
    // Left 0, right 20, top 100, bottom 0: a box 20 wide and 100 high.
    CPXFormField& field = fields.Add(CEDOCFormField::kTextField, u"v", {0, 20, 100, 0}, &made);
    made->rotation = 90;
    TextSink element;
    WriteFormField(field, settings, element);
    // The element is written twice inside conditional comments, first with zero margins for
    // version 7 and below, then with shifted ones.
    EXPECT_NE(element.find("<!--[if lte IE 7]><INPUT"), std::string::npos);
    EXPECT_NE(element.find("margin-left:0px;margin-top:0px;margin-right:0px;margin-bottom:0px;\" />"
                           "<![endif]--><!--[if gte IE 8]><INPUT"),
              std::string::npos)
        << element;
    // Variant 8: h = 100, w = 20.
    EXPECT_NE(element.find("margin-left:40px;margin-top:-40px;margin-right:40px;margin-bottom:-40px;\" /><![endif]>"),
              std::string::npos)
        << element;
}

template <typename Visit>
void ForEachCellField(const CPXBlock& block, Visit visit)
{
    // Goes down through nested blocks and visits the fields in the cells of their tables. Fields
    // that stand outside a table are passed over. The kind is tested before the cast to
    // CPXFormField.
    for (const auto& child : block.children)
        if (const auto* inner = dynamic_cast<const CPXBlock*>(child.get()))
            ForEachCellField(*inner, visit);
        else if (const auto* table = dynamic_cast<const CPXTableBlock*>(child.get()))
            for (const auto& row : table->rows)
                for (const auto& cell : row->cells)
                    for (const auto& phrase : cell->phrases)
                        if (phrase->kind == CPXPhraseBase::kFormField)
                            visit(*cell, static_cast<const CPXFormField&>(*phrase));
}

// The form of the corpus: every field of its truth as a form element with its value or state.
TEST(HtmlFormFields, CorpusFormGivesItsFieldsWithTheirValues)
{
    const std::string file = testsupport::CorpusPdf("form-acroform.pdf");
    if (file.empty())
        GTEST_SKIP() << "no corpus file";
    static const InstalledFontTable installed;
    CosDocRef doc;
    CosOpenDocument(doc, platform::Utf8ToUtf16(file).c_str(), "\0");
    ConversionSettings loading;
    // Must be set before LoadPage, since the model built later takes its fields from the loaded
    // page.
    loading.buildFormFields = true;
    PdfConverter converter;
    const auto document = converter.LoadPage(doc, 0, loading, "", nullptr, u"", &installed);
    ASSERT_TRUE(document);
    CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetHead());
    HTML4ConversionSettings settings;
    settings.currentPage = 0;
    HtmlStyleSheet sheet;
    BSubpage root;
    CEDOCObList boxes(10);
    // A multimap, because the buttons of a radio group share one name.
    std::multimap<std::string, std::string> elements;
    {
        // The model lives only in this block: the element texts are copied into `elements`, and it
        // is gone before the segments are freed below.
        CPXPage model(&page);
        BuildHtmlPage(sheet, root, boxes, page, model, settings);
        // The frames and buttons the page draws under its fields are the fields' own look: the
        // fields are written, so nothing is drawn under them.
        EXPECT_TRUE(model.pictures.empty());
        // The fields of a table's last row stand where the page shows them, not at the foot of
        // the room down to the next zone.
        int misplaced = 0, inCells = 0;
        ForEachCellField(model.root, [&](const CPXCell& cell, const CPXFormField& field) {
            ++inCells;
            // y grows upwards, so a cell bottom more than 4 below the field's bottom means the
            // field floats too high in its cell: 100 against 110 is misplaced, 107 against 110 is
            // not.
            if (cell.bottom < field.bottom - 4)
                ++misplaced;
        });
        // Without this, a walk that found no fields would also report none misplaced.
        EXPECT_GE(inCells, 5);
        EXPECT_EQ(misplaced, 0);
        TextSink rules;
        WriteFormFieldStyles(model, settings, sheet, rules);
        // Goes through the page's own register, so it is not limited to fields in cells as the
        // walk above is.
        for (const auto& registered : model.formFields) {
            const auto& field = static_cast<const CPXFormField&>(*registered->object);
            TextSink element;
            WriteFormField(field, settings, element);
            elements.emplace(field.source->name.GetNarrow(), element);
        }
    }
    // `boxes` holds bare pointers that the test must delete itself; `root` lets go of its segments
    // first, while they still exist.
    root.ReleaseSegments();
    while (!boxes.IsEmpty())
        delete static_cast<BSegment*>(boxes.RemoveHead());

    struct Case {
        const char* name;
        const char* tag;
        const char* holds;   // in the element of that name (one of them for a radio group)
        const char* lacks;   // in none of them
    };
    // A null `holds` or `lacks` asks for nothing. "speed" needs both: one button must be checked
    // as "express", and none as "standard".
    const Case cases[] = {
        {"full_name", "<INPUT type=\"text\"", " value=\"Ada Marsh\"", "<TEXTAREA"},
        {"harbour", "<SELECT", " selected=\"selected\">North quay</OPTION>", nullptr},
        {"fragile", "<INPUT type=\"checkbox\"", " checked", nullptr},
        {"insured", "<INPUT type=\"checkbox\"", nullptr, " checked"},
        {"speed", "<INPUT type=\"radio\"", "value=\"express\" checked", "value=\"standard\" checked"},
        {"cargo", "<SELECT", " selected=\"selected\">timber</OPTION>", nullptr},
        {"notes", "<TEXTAREA", "\"></TEXTAREA>", nullptr},
    };
    // Six fields with names of their own and the three buttons of "speed" make nine.
    EXPECT_EQ(elements.size(), 9u); // three radio buttons
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [first, last] = elements.equal_range(c.name);
        // Stops here when the name is missing, because the final message reads `first`.
        ASSERT_NE(first, last);
        bool holds = !c.holds;
        for (auto it = first; it != last; ++it) {
            EXPECT_EQ(it->second.rfind(c.tag, 0), 0u) << it->second;
            // When `holds` in the case is null the flag is already true, so the search with a null
            // string is never reached.
            holds = holds || it->second.find(c.holds) != std::string::npos;
            if (c.lacks) {
                EXPECT_EQ(it->second.find(c.lacks), std::string::npos) << it->second;
            }
        }
        EXPECT_TRUE(holds) << first->second;
    }
}
