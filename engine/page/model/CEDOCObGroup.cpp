/*
 * Empties groups and lists of groups: deleting a group clears it, so clearing a list also deletes
 * the page objects.
 */
#include "engine/page/model/CEDOCObGroup.h"

CEDOCObGroup::~CEDOCObGroup()
{
    Clear();
}

void CEDOCObGroup::Clear()
{
    count = 0;
    DeleteElements(objects);
    bounds.SetEmpty();
}

CEDOCObGroupList::~CEDOCObGroupList()
{
    Clear();
}

void CEDOCObGroupList::Clear()
{
    count = 0;
    for (CEDOCObGroup* group : groups)
        delete group;
    groups.clear();
    bounds.SetEmpty();
}
