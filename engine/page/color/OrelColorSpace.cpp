/*
 * Chooses and builds the colour space for a name or object, and holds small helpers for numbers
 * and colours. CreateColorSpace starts at depth 0, CreateNestedColorSpace turns exceptions into
 * null, and BuildColorSpace resolves the name, finds the family and calls its reader. The depth is
 * handed on to the readers of families that can rest on another space, so that the nesting limit
 * holds along the whole chain.
 */
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/color/ColorLimits.h"
#include "engine/page/color/OrelCIEColorSpaces.h"
#include "engine/page/color/OrelDeviceColorSpaces.h"
#include "engine/page/color/OrelICCBasedColorSpace.h"
#include "engine/page/color/OrelIndexedColorSpace.h"
#include "engine/page/color/OrelPatternColorSpace.h"
#include "engine/page/color/OrelSeparationColorSpaces.h"

#include <cmath>

OrelColorSpace::InvalidColorSpace::InvalidColorSpace(const std::string& text) : message_("Unhandled color space: " + text) {}

double OrelColorSpace::Clamp(double value)
{
    // NaN needs its own test: both comparisons are false for it, and it would be returned as it
    // is.
    if (std::isnan(value) || value < 0)
        return 0;
    return value > 1 ? 1 : value;
}

bool OrelColorSpace::ReadNumbers(CosObjRef array, int count, double* out)
{
    // The type and count are checked before anything is written, so callers can keep defaults in
    // `out`.
    if (CosGetType(array) != kCosTypeArray || CosArrayGetCount(array) != count)
        return false;
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, array, i);
        out[i] = CosGetNumber(element);
    }
    return true;
}

void OrelColorSpace::GetDefaultRanges(double* minimum, double* extent, int) const
{
    for (int i = 0; i < GetComponentCount(); ++i) {
        minimum[i] = 0;
        extent[i] = 1;
    }
}

namespace {

// Takes the full family names and the short forms that PDF allows in inline images. Null means
// that the name is no device family, not that something failed.
OrelColorSpace* DeviceSpace(const std::string& family)
{
    if (family == "DeviceGray" || family == "G")
        return new OrelDeviceGrayColorSpace;
    if (family == "DeviceRGB" || family == "RGB")
        return new OrelDeviceRGBColorSpace;
    if (family == "DeviceCMYK" || family == "CMYK")
        return new OrelDeviceCMYKColorSpace;
    return nullptr;
}

OrelColorSpace* BuildColorSpace(const std::string& name, CosObjRef spaceObject, int depth)
{
    // Device names are settled before the object is looked at, so they work with an empty handle
    // and at any depth, and a resource entry of the same name does not replace them.
    if (OrelColorSpace* device = DeviceSpace(name))
        return device;
    if (name == "Pattern")
        return new OrelPatternColorSpace;
    // A space that names itself, directly or through others, ends here.
    if (depth > PageLimitsInForce().maxColorSpaceNesting)
        throw OrelColorSpace::InvalidColorSpace("color spaces nested too deeply");

    CosObjRef object;
    int type = CosGetType(spaceObject);
    // A dictionary is searched by name and an array is taken as the space itself; anything else
    // leaves `object` empty.
    if (type == kCosTypeDict)
        CosDictGet(object, spaceObject, name);
    else if (type == kCosTypeArray)
        object = spaceObject;

    // The family is either the object itself, when it is a bare name, or the first element of an
    // array such as [/ICCBased stream].
    CosObjRef familyObject = object;
    if (CosGetType(object) == kCosTypeArray)
        CosArrayGet(familyObject, object, 0);
    if (CosGetType(familyObject) != kCosTypeName)
        return nullptr;
    std::string family;
    CosGetName(family, familyObject);

    // Needed a second time because a resource name can stand for a device space, as when CS0 is
    // defined as [/DeviceRGB].
    if (OrelColorSpace* device = DeviceSpace(family))
        return device;
    if (family == "CalGray")
        return ReadCalGrayColorSpace(object);
    if (family == "CalRGB")
        return ReadCalRGBColorSpace(object);
    if (family == "Lab")
        return ReadLabColorSpace(object);
    // The readers get the whole array and not just the family name, since the parameters are in
    // its later elements.
    if (family == "ICCBased")
        return ReadICCBasedColorSpace(object, depth);
    if (family == "Indexed" || family == "I")
        return ReadIndexedColorSpace(object, depth);
    if (family == "Separation")
        return ReadSeparationColorSpace(object, depth);
    if (family == "DeviceN")
        return ReadDeviceNColorSpace(object, depth);
    if (family == "Pattern")
        return ReadPatternColorSpace(object, depth);
    // An unknown family throws, while an object without a family name returned null above; for
    // callers of CreateNestedColorSpace both end as null.
    throw OrelColorSpace::InvalidColorSpace(family);
}

} // namespace

OrelColorSpace* CreateNestedColorSpace(const std::string& name, CosObjRef spaceObject, int depth)
{
    // The readers' failures, and the reader's own for a damaged object, all mean "no space".
    try {
        return BuildColorSpace(name, spaceObject, depth);
    } catch (...) {
        // Running out of memory ends here too and cannot be told from a space that is damaged.
        return nullptr;
    }
}

OrelColorSpace* CreateColorSpace(std::string name, CosObjRef spaceObject)
{
    return CreateNestedColorSpace(name, spaceObject, 0);
}

const char* ColorSpaceFamilyName(int mode)
{
    // The order must follow the Mode enum, because the mode is the index: 7 gives "Indexed". The
    // bound below comes from the array's own size.
    static const char* const kNames[] = {"DeviceGray", "CalGray", "DeviceRGB", "CalRGB", "DeviceCMYK", "Lab",
                                         "ICCBased", "Indexed", "Separation", "DeviceN", "Pattern"};
    if (mode < 0 || mode >= static_cast<int>(sizeof kNames / sizeof kNames[0]))
        return "";
    return kNames[mode];
}

uint32_t PackRGB(const double* rgb)
{
    uint32_t packed = 0;
    for (int i = 0; i < 3; ++i) {
        // Clamping first keeps the product within 0 to 255, and adding 0.5 rounds to the nearest
        // step. Red goes into the lowest byte: 1, 0.5, 0 gives 255, 128 and 0, packed as
        // 0x000080FF.
        auto channel = static_cast<uint32_t>(OrelColorSpace::Clamp(rgb[i]) * 255 + 0.5) & 0xFFu;
        packed |= channel << (8 * i);
    }
    return packed;
}
