/*
 * Forwards path painting, clip saving and restoring, and pattern and shading fills to free
 * functions of the same names, adding no state or checks.
 */
#include "engine/page/extract/PageHandlers.h"

#include "engine/page/paint/ClipState.h"
#include "engine/page/paint/PathPainter.h"
#include "engine/page/paint/PatternFill.h"
#include "engine/page/paint/ShadingFill.h"

// The leading :: is needed here and in the methods below: a bare PaintPath would find this member
// first and call itself without end.
void PageHandlers::PaintPath(OrelPath& path, ExtractionContext& context)
{
    ::PaintPath(path, context);
}

void PageHandlers::SaveClip(ExtractionContext& context)
{
    ::SaveClip(context);
}

void PageHandlers::RestoreClip(OrelPath& clipPath, ExtractionContext& context)
{
    ::RestoreClip(clipPath, context);
}

void PageHandlers::FillWithPattern(OrelPath& path, ExtractionContext& context, GraphicsState& state)
{
    ::FillWithPattern(path, context, state);
}

void PageHandlers::FillShading(OrelShading& shading, OrelPath& clipPath, ExtractionContext& context,
                               GraphicsState& state)
{
    ::FillShading(shading, clipPath, context, state);
}
