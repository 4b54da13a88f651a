#pragma once
// The in-memory worksheet of a spreadsheet conversion and its BIFF2 stream: cells (text or
// number) grown on demand, a table of number formats and one of fonts, column widths. The
// tables are bounded as the stream numbers them: a cell that would need a 256th format or
// font, or one (format, font) pair more than the XF records can number, keeps its value with
// General or the first default font. Label texts and face names go into the stream as
// Windows-1252, "?" for a character it lacks. Throws nothing but allocation failure.
#include <cstdint>
#include <string>
#include <vector>

namespace glean {

enum BiffCellKind : uint8_t { kBiffEmpty = 0, kBiffNumber = 1, kBiffText = 2 };

class CBiffCell {
public:
    void SetText(const std::u16string& text);

    int32_t row = 0;
    int32_t column = 0;
    uint8_t attributes[3] = {0, 0, 0};
    std::string ansi;     // Windows-1252
    std::u16string text;  // as given
    double value = 0.0;
    uint8_t kind = kBiffEmpty;
    int32_t format = 0;
    int32_t font = 0;
    int32_t xf = 0; // assigned while the stream is made
};

struct CBiffFont {
    std::string faceName; // UTF-8 (or 8-bit) as the font list holds it
    int32_t height = 200; // twips
    int32_t style = 0;    // bit 0 bold, bit 1 italic
    uint32_t colour = 0;  // red in bits 16-23
};

class CBiffSheet {
public:
    static constexpr int32_t kMaxFormats = 255;
    static constexpr int32_t kMaxFonts = 255;
    static constexpr int32_t kDefaultFonts = 4;
    static constexpr int32_t kMaxXfPairs = 8191;

    CBiffSheet();

    CBiffCell& GetCell(int32_t row, int32_t column);
    void SetCellFormat(int32_t row, int32_t column, const std::string& format);
    void SetCellFont(int32_t row, int32_t column, const std::string& faceName, int32_t height, int32_t style,
                     uint32_t colour);
    // The whole BIFF2 stream; assigns the cells' positions and XF indexes on the way.
    std::vector<uint8_t> Stream();

    const std::vector<std::vector<CBiffCell>>& Rows() const { return rows_; }
    const std::vector<std::string>& Formats() const { return formats_; }
    const std::vector<CBiffFont>& Fonts() const { return fonts_; }

    bool limitMessageWritten = false;
    std::vector<int32_t> columnWidths; // 1/256 of a character, one per column

private:
    std::vector<std::vector<CBiffCell>> rows_;
    std::vector<std::string> formats_;
    std::vector<CBiffFont> fonts_;
};

// UTF-16 to Windows-1252; a character the code page lacks (a surrogate pair counts as one)
// becomes "?".
std::string ToWindows1252(const std::u16string& text);
// UTF-8 (or, when it is not valid UTF-8, Latin-1) bytes to Windows-1252.
std::string BytesToWindows1252(const std::string& bytes);
// The UTF-16 of 8-bit text that is UTF-8 when valid, else Latin-1.
std::u16string BytesToUtf16(const std::string& bytes);

} // namespace glean
