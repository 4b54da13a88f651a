/*
 * Works out how much of a horizontal span the obstacles leave free at a given height, and how far
 * a line must sink to find enough room. The drop search asks for the free width band by band,
 * stepping to the bottom of the highest obstacle in the way. The snapping functions convert points
 * to whole pixels and back, holding an object's top left corner fixed.
 */
#include "engine/rtf/fitting/FlowGeometry.h"

#include <algorithm>
#include <cmath>

namespace AdjustPhrase {

namespace {

constexpr float kPixelsPerPoint = 96.0f / 72.0f;
constexpr float kPointsPerPixel = 72.0f / 96.0f;

float Top(const CEDOCRect& r) { return std::max(r.top, r.bottom); }
float Bottom(const CEDOCRect& r) { return std::min(r.top, r.bottom); }
float Left(const CEDOCRect& r) { return std::min(r.left, r.right); }
float Right(const CEDOCRect& r) { return std::max(r.left, r.right); }

bool OverlapsBand(const CEDOCRect& r, float bandTop, float bandBottom)
{
    // The comparisons are strict, so an obstacle that only touches the band does not overlap it.
    // DropBelowObstacles relies on this after moving the band to an obstacle's bottom.
    return Bottom(r) < bandTop && Top(r) > bandBottom;
}

template <class Visit>
void ForEachObstacle(const CEDOCObList* obstacles, Visit&& visit)
{
    if (!obstacles)
        return;
    for (auto position = obstacles->GetHeadPosition(); position;) {
        if (const auto* rect = dynamic_cast<const CEDOCRect*>(obstacles->GetNext(position)))
            visit(*rect);
    }
}

// Whole pixels of a length, never fewer than none.
float Pixels(float points, float round, int less)
{
    const float pixels = std::trunc(points * kPixelsPerPoint + round) - static_cast<float>(less);
    return std::max(0.0f, pixels);
}

} // namespace

float FreeSpanWidth(float x0, float x1, float bandTop, float bandBottom, const CEDOCObList* obstacles)
{
    float start = x0;
    float end = x1;
    ForEachObstacle(obstacles, [&](const CEDOCRect& o) {
        if (start >= end || !OverlapsBand(o, bandTop, bandBottom))
            return;
        const float left = Left(o);
        const float right = Right(o);
        const bool coversStart = left <= start && right > start;
        const bool coversEnd = left < end && right >= end;
        if (coversStart && coversEnd)
            end = start;
        else if (coversStart)
            start = right;
        else if (coversEnd)
            end = left;
        else if (left > start && right < end) {
            // An obstacle inside the span leaves two pieces and the wider one is kept, the left
            // one on a tie: 30 to 40 within 0 to 100 leaves 40 to 100.
            if (left - start >= end - right)
                end = left;
            else
                start = right;
        }
    });
    return std::max(0.0f, end - start);
}

float DropBelowObstacles(float x0, float x1, float neededWidth, float top, float height, const CEDOCObList* obstacles)
{
    // The band's top is kept as the bottom of the obstacle that stopped it, not as a drop from
    // the line's top: top - (top - bottom) may round above that bottom, so that the same obstacle
    // would stop the band again for ever. Each move then lowers the band strictly.
    float bandTop = top;
    for (;;) {
        const float bandBottom = bandTop - height;
        if (FreeSpanWidth(x0, x1, bandTop, bandBottom, obstacles) >= neededWidth)
            return top - bandTop;
        const CEDOCRect* highest = nullptr;
        ForEachObstacle(obstacles, [&](const CEDOCRect& o) {
            if (!OverlapsBand(o, bandTop, bandBottom) || Left(o) >= x1 || Right(o) <= x0)
                return;
            if (!highest || Top(o) > Top(*highest))
                highest = &o;
        });
        // With no obstacle left in the band, the span itself is narrower than needed and sinking
        // further would gain nothing.
        if (!highest || Bottom(*highest) >= bandTop)
            return top - bandTop;
        bandTop = Bottom(*highest);
    }
}

void SnapHeightToPixels(CEDOCRect& object)
{
    // 30 points cover 40 pixels, so 39 remain, which is 29.25 points.
    object.bottom = object.top - Pixels(object.top - object.bottom, 0, 1) * kPointsPerPixel;
}

void AlignFieldBoxToPixels(CEDOCRect& field)
{
    const float width = field.right - field.left;
    const float height = field.top - field.bottom;
    // A field of 50.2 by 14.2 points covers 66.9 by 18.9 pixels and becomes 66 by 19, or 49.5 by
    // 14.25 points.
    field.right = field.left + Pixels(width, 0, 0) * kPointsPerPixel;
    field.bottom = field.top - Pixels(height, 0.5f, 0) * kPointsPerPixel;
}

void ShrinkFieldWidthToPixels(CEDOCRect& field)
{
    field.right = field.left + Pixels(field.right - field.left, 0, 1) * kPointsPerPixel;
}

} // namespace AdjustPhrase
