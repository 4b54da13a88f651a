#include "engine/page/extract/PageHandlers.h"

void PageHandlers::PaintPath(OrelPath& path, ExtractionContext& context)
{
    ContentHandlers::PaintPath(path, context);
}

void PageHandlers::SaveClip(ExtractionContext& context)
{
    ContentHandlers::SaveClip(context);
}

void PageHandlers::RestoreClip(OrelPath& clipPath, ExtractionContext& context)
{
    ContentHandlers::RestoreClip(clipPath, context);
}

void PageHandlers::FillWithPattern(OrelPath& path, ExtractionContext& context, GraphicsState& state)
{
    ContentHandlers::FillWithPattern(path, context, state);
}

void PageHandlers::FillShading(OrelShading& shading, OrelPath& clipPath, ExtractionContext& context,
                               GraphicsState& state)
{
    ContentHandlers::FillShading(shading, clipPath, context, state);
}
