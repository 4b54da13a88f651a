/*
 * Checks a list that keeps its entries in key order: looking up the nearest entry, absorbing an
 * equal key on insertion and merging close neighbours.
 */
#include "htmlengine/writers/layout/LineList.h"

#include <gtest/gtest.h>

#include <vector>

using namespace glean;

namespace {

// The entry's `low` starts at its own key, and its count at one run, so later absorption shows in
// both.
CLineList Make(const std::vector<std::pair<int32_t, bool>>& keys)
{
    CLineList list;
    for (auto [key, marked] : keys) list.InsertEntry(key, 1, 10, key, key + 10, marked, 0, 10.0);
    return list;
}

TEST(LineListTest, NearestEntries)
{
    // Inserted out of order on purpose: the expected indices 0, 1, 2 stand for keys 10, 20, 30.
    // The marked search still answers a position in the whole list, so 20 is index 1.
    CLineList list = Make({{30, false}, {10, false}, {20, true}});
    struct Case {
        int32_t key;
        int32_t nearest;       // FindNearestEntry's key
        int32_t index;         // IndexOfNearestKey over all entries
        int32_t markedIndex;   // over the marked ones
    };
    const std::vector<Case> cases = {
        {15, 10, 0, 1}, // a tie goes to the lower entry
        {16, 20, 1, 1}, {0, 10, 0, 1}, {99, 30, 2, 1}, {20, 20, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(list.FindNearestEntry(c.key)->key, c.nearest);
        EXPECT_EQ(list.IndexOfNearestKey(c.key, false), c.index);
        EXPECT_EQ(list.IndexOfNearestKey(c.key, true), c.markedIndex);
    }
    // No candidate, whether nothing is marked or the list is empty, gives -1.
    EXPECT_EQ(Make({{5, false}}).IndexOfNearestKey(5, true), -1);
    EXPECT_EQ(CLineList().IndexOfNearestKey(5, false), -1);
}

TEST(LineListTest, MergingAndAbsorbing)
{
    CLineList list = Make({{100, false}, {102, false}, {105, false}});
    list.InsertEntry(100, 1, 4, 90, 95, true, 0, 12.0); // same key: absorbed
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Entries()[0].count, 2);
    EXPECT_EQ(list.Entries()[0].low, 90);
    EXPECT_TRUE(list.Entries()[0].marked);
    list.MergeCloseEntries(3);
    // 100 (2 runs) and 102 merge to (2 * 100 + 102) / 3 = 100; 105 is 5 away and stays.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Entries()[0].key, 100);
    EXPECT_EQ(list.Entries()[0].count, 3);
    EXPECT_EQ(list.Entries()[1].key, 105);
    // Merging leaves these two extremes as the insertions set them.
    EXPECT_EQ(list.LargestEverInserted(), 105);
    EXPECT_EQ(list.SmallestEverInserted(), 100);
}

} // namespace
