/*
 * Reads pattern objects into tiling or shading patterns. CreatePattern picks the kind from the
 * object's type and its PatternType, then hands over to the tiling constructor or to
 * CreateShadingPattern. The two report bad input differently: a tiling pattern with a missing or
 * mistyped required entry throws, while a shading pattern without a shading comes back as null.
 */
#include "engine/page/pattern/OrelPattern.h"

#include "engine/page/pattern/OrelShading.h"
#include "engine/page/pattern/PatternReading.h"

#include <algorithm>
#include <memory>

using pattern_reading::ReplaceNumbers;

OrelPattern::InvalidPattern::InvalidPattern(const std::string& text) : message_("Unhandled color space: " + text) {}

namespace {

bool IsNumber(CosObjRef object)
{
    int type = CosGetType(object);
    return type == kCosTypeInteger || type == kCosTypeReal;
}

} // namespace

// Checks the required entries in order and throws at the first bad one, so the message names only
// that entry. PaintType and TilingType must be integers, whereas the steps may also be reals.
OrelTilingPattern::OrelTilingPattern(CosObjRef dict, CosObjRef stream) : OrelPattern(1)
{
    CosObjRef entry = CosDictValue(dict, "PaintType");
    if (CosGetType(entry) != kCosTypeInteger)
        throw InvalidPattern("Invalid or missing PaintType in pattern");
    paintType = CosGetInt(entry);

    entry = CosDictValue(dict, "TilingType");
    if (CosGetType(entry) != kCosTypeInteger)
        throw InvalidPattern("Invalid or missing TilingType in pattern");
    tilingType = CosGetInt(entry);

    if (!ReplaceNumbers(CosDictValue(dict, "BBox"), 4, bbox))
        throw InvalidPattern("Invalid or missing BBox in pattern");

    entry = CosDictValue(dict, "XStep");
    if (!IsNumber(entry))
        throw InvalidPattern("Invalid or missing XStep in pattern");
    xStep = CosGetNumber(entry);
    entry = CosDictValue(dict, "YStep");
    if (!IsNumber(entry))
        throw InvalidPattern("Invalid or missing YStep in pattern");
    yStep = CosGetNumber(entry);

    resources = CosDictValue(dict, "Resources");
    if (CosGetType(resources) != kCosTypeDict)
        throw InvalidPattern("Invalid or missing Resources in pattern");

    // Matrix is optional: the result is ignored, and the identity from the member's initialiser
    // serves when the entry is absent.
    ReplaceNumbers(CosDictValue(dict, "Matrix"), 6, matrix);
    content = stream;
}

// Copies six numbers, so the caller's array need not outlive the call. The parameter hides the
// member, hence this->matrix.
OrelShadingPattern::OrelShadingPattern(OrelShading* shading, const double* matrix) : OrelPattern(2), shading(shading)
{
    std::copy(matrix, matrix + 6, this->matrix);
}

// Defined here because delete needs the complete OrelShading type, which the header only declares.
OrelShadingPattern::~OrelShadingPattern() { delete shading; }

OrelPattern* OrelShadingPattern::Clone() const
{
    std::unique_ptr<OrelShading> copy(shading->Clone());
    // The copy stays guarded until the new pattern exists; releasing it earlier would leak it if
    // the allocation threw.
    auto* pattern = new OrelShadingPattern(copy.get(), matrix);
    copy.release();
    return pattern;
}

OrelShadingPattern* CreateShadingPattern(CosObjRef patternDictionary)
{
    if (CosGetType(patternDictionary) != kCosTypeDict)
        return nullptr;
    std::unique_ptr<OrelShading> shading(CreateShading(CosDictValue(patternDictionary, "Shading")));
    if (!shading)
        return nullptr;
    // Identity is set beforehand as the default for a dictionary without a Matrix.
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    ReplaceNumbers(CosDictValue(patternDictionary, "Matrix"), 6, matrix);
    auto* pattern = new OrelShadingPattern(shading.get(), matrix);
    shading.release();
    return pattern;
}

// A stream may hold either kind, but a plain dictionary only a shading pattern, because a tiling
// pattern needs the stream as its content. PatternType must be an integer object: a real 1.0 gives
// null.
OrelPattern* CreatePattern(CosObjRef patternObject)
{
    switch (CosGetType(patternObject)) {
    case kCosTypeStream: {
        CosObjRef dict;
        CosStreamGetDict(dict, patternObject);
        CosObjRef type = CosDictValue(dict, "PatternType");
        if (CosGetType(type) != kCosTypeInteger)
            return nullptr;
        if (CosGetInt(type) == 1)
            return new OrelTilingPattern(dict, patternObject);
        if (CosGetInt(type) == 2)
            return CreateShadingPattern(dict);
        return nullptr;
    }
    case kCosTypeDict: {
        CosObjRef type = CosDictValue(patternObject, "PatternType");
        if (CosGetType(type) == kCosTypeInteger && CosGetInt(type) == 2)
            return CreateShadingPattern(patternObject);
        return nullptr;
    }
    default:
        return nullptr;
    }
}
