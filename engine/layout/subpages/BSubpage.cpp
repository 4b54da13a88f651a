#include "engine/layout/subpages/BSubpage.h"

#include "engine/layout/lines/ParagraphJoin.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/toolbox/BRectGenerator.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace {

BSubpage* AsSubpage(CEDOCObject* object)
{
    return static_cast<BSubpage*>(object);
}


CEDOCConstruct* AsRect(CEDOCObject* object)
{
    return static_cast<CEDOCConstruct*>(static_cast<BSegment*>(object));
}

bool IsZeroRect(const CEDOCRect& r)
{
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// Replaces the element at `at` by the elements of `replacement`, in order.
void SpliceInPlace(CEDOCObList& list, ListPosition at, CEDOCObList& replacement)
{
    for (ListPosition p = replacement.GetHeadPosition(); p;)
        list.InsertBefore(at, replacement.GetNextValue(p));
    list.RemoveAt(at);
    replacement.RemoveAll();
}

} // namespace

BSubpage::BSubpage(BSubpage* parentNode) : parent(parentNode)
{
}

BSubpage::~BSubpage()
{
    while (!children.IsEmpty())
        delete children.RemoveHead();
}

int BSubpage::GetCutDirection() const
{
    const int count = children.GetCount();
    if (count == 0)
        return 0;
    if (count == 1)
        return 1;
    ListPosition p = children.GetHeadPosition();
    const BSubpage* previous = AsSubpage(children.GetNextValue(p));
    while (p) {
        const BSubpage* next = AsSubpage(children.GetNextValue(p));
        if (next->top > previous->bottom && previous->bottom - next->top < next->left - previous->right)
            return 0;
        previous = next;
    }
    return 1;
}

void BSubpage::Normalize(bool recurse)
{
    if (recurse)
        for (ListPosition p = children.GetHeadPosition(); p;)
            AsSubpage(children.GetNextValue(p))->Normalize(true);

    for (ListPosition p = children.GetHeadPosition(); p;) {
        ListPosition at = p;
        BSubpage* child = AsSubpage(children.GetNextValue(p));
        if (child->children.IsEmpty() || child->GetCutDirection() != GetCutDirection())
            continue;
        SpliceInPlace(children, at, child->children);
        delete child;
    }

    if (GetCutDirection() == 1) {
        ListPosition p = children.GetHeadPosition();
        BSubpage* previous = p ? AsSubpage(children.GetNextValue(p)) : nullptr;
        while (p) {
            ListPosition at = p;
            BSubpage* next = AsSubpage(children.GetNextValue(p));
            if (previous->children.IsEmpty() && next->children.IsEmpty() && !previous->fixed && !next->fixed) {
                children.RemoveAt(at);
                previous->bottom = next->bottom;
                previous->left = std::min(previous->left, next->left);
                previous->right = std::max(previous->right, next->right);
                previous->structSegments.AddTailList(next->structSegments);
                previous->textSegments.AddTailList(next->textSegments);
                next->structSegments.RemoveAll();
                next->textSegments.RemoveAll();
                delete next;
            } else {
                previous = next;
            }
        }
    }

    if (children.GetCount() == 1) {
        BSubpage* only = AsSubpage(children.RemoveHead());
        structSegments.AddTailList(only->structSegments);
        textSegments.AddTailList(only->textSegments);
        children.AddTailList(only->children);
        only->structSegments.RemoveAll();
        only->textSegments.RemoveAll();
        only->children.RemoveAll();
        delete only;
    }
}

void BSubpage::SetParents()
{
    for (ListPosition p = children.GetHeadPosition(); p;) {
        BSubpage* child = AsSubpage(children.GetNextValue(p));
        child->parent = this;
        child->SetParents();
    }
}

int BSubpage::DistributeObjects(CEDOCObList& objects, const CEDOCRect& band)
{
    if (children.IsEmpty()) {
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            ListPosition at = p;
            CEDOCObject* object = objects.GetNextValue(p);
            const CEDOCConstruct* o = static_cast<const CEDOCConstruct*>(object);
            if (OverlapsMoreThan(*o, 0.25f) && band.Contains(*o)) {
                objects.RemoveAt(at);
                assignedObjects.AddTail(object);
            }
        }
        return 0;
    }
    const int direction = GetCutDirection();
    CEDOCRect working = band;
    for (ListPosition p = children.GetHeadPosition(); p;) {
        BSubpage* child = AsSubpage(children.GetNextValue(p));
        if (p) {
            const BSubpage* sibling = AsSubpage(children.GetAtValue(p));
            if (direction == 0)
                working.right = sibling->left;
            else
                working.bottom = sibling->top;
        } else if (direction == 0) {
            working.right = band.right;
        } else {
            working.bottom = band.bottom;
        }
        child->DistributeObjects(objects, working);
        if (direction == 0)
            working.left = child->right;
        else
            working.top = child->bottom;
    }
    return 0;
}

void BSubpage::CollectAssignedObjects(CEDOCObList& output)
{
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->CollectAssignedObjects(output);
    output.AddTailList(assignedObjects);
    assignedObjects.RemoveAll();
}

void BSubpage::CollectObjects(CEDOCObList& output) const
{
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->CollectObjects(output);
    for (const CEDOCObList* list : {&textSegments, &structSegments, &orderedSegments})
        for (ListPosition p = list->GetHeadPosition(); p;)
            static_cast<const BSegment*>(list->GetNextValue(p))->CollectObjectsByType(&output, nullptr, nullptr, &output);
}

void BSubpage::CollectTextSegments(CEDOCObList& output) const
{
    output.AddTailList(textSegments);
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->CollectTextSegments(output);
}

void BSubpage::CollectStructureSegments(CEDOCObList& output) const
{
    output.AddTailList(structSegments);
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->CollectStructureSegments(output);
}

void BSubpage::ReleaseSegments()
{
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->ReleaseSegments();
    while (!textSegments.IsEmpty())
        delete textSegments.RemoveHead();
    while (!structSegments.IsEmpty())
        delete structSegments.RemoveHead();
    // Ordered segments are a view of the two lists above.
    orderedSegments.RemoveAll();
}

BSubpage* BSubpage::TakeContent()
{
    auto* node = new BSubpage(parent);
    node->CEDOCRect::operator=(*this);
    node->children.AddTailList(children);
    node->textSegments.AddTailList(textSegments);
    node->structSegments.AddTailList(structSegments);
    children.RemoveAll();
    textSegments.RemoveAll();
    structSegments.RemoveAll();
    return node;
}

void BSubpage::RecomputeBounds()
{
    bool first = true;
    for (const CEDOCObList* list : {&textSegments, &structSegments, &children, &orderedSegments}) {
        for (ListPosition p = list->GetHeadPosition(); p;) {
            CEDOCObject* element = list->GetNextValue(p);
            const CEDOCRect& r = list == &children ? static_cast<const CEDOCRect&>(*AsSubpage(element))
                                                   : static_cast<const CEDOCRect&>(*AsRect(element));
            if (first)
                CEDOCRect::operator=(r);
            else
                UnionWith(r);
            first = false;
        }
    }
    if (first)
        SetEmpty();
}

BSubpage* BSubpage::SplitOffBelow(float y, CEDOCPage& page)
{
    auto* below = new BSubpage(parent);
    for (ListPosition p = children.GetHeadPosition(); p;) {
        ListPosition at = p;
        BSubpage* child = AsSubpage(children.GetNextValue(p));
        if (child->bottom >= y)
            continue;
        if (child->top <= y) {
            children.RemoveAt(at);
            below->children.AddTail(child);
            continue;
        }
        BSubpage* lower = child->SplitOffBelow(y, page);
        if (IsZeroRect(*lower))
            delete lower;
        else
            below->children.AddTail(lower);
        if (IsZeroRect(*child)) {
            children.RemoveAt(at);
            delete child;
        }
    }
    for (ListPosition p = textSegments.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* segment = static_cast<BTextSegment*>(textSegments.GetNextValue(p));
        if (segment->bottom >= y)
            continue;
        if (segment->top <= y) {
            textSegments.RemoveAt(at);
            below->textSegments.AddTail(segment);
            continue;
        }
        BTextSegment* lower = segment->SplitAtEdge(3, y, page);
        if (lower && lower->GetObjectCount() == 0)
            delete lower;
        else if (lower)
            below->textSegments.AddTail(lower);
        if (segment->GetObjectCount() == 0) {
            textSegments.RemoveAt(at);
            delete segment;
        }
    }
    for (ListPosition p = structSegments.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* segment = static_cast<BStructSegment*>(structSegments.GetNextValue(p));
        if (segment->bottom >= y)
            continue;
        if (segment->top <= y) {
            structSegments.RemoveAt(at);
            below->structSegments.AddTail(segment);
            continue;
        }
        BStructSegment* lower = segment->SplitAtY(y, page);
        if (lower && lower->GetObjectCount() == 0)
            delete lower;
        else if (lower)
            below->structSegments.AddTail(lower);
        if (segment->GetObjectCount() == 0) {
            structSegments.RemoveAt(at);
            delete segment;
        }
    }
    RecomputeBounds();
    below->RecomputeBounds();
    if (below->top > bottom) {
        const float middle = (below->top + bottom) / 2;
        bottom = middle;
        below->top = middle;
    }
    return below;
}

void BSubpage::SplitAtY(float y, CEDOCPage& page)
{
    BSubpage* above = TakeContent();
    BSubpage* below = above->SplitOffBelow(y, page);
    children.AddTail(above);
    children.AddTail(below);
}

void BSubpage::SplitAtX(float x)
{
    auto* leftNode = new BSubpage(this);
    auto* rightNode = new BSubpage(this);
    auto share = [x](CEDOCObList& from, CEDOCObList& toLeft, CEDOCObList& toRight, bool nodes) {
        while (!from.IsEmpty()) {
            CEDOCObject* element = from.RemoveHead();
            const float left = nodes ? AsSubpage(element)->left : AsRect(element)->left;
            (left >= x ? toRight : toLeft).AddTail(element);
        }
    };
    share(textSegments, leftNode->textSegments, rightNode->textSegments, false);
    share(structSegments, leftNode->structSegments, rightNode->structSegments, false);
    share(children, leftNode->children, rightNode->children, true);
    leftNode->RecomputeBounds();
    rightNode->RecomputeBounds();
    children.AddTail(leftNode);
    children.AddTail(rightNode);
}

void BSubpage::FlattenRows()
{
    for (ListPosition p = children.GetHeadPosition(); p;) {
        ListPosition at = p;
        BSubpage* child = AsSubpage(children.GetNextValue(p));
        if (child->children.IsEmpty() || child->GetCutDirection() != 1)
            continue;
        SpliceInPlace(children, at, child->children);
        delete child;
    }
    if (children.GetCount() == 1) {
        BSubpage* only = AsSubpage(children.RemoveHead());
        only->CollectStructureSegments(structSegments);
        only->CollectTextSegments(textSegments);
        delete only; // the segments it held are this node's now; its lists never own them
    }
}

void BSubpage::RefineByGutters(CEDOCPage& page)
{
    SplitLeavesAtGutters(page);
    AlignRowsAcrossColumns(page);
}

bool BSubpage::SplitLeafAtGutter(CEDOCPage& page)
{
    CEDOCObList segments(10);
    segments.AddTailList(textSegments);
    segments.AddTailList(structSegments);
    CEDOCObList obstacles(10);
    for (ListPosition p = segments.GetHeadPosition(); p;)
        obstacles.AddTail(AsRect(segments.GetNextValue(p)));
    CEDOCObList white(10);
    BRectGenerator generator;
    const CEDOCRect area = *this;
    generator.SetResultNeighbours(false);
    generator.SetNeighbourLinks(false);
    generator.GenerateWhiteRects(&obstacles, &white, &area);

    CEDOCObList gutters(10);
    for (ListPosition p = white.GetHeadPosition(); p;) {
        auto* w = static_cast<CEDOCConstruct*>(white.GetNextValue(p));
        bool keep = left < w->left && w->right < right;
        bool found = false;
        for (ListPosition a = segments.GetHeadPosition(); keep && a && !found;) {
            const CEDOCConstruct* A = AsRect(segments.GetNextValue(a));
            if (!(A->right <= w->left && w->bottom < A->top && A->bottom < w->top))
                continue;
            for (ListPosition b = segments.GetHeadPosition(); b && !found;) {
                const CEDOCConstruct* B = AsRect(segments.GetNextValue(b));
                found = w->right <= B->left && w->bottom < B->top && B->bottom < w->top && B->bottom < A->top &&
                        A->bottom < B->top;
            }
        }
        if (keep && found)
            gutters.AddTail(w);
    }
    CEDOCObList ordered(10);
    SortByHeight(gutters, ordered);

    bool split = false;
    for (ListPosition p = ordered.GetHeadPosition(); p && !split;) {
        const CEDOCConstruct* w = static_cast<const CEDOCConstruct*>(ordered.GetNextValue(p));
        const bool reachesTop = top <= w->top;
        if (reachesTop && w->bottom <= bottom) {
            SplitAtX(w->left);
            split = true;
            continue;
        }
        float lo = reachesTop ? w->bottom : bottom;
        float hi = reachesTop ? top : w->top;
        auto lowerHi = [&] {
            for (ListPosition s = segments.GetHeadPosition(); s;) {
                const CEDOCConstruct* S = AsRect(segments.GetNextValue(s));
                if (S->top > lo && S->bottom < hi && S->bottom >= lo)
                    hi = S->bottom;
            }
        };
        auto raiseLo = [&] {
            for (ListPosition s = segments.GetHeadPosition(); s;) {
                const CEDOCConstruct* S = AsRect(segments.GetNextValue(s));
                if (S->top > lo && S->bottom < hi && S->top <= hi)
                    lo = S->top;
            }
        };
        if (reachesTop) {
            lowerHi();
            raiseLo();
            if (bottom < lo && lo < top) {
                SplitAtY(lo, page);
                split = true;
            }
        } else {
            raiseLo();
            lowerHi();
            if (bottom < hi && hi < top) {
                SplitAtY(hi, page);
                split = true;
            }
        }
    }
    while (!white.IsEmpty())
        delete white.RemoveHead();
    return split;
}

void BSubpage::SplitLeavesAtGutters(CEDOCPage& page)
{
    if (children.IsEmpty())
        SplitLeafAtGutter(page);
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->SplitLeavesAtGutters(page);
}

namespace {

// Whether a text segment of the subtree has lines both above and below y.
bool CrossesParagraph(const BSubpage& node, float y)
{
    CEDOCObList texts(10);
    node.CollectTextSegments(texts);
    for (ListPosition p = texts.GetHeadPosition(); p;) {
        const auto* text = static_cast<const BTextSegment*>(static_cast<const BSegment*>(texts.GetNextValue(p)));
        if (text->top > y && text->bottom < y && text->lineCount > 1)
            return true;
    }
    return false;
}

} // namespace

void BSubpage::AlignRowsAcrossColumns(CEDOCPage& page)
{
    for (;;) {
        for (ListPosition p = children.GetHeadPosition(); p;)
            AsSubpage(children.GetNextValue(p))->AlignRowsAcrossColumns(page);
        if (children.IsEmpty())
            return;
        Normalize(false);
        if (GetCutDirection() == 1)
            return;
        BSubpage* stacked = nullptr;
        for (ListPosition p = children.GetHeadPosition(); p && !stacked;) {
            BSubpage* child = AsSubpage(children.GetNextValue(p));
            if (child->GetCutDirection() == 1 && child->children.GetCount() > 1)
                stacked = child;
        }
        if (!stacked)
            return;
        ListPosition second = stacked->children.GetHeadPosition();
        float hi = AsSubpage(stacked->children.GetNext(second))->bottom;
        float lo = AsSubpage(stacked->children.GetAtValue(second))->top;
        CEDOCObList segments(10);
        CollectTextSegments(segments);
        CollectStructureSegments(segments);
        for (ListPosition p = segments.GetHeadPosition(); p;) {
            const CEDOCConstruct* s = AsRect(segments.GetNextValue(p));
            if (lo <= s->bottom && s->bottom < hi)
                hi = s->bottom;
            if (lo < s->top && s->top <= hi)
                lo = s->top;
        }
        // A paragraph beside the stack that runs on across the line would be read in two
        // pieces, with the other columns' rows between them: the columns are left whole.
        if (CrossesParagraph(*this, lo))
            return;
        BSubpage* above = TakeContent();
        BSubpage* below = above->SplitOffBelow(lo, page);
        for (BSubpage* part : {above, below}) {
            if (IsZeroRect(*part))
                delete part;
            else
                children.AddTail(part);
        }
        if (children.GetCount() <= 1)
            return;
    }
}

namespace {

// The lowest segment of a leaf when it is a graphic region, else null.
const BSegment* GraphicAtTheFoot(const BSubpage& leaf)
{
    const BSegment* lowest = nullptr;
    for (const CEDOCObList* list : {&leaf.textSegments, &leaf.structSegments})
        for (ListPosition p = list->GetHeadPosition(); p;) {
            const auto* segment = static_cast<const BSegment*>(list->GetNextValue(p));
            if (!lowest || segment->bottom < lowest->bottom)
                lowest = segment;
        }
    const auto* graphic = dynamic_cast<const BStructSegment*>(lowest);
    return graphic && graphic->graphicRegion ? graphic : nullptr;
}

// The one line of text a leaf holds, or null.
const BTextSegment* SingleLine(const BSubpage& leaf)
{
    if (!leaf.children.IsEmpty() || leaf.fixed || !leaf.structSegments.IsEmpty() ||
        leaf.textSegments.GetCount() != 1)
        return nullptr;
    const auto* text = static_cast<const BTextSegment*>(static_cast<const BSegment*>(leaf.textSegments.GetHead()));
    return text->lines.GetCount() == 1 ? text : nullptr;
}

} // namespace

namespace {

// The column of `columns` under which a line of text lies, when it lies under one column
// only and close under a graphic region at that column's foot; else null.
BSubpage* FigureColumnAbove(BSubpage& columns, const BTextSegment& line)
{
    if (columns.children.IsEmpty() && !columns.fixed) {
        // A leaf not yet cut into its columns: the line lies under the graphic at its foot,
        // clear of the text set beside the graphic.
        const BSegment* graphic = GraphicAtTheFoot(columns);
        const float middle = (line.left + line.right) / 2;
        if (!graphic || middle < graphic->left || middle > graphic->right || !(line.top < graphic->bottom) ||
            graphic->bottom - line.top > 0.5f * (graphic->top - graphic->bottom))
            return nullptr;
        for (const CEDOCObList* list : {&columns.textSegments, &columns.structSegments})
            for (ListPosition p = list->GetHeadPosition(); p;) {
                const auto* segment = static_cast<const BSegment*>(list->GetNextValue(p));
                if (segment != graphic && segment->bottom < graphic->top &&
                    std::min(segment->right, line.right) > std::max(segment->left, line.left))
                    return nullptr;
            }
        return &columns;
    }
    if (columns.children.GetCount() < 2 || columns.GetCutDirection() != 0)
        return nullptr;
    BSubpage* column = nullptr;
    for (ListPosition q = columns.children.GetHeadPosition(); q;) {
        auto* child = static_cast<BSubpage*>(columns.children.GetNextValue(q));
        if (std::min(child->right, line.right) > std::max(child->left, line.left)) {
            if (column)
                return nullptr;
            column = child;
        }
    }
    const BSegment* graphic = column && column->children.IsEmpty() ? GraphicAtTheFoot(*column) : nullptr;
    if (!graphic || !(line.top < graphic->bottom) ||
        graphic->bottom - line.top > 0.5f * (graphic->top - graphic->bottom))
        return nullptr;
    return column;
}

} // namespace

void BSubpage::TuckCaptionsUnderGraphics()
{
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->TuckCaptionsUnderGraphics();
    if (GetCutDirection() != 1)
        return;
    ListPosition p = children.GetHeadPosition();
    BSubpage* above = p ? AsSubpage(children.GetNextValue(p)) : nullptr;
    while (p) {
        const ListPosition at = p;
        BSubpage* row = AsSubpage(children.GetNextValue(p));
        // A caption set under its figure by more than the gap between the page's rows stays
        // with the figure, not after the text beside it: alone in its row, or at the head of
        // a column of the next row, set closer to the figure than to the text under it.
        if (const BTextSegment* line = SingleLine(*row)) {
            if (BSubpage* column = FigureColumnAbove(*above, *line)) {
                children.RemoveAt(at);
                column->textSegments.AddTailList(row->textSegments);
                row->textSegments.RemoveAll();
                ExtendRect(*column, row->left, row->right, row->top, row->bottom);
                ExtendRect(*above, row->left, row->right, row->top, row->bottom);
                delete row;
                continue;
            }
        } else if (row->GetCutDirection() == 0) {
            for (ListPosition q = row->children.GetHeadPosition(); q;) {
                BSubpage* leaf = AsSubpage(row->children.GetNextValue(q));
                if (!leaf->children.IsEmpty() || leaf->fixed || leaf->textSegments.GetCount() < 2)
                    continue;
                ListPosition headAt = nullptr;
                BTextSegment* head = nullptr;
                float nextTop = -std::numeric_limits<float>::infinity();
                for (ListPosition r = leaf->textSegments.GetHeadPosition(); r;) {
                    const ListPosition segmentAt = r;
                    auto* text = static_cast<BTextSegment*>(static_cast<BSegment*>(leaf->textSegments.GetNextValue(r)));
                    if (!head || text->top > head->top) {
                        if (head)
                            nextTop = std::max(nextTop, head->top);
                        head = text;
                        headAt = segmentAt;
                    } else {
                        nextTop = std::max(nextTop, text->top);
                    }
                }
                for (ListPosition r = leaf->structSegments.GetHeadPosition(); r;)
                    nextTop = std::max(nextTop, static_cast<BSegment*>(leaf->structSegments.GetNextValue(r))->top);
                if (head->lines.GetCount() != 1 || !(nextTop < head->bottom))
                    continue;
                BSubpage* column = FigureColumnAbove(*above, *head);
                if (!column || !(column->bottom - head->top < head->bottom - nextTop))
                    continue;
                leaf->textSegments.RemoveAt(headAt);
                column->textSegments.AddTail(head);
                ExtendRect(*column, head->left, head->right, head->top, head->bottom);
                ExtendRect(*above, head->left, head->right, head->top, head->bottom);
                leaf->top = nextTop;
                break;
            }
        }
        above = row;
    }
}

namespace {

// The text segment of a subtree that ends lowest (`lowest`) or starts highest; null for none.
const BTextSegment* EdgeText(const BSubpage& node, bool lowest)
{
    CEDOCObList texts(10);
    node.CollectTextSegments(texts);
    const BTextSegment* edge = nullptr;
    for (ListPosition p = texts.GetHeadPosition(); p;) {
        const auto* text = static_cast<const BTextSegment*>(static_cast<const BSegment*>(texts.GetNextValue(p)));
        if (text->lines.IsEmpty())
            continue;
        if (!edge || (lowest ? text->bottom < edge->bottom : text->top > edge->top))
            edge = text;
    }
    return edge;
}

// A line of running text: words, none of them a leader of dots, most of them of letters.
bool IsProseLine(const BHybridLine& line)
{
    int phrases = 0, words = 0;
    for (ListPosition p = line.objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(line.objects.GetNextValue(p));
        if (!phrase)
            continue;
        ++phrases;
        int letters = 0;
        bool other = false;
        for (int i = 0; i < phrase->text.GetLength(); ++i) {
            const char16_t unit = phrase->text.GetAt(i);
            if (IsAsciiLetter(unit) || unit >= 0x00C0)
                ++letters;
            else if (std::u16string_view(u".,;:!?'\"-()").find(unit) == std::u16string_view::npos)
                other = true;
        }
        if (letters == 0 && phrase->text.GetLength() > 0 && phrase->text.GetAt(0) == u'.')
            return false;
        words += letters >= 2 && !other;
    }
    return phrases >= 1 && 4 * words >= 3 * phrases;
}

const CEDOCPhrase* EdgePhrase(const BHybridLine& line, bool last)
{
    if (!IsProseLine(line))
        return nullptr;
    for (ListPosition p = last ? line.objects.GetTailPosition() : line.objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(last ? line.objects.GetPrev(p) : line.objects.GetNext(p));
        if (phrase && phrase->text.GetLength() > 0)
            return phrase;
    }
    return nullptr;
}

// Whether a piece holds running text: three lines or more of its paragraphs (its headings, lines
// of their own, left out), three in four of them prose.
bool HoldsRunningText(const BSubpage& piece)
{
    CEDOCObList texts(10);
    piece.CollectTextSegments(texts);
    int lines = 0, prose = 0;
    for (ListPosition p = texts.GetHeadPosition(); p;) {
        const auto* text = static_cast<const BTextSegment*>(static_cast<const BSegment*>(texts.GetNextValue(p)));
        if (text->lines.GetCount() < 2)
            continue;
        for (ListPosition q = text->lines.GetHeadPosition(); q;) {
            ++lines;
            prose += IsProseLine(*static_cast<const BHybridLine*>(text->lines.GetNextValue(q)));
        }
    }
    return lines >= 3 && 4 * prose >= 3 * lines;
}

// The text segment at a piece's edge, when it is a paragraph of several lines.
const BTextSegment* EdgeParagraph(const BSubpage& piece, bool lowest)
{
    const BTextSegment* text = EdgeText(piece, lowest);
    return text && text->lines.GetCount() >= 2 ? text : nullptr;
}

// 1 when the column's text ends mid-paragraph (its last line runs to the column's far edge and
// ends without a stop), -1 when it ends a paragraph, 0 when nothing tells.
int EndsMidParagraph(const BSubpage& column)
{
    const BTextSegment* text = EdgeParagraph(column, true);
    if (!text)
        return 0;
    const auto* line = static_cast<const BHybridLine*>(text->lines.GetTail());
    const CEDOCPhrase* phrase = EdgePhrase(*line, true);
    if (!phrase)
        return 0;
    const char16_t unit = phrase->text.GetAt(phrase->text.GetLength() - 1);
    if (std::u16string_view(u".!?:;\"\u201D)").find(unit) != std::u16string_view::npos)
        return -1;
    // Room for a word of five letters or more: the paragraph ended short.
    return phrase->right < column.right - 2.5f * phrase->size ? -1 : 1;
}

// Whether a heading opens the column: its top text is one line set larger than the text under it.
bool OpensWithHeading(const BSubpage& column)
{
    CEDOCObList texts(10);
    column.CollectTextSegments(texts);
    const BTextSegment *top = nullptr, *next = nullptr;
    for (ListPosition p = texts.GetHeadPosition(); p;) {
        const auto* text = static_cast<const BTextSegment*>(static_cast<const BSegment*>(texts.GetNextValue(p)));
        if (text->lines.IsEmpty())
            continue;
        if (!top || text->top > top->top) {
            next = top;
            top = text;
        } else if (!next || text->top > next->top) {
            next = text;
        }
    }
    return top && next && top->lines.GetCount() == 1 && top->maxFontSize > 1.1f * next->maxFontSize;
}

// 1 when the column's text starts by going on with a paragraph (a word in lower case), -1 when
// it starts one (a capital, or a heading in any script), 0 for a script without case or no text.
int StartsMidParagraph(const BSubpage& column)
{
    if (OpensWithHeading(column))
        return -1;
    const BTextSegment* text = EdgeParagraph(column, false);
    if (!text)
        return 0;
    const CEDOCPhrase* phrase = EdgePhrase(*static_cast<const BHybridLine*>(text->lines.GetHead()), false);
    if (!phrase)
        return 0;
    return -LetterCase(phrase->text.GetAt(0));
}

// Whether the column's top line, a line of words, starts in lower case: it goes on with text
// from elsewhere, however short its paragraph.
bool StartsInLowerCase(const BSubpage& column)
{
    const BTextSegment* text = EdgeText(column, false);
    if (!text)
        return false;
    const CEDOCPhrase* phrase = EdgePhrase(*static_cast<const BHybridLine*>(text->lines.GetHead()), false);
    if (!phrase)
        return false;
    return LetterCase(phrase->text.GetAt(0)) < 0;
}

// Whether the piece ends in a heading: its lowest text, under all else in it, is one short
// line of a few words in bold, opening with a capital or a number and ending without a stop or
// a label's colon. A heading goes on into the text set under it.
bool EndsInHeading(const BSubpage& piece)
{
    const BTextSegment* text = EdgeText(piece, true);
    if (!text || text->lines.GetCount() != 1)
        return false;
    CEDOCObList structures(10);
    piece.CollectStructureSegments(structures);
    for (ListPosition p = structures.GetHeadPosition(); p;)
        if (static_cast<const BSegment*>(structures.GetNextValue(p))->top < text->bottom)
            return false;
    const auto* line = static_cast<const BHybridLine*>(text->lines.GetHead());
    const CEDOCPhrase* first = nullptr;
    const CEDOCPhrase* last = nullptr;
    int phrases = 0;
    for (ListPosition p = line->objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(p));
        if (!phrase || phrase->text.GetLength() == 0)
            continue;
        first = first ? first : phrase;
        last = phrase;
        ++phrases;
        if (phrase->text.GetAt(phrase->text.GetLength() - 1) == u':')
            return false;
    }
    if (!first || phrases > 8 || last->right > piece.right - 2.5f * last->size || !AllPhrasesBold(line->objects))
        return false;
    const char16_t opening = first->text.GetAt(0);
    const char16_t closing = last->text.GetAt(last->text.GetLength() - 1);
    return (LetterCase(opening) > 0 || (opening >= u'0' && opening <= u'9')) && IsWordLetter(closing);
}

// How well text running from one column piece into the next fits: a paragraph going on into
// one that goes on, or ending before one that starts, fits; the other pairs do not.
int JoinFit(const BSubpage& from, const BSubpage& to)
{
    const int end = EndsMidParagraph(from), start = StartsMidParagraph(to);
    return end == 0 || start == 0 ? 0 : end == start ? 1 : -1;
}

// The pieces of a row of columns, in order; a piece that holds a block over a row of columns
// of its own (a block across the last columns only; under them with `blockUnder`) gives that
// block as `inset` and its columns as pieces. `containers` are the nodes left empty when the
// pieces move.
bool ColumnPieces(BSubpage& row, std::vector<BSubpage*>& pieces, BSubpage*& inset, std::size_t& insetBefore,
                  std::vector<BSubpage*>& containers, bool blockUnder = false)
{
    if (row.children.GetCount() < 2 || row.GetCutDirection() != 0)
        return false;
    for (ListPosition p = row.children.GetHeadPosition(); p;) {
        auto* child = static_cast<BSubpage*>(row.children.GetNextValue(p));
        if (child->children.GetCount() == 2 && child->GetCutDirection() == 1 && !inset) {
            auto* block = static_cast<BSubpage*>(blockUnder ? child->children.GetTail() : child->children.GetHead());
            auto* columns = static_cast<BSubpage*>(blockUnder ? child->children.GetHead() : child->children.GetTail());
            if (!block->children.IsEmpty() || block->fixed || columns->children.GetCount() < 2 ||
                columns->GetCutDirection() != 0)
                return false;
            inset = block;
            insetBefore = pieces.size();
            for (ListPosition q = columns->children.GetHeadPosition(); q;)
                pieces.push_back(static_cast<BSubpage*>(columns->children.GetNextValue(q)));
            containers.push_back(child);
            containers.push_back(columns);
            continue;
        }
        pieces.push_back(child);
    }
    return true;
}

// Pieces of the same columns, above and below, holding only running text and lists: a table's
// column or a formula's is none.
bool SameColumns(const std::vector<BSubpage*>& tops, const std::vector<BSubpage*>& feet)
{
    if (tops.size() < 2 || tops.size() != feet.size())
        return false;
    for (const std::vector<BSubpage*>* pieces : {&tops, &feet})
        for (const BSubpage* piece : *pieces) {
            CEDOCObList structures(10);
            piece->CollectStructureSegments(structures);
            for (ListPosition p = structures.GetHeadPosition(); p;)
                if (static_cast<const BSegment*>(structures.GetNextValue(p))->GetKind() != 2)
                    return false;
        }
    for (std::size_t i = 0; i < tops.size(); ++i) {
        const BSubpage* a = tops[i];
        const BSubpage* b = feet[i];
        const float overlap = std::min(a->right, b->right) - std::max(a->left, b->left);
        if (overlap < 0.8f * std::min(a->right - a->left, b->right - b->left))
            return false;
    }
    return true;
}

// A drawn frame or shading around the box: a rectangle or outline, filled or stroked in a
// colour, not a clip.
const CEDOCPath* DrawnBoxAround(const CEDOCRect& box, const CEDOCObList& paths)
{
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const auto* path = dynamic_cast<const CEDOCPath*>(AsConstruct(paths.GetNextValue(p)));
        if (!path || (path->kind != CEDOCPath::kRectangle && path->kind != CEDOCPath::kFilledBox &&
                      path->kind != CEDOCPath::kGeneralPath))
            continue;
        if (path->paintFlags & (CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd))
            continue;
        const bool filled = (path->paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd)) &&
                            path->fillColor != 0xFFFFFF;
        const bool stroked = (path->paintFlags & CEDOCPath::kStroke) && path->strokeColor != 0xFFFFFF;
        if ((filled || stroked) && path->left <= box.left + 1 && path->right >= box.right - 1 &&
            path->top >= box.top - 1 && path->bottom <= box.bottom + 1)
            return path;
    }
    return nullptr;
}

// The columns after the first each sit in a box drawn around them, clear of the first column,
// and hold text or lists only: boxes set beside the body. `under` is what lies under the row:
// the body going on at the first column's left and reaching under the boxes.
bool BoxesBesideTheBody(const BSubpage& row, const BSubpage& first, const BSubpage& under, const CEDOCObList& paths)
{
    if (under.left > first.left + 2 || under.left < first.left - 2)
        return false;
    for (ListPosition p = row.children.GetHeadPosition(); p;) {
        const auto* column = static_cast<const BSubpage*>(row.children.GetNextValue(p));
        if (column == &first)
            continue;
        CEDOCObList structures(10);
        column->CollectStructureSegments(structures);
        for (ListPosition q = structures.GetHeadPosition(); q;)
            if (static_cast<const BSegment*>(structures.GetNextValue(q))->GetKind() != 2)
                return false;
        const CEDOCPath* box = DrawnBoxAround(*column, paths);
        if (!box || box->left < first.right || under.right < box->left)
            return false;
    }
    return true;
}

} // namespace

void BSubpage::ReadColumnsPastInsets(bool besideColumns)
{
    const bool row = children.GetCount() > 1 && GetCutDirection() == 0;
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->ReadColumnsPastInsets(row);
    if (GetCutDirection() != 1 || children.GetCount() < 2)
        return;
    for (ListPosition p = children.GetHeadPosition(); p;) {
        const ListPosition aboveAt = p;
        BSubpage* above = AsSubpage(children.GetNextValue(p));
        if (!p)
            break;
        // A block between the two rows, or over the last columns of the lower one.
        ListPosition insetAt = nullptr;
        BSubpage* inset = AsSubpage(children.GetAtValue(p));
        if (inset->children.IsEmpty() && !inset->fixed) {
            insetAt = p;
            children.GetNext(p);
            if (!p)
                break;
        } else {
            inset = nullptr;
        }
        const ListPosition belowAt = p;
        BSubpage* below = AsSubpage(children.GetAtValue(p));
        std::vector<BSubpage*> tops, feet, containers;
        BSubpage* innerInset = nullptr;
        std::size_t insetBefore = 0;
        // The block may also sit under the upper row's last columns, at the foot of that row.
        const bool pieces = ColumnPieces(*above, tops, innerInset, insetBefore, containers, true) &&
                            ColumnPieces(*below, feet, innerInset, insetBefore, containers) &&
                            !(inset && innerInset) && SameColumns(tops, feet);
        const bool insetAbove = innerInset && containers.size() == 2 && above->children.Find(containers.front());
        // A block across every column of the page (a figure between two runs of columns) ends
        // them; one beside which another column runs on is set into them.
        if (innerInset) {
            inset = innerInset;
            bool runsBeside = false;
            const float middle = (inset->top + inset->bottom) / 2;
            for (std::size_t i = 0; i < feet.size(); ++i)
                runsBeside = runsBeside || (insetAbove ? tops[i]->bottom < middle && above->children.Find(tops[i])
                                                       : feet[i]->top > middle && below->children.Find(feet[i]));
            if (!runsBeside)
                inset = nullptr;
        } else if (!besideColumns) {
            inset = nullptr;
        }
        // Rows of the same columns with nothing between them (each column's gap level with the
        // others') are weighed as well: a heading at the foot of an upper piece goes on into its
        // own column's lower piece, and scripts without case show their paragraphs' starts by
        // their headings.
        const bool touching = !insetAt && !innerInset;
        if (!pieces || (!inset && !touching) ||
            (inset && (inset->left < above->left - 1 || inset->right > above->right + 1))) {
            p = insetAt ? insetAt : belowAt;
            continue;
        }
        // Across the rows: each top into the next, the last top into the first foot, each foot
        // into the next. Down the columns: each top into its foot, each foot into the next top.
        const auto fromTop = [](const BSubpage& top, const BSubpage& next, bool ownColumn) {
            return EndsInHeading(top) ? (ownColumn ? 1 : -1) : JoinFit(top, next);
        };
        int across = fromTop(*tops.back(), *feet.front(), false), down = 0;
        for (std::size_t i = 0; i + 1 < tops.size(); ++i) {
            across += fromTop(*tops[i], *tops[i + 1], false) + JoinFit(*feet[i], *feet[i + 1]);
            down += JoinFit(*feet[i], *tops[i + 1]);
        }
        for (std::size_t i = 0; i < tops.size(); ++i)
            down += fromTop(*tops[i], *feet[i], true);
        // A block across some columns with another running on beside it is set into their
        // flow: where the pieces' edges fit either reading as well, the columns run past it.
        // Where nothing parts rows of running text and nothing tells, the columns are read down.
        bool prose = touching;
        for (std::size_t i = 0; prose && i < tops.size(); ++i)
            prose = HoldsRunningText(*tops[i]) && HoldsRunningText(*feet[i]);
        if (down < across || (down == across && !(inset && down > 0) && !prose)) {
            p = insetAt ? insetAt : belowAt;
            continue;
        }
        std::size_t first = innerInset ? insetBefore : 0;
        while (!innerInset && inset && first + 1 < tops.size() &&
               !(std::min(tops[first]->right, inset->right) > std::max(tops[first]->left, inset->left)))
            ++first;
        auto* columns = new BSubpage(this);
        columns->CEDOCRect::operator=(*above);
        ExtendRect(*columns, below->left, below->right, below->top, below->bottom);
        for (std::size_t i = 0; i < tops.size(); ++i) {
            auto* column = new BSubpage(columns);
            column->CEDOCRect::operator=(*tops[i]);
            ExtendRect(*column, feet[i]->left, feet[i]->right, feet[i]->top, feet[i]->bottom);
            tops[i]->parent = feet[i]->parent = column;
            column->children.AddTail(tops[i]);
            if (inset && i == first) {
                inset->parent = column;
                column->children.AddTail(inset);
            }
            column->children.AddTail(feet[i]);
            columns->children.AddTail(column);
        }
        for (BSubpage* emptied : containers)
            emptied->children.RemoveAll();
        above->children.RemoveAll();
        below->children.RemoveAll();
        children.GetAt(aboveAt) = columns;
        if (insetAt)
            children.RemoveAt(insetAt);
        p = belowAt;
        children.GetNext(p);
        children.RemoveAt(belowAt);
        // The emptied inner nodes sit inside `below`, which no longer owns them.
        for (BSubpage* emptied : containers)
            delete emptied;
        delete above;
        delete below;
    }
}

namespace {

// The leaf of a subtree that holds the text segment, with the segment's position; null for none.
BSubpage* LeafHolding(BSubpage& node, const CEDOCObject* segment, ListPosition& at)
{
    if (node.children.IsEmpty()) {
        at = node.textSegments.Find(const_cast<CEDOCObject*>(segment));
        return at ? &node : nullptr;
    }
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        if (BSubpage* leaf = LeafHolding(*AsSubpage(node.children.GetNextValue(p)), segment, at))
            return leaf;
    return nullptr;
}

} // namespace

void BSubpage::SetHeadingsIntoColumns()
{
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->SetHeadingsIntoColumns();
    if (GetCutDirection() != 1 || children.GetCount() < 2)
        return;
    for (ListPosition p = children.GetHeadPosition(); p;) {
        const ListPosition aboveAt = p;
        BSubpage* above = AsSubpage(children.GetNextValue(p));
        if (!p)
            break;
        BSubpage* row = AsSubpage(children.GetAtValue(p));
        if (row->children.GetCount() < 2 || row->GetCutDirection() != 0 || above->fixed)
            continue;
        CEDOCObList structures(10), texts(10);
        above->CollectStructureSegments(structures);
        above->CollectTextSegments(texts);
        if (!structures.IsEmpty() || texts.IsEmpty())
            continue;
        bool prose = true;
        for (ListPosition q = row->children.GetHeadPosition(); q && prose;)
            prose = HoldsRunningText(*AsSubpage(row->children.GetNextValue(q)));
        if (!prose)
            continue;
        // Each heading: one line within one column, close over its top; the text left above
        // lies wholly over the headings.
        std::vector<std::pair<BTextSegment*, BSubpage*>> headings;
        float lowestRest = std::numeric_limits<float>::max(), highestHeading = std::numeric_limits<float>::lowest();
        for (ListPosition q = texts.GetHeadPosition(); q;) {
            auto* text = static_cast<BTextSegment*>(static_cast<BSegment*>(texts.GetNextValue(q)));
            BSubpage* column = nullptr;
            if (text->lines.GetCount() == 1)
                for (ListPosition r = row->children.GetHeadPosition(); r && !column;) {
                    BSubpage* c = AsSubpage(row->children.GetNextValue(r));
                    // Set flush with the column's edge, as its lines start: a title centred
                    // over the page is no heading of one column.
                    const bool flush = std::fabs(text->left - c->left) <= 2 || std::fabs(text->right - c->right) <= 2;
                    if (flush && text->left >= c->left - 1 && text->right <= c->right + 1 &&
                        text->bottom - c->top < 2 * (text->top - text->bottom))
                        column = c;
                }
            for (const auto& taken : headings)
                column = taken.second == column ? nullptr : column;
            if (column) {
                headings.emplace_back(text, column);
                highestHeading = std::max(highestHeading, text->top);
            } else {
                lowestRest = std::min(lowestRest, text->bottom);
            }
        }
        // Two headings level with each other or more: one line alone over a column (a title as
        // wide as it) tells nothing.
        bool level = headings.size() >= 2;
        for (const auto& heading : headings)
            level = level && std::fabs(heading.first->bottom - headings.front().first->bottom) <
                                 0.5f * (headings.front().first->top - headings.front().first->bottom);
        if (!level || !(lowestRest > highestHeading))
            continue;
        for (const auto& [text, column] : headings) {
            ListPosition at = nullptr;
            BSubpage* leaf = LeafHolding(*above, text, at);
            if (!leaf)
                continue;
            leaf->textSegments.RemoveAt(at);
            auto* head = new BSubpage(nullptr);
            head->CopyFrom(*text);
            head->textSegments.AddTail(text);
            auto* stack = new BSubpage(row);
            stack->CEDOCRect::operator=(*column);
            ExtendRect(*stack, text->left, text->right, text->top, text->bottom);
            head->parent = column->parent = stack;
            stack->children.AddTail(head);
            stack->children.AddTail(column);
            row->children.GetAt(row->children.Find(column)) = stack;
            ExtendRect(*row, text->left, text->right, text->top, text->bottom);
        }
        // Nodes left empty go; the text left above keeps its place.
        above->Normalize(true);
        CEDOCObList left(10);
        above->CollectTextSegments(left);
        if (left.IsEmpty()) {
            children.RemoveAt(aboveAt);
            delete above;
        } else {
            above->RecomputeBounds();
        }
    }
}

void BSubpage::ReadShortColumnsOn(const CEDOCPage& page)
{
    for (ListPosition p = children.GetHeadPosition(); p;)
        AsSubpage(children.GetNextValue(p))->ReadShortColumnsOn(page);
    if (GetCutDirection() != 1 || children.GetCount() < 2)
        return;
    for (ListPosition p = children.GetHeadPosition(); p;) {
        BSubpage* row = AsSubpage(children.GetNextValue(p));
        if (!p)
            break;
        const ListPosition belowAt = p;
        BSubpage* below = AsSubpage(children.GetAtValue(p));
        if (row->children.GetCount() < 2 || row->GetCutDirection() != 0 || !below->children.IsEmpty() ||
            below->fixed || below->textSegments.IsEmpty())
            continue;
        BSubpage* first = AsSubpage(row->children.GetHead());
        ListPosition secondAt = row->children.GetHeadPosition();
        row->children.GetNext(secondAt);
        BSubpage* second = AsSubpage(row->children.GetAtValue(secondAt));
        BSubpage* last = AsSubpage(row->children.GetTail());
        // The first column's last paragraph runs on under the row, neither the second column nor
        // the row's end goes on from where the one before stops, and the second column starts
        // anew (a box set beside the body, the body running full width under it): the first
        // column and what lies under it are read before the other columns. Where the body's
        // paragraphs end at the box's foot the text tells nothing, but a frame or shading drawn
        // round the other columns does: they are boxes set aside, and the body reads on.
        // Runs on: goes on mid-paragraph, not merely ends one before a paragraph or heading starts.
        const bool runsOn = EndsMidParagraph(*first) > 0 && StartsMidParagraph(*below) > 0 &&
                            JoinFit(*last, *below) <= 0 && JoinFit(*first, *second) <= 0;
        const bool boxed = JoinFit(*first, *below) >= 0 && BoxesBesideTheBody(*row, *first, *below, page.paths);
        if ((runsOn || boxed) && !StartsInLowerCase(*second)) {
            auto* body = new BSubpage(nullptr);
            body->CEDOCRect::operator=(*first);
            ExtendRect(*body, below->left, below->right, below->top, below->bottom);
            first->parent = below->parent = body;
            body->children.AddTail(first);
            body->children.AddTail(below);
            auto* columns = new BSubpage(this);
            columns->CEDOCRect::operator=(*row);
            ExtendRect(*columns, body->left, body->right, body->top, body->bottom);
            body->parent = columns;
            columns->children.AddTail(body);
            row->children.RemoveHead();
            while (!row->children.IsEmpty()) {
                auto* column = AsSubpage(row->children.RemoveHead());
                column->parent = columns;
                columns->children.AddTail(column);
            }
            const ListPosition rowAt = children.Find(row);
            children.GetAt(rowAt) = columns;
            delete row;
            p = belowAt;
            children.GetNext(p);
            children.RemoveAt(belowAt);
            continue;
        }
        // The other columns end over the first one's foot, leaving room beside what lies under it.
        bool shorter = true;
        for (ListPosition q = row->children.GetHeadPosition(); q;) {
            const BSubpage* column = AsSubpage(row->children.GetNextValue(q));
            shorter = shorter && (column == first || column->bottom > first->bottom);
        }
        // A heading at the first column's foot goes on into the text under it, however far the
        // other columns reach.
        const bool headed = EndsInHeading(*first);
        if (!shorter && !headed)
            continue;
        // The head of the node below: its text under the first column only, over all else in it.
        const auto under = [&](const BSegment* s) { return s->left >= first->left - 1 && s->right <= first->right + 1; };
        float rest = std::numeric_limits<float>::lowest();
        for (const CEDOCObList* list : {&below->textSegments, &below->structSegments})
            for (ListPosition q = list->GetHeadPosition(); q;) {
                const BSegment* s = static_cast<const BSegment*>(list->GetNextValue(q));
                if (list == &below->textSegments && under(s))
                    continue;
                rest = std::max(rest, s->top);
            }
        auto* head = new BSubpage(this);
        for (ListPosition q = below->textSegments.GetHeadPosition(); q;) {
            auto* s = static_cast<BSegment*>(below->textSegments.GetNextValue(q));
            if (!under(s) || !(s->bottom > rest))
                continue;
            if (head->textSegments.IsEmpty())
                head->CopyFrom(*s);
            else
                ExtendRect(*head, s->left, s->right, s->top, s->bottom);
            head->textSegments.AddTail(s);
        }
        if (head->textSegments.IsEmpty()) {
            delete head;
            continue;
        }
        head->left = first->left;
        head->right = first->right;
        // Across: the first column into the second, the last into the head. Down: the first
        // column into the head, the head into the second, which must fit: a heading or a
        // whole paragraph under the first column alone tells nothing, unless the first column
        // ends in a heading over it.
        const int into = JoinFit(*head, *second);
        const int across = (headed ? -1 : JoinFit(*first, *second)) + JoinFit(*last, *head);
        const int down = (headed ? 1 : JoinFit(*first, *head)) + into;
        if ((into <= 0 && !headed) || down <= across) {
            head->textSegments.RemoveAll();
            delete head;
            continue;
        }
        for (ListPosition q = head->textSegments.GetHeadPosition(); q;)
            below->textSegments.RemoveAt(below->textSegments.Find(head->textSegments.GetNextValue(q)));
        auto* column = new BSubpage(row);
        column->CEDOCRect::operator=(*first);
        ExtendRect(*column, head->left, head->right, head->top, head->bottom);
        first->parent = head->parent = column;
        column->children.AddTail(first);
        column->children.AddTail(head);
        row->children.GetAt(row->children.GetHeadPosition()) = column;
        ExtendRect(*row, head->left, head->right, head->top, head->bottom);
        if (below->textSegments.IsEmpty() && below->structSegments.IsEmpty()) {
            p = belowAt;
            children.GetNext(p);
            children.RemoveAt(belowAt);
            delete below;
        } else {
            below->top = rest;
        }
    }
}
