#include "engine/layout/subpages/BSubpage.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/SubpagePrinter.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layout_test::GridPage;
using layout_test::ModelFactory;
using layout_test::PrintSubpages;

// The text segments of a grid page: each run of phrases on one row no more than a cell apart
// is one segment (a text line).
void LineSegments(PageAnalysisRecord& record, const GridPage& grid, CEDOCObList& out)
{
    BTextSegment* current = nullptr;
    for (ListPosition p = grid.phrases.GetHeadPosition(); p;) {
        auto* phrase = static_cast<CEDOCConstruct*>(grid.phrases.GetNextValue(p));
        if (current && current->bottom == phrase->bottom && phrase->left - current->right <= grid.cellWidth + 0.01f) {
            current->AddPhrase(phrase);
            current->UnionWith(*phrase);
            continue;
        }
        current = new BTextSegment(record, phrase->left, phrase->right, phrase->top, phrase->bottom);
        current->AddPhrase(phrase);
        out.AddTail(current);
    }
}

BSubpage* Leaf(BSubpage* parent, ModelFactory& factory, PageAnalysisRecord& record, const std::string& text,
               const CEDOCRect& box)
{
    auto* leaf = new BSubpage(parent);
    leaf->CEDOCRect::operator=(box);
    auto* segment = new BTextSegment(record, box.left, box.right, box.top, box.bottom);
    segment->AddPhrase(factory.PhraseIn(std::u16string(text.begin(), text.end()), box));
    leaf->textSegments.AddTail(segment);
    return leaf;
}

struct Tree {
    ModelFactory factory;
    PageAnalysisRecord record;
    BSubpage root;
    ~Tree() { root.ReleaseSegments(); }
};

TEST(BSubpage, PrintsAndCollectsInReadingOrder)
{
    Tree tree;
    tree.root.CEDOCRect::operator=(CEDOCRect(0, 100, 100, 0));
    tree.root.children.AddTail(Leaf(&tree.root, tree.factory, tree.record, "Title", {10, 95, 90, 85}));
    auto* columns = new BSubpage(&tree.root);
    columns->CEDOCRect::operator=(CEDOCRect(10, 80, 90, 10));
    columns->children.AddTail(Leaf(columns, tree.factory, tree.record, "left", {10, 80, 45, 10}));
    columns->children.AddTail(Leaf(columns, tree.factory, tree.record, "right", {55, 80, 90, 10}));
    tree.root.children.AddTail(columns);
    EXPECT_EQ(PrintSubpages(tree.root), "(rows (leaf \"Title\") (cols (leaf \"left\") (leaf \"right\")))");
    CEDOCObList objects(10);
    tree.root.CollectObjects(objects);
    EXPECT_EQ(objects.GetCount(), 3);
}

TEST(BSubpage, CutDirection)
{
    struct Case {
        const char* name;
        std::vector<CEDOCRect> children;
        int expected;
    };
    const Case cases[] = {
        {"no children", {}, 0},
        {"one child", {{0, 10, 10, 0}}, 1},
        {"stacked", {{0, 20, 10, 10}, {0, 10, 10, 0}}, 1},
        {"side by side", {{0, 10, 10, 0}, {20, 10, 30, 0}}, 0},
        {"overlapping more vertically than horizontally", {{0, 20, 10, 10}, {8, 15, 30, 0}}, 0},
        {"overlapping both ways alike", {{0, 20, 10, 10}, {5, 15, 30, 0}}, 1},
        {"touching", {{0, 20, 10, 10}, {20, 10, 30, 0}}, 1},
        {"overlapping less vertically than horizontally", {{0, 20, 10, 10}, {2, 11, 30, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BSubpage node;
        for (const CEDOCRect& r : c.children) {
            auto* child = new BSubpage(&node);
            child->CEDOCRect::operator=(r);
            node.children.AddTail(child);
        }
        EXPECT_EQ(node.GetCutDirection(), c.expected);
    }
}

TEST(BSubpage, Normalize)
{
    Tree tree;
    // A stack of: a fixed header, two plain leaves, and a nested stack of two leaves.
    auto* header = Leaf(&tree.root, tree.factory, tree.record, "Header", {0, 100, 100, 95});
    header->fixed = true;
    tree.root.children.AddTail(header);
    tree.root.children.AddTail(Leaf(&tree.root, tree.factory, tree.record, "a", {10, 90, 60, 80}));
    tree.root.children.AddTail(Leaf(&tree.root, tree.factory, tree.record, "b", {5, 80, 50, 70}));
    auto* nested = new BSubpage(&tree.root);
    nested->CEDOCRect::operator=(CEDOCRect(0, 60, 100, 20));
    nested->children.AddTail(Leaf(nested, tree.factory, tree.record, "c", {0, 60, 100, 50}));
    nested->children.AddTail(Leaf(nested, tree.factory, tree.record, "d", {0, 40, 100, 20}));
    tree.root.children.AddTail(nested);
    tree.root.Normalize(true);
    tree.root.SetParents();
    // The nested stack dissolves into the root's; the plain leaves merge; the header stays.
    EXPECT_EQ(PrintSubpages(tree.root), "(rows (leaf \"Header\") (leaf \"a b c d\"))");
    const auto* merged = static_cast<BSubpage*>(tree.root.children.GetTail());
    EXPECT_EQ(merged->left, 0);
    EXPECT_EQ(merged->right, 100);
    EXPECT_EQ(merged->top, 90);
    EXPECT_EQ(merged->bottom, 20);
    EXPECT_EQ(merged->parent, &tree.root);

    // A node with one child takes over its content.
    BSubpage single;
    single.children.AddTail(Leaf(&single, tree.factory, tree.record, "only", {0, 10, 10, 0}));
    EXPECT_EQ(single.GetCutDirection(), 1);
    single.Normalize(true);
    EXPECT_TRUE(single.children.IsEmpty());
    EXPECT_EQ(single.textSegments.GetCount(), 1);
    single.ReleaseSegments();
}

TEST(BSubpage, DistributeObjects)
{
    struct Case {
        const char* name;
        CEDOCRect object;
        CEDOCRect band;
        int leaf; // -1 none
    };
    const Case cases[] = {
        {"wholly in the left leaf", {10, 50, 20, 40}, {0, 100, 100, 0}, 0},
        {"in the gutter, mostly right", {46, 50, 60, 40}, {0, 100, 100, 0}, 1},
        {"across the left leaf's edge: outside the right leaf's band", {44, 50, 60, 40}, {0, 100, 100, 0}, -1},
        {"a third in the left leaf", {10, 5, 20, -10}, {0, 100, 100, -100}, 0},
        {"exactly a quarter in the left leaf", {10, 5, 20, -15}, {0, 100, 100, -100}, -1},
        {"poking out of the band", {10, 50, 20, 40}, {12, 100, 100, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BSubpage node;
        auto* left = new BSubpage(&node);
        left->CEDOCRect::operator=(CEDOCRect(0, 100, 45, 0));
        auto* right = new BSubpage(&node);
        right->CEDOCRect::operator=(CEDOCRect(50, 100, 100, 0));
        node.children.AddTail(left);
        node.children.AddTail(right);
        CEDOCConstruct object(c.object, 0);
        CEDOCObList objects(10);
        objects.AddTail(&object);
        EXPECT_EQ(node.DistributeObjects(objects, c.band), 0);
        EXPECT_EQ(left->assignedObjects.GetCount(), c.leaf == 0 ? 1 : 0);
        EXPECT_EQ(right->assignedObjects.GetCount(), c.leaf == 1 ? 1 : 0);
        EXPECT_EQ(objects.GetCount(), c.leaf < 0 ? 1 : 0);
        CEDOCObList back(10);
        node.CollectAssignedObjects(back);
        EXPECT_EQ(back.GetCount(), c.leaf < 0 ? 0 : 1);
    }
}

TEST(BSubpage, RefineByGuttersOnGridPages)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* expected;
    };
    const Case cases[] = {
        {"two columns",
         {"aaa bbb    ccc ddd", "eee fff    ggg hhh", "iii jjj    kkk lll"},
         "(cols (leaf \"aaa bbb eee fff iii jjj\") (leaf \"ccc ddd ggg hhh kkk lll\"))"},
        {"a caption over a block of two columns",
         {"   Caption text   ", "", "aaa bbb    ccc ddd", "eee fff    ggg hhh"},
         "(rows (leaf \"Caption text\") (cols (leaf \"aaa bbb eee fff\") (leaf \"ccc ddd ggg hhh\")))"},
        {"a bullet column beside its items",
         {"*   first item", "*   next items", "*   last items"},
         "(cols (leaf \"* * *\") (leaf \"first item next items last items\"))"},
        {"one column stays a leaf", {"aaa bbb", "ccc ddd"}, "(leaf \"aaa bbb ccc ddd\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        GridPage grid(tree.factory, c.rows);
        LineSegments(tree.record, grid, tree.root.textSegments);
        tree.root.RecomputeBounds();
        CEDOCPage page;
        tree.root.RefineByGutters(page);
        tree.root.Normalize(true);
        EXPECT_EQ(PrintSubpages(tree.root), c.expected);
    }
}

TEST(BSubpage, CaptionUnderAGraphicFollowsIt)
{
    // Rows: a graphic (100 high, bottom at 400) beside a column of text, then one line alone.
    struct Case {
        const char* name;
        CEDOCRect caption;
        bool moves;
    };
    const Case cases[] = {
        {"close under the graphic", CEDOCRect(20, 370, 150, 360), true},
        {"far under the graphic", CEDOCRect(20, 330, 150, 320), false},
        {"under the text column", CEDOCRect(320, 370, 450, 360), false},
        {"across both columns", CEDOCRect(20, 370, 450, 360), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.root.CEDOCRect::operator=(CEDOCRect(0, 520, 500, 300));
        auto* columns = new BSubpage(&tree.root);
        columns->CEDOCRect::operator=(CEDOCRect(0, 520, 500, 400));
        auto* figure = new BSubpage(columns);
        figure->CEDOCRect::operator=(CEDOCRect(0, 500, 250, 400));
        auto* graphic = new BStructSegment(tree.record, 1);
        graphic->graphicRegion = 1;
        graphic->CEDOCRect::operator=(CEDOCRect(10, 500, 240, 400));
        figure->structSegments.AddTail(graphic);
        columns->children.AddTail(figure);
        columns->children.AddTail(Leaf(columns, tree.factory, tree.record, "text", CEDOCRect(300, 520, 480, 420)));
        tree.root.children.AddTail(columns);
        tree.root.children.AddTail(Leaf(&tree.root, tree.factory, tree.record, "Caption", c.caption));

        tree.root.TuckCaptionsUnderGraphics();
        EXPECT_EQ(tree.root.children.GetCount(), c.moves ? 1 : 2);
        EXPECT_EQ(figure->textSegments.GetCount(), c.moves ? 1 : 0);
        EXPECT_EQ(figure->bottom, c.moves ? 360 : 400);
    }
}

// The row above not yet cut into its columns: a leaf holding a graphic at its foot and, beside
// it, a paragraph. The caption at the head of the next row's left column joins that leaf when
// it lies under the graphic, clear of the paragraph.
TEST(BSubpage, CaptionUnderAGraphicInALeafNotYetCutFollowsIt)
{
    struct Case {
        const char* name;
        float besideLeft; // the paragraph beside the graphic
        bool moves;
    };
    const Case cases[] = {
        {"the paragraph beside the graphic", 300, true},
        {"the paragraph reaching over the caption", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.root.CEDOCRect::operator=(CEDOCRect(0, 520, 500, 200));
        auto* upper = new BSubpage(&tree.root);
        upper->CEDOCRect::operator=(CEDOCRect(0, 520, 500, 400));
        auto* graphic = new BStructSegment(tree.record, 1);
        graphic->graphicRegion = 1;
        graphic->CEDOCRect::operator=(CEDOCRect(10, 500, 240, 400));
        upper->structSegments.AddTail(graphic);
        auto* beside = new BTextSegment(tree.record, c.besideLeft, 480, 520, 420);
        beside->AddPhrase(tree.factory.PhraseIn(u"text", CEDOCRect(c.besideLeft, 520, 480, 420)));
        upper->textSegments.AddTail(beside);
        tree.root.children.AddTail(upper);
        auto* lower = new BSubpage(&tree.root);
        lower->CEDOCRect::operator=(CEDOCRect(0, 385, 500, 200));
        BSubpage* left = Leaf(lower, tree.factory, tree.record, "Caption", CEDOCRect(20, 385, 150, 375));
        auto* paragraph = new BTextSegment(tree.record, 20, 240, 340, 200);
        paragraph->AddPhrase(tree.factory.PhraseIn(u"text", CEDOCRect(20, 340, 240, 200)));
        paragraph->AddPhrase(tree.factory.PhraseIn(u"more", CEDOCRect(20, 340, 240, 200)));
        left->textSegments.AddTail(paragraph);
        left->CEDOCRect::operator=(CEDOCRect(20, 385, 240, 200));
        lower->children.AddTail(left);
        lower->children.AddTail(Leaf(lower, tree.factory, tree.record, "right", CEDOCRect(300, 360, 480, 200)));
        tree.root.children.AddTail(lower);

        tree.root.TuckCaptionsUnderGraphics();
        EXPECT_EQ(upper->textSegments.GetCount(), c.moves ? 2 : 1);
        EXPECT_EQ(left->textSegments.GetCount(), c.moves ? 1 : 2);
    }
}

TEST(BSubpage, CaptionAtTheHeadOfTheNextColumnsFollowsTheGraphic)
{
    // Rows: a graphic (100 high, bottom at 400) beside text, then two columns whose left one
    // opens with one line (top 385) over a paragraph.
    struct Case {
        const char* name;
        float paragraphTop; // the left column's paragraph under the line
        bool moves;
    };
    const Case cases[] = {
        {"set closer to the graphic than to the paragraph", 340, true},
        {"set closer to the paragraph", 370, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.root.CEDOCRect::operator=(CEDOCRect(0, 520, 500, 200));
        auto* upper = new BSubpage(&tree.root);
        upper->CEDOCRect::operator=(CEDOCRect(0, 520, 500, 400));
        auto* figure = new BSubpage(upper);
        figure->CEDOCRect::operator=(CEDOCRect(0, 500, 250, 400));
        auto* graphic = new BStructSegment(tree.record, 1);
        graphic->graphicRegion = 1;
        graphic->CEDOCRect::operator=(CEDOCRect(10, 500, 240, 400));
        figure->structSegments.AddTail(graphic);
        upper->children.AddTail(figure);
        upper->children.AddTail(Leaf(upper, tree.factory, tree.record, "text", CEDOCRect(300, 520, 480, 420)));
        tree.root.children.AddTail(upper);
        auto* lower = new BSubpage(&tree.root);
        lower->CEDOCRect::operator=(CEDOCRect(0, 385, 500, 200));
        BSubpage* left = Leaf(lower, tree.factory, tree.record, "Caption", CEDOCRect(20, 385, 150, 375));
        auto* paragraph = new BTextSegment(tree.record, 20, 240, c.paragraphTop, 200);
        paragraph->AddPhrase(tree.factory.PhraseIn(u"text", CEDOCRect(20, c.paragraphTop, 240, 200)));
        paragraph->AddPhrase(tree.factory.PhraseIn(u"more", CEDOCRect(20, c.paragraphTop, 240, 200)));
        left->textSegments.AddTail(paragraph);
        left->CEDOCRect::operator=(CEDOCRect(20, 385, 240, 200));
        lower->children.AddTail(left);
        lower->children.AddTail(Leaf(lower, tree.factory, tree.record, "right", CEDOCRect(300, 360, 480, 200)));
        tree.root.children.AddTail(lower);

        tree.root.TuckCaptionsUnderGraphics();
        EXPECT_EQ(figure->textSegments.GetCount(), c.moves ? 1 : 0);
        EXPECT_EQ(left->textSegments.GetCount(), c.moves ? 1 : 2);
        EXPECT_EQ(left->top, c.moves ? c.paragraphTop : 385);
    }
}

} // namespace

TEST(BSubpage, RowsAlignedAcrossColumnsLeaveAParagraphWhole)
{
    // Three columns: a pull quote across the second and third, with their text above and below
    // it; the first column holds one paragraph, or two with their break level with the quote.
    struct Case {
        const char* name;
        bool broken;
        const char* expected;
    };
    const Case cases[] = {
        {"a paragraph running past the quote", false,
         "(cols (leaf \"left\") (rows (cols (leaf \"b1\") (leaf \"c1\")) (leaf \"quote\") "
         "(cols (leaf \"b2\") (leaf \"c2\"))))"},
        {"a paragraph break level with the quote", true,
         "(rows (cols (leaf \"left\") (leaf \"b1\") (leaf \"c1\")) (cols (leaf \"after\") (rows (leaf \"quote\") "
         "(cols (leaf \"b2\") (leaf \"c2\")))))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        const auto lines = [](BSubpage* leaf, int count) {
            static_cast<BTextSegment*>(static_cast<BSegment*>(leaf->textSegments.GetTail()))->lineCount = count;
            return leaf;
        };
        const auto columns = [&](BSubpage* parent, const char* first, const char* second, float top, float bottom) {
            auto* row = new BSubpage(parent);
            row->CEDOCRect::operator=(CEDOCRect(110, top, 300, bottom));
            row->children.AddTail(lines(Leaf(row, tree.factory, tree.record, first, {110, top, 200, bottom}), 5));
            row->children.AddTail(lines(Leaf(row, tree.factory, tree.record, second, {210, top, 300, bottom}), 5));
            return row;
        };
        tree.root.CEDOCRect::operator=(CEDOCRect(0, 400, 300, 100));
        BSubpage* left = lines(Leaf(&tree.root, tree.factory, tree.record, "left", {0, 400, 100, c.broken ? 300.0f : 100.0f}),
                               c.broken ? 8 : 25);
        if (c.broken) {
            BSubpage* after = Leaf(&tree.root, tree.factory, tree.record, "after", {0, 290, 100, 100});
            left->textSegments.AddTail(after->textSegments.RemoveHead());
            lines(left, 16);
            delete after;
            left->CEDOCRect::operator=(CEDOCRect(0, 400, 100, 100));
        }
        tree.root.children.AddTail(left);
        auto* stack = new BSubpage(&tree.root);
        stack->CEDOCRect::operator=(CEDOCRect(110, 400, 300, 100));
        stack->children.AddTail(columns(stack, "b1", "c1", 400, 300));
        stack->children.AddTail(lines(Leaf(stack, tree.factory, tree.record, "quote", {130, 290, 280, 250}), 2));
        stack->children.AddTail(columns(stack, "b2", "c2", 240, 100));
        tree.root.children.AddTail(stack);
        CEDOCPage page;
        tree.root.AlignRowsAcrossColumns(page);
        tree.root.Normalize(true);
        EXPECT_EQ(PrintSubpages(tree.root), c.expected);
    }
}

namespace {

// A leaf of lines of words, one line every 12 points down from the box's top, each word's first
// letter naming its piece: justified to the box's right edge but the last, which ends short with
// a stop when the text `ends` there; the first word capitalised when it `starts` there. With a
// font given, one short line in it (a heading).
BSubpage* ProseLeaf(BSubpage* parent, Tree& tree, char piece, const CEDOCRect& box, int lines, bool starts,
                    bool ends, CEDOCFont* heading = nullptr)
{
    auto* leaf = new BSubpage(parent);
    leaf->CEDOCRect::operator=(box);
    auto* segment = new BTextSegment(tree.record, box.left, box.right, box.top, box.top - 12 * static_cast<float>(lines));
    for (int line = 0; line < lines; ++line) {
        auto* built = new BHybridLine;
        const float bottom = box.top - 10 - 12 * static_cast<float>(line);
        const bool last = ends && line + 1 == lines;
        const int words = heading || last ? 2 : static_cast<int>((box.right - box.left) / 45);
        for (int word = 0; word < words; ++word) {
            std::u16string text = std::u16string(1, char16_t(piece)) + u"arbour";
            if (word == 0 && line == 0 && (starts || heading))
                text[0] = char16_t(piece - 'a' + 'A');
            if (last && word + 1 == words)
                text += u'.';
            const float left = box.left + 45 * static_cast<float>(word);
            CEDOCPhrase* phrase = tree.factory.Phrase(text, left, bottom, 10, heading);
            if (!last && !heading && word + 1 == words)
                phrase->right = box.right;
            built->objects.AddTail(phrase);
        }
        segment->lines.AddTail(built);
    }
    segment->lineCount = lines;
    leaf->textSegments.AddTail(segment);
    return leaf;
}

// The pieces read, by their words' first letters, each run of one piece once.
std::string PiecesRead(const BSubpage& root)
{
    CEDOCObList objects(10);
    root.CollectObjects(objects);
    std::string pieces;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        const char piece = static_cast<char>(phrase->text.GetAt(0) | 0x20);
        if (pieces.empty() || pieces.back() != piece)
            pieces += piece;
    }
    return pieces;
}

} // namespace

// A row cut across two columns under a heading at the foot of the left one's upper piece (over
// a figure, say): a heading in bold goes on into its own column, which is then read down past
// the cut; one in the body's face tells nothing, and rows of running text that nothing tells
// apart are read down too. With the right column running on past the left one's foot, the text
// under the left column alone follows only a bold heading. The pieces: the left column (a), its heading (h), the text under the
// heading (b), the right column (c) and its lower piece (d), a line across the foot (t).
TEST(BSubpage, AHeadingOverACutGoesOnIntoItsColumn)
{
    struct Case {
        const char* name;
        bool bold, rightRunsOn;
        const char* read;
    };
    const Case cases[] = {
        {"a bold heading over two rows of columns", true, false, "ahbcd"},
        {"a heading in the body's face", false, false, "ahbcd"},
        {"a bold heading, the right column running on", true, true, "ahbct"},
        {"a heading in the body's face, the right column running on", false, true, "ahcbt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.factory.DefaultFont();
        CEDOCFont* face = c.bold ? tree.factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold, "Bold")
                                 : tree.factory.DefaultFont();
        tree.root.CEDOCRect::operator=(CEDOCRect(0, 700, 480, 100));
        auto* upper = new BSubpage(&tree.root);
        upper->CEDOCRect::operator=(CEDOCRect(0, 700, 480, c.rightRunsOn ? 300.0f : 495.0f));
        BSubpage* left = ProseLeaf(upper, tree, 'a', CEDOCRect(0, 700, 230, 520), 15, true, true);
        BSubpage* heading = ProseLeaf(&tree.root, tree, 'h', CEDOCRect(0, 507, 90, 495), 1, true, false, face);
        left->textSegments.AddTail(heading->textSegments.RemoveHead());
        delete heading;
        left->bottom = 495;
        upper->children.AddTail(left);
        upper->children.AddTail(ProseLeaf(upper, tree, 'c', CEDOCRect(250, 700, 480, c.rightRunsOn ? 300.0f : 510.0f),
                                          c.rightRunsOn ? 33 : 16, true, true));
        tree.root.children.AddTail(upper);
        if (c.rightRunsOn) {
            BSubpage* under = ProseLeaf(&tree.root, tree, 'b', CEDOCRect(0, 280, 230, 196), 7, true, true);
            BSubpage* foot = ProseLeaf(&tree.root, tree, 't', CEDOCRect(0, 180, 480, 168), 1, true, true);
            under->textSegments.AddTail(foot->textSegments.RemoveHead());
            delete foot;
            under->CEDOCRect::operator=(CEDOCRect(0, 280, 480, 168));
            tree.root.children.AddTail(under);
        } else {
            auto* lower = new BSubpage(&tree.root);
            lower->CEDOCRect::operator=(CEDOCRect(0, 485, 480, 100));
            lower->children.AddTail(ProseLeaf(lower, tree, 'b', CEDOCRect(0, 485, 230, 100), 30, true, true));
            lower->children.AddTail(ProseLeaf(lower, tree, 'd', CEDOCRect(250, 485, 480, 100), 30, true, true));
            tree.root.children.AddTail(lower);
        }
        CEDOCPage page;
        tree.root.ReadColumnsPastInsets();
        tree.root.Normalize(true);
        tree.root.ReadShortColumnsOn(page);
        tree.root.Normalize(true);
        EXPECT_EQ(PiecesRead(tree.root), c.read) << PrintSubpages(tree.root);
    }
}

// Three columns, a pull quote across the second and third at the foot of the upper row, the
// cut under it running across the first column under a bold heading: the columns are read down
// past the cut, the quote in the second. With the heading in the body's face and the paragraphs
// whole nothing tells, and the rows are read in turn. The pieces: the first column over and
// under the cut (a, b) with its heading (h), the second (c, d), the quote (q), the third (e, f).
TEST(BSubpage, ColumnsRunOnPastAQuoteAtTheFootOfARow)
{
    for (const bool bold : {true, false}) {
        SCOPED_TRACE(bold ? "a bold heading" : "a heading in the body's face");
        Tree tree;
        tree.factory.DefaultFont();
        CEDOCFont* face = bold ? tree.factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold, "Bold")
                               : tree.factory.DefaultFont();
        tree.root.CEDOCRect::operator=(CEDOCRect(0, 700, 480, 100));
        auto* upper = new BSubpage(&tree.root);
        upper->CEDOCRect::operator=(CEDOCRect(0, 700, 480, 435));
        BSubpage* first = ProseLeaf(upper, tree, 'a', CEDOCRect(0, 700, 150, 460), 20, true, true);
        BSubpage* heading = ProseLeaf(&tree.root, tree, 'h', CEDOCRect(0, 447, 90, 435), 1, true, false, face);
        first->textSegments.AddTail(heading->textSegments.RemoveHead());
        delete heading;
        first->bottom = 435;
        upper->children.AddTail(first);
        auto* stack = new BSubpage(upper);
        stack->CEDOCRect::operator=(CEDOCRect(165, 700, 480, 440));
        auto* tops = new BSubpage(stack);
        tops->CEDOCRect::operator=(CEDOCRect(165, 700, 480, 496));
        tops->children.AddTail(ProseLeaf(tops, tree, 'c', CEDOCRect(165, 700, 315, 496), 17, !bold, true));
        tops->children.AddTail(ProseLeaf(tops, tree, 'e', CEDOCRect(330, 700, 480, 496), 17, !bold, true));
        stack->children.AddTail(tops);
        stack->children.AddTail(ProseLeaf(stack, tree, 'q', CEDOCRect(180, 476, 465, 452), 2, true, true));
        upper->children.AddTail(stack);
        tree.root.children.AddTail(upper);
        auto* lower = new BSubpage(&tree.root);
        lower->CEDOCRect::operator=(CEDOCRect(0, 425, 480, 100));
        lower->children.AddTail(ProseLeaf(lower, tree, 'b', CEDOCRect(0, 425, 150, 100), 27, true, bold));
        lower->children.AddTail(ProseLeaf(lower, tree, 'd', CEDOCRect(165, 425, 315, 100), 27, true, bold));
        lower->children.AddTail(ProseLeaf(lower, tree, 'f', CEDOCRect(330, 425, 480, 100), 27, true, true));
        tree.root.children.AddTail(lower);
        tree.root.ReadColumnsPastInsets();
        tree.root.Normalize(true);
        EXPECT_EQ(PiecesRead(tree.root), bold ? "ahbcqdef" : "ahceqbdf") << PrintSubpages(tree.root);
    }
}

