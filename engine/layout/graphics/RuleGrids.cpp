/*
 * Cleans up ruling lines with the help of a page divided into 100 bands each way.
 * HideRulesUnderBoxes walks the paths in list order, files rules in a RuleBandIndex and lets each
 * filled box cut the rules filed before it. MergeRulesOnGrid files simple paths in PathCellGrids
 * and joins touching rules of like colour, deleting the absorbed one. Both indexes hold raw
 * pointers into the path lists, so an entry has to leave its index when its path is deleted.
 */
#include "engine/layout/graphics/RuleGrids.h"
#include "engine/layout/toolbox/LayoutObjects.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Maps a coordinate to a band from 0 to 99; on a range from 0 to 612, the value 311 gives 50.
// Values outside land in the end bands, and NaN in band 0. An empty range never reaches the
// division, because a value above low is then also at or above high.
int GridCellIndex(float v, float low, float high)
{
    if (!(v > low))
        return 0;
    if (v >= high)
        return 99;
    int cell = static_cast<int>((v - low) * 100 / (high - low));
    return std::clamp(cell, 0, 99);
}

void RuleBandIndex::AddVertical(CEDOCPath* rule, CEDOCObList::ListPosition position, CEDOCObList* owner)
{
    // Puts the upper end in y1, an order the cutting code relies on.
    if (rule->y2 > rule->y1)
        std::swap(rule->y1, rule->y2);
    bands_[GridCellIndex(rule->x1, page_.left, page_.right)].push_back({rule, position, owner});
}

void RuleBandIndex::AddHorizontal(CEDOCPath* rule, CEDOCObList::ListPosition position, CEDOCObList* owner)
{
    // Puts the left end in x1, as the cutting code expects.
    if (rule->x2 < rule->x1)
        std::swap(rule->x1, rule->x2);
    bands_[GridCellIndex(rule->y1, page_.bottom, page_.top)].push_back({rule, position, owner});
}

bool PathCellGrid::Block::IsLarge() const
{
    // A block of 4 by 4 cells still goes to the fine cells; a rule 17 cells long goes to the
    // coarse ones, which saves filing it in every cell it crosses.
    return (lastColumn - firstColumn + 1) * (topRow - bottomRow + 1) > 16;
}

void PathCellGrid::Insert(CEDOCPath* path, const CEDOCRect& page)
{
    const CEDOCRect& r = *path;
    const Block block{GridCellIndex(r.left, page.left, page.right), GridCellIndex(r.right, page.left, page.right),
                      GridCellIndex(r.bottom, page.bottom, page.top), GridCellIndex(r.top, page.bottom, page.top)};
    if (block.firstColumn > block.lastColumn || block.bottomRow > block.topRow)
        return;
    // A path may hold several blocks, since one that has grown is inserted again under its new
    // bounds. The earlier blocks stay, and an identical block is not filed twice.
    std::vector<Block>& held = blocks_[path];
    if (std::find(held.begin(), held.end(), block) != held.end())
        return;
    held.push_back(block);
    if (block.IsLarge()) {
        for (int c = Coarse(block.firstColumn); c <= Coarse(block.lastColumn); ++c)
            for (int row = Coarse(block.bottomRow); row <= Coarse(block.topRow); ++row)
                large_[row + c * kCoarse].push_back(path);
        return;
    }
    for (int c = block.firstColumn; c <= block.lastColumn; ++c)
        for (int row = block.bottomRow; row <= block.topRow; ++row)
            cells_[row + c * kSide].push_back(path);
}

// Adds to result without clearing it. The set drops repeats, so a path filed in several cells
// appears once.
void PathCellGrid::CollectRange(PathSet& result, int firstColumn, int lastColumn, int topRow, int bottomRow) const
{
    if (firstColumn > lastColumn || bottomRow > topRow)
        return;
    const size_t area = static_cast<size_t>(lastColumn - firstColumn + 1) * static_cast<size_t>(topRow - bottomRow + 1);
    // Walks whichever is smaller, the occupied cells or the requested area. The key is row +
    // column * kSide, so division gives the column back and the remainder the row.
    if (area > cells_.size()) {
        for (const auto& [index, cell] : cells_) {
            const int c = index / kSide, row = index % kSide;
            if (c >= firstColumn && c <= lastColumn && row >= bottomRow && row <= topRow)
                result.insert(cell.begin(), cell.end());
        }
    } else {
        for (int c = firstColumn; c <= lastColumn; ++c)
            for (int row = bottomRow; row <= topRow; ++row) {
                const auto found = cells_.find(row + c * kSide);
                if (found != cells_.end())
                    result.insert(found->second.begin(), found->second.end());
            }
    }
    for (int c = Coarse(firstColumn); c <= Coarse(lastColumn); ++c)
        for (int row = Coarse(bottomRow); row <= Coarse(topRow); ++row)
            for (CEDOCPath* path : large_[row + c * kCoarse]) {
                // A coarse cell is wider than the range asked for, so sharing one proves nothing
                // yet; the path counts only if one of its large blocks really meets the range.
                const std::vector<Block>& held = blocks_.at(path);
                if (std::any_of(held.begin(), held.end(), [&](const Block& b) {
                        return b.IsLarge() && b.Meets(firstColumn, lastColumn, bottomRow, topRow);
                    }))
                    result.insert(path);
            }
}

void PathCellGrid::CollectAt(PathSet& result, float x, float y, const CEDOCRect& page) const
{
    const int c = GridCellIndex(x, page.left, page.right), row = GridCellIndex(y, page.bottom, page.top);
    CollectRange(result, c, c, row, row);
}

void PathCellGrid::Remove(CEDOCPath* path)
{
    const auto found = blocks_.find(path);
    if (found == blocks_.end())
        return;
    // Clears the cells recorded at insertion rather than those under the present bounds, which may
    // have changed since.
    for (const Block& block : found->second) {
        if (block.IsLarge()) {
            for (int c = Coarse(block.firstColumn); c <= Coarse(block.lastColumn); ++c)
                for (int row = Coarse(block.bottomRow); row <= Coarse(block.topRow); ++row)
                    std::erase(large_[row + c * kCoarse], path);
            continue;
        }
        for (int c = block.firstColumn; c <= block.lastColumn; ++c)
            for (int row = block.bottomRow; row <= block.topRow; ++row) {
                const auto cell = cells_.find(row + c * kSide);
                if (cell != cells_.end())
                    std::erase(cell->second, path);
            }
    }
    blocks_.erase(found);
}

void UpdateSegmentBounds(CEDOCPath* s, int ownerFlags, float ownerWidth)
{
    if (!(s->segmentStyle & CEDOCPath::kLine))
        return;
    s->Set(std::min(s->x1, s->x2), std::max(s->y1, s->y2), std::max(s->x1, s->x2), std::min(s->y1, s->y2));
    // Any other flags, even a stroke combined with a fill, keep the bare bounds of the two end
    // points.
    if (ownerFlags != CEDOCPath::kStroke)
        return;
    float w = s->lineWidth > 0 ? s->lineWidth : ownerWidth;
    float dx = std::fabs(s->x1 - s->x2), dy = std::fabs(s->y1 - s->y2);
    float length = std::sqrt(dx * dx + dy * dy);
    // Splits the half width between the axes according to the slope. With width 10, dx 30 and dy
    // 40 the length is 50, so the sides move out by 4 and the top and bottom by 3. A segment
    // without length grows by half the width on every side.
    float across = w / 2, along = w / 2;
    if (length > 0) {
        across = (w / 2) * dy / length;
        along = (w / 2) * dx / length;
    }
    s->left -= across;
    s->right += across;
    s->top += along;
    s->bottom -= along;
}

namespace {

bool IsRule(const CEDOCPath* p)
{
    return p->kind == CEDOCPath::kStraightLine;
}

bool IsSimple(const CEDOCPath* p)
{
    return p->subPaths == nullptr;
}

bool IsCuttingBox(const CEDOCPath* p)
{
    // Both sides must be positive, so a flat rectangle cuts nothing.
    return p->kind == CEDOCPath::kRectangle && p->top > p->bottom && p->right > p->left;
}

void DeleteEntry(std::list<RuleEntry>& band, std::list<RuleEntry>::iterator& it)
{
    // The list position is needed before the entry goes, hence this order. The iterator ends up on
    // the next entry, so callers must not advance it again.
    it->owner->RemoveAt(it->position);
    delete it->rule;
    it = band.erase(it);
}

} // namespace

// Removes the parts of already filed rules that lie under box r. A rule is trimmed, split in two
// or deleted, depending on which of its ends fall inside; one running exactly along a side of the
// box is kept.
void CutRulesUnderBox(const CEDOCRect& r, RuleBandIndex& horizontal, RuleBandIndex& vertical, const CEDOCRect& page)
{
    int first = GridCellIndex(r.left, page.left, page.right), last = GridCellIndex(r.right, page.left, page.right);
    for (int b = first; b <= last; ++b) {
        auto& band = vertical.Band(b);
        for (auto it = band.begin(); it != band.end();) {
            CEDOCPath* v = it->rule;
            if (!(r.left < v->x1 && v->x1 < r.right)) {
                ++it;
                continue;
            }
            // The rule starts above the box. If it ends inside, it is cut back to the top side; if
            // it passes through, it is split: 100 down to 0 under a box from 60 to 40 leaves 100
            // to 60 and 40 to 0.
            if (v->y1 > r.top) {
                if (v->y2 < r.top) {
                    if (r.bottom <= v->y2) {
                        v->y2 = r.top;
                    } else {
                        auto* below = new CEDOCPath(*v);
                        below->y1 = r.bottom;
                        v->y2 = r.top;
                        // Pushed to the front, the new part is not visited again in this loop. It
                        // joins the same owner list right before the original, so it keeps its
                        // place among the paths.
                        band.push_front({below, it->owner->InsertBefore(it->position, below), it->owner});
                    }
                }
            } else if (v->y1 > r.bottom) {
                // The rule starts inside the box: one that also ends inside is deleted, any other
                // now starts at the bottom side.
                if (r.bottom <= v->y2) {
                    DeleteEntry(band, it);
                    continue;
                }
                v->y1 = r.bottom;
            }
            ++it;
        }
    }
    first = GridCellIndex(r.bottom, page.bottom, page.top);
    last = GridCellIndex(r.top, page.bottom, page.top);
    for (int b = first; b <= last; ++b) {
        auto& band = horizontal.Band(b);
        for (auto it = band.begin(); it != band.end();) {
            CEDOCPath* h = it->rule;
            if (!(r.bottom < h->y1 && h->y1 < r.top)) {
                ++it;
                continue;
            }
            // The same cases turned sideways. A rule from 0 to 100 under a box from 40 to 60 keeps
            // 60 to 100 itself, and a copy takes 0 to 40.
            if (h->x2 > r.right) {
                if (h->x1 < r.right) {
                    if (r.left <= h->x1) {
                        h->x1 = r.right;
                    } else {
                        auto* leftPart = new CEDOCPath(*h);
                        leftPart->x2 = r.left;
                        h->x1 = r.right;
                        band.push_front({leftPart, it->owner->InsertBefore(it->position, leftPart), it->owner});
                    }
                }
            } else if (h->x2 > r.left) {
                if (r.left <= h->x1) {
                    DeleteEntry(band, it);
                    continue;
                }
                h->x2 = r.left;
            }
            ++it;
        }
    }
}

void HideRulesUnderBoxes(CEDOCObList& paths, const CEDOCRect& page)
{
    RuleBandIndex horizontal(page), vertical(page);
    // Slanted rules are filed nowhere and therefore never cut.
    auto file = [&](CEDOCPath* rule, CEDOCObList::ListPosition at, CEDOCObList* owner) {
        if (rule->IsVerticalLine())
            vertical.AddVertical(rule, at, owner);
        else if (rule->IsHorizontalLine())
            horizontal.AddHorizontal(rule, at, owner);
    };
    // List order matters: a box cuts only rules that came before it. Cuts and inserts thus happen
    // behind the walk, and pos, which is already ahead, stays valid.
    for (auto pos = paths.GetHeadPosition(); pos;) {
        auto at = pos;
        CEDOCPath* p = AsPath(paths.GetNext(pos));
        if (p->paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd | CEDOCPath::kFillAdjoining)) {
            if (!IsSimple(p)) {
                for (auto sp = p->subPaths->GetHeadPosition(); sp;) {
                    CEDOCPath* s = AsPath(p->subPaths->GetNext(sp));
                    if (IsCuttingBox(s))
                        CutRulesUnderBox(*s, horizontal, vertical, page);
                }
            } else if (IsCuttingBox(p)) {
                CutRulesUnderBox(*p, horizontal, vertical, page);
            }
        } else if (IsRule(p)) {
            file(p, at, &paths);
        } else if (!IsSimple(p) && p->paintFlags == CEDOCPath::kStroke) {
            for (auto sp = p->subPaths->GetHeadPosition(); sp;) {
                auto subAt = sp;
                CEDOCPath* s = AsPath(p->subPaths->GetNext(sp));
                // The owner is the sub-path list here, so that a cut removes the segment from the
                // list that holds it.
                if (IsRule(s))
                    file(s, subAt, p->subPaths);
            }
        }
    }
    // Cutting can empty a stroked compound path. Such shells are removed only now, because index
    // entries point into their sub-path lists while the cutting goes on.
    for (auto pos = paths.GetHeadPosition(); pos;) {
        auto at = pos;
        CEDOCPath* p = AsPath(paths.GetNext(pos));
        if (!IsSimple(p) && p->paintFlags == CEDOCPath::kStroke && p->subPaths->GetCount() == 0) {
            paths.RemoveAt(at);
            delete p;
        }
    }
}

bool IsGapCovered(const PathCellGrid& grid, const CEDOCRect& gap, const CEDOCRect& page, uint32_t colour)
{
    PathSet cell;
    // One cell is enough: a path containing the whole gap also covers its centre, and so is filed
    // there.
    grid.CollectAt(cell, (gap.left + gap.right) / 2, (gap.top + gap.bottom) / 2, page);
    for (CEDOCPath* p : cell)
        if (p->lineColor == colour && p->Contains(gap))
            return true;
    return false;
}

// Lets b absorb p if the two draw one continuous rule, and changes b alone. The caller refiles b
// and deletes p when the result is true.
bool TryMergeRules(CEDOCPath* b, CEDOCPath* p, bool vertical, PathCellGrid& horizontal, PathCellGrid& verticalGrid,
                   PathCellGrid& filled, const CEDOCRect& page)
{
    float w = 0;
    if (vertical) {
        if (!(std::fabs(p->x1 - b->x1) < 0.01f && std::fabs(b->lineWidth - p->lineWidth) < 0.01f &&
              p->lineColor == b->lineColor))
            return false;
        // The gap runs from the lower end of the upper rule to the upper end of the lower one: 100
        // to 60 and 50 to 0 give 59.995 to 50.005. The margins let rules up to 0.01 apart count as
        // touching, and overlapping rules give a reversed gap, which needs no bridge.
        CEDOCRect gap(std::min(b->left, p->left), std::max(b->bottom, p->bottom) - 0.005f,
                      std::max(b->right, p->right), std::min(b->top, p->top) + 0.005f);
        if (gap.bottom < gap.top) {
            // A real gap is accepted when a crossing rule or a filled box of the same colour hides
            // it.
            bool bridged = IsGapCovered(horizontal, gap, page, p->lineColor);
            if (!bridged) {
                PathSet cell;
                filled.CollectAt(cell, (gap.left + gap.right) / 2, (gap.top + gap.bottom) / 2, page);
                for (CEDOCPath* f : cell)
                    if ((f->kind == CEDOCPath::kFilledBox || f->kind == CEDOCPath::kRectangle) &&
                        f->Contains(gap) && f->fillColor == p->strokeColor)
                        bridged = true;
            }
            if (!bridged)
                return false;
        }
        // Taking the lower y2 and the higher y1 is right only while y1 is the upper end in both
        // rules.
        b->x1 = b->x2 = (b->x1 + p->x1) / 2;
        b->y2 = std::min(b->y2, p->y2);
        b->y1 = std::max(b->y1, p->y1);
        w = std::max(b->lineWidth, p->lineWidth);
    } else if (std::fabs(p->y2 - b->y2) < 0.01f && std::fabs(p->y1 - b->y1) < 0.01f &&
               std::fabs(b->lineWidth - p->lineWidth) < 0.01f && p->lineColor == b->lineColor) {
        // The same margins sideways: 0 to 40 and 50 to 100 leave a gap from 40.005 to 49.995,
        // which only a crossing vertical rule can bridge.
        CEDOCRect gap(std::min(b->right, p->right) + 0.005f, std::max(b->top, p->top),
                      std::max(b->left, p->left) - 0.005f, std::min(b->bottom, p->bottom));
        if (gap.right > gap.left && !IsGapCovered(verticalGrid, gap, page, p->lineColor))
            return false;
        b->y1 = std::max(b->y1, p->y1);
        b->y2 = std::min(b->y2, p->y2);
        b->x1 = std::min(b->x1, p->x1);
        b->x2 = std::max(b->x2, p->x2);
        w = std::max(b->lineWidth, p->lineWidth);
    } else {
        // Hairlines stroked on top of each other draw one thicker rule.
        if (std::fabs(p->left - b->left) <= 1 && std::fabs(p->right - b->right) <= 1 && b->top >= p->bottom &&
            p->top >= b->bottom && p->lineColor == b->lineColor) {
            // Two rules of width 1 at y 10 and 10.8 cover 9.5 to 11.3, and so become one of width
            // 1.8 at 10.4. The bounds are set from the union, so the update at the end is not
            // needed.
            CEDOCRect u;
            u.SetUnion(*b, *p);
            b->y1 = b->y2 = (u.top + u.bottom) / 2;
            b->x1 = u.left;
            b->x2 = u.right;
            b->lineWidth = u.Height();
            b->CopyFrom(u);
            return true;
        }
        return false;
    }
    b->lineWidth = w;
    UpdateSegmentBounds(b, b->paintFlags, w);
    return true;
}

// Returns whether anything was merged. Each path is offered once as the one to be absorbed, while
// its partner may lie anywhere in the list.
bool MergeRulesOnGrid(CEDOCObList& paths, const CEDOCRect& page)
{
    PathCellGrid filled, horizontal, vertical;
    for (auto pos = paths.GetHeadPosition(); pos;) {
        CEDOCPath* p = AsPath(paths.GetNext(pos));
        p->mark = 0;
        if (!IsSimple(p))
            continue;
        // Fill is tested first, so a flat filled path goes to the filled grid and not among the
        // rules.
        if (p->paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd))
            filled.Insert(p, page);
        else if (p->IsHorizontalLine())
            horizontal.Insert(p, page);
        else if (p->IsVerticalLine())
            vertical.Insert(p, page);
    }
    bool merged = false;
    for (auto pos = paths.GetTailPosition(); pos;) {
        auto at = pos;
        CEDOCPath* p = AsPath(paths.GetPrev(pos));
        if (!IsSimple(p))
            continue;
        bool isFilled = p->paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd);
        // Vertical rules no taller than 1 are not offered for merging, though they stay in the
        // grid and may absorb others.
        bool isVertical = !isFilled && !p->IsHorizontalLine() && p->IsVerticalLine() && p->Height() > 1;
        if (!isFilled && !p->IsHorizontalLine() && !isVertical)
            continue;
        // The search range is 0.01 wider on each side, so that a neighbour just across a cell
        // border is found too.
        PathSet candidates;
        PathCellGrid& source = isVertical ? vertical : horizontal;
        source.CollectRange(candidates, GridCellIndex(p->left - 0.01f, page.left, page.right),
                            GridCellIndex(p->right + 0.01f, page.left, page.right),
                            GridCellIndex(p->top + 0.01f, page.bottom, page.top),
                            GridCellIndex(p->bottom - 0.01f, page.bottom, page.top));
        for (CEDOCPath* b : candidates) {
            if (b == p)
                continue;
            bool absorbs = false;
            if (isFilled) {
                // A filled path extends a horizontal rule of its colour if top and bottom agree
                // exactly and the two touch: a rule from 0 to 50 and a box from 50 to 60 become a
                // rule from 0 to 60.
                absorbs = p->fillColor == b->strokeColor && p->top == b->top && p->bottom == b->bottom &&
                          b->left < p->right + 0.01f && b->right > p->left - 0.01f;
                if (absorbs) {
                    b->UnionWith(*p);
                    b->x1 = std::min(b->x1, p->left);
                    b->x2 = std::max(b->x2, p->right);
                }
            } else {
                absorbs = TryMergeRules(b, p, isVertical, horizontal, vertical, filled, page);
            }
            if (!absorbs)
                continue;
            // The survivor has grown, so it is filed under its new cells for the paths still to
            // come.
            source.Insert(b, page);
            (isFilled ? filled : source).Remove(p);
            // By now p has left its grid, so no later search can return the deleted path. The walk
            // has moved past it as well, and the break stops the loop from using p again.
            paths.RemoveAt(at);
            delete p;
            merged = true;
            break;
        }
    }
    return merged;
}
