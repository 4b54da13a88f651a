#pragma once
// The makers of the parts of a compound path: a straight line, an axis-parallel rectangle, a
// stroked rectangle split into its four edges, and a cubic curve, each in page space. A maker
// fills the part it is given and answers whether the part is kept; a refused part is left for
// the caller to discard. Points arrive already mapped to the page; `q` is the page rectangle cut
// to the path's box. Nothing throws but std::bad_alloc.
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelPoint.h"
#include "engine/page/model/CEDOCRect.h"

class CEDOCObList;
class CEDOCPath;
class ExtractionContext;
class GraphicsState;

// Dash, cap and join bits of the model's line style for the graphics state.
int LineStyleOf(const GraphicsState& state);
// The paint flags of a part for a paint mode.
int PartFlagsOf(int mode);

bool MakeLineSubpath(const GraphicsState& state, CEDOCPath& part, OrelPoint a, OrelPoint b, const CEDOCRect& q,
                     int mode, const OrelMatrix& m);
// Corners in the order (x, y), (x + w, y), (x + w, y + h), (x, y + h); they are clamped into q.
bool MakeRectSubpath(OrelPoint* corners, const CEDOCRect& q, CEDOCPath& part, const GraphicsState& state, int mode,
                     const ExtractionContext& context, const OrelMatrix& m);
// Appends the surviving edges (left, right, top, bottom) to `out`, which owns them.
bool SplitRectStroke(OrelPoint* corners, CEDOCObList& out, const CEDOCRect& q, const GraphicsState& state,
                     const OrelMatrix& m);
// Points: start, first control point, second control point, end.
bool MakeCurveSubpath(const GraphicsState& state, const OrelPoint* points, CEDOCPath& part, const CEDOCRect& q,
                      int mode, const OrelMatrix& m);
