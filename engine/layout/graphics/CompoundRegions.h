#pragma once
// Compound paths that paint their whole bounding box: tiles, traced polygons and hatching
// strokes that draw one box or one rule. Coverage is decided on pixel regions at a scale chosen
// per path, so the thin side of a box is at least a few pixels across.
#include "engine/page/model/CEDOCPath.h"
#include "platform/region/Region.h"

#include <optional>

// The part of P's box that its filled sub-paths leave unpainted; `turning` 1 or 0 traces the box
// one way or the other, so that one of the two cancels the sub-paths' own winding. None when a
// sub-path is not a straight segment or rectangle.
std::optional<platform::Region> BuildFillRegion(const CEDOCPath* path, float scale, int turning);
// The part of P's box that its horizontal and vertical strokes leave unpainted.
std::optional<platform::Region> BuildStrokeRegion(const CEDOCPath* path, float scale);
// Replaces a compound path that covers its box by one box, or by one rule when the box is thin.
bool CompoundPathToBox(CEDOCPath* path);
