#pragma once
// The geometry the line layout flows around: the free part of a horizontal span beside the
// obstacles of a band, how far a line must move down to find the width it needs, and the
// whole-pixel snapping of object boxes at 96 pixels per inch. Obstacle lists hold
// CEDOCRect-based elements (CEDOCConstruct objects); null lists have no obstacles. Pure
// functions; nothing throws.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"

class CEDOCConstruct;

namespace AdjustPhrase {

// The width of [x0, x1] left free by the obstacles overlapping the band [bandBottom, bandTop].
float FreeSpanWidth(float x0, float x1, float bandTop, float bandBottom, const CEDOCObList* obstacles);

// Points a line of `height` at `top` must move down until [x0, x1] leaves `neededWidth` free.
float DropBelowObstacles(float x0, float x1, float neededWidth, float top, float height, const CEDOCObList* obstacles);

// The object's height becomes a whole number of pixels, one less than it covers.
void SnapHeightToPixels(CEDOCRect& object);

// A form field's box in whole pixels: the width truncated, the height rounded.
void AlignFieldBoxToPixels(CEDOCRect& field);
// A form field's width in whole pixels less one.
void ShrinkFieldWidthToPixels(CEDOCRect& field);

} // namespace AdjustPhrase
