#include "engine/layout/lists/BList.h"
#include "engine/layout/lists/ListContinuation.h"

#include "engine/layout/tests/kit/ListPrinter.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/OwnershipChecker.h"
#include "engine/layout/tests/kit/TextBlocks.h"

#include <gtest/gtest.h>

using namespace layout_test;

namespace {

// A list built from the builder's lines; it owns the lines (the factory keeps the phrases).
struct ListRun {
    explicit ListRun(TextBlockBuilder& block, bool retry = false, int mode = 1)
    {
        CEDOCObList lines;
        block.TakeLines(lines);
        total = lines.GetCount();
        list = std::make_unique<BList>(lines, nullptr, 0, mode, retry);
        // Lines the list did not take stay with the test.
        while (!lines.IsEmpty())
            delete lines.RemoveHead();
        list->ownContent = 1;
    }
    void Prepare(int mode = 3)
    {
        list->PruneLevels();
        list->AssignLineMarkers();
        list->GroupLinesIntoItems(mode);
        list->SortLevelsByIndent({});
    }
    std::string Owners() const
    {
        CEDOCObList markers;
        for (ListPosition p = list->lines.GetHeadPosition(); p;) {
            auto* line = static_cast<BHybridLine*>(list->lines.GetNextValue(p));
            if (line->markerPhrase)
                markers.AddTail(line->markerPhrase);
        }
        CEDOCObList objects;
        for (ListPosition p = list->lines.GetHeadPosition(); p;)
            objects.AddTailList(static_cast<BHybridLine*>(list->lines.GetNextValue(p))->objects);
        return CheckSingleOwner({&list->lines, &markers, &objects, &list->markerPieces});
    }
    std::unique_ptr<BList> list;
    int total = 0;
};

void ThreeLevels(TextBlockBuilder& b)
{
    b.Item(u"1.", 72, 90, u"Alpha first item");
    b.Item(u"a)", 90, 105, u"Beta first item");
    b.Item(u"i.", 105, 118, u"Gamma first item");
    b.Item(u"ii.", 105, 123, u"Gamma second item");
    b.Item(u"b)", 90, 105, u"Beta second item that wraps over");
    b.Line(u"onto a second line", 105);
    b.Item(u"2.", 72, 90, u"Alpha second item");
}

} // namespace

TEST(ListDetection, ThreeLevelsWithWrappedItem)
{
    ModelFactory factory;
    TextBlockBuilder block(factory);
    ThreeLevels(block);
    ListRun run(block);
    ASSERT_EQ(run.list->GetStatus(), 3);
    EXPECT_EQ(run.list->GetRowCount(), 7);
    ASSERT_EQ(run.list->levels.GetCount(), 3);
    run.Prepare();
    EXPECT_EQ(PrintList(*run.list), "0 1. Alpha first item\n"
                                    "1 a) Beta first item\n"
                                    "2 i. Gamma first item\n"
                                    "2 ii. Gamma second item\n"
                                    "1 b) Beta second item that wraps over onto a second line\n"
                                    "0 2. Alpha second item\n");
    std::vector<int> numbers;
    for (ListPosition p = run.list->lines.GetHeadPosition(); p;)
        numbers.push_back(static_cast<BHybridLine*>(run.list->lines.GetNextValue(p))->itemNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(run.Owners(), "");
}

TEST(ListDetection, Walks)
{
    struct Case {
        const char* name;
        void (*build)(TextBlockBuilder&);
        bool retry;
        int status;
        int levels;
        int firstCount; // count of the first level, -1 unchecked
    };
    const Case cases[] = {
        {"three aligned numbers make one level",
         [](TextBlockBuilder& b) {
             b.Item(u"1.", 72, 90, u"One thing");
             b.Item(u"2.", 72, 90, u"Two things");
             b.Item(u"3.", 72, 90, u"Three things");
         },
         false, 3, 1, 3},
        {"a wrapped line under the text continues the item",
         [](TextBlockBuilder& b) {
             b.Item(u"1.", 72, 90, u"One thing that runs long");
             b.Line(u"and wraps here", 90);
             b.Item(u"2.", 72, 90, u"Two things");
         },
         false, 3, 1, 3},
        {"a gap of more than ten line heights ends the walk",
         [](TextBlockBuilder& b) {
             b.Item(u"1.", 72, 90, u"One thing");
             b.Item(u"2.", 72, 90, u"Two things");
             b.Item(u"3.", 72, 90, u"Three things", 120);
         },
         false, 2, -1, -1},
        {"a heading before the list is taken with the retry flag",
         [](TextBlockBuilder& b) {
             b.Line(u"Things to bring", 72);
             b.Item(u"1.", 72, 90, u"One thing");
             b.Item(u"2.", 72, 90, u"Two things");
         },
         true, 3, 1, 2},
        {"without the retry flag the heading rejects the list",
         [](TextBlockBuilder& b) {
             b.Line(u"Things to bring", 72);
             b.Item(u"1.", 72, 90, u"One thing");
             b.Item(u"2.", 72, 90, u"Two things");
         },
         false, 2, 0, -1},
        {"a marker glued to its text is no list of one item",
         [](TextBlockBuilder& b) { b.Item(u"1.", 72, 83, u"Lonely line of text"); },
         false, 2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        TextBlockBuilder block(factory);
        c.build(block);
        ListRun run(block, c.retry);
        EXPECT_EQ(run.list->GetStatus(), c.status);
        if (c.levels >= 0) {
            EXPECT_EQ(run.list->levels.GetCount(), c.levels);
        }
        if (c.firstCount >= 0 && !run.list->levels.IsEmpty()) {
            EXPECT_EQ(static_cast<BListStackEntry*>(run.list->levels.GetHead())->count, c.firstCount);
        }
        // Every line ends up in the list exactly once.
        EXPECT_EQ(run.list->lines.GetCount(), run.total);
        EXPECT_EQ(run.Owners(), "");
    }
}

// A line under the markers after the last item continues it only when its first word could
// not have ended the item's last line, and never when it is set larger or bolder.
TEST(ListDetection, LineAfterTheLastItem)
{
    struct Case {
        const char* name;
        bool fullLastItem;
        bool bold;
        float columnRight;
        int taken;
    };
    const Case cases[] = {
        {"a heading after short items, the column unknown", false, false, -1, 4},
        {"a heading after short items in a wider column", false, false, 520, 3},
        {"a bold heading after short items", false, true, -1, 3},
        {"the end of an item that filled its line", true, false, 520, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        TextBlockBuilder block(factory);
        block.Item(u"\u2022", 72, 90, u"Archive village inland parcel");
        block.Item(u"\u2022", 72, 90, u"Measure harbour column river");
        block.Item(u"\u2022", 72, 90,
                   c.fullLastItem ? u"Harvest weather merchant harbour cargo orchard valley ledger meadow granary survey timber"
                                  : u"Harvest weather merchant harbour cargo orchard");
        CEDOCFont* bold = nullptr;
        if (c.bold) {
            factory.DefaultFont();
            bold = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold, "Bold");
        }
        block.Line(u"Numbered list with a sub list", 72, -1, 0, bold);
        CEDOCObList lines;
        block.TakeLines(lines);
        CEDOCObList levels;
        EXPECT_EQ(DetectListLines(lines, levels, true, -1, false, 1.25f, 0, 1, c.columnRight), c.taken);
        while (!levels.IsEmpty())
            delete levels.RemoveHead();
        while (!lines.IsEmpty())
            delete lines.RemoveHead();
    }
}

TEST(ListDetection, NumberedTableRowsAreNoList)
{
    for (const bool table : {false, true}) {
        SCOPED_TRACE(table ? "rows whose cells line up in columns" : "items of running text");
        ModelFactory factory;
        TextBlockBuilder block(factory);
        const char16_t* names[] = {u"Oskar Iverson", u"Marco Lindqvist", u"Hiro Nakamura", u"Amara Gallo", u"Lena Varga"};
        for (int i = 0; i < 5; ++i) {
            const std::u16string number(1, static_cast<char16_t>(u'1' + i));
            BHybridLine* line = block.Item(number, 72, 100, names[i]);
            if (table) {
                line->objects.AddTail(factory.Phrase(u"Cabinet", 260, line->GetBottom()));
                line->objects.AddTail(factory.Phrase(u"A2", 360, line->GetBottom()));
            }
        }
        CEDOCObList lines;
        block.TakeLines(lines);
        CEDOCObList levels;
        EXPECT_EQ(DetectListLines(lines, levels, true, -1, false, 1.25f, 0, 1), table ? 0 : 5);
        while (!levels.IsEmpty())
            delete levels.RemoveHead();
        while (!lines.IsEmpty())
            delete lines.RemoveHead();
    }
}

TEST(ListDetection, SequenceCheck)
{
    ModelFactory factory;
    TextBlockBuilder block(factory);
    block.Item(u"1.", 72, 90, u"One thing");
    block.Item(u"3.", 72, 90, u"Three things");
    CEDOCObList lines;
    block.TakeLines(lines);
    CEDOCObList levels;
    const int taken = DetectListLines(lines, levels, true, -1, false, 1.25f, 0, 1);
    // 3. is not the successor of 1.: it does not become a new item of the first level.
    EXPECT_TRUE(taken < 2 || levels.GetCount() != 1 ||
                static_cast<BListStackEntry*>(levels.GetHead())->count == 1);
    while (!levels.IsEmpty())
        delete levels.RemoveHead();
    while (!lines.IsEmpty())
        delete lines.RemoveHead();
}

TEST(ListItems, PruningAndDepths)
{
    ModelFactory factory;
    // A stray level of one line whose marker sits at the first level's text indent.
    TextBlockBuilder block(factory);
    block.Item(u"1.", 72, 90, u"One thing");
    block.Item(u"a)", 90, 105, u"Stray letter item");
    block.Item(u"2.", 72, 90, u"Two things");
    ListRun run(block);
    ASSERT_EQ(run.list->GetStatus(), 3);
    ASSERT_EQ(run.list->levels.GetCount(), 2);
    run.list->PruneLevels();
    EXPECT_EQ(run.list->levels.GetCount(), 1);
    EXPECT_EQ(run.Owners(), "");

    // Levels whose markers lie 0.8 apart share a depth; 15 apart they nest.
    BList& list = *run.list;
    list.AssignLineMarkers();
    struct Case {
        float secondMarkerLeft;
        int depth;
    };
    for (const Case& c : {Case{72.8f, 0}, Case{87.0f, 1}}) {
        SCOPED_TRACE(c.secondMarkerLeft);
        while (list.levels.GetCount() > 1)
            delete list.levels.RemoveTail();
        auto* second = new BListStackEntry;
        second->kind = 3;
        second->markerLeft = c.secondMarkerLeft;
        second->markerRight = c.secondMarkerLeft + 10;
        list.levels.AddTail(second);
        list.SortLevelsByIndent({});
        ASSERT_EQ(list.levels.GetCount(), 2);
        EXPECT_EQ(static_cast<BListStackEntry*>(list.levels.GetTail())->depth, c.depth);
    }
}

TEST(ListItems, GapsSplitItems)
{
    ModelFactory factory;
    TextBlockBuilder block(factory);
    block.Item(u"1.", 72, 90, u"One thing that runs long");
    block.Line(u"and wraps here", 90);
    block.Line(u"far below the rest", 90, -1, 40);
    CEDOCObList lines;
    block.TakeLines(lines);
    BList list(lines, nullptr, 0, 1, false);
    list.ownContent = 1;
    while (!lines.IsEmpty())
        delete lines.RemoveHead();
    list.AssignLineMarkers();
    list.GroupLinesIntoItems(3);
    // The line 40 points down is an item of its own even without a marker.
    ASSERT_EQ(list.lines.GetCount(), 2);
    EXPECT_TRUE(static_cast<BHybridLine*>(list.lines.GetHead())->multiLine);

    // Merged items come apart into their lines again.
    BHybridLineList out(true);
    GroupObjectsIntoLines(static_cast<BHybridLine*>(list.lines.GetHead())->objects, out);
    EXPECT_EQ(out.GetCount(), 2);
}

// An item whose content opens with a sub-list shows both markers on its line; the inner
// marker's level must exist for the sub-list's later items, which would otherwise stand at
// the outer level's text indent and be pruned as stray markers.
TEST(ListDetection, SubListOnItsParentsLine)
{
    struct Case {
        const char* name;
        void (*build)(TextBlockBuilder&);
        const char* printed;
    };
    const Case cases[] = {
        {"lettered sub-list",
         [](TextBlockBuilder& b) {
             b.Item(u"1.", 72, 90, u"Alpha first item");
             b.Item(u"2.", 72, 90, u"a) Beta first item");
             b.Item(u"b)", 90, 105, u"Beta second item");
             b.Item(u"3.", 72, 90, u"Alpha third item");
         },
         "0 1. Alpha first item\n0 2. a) Beta first item\n1 b) Beta second item\n0 3. Alpha third item\n"},
        {"a one-letter first word is no marker",
         [](TextBlockBuilder& b) {
             b.Item(u"1.", 72, 90, u"A first item");
             b.Item(u"2.", 72, 90, u"A second item");
         },
         "0 1. A first item\n0 2. A second item\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        TextBlockBuilder block(factory);
        c.build(block);
        ListRun run(block);
        ASSERT_EQ(run.list->GetStatus(), 3);
        run.Prepare();
        EXPECT_EQ(PrintList(*run.list), c.printed);
        EXPECT_EQ(run.Owners(), "");
    }
}

// With the run check on (the list candidates of a page), a sub-list marker standing on its
// parent item's line leaves one wide gap; where the words are parted by space phrases there is
// no other gap to weigh it against, and the walk must not end there.
TEST(ListDetection, RunCheckAcrossASubListMarker)
{
    ModelFactory factory;
    BHybridLineList lines(true);
    float bottom = 700;
    auto line = [&](std::initializer_list<std::pair<const char16_t*, float>> markers, const std::u16string& words) {
        auto* l = new BHybridLine();
        float x = 0;
        for (const auto& [text, left] : markers) {
            l->AddObject(factory.Phrase(text, left, bottom));
            x = left + 20;
        }
        // Words and the spaces between them as touching phrases, as many producers write them.
        size_t start = 0;
        while (start <= words.size()) {
            size_t end = words.find(u' ', start);
            if (end == std::u16string::npos)
                end = words.size();
            CEDOCPhrase* word = factory.Phrase(words.substr(start, end - start), x, bottom);
            l->AddObject(word);
            x = word->right;
            if (end < words.size()) {
                CEDOCPhrase* space = factory.Phrase(u" ", x, bottom);
                l->AddObject(space);
                x = space->right;
            }
            start = end + 1;
        }
        l->SetTop(bottom + 10);
        l->SetBottom(bottom);
        lines.AddTail(l);
        bottom -= 14;
    };
    line({{u"\u2022", 72}}, u"Alpha first item");
    line({{u"\u2022", 72}, {u"-", 92}}, u"Beta first item");
    line({{u"-", 92}}, u"Beta second item");
    line({{u"-", 92}}, u"Beta third item");
    line({{u"\u2022", 72}}, u"Alpha second item");
    CEDOCObList levels;
    EXPECT_EQ(DetectListLines(lines, levels, true, -1, true, 1.21f, 0, 1), 5);
    EXPECT_EQ(levels.GetCount(), 2);
    while (!levels.IsEmpty())
        delete levels.RemoveHead();
}

// "• c: show camera parameters": a term before a colon after a bullet names what the item's
// text defines; it opens no sub-list level, or every item would be cut in two.
TEST(ListDetection, TermBeforeAColonOpensNoLevel)
{
    ModelFactory factory;
    BHybridLineList lines(true);
    float bottom = 700;
    for (const char16_t* term : {u"c:", u"p:", u"r:", u"q:"}) {
        auto* l = new BHybridLine();
        l->AddObject(factory.Phrase(u"\u2022", 72, bottom));
        l->AddObject(factory.Phrase(term, 92, bottom));
        float x = 112;
        for (const char16_t* word : {u"show", u"the", u"camera"}) {
            CEDOCPhrase* phrase = factory.Phrase(word, x, bottom);
            l->AddObject(phrase);
            x = phrase->right + 5;
        }
        l->SetTop(bottom + 10);
        l->SetBottom(bottom);
        lines.AddTail(l);
        bottom -= 14;
    }
    CEDOCObList levels;
    EXPECT_EQ(DetectListLines(lines, levels, true, -1, true, 1.21f, 0, 1), 4);
    EXPECT_EQ(levels.GetCount(), 1);
    while (!levels.IsEmpty())
        delete levels.RemoveHead();
}

// "2. a) text": the sub-list's first item stands on its parent item's line and is what the
// line holds, at the sub-list's depth.
TEST(ListContinuation, InnerMarkerOnTheParentLine)
{
    ModelFactory factory;
    TextBlockBuilder block(factory);
    block.Item(u"1.", 72, 90, u"First thing");
    block.Item(u"2.", 72, 90, u"a) Second thing");
    block.Item(u"b)", 90, 108, u"Third thing");
    block.Item(u"3.", 72, 90, u"Fourth thing");
    ListRun run(block);
    ASSERT_EQ(run.list->GetStatus(), 3);
    run.Prepare();
    for (const bool switched : {true, false}) {
        SCOPED_TRACE(switched);
        ListTrail trail;
        trail.innerMarkers = switched;
        std::vector<std::string> found;
        for (ListPosition p = run.list->lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BHybridLine*>(run.list->lines.GetNextValue(p));
            int depth = std::max(line->listDepth, 0);
            const CEDOCPhrase* inner = trail.InnerMarker(*run.list, *line, depth);
            found.push_back((inner ? std::string("inner ") : std::string()) + std::to_string(depth));
        }
        // Switched off, "a)" stays text of the second item.
        EXPECT_EQ(found, (std::vector<std::string>{"0", switched ? "inner 1" : "0", "1", "0"}));
    }
}

// A marker after the item's own that no line of the list has as its own marker opens no
// sub-list: "670 % restore" in a numbered listing keeps its "%" as text, on the item's one line.
TEST(ListContinuation, NoSubListWhoseItemsAllStandOnParentLines)
{
    ModelFactory factory;
    TextBlockBuilder block(factory);
    // The inner marker stands apart from the text after it, as a typewriter face sets it.
    auto item = [&](const char16_t* number, const char16_t* text) {
        BHybridLine* line = block.Item(number, 72, 90, text);
        bool after = false;
        for (ListPosition p = line->objects.GetHeadPosition(); p;) {
            auto* phrase = dynamic_cast<CEDOCPhrase*>(line->objects.GetNextValue(p));
            if (phrase && after) {
                phrase->left += 8;
                phrase->right += 8;
            }
            after = after || (phrase && phrase->text.GetLength() == 1 && phrase->text[0] == u'%');
        }
    };
    item(u"1.", u"% First thing");
    item(u"2.", u"Second thing");
    item(u"3.", u"% Third thing");
    item(u"4.", u"% Fourth thing");
    item(u"5.", u"Fifth thing");
    item(u"6.", u"% Sixth thing");
    ListRun run(block);
    ASSERT_EQ(run.list->GetStatus(), 3);
    // The level of the inner markers kept (as on a page where the listing's other lines
    // keep it from being pruned).
    ASSERT_EQ(run.list->levels.GetCount(), 2);
    run.list->AssignLineMarkers();
    run.list->GroupLinesIntoItems(3);
    run.list->SortLevelsByIndent({});
    ASSERT_EQ(run.list->levels.GetCount(), 2);
    ListTrail trail;
    for (ListPosition p = run.list->lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(run.list->lines.GetNextValue(p));
        int depth = std::max(line->listDepth, 0);
        EXPECT_EQ(trail.InnerMarker(*run.list, *line, depth), nullptr);
        EXPECT_EQ(depth, 0);
    }
}

// A list goes on over a page break when its first marker stands where a level of the last
// list stood, in the same form; text between them on one page, or another form, starts a new
// list.
TEST(ListContinuation, ListsOverAPageBreak)
{
    ModelFactory factory;
    CEDOCPhrase* one = factory.Phrase(u"1.", 72, 700);
    CEDOCPhrase* sub = factory.Phrase(u"a)", 90, 688);
    CEDOCPhrase* next = factory.Phrase(u"b)", 90, 760);
    CEDOCPhrase* bullet = factory.Phrase(u"\u2022", 90, 740);
    struct Case {
        const char* name;
        bool newPage;
        bool textBetween;
        CEDOCPhrase* first;
        int number;
        int offset;
        bool goesOn = true;
    };
    const Case cases[] = {
        {"the sub-list goes on at the top of the next page", true, false, next, 1, 1},
        {"a page that opens with text still goes on", true, true, next, 1, 1},
        {"text between them on one page starts a new list", false, true, next, 2, 0},
        {"another marker form starts a new list", true, false, bullet, 2, 0},
        {"switched off, every list starts anew", true, false, next, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListTrail trail;
        trail.goesOnOverPages = c.goesOn;
        trail.BeginPage();
        EXPECT_EQ(trail.BeginList(one, 0), 0);
        trail.NoteMarker(*one, 0);
        trail.NoteMarker(*sub, 1);
        if (c.newPage)
            trail.BeginPage();
        if (c.textBetween)
            trail.NoteText();
        EXPECT_EQ(trail.BeginList(c.first, 0), c.offset);
        EXPECT_EQ(trail.number, c.number);
    }
}

// The first line of a page that stands at the last item's text edge ends that item; one that
// stands elsewhere, or comes after other text, does not.
TEST(ListContinuation, WordAtTheTopOfTheNextPage)
{
    ModelFactory factory;
    CEDOCPhrase* bullet = factory.Phrase(u"\u2022", 72, 700);
    struct Case {
        const char* name;
        float left;
        bool textFirst;
        bool continues;
        bool goesOn = true;
    };
    const Case cases[] = {
        {"at the item's text edge", 90.4f, false, true},
        {"at the margin", 72, false, false},
        {"after a running header", 90, true, false},
        {"switched off, at the item's text edge", 90.4f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListTrail trail;
        trail.goesOnOverPages = c.goesOn;
        trail.BeginPage();
        trail.BeginList(bullet, 0);
        trail.NoteMarker(*bullet, 0);
        trail.NoteItemText(90);
        trail.BeginPage();
        if (c.textFirst)
            trail.NoteText();
        EXPECT_EQ(trail.ContinuesLastItem(c.left), c.continues);
    }
}
