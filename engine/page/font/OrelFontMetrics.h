#pragma once
// OrelFontMetrics: the font descriptor values of one font, in thousandths of text space, from a
// FontDescriptor dictionary, from the built-in rows of the 14 standard fonts, or the Type 3
// defaults. A plain record; ReadFontDescriptor and GetStandardMetrics throw InvalidFontDescriptor
// for a descriptor that is not a dictionary or has no usable FontBBox, and for a name outside
// the table; the handle interface's exceptions pass through.
#include "engine/page/geometry/OrelException.h"

#include <cstdint>
#include <string>

class CosObjRef;

// Whether the object is an integer or a real.
bool IsNumberObject(CosObjRef object);
// An integer converted, a real as read; anything else 0.
double GetNumberValue(CosObjRef object);

class OrelFontMetrics {
public:
    class Exception : public OrelException {};
    class InvalidFontDescriptor : public Exception {
    public:
        const char* What() const override { return "Invalid Font Descriptor"; }
    };

    // Descriptor flag bits.
    static constexpr int32_t kFixedPitch = 0x01;
    static constexpr int32_t kSerif = 0x02;
    static constexpr int32_t kSymbolic = 0x04;
    static constexpr int32_t kNonSymbolic = 0x20;
    static constexpr int32_t kItalic = 0x40;
    static constexpr int32_t kAllCaps = 0x10000;
    static constexpr int32_t kSmallCaps = 0x20000;

    void ReadFontDescriptor(CosObjRef descriptor);
    // Replaces every value with the row of a standard font (exact name).
    void GetStandardMetrics(const std::string& name);
    // The "Helvetica" row, for a Type 3 font without descriptor.
    void SetDefaults();

    double ascent = 0;
    double capHeight = 0;
    double descent = 0;
    int32_t flags = 0;
    // y upward: top at or above bottom.
    double boxLeft = 0;
    double boxTop = 0;
    double boxRight = 0;
    double boxBottom = 0;
    double italicAngle = 0;
    double verticalStem = 0;
    double leading = 0;
    double averageWidth = 0;
    double maximumWidth = 0;
};
