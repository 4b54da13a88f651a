/*
 * Groups the dictionaries met by object number, so a new one is compared only with those sharing
 * its number.
 */
#include "engine/page/annot/VisitedDicts.h"

#include "engine/reader/CosInterface.h"

bool VisitedDicts::Insert(CosObjRef object)
{
    std::vector<CosObjRef>& same = byNumber_[CosGetObjNum(object)];
    for (const CosObjRef& seen : same)
        if (CosObjEqual(seen, object))
            return false;
    same.push_back(object);
    return true;
}
