#pragma once
// Builds COS objects from raw text; with `resolve` a reference becomes the object it names.
#include "engine/reader/CosObj.h"

// `kind` -1 classifies the text. `bodyExtent`, when not -1, is what ScanObjectExtent gave for
// the indirect object's text from its body to the end of `source`: it is not scanned again.
// Throws CosObj::InvalidCosObject.
CosObjOwner MakeCosObj(const CosObjSource& source, bool indirect, bool resolve, int kind = -1, int bodyExtent = -1);
// `source` spans exactly the extent ScanObjectExtent gave for it; spares measuring it again.
CosObjOwner MakeMeasuredCosObj(const CosObjSource& source, bool resolve);
