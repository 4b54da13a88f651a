#include "engine/page/extract/PageHandlers.h"

void PageHandlers::ShowText(OrelText& text, ExtractionContext& context, OrelText* actualText)
{
    ContentHandlers::ShowText(text, context, actualText);
}
