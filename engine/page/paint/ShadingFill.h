#pragma once
// Shading fills (sh, and the fills of shading patterns): a function shading becomes one filled
// path per cell of solid colour, painted through PaintPath; an axial or radial shading becomes
// one compound path of the page whose parts bound its bands (lines across the axis, circles).
// Geometry is worked out after the CTM and then taken to the page through the appearance and
// rotation matrices, like every painted path. Other shading types draw nothing. Band
// boundaries are paid from the context's PaintState. Throws nothing but std::bad_alloc.
class ExtractionContext;
class GraphicsState;
class OrelAxialShading;
class OrelFunctionShading;
class OrelPath;
class OrelRadialShading;
class OrelShading;

// `regionPath`: its device box (after the CTM) is the area to fill; `state` maps the shading's
// space (its CTM) and is not changed.
void FillShading(const OrelShading& shading, const OrelPath& regionPath, ExtractionContext& context,
                 const GraphicsState& state);

void FillFunctionShading(const OrelFunctionShading& shading, ExtractionContext& context, const GraphicsState& state);
void FillAxialShading(const OrelAxialShading& shading, const OrelPath& regionPath, ExtractionContext& context,
                      const GraphicsState& state);
void FillRadialShading(const OrelRadialShading& shading, const OrelPath& regionPath, ExtractionContext& context,
                       const GraphicsState& state);
