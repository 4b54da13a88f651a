// Table detection: how many leading rows of a candidate table really form one table. The
// walk accepts rows from the top while they keep the alignment and column patterns of the
// rows above, and cuts before the first row that breaks them, stands clearly apart, or starts
// a new header.
#include "engine/layout/configuration/KeywordConfig.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/TablePatterns.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

std::vector<BCell*> CellsOf(const BRow* row)
{
    std::vector<BCell*> cells;
    ListPosition p;
    for (BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p))
        cells.push_back(cell);
    return cells;
}

const BCell* LeftmostCell(const BCell* cell)
{
    while (cell->mergedLeft)
        cell = cell->mergedLeft;
    return cell;
}

struct CellEdges {
    float l, r, tl, tr;
};

// The content edges of a merged run's last cell and its tolerances; false when it has no
// content at a positive x.
bool EdgesOf(const BCell* cell, CellEdges& edges)
{
    edges.l = cell->GetFirstObjectLeft(true, true);
    const CEDOCConstruct* rightmost = cell->GetRightmostObject(true, true);
    if (!(edges.l > 0) || !rightmost)
        return false;
    edges.r = rightmost->right;
    edges.tl = cell->GetFirstFontSize();
    edges.tr = cell->GetLastFontSize();
    return true;
}

bool Matches(const BAlignmentPattern& p, const CellEdges& e, float factor)
{
    switch (p.kind) {
    case BAlignmentPattern::kLeft:
        return std::fabs(p.position - e.l) < factor * e.tl;
    case BAlignmentPattern::kRight:
        return std::fabs(p.position - e.r) < factor * e.tr;
    default:
        return std::fabs(2 * p.position - e.l - e.r) < factor * (e.tl + e.tr);
    }
}

int PatternSlot(const BAlignmentPattern& p)
{
    return p.kind == BAlignmentPattern::kLeft ? 0 : p.kind == BAlignmentPattern::kRight ? 1 : 2;
}

// The alignment patterns of a table walk by kind and position. A table gains patterns with
// every row, and Matches (with factor 1) is a window on the position, so a cell looks only
// inside its windows. Every pattern a cell matches moves to the cell's edge, so patterns
// gather at a few positions: those of one kind and position match alike and move together,
// and are kept as one group. Patterns whose position is no finite number never match a cell
// with finite edges and wait aside; a cell whose edges are not all finite tests every pattern.
class PatternIndex {
public:
    void Add(BAlignmentPattern* p)
    {
        if (std::isfinite(p->position))
            bySlot_[PatternSlot(*p)][static_cast<double>(p->position)].push_back(p);
        else
            aside_.push_back(p);
    }

    // Moves every pattern that matches the cell's edges e (with factor 1) to its edge, counting
    // the hit, and sets matched[slot] for the kinds that matched.
    void MoveMatching(const std::vector<BAlignmentPattern*>& patterns, const CellEdges& e, bool matched[3])
    {
        const float centreTolerance = e.tl + e.tr;
        if (!std::isfinite(e.l) || !std::isfinite(e.r) || !std::isfinite(e.tl) || !std::isfinite(e.tr) ||
            !std::isfinite(centreTolerance)) {
            scratch_.clear();
            for (BAlignmentPattern* p : patterns)
                if (Matches(*p, e, 1.0f))
                    scratch_.push_back(p);
            for (BAlignmentPattern* p : scratch_) {
                Remove(p);
                Hit(p, e, matched);
                Add(p);
            }
            return;
        }
        // |fl(p - x)| < t needs |p - x| < 2t; the centre's sums round once more, by less
        // than the margin given.
        const double l = e.l, r = e.r;
        const double halfWidths[3] = {2.0 * e.tl, 2.0 * e.tr,
                                      static_cast<double>(centreTolerance) + 1e-5 * (std::fabs(l) + std::fabs(r))};
        const double centres[3] = {l, r, (l + r) / 2};
        const float tolerances[3] = {e.tl, e.tr, centreTolerance};
        for (int slot = 0; slot < 3; ++slot) {
            if (!(tolerances[slot] > 0))
                continue;
            ByPosition& map = bySlot_[slot];
            scratch_.clear();
            const auto end = map.upper_bound(centres[slot] + halfWidths[slot]);
            for (auto it = map.lower_bound(centres[slot] - halfWidths[slot]); it != end;) {
                if (Matches(*it->second.front(), e, 1.0f)) {
                    scratch_.insert(scratch_.end(), it->second.begin(), it->second.end());
                    it = map.erase(it);
                } else {
                    ++it;
                }
            }
            if (scratch_.empty())
                continue;
            for (BAlignmentPattern* p : scratch_)
                Hit(p, e, matched);
            // One kind moves to one place.
            const float position = scratch_.front()->position;
            if (std::isfinite(position)) {
                std::vector<BAlignmentPattern*>& group = map[static_cast<double>(position)];
                group.insert(group.end(), scratch_.begin(), scratch_.end());
            } else {
                aside_.insert(aside_.end(), scratch_.begin(), scratch_.end());
            }
        }
    }

private:
    static void Hit(BAlignmentPattern* p, const CellEdges& e, bool matched[3])
    {
        p->position = p->kind == BAlignmentPattern::kLeft    ? e.l
                      : p->kind == BAlignmentPattern::kRight ? e.r
                                                             : (e.l + e.r) / 2;
        ++p->runLength;
        ++p->hitCount;
        p->matchedInRow = 1;
        matched[PatternSlot(*p)] = true;
    }

    // Takes p out of its group (or out of those aside) at its present position.
    void Remove(BAlignmentPattern* p)
    {
        if (std::isfinite(p->position)) {
            ByPosition& map = bySlot_[PatternSlot(*p)];
            const auto found = map.find(static_cast<double>(p->position));
            if (found == map.end())
                return;
            std::vector<BAlignmentPattern*>& group = found->second;
            group.erase(std::find(group.begin(), group.end(), p));
            if (group.empty())
                map.erase(found);
        } else {
            aside_.erase(std::find(aside_.begin(), aside_.end(), p));
        }
    }

    using ByPosition = std::map<double, std::vector<BAlignmentPattern*>>;
    ByPosition bySlot_[3];
    std::vector<BAlignmentPattern*> aside_;
    std::vector<BAlignmentPattern*> scratch_;
};

void UpdateAlignmentPatterns(const BRow* row, std::vector<BAlignmentPattern*>& patterns, PatternIndex& index)
{
    const std::vector<BCell*> cells = CellsOf(row);
    auto add = [&](BAlignmentPattern* p) {
        patterns.push_back(p);
        index.Add(p);
    };
    for (const BCell* cell : cells) {
        CellEdges e;
        if (cell->mergedRight || !EdgesOf(cell, e))
            continue;
        bool matched[3] = {false, false, false};
        // Each match moves only its own pattern, so the order they are met in does not matter.
        index.MoveMatching(patterns, e, matched);
        if (!matched[1])
            add(new BAlignmentPattern(e.r, BAlignmentPattern::kRight));
        if (!matched[0] && LeftmostCell(cell) != cells.front())
            add(new BAlignmentPattern(e.l, BAlignmentPattern::kLeft));
        if (!matched[2])
            add(new BAlignmentPattern((e.l + e.r) / 2, BAlignmentPattern::kCentre));
    }
    for (BAlignmentPattern* p : patterns) {
        if (p->matchedInRow)
            p->matchedInRow = 0;
        else
            p->runLength = 0;
    }
}

template <class T>
struct Owned {
    std::vector<T*> items;
    ~Owned() { Clear(); }
    void Clear()
    {
        for (T* item : items)
            delete item;
        items.clear();
    }
};

float DominantPhraseSize(const BRow* row)
{
    const CEDOCPhrase* phrase = row->GetDominantPhrase();
    return phrase ? phrase->size : -1.0f;
}

bool HoldsDigit(const BRow* row)
{
    ListPosition p;
    for (const BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p)) {
        const CEDOCString text = cell->GetText(false, true);
        for (int i = 0; i < text.GetLength(); ++i)
            if (text.GetAt(i) >= u'0' && text.GetAt(i) <= u'9')
                return true;
    }
    return false;
}

// Whether a cell holds a word of two letters or more: an index's letter over its entries is
// part of the index, not a heading over it.
bool HoldsWord(const BRow* row)
{
    ListPosition p;
    for (const BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p)) {
        const CEDOCString text = cell->GetText(false, true);
        int letters = 0;
        for (int i = 0; i < text.GetLength(); ++i) {
            letters = std::iswalpha(static_cast<wint_t>(text.GetAt(i))) ? letters + 1 : 0;
            if (letters >= 2)
                return true;
        }
    }
    return false;
}

// The last row of one line and a word but no figures, set at least two points larger than every row under
// it and filling at most half as many cells as one of them (a header row set large fills most),
// with two rows or more under it: a heading over the table, not its first row. -1 when none.
int HeadingOverRows(const std::vector<BRow*>& list)
{
    float below = 0;
    int rowsBelow = 0, filledBelow = 0;
    for (int n = static_cast<int>(list.size()) - 1; n >= 0; --n) {
        const BRow* row = list[static_cast<size_t>(n)];
        if (row->IsBlank())
            continue;
        const float size = DominantPhraseSize(row);
        const float height = row->GetContentTop(false) - row->GetContentBottom(false);
        const int filled = row->CountFilledCells(false, 0);
        if (rowsBelow >= 2 && below > 0 && size >= below + 2.0f && height < 1.6f * size && 2 * filled <= filledBelow &&
            !HoldsDigit(row) && HoldsWord(row))
            return n;
        below = std::max(below, row->GetMaxFontSize());
        filledBelow = std::max(filledBelow, filled);
        ++rowsBelow;
    }
    return -1;
}

} // namespace

int CompareFontWeight(const CEDOCPhrase* a, const CEDOCPhrase* b)
{
    if (b->size > a->size)
        return -1;
    if (a->size > b->size)
        return 1;
    const bool boldA = a->font && (a->font->flags & CEDOCFont::kBold);
    const bool boldB = b->font && (b->font->flags & CEDOCFont::kBold);
    if (boldB && !boldA)
        return -1;
    if (boldA && !boldB)
        return 1;
    return 0;
}

void BTable::CutAt(int index, const CEDOCObList* gapObjects, bool spacingHint, int mode)
{
    while (rows.GetCount() > index && index >= 0)
        delete rows.RemoveTail();
    // The columns list cells of the rows just deleted.
    for (ListPosition p = columns.GetHeadPosition(); p;)
        static_cast<BColumn*>(columns.GetNextValue(p))->cells.RemoveAll();
    RebuildColumns(gapObjects, spacingHint, mode);
}

bool BTable::HasVerticalRuleAcross(const BRow* upper, const BRow* lower, const CEDOCObList* joiningLines) const
{
    if (!joiningLines)
        return false;
    const float a = upper->GetContentBottom(false), b = lower->GetContentTop(false);
    const float p = std::max(a, b), q = std::min(a, b);
    const float tableLeft = GetLeft(), tableRight = GetRight();
    for (ListPosition i = joiningLines->GetHeadPosition(); i;) {
        const CEDOCConstruct* line = AsConstruct(joiningLines->GetNextValue(i));
        if (line && line->left >= tableLeft && line->right <= tableRight && line->top > p && line->bottom < q)
            return true;
    }
    return false;
}

bool BTable::HasRuleInGap(const BRow* upper, const BRow* lower, const CEDOCObList* rulings) const
{
    if (!rulings || columns.IsEmpty())
        return false;
    const float b = static_cast<const BColumn*>(columns.GetHead())->GetContentRight(0, -1);
    const float c = static_cast<const BColumn*>(columns.GetTail())->GetContentLeft(0, -1);
    const float d = upper->GetContentBottom(false), e = lower->GetContentTop(false);
    for (ListPosition i = rulings->GetHeadPosition(); i;) {
        const CEDOCObject* object = rulings->GetNextValue(i);
        if (ObjectType(object) != kTypePath)
            continue;
        const auto* path = static_cast<const CEDOCPath*>(object);
        if (path->kind == 1) {
            if (path->left <= b && path->right >= c && path->top <= d && path->bottom >= e)
                return true;
            if (path->top > d && path->bottom < e && path->left >= b && path->right <= c)
                return false;
        } else if (path->kind == 4) {
            if (path->left <= b && path->right >= c &&
                ((path->top <= d && path->top >= e) || (path->bottom <= d && path->bottom >= e)))
                return true;
        }
    }
    return false;
}

bool BTable::HasRowHeaderColumnBelow(int index) const
{
    if (index <= 0)
        return false;
    int above = 0;
    float lb = -1;
    bool anyObject = false;
    int n = 0;
    ListPosition p = rows.GetHeadPosition();
    for (; p && n < index; ++n) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        above = std::max(above, row->CountFilledCells(false, 0));
        const float first = row->GetFirstContentLeft();
        if (first >= 0) {
            anyObject = true;
            if (lb < 0 || first < lb)
                lb = first;
        }
    }
    if (!anyObject || !p)
        return false;
    int below = 0;
    bool leftOfBlock = false;
    for (int k = 0; p && k < 5; ++k) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        const int count = row->CountFilledCells(true, lb);
        below = std::max(below, count);
        if (count <= 0)
            continue;
        for (const BCell* cell : CellsOf(row))
            if (!cell->mergedLeft && !cell->IsBlank()) {
                const float right = cell->GetContentRight();
                if (right >= 0 && right <= lb)
                    leftOfBlock = true;
            }
    }
    return leftOfBlock && below == above;
}

bool BRow::IsFinancialHeader(const KeywordConfig& config) const
{
    if (!config.HasFinancialHeaders())
        return false;
    std::vector<std::u16string> texts;
    bool first = true;
    ListPosition p;
    for (const BCell* cell = FirstCell(p); cell; cell = NextCell(p)) {
        if (first) {
            first = false;
            continue;
        }
        if (cell->mergedLeft)
            continue;
        const CEDOCString text = cell->GetText(true, false);
        if (text.GetLength() > 0)
            texts.emplace_back(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
    }
    return !texts.empty() && config.IsFinancialHeaderRow(texts);
}

void BRow::UpdateColumnPatterns(std::vector<BColumnPattern*>& patterns) const
{
    std::vector<BColumnPattern*> work;
    work.swap(patterns);
    size_t head = 0;
    const std::vector<BCell*> cells = CellsOf(this);
    const int count = static_cast<int>(cells.size());
    int previousLast = 0;
    for (int i = 1; i <= count; ++i) {
        const BCell* cell = cells[static_cast<size_t>(i - 1)];
        if (cell->mergedLeft || cell->IsEmpty(true, true))
            continue;
        int first = i, last = i;
        for (const BCell* c = cell->mergedRight; c && last < count; c = c->mergedRight)
            ++last;
        int ceiling = last;
        while (ceiling < count && cells[static_cast<size_t>(ceiling)]->IsEmpty(true, true) &&
               !cells[static_cast<size_t>(ceiling)]->mergedLeft)
            ++ceiling;
        int floor = previousLast + 1;
        int spanFirst = first, spanLast = last;
        int taken = 0;
        while (head < work.size()) {
            BColumnPattern* old = work[head];
            const int side = old->CompareSpan(first, last);
            if (side == 1)
                break;
            ++head;
            if (side == 0 && old->Accepts(floor, first, last, ceiling)) {
                old->NarrowSpan(first, last, floor, spanFirst, spanLast, ceiling);
                taken = old->rowCount;
            }
            delete old;
            if (side == 0)
                break;
        }
        patterns.push_back(new BColumnPattern(first, last, floor, spanFirst, spanLast, ceiling, taken + 1));
        previousLast = last;
        i = std::max(i, last);
    }
    for (; head < work.size(); ++head)
        delete work[head];
}

bool BRow::BreaksColumnPatterns(const std::vector<BColumnPattern*>& patterns, int& broken, int& holding) const
{
    broken = holding = 0;
    const std::vector<BCell*> cells = CellsOf(this);
    const int count = static_cast<int>(cells.size());
    for (const BColumnPattern* p : patterns) {
        if (p->rowCount <= 2)
            continue;
        bool canStart = false, content = false;
        for (int i = 1; i <= count; ++i) {
            const BCell* cell = cells[static_cast<size_t>(i - 1)];
            if (p->IsStartIndex(i) && !cell->mergedLeft)
                canStart = true;
            if (p->IsCoreIndex(i) && !cell->IsEmpty(false, false))
                content = true;
        }
        const bool canEnd = p->endCeiling >= 1 && p->endCeiling <= count &&
                            !cells[static_cast<size_t>(p->endCeiling - 1)]->mergedRight;
        if (!canStart || !canEnd)
            ++broken;
        else if (content)
            ++holding;
    }
    return holding < broken;
}

bool BRow::BreaksAlignmentPatterns(const std::vector<BAlignmentPattern*>& patterns, bool requireRightLeaning) const
{
    std::vector<const BAlignmentPattern*> work;
    for (const BAlignmentPattern* p : patterns)
        if (p->runLength > 1 && p->hitCount >= (p->kind == BAlignmentPattern::kCentre ? 10 : 3))
            work.push_back(p);
    const std::vector<BCell*> cells = CellsOf(this);
    if (cells.empty())
        return false;
    const float rowLeft = cells.front()->GetColumn() ? cells.front()->GetColumn()->GetLeft() : 0.0f;
    const float rowRight = cells.back()->GetColumn() ? cells.back()->GetColumn()->GetRight() : 0.0f;
    int filled = 0, establishedMatches = 0, aligned = 0;
    bool rightLeaning = false, allAligned = true;
    for (const BCell* cell : cells) {
        CellEdges e;
        if (cell->mergedRight || !EdgesOf(cell, e))
            continue;
        ++filled;
        if (rowRight - e.r < e.l - rowLeft)
            rightLeaning = true;
        for (size_t i = 0; i < work.size();) {
            if (Matches(*work[i], e, 5.0f)) {
                work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
                ++establishedMatches;
            } else {
                ++i;
            }
        }
        bool any = false;
        for (const BAlignmentPattern* p : patterns)
            if (Matches(*p, e, 5.0f)) {
                any = true;
                break;
            }
        if (any)
            ++aligned;
        else if (LeftmostCell(cell) != cells.front())
            allAligned = false;
    }
    if ((allAligned || aligned > 4) && (filled > 1 || rightLeaning || establishedMatches >= 1))
        return false;
    return (!requireRightLeaning || rightLeaning) &&
           (establishedMatches + 1 < static_cast<int>(work.size()) || (!work.empty() && establishedMatches == 0));
}

namespace {

// True when row n's content covers more than half of a gutter between two columns that the
// content of every other row leaves clear, but for rows n to end - 1 (the row and the lines it
// opens). Spanning cells mark no column's edges; the row's own spans count with all their content.
bool CrossesClearGutter(const std::vector<BRow*>& rows, int n, int end)
{
    const std::vector<BCell*> cells = CellsOf(rows[static_cast<size_t>(n)]);
    const size_t count = cells.size();
    std::vector<float> lo(count, std::numeric_limits<float>::max()), hi(count, std::numeric_limits<float>::lowest());
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
        if (k >= n && k < end)
            continue;
        const std::vector<BCell*> other = CellsOf(rows[static_cast<size_t>(k)]);
        for (size_t i = 0; i < count && i < other.size(); ++i)
            if (CellEdges e; other[i]->GetColumn() == cells[i]->GetColumn() && !other[i]->mergedLeft &&
                             !other[i]->mergedRight && EdgesOf(other[i], e)) {
                lo[i] = std::min(lo[i], e.l);
                hi[i] = std::max(hi[i], e.r);
            }
    }
    std::vector<CellEdges> runs;
    for (const BCell* cell : cells)
        if (CellEdges e; !cell->mergedRight && EdgesOf(cell, e))
            runs.push_back(e);
    // Columns that none of those rows fills belong to the gutter around them.
    std::vector<size_t> filled;
    for (size_t i = 0; i < count; ++i)
        if (lo[i] <= hi[i])
            filled.push_back(i);
    for (size_t f = 0; f + 1 < filled.size(); ++f) {
        const float from = hi[filled[f]], to = lo[filled[f + 1]];
        if (!(to > from))
            continue;
        float covered = 0;
        for (const CellEdges& e : runs)
            covered += std::max(0.0f, std::min(e.r, to) - std::max(e.l, from));
        if (2 * covered > to - from)
            return true;
    }
    return false;
}

// Whether a line or box of `rulings` reaches into `band` (a ruled table keeps its own gaps).
bool AnyRulingIn(const CEDOCObList* rulings, const CEDOCRect& band)
{
    if (!rulings)
        return false;
    for (ListPosition p = rulings->GetHeadPosition(); p;) {
        const CEDOCConstruct* r = AsConstruct(rulings->GetNextValue(p));
        if (r->left <= band.right && r->right >= band.left && r->bottom <= band.top && r->top >= band.bottom)
            return true;
    }
    return false;
}

// Whether a flat rule across the whole width from `left` to `right` lies in the gap between
// `top` and `bottom`.
bool RuleAcrossGap(const CEDOCObList* rulings, float left, float right, float top, float bottom)
{
    if (!rulings)
        return false;
    for (ListPosition p = rulings->GetHeadPosition(); p;) {
        const CEDOCConstruct* r = AsConstruct(rulings->GetNextValue(p));
        if (r && r->Width() > r->Height() && r->left <= left + 1.0f && r->right >= right - 1.0f && r->top <= top &&
            r->bottom >= bottom)
            return true;
    }
    return false;
}

// Whether a row lies under a drawn grid: two or more horizontal rules across most of the table
// above it, the lowest of them in the gap over the row, nothing drawn from the row's top down, and
// the row's text running past the rules' ends or across a gutter the rows above keep clear.
bool UnderDrawnGrid(const CEDOCObList* rulings, float left, float right, float previousBottom, const BRow& row,
                    bool crossesGutter)
{
    if (!rulings)
        return false;
    const float top = row.GetContentTop(false);
    int above = 0;
    bool inGap = false;
    float rulesLeft = 1e30f, rulesRight = -1e30f;
    for (ListPosition p = rulings->GetHeadPosition(); p;) {
        const CEDOCConstruct* r = AsConstruct(rulings->GetNextValue(p));
        if (r->right < left || r->left > right)
            continue;
        if (r->bottom <= top)
            return false;
        const bool across = r->right - r->left > 0.5f * (right - left) && r->top - r->bottom < 3;
        above += across;
        inGap = inGap || (across && r->bottom < previousBottom);
        if (across) {
            rulesLeft = std::min(rulesLeft, r->left);
            rulesRight = std::max(rulesRight, r->right);
        }
    }
    // A row of the table's own stays inside its rules and its columns; a line of text under it
    // runs past the rules, or, set to the table's width, across its columns.
    return above >= 2 && inGap &&
           (crossesGutter || row.GetFirstContentLeft() < rulesLeft - 1 || row.GetLastContentRight() > rulesRight + 1);
}

} // namespace

int BTable::SetOffBlockAbove(const std::vector<BRow*>& list) const
{
    // A block over the table (an address, a title) is set off by more than a row's whole pitch,
    // wider than the rows under it are spaced and wider than its own lines are.
    const int count = static_cast<int>(list.size());
    auto at = [&](int i) { return list[static_cast<size_t>(i)]; };
    float blockPitch = 0;
    for (int n = 1; n + 2 < count; ++n) {
        const BRow* upper = at(n - 1);
        const BRow* row = at(n);
        if (upper->IsBlank() || row->IsBlank())
            return 0;
        const float gap = upper->GetContentBottom(false) - row->GetContentTop(false);
        float rowsPitch = 0;
        int rowsBelow = 0, severalBelow = 0, mostBelow = 0;
        for (int m = n + 1; m < count && m <= n + 4; ++m, ++rowsBelow) {
            rowsPitch = std::max(rowsPitch, at(m - 1)->GetBottom() - at(m)->GetBottom());
            const int filled = at(m - 1)->CountFilledCells(false, 0);
            severalBelow += filled >= 2;
            mostBelow = std::max(mostBelow, filled);
        }
        // The rows under are the table's own: all but one fill two cells or more (a header cell
        // may stand on a line of its own), and the table more than any line of the block does.
        int cellsAbove = 0;
        for (int m = 0; m < n; ++m)
            cellsAbove = std::max(cellsAbove, at(m)->CountFilledCells(false, 0));
        const float height = row->GetContentTop(false) - row->GetContentBottom(false);
        if (rowsBelow >= 2 && rowsPitch > 0 && gap > rowsPitch && gap > 2 * height && gap > blockPitch &&
            severalBelow >= 2 && severalBelow + 1 >= rowsBelow && cellsAbove < mostBelow && !HasRowHeaderColumnBelow(n))
            return n;
        blockPitch = std::max(blockPitch, upper->GetBottom() - row->GetBottom());
    }
    return 0;
}

int BTable::CaptionAbove(const std::vector<BRow*>& list) const
{
    // A caption over the table ("Table 4: ... (continued)"): one line filling one cell, set at the
    // margin left of every row's text and running across the gutters of the row under it, set
    // further from the rows than they are from each other. A title cell of the table's own starts
    // where the cells do.
    const int count = static_cast<int>(list.size());
    if (count < 4)
        return 0;
    const BRow* caption = list.front();
    if (caption->IsBlank() || caption->CountFilledCells(false, 0) != 1 || !HoldsWord(caption))
        return 0;
    const float left = caption->GetFirstContentLeft();
    const float gap = caption->GetContentBottom(false) - list[1]->GetContentTop(false);
    float rowsLeft = 1e30f, rowsGap = 0;
    int rowsBelow = 0, widest = 0;
    for (int m = 1; m < count && m <= 4; ++m, ++rowsBelow) {
        const BRow* row = list[static_cast<size_t>(m)];
        const int filled = row->CountFilledCells(false, 0);
        if (row->IsBlank() || filled < 2)
            return 0;
        widest = std::max(widest, filled);
        rowsLeft = std::min(rowsLeft, row->GetFirstContentLeft());
        if (m + 1 < count && m + 1 <= 4)
            rowsGap = std::max(rowsGap, row->GetContentBottom(false) - list[static_cast<size_t>(m + 1)]->GetContentTop(false));
    }
    // The first cell of the row under it that the caption runs past: a gutter it crosses.
    float secondLeft = -1;
    ListPosition p;
    int seen = 0;
    for (const BCell* cell = list[1]->FirstCell(p); cell; cell = list[1]->NextCell(p)) {
        CellEdges e;
        if (cell->mergedRight || !EdgesOf(cell, e))
            continue;
        if (++seen == 2) {
            secondLeft = e.l;
            break;
        }
    }
    if (rowsBelow < 3 || widest < 3 || rowsGap <= 0 || secondLeft < 0 || left < 0 || left > rowsLeft - 2.0f ||
        caption->GetLastContentRight() <= secondLeft || gap <= 1.25f * rowsGap || HasRowHeaderColumnBelow(1))
        return 0;
    return 1;
}

bool BTable::DetectInSegment(const CEDOCObList* gapObjects, const CEDOCObList* rulings,
                             const CEDOCObList* joiningLines, bool spacingHint, const CEDOCObList& lineStarts,
                             int mode, const KeywordConfig* config)
{
    static const KeywordConfig none;
    const KeywordConfig& keywords = config ? *config : none;
    if (SplitLeadingBlock(gapObjects, rulings, joiningLines, spacingHint, lineStarts, mode))
        return true;
    std::vector<BRow*> list;
    for (ListPosition p = rows.GetHeadPosition(); p;)
        list.push_back(static_cast<BRow*>(rows.GetNextValue(p)));
    // The walk ends above a heading and under it: the rows under it are read again.
    const int heading = linesAroundTablesStayOut ? HeadingOverRows(list) : -1;
    const int header = FindRepeatedHeaderRow();
    if (linesAroundTablesStayOut) {
        if (const int start = std::max(SetOffBlockAbove(list), CaptionAbove(list)); start > 0) {
            setOffBlock = true;
            CutAt(start, gapObjects, spacingHint, mode);
            return true;
        }
    }
    Owned<BAlignmentPattern> alignments;
    PatternIndex alignmentIndex;
    Owned<BColumnPattern> columnPatterns;
    const int count = static_cast<int>(list.size());
    const BRow* previous = nullptr;
    float maxFont = 0, maxGap = 0;
    bool previousFinancial = false;
    int numericRun = 0, nonNumericRun = 0;
    auto cut = [&](int n) {
        CutAt(n, gapObjects, spacingHint, mode);
        return true;
    };
    auto classify = [&](int m) { return list[static_cast<size_t>(m)]->ClassifyFill(lineStarts, true); };
    for (int n = 0; n < count; ++n) {
        BRow* row = list[static_cast<size_t>(n)];
        if (heading >= 0 && (n == heading + 1 || (n == heading && n > 0)))
            return cut(n);
        if (linesAroundTablesStayOut && previous &&
            UnderDrawnGrid(rulings, GetLeft(), GetRight(), previous->GetContentBottom(false), *row,
                           n > 1 && CrossesClearGutter(list, n, count)))
            return cut(n);
        if (row->IsBlank())
            continue;
        if (row->IsFinancialHeader(keywords)) {
            if (previous && !previousFinancial)
                return cut(n);
            previousFinancial = true;
        } else {
            previousFinancial = false;
        }
        if (header > 0 && header == n)
            return cut(n);

        bool overlap = false;
        float gap = 0;
        if (previous) {
            const float previousBottom = previous->GetContentBottom(false);
            const float top = row->GetContentTop(false);
            overlap = previousBottom < top - 0.1f;
            gap = previousBottom - top;
            const float nextGap =
                n + 1 < count ? row->GetContentBottom(false) - list[static_cast<size_t>(n + 1)]->GetContentTop(false)
                              : 0.0f;
            if (gap > nextGap && gap > maxGap && (n > 1 || gap > 5.0f) && !HasRowHeaderColumnBelow(n)) {
                // A line set apart by several times the rows' own gap, and by more than its
                // height, that ends the rows or opens lines set closer than the rows, is the
                // text under the table; so is such a line at half as much again as the rows' gap
                // whose words run across a gutter that every other row keeps clear.
                const float height = row->GetContentTop(false) - row->GetContentBottom(false);
                int opened = n + 1;
                while (opened < count && list[static_cast<size_t>(opened - 1)]->GetContentBottom(false) -
                                                 list[static_cast<size_t>(opened)]->GetContentTop(false) <
                                             maxGap)
                    ++opened;
                if (farRowsEndTable && n > 1 && maxGap > 0 && gap > height && (n + 1 == count || nextGap < maxGap) &&
                    (gap > 3 * maxGap || (2 * gap > 3 * maxGap && CrossesClearGutter(list, n, opened))) &&
                    !AnyRulingIn(rulings, CEDOCRect(GetLeft(), previousBottom, GetRight(), top)))
                    return cut(n);
                // A rule across the table in the gap, with column rules running on through it,
                // makes the line the first of the next row of the same drawn grid, whatever its
                // size: a cell's first line set larger than its others.
                const CEDOCPhrase* dominant = row->GetDominantPhrase();
                if (dominant && linesAroundTablesStayOut && drawnRowsStayWhole &&
                    RuleAcrossGap(rulings, GetLeft(), GetRight(), previousBottom, top) &&
                    HasVerticalRuleAcross(previous, row, joiningLines))
                    dominant = nullptr;
                if (dominant) {
                    if (dominant->size > maxFont) {
                        if (3 * maxFont < gap)
                            return cut(n);
                    } else {
                        for (int m = n + 1; m < count && m <= n + 4; ++m) {
                            const float size = DominantPhraseSize(list[static_cast<size_t>(m)]);
                            if (size >= 0 && size < dominant->size - 0.5f)
                                return cut(n);
                        }
                    }
                }
            }
        }
        maxFont = std::max(maxFont, row->GetMaxFontSize());
        maxGap = std::max(maxGap, gap);
        const int fill = row->ClassifyFill(lineStarts, true);

        if (!overlap && previous) {
            const bool ruleAcross = HasVerticalRuleAcross(previous, row, joiningLines);
            bool wideLine = false;
            if (fill == 2 && !ruleAcross) {
                CEDOCObList objects;
                row->ListObjects(objects);
                if (!objects.IsEmpty()) {
                    const float width = AsConstruct(objects.GetTail())->right - AsConstruct(objects.GetHead())->left;
                    bool sized = false;
                    for (ListPosition o = objects.GetHeadPosition(); o;)
                        if (const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(o)); phrase && phrase->size > 0)
                            sized = true;
                    wideLine = width > 0.95f * GetWidth() && !IsUpperCaseLine(objects) &&
                               !IsTitleCaseLine(objects) && sized;
                }
                if (wideLine)
                    return cut(n);
            }
            if ((fill == 1 || fill == 2) && !ruleAcross) {
                const float pitch = previous->GetBottom() - row->GetBottom();
                for (int m = n + 1; m < count; ++m) {
                    if (!(list[static_cast<size_t>(m - 1)]->GetBottom() - list[static_cast<size_t>(m)]->GetBottom() <
                          pitch))
                        break;
                    const int c = classify(m);
                    if (c == 2)
                        return cut(n);
                    if (c == 3)
                        break;
                }
            }
        }

        int broken = 0, holding = 0;
        const bool breaksColumns = row->BreaksColumnPatterns(columnPatterns.items, broken, holding);
        const bool numeric = row->IsNumeric();
        bool lookAhead = false;
        if (!overlap && !HasVerticalRuleAcross(row, row, joiningLines)) {
            if (!breaksColumns && fill != 2) {
                lookAhead = !(row->CountFilledCells(false, 0) >= GetColumnCount() ||
                              (numeric && numericRun == 0 && nonNumericRun > 2) ||
                              !row->BreaksAlignmentPatterns(alignments.items, false));
            } else if (breaksColumns && (fill == 1 || fill == 2)) {
                bool all = true;
                for (int m = n + 1; m < count; ++m)
                    if (classify(m) != 1 && classify(m) != 2)
                        all = false;
                if (all)
                    return cut(n);
                lookAhead = true;
            } else {
                lookAhead = true;
            }
        }
        if (lookAhead) {
            int misses = breaksColumns ? 1 : 0;
            bool rightLeaning = row->BreaksAlignmentPatterns(alignments.items, true);
            const bool strict = !numeric && numericRun == 0 && nonNumericRun >= 3;
            bool allBreak = true;
            int examined = 0;
            int m = n + 1;
            auto examine = [&](int index, bool secondStage) {
                const BRow* next = list[static_cast<size_t>(index)];
                int b = 0, h = 0;
                if (next->BreaksColumnPatterns(columnPatterns.items, b, h)) {
                    ++misses;
                } else {
                    const int c = classify(index);
                    const bool clears = !next->BreaksAlignmentPatterns(alignments.items, false) ||
                                        (next->IsNumeric() && strict);
                    if (secondStage ? (c == 3 && clears) : (c != 2 && clears))
                        allBreak = false;
                }
                if (next->BreaksAlignmentPatterns(alignments.items, true))
                    rightLeaning = true;
            };
            for (; m < count && examined < 2 && allBreak; ++m, ++examined)
                examine(m, false);
            const int firstStage = examined;
            for (int more = 0; m < count && more < 5 && allBreak && misses <= 2; ++m, ++more)
                examine(m, true);
            if (allBreak && rightLeaning && firstStage == 2)
                return cut(n);
        }

        row->UpdateColumnPatterns(columnPatterns.items);
        UpdateAlignmentPatterns(row, alignments.items, alignmentIndex);
        if (numeric) {
            ++numericRun;
            nonNumericRun = 0;
        } else {
            ++nonNumericRun;
            numericRun = 0;
        }
        previous = row;
    }
    alignments.Clear();
    columnPatterns.Clear();
    if (SplitTrailingBlock(gapObjects, rulings, joiningLines, spacingHint, lineStarts, mode))
        RebuildColumns(gapObjects, spacingHint, mode);
    return true;
}

