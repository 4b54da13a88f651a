#include "engine/page/extract/ExtractionContext.h"

ExtractionContext::ExtractionContext(int options_, const std::string& resourceFolder, int imageLimit_)
    : options(options_), imageLimit(imageLimit_), cmapCache(resourceFolder), page_(new CEDOCPage)
{
}

ExtractionContext::~ExtractionContext()
{
    grid.reset();
    while (!regions.IsEmpty())
        delete regions.RemoveTail();
    while (!objectStack.IsEmpty())
        delete objectStack.RemoveTail();
}
