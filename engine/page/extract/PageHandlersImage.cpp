/*
 * Passes XObjects and inline images on to the free functions of the image code.
 */
#include "engine/page/extract/PageHandlers.h"

#include "engine/page/image/InlineImageReader.h"
#include "engine/page/image/PageImage.h"

void PageHandlers::PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState& state)
{
    ::PaintXObject(xobject, context, state);
}

// Gets the tokenizer because an inline image's data sits in the content stream itself.
void PageHandlers::ReadInlineImage(ContentInterpreter& interpreter, Tokenizer& tokenizer)
{
    ::ReadInlineImage(interpreter, tokenizer);
}
