#include "engine/page/outline/OutlineTitle.h"

#include "platform/text/PdfDocEncoding.h"

#include <string>

namespace {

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
        const char16_t unit = platform::PdfDocEncodingUnit(byte);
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
