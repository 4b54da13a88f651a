// The X-Y cut of a subpage: white strips across the node are weighed as column gaps against
// row gaps, the node is cut at the widest (or tallest) accepted ones and each part is cut in
// turn. Children are made left to right and top to bottom, which is the reading order.
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/CutSupport.h"
#include "engine/layout/subpages/CutTests.h"

#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/toolbox/BRectGenerator.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace cut_support;

namespace {

// Subdivide works on one node and then, through MakeColumns or MakeRows, on the children it makes,
// until no cut is left and the node keeps its segments as a leaf. It fits the box to the segments,
// sorts the page's drawings into obstacles and rulings, and tries candidate strips in a fixed
// order: footer, columns, header, rows. The strip lists own their strips, while segments and page
// objects are borrowed. The memos and the strip search belong to the outermost call and are lent
// down through member pointers. Y grows upwards, so top is larger than bottom.
CEDOCConstruct* Strip(CEDOCObject* object)
{
    return static_cast<CEDOCConstruct*>(object);
}

// The first element with the lowest (or highest) top, taken out of the list.
CEDOCObject* TakeByTop(CEDOCObList& strips, bool highest)
{
    ListPosition best = nullptr;
    for (ListPosition p = strips.GetHeadPosition(); p;) {
        ListPosition at = p;
        const CEDOCConstruct* s = Strip(strips.GetNextValue(p));
        if (!best || (highest ? s->top > Strip(strips.GetAt(best))->top : s->top < Strip(strips.GetAt(best))->top))
            best = at;
    }
    // The list must not be empty, or best would still be null here; both callers test for that
    // first. The strict comparisons above keep the first of several equal tops.
    CEDOCObject* taken = strips.GetAt(best);
    strips.RemoveAt(best);
    return taken;
}

// A memo of the outermost Subdivide, taken back when it returns.
template <typename Memo>
struct Lend {
    Memo*& slot;
    bool owner;
    ~Lend()
    {
        // Only the call that filled the slot clears it. A nested Subdivide finds the slot set, so
        // its owner is false and the pointer stays for the caller.
        if (owner)
            slot = nullptr;
    }
};

// The segments are borrowed, not moved, and one that reaches into two rects is listed for both.
void SegmentsIn(const CEDOCRect& rect, const CEDOCObList& segments, CEDOCObList& out)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        CEDOCObject* s = segments.GetNextValue(p);
        if (rect.OverlapsMoreThan(*Seg(s), 0))
            out.AddTail(s);
    }
}

} // namespace

// The order of the steps matters: column strips are settled before the header test, which needs
// the widest column gap, and before the row strips are weighed, because that gap sets the height a
// row strip has to reach.
void BSubpage::Subdivide(const CEDOCObList& textSegs, const CEDOCObList& structSegs, CEDOCPage& page,
                         float areaHeight, bool headerAllowed, bool footerAllowed, CEDOCRect areaRect, bool topLevel,
                         bool columnChild)
{
    // The memos, like ownSearch below, are declared before their guards. Locals are destroyed in
    // reverse order, so the guard clears the member pointer before the object it points to is
    // gone.
    SegmentMemo ownMemo;
    ColumnCutMemo ownColumns;
    Lend<SegmentMemo> lendNotes{segmentMemo, segmentMemo == nullptr};
    if (lendNotes.owner)
        segmentMemo = &ownMemo;
    Lend<ColumnCutMemo> lendColumns{columnMemo, columnMemo == nullptr};
    if (lendColumns.owner)
        columnMemo = &ownColumns;
    BRectGenerator ownSearch;
    Lend<BRectGenerator> lendSearch{stripSearch, stripSearch == nullptr};
    if (lendSearch.owner)
        stripSearch = &ownSearch;

    // The box given by a parent served only to pick the segments. Clearing it makes IsEmpty hold
    // for the first segment, and the node then closes tightly around its segments, without the
    // white margins.
    Set(0, 0, 0, 0);
    CEDOCObList segmentObjects(10), segments(10);
    Join(textSegs, structSegs, segments);
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const BSegment* s = Seg(segments.GetNextValue(p));
        if (IsEmpty())
            CopyFrom(*s);
        else
            ExtendRect(*this, s->left, s->right, s->top, s->bottom);
    }
    // Only a page line across the node asks what lies on its two sides.
    bool collected = false;
    auto objectsOfSegments = [&]() -> const CEDOCObList& {
        if (!collected)
            for (ListPosition p = segments.GetHeadPosition(); p;)
                Seg(segments.GetNextValue(p))->CollectObjectsByType(&segmentObjects, nullptr, nullptr,
                                                                    &segmentObjects);
        // The flag, and not an empty list, tells that the walk was done, so segments that yield no
        // objects are not walked again for the next line.
        collected = true;
        return segmentObjects;
    };

    CEDOCObList obstacles(10), horizontalRulings(10), verticalRulings(10);
    obstacles.AddTailList(page.images);
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        CEDOCObject* object = page.paths.GetNextValue(p);
        auto* path = static_cast<CEDOCPath*>(object);
        if (path->kind != CEDOCPath::kStraightLine) {
            // A rectangle or filled box is an obstacle in any case, other shapes only when
            // CollectOverlapping answers false for the node's segments.
            if (CollectOverlapping(*path, segments, nullptr) == false || path->kind == CEDOCPath::kRectangle ||
                path->kind == CEDOCPath::kFilledBox)
                obstacles.AddTail(object);
            continue;
        }
        const Ends e = EndsOf(*path);
        if (path->IsHorizontalLine()) {
            // A horizontal line becomes a ruling only strictly inside the node's height and with
            // objects on both sides within its own x range. For a line at y 500, an object from
            // 520 to 510 and one from 490 to 480, both sharing x with it, are enough.
            if (top > e.y1 && e.y2 > bottom) {
                bool above = false, below = false;
                const CEDOCObList& objects = objectsOfSegments();
                for (ListPosition q = objects.GetHeadPosition(); q && !(above && below);) {
                    const CEDOCConstruct* f = AsConstruct(objects.GetNextValue(q));
                    if (!(e.x1 < f->right && e.x2 > f->left))
                        continue;
                    if (e.y1 <= f->bottom)
                        above = true;
                    else if (e.y2 >= f->top)
                        below = true;
                }
                if (above && below)
                    horizontalRulings.AddTail(object);
            }
        } else if (path->IsVerticalLine()) {
            // The same test turned by a quarter: the line must stand strictly between the node's
            // sides and have objects left and right of it that share its height.
            if (left < e.x1 && e.x2 < right) {
                bool rightOf = false, leftOf = false;
                const CEDOCObList& objects = objectsOfSegments();
                for (ListPosition q = objects.GetHeadPosition(); q && !(rightOf && leftOf);) {
                    const CEDOCConstruct* f = AsConstruct(objects.GetNextValue(q));
                    if (!(e.y2 < f->top && e.y1 > f->bottom))
                        continue;
                    if (e.x2 <= f->left)
                        rightOf = true;
                    else if (e.x1 >= f->right)
                        leftOf = true;
                }
                if (rightOf && leftOf)
                    verticalRulings.AddTail(object);
            }
        }
        // A thick straight line is an obstacle as well, whether or not it was taken as a ruling
        // above.
        if (e.width > 5.0f)
            obstacles.AddTail(object);
    }

    CEDOCObList vertical(10), horizontal(10);
    if (!segments.IsEmpty()) {
        // Strips are read for their boxes only.
        stripSearch->SetResultNeighbours(false);
        stripSearch->SetNeighbourLinks(false);
        // The last argument picks the direction: 0 yields the column gaps, 1 the row gaps.
        stripSearch->GenerateStrips(&segments, &vertical, this, 0);
        stripSearch->GenerateStrips(&segments, &horizontal, this, 1);
    }
    // Both lists own their strips, so each return below has to come through here first.
    auto finish = [&]() {
        DeleteAll(vertical);
        DeleteAll(horizontal);
    };

    CEDOCRect pageRect = page.pageRect;
    pageRect.Normalize();
    // A footer is looked for only in a node as high as the whole area, to within 1, whose bottom
    // lies in the lowest fifth of the page. On a page from 0 to 800 the bottom must be under 160.
    if (footerAllowed && std::fabs(top - bottom - areaHeight) < 1.0f && !horizontal.IsEmpty() &&
        SpanY(pageRect) * 0.2f + pageRect.bottom > bottom) {
        CEDOCObject* f = TakeByTop(horizontal, false);
        if (AcceptFooterCut(*Strip(f), textSegs, structSegs, verticalRulings)) {
            // The accepted strip is already out of the list, so DeleteAll spares it. It goes back
            // in as the only cut, and finish frees it. The rows get footerAllowed as false, so no
            // second footer is cut below, but a header may still be.
            DeleteAll(horizontal);
            horizontal.AddTail(f);
            MakeRows(horizontal, textSegs, structSegs, page, horizontalRulings, areaHeight, topLevel, headerAllowed,
                     false, areaRect);
            FlattenRows();
            // The last child is looked up after FlattenRows, since the mark belongs on the lowest
            // part of the final list.
            if (children.GetCount() > 1)
                static_cast<BSubpage*>(children.GetTail())->fixed = true;
            finish();
            return;
        }
        // A refused footer strip goes back and still competes as an ordinary row cut.
        horizontal.AddTail(f);
    }

    std::vector<const CEDOCObject*> ruled;
    for (ListPosition p = vertical.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCObject* s = vertical.GetNextValue(p);
        bool byRule = false;
        // Inside a half of a table set two-up only another such rule parts columns.
        if (!AcceptColumnCut(*Strip(s), textSegs, structSegs, horizontalRulings, areaHeight, topLevel || columnChild,
                             obstacles, page, areaRect, columnMemo, &byRule) ||
            (tableHalf && !byRule)) {
            vertical.RemoveAt(at);
            delete s;
        } else if (byRule) {
            ruled.push_back(s);
        }
    }
    // The rule between two halves of a table's rows marks the page's column gap, wider gaps
    // beside it are the halves' own.
    if (!ruled.empty())
        for (ListPosition p = vertical.GetHeadPosition(); p;) {
            ListPosition at = p;
            CEDOCObject* s = vertical.GetNextValue(p);
            if (std::find(ruled.begin(), ruled.end(), s) == ruled.end()) {
                vertical.RemoveAt(at);
                delete s;
            }
        }
    // Only the widest gaps survive, and equal ones are cut together: widths 12, 20 and 20 give r =
    // 20 and leave two strips, hence three columns.
    float r = 0;
    for (ListPosition p = vertical.GetHeadPosition(); p;)
        r = std::max(r, SpanX(*Strip(vertical.GetNextValue(p))));
    for (ListPosition p = vertical.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCObject* s = vertical.GetNextValue(p);
        if (SpanX(*Strip(s)) < r) {
            vertical.RemoveAt(at);
            delete s;
        }
    }
    // The strips left are equally wide, so the head stands for them. The pointer is borrowed from
    // vertical and must not be read once that list has been cleared.
    const CEDOCRect* widest = vertical.IsEmpty() ? nullptr : Strip(vertical.GetHead());

    if (headerAllowed && !horizontal.IsEmpty()) {
        CEDOCObject* t = TakeByTop(horizontal, true);
        bool isHeader = false;
        // A header strip has to be higher than the widest column gap is wide: beside a gap of 18,
        // a strip 14 high is not even tested and stays an ordinary row candidate.
        if (!(widest && SpanY(*Strip(t)) <= SpanX(*widest)) &&
            AcceptHeaderCut(*Strip(t), textSegs, structSegs, verticalRulings, page, isHeader, horizontalRulings)) {
            DeleteAll(horizontal);
            horizontal.AddTail(t);
            MakeRows(horizontal, textSegs, structSegs, page, horizontalRulings, areaHeight, topLevel, false,
                     footerAllowed, areaRect);
            FlattenRows();
            // The cut stands either way; isHeader decides only whether the first part is marked as
            // fixed.
            if (isHeader && children.GetCount() > 1)
                static_cast<BSubpage*>(children.GetHead())->fixed = true;
            finish();
            return;
        }
        horizontal.AddTail(t);
    }

    const bool scored = !horizontal.IsEmpty();
    int best = -1;
    SegmentOrder order;
    // The member points to a local for the length of this loop and must be reset after it.
    segmentOrder = &order;
    for (ListPosition p = horizontal.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCObject* h = horizontal.GetNextValue(p);
        int score = 1;
        const bool pass = EvaluateRowCut(*Strip(h), textSegs, structSegs, verticalRulings, areaHeight,
                                         horizontalRulings, score, obstacles, widest, segmentMemo);
        // Only strips with the best score stay. Scores 1, 0, 2, 2 go like this: 1 is kept, 0 is
        // deleted, the first 2 clears everything before it, and the second 2 joins it.
        if (!pass || score < best) {
            horizontal.RemoveAt(at);
            delete h;
            continue;
        }
        if (score > best) {
            best = score;
            while (horizontal.GetHeadPosition() != at)
                delete horizontal.RemoveHead();
        }
    }
    segmentOrder = nullptr;
    // The score shifts the balance between rows and columns. With a column gap of 12, row strips
    // must reach 18 at a best score of 0, 12 at a score of 1 and 8 at a score of 2.
    if (!scored || best < 1)
        r *= 1.5f;
    else if (best > 1)
        r /= 1.5f;

    for (ListPosition p = horizontal.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCObject* h = horizontal.GetNextValue(p);
        const float height = SpanY(*Strip(h));
        // Lower strips lose to the columns, and a higher one drops the columns and raises the bar
        // for the rest. At exactly r both lists survive, and the columns are tried first.
        if (height < r) {
            horizontal.RemoveAt(at);
            delete h;
        } else if (height > r) {
            while (horizontal.GetHeadPosition() != at)
                delete horizontal.RemoveHead();
            r = height;
            DeleteAll(vertical);
        }
    }

    // Only ruled strips are left where there was one.
    const bool halves = !ruled.empty();
    // A refusal leaves no children behind, so the node can still be cut at rows of exactly height
    // r or end as a leaf.
    if (!vertical.IsEmpty() && MakeColumns(vertical, textSegs, structSegs, page, areaHeight, areaRect, halves)) {
        finish();
        return;
    }
    if (horizontal.IsEmpty()) {
        textSegments.AddTailList(textSegs);
        structSegments.AddTailList(structSegs);
    } else {
        MakeRows(horizontal, textSegs, structSegs, page, horizontalRulings, areaHeight, topLevel, false, false,
                 areaRect);
        FlattenRows();
    }
    finish();
}

// The children are fully subdivided before the cut is judged, because the tests at the end ask how
// the parts were divided themselves. On false the children are deleted again; the strips stay with
// the caller in both cases.
bool BSubpage::MakeColumns(CEDOCObList& strips, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                           CEDOCPage& page, float areaHeight, const CEDOCRect& areaRect, bool halves)
{
    if (strips.IsEmpty())
        return false;
    float total = 0;
    for (const CEDOCObList* list : {&textSegs, &structSegs})
        for (ListPosition p = list->GetHeadPosition(); p;)
            total += RectArea(*Seg(list->GetNextValue(p)));
    CEDOCObList sorted(10);
    SortBySide(strips, sorted, 0);

    float from = left;
    float areaLeft = areaRect.left;
    auto makeChild = [&](float to, float areaRight) {
        auto* child = new BSubpage(this);
        child->Set(from, top, to, bottom);
        CEDOCObList childText(10), childStruct(10);
        SegmentsIn(*child, textSegs, childText);
        SegmentsIn(*child, structSegs, childStruct);
        // The area is wider than the child's box: it runs from the previous child's content to the
        // far side of the next strip, so neighbouring areas share the white gap.
        CEDOCRect childArea = areaRect;
        childArea.left = areaLeft;
        childArea.right = areaRight;
        children.AddTail(child);
        child->tableHalf = tableHalf || halves;
        child->segmentMemo = segmentMemo;
        child->columnMemo = columnMemo;
        child->stripSearch = stripSearch;
        child->Subdivide(childText, childStruct, page, areaHeight, false, false, childArea, false, true);
        // The child outlives the outermost Subdivide, whose locals these pointers lead to, so they
        // are taken back at once.
        child->segmentMemo = nullptr;
        child->columnMemo = nullptr;
        child->stripSearch = nullptr;
        areaLeft = child->right;
    };
    for (ListPosition p = sorted.GetHeadPosition(); p;) {
        const CEDOCConstruct* s = Strip(sorted.GetNextValue(p));
        makeChild(s->left, s->right);
        from = s->right;
    }
    makeChild(right, areaRect.right);

    auto refuse = [&]() {
        while (!children.IsEmpty())
            delete children.RemoveHead();
        return false;
    };
    const int count = children.GetCount();
    bool anyInner = false;
    for (ListPosition p = children.GetHeadPosition(); p;)
        if (static_cast<BSubpage*>(children.GetNextValue(p))->children.GetCount() > 1)
            anyInner = true;
    // Three or more columns that were not divided further are refused when the segments fill less
    // than a quarter of the node. A node of 500 by 400 needs at least 50000 of segment area.
    if (count >= 3 && !anyInner && RectArea(*this) * 0.25f > total)
        return refuse();
    if (count == 2) {
        const BSubpage* l = static_cast<BSubpage*>(children.GetHead());
        const BSubpage* r = static_cast<BSubpage*>(children.GetTail());
        if (l->children.IsEmpty() && r->children.IsEmpty() && SpanX(*l) > SpanX(*r) * 1.5f) {
            // The extremes start crossed, so a left part without text segments yields the node's
            // own middle in the test below.
            float mn = right, mx = left;
            for (ListPosition p = l->textSegments.GetHeadPosition(); p;) {
                const BSegment* s = Seg(l->textSegments.GetNextValue(p));
                mn = std::min(mn, s->left);
                mx = std::max(mx, s->right);
            }
            // Refuses when the text of a wide left part sits right of the middle between its left
            // side and the gap's centre. With parts 0 to 300 and 340 to 440 that middle is 160:
            // text from 100 to 300 centres at 200 and is refused, text from 0 to 300 centres at
            // 150 and passes.
            if (((l->right + r->left) * 0.5f + l->left) * 0.5f < (mx + mn) * 0.5f)
                return refuse();
        }
    }
    return true;
}

// Unlike MakeColumns this has no refusal, so callers must be sure of the strips. The header and
// footer permissions go to each row alike, and topLevel is handed on, whereas columns get false.
void BSubpage::MakeRows(CEDOCObList& strips, const CEDOCObList& textSegs, const CEDOCObList& structSegs,
                        CEDOCPage& page, const CEDOCObList&, float areaHeight, bool topLevel, bool headerAllowed,
                        bool footerAllowed, const CEDOCRect& areaRect)
{
    CEDOCObList sorted(10);
    SortBySide(strips, sorted, 2);
    float from = top;
    float areaTop = areaRect.top;
    auto makeChild = [&](float to, float areaBottom) {
        auto* child = new BSubpage(this);
        child->Set(left, from, right, to);
        CEDOCObList childText(10), childStruct(10);
        SegmentsIn(*child, textSegs, childText);
        SegmentsIn(*child, structSegs, childStruct);
        CEDOCRect childArea = areaRect;
        childArea.top = areaTop;
        childArea.bottom = areaBottom;
        children.AddTail(child);
        child->tableHalf = tableHalf;
        child->segmentMemo = segmentMemo;
        child->columnMemo = columnMemo;
        child->stripSearch = stripSearch;
        child->Subdivide(childText, childStruct, page, areaHeight, headerAllowed, footerAllowed, childArea, topLevel,
                         false);
        child->segmentMemo = nullptr;
        child->columnMemo = nullptr;
        child->stripSearch = nullptr;
        // Subdivide has shrunk the child by now, so this is the lower edge of its content and the
        // next area takes in the strip between.
        areaTop = child->bottom;
    };
    // The strips are walked from the tail because from starts at the node's top and has to move
    // down.
    for (ListPosition p = sorted.GetTailPosition(); p;) {
        const CEDOCConstruct* s = Strip(sorted.GetPrev(p));
        makeChild(s->top, s->bottom);
        from = s->bottom;
    }
    makeChild(bottom, areaRect.bottom);
}
