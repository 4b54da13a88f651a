#include "engine/page/paint/PatternFill.h"

#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/content/GraphicsState.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/paint/ShadingFill.h"
#include "engine/page/path/OrelPath.h"
#include "engine/page/pattern/OrelPattern.h"
#include "engine/page/pattern/OrelShading.h"

void FillWithPattern(OrelPath& path, ExtractionContext& context, GraphicsState& state)
{
    const OrelPattern* pattern = state.fillPattern;
    if (!pattern)
        return;
    switch (pattern->patternType) {
    case 1:
        return;
    case 2:
        if (auto* shadingPattern = dynamic_cast<const OrelShadingPattern*>(pattern))
            FillShadingPattern(*shadingPattern, path, context, state);
        return;
    default:
        throw pattern->patternType;
    }
}

void FillShadingPattern(const OrelShadingPattern& pattern, OrelPath& path, ExtractionContext& context,
                        const GraphicsState& state)
{
    const OrelShading& shading = *pattern.shading;
    // Pattern space reaches the page's default space through the pattern matrix alone; the
    // painters then add the appearance and rotation matrices as for any path.
    GraphicsState fillState = state;
    fillState.ctm = OrelMatrix(pattern.matrix[0], pattern.matrix[1], pattern.matrix[2], pattern.matrix[3],
                               pattern.matrix[4], pattern.matrix[5]);
    if (shading.colorSpace)
        fillState.fillColorSpace.reset(shading.colorSpace->Clone());

    // The BBox is in pattern space; the path being filled in the current user space.
    OrelPath region = shading.hasBBox ? OrelPath(&fillState) : OrelPath(path);
    if (shading.hasBBox) {
        const double* b = shading.bbox;
        region.MoveTo(b[0], b[1]);
        region.LineTo(b[2], b[1]);
        region.LineTo(b[2], b[3]);
        region.LineTo(b[0], b[3]);
        region.LineTo(b[0], b[1]);
    }
    region.ComputeDeviceBox();
    FillShading(shading, region, context, fillState);
}
