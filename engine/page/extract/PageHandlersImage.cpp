#include "engine/page/extract/PageHandlers.h"

void PageHandlers::PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState& state)
{
    ContentHandlers::PaintXObject(xobject, context, state);
}

void PageHandlers::ReadInlineImage(ContentInterpreter& interpreter, Tokenizer& tokenizer)
{
    ContentHandlers::ReadInlineImage(interpreter, tokenizer);
}
