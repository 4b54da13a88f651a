/*
 * Deletes the owned pages and resets the counters and name, on request or at destruction.
 */
#include "engine/page/model/CEDOCDocument.h"

CEDOCDocument::~CEDOCDocument()
{
    Clear();
}

void CEDOCDocument::Clear()
{
    value1 = value2 = value3 = value4 = 0;
    name.Empty();
    while (!pages.IsEmpty())
        delete pages.RemoveHead();
}
