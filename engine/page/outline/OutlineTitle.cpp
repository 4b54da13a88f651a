#include "engine/page/outline/OutlineTitle.h"

#include <string>

namespace {

// 0x18-0x1F: spacing accents.
constexpr char16_t kAccents[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};

// 0x80-0xA0; 0x9F is undefined.
constexpr char16_t kHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0000, 0x20AC,
};

CEDOCString Utf16Title(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const unsigned lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        const char16_t unit = static_cast<char16_t>(hi << 8 | lo);
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return CEDOCString(units.data(), static_cast<int>(units.size()));
}

} // namespace

char16_t PdfDocEncodingUnit(unsigned char byte)
{
    if (byte < 0x18)
        return 0;
    if (byte < 0x20)
        return kAccents[byte - 0x18];
    if (byte < 0x7F)
        return byte;
    if (byte == 0x7F || byte == 0xAD)
        return 0;
    if (byte <= 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

namespace {

// PDFDocEncoding bytes up to the first zero. A title shows control and undefined codes as
// spaces; other texts keep such a byte as its own code (line breaks of a field's value).
CEDOCString DecodeTextString(std::string_view bytes, bool spaceForUnmapped)
{
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF)
        return Utf16Title(bytes, true);
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE)
        return Utf16Title(bytes, false);
    std::u16string units;
    for (char c : bytes) {
        if (c == 0)
            break;
        const unsigned char byte = static_cast<unsigned char>(c);
        const char16_t unit = PdfDocEncodingUnit(byte);
        units.push_back(unit ? unit : spaceForUnmapped ? u' ' : static_cast<char16_t>(byte));
    }
    return CEDOCString(units.data(), static_cast<int>(units.size()));
}

} // namespace

CEDOCString OutlineTitleText(std::string_view bytes)
{
    return DecodeTextString(bytes, true);
}

CEDOCString PdfTextString(std::string_view bytes)
{
    return DecodeTextString(bytes, false);
}
