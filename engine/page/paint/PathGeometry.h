#pragma once
// The geometric steps of path painting: widths and boxes through the painting matrix, clamping
// points into a rectangle, the axis-rectangle test, and the conversions of page-space numbers to
// the model's floats and to integers. Free functions; nothing throws.
#include "engine/page/geometry/NumberCuts.h"
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelPoint.h"
#include "engine/page/model/CEDOCRect.h"

class ExtractionContext;
class OrelPath;

// The line width through m: the larger of |a w| and |b w|; 0 for a negative width.
float TransformWidth(double width, const OrelMatrix& m);
// A width as a path stores it: one whose hundredfold truncates to 0 becomes 1.
float StoredWidth(float width);
// The path's user-space box through m, normalised; except for clip modes it grows by the
// stored line width on every side.
CEDOCRect PathBoxOnPage(const OrelMatrix& m, const OrelPath& path);
// Each point's x into q's left..right and y into q's bottom..top.
void ClampPoints(OrelPoint* points, int count, const CEDOCRect& q);
// Whether four corners form an axis-parallel rectangle with exactly equal coordinates.
bool IsAxisRectangle(const OrelPoint* corners);

// The matrix that takes a path to the page: its CTM, then the appearance matrix, then the page
// rotation matrix, each when set.
OrelMatrix PageMatrix(const OrelMatrix& ctm, const ExtractionContext& context);
// What follows the CTM on the way to the page: the appearance and rotation matrices.
OrelMatrix AfterCtmMatrix(const ExtractionContext& context);

// A double as a model float: NaN becomes 0 and values beyond float saturate.
float ToFloat(double value);
