#pragma once
// Fills with a Pattern colour space (f, F, f*): a shading pattern fills the area of the path
// being filled (or its shading's BBox) with its shading; a tiling pattern draws nothing. A
// pattern of any other type is thrown as its type number, a plain int. Reads the path's device
// box, which the caller has computed.
class ExtractionContext;
class GraphicsState;
class OrelPath;
class OrelShadingPattern;

void FillWithPattern(OrelPath& path, ExtractionContext& context, GraphicsState& state);
void FillShadingPattern(const OrelShadingPattern& pattern, OrelPath& path, ExtractionContext& context,
                        const GraphicsState& state);
