// Page tree: inherited attributes, boxes, rotation, node kinds, contents, missing pages, cycles.
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/pages/tests/OpenedDocument.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <string>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

using Opened = glean::testing::OpenedDocument;

// Catalog 1 whose page tree root 2 has `rootEntries` and the kids `kids`.
PdfBuilder Tree(const std::string& rootEntries, const std::string& kids)
{
    // Object 1 must be the catalog and object 2 the root, since the kids in every case name 2 as
    // their parent.
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages " + rootEntries + " /Kids [" + kids + "] >>");
    return pdf;
}

// Folds the geometry into one string so that a case checks size, rotation and origin in a single
// comparison. The expected strings have no decimals, which also pins the fields as whole numbers:
// to_string on a double would give 612.000000.
std::string Describe(const CPdfPage& page)
{
    return std::to_string(page.width) + "x" + std::to_string(page.height) + " r" + std::to_string(page.rotation) +
           " @" + std::to_string(page.originX) + "," + std::to_string(page.originY);
}

// Each case builds a tree with a single page, so whatever the page shows comes from its own
// entries, from the root or from the default box.
TEST(PageTree, PagesTakeTheirAttributes)
{
    struct Case {
        const char* name;
        std::string root;
        std::string page; // entries of page 3, whose parent is 2
        std::string expected;
    };
    // Size is the difference of the corners and the origin is the lower left one: a crop box [10
    // 10 600 800] gives 600-10 = 590 by 800-10 = 790 at 10,10. That crop box rises above the media
    // box's 792 and is not clipped to it. Rotation is brought into 0 to 359: -90 + 360 = 270, 450
    // - 360 = 90.
    const Case cases[] = {
        {"media box", "/Count 1", "/MediaBox [0 0 612 792]", "612x792 r0 @0,0"},
        {"crop box wins", "/Count 1", "/MediaBox [0 0 612 792] /CropBox [10 10 600 800]", "590x790 r0 @10,10"},
        {"fractions dropped", "/Count 1", "/MediaBox [0 0 612.5 792.9]", "612x792 r0 @0,0"},
        {"reversed corners", "/Count 1", "/MediaBox [612 792 0 0]", "612x792 r0 @0,0"},
        {"top corners first", "/Count 1", "/MediaBox [0 792 612 0]", "612x792 r0 @0,0"},
        {"crop box reversed", "/Count 1", "/MediaBox [0 0 612 792] /CropBox [600 800 10 10]", "590x790 r0 @10,10"},
        {"rotate -90", "/Count 1", "/MediaBox [0 0 10 20] /Rotate -90", "10x20 r270 @0,0"},
        {"rotate 450", "/Count 1", "/MediaBox [0 0 10 20] /Rotate 450", "10x20 r90 @0,0"},
        {"inherited from the root", "/Count 1 /MediaBox [0 0 100 200] /Rotate 180", "", "100x200 r180 @0,0"},
        {"box by reference", "/Count 1", "/MediaBox 9 0 R", "300x400 r0 @0,0"},
        {"no box: US Letter", "/Count 1", "", "612x792 r0 @0,0"},
        {"short box: US Letter", "/Count 1", "/MediaBox [0 0 300]", "612x792 r0 @0,0"},
        {"empty box: US Letter", "/Count 1", "/MediaBox [0 0 0 0]", "612x792 r0 @0,0"},
        {"empty crop box: the media box", "/Count 1", "/MediaBox [0 0 300 400] /CropBox [5 5 5 5]", "300x400 r0 @0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf = Tree(c.root, "3 0 R");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R " + c.page + " >>");
        // Written in every case, though only the box by reference names it; its 300x400 differs
        // from the default, so the result shows that the reference was followed.
        pdf.Object(9, "[0 0 300 400]");
        Opened opened(pdf);
        // Pages are numbered from 1. The false leaves the contents unasked for, as only the
        // attributes matter here.
        CPdfPage* page = opened.document->LoadPage(1, false);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Describe(*page), c.expected);
    }
}

// The leaves in depth-first order are 5, 7 and 6: root 2 goes to 3, then 4, then its two kids, and
// only then to 6.
TEST(PageTree, InheritsThroughTwoLevelsAndNumbersDepthFirst)
{
    PdfBuilder pdf = Tree("/Count 3", "3 0 R 6 0 R");
    pdf.Object(3, "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [4 0 R] /MediaBox [0 0 500 600] /Rotate 90"
                  " /Resources << /Font << /F1 8 0 R >> >> >>");
    // Neither Type nor Count: a node with Kids is an intermediate node.
    pdf.Object(4, "<< /Parent 3 0 R /Kids [5 0 R 7 0 R] >>");
    // With neither Type nor Kids this is still taken as a page. It has no box or rotation, so both
    // must come from node 3, past node 4, which has none either.
    pdf.Object(5, "<< /Parent 4 0 R >>");
    pdf.Object(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 2] >>");
    // A zero given on the page is a value, not an absence: it must win over the 90 inherited from
    // node 3.
    pdf.Object(7, "<< /Type /Page /Parent 4 0 R /Rotate 0 >>");
    pdf.Object(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    Opened opened(pdf);
    CPdfPage* first = opened.document->LoadPage(1, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Describe(*first), "500x600 r90 @0,0");
    ASSERT_NE(first->resources, nullptr);
    // The Resources dictionary is inherited in the same way as the box, from two levels up.
    EXPECT_NE(DictLookup(first->resources.get(), "Font"), nullptr);
    // The caption shows the page as turned: at 90 degrees 600/72 = 8.33 comes first and 500/72 =
    // 6.94 second, while width and height above stay unturned.
    EXPECT_EQ(first->caption, "1 of 3     8.33x6.94 in");
    CPdfPage* second = opened.document->LoadPage(2, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Describe(*second), "500x600 r0 @0,0");
    // Object 7 and not 6: the subtree under the first kid is used up before the root's second kid
    // is numbered.
    EXPECT_EQ(second->objNum, 7);
    // Object 6 hangs directly from the root, so neither the box nor the rotation of node 3 may
    // reach it.
    EXPECT_EQ(Describe(*opened.document->LoadPage(3, false)), "1x2 r0 @0,0");
}

TEST(PageTree, CaptionsAndCount)
{
    // Points become inches at 72 to the inch, with three significant digits and no trailing zeros:
    // 595/72 = 8.264 gives 8.26, 842/72 = 11.69 gives 11.7, 792/72 gives 11. A rotation of 270
    // swaps the two sides.
    EXPECT_EQ(PageCaption(2, 7, 595, 842, 0), "2 of 7     8.26x11.7 in");
    EXPECT_EQ(PageCaption(2, 10, 612, 792, 0), "2 of 10     8.5x11 in");
    EXPECT_EQ(PageCaption(1, 1, 612, 792, 270), "1 of 1     11x8.5 in");

    // A root Count above the leaves: asking for a missing page lowers the count.
    PdfBuilder pdf = Tree("/Count 10", "3 0 R 4 0 R");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    Opened opened(pdf);
    // Opening takes the root's Count as it stands; the leaves are not counted until a page turns
    // out to be missing.
    EXPECT_EQ(opened.document->pageCount, 10);
    EXPECT_EQ(opened.document->LoadPage(3, false), nullptr);
    EXPECT_EQ(opened.document->pageCount, 2);
}

// A root Count that is not a positive number: the kids' pages are the document's.
TEST(PageTree, CountBelowOneTakesTheKids)
{
    for (const char* count : {"/Count -5", "/Count 0", "/Count /Two"}) {
        SCOPED_TRACE(count);
        PdfBuilder pdf = Tree(count, "3 0 R 4 0 R");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        Opened opened(pdf);
        // Checked before any LoadPage, so the count must already be corrected when the document
        // opens.
        EXPECT_EQ(opened.document->pageCount, 2);
        CPdfPage* second = opened.document->LoadPage(2, false);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->caption, "2 of 2     8.5x11 in");
    }
}

TEST(PageTree, CyclesEndAndBrokenRootsAreRefused)
{
    // A kid that names its own ancestor is left out.
    PdfBuilder cycle = Tree("/Count 2", "3 0 R");
    // Node 3 lists a real page, itself and the root. Following either of the last two would never
    // end, so page 4 is the only leaf that remains, and page 2 is absent although both Counts
    // promise it.
    cycle.Object(3, "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [4 0 R 3 0 R 2 0 R] >>");
    cycle.Object(4, "<< /Type /Page /Parent 3 0 R >>");
    Opened opened(cycle);
    EXPECT_NE(opened.document->LoadPage(1, false), nullptr);
    EXPECT_EQ(opened.document->LoadPage(2, false), nullptr);

    struct Case {
        const char* name;
        std::string catalog;
        std::string root;
        int code;
    };
    // The code tells a catalog without Pages (1) from a page tree that yields no page (2). The
    // empty kid shows that a positive Count is not enough: an empty dictionary does not pass for a
    // page.
    const Case cases[] = {
        {"no Pages", "<< /Type /Catalog >>", "<< /Type /Pages /Count 0 /Kids [] >>", 1},
        {"no Count", "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] >>", 2},
        {"empty kid", "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [<< >>] >>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        pdf.Object(1, c.catalog);
        pdf.Object(2, c.root);
        // Starts at a value no case expects, so an opening that does not throw fails the
        // comparison below.
        int code = 0;
        try {
            // Opening alone has to throw; no page is asked for.
            Opened refused(pdf);
        } catch (const C_PDF_Exception& e) {
            code = e.code;
        }
        EXPECT_EQ(code, c.code);
    }
}

// Parts are joined with a space, so that a token at the end of one cannot run into the next. What
// a bad part costs depends on its failure: an unsupported filter empties the whole content, while
// a part over the size limit is dropped and its neighbours stay.
TEST(PageTree, ContentsAreJoinedOrEmptied)
{
    struct Case {
        const char* name;
        std::string contents;
        std::string expected;
        bool leftOut;
    };
    // Data that claims LZW but is none stops at its first code that is not in the table.
    const Case cases[] = {
        {"one stream", "/Contents 5 0 R", "A", false},
        {"array of three", "/Contents [5 0 R 6 0 R 7 0 R]", "A B C", false},
        {"array by reference", "/Contents 9 0 R", "A B C", false},
        {"unsupported filter in the middle", "/Contents [5 0 R 8 0 R 7 0 R]", "", true},
        {"damaged LZW data in the middle", "/Contents [5 0 R 12 0 R 7 0 R]", "A \x9c C", true},
        {"damaged Flate data", "/Contents 13 0 R", "", true},
        {"a part past the size limit left out alone", "/Contents [5 0 R 10 0 R 7 0 R]", "A C", true},
        {"a part decoding past the size limit left out alone", "/Contents [5 0 R 11 0 R 7 0 R]", "A C", true},
        {"none", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf = Tree("/Count 1", "3 0 R");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R " + c.contents + " >>");
        pdf.Stream(5, "", "A");
        pdf.Stream(6, "", "B");
        pdf.Stream(7, "", "C");
        pdf.Stream(8, "/Filter /NoSuchFilter", "x");
        pdf.Object(9, "[5 0 R 6 0 R 7 0 R]");
        // LZW codes start at 9 bits. The letters N and o are 01001110 01101111, so the first code
        // is 010011100 = 0x9c, a plain byte. The next is 110111101 = 445, which the table does not
        // hold yet, so decoding stops with that one byte kept.
        pdf.Stream(12, "/Filter /LZWDecode", "Not really compressed.");
        pdf.Stream(13, "/Filter /FlateDecode", "Not really compressed either.");
        // Past the limit below: as it stands, and through Flate.
        pdf.Stream(10, "", std::string(5000, 'x'));
        // Repeated bytes compress to far less than the limit, so only the decoded size of 5000 can
        // exceed it.
        pdf.Stream(11, "", std::string(5000, 'y'), {.compress = true});
        // A limit of 4096 lies below the 5000 bytes of streams 10 and 11 and far above all the
        // others.
        Opened opened(pdf, 4096);
        CPdfPage* page = opened.document->LoadPage(1, true);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(std::string(page->content.begin(), page->content.end()), c.expected);
        EXPECT_EQ(page->contentLeftOut, c.leftOut);
    }
}

} // namespace
