#include "engine/layout/lines/LineBuilding.h"

#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

int CompareByHeight(const CEDOCObject* a, const CEDOCObject* b)
{
    const float ha = AsConstruct(a)->top - AsConstruct(a)->bottom;
    const float hb = AsConstruct(b)->top - AsConstruct(b)->bottom;
    return ha < hb ? -1 : hb < ha ? 1 : 0;
}
