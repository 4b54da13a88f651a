/*
 * Tests a doubly linked list of object pointers through its public calls: adding, inserting,
 * finding, removing, and joining one list to another. Most tests run a table of cases, build a
 * list for each one, and compare its contents with a vector kept alongside. Contents walks from
 * head to tail and ContentsBackward from tail to head, so both link directions are checked against
 * the same expectation. GetBlockCount shows how node storage grows and when it is given back,
 * while compared positions show which node holds an element. The last test covers who deletes the
 * elements.
 */
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCObListT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// An element that reports its own destruction.
struct Tracked : CEDOCObject {
    // The counter is borrowed and written in the destructor, so it has to outlive every Tracked
    // that points to it.
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

// GetNext returns the element at pos and moves pos on, leaving it null after the tail. The loop
// tests the position and not the element, so a null element is collected like any other, and an
// empty list gives an empty vector.
std::vector<CEDOCObject*> Contents(const CEDOCObList& list)
{
    std::vector<CEDOCObject*> out;
    ListPosition pos = list.GetHeadPosition();
    while (pos)
        out.push_back(list.GetNext(pos));
    return out;
}

// Follows the backward links but inserts each element at the front, so the result reads head to
// tail and can be compared with the same vector as Contents. A wrong backward link shows up here
// even when the forward walk is right.
std::vector<CEDOCObject*> ContentsBackward(const CEDOCObList& list)
{
    std::vector<CEDOCObject*> out;
    ListPosition pos = list.GetTailPosition();
    while (pos)
        out.insert(out.begin(), list.GetPrev(pos));
    return out;
}

// Appends `count` of `objects` to `list`, then removes `removed` from its head; returns what
// the list then holds.
std::vector<CEDOCObject*> Fill(CEDOCObList& list, CEDOCObject* objects, int count, int removed)
{
    for (int i = 0; i < count; ++i)
        list.AddTail(&objects[i]);
    // Expects removed to be at most count. With 8 and 5 the list keeps objects 5 to 7 and has five
    // freed nodes to hand out again.
    for (int i = 0; i < removed; ++i)
        list.RemoveHead();
    return Contents(list);
}

// Four distinct objects, told apart by address alone. Tests declare them before the list, so they
// outlive the pointers it holds.
struct Elements {
    CEDOCObject a, b, c, d;
};

// Storage is released all at once and not block by block: the count stays at 2 while a single
// element is left and drops to 0 with that element.
TEST(CEDOCObList, BlocksAreFreedWhenTheLastElementGoes)
{
    CEDOCObList list(10);
    CEDOCObject objects[11];
    for (auto& o : objects)
        list.AddTail(&o);
    EXPECT_EQ(list.GetCount(), 11);
    EXPECT_EQ(list.GetBlockCount(), 2);
    // These ten removals take out as many elements as a whole block holds, yet the next check
    // still finds both blocks.
    for (int i = 0; i < 10; ++i)
        list.RemoveHead();
    EXPECT_EQ(list.GetBlockCount(), 2);
    EXPECT_EQ(list.RemoveHead(), &objects[10]);
    EXPECT_EQ(list.GetBlockCount(), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    // The list is usable again after its blocks went.
    list.AddHead(&objects[0]);
    EXPECT_EQ(list.GetHead(), &objects[0]);
}

// The block count is the element count divided by ten, rounded up, whether or not the list was
// told what to expect. Being told 30 and given 3 still gives 1 block, and being told 4 and given
// 12 gives 2.
TEST(CEDOCObList, BlocksOfTenAreCountedWholeAndKeepEveryPosition)
{
    struct Case {
        int elements;
        int blocks;
        int expected;  // told to ExpectElements first (0: not told)
    };
    const Case cases[] = {{1, 1, 0},  {2, 1, 0},  {3, 1, 0},  {10, 1, 0}, {11, 2, 0}, {20, 2, 0},
                          {21, 3, 0}, {2, 1, 2},  {3, 1, 3},  {10, 1, 10}, {11, 2, 11}, {21, 3, 21},
                          {3, 1, 30}, {12, 2, 4}};
    CEDOCObject objects[21];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CEDOCObList list(10);
        if (c.expected)
            list.ExpectElements(c.expected);
        // Positions are collected while the list grows and read back afterwards, which proves that
        // adding a block does not move the nodes handed out earlier.
        std::vector<ListPosition> positions;
        for (int i = 0; i < c.elements; ++i)
            positions.push_back(list.AddTail(&objects[i]));
        EXPECT_EQ(list.GetBlockCount(), c.blocks) << c.elements;
        for (int i = 0; i < c.elements; ++i)
            EXPECT_EQ(list.GetAt(positions[static_cast<size_t>(i)]), &objects[i]) << c.elements;
        // A freed node is handed out again before the blocks grow.
        list.RemoveAt(positions.front());
        // Cases with 10 or 20 elements have no spare node, so a new head that ignored the freed
        // one would raise the count checked next.
        list.AddHead(&objects[0]);
        EXPECT_EQ(list.GetBlockCount(), c.blocks) << c.elements;
        std::vector<CEDOCObject*> expected;
        for (int i = 0; i < c.elements; ++i)
            expected.push_back(&objects[i]);
        EXPECT_EQ(Contents(list), expected) << c.elements;
    }
}

// Requested sizes are limited at both ends. 256 and 1000 act as 255, so 600 elements need 3 blocks
// (255 + 255 + 90). A size of 0 gives blocks too small for 11 elements, and -5 still gives one
// that holds 10.
TEST(CEDOCObList, BlocksOfAnySizeAskedForHoldEveryElementInOrder)
{
    // A request past the largest block takes blocks of the largest size.
    struct Case {
        int nodesPerBlock;
        int elements;
        int blocks;
    };
    const Case cases[] = {{1, 3, 3},       {255, 255, 1}, {255, 256, 2}, {256, 300, 2},
                          {1000, 600, 3}, {0, 11, 2},    {-5, 10, 1}};
    // Sized once for the largest case and never resized, because the lists keep addresses into it.
    std::vector<CEDOCObject> objects(600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodesPerBlock);
        CEDOCObList list(c.nodesPerBlock);
        std::vector<CEDOCObject*> expected;
        for (int i = 0; i < c.elements; ++i) {
            list.AddTail(&objects[static_cast<size_t>(i)]);
            expected.push_back(&objects[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(list.GetBlockCount(), c.blocks);
        EXPECT_EQ(Contents(list), expected);
        CEDOCObList copy(c.nodesPerBlock);
        copy.AddTailList(list);
        EXPECT_EQ(Contents(copy), expected);
    }
}

TEST(CEDOCObList, FindIndexAndFind)
{
    Elements e;
    CEDOCObList list;
    list.AddTail(&e.a);
    ListPosition pb = list.AddTail(&e.b);
    list.AddTail(&e.c);
    list.AddTail(nullptr);

    // With four elements the valid indexes are 0 to 3, so -1 and 4 give a null position.
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.FindIndex(4), nullptr);
    EXPECT_EQ(list.FindIndex(1), pb);
    EXPECT_EQ(list.GetAtValue(list.FindIndex(3)), nullptr);

    EXPECT_EQ(list.Find(&e.b), pb);
    // A search given a start position begins with the node after it: a lies before pb and b is at
    // pb, so neither is found.
    EXPECT_EQ(list.Find(&e.a, pb), nullptr) << "only before the start position";
    EXPECT_EQ(list.Find(&e.b, pb), nullptr) << "the start itself is not searched";
    EXPECT_EQ(list.Find(&e.d), nullptr);
    // Null is an ordinary element value here, and searching for it finds the node that holds it,
    // at the tail.
    EXPECT_EQ(list.Find(nullptr), list.GetTailPosition());
}

TEST(CEDOCObList, AddingAndInsertingKeepsBothDirectionsConsistent)
{
    Elements e;
    struct Case {
        const char* name;
        // A plain function pointer, which only lambdas without captures convert to, so the list
        // and the elements are passed in as arguments.
        void (*build)(CEDOCObList&, Elements&);
        std::vector<int> expected; // indexes into a, b, c, d
    };
    const Case cases[] = {
        {"AddHeadList of [a,b] onto [c]",
         [](CEDOCObList& l, Elements& x) {
             // This list is destroyed when the lambda returns, before the contents are compared,
             // so the receiving list must hold the elements in nodes of its own.
             CEDOCObList other;
             other.AddTail(&x.a);
             other.AddTail(&x.b);
             l.AddTail(&x.c);
             ListPosition added = l.AddHeadList(other);
             EXPECT_EQ(added, l.GetHeadPosition());
         },
         {0, 1, 2}},
        {"AddTailList of [b,c] onto [a]",
         [](CEDOCObList& l, Elements& x) {
             CEDOCObList other;
             other.AddTail(&x.b);
             other.AddTail(&x.c);
             l.AddTail(&x.a);
             ListPosition added = l.AddTailList(other);
             EXPECT_EQ(added, l.GetTailPosition());
             EXPECT_EQ(other.GetCount(), 2);
         },
         {0, 1, 2}},
        {"AddTailList of an empty list",
         [](CEDOCObList& l, Elements& x) {
             CEDOCObList other;
             l.AddTail(&x.a);
             EXPECT_EQ(l.AddTailList(other), nullptr);
             EXPECT_EQ(l.AddHeadList(other), nullptr);
         },
         {0}},
        {"InsertBefore(NULL) and InsertAfter(NULL)",
         [](CEDOCObList& l, Elements& x) {
             // A null position stands for the end of the list on that side: a goes before the head
             // and c after the tail, turning [b] into [a, b, c].
             l.AddTail(&x.b);
             l.InsertBefore(nullptr, &x.a);
             l.InsertAfter(nullptr, &x.c);
         },
         {0, 1, 2}},
        {"InsertBefore head and InsertAfter tail",
         [](CEDOCObList& l, Elements& x) {
             ListPosition p = l.AddTail(&x.b);
             l.InsertBefore(p, &x.a);
             l.InsertAfter(p, &x.c);
             l.InsertAfter(l.GetTailPosition(), &x.d);
         },
         {0, 1, 2, 3}},
        {"RemoveAt of head, middle and tail",
         [](CEDOCObList& l, Elements& x) {
             ListPosition pa = l.AddTail(&x.a);
             l.AddTail(&x.b);
             ListPosition pc = l.AddTail(&x.c);
             ListPosition pd = l.AddTail(&x.d);
             // Takes out the head, then a middle node, then the tail. The remaining b ends up as
             // both head and tail, so both of its links must have been repaired.
             l.RemoveAt(pa);
             l.RemoveAt(pc);
             l.RemoveAt(pd);
         },
         {1}},
        {"RemoveTail",
         [](CEDOCObList& l, Elements& x) {
             l.AddTail(&x.a);
             l.AddTail(&x.b);
             EXPECT_EQ(l.RemoveTail(), &x.b);
         },
         {0}},
    };
    CEDOCObject* byIndex[] = {&e.a, &e.b, &e.c, &e.d};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCObList list;
        c.build(list, e);
        std::vector<CEDOCObject*> expected;
        for (int i : c.expected)
            expected.push_back(byIndex[i]);
        EXPECT_EQ(Contents(list), expected);
        EXPECT_EQ(ContentsBackward(list), expected);
        EXPECT_EQ(list.GetCount(), static_cast<int>(expected.size()));
    }
}

// The first element goes into the node the caller lends, and blocks serve only the rest. Eleven
// elements therefore need 1 block (1 lent + 10), and twelve need 2.
TEST(CEDOCObList, ALentNodeTakesTheFirstElementAndIsDroppedWhenEmptied)
{
    struct Case {
        int elements;
        bool atHead;
        int blocks;
    };
    const Case cases[] = {{1, false, 0}, {1, true, 0}, {2, false, 1}, {3, true, 1}, {11, false, 1}, {12, true, 2}};
    CEDOCObject objects[12];
    // Each case runs twice, and the parity of run picks how the node is lent. Run 5, for example,
    // is case 2 with the node lent at construction.
    for (int run = 0; run < 2 * static_cast<int>(std::size(cases)); ++run) {
        const Case& c = cases[run / 2];
        const bool lentAtConstruction = run % 2 == 1;
        SCOPED_TRACE(c.elements);
        SCOPED_TRACE(lentAtConstruction ? "lent at construction" : "lent after");
        // Declared before both lists, so it is destroyed after them and they never refer to a dead
        // node.
        CEDOCObList::Node lent;
        lent.next = &lent; // a stale link the list must not follow
        CEDOCObList made(&lent);
        CEDOCObList after;
        CEDOCObList& list = lentAtConstruction ? made : after;
        if (!lentAtConstruction)
            after.LendNode(&lent);
        std::vector<CEDOCObject*> expected;
        std::vector<ListPosition> positions;
        for (int i = 0; i < c.elements; ++i) {
            positions.push_back(c.atHead ? list.AddHead(&objects[i]) : list.AddTail(&objects[i]));
            expected.insert(c.atHead ? expected.begin() : expected.end(), &objects[i]);
        }
        EXPECT_EQ(positions[0], &lent);
        EXPECT_EQ(list.GetBlockCount(), c.blocks);
        EXPECT_EQ(Contents(list), expected);
        EXPECT_EQ(ContentsBackward(list), expected);
        for (int i = 0; i < c.elements; ++i)
            EXPECT_EQ(list.GetAt(positions[i]), &objects[i]);
        // Removing every element but the lent one's keeps it in place.
        for (int i = c.elements - 1; i > 0; --i)
            list.RemoveAt(positions[i]);
        EXPECT_EQ(list.GetHeadPosition(), &lent);
        EXPECT_EQ(list.GetHead(), &objects[0]);
        // Removes the element in the lent node, the last one left. The list lets go of that node
        // as it empties, so the next element needs a block.
        list.RemoveHead();
        EXPECT_EQ(list.GetBlockCount(), 0);
        EXPECT_NE(list.AddTail(&objects[0]), &lent) << "an emptied list no longer holds the lent node";
        EXPECT_EQ(list.GetBlockCount(), 1);
    }
}

TEST(CEDOCObList, AddingAListToItselfDoublesIt)
{
    Elements e;
    CEDOCObList list;
    list.AddTail(&e.a);
    list.AddTail(&e.b);
    // The source grows while it is being read, so the append has to stop at the two elements
    // present at the start; following links until null would never end.
    list.AddTailList(list);
    EXPECT_EQ(Contents(list), (std::vector<CEDOCObject*>{&e.a, &e.b, &e.a, &e.b}));
}

// Appending a list takes freed, lent and fresh nodes in turn and crosses block edges.
TEST(CEDOCObList, AddingAListKeepsTheListWholeWhereverItsNodesComeFrom)
{
    struct Case {
        const char* name;
        int before;   // elements added first
        int removed;  // of those, removed again from the head, leaving freed nodes
        bool lent;    // the list is lent a node before anything is added
        int appended; // elements of the other list; -1 appends the list to itself
    };
    // Blocks hold ten nodes by default. In the case of twelve onto freed nodes, 3 elements remain
    // beside 5 freed and 2 unused nodes, so the append uses those 7 and needs a new block for the
    // other 5.
    const Case cases[] = {
        {"empty onto empty", 0, 0, false, 0},     {"one onto empty", 0, 0, false, 1},
        {"three onto empty", 0, 0, false, 3},     {"twenty-five onto empty", 0, 0, false, 25},
        {"five onto nine", 9, 0, false, 5},       {"twelve onto freed nodes", 8, 5, false, 12},
        {"four onto a lent node", 0, 0, true, 4}, {"eleven onto itself", 11, 0, false, -1},
        {"itself after removals", 14, 6, false, -1},
    };
    CEDOCObject objects[64];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCObList::Node lent;
        CEDOCObList list;
        if (c.lent)
            list.LendNode(&lent);
        std::vector<CEDOCObject*> expected = Fill(list, objects, c.before, c.removed);
        CEDOCObList other;
        for (int i = 0; i < c.appended; ++i)
            other.AddTail(&objects[32 + i]);
        const CEDOCObList& source = c.appended < 0 ? list : other;
        // Copied before the append, because source may be the list itself and would then already
        // contain the added elements.
        const std::vector<CEDOCObject*> added = Contents(source);
        ListPosition last = list.AddTailList(source);
        expected.insert(expected.end(), added.begin(), added.end());
        EXPECT_EQ(last, added.empty() ? nullptr : list.GetTailPosition());
        EXPECT_EQ(Contents(list), expected);
        EXPECT_EQ(ContentsBackward(list), expected);
        EXPECT_EQ(list.GetCount(), static_cast<int>(expected.size()));
        // Every node is the list's own once: one more element lands after the others.
        std::vector<ListPosition> positions;
        // GetNext is called only to move p on; the element it returns is not used.
        for (ListPosition p = list.GetHeadPosition(); p; list.GetNext(p))
            positions.push_back(p);
        // Sorting puts equal positions side by side, so finding no equal neighbours means no node
        // is linked in twice.
        std::sort(positions.begin(), positions.end());
        EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end());
        list.AddTail(&objects[63]);
        expected.push_back(&objects[63]);
        EXPECT_EQ(ContentsBackward(list), expected);
    }
}

// Taking a list moves its nodes with their blocks, unless it was lent a node; either way both
// lists stay whole, and the taker frees every block once emptied.
TEST(CEDOCObList, TakingAListMovesEveryElementAndLeavesTheOtherEmpty)
{
    struct Case {
        const char* name;
        int before;       // elements of the taking list
        int removed;      // of those, removed again from the head
        bool lent;        // the taking list is lent a node first
        int taken;        // elements of the other list
        int takenRemoved; // of those, removed again from the head
        bool otherLent;   // the other list is lent a node first
    };
    const Case cases[] = {
        {"nothing", 3, 0, false, 0, 0, false},          {"one into empty", 0, 0, false, 1, 0, false},
        {"twenty-five into empty", 0, 0, false, 25, 0, false}, {"three into nine", 9, 0, false, 3, 0, false},
        {"twelve into freed nodes", 8, 5, false, 12, 0, false}, {"freed nodes into twelve", 12, 0, false, 14, 6, false},
        {"into a lent node", 1, 0, true, 4, 0, false},  {"from a lent node", 2, 0, false, 11, 0, true},
        {"emptied into empty", 0, 0, false, 4, 4, false},
    };
    // The two lists draw from separate ranges, from 0 and from 24, and 62 and 63 are kept for the
    // later additions, so an element in the wrong list or order is noticed.
    CEDOCObject objects[64];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCObList::Node lent;
        CEDOCObList::Node otherLent;
        CEDOCObList list;
        if (c.lent)
            list.LendNode(&lent);
        std::vector<CEDOCObject*> expected = Fill(list, objects, c.before, c.removed);
        CEDOCObList other;
        if (c.otherLent)
            other.LendNode(&otherLent);
        const std::vector<CEDOCObject*> added = Fill(other, objects + 24, c.taken, c.takenRemoved);
        list.TakeTailList(other);
        expected.insert(expected.end(), added.begin(), added.end());
        EXPECT_EQ(Contents(list), expected);
        EXPECT_EQ(ContentsBackward(list), expected);
        EXPECT_EQ(list.GetCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(other.GetCount(), 0);
        EXPECT_EQ(other.GetHeadPosition(), nullptr);
        EXPECT_EQ(other.GetBlockCount(), 0);
        // Both lists go on taking elements, each into nodes of its own.
        other.AddTail(&objects[62]);
        list.AddTail(&objects[63]);
        expected.push_back(&objects[63]);
        EXPECT_EQ(Contents(other), std::vector<CEDOCObject*>{&objects[62]});
        EXPECT_EQ(ContentsBackward(list), expected);
        // Starts with the other list's only node and adds those of the taker, so the check for
        // duplicates also fails if the two lists share a node.
        std::vector<ListPosition> positions{other.GetHeadPosition()};
        for (ListPosition p = list.GetHeadPosition(); p; list.GetNext(p))
            positions.push_back(p);
        std::sort(positions.begin(), positions.end());
        EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end());
        // Blocks that came from the other list must go too, so a count of 0 shows the taker now
        // answers for them.
        while (!list.IsEmpty())
            list.RemoveTail();
        EXPECT_EQ(list.GetBlockCount(), 0);
    }
}

TEST(CEDOCObList, PlainListNeverDeletesButOwningTypedListDoes)
{
    int deaths = 0;
    // The scopes below must stay in this order: the first two leave these objects alive, and the
    // third deletes them.
    Tracked* kept[2] = {new Tracked(&deaths), new Tracked(&deaths)};
    {
        CEDOCObList plain;
        plain.AddTail(kept[0]);
        plain.AddTail(kept[1]);
    }
    EXPECT_EQ(deaths, 0);
    {
        CEDOCObListT<Tracked> notOwning(false);
        notOwning.AddTail(kept[0]);
        // Set to something other than -1 first, so the check after RemoveAll proves that it resets
        // the cursor.
        notOwning.cursorIndex = 1;
        notOwning.RemoveAll();
        EXPECT_EQ(notOwning.cursorIndex, -1);
    }
    EXPECT_EQ(deaths, 0);
    {
        // Deleting covers both RemoveAll and destruction. The null element is passed over without
        // being counted, so RemoveAll brings deaths to 2, and the object added afterwards makes it
        // 3 when the scope ends.
        CEDOCObListT<Tracked> owning(true);
        owning.AddTail(kept[0]);
        owning.AddTail(nullptr);
        owning.AddTail(kept[1]);
        owning.RemoveAll();
        EXPECT_EQ(deaths, 2);
        EXPECT_TRUE(owning.IsEmpty());
        owning.AddTail(new Tracked(&deaths));
    }
    EXPECT_EQ(deaths, 3) << "the destructor deletes what is left";
}

} // namespace
