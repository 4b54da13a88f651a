// Page extraction driver: page geometry from the inherited boxes and /Rotate, the null page,
// pages that cannot be read, the status word, and pages that the document only gains whole.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCMarkedContent.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CSysFontMap.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/tests/FontTestDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using font_test::TestDoc;
using testsupport::PdfBuilder;

// Catalog 1, page tree 2 (with `treeEntries`), page 3 (with `pageEntries`), contents 4.
PdfBuilder PageDoc(const std::string& pageEntries, const std::string& treeEntries = "",
                   const std::string& contents = "")
{
    // The later tests reach these objects by number: Page(0) is object 3 and Object(1) is the
    // catalog. Entries put in treeEntries instead of pageEntries arrive at the page by inheritance
    // through /Parent.
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + treeEntries + " >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << >> /Contents 4 0 R " + pageEntries + " >>");
    builder.Stream(4, "", contents);
    return builder;
}

// Gives null unless the document holds exactly one page, so a caller's ASSERT_NE against null
// checks the count as well, and must come before the page is used.
CEDOCPage* OnlyPage(CEDOCDocument& document)
{
    return document.pages.GetCount() == 1 ? static_cast<CEDOCPage*>(document.pages.GetHead()) : nullptr;
}

// Extracts page 0 with an empty data folder. The default options ask for marked content alone, so
// tests about text, paths or pictures have to pass their own. A null status goes through to
// ExtractPage as it is.
int Extract(const TestDoc& doc, CEDOCDocument& document, int* status = nullptr, int options = kOptionMarkedContent)
{
    return ExtractPage(doc.Page(0), doc.Object(1), &document, options, "", 50000, status, nullptr);
}

// Runs each row through a full extraction of an empty page and reads the rectangle back from the
// CEDOCPage, so box inheritance, clipping to the media box, corner order and rotation are checked
// together.
TEST(ExtractPage, PageRectangleFromBoxesAndRotation)
{
    struct Case {
        const char* name;
        std::string pageEntries;
        std::string treeEntries;
        // The order is left, top, right, bottom with y growing upwards, so top is the larger
        // number: a 612 by 792 page is {0, 792, 612, 0}.
        CEDOCRect rect;
        // Rows that leave this out also check that the default-page bit stays clear for usable
        // boxes.
        bool defaultTaken = false;
    };
    // For /Rotate 90 a point (x, y) goes to (y, 612 - x), so the crop box 0..300 by 0..400 becomes
    // x 0..400 and y 312..612. For 180 it goes to (612 - x, 792 - y), giving 312..612 by 392..792.
    // For 270 it goes to (792 - y, x), giving 392..792 by 0..300. Other multiples of 90 count
    // modulo 360: 450 and -270 both act as 90.
    const Case cases[] = {
        {"unturned", "/MediaBox [0 0 612 792]", "", {0, 792, 612, 0}},
        {"rotate 90", "/MediaBox [0 0 612 792] /Rotate 90", "", {0, 612, 792, 0}},
        {"rotate 180", "/MediaBox [0 0 612 792] /Rotate 180", "", {0, 792, 612, 0}},
        {"rotate 270", "/MediaBox [0 0 612 792] /Rotate 270", "", {0, 612, 792, 0}},
        {"rotate -90", "/MediaBox [0 0 612 792] /Rotate -90", "", {0, 612, 792, 0}},
        {"rotate 45 is not a turn", "/MediaBox [0 0 612 792] /Rotate 45", "", {0, 792, 612, 0}},
        {"rotate 360 is not a turn", "/MediaBox [0 0 612 792] /Rotate 360", "", {0, 792, 612, 0}},
        {"rotate 450 turns as 90", "/MediaBox [0 0 612 792] /Rotate 450", "", {0, 612, 792, 0}},
        {"rotate -180 turns as 180", "/MediaBox [0 0 612 792] /CropBox [0 0 300 400] /Rotate -180", "",
         {312, 792, 612, 392}},
        {"rotate -270 turns as 90", "/MediaBox [0 0 612 792] /CropBox [0 0 300 400] /Rotate -270", "",
         {0, 612, 400, 312}},
        {"inherited boxes and rotation", "", "/MediaBox [0 0 612 792] /Rotate 90", {0, 612, 792, 0}},
        {"crop box beyond the media box", "/MediaBox [0 0 612 792] /CropBox [-10 -20 700 900]", "",
         {0, 792, 612, 0}},
        {"crop box inside", "/MediaBox [0 0 612 792] /CropBox [10 20 300 400]", "", {10, 400, 300, 20}},
        // The turn moves the crop box by the media box's width, not the crop box's own.
        {"crop box turned", "/MediaBox [0 0 612 792] /CropBox [0 0 300 400] /Rotate 90", "", {0, 612, 400, 312}},
        {"crop box turned twice", "/MediaBox [0 0 612 792] /CropBox [0 0 300 400] /Rotate 180", "",
         {312, 792, 612, 392}},
        {"crop box turned 270", "/MediaBox [0 0 612 792] /CropBox [0 0 300 400] /Rotate 270", "",
         {392, 300, 792, 0}},
        // A rectangle may name either pair of opposite corners.
        {"media box corners swapped", "/MediaBox [0 792 612 0]", "", {0, 792, 612, 0}},
        {"media box corners reversed", "/MediaBox [612 792 0 0] /Rotate 90", "", {0, 612, 792, 0}},
        {"crop box corners reversed", "/MediaBox [0 0 612 792] /CropBox [300 400 10 20]", "", {10, 400, 300, 20}},
        // Boxes that enclose nothing take a default page, and say so.
        {"crop box outside", "/MediaBox [0 0 612 792] /CropBox [700 800 900 900]", "", {0, 792, 612, 0}, true},
        {"no media box", "", "", {0, 792, 612, 0}, true},
        {"media box of another type", "/MediaBox 5", "", {0, 792, 612, 0}, true},
        {"empty media box", "/MediaBox [0 0 612 0]", "", {0, 792, 612, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc(PageDoc(c.pageEntries, c.treeEntries));
        CEDOCDocument document;
        int status = 0;
        ASSERT_EQ(Extract(doc, document, &status), 0);
        // The default page has the same 612 by 792 size as the media boxes used here, so the
        // rectangle alone cannot tell a default from a box that was read. This bit can.
        EXPECT_EQ((status & kStatusPageBoxTaken) != 0, c.defaultTaken);
        CEDOCPage* page = OnlyPage(document);
        ASSERT_NE(page, nullptr);
        EXPECT_FLOAT_EQ(page->pageRect.left, c.rect.left);
        EXPECT_FLOAT_EQ(page->pageRect.top, c.rect.top);
        EXPECT_FLOAT_EQ(page->pageRect.right, c.rect.right);
        EXPECT_FLOAT_EQ(page->pageRect.bottom, c.rect.bottom);
        EXPECT_FLOAT_EQ(page->scale, 72.0f);
        // The rotation field is 0 for the turned rows too: the turn shows in the rectangle, and a
        // reader that applied a rotation again would turn the page twice.
        EXPECT_EQ(page->rotation, 0);
        EXPECT_EQ(page->scanned, 0);
    }
}

// A null page object counts as success: the call returns 0 and writes a clear status, and the
// document gains no page.
TEST(ExtractPage, NullPageAppendsNothing)
{
    TestDoc doc(PageDoc("/MediaBox [0 0 612 792]"));
    CosObjRef null;
    CosMakeNull(null);
    CEDOCDocument document;
    // Starts at a value other than 0, so that the 0 expected below proves the status was written.
    int status = -1;
    EXPECT_EQ(ExtractPage(null, doc.Object(1), &document, kOptionMarkedContent, "", 50000, &status, nullptr), 0);
    EXPECT_EQ(document.pages.GetCount(), 0);
    EXPECT_EQ(status, 0);
}

// Covers the failure path: the exception reaches the caller, and neither the document nor the
// status shows a trace of the page that failed.
TEST(ExtractPage, UnreadablePageThrowsAndAppendsNothing)
{
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // The contents array holds the bare number 7 where a reference to a content stream belongs.
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [7] >>");
    TestDoc bad(builder);
    TestDoc good(PageDoc("/MediaBox [0 0 612 792]"));
    CEDOCDocument document;
    // The good page goes in first, so the count of 1 below tells "the failed page was not added"
    // apart from "the document was emptied".
    ASSERT_EQ(Extract(good, document), 0);
    int status = -1;
    try {
        Extract(bad, document, &status);
        // ADD_FAILURE does not leave the test, so the checks on the document and the status still
        // run when nothing was thrown.
        ADD_FAILURE() << "no exception";
    } catch (const OrelPage::InvalidPage& e) {
        EXPECT_STREQ(e.What(), "Invalid page");
    }
    // The earlier page stays; the failed one is not there, and the status was not stored.
    EXPECT_EQ(document.pages.GetCount(), 1);
    EXPECT_EQ(status, -1);
}

TEST(ExtractPage, StatusWordReachesTheCaller)
{
    // Each row is one content stream and the exact status word it must give, compared whole and
    // not by a single bit.
    struct Case {
        const char* name;
        std::string contents;
        int status;
    };
    // In "q Q 1 2" the two numbers have no operator after them to consume them, so they are still
    // waiting when the content ends.
    const Case cases[] = {
        {"clean content", "q Q", 0},
        {"operands left over", "q Q 1 2", kStatusOperandsLeftOrFontUnusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc(PageDoc("/MediaBox [0 0 612 792]", "", c.contents));
        CEDOCDocument document;
        int status = -1;
        EXPECT_EQ(Extract(doc, document, &status), 0);
        EXPECT_EQ(status, c.status);
        // Has to be checked before the next call, which extracts into the same document again.
        EXPECT_EQ(document.pages.GetCount(), 1);
        // Without a status pointer the call still succeeds.
        EXPECT_EQ(Extract(doc, document), 0);
    }
}

// A slash goes between the data folder and "Resource/" unless the folder is empty or already ends
// in a slash or backslash. An empty folder gives a relative path.
TEST(ExtractPage, ResourceFolderUnderTheDataFolder)
{
    struct Case {
        const char* data;
        const char* folder;
    };
    const Case cases[] = {
        {"", "Resource/"},
        {"/data", "/data/Resource/"},
        {"/data/", "/data/Resource/"},
        {"C:\\data\\", "C:\\data\\Resource/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(ResourceFolderOf(c.data), c.folder);
    }
    // Null is treated like the empty folder.
    EXPECT_EQ(ResourceFolderOf(nullptr), "Resource/");
}

// Two pages with MCIDs 0 to 3 each, and a structure tree whose elements name one page or the
// other, inherit the page from an ancestor, and lead back to the root and to themselves.
PdfBuilder StructureDoc(const std::string& root = "<< /Type /StructTreeRoot /K [11 0 R 12 0 R 13 0 R 14 0 R 16 0 R] >>")
{
    // Both pages carry the same five empty marks, MCID 0 to 4, so an MCID alone does not say which
    // page is meant: that has to come from /Pg.
    const std::string marked = "/P <</MCID 0>> BDC EMC /P <</MCID 1>> BDC EMC /P <</MCID 2>> BDC EMC "
                               "/P <</MCID 3>> BDC EMC /P <</MCID 4>> BDC EMC";
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 10 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << >> /Contents 4 0 R >>");
    builder.Stream(4, "", marked);
    builder.Object(5, "<< /Type /Page /Parent 2 0 R /Resources << >> /Contents 6 0 R >>");
    builder.Stream(6, "", marked);
    // The root can be replaced by the caller, which lets a test put a broken tree behind an
    // otherwise good document.
    builder.Object(10, root);
    builder.Object(11, "<< /S /Figure /Pg 3 0 R /K 0 /Alt (first) >>");
    // Names the second page, so mark 1 of the first page must stay without text although the
    // number matches.
    builder.Object(12, "<< /S /Figure /Pg 5 0 R /K 1 /Alt (other page) >>");
    // Neither child has a /Pg of its own; both take page 3 from this element. One child is a
    // reference and the other a dictionary written in place, so both forms of /K entry are walked.
    builder.Object(13, "<< /S /Sect /Pg 3 0 R /K [15 0 R << /S /Span /K 3 /Alt (direct) >>] >>");
    // Its children are the root, itself and an element the root also lists, so a walk that did not
    // remember where it had been would not end. It holds no MCID directly, and "loop" is expected
    // on neither page.
    builder.Object(14, "<< /S /Div /K [10 0 R 14 0 R 13 0 R] /Pg 3 0 R /Alt (loop) >>");
    builder.Object(15, "<< /S /Figure /K [2] /Alt (inherited) >>");
    // The PDF string holds an octal escape for a zero byte after "cut"; the text expected from it
    // ends there.
    builder.Object(16, "<< /S /Figure /Pg 3 0 R /K 4 /Alt (cut\\000here) >>");
    return builder;
}

// Reads the last page of the document, in list order. A mark without alternate text gives an empty
// string instead of being skipped, so for StructureDoc the position in the result equals the MCID.
std::vector<std::string> MarkedTexts(CEDOCDocument& document)
{
    std::vector<std::string> texts;
    CEDOCObList& list = static_cast<CEDOCPage*>(document.pages.GetTail())->markedContent;
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const CEDOCString& text = static_cast<CEDOCMarkedContent*>(list.GetNextValue(p))->text;
        texts.emplace_back(text.GetNarrow());
    }
    return texts;
}

TEST(ExtractPage, StructureTreeGivesAlternateTextOfThisPageOnly)
{
    TestDoc doc(StructureDoc());
    struct Case {
        int page;
        std::vector<std::string> texts;
    };
    // On page 0, mark 0 comes from object 11, mark 2 from 15 through 13, mark 3 from the
    // dictionary inside 13 and mark 4 from 16. Mark 1 belongs to the other page, where it is the
    // one mark with text.
    const Case cases[] = {
        {0, {"first", "", "inherited", "direct", "cut"}},
        {1, {"", "other page", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CEDOCDocument document;
        ASSERT_EQ(ExtractPage(doc.Page(c.page), doc.Object(1), &document, kOptionMarkedContent, "", 50000, nullptr,
                              nullptr),
                  0);
        EXPECT_EQ(MarkedTexts(document), c.texts);
    }
}

TEST(ExtractPage, StructureTreeWithoutMarkedContentIsNotRead)
{
    // Without option 0x4000 no marked content is made, and a broken tree is never reached.
    TestDoc doc(StructureDoc("<< /Type /StructTreeRoot /K 99 0 R >>"));
    CEDOCDocument document;
    // Passing kOptionPaintPaths alone leaves the marked content option out. Object 99, to which
    // the tree's /K points, is not defined in the file.
    EXPECT_EQ(ExtractPage(doc.Page(0), doc.Object(1), &document, kOptionPaintPaths, "", 50000, nullptr, nullptr), 0);
    EXPECT_EQ(static_cast<CEDOCPage*>(document.pages.GetHead())->markedContent.GetCount(), 0);
}

// One US Letter page showing `contents` with `font` (standard 14) as /F1 and a 2 x 2 grey
// picture as /Im1.
TestDoc TextDoc(const std::string& contents, const std::string& font = "Helvetica")
{
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // /Half makes fills translucent, /Mul sets a blend mode in its array form, and /Solid puts
    // both settings back, so a content stream can switch the effects on and off by name.
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << "
                      "/F1 5 0 R >> /XObject << /Im1 6 0 R >> /ExtGState << /Half << /ca 0.35 >> "
                      "/Mul << /BM [/Multiply] >> /Solid << /ca 1 /BM /Normal >> >> >> >>");
    builder.Stream(4, "", contents);
    builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /" + font + " >>");
    // Two by two pixels at one byte each take exactly the four bytes given.
    builder.Stream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                   std::string("\x10\x80\xF0\x40", 4));
    return TestDoc(builder);
}

// The base set for the tests below, which add or mask single bits. It includes
// kOptionMergeRectangles and leaves out kOptionKeepPicturesUnderText, and the expected results
// depend on both.
constexpr int kPageLoaderOptions = PerPageLoaderOptions();

// Keeps the order of the phrase list, so comparing the result with a vector checks the order of
// the phrases as well as their texts.
std::vector<std::string> PhraseTexts(const CEDOCPage& page)
{
    std::vector<std::string> texts;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        const CEDOCString& text = static_cast<CEDOCPhrase*>(page.phrases.GetNextValue(p))->text;
        texts.emplace_back(text.GetNarrow());
    }
    return texts;
}

TEST(ExtractPage, TextIsCleanedOnTheWay)
{
    // Helvetica at 10 points: "Hel" is 15 wide, "lo" 7.78, the average glyph 4.86, a quarter of
    // it 1.2.
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> texts;
        // Left is compared in each row, right only where it is not 0; top and bottom are
        // placeholders that are not compared.
        CEDOCRect first;
    };
    // "lo" at 115.5 leaves a gap of 0.5 after "Hel", which ends at 115; that is below 1.2, so the
    // runs join and end at 115.5 + 7.78 = 123.28. At 125 the gap is 10 and they stay apart. The
    // filled areas span x 90 to 190 and y 690 to 720, so they cover the line at y 700 but not the
    // one at 600.
    const Case cases[] = {
        {"runs that continue each other", "BT /F1 10 Tf 100 700 Td (Hel) Tj ET BT /F1 10 Tf 115.5 700 Td (lo) Tj ET",
         {"Hello"}, {100, 0, 123.28f, 0}},
        {"runs a word apart", "BT /F1 10 Tf 100 700 Td (Hel) Tj ET BT /F1 10 Tf 125 700 Td (lo) Tj ET",
         {"Hel", "lo"}, {100, 0, 115, 0}},
        {"the same text twice, a point apart",
         "BT /F1 10 Tf 100 700 Td (Bold) Tj ET BT /F1 10 Tf 101 701 Td (Bold) Tj ET", {"Bold"}, {100, 0, 0, 0}},
        // The second "l" is printed again over the first: the letter under it is hidden and
        // cut out of its run.
        {"a glyph printed again over a letter",
         "BT /F1 10 Tf 100 700 Td (Hello) Tj ET BT /F1 10 Tf 115 700 Td (l) Tj ET", {"Hel", "o", "l"}, {100, 0, 0, 0}},
        {"invisible text over no picture stays", "BT /F1 10 Tf 3 Tr 100 700 Td (Hidden) Tj ET BT /F1 10 Tf 0 Tr 100 600 Td (Shown) Tj ET",
         {"Hidden", "Shown"}, {100, 0, 0, 0}},
        {"text covered by a filled area",
         "BT /F1 10 Tf 100 700 Td (Covered) Tj ET BT /F1 10 Tf 100 600 Td (Shown) Tj ET 1 1 1 rg 90 690 100 30 re f",
         {"Shown"}, {100, 0, 0, 0}},
        // A highlighter: a translucent or multiplied fill leaves the text under it.
        {"text under a translucent fill",
         "BT /F1 10 Tf 100 700 Td (Marked) Tj ET q /Half gs 1 1 0 rg 90 690 100 30 re f Q", {"Marked"}, {100, 0, 0, 0}},
        {"text under a multiplied fill",
         "BT /F1 10 Tf 100 700 Td (Marked) Tj ET /Mul gs 1 1 0 rg 90 690 100 30 re f", {"Marked"}, {100, 0, 0, 0}},
        {"an opaque state after a translucent one",
         "BT /F1 10 Tf 100 600 Td (Shown) Tj ET BT /F1 10 Tf 100 700 Td (Covered) Tj ET /Half gs /Solid gs 1 1 1 rg "
         "90 690 100 30 re f",
         {"Shown"}, {100, 0, 0, 0}},
        {"Q ends the translucency",
         "BT /F1 10 Tf 100 600 Td (Shown) Tj ET BT /F1 10 Tf 100 700 Td (Covered) Tj ET q /Half gs Q 1 1 1 rg "
         "90 690 100 30 re f",
         {"Shown"}, {100, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc = TextDoc(c.contents);
        CEDOCDocument document;
        ASSERT_EQ(Extract(doc, document, nullptr, kPageLoaderOptions), 0);
        CEDOCPage* page = OnlyPage(document);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(PhraseTexts(*page), c.texts);
        // An empty list gives null here, so the assertion below stops the test before the box is
        // read.
        auto* first = page->phrases.IsEmpty() ? nullptr : static_cast<CEDOCPhrase*>(page->phrases.GetHead());
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->left, c.first.left, 0.01);
        if (c.first.right != 0) {
            EXPECT_NEAR(first->right, c.first.right, 0.01);
        }
    }
}

// An annotation's appearance is placed by fitting its /BBox into /Rect and is clipped to that box;
// a fill may hide page text only where it really paints.
TEST(ExtractPage, WidgetFillsHideTextOnlyInsideTheirAppearanceBox)
{
    struct Case {
        const char* name;
        std::string rect;
        std::string appearance;
        std::vector<std::string> texts;
    };
    // The first /Rect is 200 by 30 like the /BBox, so the appearance just moves by (90, 690) and
    // its fill lands on the text at (100, 700). In the second row nothing moves, and the fill at y
    // 690 lies outside the box, which ends at y 30.
    const Case cases[] = {
        {"a fill inside the box", "90 690 290 720", "1 g 0 0 200 30 re f", {"Shown"}},
        // Written in page space by mistake: outside its box the appearance paints nothing.
        {"a fill outside the box", "0 0 200 30", "1 g 90 690 200 30 re f", {"Covered", "Shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font "
                          "<< /F1 5 0 R >> >> /Annots [6 0 R] >>");
        builder.Stream(4, "", "BT /F1 10 Tf 100 700 Td (Covered) Tj ET BT /F1 10 Tf 100 600 Td (Shown) Tj ET");
        builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        builder.Object(6, "<< /Type /Annot /Subtype /Widget /Rect [" + c.rect + "] /AP << /N 7 0 R >> >>");
        builder.Stream(7, "/Type /XObject /Subtype /Form /BBox [0 0 200 30]", c.appearance);
        TestDoc doc(builder);
        CEDOCDocument document;
        ASSERT_EQ(Extract(doc, document, nullptr, kPageLoaderOptions), 0);
        CEDOCPage* page = OnlyPage(document);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(PhraseTexts(*page), c.texts);
    }
}

// The matrix stretches the picture over all of the 612 by 792 page. The second text object sets 0
// Tr itself because the rendering mode outlives ET, and without it "Typed" would be invisible too.
TEST(ExtractPage, ScannedPageOptions)
{
    // A page-sized picture under invisible OCR text, and a visible line elsewhere.
    const std::string contents = "q 612 0 0 792 0 0 cm /Im1 Do Q BT /F1 10 Tf 3 Tr 100 700 Td (Scanned) Tj ET "
                                 "BT /F1 10 Tf 0 Tr 100 600 Td (Typed) Tj ET";
    struct Case {
        const char* name;
        int options;
        int images;
        std::vector<std::string> texts;
    };
    // In the last row the visible "Typed" goes along with the invisible text: with the picture
    // kept, the page is left with no phrases.
    const Case cases[] = {
        {"text kept and made visible", kPageLoaderOptions | kOptionKeepInvisibleText, 0, {"Scanned", "Typed"}},
        // Losing the picture and the text too would leave the page empty: the text stays.
        {"picture lost, text kept", kPageLoaderOptions, 0, {"Scanned", "Typed"}},
        {"picture kept, text lost", kPageLoaderOptions | kOptionKeepPicturesUnderText, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc = TextDoc(contents);
        CEDOCDocument document;
        ASSERT_EQ(Extract(doc, document, nullptr, c.options), 0);
        CEDOCPage* page = OnlyPage(document);
        ASSERT_NE(page, nullptr);
        // The mark for a scanned page is set whichever options are given; they decide just what is
        // kept.
        EXPECT_EQ(page->scanned, 1);
        EXPECT_EQ(page->images.GetCount(), c.images);
        EXPECT_EQ(PhraseTexts(*page), c.texts);
        // State 0 on the phrases that remain shows that the kept OCR text no longer counts as
        // invisible. In the row without phrases the loop has nothing to check.
        for (ListPosition p = page->phrases.GetHeadPosition(); p;)
            EXPECT_EQ(static_cast<CEDOCPhrase*>(page->phrases.GetNextValue(p))->state, 0);
    }
}

TEST(ExtractPage, OptionalPassesRunOnlyWhenAsked)
{
    // Two touching blue rectangles, filled one by one, and a line of text.
    TestDoc doc =
        TextDoc("0 0 1 rg 100 100 50 20 re f 150 100 50 20 re f BT /F1 10 Tf 100 700 Td (Text) Tj ET", "Times-Roman");
    // What the installed faces make of the name; the name itself where none matches.
    const std::string installed = CSysFontMap(true).FindFaceName("Times-Roman");
    struct Case {
        const char* name;
        int options;
        // The rectangles run from x 100 to 150 and from 150 to 200 at the same height, so merging
        // turns two paths into one.
        int paths;
        std::string face;
    };
    // The first and last rows mask the merge bit out of the base set, so the last differs from the
    // first in the face name option alone. Where no installed face matches, both rows expect the
    // same name.
    const Case cases[] = {
        {"neither", kPageLoaderOptions & ~kOptionMergeRectangles, 2, "Times-Roman"},
        {"rectangles merged", kPageLoaderOptions, 1, "Times-Roman"},
        {"installed face names", (kPageLoaderOptions & ~kOptionMergeRectangles) | kOptionInstalledFaceNames, 2, installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each row keeps the path and font counts from including an earlier
        // row's page.
        CEDOCDocument document;
        ASSERT_EQ(Extract(doc, document, nullptr, c.options), 0);
        CEDOCPage* page = OnlyPage(document);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->paths.GetCount(), c.paths);
        // Stops the row here unless there is exactly one font, since the next line reads the head
        // of the list.
        ASSERT_EQ(page->fonts.GetCount(), 1);
        EXPECT_STREQ(static_cast<CEDOCFont*>(page->fonts.GetHead())->faceName.GetNarrow(), c.face.c_str());
    }
}

} // namespace
