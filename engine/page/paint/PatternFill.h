#pragma once
// Fills with a Pattern colour space (f, F, f*): a shading pattern fills the area of the path
// being filled (or its shading's BBox) with its shading; a tiling pattern draws nothing. A
// pattern of any other type is thrown as its type number, a plain int; otherwise nothing but
// std::bad_alloc is thrown. The pattern space reaches the page through the pattern matrix, then
// the appearance and rotation matrices, whatever the CTM of the fill.
class ExtractionContext;
class GraphicsState;
class OrelPath;
class OrelShadingPattern;

void FillWithPattern(OrelPath& path, ExtractionContext& context, GraphicsState& state);
void FillShadingPattern(const OrelShadingPattern& pattern, OrelPath& path, ExtractionContext& context,
                        const GraphicsState& state);
