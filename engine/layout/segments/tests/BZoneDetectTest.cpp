#include "engine/layout/segments/BFontMapper.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/toolbox/BRectGenerator.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layout_test::GridPage;
using layout_test::ModelFactory;

void DeleteAll(CEDOCObList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

std::string Words(const BTextSegment& segment)
{
    CEDOCObList phrases(10);
    segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    std::string out;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(phrases.GetNextValue(p));
        if (!out.empty())
            out += ' ';
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            out += static_cast<char>(phrase->text[i]);
    }
    return out;
}

TEST(BZoneDetect, TilesAndLinksSeparators)
{
    BZoneDetect zones;
    CEDOCObList separators(10);
    // Taken from the tail: the wide one is placed first, the tall one is cut around it.
    separators.AddTail(new CEDOCConstruct(CEDOCRect(40, 100, 50, 0), 0));
    separators.AddTail(new CEDOCConstruct(CEDOCRect(0, 60, 100, 50), 0));
    CEDOCObList tiles(10);
    ASSERT_TRUE(zones.TileSeparators(separators, tiles));
    EXPECT_TRUE(separators.IsEmpty());
    ASSERT_EQ(tiles.GetCount(), 3);
    for (ListPosition p = tiles.GetHeadPosition(); p;) {
        ListPosition q = p;
        const auto* a = static_cast<CEDOCConstruct*>(tiles.GetNextValue(p));
        for (tiles.GetNext(q); q;)
            EXPECT_FALSE(a->OverlapsMoreThan(*static_cast<CEDOCConstruct*>(tiles.GetNextValue(q)), 0));
    }
    zones.LinkSeparators(tiles);
    const auto* wide = static_cast<CEDOCConstruct*>(tiles.GetHead());
    CEDOCObList above(10), below(10);
    wide->GetNeighbours(0, above);
    wide->GetNeighbours(3, below);
    EXPECT_EQ(above.GetCount(), 1);
    EXPECT_EQ(below.GetCount(), 1);
    DeleteAll(tiles);
}

TEST(BZoneDetect, SplitsAGapAtACrossing)
{
    BZoneDetect zones;
    CEDOCConstruct left(CEDOCRect(0, 100, 40, 0), 0);
    CEDOCConstruct right(CEDOCRect(50, 100, 100, 0), 0);
    struct Case {
        const char* name;
        CEDOCRect across;
        int pieces;
    };
    const Case cases[] = {
        {"crossed in the middle: two overlapping pieces", {0, 60, 100, 50}, 2},
        {"not crossed", {0, 120, 100, 110}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* gap = new CEDOCConstruct(CEDOCRect(40, 100, 50, 0), 0);
        gap->AddNeighbour(4, &left);
        gap->AddNeighbour(1, &right);
        CEDOCConstruct across(c.across, 0);
        CEDOCObList separators(10), result(10);
        separators.AddTail(&across);
        zones.SplitGapAtCrossings(gap, separators, result, 1);
        EXPECT_EQ(result.GetCount(), c.pieces);
        DeleteAll(result);
    }
}

TEST(BZoneDetect, OverlappingBlackRectsMakeOneTextRect)
{
    BZoneDetect zones;
    PageAnalysisRecord record;
    CEDOCPage page;
    CEDOCObList black(10), textRects(10);
    black.AddTail(new CEDOCConstruct(CEDOCRect(0, 100, 50, 50), 0));
    black.AddTail(new CEDOCConstruct(CEDOCRect(200, 100, 250, 50), 0));
    black.AddTail(new CEDOCConstruct(CEDOCRect(40, 60, 90, 0), 0));
    zones.MakeTextRects(black, textRects, 0, page, record);
    EXPECT_TRUE(black.IsEmpty());
    ASSERT_EQ(textRects.GetCount(), 2);
    EXPECT_EQ(static_cast<BTextSegment*>(textRects.GetHead())->backdrops.GetCount(), 2);
    DeleteAll(textRects);
}

// The pipeline from phrases to text rectangles on grid pages: white rectangles, neighbour
// pairs, font areas, gap separators, black rectangles and the text rectangles they make.
TEST(BZoneDetect, TextRectsOnGridPages)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"two columns",
         {"alpha beta gamma        delta epsilon zeta", "eta theta iota          kappa lambda mu",
          "nu xi omicron           pi rho sigma"},
         {"alpha beta gamma eta theta iota nu xi omicron", "delta epsilon zeta kappa lambda mu pi rho sigma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        GridPage grid(factory, c.rows);
        CEDOCPage page;
        const CEDOCRect region(0, grid.pageTop + 12, 400, grid.pageTop - 12.0f * (static_cast<float>(c.rows.size()) + 1));
        page.pageRect = region;
        CEDOCObList white(10);
        BRectGenerator generator;
        generator.GenerateWhiteRects(&grid.phrases, &white, &region);
        for (ListPosition p = white.GetHeadPosition(); p;) {
            auto* w = static_cast<CEDOCConstruct*>(white.GetNextValue(p));
            PairLeftRightNeighbours(*w);
            PairTopBottomNeighbours(*w);
        }
        BFontMapper mapper(grid.phrases);
        BZoneDetect zones;
        zones.FilterGaps(white, CEDOCObList(10), region, mapper, page);
        CEDOCObList tiles(10);
        zones.TileSeparators(white, tiles);
        zones.LinkSeparators(tiles);
        CEDOCObList black(10);
        generator.GenerateWhiteRects(&tiles, &black, &region);
        DeleteAll(tiles);
        PageAnalysisRecord record;
        CEDOCObList textRects(10), objects(10);
        zones.MakeTextRects(black, textRects, 0, page, record);
        objects.AddTailList(grid.phrases);
        AssignObjectsToTextRects(objects, textRects, 0);
        std::vector<std::string> words;
        for (ListPosition p = textRects.GetHeadPosition(); p;)
            words.push_back(Words(*static_cast<BTextSegment*>(textRects.GetNextValue(p))));
        EXPECT_EQ(words, c.expected);
        EXPECT_TRUE(objects.IsEmpty());
        DeleteAll(textRects);
    }
}

} // namespace

namespace {

TEST(BZoneDetect, JoinsABulletColumnToItsText)
{
    struct Case {
        const char* name;
        float gap;
        int textRects;
    };
    const Case cases[] = {
        {"25 points beside a 10-point-wide column: joined", 25, 1},
        {"30 points: too far", 30, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        page.pageRect = CEDOCRect(0, 200, 300, 0);
        auto* bullets = new BTextSegment(record, 10, 20, 100, 60);
        auto* text = new BTextSegment(record, 20 + c.gap, 200, 100, 60);
        for (int row = 0; row < 3; ++row) {
            const float bottom = 88.0f - 12.0f * static_cast<float>(row);
            CEDOCPhrase* bullet = factory.PhraseIn(u"\u2022", CEDOCRect(10, bottom + 10, 20, bottom));
            bullets->AddPhrase(bullet);
            text->AddPhrase(factory.PhraseIn(u"item text", CEDOCRect(20 + c.gap, bottom + 10, 200, bottom)));
        }
        bullets->backdrops.AddTail(new CEDOCConstruct(*bullets, 0));
        text->backdrops.AddTail(new CEDOCConstruct(*text, 0));
        CEDOCObList textRects(10);
        textRects.AddTail(bullets);
        textRects.AddTail(text);
        BZoneDetect zones;
        zones.JoinMarkerColumns(textRects, page);
        EXPECT_EQ(textRects.GetCount(), c.textRects);
        DeleteAll(textRects);
    }
}

} // namespace

namespace {

TEST(BZoneDetect, CaptionOverABlockIsATextBox)
{
    struct Case {
        const char* name;
        bool framed;
        bool mixedSizes;
        bool expected;
    };
    const Case cases[] = {
        {"caption over a block of two sizes", false, true, true},
        {"the same caption in a drawn frame", true, true, false},
        {"a block of one size", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        auto* block = new BTextSegment(record, 0, 200, 100, 0);
        block->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(0, 100, 100, 0), 0));
        block->backdrops.AddTail(new CEDOCConstruct(CEDOCRect(0, 50, 200, 0), 0));
        block->AddPhrase(factory.PhraseIn(u"Heading", CEDOCRect(0, 92, 60, 80), 12));
        block->AddPhrase(factory.PhraseIn(u"body", CEDOCRect(0, 40, 60, 30), c.mixedSizes ? 10 : 12));
        block->ComputeStatistics();
        auto* caption = new BTextSegment(record, 120, 190, 90, 70);
        caption->backdrops.AddTail(new CEDOCConstruct(*caption, 0));
        caption->AddPhrase(factory.PhraseIn(u"Figure", CEDOCRect(120, 83, 150, 75), 8));
        caption->AddPhrase(factory.PhraseIn(u"caption", CEDOCRect(155, 83, 190, 75), 8));
        CEDOCObList textRects(10), regions(10);
        textRects.AddTail(block);
        textRects.AddTail(caption);
        CEDOCConstruct frame(CEDOCRect(110, 95, 195, 65), 0);
        if (c.framed)
            regions.AddTail(&frame);
        BZoneDetect zones;
        EXPECT_EQ(zones.IsTextBox(*caption, textRects, regions), c.expected);
        DeleteAll(textRects);
    }
}

} // namespace
