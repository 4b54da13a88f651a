/*
 * Frees an outline tree: deleting a child deletes its own children in turn.
 */
#include "engine/page/model/CEDOCBookmark.h"

CEDOCBookmark::~CEDOCBookmark()
{
    while (!children.IsEmpty())
        delete children.RemoveHead();
}
