#pragma once
// CEDOCObGroup: an owning group of page objects with its bounds; CEDOCObGroupList: an owning
// list of such groups with their bounds. Both delete what they hold on Clear and on
// destruction. Throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"

#include <list>

class CEDOCObGroup {
public:
    CEDOCObGroup() = default;
    CEDOCObGroup(const CEDOCObGroup&) = delete;
    CEDOCObGroup& operator=(const CEDOCObGroup&) = delete;
    ~CEDOCObGroup();

    void Clear();

    CEDOCRect bounds;
    int count = 0;
    CEDOCObList objects{10};
};

class CEDOCObGroupList {
public:
    CEDOCObGroupList() = default;
    CEDOCObGroupList(const CEDOCObGroupList&) = delete;
    CEDOCObGroupList& operator=(const CEDOCObGroupList&) = delete;
    ~CEDOCObGroupList();

    void Clear();

    CEDOCRect bounds;
    int count = 0;
    std::list<CEDOCObGroup*> groups;
};
