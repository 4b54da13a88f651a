// End to end over real files: the rules, boxes and drawings of the chart and the ruled table come
// out as their content streams draw them (PageCorpusTest.cpp paints every page of every
// unencrypted corpus file). Absent files skip.
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/paint/ClipState.h"
#include "engine/page/paint/PathPainter.h"
#include "engine/page/paint/PatternFill.h"
#include "engine/page/paint/ShadingFill.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/page/tests/CorpusPageRun.h"
#include "engine/page/tests/PathPaintingFixture.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using paint_test::Parts;

constexpr int kLoaderOptions = PerPageLoaderOptions();

using PaintingHandlers = corpus_page::PathPaintingHandlers;

// Sets up the page's geometry and clip state as page extraction does, then paints its content.
void RunPage(CosObjRef page, ExtractionContext& context)
{
    PaintingHandlers handlers;
    corpus_page::RunPage(page, context, handlers);
}

class CorpusDoc {
public:
    explicit CorpusDoc(const std::string& path)
    {
        std::u16string wide = platform::Utf8ToUtf16(path);
        CosOpenDocument(doc_, wide.c_str(), "\0");
    }
    int PageCount() const { return CosDocGetPageCount(doc_); }
    CosObjRef Page(int index) const
    {
        CosObjRef page;
        CosDocGetPage(page, doc_, index);
        return page;
    }

private:
    CosDocRef doc_;
};

struct Tally {
    int horizontalRules = 0;
    int verticalRules = 0;
    std::vector<const CEDOCPath*> evenOddBoxes;   // kind 2, flags 0x200
    std::vector<const CEDOCPath*> splitBoxes;     // four stroked edges
    std::vector<const CEDOCPath*> drawings;       // other general paths
};

Tally Count(const ExtractionContext& context)
{
    Tally tally;
    CEDOCObList& paths = context.Page()->paths;
    ListPosition pos = paths.GetHeadPosition();
    while (pos) {
        auto* path = static_cast<const CEDOCPath*>(paths.GetNextValue(pos));
        if (path->kind == CEDOCPath::kStraightLine) {
            tally.horizontalRules += path->IsHorizontalLine();
            tally.verticalRules += path->IsVerticalLine();
        } else if (path->kind == CEDOCPath::kRectangle && path->paintFlags == CEDOCPath::kFillEvenOdd) {
            tally.evenOddBoxes.push_back(path);
        } else if (path->kind == CEDOCPath::kGeneralPath && Parts(*path).size() == 4 &&
                   path->paintFlags == CEDOCPath::kStroke && Parts(*path)[0]->kind == CEDOCPath::kStraightLine) {
            tally.splitBoxes.push_back(path);
        } else if (path->kind == CEDOCPath::kGeneralPath) {
            tally.drawings.push_back(path);
        }
    }
    return tally;
}

bool Near(float a, double b)
{
    return std::fabs(a - b) < 0.01;
}

// The ruled table of page 1: 15 horizontal and 7 vertical rules (22 "m l S" strokes in the
// content stream; a 72 dpi rendering shows the same 15 dark rows and 7 dark columns), and the
// grey header band filled with the even-odd rule. Page 2 draws nothing.
TEST(PathPaintingCorpus, RuledTableGivesItsRules)
{
    const std::string file = testsupport::CorpusPdf("table-ruled.pdf");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "no corpus file";
    CorpusDoc doc(file);
    ASSERT_EQ(doc.PageCount(), 2);
    ExtractionContext first(kLoaderOptions, "", 50000);
    RunPage(doc.Page(0), first);
    const Tally tally = Count(first);
    EXPECT_EQ(tally.horizontalRules, 15);
    EXPECT_EQ(tally.verticalRules, 7);
    ASSERT_EQ(tally.evenOddBoxes.size(), 1u);
    const CEDOCPath& band = *tally.evenOddBoxes[0];
    EXPECT_EQ(band.fillColor, 0xD3D3D3u);
    EXPECT_TRUE(Near(band.left, 79.37008) && Near(band.top, 481.8898 + 252) && Near(band.right, 79.37008 + 436.5354) &&
                Near(band.bottom, 481.8898 + 216));
    EXPECT_TRUE(tally.splitBoxes.empty());
    EXPECT_TRUE(tally.drawings.empty());
    ExtractionContext second(kLoaderOptions, "", 50000);
    RunPage(doc.Page(1), second);
    EXPECT_EQ(second.Page()->paths.GetCount(), 0);
}

// Page extraction paints through the same painters: the ruled table's rules reach the page.
TEST(PathPaintingCorpus, PageExtractionGivesTheRules)
{
    const std::string file = testsupport::CorpusPdf("table-ruled.pdf");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "no corpus file";
    std::u16string wide = platform::Utf8ToUtf16(file);
    CosDocRef doc;
    CosOpenDocument(doc, wide.c_str(), "\0");
    CosObjRef page, catalog;
    CosDocGetPage(page, doc, 0);
    CosDocGetRoot(catalog, doc);
    CEDOCDocument document;
    ASSERT_EQ(ExtractPage(page, catalog, &document, kLoaderOptions, "", 50000, nullptr, nullptr), 0);
    ASSERT_EQ(document.pages.GetCount(), 1);
    const auto* extracted = static_cast<const CEDOCPage*>(document.pages.GetHead());
    int horizontal = 0, vertical = 0;
    for (ListPosition pos = extracted->paths.GetHeadPosition(); pos;) {
        auto* path = static_cast<const CEDOCPath*>(extracted->paths.GetNextValue(pos));
        horizontal += path->IsHorizontalLine();
        vertical += path->IsVerticalLine();
    }
    EXPECT_EQ(horizontal, 15);
    EXPECT_EQ(vertical, 7);
}

// The chart: twelve bars filled (even-odd) and stroked as four edges each, two polylines of
// five segments, and the rules of two sets of axes with their ticks and of a small table.
TEST(PathPaintingCorpus, ChartGivesBarsLinesAndRules)
{
    const std::string file = testsupport::CorpusPdf("chart.pdf");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "no corpus file";
    CorpusDoc doc(file);
    ExtractionContext context(kLoaderOptions, "", 50000);
    RunPage(doc.Page(0), context);
    const Tally tally = Count(context);
    // Bar chart: x axis and 8 ticks on the y axis, y axis and 7 ticks on the x axis; line chart:
    // x axis and 5 ticks, y axis and 6 ticks; table: 8 and 4 rules.
    EXPECT_EQ(tally.horizontalRules, 1 + 8 + 1 + 5 + 8);
    EXPECT_EQ(tally.verticalRules, 1 + 7 + 1 + 6 + 4);
    ASSERT_EQ(tally.evenOddBoxes.size(), 12u);
    EXPECT_EQ(tally.splitBoxes.size(), 12u);
    int blue = 0, orange = 0;
    for (const CEDOCPath* bar : tally.evenOddBoxes) {
        blue += bar->fillColor == 0xB48246u ? 1 : 0;
        orange += bar->fillColor == 0x00A5FFu ? 1 : 0;
        EXPECT_TRUE(Near(bar->bottom, 513.1181 + 30)) << bar->bottom;
        EXPECT_TRUE(Near(bar->right - bar->left, 24));
    }
    EXPECT_EQ(blue, 6);
    EXPECT_EQ(orange, 6);
    const CEDOCPath& tallest = **std::max_element(tally.evenOddBoxes.begin(), tally.evenOddBoxes.end(),
                                                  [](auto* a, auto* b) { return a->top < b->top; });
    EXPECT_TRUE(Near(tallest.left, 78 + 226));
    EXPECT_TRUE(Near(tallest.top, 513.1181 + 30 + 150.5714));
    ASSERT_EQ(tally.drawings.size(), 2u);
    for (const CEDOCPath* line : tally.drawings) {
        EXPECT_EQ(Parts(*line).size(), 5u);
        EXPECT_EQ(line->paintFlags, CEDOCPath::kStroke);
    }
    EXPECT_EQ(tally.drawings[0]->strokeColor, 0xB48246u);
    EXPECT_EQ(tally.drawings[1]->strokeColor, 0x00A5FFu);
}

} // namespace
