#pragma once
// Builds COS objects from raw text; with `resolve` a reference becomes the object it names.
#include "engine/reader/CosObj.h"

// `kind` -1 classifies the text. Throws CosObj::InvalidCosObject.
CosObjOwner MakeCosObj(const CosObjSource& source, bool indirect, bool resolve, int kind = -1);
// `source` spans exactly the extent ScanObjectExtent gave for it; spares measuring it again.
CosObjOwner MakeMeasuredCosObj(const CosObjSource& source, bool resolve);
