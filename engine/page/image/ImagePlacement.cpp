/*
 * Works out where a built picture lies on the page, enters it there and takes out the text it
 * hides. A matrix from PlacementMatrix maps the unit square onto the page, PlacementBounds boxes
 * that square, and PlaceOnPage uses both to file the picture, or a filled rectangle in its stead,
 * in the page's lists. AddCoveringRegion works from such a box and matrix too, and clips polygons
 * to measure how much of a phrase lies under the picture. The counters, clip box, regions and grid
 * they share live in the ExtractionContext.
 */
#include "engine/page/image/ImagePlacement.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/OrelPoint.h"
#include "engine/page/image/ImageSamples.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Tested against the clipped area, so a big picture of which only a 9 by 9 corner shows adds no
// region.
constexpr float kMinRegionArea = 100;

// Repeats the byte in the three low bytes: 0x80 gives 0x808080, whichever end red is at.
uint32_t GreyColor(uint8_t v)
{
    return static_cast<uint32_t>(v) | static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(v) << 16;
}

// The clip is known here by the working path's rectangle alone; its exact shape plays no part.
const CEDOCRect& ClipBox(const ExtractionContext& context)
{
    return context.workingPath;
}

using Polygon = std::vector<OrelPoint>;

double Area(const Polygon& polygon)
{
    // Each edge adds a cross product, and the sum is twice the signed area. The unit square gives
    // 0 + 1 + 1 + 0 = 2, so 1; fabs drops the sign that the direction round the polygon gives.
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const OrelPoint& a = polygon[i];
        const OrelPoint& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// The area of the part of `subject` inside the convex polygon `clip` (corners in order round
// it, either way).
double AreaInside(Polygon subject, const Polygon& clip)
{
    // The sign of this sum tells which way round the corners go, so that `side` is positive inside
    // for either direction.
    double turn = 0;
    for (size_t i = 0; i < clip.size(); ++i) {
        const OrelPoint& a = clip[i];
        const OrelPoint& b = clip[(i + 1) % clip.size()];
        turn += a.x * b.y - b.x * a.y;
    }
    const double sign = turn < 0 ? -1 : 1;
    // Cuts the subject by one clip edge at a time, and what is left goes into the next cut. This
    // holds only for a convex clip, where the inside is on the inner side of every edge.
    for (size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        const OrelPoint& p = clip[e];
        const OrelPoint& q = clip[(e + 1) % clip.size()];
        // Positive on the inner side of the edge p -> q.
        auto side = [&](const OrelPoint& r) { return sign * ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)); };
        Polygon out;
        for (size_t i = 0; i < subject.size(); ++i) {
            const OrelPoint& a = subject[i];
            const OrelPoint& b = subject[(i + 1) % subject.size()];
            const double sa = side(a), sb = side(b);
            if (sa >= 0)
                out.push_back(a);
            if ((sa >= 0) != (sb >= 0)) {
                // How far along a -> b the edge is crossed: sides 3 and -1 give 0.75. The two
                // sides differ in sign here, so the divisor is not zero.
                const double k = sa / (sa - sb);
                out.emplace_back(a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k);
            }
        }
        subject.swap(out);
    }
    return subject.size() < 3 ? 0 : Area(subject);
}

// The corners follow one another round the box. A crossed order would make parts of the area
// cancel out in Area.
Polygon RectOutline(const CEDOCRect& r)
{
    return {OrelPoint(r.left, r.top), OrelPoint(r.right, r.top), OrelPoint(r.right, r.bottom),
            OrelPoint(r.left, r.bottom)};
}

// A phrase's own outline from its letters' corners; the box for anything else.
Polygon OutlineOf(const CEDOCConstruct& object)
{
    const auto* phrase = dynamic_cast<const CEDOCPhrase*>(&object);
    if (phrase && !phrase->letters.IsEmpty()) {
        const auto* first = static_cast<const CEDOCLetter*>(phrase->letters.GetHead());
        const auto* last = static_cast<const CEDOCLetter*>(phrase->letters.GetTail());
        if (first && last) {
            // Taken as 0, 1, 3, 2 so that the outline runs round the phrase instead of crossing
            // itself.
            const Polygon outline{OrelPoint(first->corners[0].x, first->corners[0].y),
                                  OrelPoint(last->corners[1].x, last->corners[1].y),
                                  OrelPoint(last->corners[3].x, last->corners[3].y),
                                  OrelPoint(first->corners[2].x, first->corners[2].y)};
            // Corners that enclose nothing would make the phrase impossible to cover, so the box
            // is used instead.
            if (Area(outline) > 0)
                return outline;
        }
    }
    return RectOutline(object);
}

} // namespace

bool TakeImageCount(ExtractionContext& context)
{
    // A negative limit means no limit. A refused call leaves the counter as it was.
    if (context.imageLimit >= 0 && context.imageCounter > context.imageLimit)
        return false;
    ++context.imageCounter;
    return true;
}

void ChargeImageBytes(ExtractionContext& context, int64_t bytes)
{
    // A negative size marks an overflow, as ConvertedBytes reports it; subtracting it would raise
    // the budget. The test comes first, so a refused picture costs nothing.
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
    // The first corner sets all four bounds. Starting from these zeros would stretch the box of a
    // picture at 100..200 back to the origin.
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
    // Owns the image from the start, so any way out deletes it unless it is released to the page's
    // list.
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

    // A picture of one colour becomes a filled rectangle, unless a soft mask gives its shape
    // (a label, a rounded box): that one is drawn through its mask.
    uint8_t grey = 0;
    // One colour means that all bytes are equal, so only flat greys count: plain red has bytes
    // 255, 0, 0 and stays a picture.
    bool oneColour = false;
    if (!image->maskImage) {
        if (const auto pending = image->PendingPixels()) {
            oneColour = pending->IsOneColour(&grey);
        } else {
            // Null data or fewer than three bytes count as one colour of value 0, which ends as a
            // black rectangle.
            int size = 0;
            const uint8_t* pixels = image->GetData(&size);
            oneColour = IsOneColour(pixels, size, &grey);
        }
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
    // The clip path changes hands; the image's pointer is cleared because the image is deleted on
    // return.
    path->clipPath = image->clipPath;
    image->clipPath = nullptr;
    page->paths.AddTail(path.release());
    return false;
}

void AddCoveringRegion(const CEDOCRect& bounds, ExtractionContext& context, const OrelMatrix* placement)
{
    // A turned or slanted picture covers only its own outline, and turned text only with its
    // own outline, not with all of the boxes around them.
    Polygon outline;
    // With b and c both zero the picture fills its box, and the empty outline selects the plain
    // box test. A quarter turn still goes by its outline.
    if (placement && (placement->b != 0 || placement->c != 0)) {
        for (const OrelPoint& unit : {OrelPoint(0, 0), OrelPoint(1, 0), OrelPoint(1, 1), OrelPoint(0, 1)}) {
            OrelPoint corner;
            unit.Transform(*placement, corner);
            outline.push_back(corner);
        }
    }
    auto covers = [&](const CEDOCRect& area, const CEDOCConstruct& object) {
        if (outline.empty())
            return area.OverlapsMoreThan(object, 0.5f) != 0;
        const Polygon own = OutlineOf(object);
        const double ownArea = Area(own);
        // Keeps the division below from a zero divisor.
        if (ownArea == 0)
            return false;
        const double inside = AreaInside(own, outline);
        // Both shares must pass half on their own: a phrase of area 40 with 30 in the box but 15
        // in the outline gives 0.375 and stays.
        return AreaInside(own, RectOutline(area)) > 0.5 * ownArea && inside / ownArea > 0.5;
    };
    CEDOCRect area;
    area.SetIntersection(bounds, ClipBox(context));
    if (area.IsEmpty() || area.Area() < kMinRegionArea)
        return;
    CEDOCPath path;
    path.SetFrom(area);
    // Added before the grid is looked at, so the region is there even when no text can be taken
    // out.
    context.regions.AddTail(new CDocRegion(path, kNoColor));
    if (!context.grid)
        return;
    CEDOCObList cells;
    context.grid->GetCells(area, cells);
    for (auto cellAt = cells.GetHeadPosition(); cellAt;) {
        auto* cell = dynamic_cast<CSpatialMapZone*>(cells.GetNextValue(cellAt));
        if (!cell)
            continue;
        cell->ForEachHeld([&](std::size_t at, CEDOCPhrase* object) {
            // State 1 marks a phrase as covered; it fails this test from then on and is not
            // measured again.
            if (object && object->state == 0 && covers(area, *object)) {
                cell->TakeOut(at);
                object->state = 1;
            }
            return true;
        });
    }
}
