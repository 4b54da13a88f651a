#pragma once
// VisitedDicts: the dictionaries a chain walk (Parent, Next) has met, so that a chain that
// loops ends where it meets one a second time. Indirect objects are told apart by number; a
// direct dictionary shares the number of the object that holds it, so equal numbers are
// compared by source too. Throws only on allocation failure.
#include "engine/reader/CosHandles.h"

#include <map>
#include <vector>

class VisitedDicts {
public:
    // False when `object` was inserted before.
    bool Insert(CosObjRef object);

private:
    std::map<int, std::vector<CosObjRef>> byNumber_;
};
