/*
 * Hands text showing, arguments unchanged, to the free function ::ShowText.
 */
#include "engine/page/extract/PageHandlers.h"

#include "engine/page/text/ShowText.h"

void PageHandlers::ShowText(OrelText& text, ExtractionContext& context, OrelText* actualText)
{
    ::ShowText(text, context, actualText);
}
