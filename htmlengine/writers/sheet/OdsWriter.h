#pragma once
// Writes the cells of a worksheet as an OpenDocument spreadsheet: a ZIP archive whose first
// entry is the stored "mimetype", then the manifest (listing exactly what the archive holds)
// and content.xml. Every data style a cell style names is declared, of the kind its number
// format means; numbers are written without the locale, in the shortest form that reads back
// as the same double. Reads the sheet, owns nothing of it; throws nothing but allocation
// failure.
#include "htmlengine/writers/sheet/BiffSheet.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace glean {

class COdsWriter {
public:
    explicit COdsWriter(const CBiffSheet& sheet) : sheet_(sheet) {}

    // content.xml of the sheet as it stands.
    std::string Content();
    // The whole archive.
    std::vector<uint8_t> Archive();
    // The number n of cell style "ce<n>" for (font, format), made on first use.
    int32_t GetCellStyle(int32_t font, int32_t format);

private:
    void DeclareFace(const std::string& name);

    const CBiffSheet& sheet_;
    std::string faces_;
    std::string styles_;
    std::vector<std::pair<int32_t, int32_t>> cellStyles_;
    std::vector<std::string> declaredFaces_;
    std::vector<int32_t> dataStyles_; // format indexes a cell style names
    std::array<int32_t, 256> canonical_{};
};

// The face name without "Bold" and "Italic" (overwritten by blanks) and trailing blanks.
std::string PlainFontName(const std::string& faceName);
// UTF-16 text as escaped UTF-8 for XML character data and attributes: & < > " escaped,
// surrogate pairs joined into one character, characters XML 1.0 forbids dropped.
std::string EscapeXmlText(const std::u16string& text);
// The shortest decimal form that reads back as the same double, whatever the locale.
std::string ShortestNumber(double value);
// A data style declaration named `name` for a number format text ("#,##0.00", "0.0%",
// "$#,##0", "@", ...).
std::string DataStyleFor(const std::string& name, const std::string& format);

} // namespace glean
