/*
 * Cuts a fill's box to the clip rectangle and, when there is one, the appearance box, and uses
 * what is left both as the region to record and as the window for picking cells of the spatial
 * grid. Phrases held by those cells pass the box overlap test first and the polygon tests last.
 * The clip fields of the context are only read, so the clip state must already be started; the
 * region list, the cells and the phrases' states are what changes.
 */
#include "engine/page/paint/CoveredObjects.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/paint/ClipState.h"
#include "engine/page/paint/PathGeometry.h"

#include <memory>
#include <optional>

void MarkCoveredObjects(ExtractionContext& context, const CEDOCPath& fill, bool opaque)
{
    if (!(fill.paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd)))
        return;
    CEDOCRect r;
    if (!r.SetIntersection(fill, context.workingPath))
        return;
    if (context.appearanceBox) {
        const CEDOCRect painted = r;
        if (!r.SetIntersection(painted, *context.appearanceBox))
            return;
    }
    // Measured after both cuts: 10 by 10 goes on, while 9 by 11 gives 99 and leaves neither a
    // region nor a hidden phrase.
    if (r.Area() < 100)
        return;
    if (!context.regions.IsEmpty() || fill.fillColor != 0xFFFFFF) {
        CEDOCPath area;
        area.CEDOCRect::operator=(r);
        auto region = std::make_unique<CDocRegion>(area, kNoColor);
        context.regions.AddTail(region.get());
        region.release();
    }
    if (!context.grid || !opaque)
        return;

    // The fill's region is the same for every candidate, so it is built once, when first needed.
    bool built = false;
    std::optional<platform::Region> region;
    CEDOCObList cells(10);
    context.grid->GetCells(r, cells);
    ListPosition cellPos = cells.GetHeadPosition();
    while (cellPos) {
        auto* cell = static_cast<CSpatialMapZone*>(cells.GetNextValue(cellPos));
        cell->ForEachHeld([&](std::size_t at, CEDOCPhrase* object) {
            if (!object || !fill.OverlapsMoreThan(*object, 0.5f))
                return true;
            const int left = CutToInt(object->left), top = CutToInt(object->top);
            const int right = CutToInt(object->right), bottom = CutToInt(object->bottom);
            // `built` is kept apart from `region` because RegionFromPath may yield nothing; it is
            // then not asked again, and no phrase is hidden.
            if (!built) {
                region = RegionFromPath(fill, context);
                built = true;
            }
            if (object->state == 0 && region && region->MeetsRect(left, top, right, bottom) &&
                context.clipRegion.MeetsRect(left, top, right, bottom)) {
                cell->TakeOut(at);
                object->state = 1;
            }
            return true;
        });
    }
}
