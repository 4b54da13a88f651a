/*
 * Decides whether something drawn, such as a border or a change of shading, separates two
 * neighbouring columns or rows. Each query first looks for a border on the facing sides, where a
 * single cell is enough, and only strict mode goes on to compare the two cell lists pair by pair.
 * When one neighbour is null, strict mode instead accepts marks that run out to the table's outer
 * edge. With both null the answer is false.
 */
#include "engine/layout/tables/TableRules.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/toolbox/LayoutColours.h"

namespace {

template <class F>
bool AnyCell(const CEDOCObList& cells, F&& test)
{
    for (ListPosition p = cells.GetHeadPosition(); p;)
        if (test(static_cast<const BCell*>(cells.GetNextValue(p))))
            return true;
    return false;
}

// A border or shading that ends at the table's outer edge.
bool EdgeMarkOfColumnCell(const BCell* cell)
{
    return (!cell->mergedAbove && (cell->borders & BCell::kTopBorder)) ||
           (!cell->mergedBelow && (cell->borders & BCell::kBottomBorder)) ||
           cell->GetMergedShading() != BCell::kNoColour;
}

bool EdgeMarkOfRowCell(const BCell* cell)
{
    const BCell* top = cell->GetTopPartner();
    return ((top->borders & BCell::kLeftBorder) && !top->mergedLeft) ||
           ((top->borders & BCell::kRightBorder) && !top->mergedRight) ||
           top->GetMergedShading() != BCell::kNoColour;
}

// A border on one side of one cell that the other cell lacks on the same side.
bool SideBorderDiffers(const BCell* a, const BCell* b, int flag, BCell* BCell::*partner)
{
    // This is a one-way test, so callers run it twice with a and b swapped. A merged side counts
    // as having no border: an unmerged left border on a, against a b that is merged on its left,
    // gives true even if b has the flag set.
    return (a->borders & flag) && !(a->*partner) && ((b->*partner) || !(b->borders & flag));
}

} // namespace

bool IsDarkerShading(int a, int b)
{
    return layout_colours::IsDarker(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

bool HasRuleBetweenColumns(const BColumn* left, const BColumn* right, bool strict)
{
    if (left && AnyCell(left->cells, [&](const BCell* c) {
            return (c->borders & BCell::kRightBorder) || (strict && !right && EdgeMarkOfColumnCell(c));
        }))
        return true;
    if (right && AnyCell(right->cells, [&](const BCell* c) {
            return (c->borders & BCell::kLeftBorder) || (strict && !left && EdgeMarkOfColumnCell(c));
        }))
        return true;
    if (strict && left && right) {
        ListPosition p = left->cells.GetHeadPosition(), q = right->cells.GetHeadPosition();
        // The lists are walked in step, so the nth cells must belong to the same row; the walk
        // stops at the end of the shorter list.
        while (p && q) {
            const auto* a = static_cast<const BCell*>(left->cells.GetNextValue(p));
            const auto* b = static_cast<const BCell*>(right->cells.GetNextValue(q));
            if (a->shading != b->shading)
                return true;
            if (!a->mergedAbove && !b->mergedAbove && (a->borders & BCell::kTopBorder) != (b->borders & BCell::kTopBorder))
                return true;
            if (!a->mergedBelow && !b->mergedBelow &&
                (a->borders & BCell::kBottomBorder) != (b->borders & BCell::kBottomBorder))
                return true;
        }
    }
    return false;
}

bool HasRuleBetweenRows(const BRow* upper, const BRow* lower, bool strict, float minHeight)
{
    if (upper && AnyCell(upper->objects, [&](const BCell* c) {
            return (c->borders & BCell::kBottomBorder) || (strict && !lower && EdgeMarkOfRowCell(c));
        }))
        return true;
    if (lower && AnyCell(lower->objects, [&](const BCell* c) {
            return (c->borders & BCell::kTopBorder) || (strict && !upper && EdgeMarkOfRowCell(c));
        }))
        return true;
    if (strict && upper && lower) {
        ListPosition p = upper->objects.GetHeadPosition(), q = lower->objects.GetHeadPosition();
        while (p && q) {
            const auto* u = static_cast<const BCell*>(upper->objects.GetNextValue(p));
            const auto* d = static_cast<const BCell*>(lower->objects.GetNextValue(q));
            if (u->GetMergedShading() != d->GetMergedShading()) {
                // The lighter cell must be taller than minHeight, so a thin light strip is not
                // taken for a rule. With u coloured and d unshaded, d is the lighter one. A cell
                // exactly minHeight high does not pass, and the side borders are then still
                // compared.
                const BCell* lighter = IsDarkerShading(u->shading, d->shading) ? d : u;
                if (lighter->GetMergedHeight() > minHeight)
                    return true;
            }
            // Side borders are read from the top partners, so this switch has to follow the
            // shading test, which measures the cells of these two rows.
            u = u->GetTopPartner();
            d = d->GetTopPartner();
            if (SideBorderDiffers(u, d, BCell::kLeftBorder, &BCell::mergedLeft) ||
                SideBorderDiffers(d, u, BCell::kLeftBorder, &BCell::mergedLeft) ||
                SideBorderDiffers(u, d, BCell::kRightBorder, &BCell::mergedRight) ||
                SideBorderDiffers(d, u, BCell::kRightBorder, &BCell::mergedRight))
                return true;
        }
    }
    return false;
}
