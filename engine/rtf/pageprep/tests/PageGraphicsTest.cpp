/*
 * Pins down the page-preparation functions one at a time on small hand-built models, from grouping
 * graphics into pictures to assembling a whole page. The tests are mostly tables of cases: each
 * case builds its objects anew, calls one function that changes them in place, and compares the
 * boxes, ids or texts left behind. Ids stand for the page's drawing order, so much of the checking
 * is about ids coming out in rising sequence. Object lists hold bare pointers and do not free
 * them, so a test either deletes what the lists hold or fills them with objects owned elsewhere.
 * Boxes are written left, top, right, bottom, with the top being the larger number.
 */
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/pageprep/PagePreparation.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/zones/PageZones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Empties the list and frees its objects, which a list going out of scope leaves alive. It must
// not be used on lists of stack objects or of objects held by a unique_ptr, as some tests below
// have.
void DeleteAll(CEDOCObList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// Each picture as "kind:members", in order.
std::string Shape(const CEDOCObList& pictures)
{
    // An entry that is no path shows as "?", and a path without a sub-path list counts 0 members,
    // so a wrong result turns up in the compared string instead of crashing the test. A space
    // follows each entry, the last one too: two lone pictures read "16:1 16:1 ", and the expected
    // strings have to end the same way.
    std::string out;
    for (auto position = pictures.GetHeadPosition(); position;) {
        const auto* group = dynamic_cast<const CEDOCPath*>(pictures.GetNextValue(position));
        if (!group) {
            out += "? ";
            continue;
        }
        out += std::to_string(group->kind) + ":" + std::to_string(group->subPaths ? group->subPaths->GetCount() : 0) +
               " ";
    }
    return out;
}

// Runs each set of graphics through grouping and compares the pictures' kinds and member counts,
// then checks what holds for every picture whatever the case: its segment style and how its images
// are carried.
TEST(GroupGraphics, PicturesFromNeighbouringGraphics)
{
    struct Item {
        char kind; // i image, p stroked path, c path that only clips
        CEDOCRect box;
        // Goes to an image's mask background or to a path's colour, so one field of the table can
        // part two graphics of either sort.
        uint32_t backdrop = kNoColor;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        const char* shape;
        int discarded;
    };
    // The cases differ in little, so each shows one condition. Two 10-point boxes sharing the edge
    // x = 110 merge, two 20-point boxes with 1 point between them merge as well, but the same
    // touching pair with 0xFF against no colour stays apart. Overlap alone is not enough for large
    // paths, while images join whatever large graphic lies over them. The clipping path covers the
    // small stroke and still leaves it a picture of one.
    const Case cases[] = {
        {"overlapping images are one picture", {{'i', {100, 700, 200, 600}}, {'i', {150, 650, 250, 550}}}, "8:2 ", 0},
        {"small paths apart stay apart", {{'p', {100, 700, 110, 690}}, {'p', {400, 300, 410, 290}}}, "16:1 16:1 ", 0},
        {"small touching paths merge", {{'p', {100, 700, 110, 690}}, {'p', {110, 700, 120, 690}}}, "16:2 ", 0},
        {"small paths a tenth apart merge", {{'p', {100, 700, 120, 680}}, {'p', {121, 700, 141, 680}}}, "16:2 ", 0},
        {"large overlapping paths stay apart", {{'p', {0, 792, 400, 300}}, {'p', {100, 700, 500, 200}}},
         "16:1 16:1 ", 0},
        {"another backdrop stays apart",
         {{'p', {100, 700, 110, 690}, 0xFF}, {'p', {110, 700, 120, 690}}},
         "16:1 16:1 ", 0},
        {"an image with a path over it", {{'i', {100, 700, 300, 500}}, {'p', {150, 650, 400, 450}}}, "8:2 ", 0},
        {"a path that only clips is left out", {{'c', {100, 700, 200, 600}}, {'p', {100, 700, 110, 690}}}, "16:1 ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCObList working, discarded;
        // Counted anew for each case, so ids follow the order of the case's items, as they would
        // follow the drawing order on a page.
        int id = 0;
        for (const Item& item : c.items) {
            CEDOCConstruct* object;
            if (item.kind == 'i') {
                auto* image = new CEDOCImage();
                image->maskBackground = item.backdrop;
                object = image;
            } else {
                auto* path = new CEDOCPath();
                path->kind = CEDOCPath::kRectangle;
                path->paintFlags = item.kind == 'c' ? CEDOCPath::kClipNonZero : CEDOCPath::kStroke;
                path->color = item.backdrop;
                object = path;
            }
            // The qualified call assigns the rectangle part alone; the kind, flags and colour set
            // just above stay as they are.
            object->CEDOCRect::operator=(item.box);
            object->id = ++id;
            working.AddTail(object);
        }
        // The list is input and output at once: the loose graphics go in, and the pictures that
        // took them in stand there afterwards.
        GroupGraphics(working, CEDOCRect(0, 792, 612, 0), discarded);
        EXPECT_EQ(Shape(working), c.shape);
        EXPECT_EQ(discarded.GetCount(), c.discarded);
        for (auto position = working.GetHeadPosition(); position;) {
            const auto* group = static_cast<const CEDOCPath*>(working.GetNextValue(position));
            EXPECT_EQ(group->segmentStyle, 0x80000);
            // Images are carried by a picture path of their own.
            for (auto at = group->subPaths->GetHeadPosition(); at;) {
                const auto* member = dynamic_cast<const CEDOCPath*>(group->subPaths->GetNextValue(at));
                ASSERT_NE(member, nullptr);
                // Checked both ways: a member with an image must have exactly this paint flag and
                // no other bit, and a member with this flag must have an image.
                EXPECT_EQ(member->linkedImage != nullptr, member->paintFlags == 0x2000);
            }
        }
        DeleteAll(working);
        DeleteAll(discarded);
    }
}

// A picture that takes in graphics drawn before it keeps the page's drawing order: a backdrop
// filled under the whole page stays under the image drawn on it.
TEST(GroupGraphics, PictureMembersKeepTheDrawingOrder)
{
    // The backdrop fills the page, and the mark and the image both lie on it without touching each
    // other (x 10 to 20 against 200 to 300). An image gathering its neighbours reaches the
    // backdrop, which was drawn two steps earlier, and this is where the order could be lost.
    CEDOCObList working, discarded;
    auto* backdrop = new CEDOCPath();
    backdrop->kind = CEDOCPath::kRectangle;
    backdrop->paintFlags = CEDOCPath::kFillNonZero;
    backdrop->CEDOCRect::operator=(CEDOCRect(0, 792, 612, 0));
    backdrop->id = 1;
    auto* mark = new CEDOCPath();
    mark->kind = CEDOCPath::kRectangle;
    mark->paintFlags = CEDOCPath::kStroke;
    mark->CEDOCRect::operator=(CEDOCRect(10, 20, 20, 10));
    mark->id = 2;
    auto* image = new CEDOCImage();
    image->CEDOCRect::operator=(CEDOCRect(200, 500, 300, 400));
    image->id = 3;
    working.AddTail(backdrop);
    working.AddTail(mark);
    working.AddTail(image);
    GroupGraphics(working, CEDOCRect(0, 792, 612, 0), discarded);
    // Ids are collected across all pictures in list order, so the test fixes the order of drawing
    // and leaves open how many pictures there are.
    std::vector<int> drawn;
    for (auto position = working.GetHeadPosition(); position;) {
        const auto* group = static_cast<const CEDOCPath*>(working.GetNextValue(position));
        for (auto at = group->subPaths->GetHeadPosition(); at;)
            drawn.push_back(static_cast<const CEDOCPath*>(group->subPaths->GetNextValue(at))->id);
    }
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3}));
    DeleteAll(working);
    DeleteAll(discarded);
}

// A picture draws its members in the page's order however they were gathered: a box drawn
// first stays under the mark drawn over it later, with other drawings between the two.
TEST(GroupGraphics, MembersKeepTheDrawingOrder)
{
    CEDOCObList working, discarded;
    // With `group` set, the path is a general path that already has a sub-path of its own, like a
    // drawing made of parts. The part gets the same box and id as the path around it, so the
    // result reads the same whether the picture takes in the path or its part.
    auto add = [&](int id, const CEDOCRect& box, bool group) {
        auto* path = new CEDOCPath();
        path->kind = group ? CEDOCPath::kGeneralPath : CEDOCPath::kRectangle;
        path->paintFlags = CEDOCPath::kFillNonZero;
        path->CEDOCRect::operator=(box);
        path->id = id;
        if (group) {
            path->subPaths = new CEDOCObList(10);
            auto* part = new CEDOCPath();
            part->CEDOCRect::operator=(box);
            part->id = id;
            path->subPaths->AddTail(part);
        }
        working.AddTail(path);
    };
    // The box and the later fill share these edges exactly, and the mark lies 1 point inside them
    // on each side, so 1, 3 and 4 overlap while 2 is far off.
    const CEDOCRect box(170, 662, 186, 646);
    add(1, box, false);                          // the box
    add(2, CEDOCRect(400, 300, 410, 290), false); // a drawing elsewhere
    add(3, box, false);                          // the field's fill
    add(4, CEDOCRect(171, 661, 185, 647), true); // its mark
    GroupGraphics(working, CEDOCRect(0, 792, 612, 0), discarded);
    std::string order;
    for (auto position = working.GetHeadPosition(); position;) {
        const auto* picture = static_cast<const CEDOCPath*>(working.GetNextValue(position));
        for (auto at = picture->subPaths->GetHeadPosition(); at;)
            order += std::to_string(static_cast<const CEDOCPath*>(picture->subPaths->GetNextValue(at))->id);
        order += " ";
    }
    // Path 2 forms a picture of its own and comes first, though 1 is older: the merged picture
    // stands behind it. Within that picture the members are back in id order, 1, 3, 4.
    // Single-digit ids keep the joined string unambiguous.
    EXPECT_EQ(order, "2 134 ");
    DeleteAll(working);
    DeleteAll(discarded);
}

// A map: tens of thousands of short strokes apart from each other, each drawn as one, and then
// a frame over all of them: every stroke joins the frame's picture, in the page's order, without
// the picture's members being gathered anew for each stroke it takes in.
TEST(GroupGraphics, AMapOfManyStrokesBecomesOnePicture)
{
    CEDOCObList working, discarded;
    // Each stroke is a general path holding one part with its own box and id, so the finished
    // picture can be checked member by member against the ids given here.
    auto add = [&](int id, const CEDOCRect& box) {
        auto* path = new CEDOCPath();
        path->kind = CEDOCPath::kGeneralPath;
        path->paintFlags = CEDOCPath::kStroke;
        path->CEDOCRect::operator=(box);
        path->id = id;
        path->subPaths = new CEDOCObList(10);
        auto* part = new CEDOCPath();
        part->CEDOCRect::operator=(box);
        part->id = id;
        path->subPaths->AddTail(part);
        working.AddTail(path);
    };
    const int side = 180;
    int id = 0;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            // Strokes are 4 points wide and 1 high at steps of 9 and 13, which leaves 5 points
            // between columns and 12 between rows. The last one ends at x = 1625 and y = 172,
            // still inside the frame added after the loop.
            const float x = 10.0f + 9.0f * column, y = 2500.0f - 13.0f * row;
            add(++id, CEDOCRect(x, y, x + 4, y - 1));
        }
    // The frame gets the highest id, so the strokes have all been seen before the graphic that
    // joins them turns up.
    add(++id, CEDOCRect(0, 2592, 1728, 0));
    GroupGraphics(working, CEDOCRect(0, 2592, 1728, 0), discarded);
    ASSERT_EQ(working.GetCount(), 1);
    const auto* picture = static_cast<const CEDOCPath*>(working.GetHead());
    ASSERT_NE(picture->subPaths, nullptr);
    // 180 times 180 strokes and the frame make 32401 members: nothing is lost, doubled or nested a
    // level deeper.
    ASSERT_EQ(picture->subPaths->GetCount(), side * side + 1);
    int expected = 0;
    bool inOrder = true;
    for (auto at = picture->subPaths->GetHeadPosition(); at;)
        inOrder = inOrder && static_cast<const CEDOCPath*>(picture->subPaths->GetNextValue(at))->id == ++expected;
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(discarded.IsEmpty());
    DeleteAll(working);
    DeleteAll(discarded);
}

// Follows the repeated pass of the assignment: one graphic is taken for its place, the others for
// overlapping one already taken.
TEST(AssignGraphicsToSegment, TakesWhatOverlapsTakenGraphicsAlongAChain)
{
    // A chain of graphics, each under the next and older than it: taking the newest takes all;
    // one apart from the chain stays.
    std::vector<std::unique_ptr<CEDOCPath>> owned;
    CEDOCObList working;
    for (int i = 0; i < 200; ++i) {
        owned.push_back(std::make_unique<CEDOCPath>());
        owned.back()->id = i;
        // Steps of 2 with boxes 3 wide make each link overlap the next by 1 point and no link
        // beyond it. The last starts at 10 + 2 * 199 = 408, right of the region's left edge at
        // 407; the one before starts at 406 and can be reached through its neighbour alone.
        const float left = 10 + 2.0f * static_cast<float>(i);
        owned.back()->CopyFrom(CEDOCRect(left, 300, left + 3, 290));
        working.AddTail(owned.back().get());
    }
    owned.push_back(std::make_unique<CEDOCPath>());
    // An id of 0 is not above any id in the chain, so the id condition would let this one through.
    // It stays because its centre, 505, is right of the boundary at 420 and it overlaps nothing
    // that was taken.
    owned.back()->id = 0;
    owned.back()->CopyFrom(CEDOCRect(500, 300, 510, 290));
    working.AddTail(owned.back().get());
    CEDOCObList target;
    // Only the newest of the chain lies inside the region; the lone one's centre is right of
    // the boundary.
    AssignGraphicsToSegment(working, 420, 0, CEDOCRect(407, 700, 612, 0), target);
    ASSERT_EQ(target.GetCount(), 200);
    // The chain is taken from the newest back to the oldest, so ids rising from 0 show that the
    // target was sorted at the end.
    int expected = 0;
    for (auto position = target.GetHeadPosition(); position; ++expected)
        EXPECT_EQ(static_cast<CEDOCPath*>(target.GetNext(position))->id, expected);
    EXPECT_EQ(working.GetCount(), 1);
}

// One phrase of a text segment: its box, flags and angle.
struct PhraseSpec {
    CEDOCRect box;
    // In the cases below, 2 stands for raised script and 4 for lowered script.
    int flags = 0;
    float angle = 0;
};

// Fits one segment with one phrase and compares its box with the sums of the phrase's box and the
// font's extents.
TEST(FitLayoutBoxes, SegmentsTakeTheirFontsExtentsWithinTheirBand)
{
    struct Case {
        const char* name;
        PhraseSpec phrase;
        CEDOCRect above;     // a segment above in the same column; empty for none
        CEDOCRect expected;
    };
    // The font reaches 2 points above a phrase's box and 3 below.
    const Case cases[] = {
        {"plain", {{100, 700, 200, 690}}, {}, {100, 702, 200, 687}},
        {"lowered script grows up", {{100, 700, 200, 690}, 4}, {}, {100, 717, 200, 687}},
        {"raised script grows down", {{100, 700, 200, 690}, 2}, {}, {100, 702, 200, 672}},
        {"turned a quarter", {{100, 700, 110, 600}, 0, 90}, {}, {97, 700, 112, 600}},
        {"held below the segment above", {{100, 700, 200, 690}}, {100, 760, 200, 701}, {100, 701, 200, 687}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageAnalysisRecord record;
        CEDOCFont font;
        font.extentAbove = 2;
        font.extentBelow = 3;
        CEDOCPhrase phrase(1, c.phrase.angle, 0, kNoColor, u"word", 1, c.phrase.flags, &font, 10, c.phrase.box, 1);
        // Has no font, so its box gains no extents and its bottom stays at the 701 that the last
        // case expects. It is built for every case but put into the column just when the case
        // gives a box.
        CEDOCPhrase upper(1, 0, 0, kNoColor, u"above", 1, 0, nullptr, 10, c.above, 2);
        auto* group = new CEDOCObGroupList();
        auto* column = new CEDOCObGroup();
        group->groups.push_back(column);
        std::list<CEDOCObGroupList*> groups{group};
        // Wraps a phrase in a segment of one line and appends it to the column. The phrases live
        // on the stack, so the segments and lines refer to them without owning them, and deleting
        // the group has to leave them alone.
        auto segmentOf = [&](CEDOCPhrase& held) {
            auto* segment = new BTextSegment(record);
            segment->CEDOCRect::operator=(held);
            segment->lines.AddTail(new BHybridLine(&held));
            column->objects.AddTail(segment);
            return segment;
        };
        // The upper segment has to go in first: the column's order is the order from top to
        // bottom, and the neighbour before a segment is what limits its band at the top.
        if (!c.above.IsEmpty())
            segmentOf(upper);
        BTextSegment* segment = segmentOf(phrase);
        FitLayoutBoxes(groups, CEDOCObList(), nullptr, CEDOCRect(0, 792, 612, 0));
        for (const CEDOCRect* box : {static_cast<const CEDOCRect*>(segment)}) {
            EXPECT_FLOAT_EQ(box->left, c.expected.left);
            EXPECT_FLOAT_EQ(box->top, c.expected.top);
            EXPECT_FLOAT_EQ(box->right, c.expected.right);
            EXPECT_FLOAT_EQ(box->bottom, c.expected.bottom);
        }
        // The column and the group take in their segments' boxes; the phrase keeps its own.
        EXPECT_TRUE(column->bounds.Contains(*segment));
        EXPECT_TRUE(group->bounds.Contains(column->bounds));
        EXPECT_FLOAT_EQ(phrase.top, c.phrase.box.top);
        delete group;
    }
}

// Joins upright pieces, where the gaps can be read straight from the boxes. An average character
// is 0.5 * 10 = 5 points, so a blank is due above 1.25 points.
TEST(MergeRotatedPhrases, OnePhraseWithBlanksWhereThePiecesStandApart)
{
    CEDOCFont font;
    font.avgCharWidth = 0.5f;
    // Every piece is 20 points wide whatever its text and carries a single letter with the
    // phrase's own box, so the gaps follow from the `left` values alone: 121 - 120 = 1 and 150 -
    // 141 = 9.
    auto phrase = [&](const char16_t* text, float left, int id) {
        auto* made = new CEDOCPhrase(1, 0, 0, kNoColor, text, 1, 0, &font, 10, CEDOCRect(left, 710, left + 20, 700), id);
        made->letters.AddTail(new CEDOCLetter(1, 0, 0, kNoColor, text[0], &font, 10, *made, id));
        return made;
    };
    CEDOCObList rotated;
    rotated.AddTail(phrase(u"DR", 100, 1));
    rotated.AddTail(phrase(u"AFT", 121, 2));  // 1 point on: below a quarter of 5
    rotated.AddTail(phrase(u"COPY", 150, 3)); // 9 points on
    MergeRotatedPhrases(rotated);
    ASSERT_EQ(rotated.GetCount(), 1);
    const auto* merged = static_cast<const CEDOCPhrase*>(rotated.GetHead());
    EXPECT_EQ(merged->text.Compare(u"DRAFT COPY"), 0);
    // One letter from each of the three pieces and one for the blank, so the letters stay in step
    // with the text. The right edge of 170 below is the last piece's 150 + 20.
    EXPECT_EQ(merged->letters.GetCount(), 4);
    EXPECT_FLOAT_EQ(merged->left, 100);
    EXPECT_FLOAT_EQ(merged->right, 170);
    DeleteAll(rotated);

    // With a single phrase there is nothing to join, and it must stay in the list.
    CEDOCObList single;
    single.AddTail(phrase(u"ONE", 100, 1));
    MergeRotatedPhrases(single);
    EXPECT_EQ(single.GetCount(), 1);
    DeleteAll(single);
}

// Words turned by 45 degrees: their upright boxes overlap, their baselines show the gaps.
TEST(MergeRotatedPhrases, TurnedWordsAreSpacedByTheirBaselines)
{
    CEDOCFont font;
    font.avgCharWidth = 0.5f;
    const float c = std::sqrt(0.5f);
    // A word of 5-point glyphs starting `from` points up the baseline from (100, 100).
    auto word = [&](const char16_t* text, float from, int id) {
        // Positions are measured along the baseline and turned into x and y by the factor `c`.
        // "DR" runs from 0 to 10 and "AFT" from 11 to 26, so "COPY" at 29 is 3 points on, above
        // the 1.25 that ask for a blank. The upright boxes hide this: "AFT" reaches to about 118.4
        // while "COPY" begins at about 113.4.
        const float length = 5.0f * static_cast<float>(std::char_traits<char16_t>::length(text));
        // Taken before the loop, which moves `from` on by 5 with each letter.
        const float x = 100 + from * c, y = 100 + from * c;
        auto* made = new CEDOCPhrase(1, 315, 0, kNoColor, text, 1, 0, &font, 10,
                                     CEDOCRect(x - 10 * c, y + (length + 10) * c, x + length * c, y), id);
        for (const char16_t* p = text; *p; ++p, from += 5) {
            auto* letter = new CEDOCLetter(1, 315, 0, kNoColor, *p, &font, 10, *made, id);
            // The letters' baseline ends are what shows the true gaps, since each letter is given
            // the whole word's box. An angle of 315 goes here with a baseline that rises to the
            // right.
            letter->baselineStart = {100 + from * c, 100 + from * c};
            letter->baselineEnd = {100 + (from + 5) * c, 100 + (from + 5) * c};
            made->letters.AddTail(letter);
        }
        return made;
    };
    CEDOCObList rotated;
    rotated.AddTail(word(u"DR", 0, 1));
    rotated.AddTail(word(u"AFT", 11, 2));  // 1 point on: below a quarter of 5
    rotated.AddTail(word(u"COPY", 29, 3)); // 3 points on
    MergeRotatedPhrases(rotated);
    ASSERT_EQ(rotated.GetCount(), 1);
    EXPECT_EQ(static_cast<const CEDOCPhrase*>(rotated.GetHead())->text.Compare(u"DRAFT COPY"), 0);
    DeleteAll(rotated);
}

// The limit is strict: a height of 0.5 or 0 is thin, exactly 1 is not. A missing row is not thin,
// and the other two arguments may be null.
TEST(IsThinLine, ARowBelowAPointContinuesTheOneAbove)
{
    struct Case {
        float top, bottom;
        bool thin;
    };
    const Case cases[] = {{700, 699.5f, true}, {700, 699, false}, {700, 690, false}, {700, 700, true}};
    for (const Case& c : cases) {
        BRow row(c.top, c.bottom);
        EXPECT_EQ(IsThinLine(&row, nullptr, nullptr), c.thin) << c.top - c.bottom;
    }
    EXPECT_FALSE(IsThinLine(nullptr, nullptr, nullptr));
}

// Registers three phrases and looks at what reached the two tables.
TEST(RegisterPhraseFormats, EveryPhraseWithAFontOnce)
{
    CEDOCFont font(1, CEDOCString(u"Garamond"), 0, 0, 0.5f, 1, 0.2f, 0, 0);
    CEDOCPhrase a(1, 0, 0x0000FF, 0xFFFFFF, u"a", 1, 0, &font, 10, CEDOCRect(0, 10, 5, 0), 1);
    CEDOCPhrase b(1, 0, 0x00FF00, 0xFFFFFF, u"b", 1, 0, &font, 10, CEDOCRect(0, 10, 5, 0), 2);
    CEDOCPhrase bare(1, 0, 0x123456, 0xFFFFFF, u"c", 1, 0, nullptr, 10, CEDOCRect(0, 10, 5, 0), 3);
    CEDOCObList objects, fonts, colours;
    for (CEDOCPhrase* phrase : {&a, &b, &bare})
        objects.AddTail(phrase);
    RegisterPhraseFormats(objects, fonts, colours);
    // `a` and `b` share font, size and flags and differ in colour, which does not make a second
    // font entry. The three colours are their two text colours and the 0xFFFFFF they have in
    // common.
    EXPECT_EQ(fonts.GetCount(), 1);
    EXPECT_EQ(colours.GetCount(), 3);
    EXPECT_GE(FindColourInTable(colours, 0x0000FF), 0);
    EXPECT_GE(FindColourInTable(colours, 0x00FF00), 0);
    // A negative index means not found: without a font a phrase adds nothing, not even its colour.
    EXPECT_LT(FindColourInTable(colours, 0x123456), 0);
    // The entries of both tables were created by the registration and are freed here; `objects`
    // holds stack phrases and is left alone.
    DeleteAll(fonts);
    DeleteAll(colours);
}

} // namespace

namespace {

// Puts the smallest values into different cells and different parts, so the result is right just
// when the whole table was searched before anything was set.
TEST(UnifyTable, OneScaleAndOneSizeForEveryCell)
{
    layout_test::ModelFactory factory;
    layout_test::TableBuilder builder(factory, layout_test::ColumnEdges(2), {20, 20});
    builder.Texts({{"Harbour", "12"}, {"Quay", ""}});
    builder.size = 8.7f;
    builder.Text(1, 1, "7");
    // The scales 90 and 80 sit in two cells and in two different parts; 80 must win in every part
    // of all four cells.
    builder.Cell(0, 0)->charScale[0] = 90;
    builder.Cell(1, 1)->charScale[2] = 80;
    UnifyTable(builder.Table());
    std::vector<float> sizes;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            const BCell* cell = builder.Cell(row, column);
            for (int part : cell->charScale)
                EXPECT_EQ(part, 80);
            for (auto position = cell->objects.GetHeadPosition(); position;)
                sizes.push_back(static_cast<const CEDOCPhrase*>(cell->objects.GetNextValue(position))->size);
        }
    // The smallest size, 8.7, goes down to the half point below it, 8.5. Four entries also show
    // that each of the four cells holds one phrase.
    EXPECT_EQ(sizes, (std::vector<float>{8.5f, 8.5f, 8.5f, 8.5f}));
}

// With nothing to shrink for, the scale stays at its upper limit of 100 and the size at 10.
TEST(UnifyTable, WithoutSmallerScalesEveryPartStaysWhole)
{
    layout_test::ModelFactory factory;
    layout_test::TableBuilder builder(factory, layout_test::ColumnEdges(2), {20});
    builder.Texts({{"a", "b"}});
    UnifyTable(builder.Table());
    for (int column = 0; column < 2; ++column)
        for (int part : builder.Cell(0, column)->charScale)
            EXPECT_EQ(part, 100);
    EXPECT_FLOAT_EQ(static_cast<const CEDOCPhrase*>(builder.Cell(0, 1)->objects.GetHead())->size, 10);
}

} // namespace

namespace {

// Lines of words (text, left) 12 points apart, at size 10 with an average character 5 points
// wide.
TEST(DetectLabelColumn, ALabelStandsApartFromTextWhoseLinesAllStartTogether)
{
    using Words = std::vector<std::pair<std::u16string, float>>;
    struct Case {
        const char* name;
        std::vector<Words> lines;
        const char* label; // null: none
    };
    // "1." ends at 82, so the text at 95 stands 13 points (more than two characters) away.
    const Case cases[] = {
        {"numbered paragraph", {{{u"1.", 72}, {u"Harbour", 95}, {u"cranes", 135}}, {{u"lift", 95}}}, "1."},
        {"one line with a wide gap", {{{u"1.", 72}, {u"Harbour", 95}, {u"cranes", 135}}}, "1."},
        {"one line needs two characters", {{{u"1.", 72}, {u"Harbour", 89}, {u"cranes", 126}}}, nullptr},
        {"a gap under a character", {{{u"1.", 72}, {u"Harbour", 85}}, {{u"lift", 85}}}, nullptr},
        {"a further line starts elsewhere", {{{u"1.", 72}, {u"Harbour", 95}}, {{u"lift", 72}}}, nullptr},
        {"the text's own gap is as wide", {{{u"1.", 72}, {u"Harbour", 95}, {u"cranes", 143}}, {{u"lift", 95}}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout_test::ModelFactory factory;
        PageAnalysisRecord record;
        BTextSegment segment(record);
        float bottom = 700;
        for (const Words& words : c.lines) {
            auto* line = new BHybridLine;
            for (const auto& [text, left] : words)
                line->objects.AddTail(factory.Phrase(text, left, bottom));
            segment.lines.AddTail(line);
            bottom -= 12;
        }
        // Starts as null so that the cases without a label can show it was not set on the way to a
        // false result.
        const CEDOCPhrase* label = nullptr;
        float textLeft = 0;
        EXPECT_EQ(DetectLabelColumn(segment, label, textLeft), c.label != nullptr);
        if (c.label) {
            ASSERT_NE(label, nullptr);
            // Every case with a label uses the same label and the same text edge, so both are
            // fixed here.
            EXPECT_EQ(label->text.Compare(u"1."), 0);
            EXPECT_FLOAT_EQ(textLeft, 95);
        } else {
            EXPECT_EQ(label, nullptr);
        }
    }
}

} // namespace

namespace {

// Checks that the edge and the first-line indent move together, so the first line keeps its place
// as long as the indent is large enough.
TEST(PullLeftToBlocks, TheEdgeComesOutToABlockBesideItNotPastTheColumn)
{
    struct Case {
        const char* name;
        CEDOCRect block;
        float indent;
        float left, indentAfter;
    };
    // The segment stands at 100 to 300, from 700 down to 600, in a column starting at 60.
    const Case cases[] = {
        {"a block beside it", {80, 690, 150, 650}, 30, 80, 10},
        {"the indent stops at 0", {80, 690, 150, 650}, 5, 80, 0},
        {"a negative indent stays", {80, 690, 150, 650}, -12, 80, -12},
        {"not past the column", {20, 690, 150, 650}, 50, 60, 10},
        {"a block above it", {80, 750, 150, 710}, 30, 100, 30},
        {"a block right of its edge", {120, 690, 150, 650}, 30, 100, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPath block;
        block.CEDOCRect::operator=(c.block);
        CEDOCObList positioned;
        positioned.AddTail(&block);
        CEDOCRect segment(100, 700, 300, 600);
        float indent = c.indent;
        PullLeftToBlocks(segment, 60, positioned, indent);
        EXPECT_FLOAT_EQ(segment.left, c.left);
        EXPECT_FLOAT_EQ(segment.right, 300);
        EXPECT_FLOAT_EQ(indent, c.indentAfter);
    }
}

} // namespace

namespace {

// Ids of a picture's members (an image's carrier counts as the image).
std::vector<int> MemberIds(const CEDOCObject* object)
{
    std::vector<int> ids;
    const auto* group = dynamic_cast<const CEDOCPath*>(object);
    if (!group || !group->subPaths)
        return ids;
    for (auto position = group->subPaths->GetHeadPosition(); position;)
        ids.push_back(static_cast<const CEDOCPath*>(group->subPaths->GetNextValue(position))->id);
    return ids;
}

// Takes four graphics through the whole assembly, one for each way a graphic can go: to the page
// above the text, to the first or second segment, or back to the page.
TEST(AssemblePage, GraphicsGoWithTheSegmentsBelowThemOrBackToThePage)
{
    PageAnalysisRecord record;
    CEDOCPage page;
    page.pageRect.Set(0, 792, 612, 0);
    // Sorts the object into the page's path or image list by its type, as a loaded page has them,
    // and gives paths the kind and stroke that make them visible drawings instead of clips.
    auto add = [&](CEDOCConstruct* object, int id, const CEDOCRect& box) {
        object->CEDOCRect::operator=(box);
        object->id = id;
        if (auto* path = dynamic_cast<CEDOCPath*>(object)) {
            path->kind = CEDOCPath::kRectangle;
            path->paintFlags = CEDOCPath::kStroke;
            page.paths.AddTail(path);
        } else {
            page.images.AddTail(object);
        }
    };
    add(new CEDOCPath, 1, {72, 760, 200, 740});   // above the first text: drawn at page level
    add(new CEDOCPath, 2, {80, 640, 120, 620});   // under the first segment
    add(new CEDOCImage, 3, {80, 560, 120, 540});  // under the second
    add(new CEDOCPath, 4, {100, -5, 120, -20});   // below the page: no segment takes it
    PageZones zones;
    auto* group = new CEDOCObGroupList();
    auto* column = new CEDOCObGroup();
    group->groups.push_back(column);
    zones.groups.push_back(group);
    for (const CEDOCRect& box : {CEDOCRect(72, 700, 300, 650), CEDOCRect(72, 600, 300, 500)}) {
        auto* segment = new BTextSegment(record, box.left, box.right, box.top, box.bottom);
        column->objects.AddTail(segment);
    }
    // Set by hand, since the step that fits column and group boxes to their segments is not run
    // here.
    column->bounds = CEDOCRect(72, 700, 300, 500);
    group->bounds = column->bounds;
    ConversionSettings settings;
    AssemblePage(page, zones, settings);

    ASSERT_EQ(zones.layouts.size(), 2u);
    ASSERT_EQ(zones.layouts[0].graphics.size(), 1u);
    EXPECT_EQ(MemberIds(zones.layouts[0].graphics[0]), std::vector<int>{2});
    ASSERT_EQ(zones.layouts[1].graphics.size(), 1u);
    EXPECT_EQ(MemberIds(zones.layouts[1].graphics[0]), std::vector<int>{3});
    // The first segment's band runs from the page's top, as nothing stands above it, down to the
    // top of the next segment at 600. That takes in graphic 2, which begins at 640, below the
    // segment's own text. The right limit is the column's right edge.
    EXPECT_FLOAT_EQ(zones.layouts[0].band.top, 792);
    EXPECT_FLOAT_EQ(zones.layouts[0].band.bottom, 600);
    EXPECT_FLOAT_EQ(zones.layouts[0].rightLimit, 300);
    std::vector<std::vector<int>> onPage;
    for (auto position = page.paths.GetHeadPosition(); position;)
        onPage.push_back(MemberIds(page.paths.GetNextValue(position)));
    // Graphic 1 was put on the path list as lying above the first segment; graphic 4 was left over
    // and went to the front of the list, hence ahead of it. Both come back wrapped as pictures
    // with one member.
    EXPECT_EQ(onPage, (std::vector<std::vector<int>>{{4}, {1}}));
    // The one image now travels inside a picture of the second segment, so the page must not draw
    // it again.
    EXPECT_TRUE(page.images.IsEmpty());
}

} // namespace
