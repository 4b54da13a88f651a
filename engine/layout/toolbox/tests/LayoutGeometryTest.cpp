#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/page/model/CEDOCImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using layout_test::ModelFactory;

CEDOCRect Span(float lo, float hi)
{
    return CEDOCRect(lo, hi, hi, lo); // the same span on both axes
}

TEST(ProjectionsOverlap, Spans)
{
    struct Case {
        float aLo, aHi, bLo, bHi, ratio;
        bool expected;
    };
    const Case cases[] = {
        {0, 10, 10, 20, -1, false}, // touching is not overlapping
        {0, 10, 10, 20, 0, true},
        {0, 10, 2, 4, 1.0f, true},  // nested
        {0, 10, 5, 15, 1.0f, false},
        {0, 10, 5, 15, 0.5f, true},
        {0, 10, 6, 15, 0.5f, false},
        {0, 10, 9, 20, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aLo << "-" << c.aHi << " vs " << c.bLo << "-" << c.bHi << " r " << c.ratio);
        EXPECT_EQ(ProjectionsOverlap(Span(c.aLo, c.aHi), Span(c.bLo, c.bHi), false, c.ratio), c.expected);
        EXPECT_EQ(ProjectionsOverlap(Span(c.aLo, c.aHi), Span(c.bLo, c.bHi), true, c.ratio), c.expected);
    }
}

TEST(RectSides, CodesAndInvalidCodes)
{
    const CEDOCRect r(1, 4, 3, 2);
    const float sides[] = {1, 3, 4, 2};
    const float opposite[] = {3, 1, 2, 4};
    const int neighbour[] = {1, 4, 3, 0};
    const int oppositeNeighbour[] = {4, 1, 0, 3};
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(GetRectSide(r, side), sides[side]);
        EXPECT_EQ(GetOppositeRectSide(r, side), opposite[side]);
        EXPECT_EQ(SideToNeighbourList(side), neighbour[side]);
        EXPECT_EQ(SideToOppositeNeighbourList(side), oppositeNeighbour[side]);
        EXPECT_EQ(IsTopOrBottomSide(side), side >= 2);
    }
    CEDOCRect copy = r;
    EXPECT_FALSE(SetRectSide(copy, 4, 9));
    EXPECT_TRUE(copy.IsEqual(r));
    EXPECT_EQ(GetRectSide(r, -1), 0);
    EXPECT_EQ(SideToNeighbourList(7), -1);
    EXPECT_EQ(KindToFirstSide(1), 2);
    EXPECT_EQ(KindToFourthSide(2), 3);
    EXPECT_EQ(KindToThirdSide(3), -1);
}

TEST(InnerOverlapAxis, HorizontalVerticalNone)
{
    const CEDOCRect a(0, 10, 10, 0);
    EXPECT_EQ(GetInnerOverlapAxis(a, CEDOCRect(5, 8, 15, 2)), 1);
    EXPECT_EQ(GetInnerOverlapAxis(a, CEDOCRect(2, 15, 8, 5)), 2);
    EXPECT_EQ(GetInnerOverlapAxis(a, CEDOCRect(20, 8, 30, 2)), -1);
}

TEST(SortKeysByUpperHalf, SortsAsTheWholeKeysWould)
{
    // Keys whose lower halves grow with their place, as the callers make them: upper halves
    // with many ties, some sharing all but one byte, and short runs sorted the plain way.
    struct Case {
        std::size_t count;
        std::uint32_t spread; // upper halves differ below this
        std::uint32_t high;   // bits every upper half has
    };
    const Case cases[] = {{10, 5, 0}, {63, 1000, 0x80000000u}, {64, 3, 0x3f800000u}, {500, 1u << 20, 0x80000000u},
                          {2000, 0xffffffffu, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::uint64_t> keys;
        std::uint32_t random = 12345;
        for (std::size_t i = 0; i < c.count; ++i) {
            random = random * 1103515245u + 12345u;
            const std::uint32_t upper = (c.spread == 0xffffffffu ? random : random % c.spread) | c.high;
            keys.push_back((std::uint64_t{upper} << 32) | static_cast<std::uint32_t>(i));
        }
        std::vector<std::uint64_t> expected = keys;
        std::sort(expected.begin(), expected.end());
        std::vector<std::uint64_t> scratch;
        SortKeysByUpperHalf(keys, scratch);
        EXPECT_EQ(keys, expected);
    }
}

TEST(ObjectLists, SortedBySideAsAVectorMatchesTheList)
{
    // Few objects (sorted by insertion) and many (a stable sort), with ties and an edge that is
    // no number, on every side.
    for (int count : {5, 40}) {
        ModelFactory f;
        CEDOCObList objects(10);
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>((i * 7) % 5), y = static_cast<float>((i * 11) % 6);
            objects.AddTail(f.Image(CEDOCRect(x, y + 3, x + 2, i == 2 ? std::nanf("") : y)));
        }
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(testing::Message() << count << " objects, side " << side);
            CEDOCObList list(10);
            SortBySide(objects, list, side);
            std::vector<CEDOCObject*> expected;
            for (ListPosition p = list.GetHeadPosition(); p;)
                expected.push_back(list.GetNextValue(p));
            EXPECT_EQ(SortedBySide(objects, side), expected);
            // In place, twice: the second time the list is in order already.
            for (bool reversed : {false, true}) {
                CEDOCObList inPlace(10);
                inPlace.AddTailList(objects);
                std::vector<CEDOCObject*> want = expected;
                if (reversed)
                    std::reverse(want.begin(), want.end());
                for (int round = 0; round < (reversed ? 1 : 2); ++round) {
                    SortListBySide(inPlace, side, reversed);
                    std::vector<CEDOCObject*> got;
                    for (ListPosition p = inPlace.GetHeadPosition(); p;)
                        got.push_back(inPlace.GetNextValue(p));
                    EXPECT_EQ(got, want) << (reversed ? "reversed" : "round ") << round;
                }
            }
        }
    }
}

TEST(ObjectLists, InPlaceSortOfFallingLists)
{
    // Falling lists, with and without runs of ties (edges that are no number tie as the
    // highest; zeros of either sign tie), lists rising with ties and lists of neither kind,
    // among them falling runs one after another that tie across runs: the order is the one
    // sorting into a new list gives.
    const float nan = std::nanf("");
    const std::vector<std::vector<float>> lefts = {
        {5, 4, 3, 2, 1}, {5, 4, 4, 2, 1}, {nan, 4, 3}, {nan, nan, 3}, {4, nan, 3}, {7}, {},
        {5, 5, 4, 4, 4, 1, 1}, {nan, nan, 3, 3}, {0.0f, -0.0f, 0.0f, -1}, {3, 3, 3}, {1, 2, 2, 3, 3},
        {5, 4, 4, 6, 6, 1}, {2, 2, 1, 3, 3}, {5, 3, 1, 4, 3, 2, 3, 1}, {nan, 2, nan, 1, 2},
    };
    // The other sides tie all along (top, bottom) or follow the left edge (right).
    for (const auto& keys : lefts) {
        for (int side = 0; side < 4; ++side) {
            for (bool reversed : {false, true}) {
                SCOPED_TRACE(testing::Message() << keys.size() << " objects, side " << side
                                                << (reversed ? ", reversed" : ""));
                ModelFactory f;
                CEDOCObList objects(10);
                for (float left : keys)
                    objects.AddTail(f.Image(CEDOCRect(left, 10, std::isnan(left) ? 1 : left + 1, 0)));
                CEDOCObList sorted(10);
                SortBySide(objects, sorted, side);
                std::vector<CEDOCObject*> want;
                for (ListPosition p = sorted.GetHeadPosition(); p;)
                    want.push_back(sorted.GetNextValue(p));
                if (reversed)
                    std::reverse(want.begin(), want.end());
                SortListBySide(objects, side, reversed);
                std::vector<CEDOCObject*> got;
                for (ListPosition p = objects.GetHeadPosition(); p;)
                    got.push_back(objects.GetNextValue(p));
                EXPECT_EQ(got, want);
            }
        }
    }
}

TEST(ObjectLists, LongListsOfAFewRunsSortStably)
{
    // Long lists made of a few runs, rising or falling, that tie within and across runs, and
    // one of many runs; each sorted as a stable sort of the keys orders them.
    const float nan = std::nanf("");
    auto run = [](float from, float step, int count) {
        std::vector<float> keys;
        for (int i = 0; i < count; ++i)
            keys.push_back(from + step * static_cast<float>(i / 2));
        return keys;
    };
    auto join = [](std::vector<std::vector<float>> parts) {
        std::vector<float> keys;
        for (const auto& part : parts)
            keys.insert(keys.end(), part.begin(), part.end());
        return keys;
    };
    const std::vector<std::vector<float>> lists = {
        join({run(0, 1, 30), run(5, 1, 12)}),
        join({run(40, -1, 30), run(10, 2, 10)}),
        join({{7}, run(30, -1, 34), {3, 3, 20}}),
        join({run(0, 1, 12), run(0, 1, 12), run(0, 1, 12), run(6, 1, 10)}),
        join({run(0, 1, 12), {nan}, run(2, 1, 12), {nan}, run(1, 1, 12)}),
        join({run(0, 1, 8), run(0, 1, 8), run(0, 1, 8), run(0, 1, 8), run(0, 1, 8), run(0, 1, 8)}),
    };
    for (const auto& keys : lists) {
        SCOPED_TRACE(testing::Message() << keys.size() << " objects, " << keys.front() << " first");
        ModelFactory f;
        CEDOCObList objects(10);
        std::vector<std::pair<float, CEDOCObject*>> reference;
        for (float left : keys) {
            CEDOCObject* object = f.Image(CEDOCRect(left, 10, std::isnan(left) ? 1 : left + 1, 0));
            objects.AddTail(object);
            reference.emplace_back(std::isnan(left) ? INFINITY : left, object);
        }
        std::stable_sort(reference.begin(), reference.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<CEDOCObject*> want;
        for (const auto& item : reference)
            want.push_back(item.second);
        EXPECT_EQ(SortedBySide(objects, 0), want);
        for (bool reversed : {false, true}) {
            CEDOCObList inPlace(10);
            inPlace.AddTailList(objects);
            SortListBySide(inPlace, 0, reversed);
            std::vector<CEDOCObject*> got;
            for (ListPosition p = inPlace.GetHeadPosition(); p;)
                got.push_back(inPlace.GetNextValue(p));
            if (reversed)
                std::reverse(got.begin(), got.end());
            EXPECT_EQ(got, want) << (reversed ? "reversed" : "in place");
        }
    }
}

TEST(ObjectLists, OrderingsKeepOrReverseTies)
{
    ModelFactory f;
    CEDOCObList objects(10);
    // Equal widths and equal left edges.
    for (int i = 0; i < 3; ++i)
        objects.AddTail(f.Image(CEDOCRect(0, 10.0f + static_cast<float>(i), 5, 0)));
    CEDOCObList out(10);
    SortByWidth(objects, out);
    EXPECT_EQ(out.GetHead(), objects.GetTail()); // reverse source order
    SortBySide(objects, out, 0);
    EXPECT_EQ(out.GetHead(), objects.GetHead()); // source order kept
    SortByHeight(objects, out);
    EXPECT_EQ(out.GetTail(), objects.GetTail());
    CEDOCObList copy(10);
    copy.AddTailList(objects);
    EXPECT_EQ(RemoveMaxBySide(copy, 2), objects.GetTail());
    EXPECT_EQ(copy.GetCount(), 2);
    CEDOCObList empty(10);
    EXPECT_EQ(RemoveMaxBySide(empty, 0), nullptr);
    EXPECT_EQ(MaxTop(empty), -1);
    EXPECT_EQ(MinBottom(empty), -1);
}

TEST(ObjectLists, SortByIdAndCoveredWidth)
{
    ModelFactory f;
    CEDOCObList objects(10);
    const float spans[][2] = {{0, 10}, {5, 12}, {20, 25}, {30, 30}};
    const int ids[] = {7, 3, 9, 1};
    for (int i = 0; i < 4; ++i) {
        CEDOCImage* image = f.Image(CEDOCRect(spans[i][0], 10, spans[i][1], 0));
        image->id = ids[i];
        objects.AddTail(image);
    }
    EXPECT_FLOAT_EQ(CoveredWidth(objects), 17);
    SortById(objects);
    std::vector<int> order;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        order.push_back(static_cast<CEDOCNode*>(objects.GetNextValue(p))->id);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 7, 9}));
    CEDOCObList empty(10);
    EXPECT_EQ(CoveredWidth(empty), 0);
    // Many members, shared right edges among them: every gap between the spans counts once.
    CEDOCObList many(10);
    for (int i = 0; i < 20000; ++i) {
        const float left = static_cast<float>((i % 1000) * 10);
        many.AddTail(f.Image(CEDOCRect(left, 10, left + (i % 3 == 0 ? 4 : 6), 0)));
    }
    EXPECT_FLOAT_EQ(CoveredWidth(many), 6000);
}

TEST(ObjectLists, CollectOverlapping)
{
    ModelFactory f;
    CEDOCObList objects(10);
    objects.AddTail(f.Image(CEDOCRect(0, 10, 10, 0)));
    objects.AddTail(f.Image(CEDOCRect(50, 10, 60, 0)));
    CEDOCObList out(10);
    EXPECT_TRUE(CollectOverlapping(CEDOCRect(100, 10, 110, 0), objects, &out)); // nothing overlapped
    EXPECT_FALSE(CollectOverlapping(CEDOCRect(100, 10, 110, 0), objects, nullptr));
    EXPECT_FALSE(CollectOverlapping(CEDOCRect(5, 5, 55, 2), objects, &out));
    EXPECT_EQ(out.GetCount(), 2);
    EXPECT_TRUE(CollectOverlapping(CEDOCRect(5, 5, 6, 2), objects, nullptr));
    EXPECT_EQ(FindByLeft(objects, 49.5f, 1.0f), objects.GetTail());
    EXPECT_EQ(FindByLeft(objects, 40, 1.0f), nullptr);
}

TEST(NeighbourPairing, LinksAcrossAGap)
{
    ModelFactory f;
    CEDOCImage* gap = f.Image(CEDOCRect(10, 100, 20, 0));
    CEDOCImage* left = f.Image(CEDOCRect(0, 50, 10, 40));
    CEDOCImage* right = f.Image(CEDOCRect(20, 52, 30, 42));
    CEDOCImage* farRight = f.Image(CEDOCRect(20, 90, 30, 80));
    gap->AddNeighbour(4, left);
    gap->AddNeighbour(1, farRight);
    gap->AddNeighbour(1, right);
    PairLeftRightNeighbours(*gap);
    CEDOCObList linked(10);
    left->GetNeighbours(1, linked);
    ASSERT_EQ(linked.GetCount(), 1);
    EXPECT_EQ(linked.GetHead(), right);
    right->GetNeighbours(4, linked);
    EXPECT_EQ(linked.GetHead(), left);
}

TEST(NeighbourPairing, MarkedPairingLinksAsTheListsWould)
{
    // Two gaps side by side and two stacked share objects; some objects come with a link
    // already, as structures do. The marked pairing, its marks taken from the lists, links
    // what the pairing that reads the lists links, and keeps the marks as the lists are.
    struct World {
        ModelFactory f;
        std::vector<CEDOCImage*> objects;
        std::vector<CEDOCImage*> gaps;
    };
    auto build = [](World& w) {
        for (const CEDOCRect& box : {CEDOCRect(0, 50, 10, 40), CEDOCRect(0, 30, 10, 20), CEDOCRect(20, 52, 30, 42),
                                     CEDOCRect(20, 32, 30, 22), CEDOCRect(40, 31, 50, 21), CEDOCRect(60, 90, 70, 80)})
            w.objects.push_back(w.f.Image(box));
        CEDOCImage** o = w.objects.data();
        // Left to right: o[0] and o[1] beside o[2] and o[3]; o[1] and o[3] beside o[4].
        w.gaps.push_back(w.f.Image(CEDOCRect(10, 60, 20, 10)));
        w.gaps.push_back(w.f.Image(CEDOCRect(30, 60, 40, 10)));
        w.gaps[0]->AddNeighbour(4, o[0]);
        w.gaps[0]->AddNeighbour(4, o[1]);
        w.gaps[0]->AddNeighbour(1, o[2]);
        w.gaps[0]->AddNeighbour(1, o[3]);
        w.gaps[1]->AddNeighbour(4, o[1]);
        w.gaps[1]->AddNeighbour(4, o[3]);
        w.gaps[1]->AddNeighbour(1, o[4]);
        // Top to bottom: o[2] over o[3], o[0] over o[1], inside one wide gap each.
        w.gaps.push_back(w.f.Image(CEDOCRect(15, 42, 35, 32)));
        w.gaps.push_back(w.f.Image(CEDOCRect(-5, 40, 15, 30)));
        w.gaps[2]->AddNeighbour(0, o[2]);
        w.gaps[2]->AddNeighbour(3, o[3]);
        w.gaps[3]->AddNeighbour(0, o[0]);
        w.gaps[3]->AddNeighbour(3, o[1]);
        // Links made before: o[0] has a right neighbour and o[3] one above.
        o[0]->AddNeighbour(1, o[5]);
        o[3]->AddNeighbour(0, o[5]);
    };
    auto links = [](const World& w) {
        std::string out;
        for (size_t i = 0; i < w.objects.size(); ++i)
            for (int list : {0, 1, 3, 4}) {
                const CEDOCObList* neighbours = w.objects[i]->NeighbourList(list);
                for (ListPosition p = neighbours->GetHeadPosition(); p;) {
                    const auto at = std::find(w.objects.begin(), w.objects.end(), neighbours->GetNextValue(p));
                    out += std::to_string(i) + ":" + std::to_string(list) + "->" +
                           std::to_string(at - w.objects.begin()) + " ";
                }
            }
        return out;
    };
    World byLists, byMarks;
    build(byLists);
    build(byMarks);
    for (CEDOCImage* gap : byLists.gaps) {
        PairLeftRightNeighbours(*gap);
        PairTopBottomNeighbours(*gap);
    }
    for (CEDOCImage* object : byMarks.objects)
        object->mark = SideListMarks(*object);
    for (CEDOCImage* gap : byMarks.gaps) {
        PairLeftRightMarked(*gap);
        PairTopBottomMarked(*gap);
    }
    EXPECT_EQ(links(byMarks), links(byLists));
    EXPECT_EQ(links(byLists), "0:1->5 0:3->1 1:0->0 1:1->3 3:0->5 3:1->4 3:4->1 4:4->3 ");
    for (CEDOCImage* object : byMarks.objects)
        EXPECT_EQ(object->mark, SideListMarks(*object));
}

} // namespace
