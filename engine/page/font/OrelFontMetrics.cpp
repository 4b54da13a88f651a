/*
 * Fills a font's metrics record from one of two sources, a FontDescriptor dictionary or a row of a
 * built-in table, and tells number objects from others for that reading. ReadFontDescriptor
 * assigns its fields as it goes and is strict only about the dictionary and its box; another entry
 * of an unsuitable type becomes 0. GetStandardMetrics and SetDefaults both go through Apply, which
 * replaces the whole record. Neither source falls back to the other: a failure is thrown to the
 * caller.
 */
#include "engine/page/font/OrelFontMetrics.h"

#include "engine/reader/CosInterface.h"

#include <algorithm>

namespace {

// Rows are filled by position, so the field order must match theirs. The box runs left, top,
// right, bottom, unlike a PDF FontBBox, which gives the lower y before the upper.
struct StandardMetricsRow {
    const char* name;
    double ascent, capHeight, descent;
    int32_t flags;
    double left, top, right, bottom;
    double italicAngle, verticalStem;
};

// The 0x10 bit stands in every row as the published table has it.
constexpr StandardMetricsRow kStandardMetrics[] = {
    {"Courier", 627, 572, -194, 51, -6, 803, 639, -249, 0, 51},
    {"Courier-Bold", 627, 572, -194, 51, -88, 811, 697, -249, 0, 106},
    {"Courier-BoldOblique", 627, 572, -194, 115, -49, 811, 758, -249, -11, 106},
    {"Courier-Oblique", 627, 572, -194, 115, -49, 803, 749, -249, -11, 51},
    {"Helvetica", 718, 718, -207, 48, -166, 931, 1000, -225, 0, 88},
    {"Helvetica-Bold", 718, 718, -207, 48, -170, 962, 1003, -228, 0, 140},
    {"Helvetica-BoldOblique", 718, 718, -207, 112, -175, 962, 1114, -228, -12, 140},
    {"Helvetica-Oblique", 718, 718, -207, 112, -171, 931, 1116, -225, -12, 88},
    {"Times-Bold", 683, 676, -217, 50, -168, 935, 1000, -218, 0, 139},
    {"Times-Roman", 683, 662, -217, 50, -168, 898, 1000, -218, 0, 84},
    {"Times-BoldItalic", 683, 669, -217, 114, -200, 921, 996, -218, -15, 121},
    {"Times-Italic", 683, 653, -217, 114, -169, 883, 1010, -217, -15, 76},
    {"Symbol", 0, 0, 0, 20, -180, 1010, 1090, -293, 0, 95},
    {"ZapfDingbats", 0, 0, 0, 20, -1, 820, 981, -143, 0, 100},
};

void Apply(OrelFontMetrics& m, const StandardMetricsRow& row)
{
    // Clears leading, averageWidth and maximumWidth too, which no row carries, so that none
    // survives from an earlier reading.
    m = OrelFontMetrics();
    m.ascent = row.ascent;
    m.capHeight = row.capHeight;
    m.descent = row.descent;
    m.flags = row.flags;
    m.boxLeft = row.left;
    m.boxTop = row.top;
    m.boxRight = row.right;
    m.boxBottom = row.bottom;
    m.italicAngle = row.italicAngle;
    m.verticalStem = row.verticalStem;
}

// Integer or real read with CosGetInt (a real is cut); anything else 0.
double CutNumber(CosObjRef dict, const char* key)
{
    CosObjRef value = CosDictValue(dict, key);
    return IsNumberObject(value) ? CosGetInt(value) : 0;
}

// Only an integer counts.
double IntegerOnly(CosObjRef dict, const char* key)
{
    CosObjRef value = CosDictValue(dict, key);
    return CosGetType(value) == kCosTypeInteger ? CosGetInt(value) : 0;
}

} // namespace

bool IsNumberObject(CosObjRef object)
{
    const int type = CosGetType(object);
    return type == kCosTypeInteger || type == kCosTypeReal;
}

double GetNumberValue(CosObjRef object)
{
    switch (CosGetType(object)) {
    case kCosTypeInteger:
        return CosGetInt(object);
    case kCosTypeReal:
        return CosGetNumber(object);
    default:
        return 0;
    }
}

void OrelFontMetrics::ReadFontDescriptor(CosObjRef descriptor)
{
    if (CosGetType(descriptor) != kCosTypeDict)
        throw InvalidFontDescriptor();
    // From here on the fields are overwritten at once: a throw over the box below leaves these new
    // values beside the old box.
    ascent = CutNumber(descriptor, "Ascent");
    capHeight = CutNumber(descriptor, "CapHeight");
    descent = CutNumber(descriptor, "Descent");
    {
        CosObjRef value = CosDictValue(descriptor, "Flags");
        flags = IsNumberObject(value) ? CosGetInt(value) : 0;
    }
    italicAngle = CutNumber(descriptor, "ItalicAngle");
    {
        CosObjRef value = CosDictValue(descriptor, "StemV");
        // Keeps the fraction, unlike the entries read through CutNumber: 87.5 stays 87.5.
        verticalStem = IsNumberObject(value) ? GetNumberValue(value) : 0;
    }
    CosObjRef box = CosDictValue(descriptor, "FontBBox");
    if (CosGetType(box) != kCosTypeArray || CosArrayGetCount(box) < 4)
        throw InvalidFontDescriptor();
    int e[4];
    for (int i = 0; i < 4; ++i) {
        CosObjRef element;
        CosArrayGet(element, box, i);
        if (!IsNumberObject(element))
            throw InvalidFontDescriptor();
        e[i] = CosGetInt(element);
    }
    // The corners may come in either order: [1000 900 0 -200] gives left 0, right 1000, top 900,
    // bottom -200, just as [0 -200 1000 900] does. Elements after the fourth are ignored.
    boxLeft = std::min(e[0], e[2]);
    boxRight = std::max(e[0], e[2]);
    boxTop = std::max(e[1], e[3]);
    boxBottom = std::min(e[1], e[3]);
    averageWidth = IntegerOnly(descriptor, "AvgWidth");
    leading = IntegerOnly(descriptor, "Leading");
    maximumWidth = IntegerOnly(descriptor, "MaxWidth");
}

void OrelFontMetrics::GetStandardMetrics(const std::string& name)
{
    for (const auto& row : kStandardMetrics) {
        if (name == row.name) {
            Apply(*this, row);
            return;
        }
    }
    // The record is still untouched here.
    throw InvalidFontDescriptor();
}

void OrelFontMetrics::SetDefaults()
{
    // Index 4 is the Helvetica row; a row inserted above it would change the defaults.
    Apply(*this, kStandardMetrics[4]);
}
