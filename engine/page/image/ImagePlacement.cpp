#include "engine/page/image/ImagePlacement.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/OrelPoint.h"
#include "engine/page/image/ImageSamples.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPath.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

constexpr float kMinRegionArea = 100;

uint32_t GreyColor(uint8_t v)
{
    return static_cast<uint32_t>(v) | static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(v) << 16;
}

const CEDOCRect& ClipBox(const ExtractionContext& context)
{
    return context.workingPath;
}

} // namespace

bool TakeImageCount(ExtractionContext& context)
{
    if (context.imageLimit >= 0 && context.imageCounter > context.imageLimit)
        return false;
    ++context.imageCounter;
    return true;
}

void ChargeImageBytes(ExtractionContext& context, int64_t bytes)
{
    if (bytes < 0 || bytes > context.imageBytesLeft)
        throw std::runtime_error("Page images too large");
    context.imageBytesLeft -= bytes;
}

OrelMatrix PlacementMatrix(const OrelMatrix& ctm, const ExtractionContext& context)
{
    OrelMatrix placement = ctm;
    if (context.rotationMatrix)
        ctm.Multiply(*context.rotationMatrix, placement);
    return placement;
}

CEDOCRect PlacementBounds(const OrelMatrix& placement)
{
    OrelPoint corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    double left = 0, right = 0, bottom = 0, top = 0;
    for (int i = 0; i < 4; ++i) {
        corners[i].TransformInPlace(placement);
        if (i == 0 || corners[i].x < left)
            left = corners[i].x;
        if (i == 0 || corners[i].x > right)
            right = corners[i].x;
        if (i == 0 || corners[i].y < bottom)
            bottom = corners[i].y;
        if (i == 0 || corners[i].y > top)
            top = corners[i].y;
    }
    CEDOCRect rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                   static_cast<float>(bottom));
    rect.Normalize();
    return rect;
}

bool PlaceOnPage(CEDOCImage* image, const OrelMatrix& placement, const CEDOCRect& rect, ExtractionContext& context,
                 bool clipReset)
{
    std::unique_ptr<CEDOCImage> owned(image);
    CEDOCPage* page = context.Page();
    if (!page)
        return false;
    image->matrix[0] = placement.a;
    image->matrix[1] = placement.b;
    image->matrix[2] = placement.c;
    image->matrix[3] = placement.d;
    image->matrix[4] = 0;
    image->matrix[5] = 0;
    image->SetFrom(rect);
    delete image->clipPath;
    image->clipPath = new CEDOCPath(context.workingPath);
    image->id = context.objectCounter++;
    if (clipReset)
        image->role = 1;

    uint8_t grey = 0;
    bool oneColour = false;
    if (const auto pending = image->PendingPixels()) {
        oneColour = pending->IsOneColour(&grey);
    } else {
        int size = 0;
        const uint8_t* pixels = image->GetData(&size);
        oneColour = IsOneColour(pixels, size, &grey);
    }
    if (!oneColour) {
        page->images.AddTail(owned.release());
        return true;
    }
    auto path = std::make_unique<CEDOCPath>();
    path->SetFrom(rect);
    path->kind = CEDOCPath::kRectangle;
    path->paintFlags = CEDOCPath::kFillNonZero;
    path->segmentStyle = CEDOCPath::kRectangleSegment;
    path->fillColor = GreyColor(grey);
    path->lineColor = GreyColor(grey);
    path->id = image->id;
    path->clipPath = image->clipPath;
    image->clipPath = nullptr;
    page->paths.AddTail(path.release());
    return false;
}

void AddCoveringRegion(const CEDOCRect& bounds, ExtractionContext& context)
{
    CEDOCRect area;
    area.SetIntersection(bounds, ClipBox(context));
    if (area.IsEmpty() || area.Area() < kMinRegionArea)
        return;
    CEDOCPath path;
    path.SetFrom(area);
    context.regions.AddTail(new CDocRegion(path, kNoColor));
    if (!context.grid)
        return;
    CEDOCObList cells;
    context.grid->GetCells(area, cells);
    for (auto cellAt = cells.GetHeadPosition(); cellAt;) {
        auto* cell = dynamic_cast<CSpatialMapZone*>(cells.GetNextValue(cellAt));
        if (!cell)
            continue;
        for (auto at = cell->phrases.GetHeadPosition(); at;) {
            const auto current = at;
            auto* object = dynamic_cast<CEDOCConstruct*>(cell->phrases.GetNextValue(at));
            if (!object || object->state != 0 || !area.OverlapsMoreThan(*object, 0.5f))
                continue;
            cell->phrases.RemoveAt(current);
            object->state = 1;
        }
    }
}
