/*
 * Supplies empty bodies for the content callbacks, so a call that ends here has no effect and
 * leaves the text, path, clip and graphics state it was given unchanged.
 */
#include "engine/page/content/ContentHandlers.h"

void ContentHandlers::OperatorReached(const Token&, const ContentInterpreter&) {}
void ContentHandlers::ShowText(OrelText&, ExtractionContext&, OrelText*) {}
void ContentHandlers::PaintPath(OrelPath&, ExtractionContext&) {}
void ContentHandlers::SaveClip(ExtractionContext&) {}
void ContentHandlers::RestoreClip(OrelPath&, ExtractionContext&) {}
void ContentHandlers::FillWithPattern(OrelPath&, ExtractionContext&, GraphicsState&) {}
void ContentHandlers::FillShading(OrelShading&, OrelPath&, ExtractionContext&, GraphicsState&) {}
void ContentHandlers::PaintXObject(OrelXObject&, ExtractionContext&, GraphicsState&) {}
// Consumes nothing, so the tokenizer stays where it was.
void ContentHandlers::ReadInlineImage(ContentInterpreter&, Tokenizer&) {}
