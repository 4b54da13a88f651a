/*
 * Builds a worksheet in memory and turns it into one BIFF2 byte stream. Cells refer to number
 * formats and fonts by index into two shared tables, which the setters fill and search for an
 * existing entry first. Stream() then writes both tables in index order, numbers the (format,
 * font) pairs in use, and walks the rows a second time to write the cells with those numbers. The
 * order matters because a record refers to earlier ones by position alone. The text helpers reduce
 * UTF-8, Latin-1 or UTF-16 input to the single-byte Windows-1252 that labels and face names need.
 */
#include "htmlengine/writers/sheet/BiffSheet.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace glean {

namespace {

// Windows-1252 at 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ASCII and 0xA0 to 0xFF have the same value in both sets and pass straight through; the rest is
// looked up, so U+20AC at index 0 gives 0x80. Code points 0x80 to 0x9F are not in the table and
// become "?".
char ToCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// Decodes UTF-8; false when the bytes are not valid UTF-8.
bool DecodeUtf8(const std::string& bytes, std::u32string& out)
{
    out.clear();
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the number of continuation bytes and the top bits of the code point:
        // E2 82 AC starts with 0x02, takes six bits from each follower and ends as 0x20AC.
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
            extra = 1, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= bytes.size()) return false;
            const auto t = static_cast<unsigned char>(bytes[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Refuses three- and four-byte forms of values that fit a shorter one, surrogates, and
        // values past U+10FFFF. Overlong two-byte forms were already refused by the 0xC2 bound
        // above.
        if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The choice is made for the whole string: a single invalid sequence makes every byte Latin-1. C3
// A9 gives U+00E9, and so does a lone E9.
std::u32string BytesToCodePoints(const std::string& bytes)
{
    std::u32string points;
    if (DecodeUtf8(bytes, points)) return points;
    // A failed decode leaves the points read before the bad byte, which would otherwise stand in
    // front of the Latin-1 reading.
    points.clear();
    for (char ch : bytes) points.push_back(static_cast<unsigned char>(ch));
    return points;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutRecordHeader(std::vector<uint8_t>& out, uint16_t id, std::size_t length)
{
    PutU16(out, id);
    PutU16(out, static_cast<uint32_t>(length));
}

// Writes seven bytes, which the record lengths in WriteCell include. The position comes from the
// cell's own row and column, so Stream() sets those first.
void PutCellHeader(std::vector<uint8_t>& out, const CBiffCell& cell)
{
    PutU16(out, static_cast<uint32_t>(cell.row));
    PutU16(out, static_cast<uint32_t>(cell.column));
    out.insert(out.end(), cell.attributes, cell.attributes + 3);
}

// An empty cell produces no bytes here. The number length 15 is the 7-byte header plus 8 for the
// double; a label has 8 + n, the extra byte being its length.
void WriteCell(std::vector<uint8_t>& out, const CBiffCell& cell)
{
    if (cell.kind == kBiffNumber) {
        PutRecordHeader(out, 0x0003, 15);
        PutCellHeader(out, cell);
        uint8_t bytes[8];
        std::memcpy(bytes, &cell.value, 8); // little-endian host: the stream's order
        out.insert(out.end(), bytes, bytes + 8);
    } else if (cell.kind == kBiffText) {
        // The length goes out in one byte, so longer text is cut at 255. As ansi has one byte per
        // character, the cut cannot split one.
        const std::size_t n = std::min<std::size_t>(cell.ansi.size(), 255);
        PutRecordHeader(out, 0x0004, 8 + n);
        PutCellHeader(out, cell);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), cell.ansi.begin(), cell.ansi.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

} // namespace

std::string ToWindows1252(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A full pair is consumed as a unit so that it yields one "?" rather than two. A lone
        // surrogate falls through to ToCp1252 and also becomes "?".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            out.push_back('?');
        } else {
            out.push_back(ToCp1252(c));
        }
    }
    return out;
}

std::string BytesToWindows1252(const std::string& bytes)
{
    std::string out;
    for (char32_t c : BytesToCodePoints(bytes)) out.push_back(c > 0xFFFF ? '?' : ToCp1252(c));
    return out;
}

std::u16string BytesToUtf16(const std::string& bytes)
{
    std::u16string out;
    for (char32_t c : BytesToCodePoints(bytes)) {
        // Splits a code point above U+FFFF into a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // whose upper bits give D83D and lower ten bits DE00.
        if (c > 0xFFFF) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Keeps both forms in step. WriteCell reads only ansi, so assigning text directly would not change
// the stream.
void CBiffCell::SetText(const std::u16string& t)
{
    kind = kBiffText;
    text = t;
    ansi = ToWindows1252(t);
}

// Format 0 is General and fonts 0 to 3 are the defaults; the setters fall back to index 0 and
// Stream() treats these indexes as needing no XF of their own.
CBiffSheet::CBiffSheet()
{
    formats_.push_back("General");
    for (int32_t i = 0; i < kDefaultFonts; ++i) fonts_.push_back(CBiffFont{"Arial", 200, 0, 0});
}

// Grows the sheet to hold the position and takes a negative index as 0. Rows have independent
// lengths. The reference should not be kept over another call, since widening the same row can
// move its cells.
CBiffCell& CBiffSheet::GetCell(int32_t row, int32_t column)
{
    row = std::max(row, 0);
    column = std::max(column, 0);
    if (rows_.size() <= static_cast<std::size_t>(row)) rows_.resize(static_cast<std::size_t>(row) + 1);
    auto& cells = rows_[static_cast<std::size_t>(row)];
    if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column) + 1);
    return cells[static_cast<std::size_t>(column)];
}

void CBiffSheet::SetCellFormat(int32_t row, int32_t column, const std::string& format)
{
    // Returns before GetCell, so an empty format neither creates a cell nor changes the one there.
    if (format.empty()) return;
    CBiffCell& cell = GetCell(row, column);
    const auto found = std::find(formats_.begin(), formats_.end(), format);
    if (found != formats_.end()) {
        cell.format = static_cast<int32_t>(found - formats_.begin());
    } else if (formats_.size() < static_cast<std::size_t>(kMaxFormats)) {
        formats_.push_back(format);
        cell.format = static_cast<int32_t>(formats_.size()) - 1;
    } else {
        cell.format = 0; // the table is full: General
    }
}

void CBiffSheet::SetCellFont(int32_t row, int32_t column, const std::string& faceName, int32_t height, int32_t style,
                             uint32_t colour)
{
    if (faceName.empty()) return;
    CBiffCell& cell = GetCell(row, column);
    // The search skips the default fonts, so a request for plain Arial at 200 still gets an entry
    // of its own from index 4 on.
    for (std::size_t i = kDefaultFonts; i < fonts_.size(); ++i) {
        const CBiffFont& f = fonts_[i];
        if (f.faceName == faceName && f.height == height && f.style == style && f.colour == colour) {
            cell.font = static_cast<int32_t>(i);
            return;
        }
    }
    if (fonts_.size() < static_cast<std::size_t>(kMaxFonts)) {
        fonts_.push_back(CBiffFont{faceName, height, style, colour});
        cell.font = static_cast<int32_t>(fonts_.size()) - 1;
    } else {
        cell.font = 0; // the table is full: the first default font
    }
}

std::vector<uint8_t> CBiffSheet::Stream()
{
    std::vector<uint8_t> out;
    PutRecordHeader(out, 0x0009, 4);
    PutU16(out, 0x0002);
    PutU16(out, 0x0010);
    PutRecordHeader(out, 0x000F, 2);
    PutU16(out, 0x0001);
    // The column number is written as a single byte, which limits the records to columns 0 to 255.
    const std::size_t columns = std::min<std::size_t>(columnWidths.size(), 256);
    for (std::size_t c = 0; c < columns; ++c) {
        PutRecordHeader(out, 0x0024, 4);
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c));
        PutU16(out, static_cast<uint32_t>(std::clamp(columnWidths[c], 0, 0xFFFF)));
    }
    for (const CBiffFont& font : fonts_) {
        const std::string name = BytesToWindows1252(font.faceName);
        const std::size_t n = std::min<std::size_t>(name.size(), 255);
        PutRecordHeader(out, 0x0031, 5 + n);
        PutU16(out, static_cast<uint32_t>(std::clamp(font.height, 0, 0xFFFF)));
        PutU16(out, static_cast<uint32_t>(font.style & 3));
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
    }
    for (const std::string& format : formats_) {
        const std::size_t n = std::min<std::size_t>(format.size(), 255);
        PutRecordHeader(out, 0x001E, 1 + n);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), format.begin(), format.begin() + static_cast<std::ptrdiff_t>(n));
    }
    PutRecordHeader(out, 0x0043, 4);
    out.insert(out.end(), {0, 0, 0, 0});

    // Gives each distinct (format, font) pair one XF number, in order of first use. Numbers are
    // assigned afresh on each call, and 0 stands for the all-zero XF written just above.
    std::map<int32_t, int32_t> xfByKey;
    for (auto& cells : rows_) {
        for (CBiffCell& cell : cells) {
            cell.xf = 0;
            if (cell.format <= 0 && cell.font < kDefaultFonts) continue;
            // Font indexes stay below 255, so the product keeps pairs apart: format 3 with font 5
            // is 773.
            const int32_t key = cell.format * 256 + cell.font;
            const auto found = xfByKey.find(key);
            if (found != xfByKey.end()) {
                cell.xf = found->second;
                continue;
            }
            // Past what the stream can number the cell keeps General and the default font.
            if (static_cast<int32_t>(xfByKey.size()) >= kMaxXfPairs) continue;
            PutRecordHeader(out, 0x0043, 4);
            // BIFF font numbering leaves out 4, so table index 4 is written as 5. The highest
            // index, 254, becomes 255 and still fits the byte.
            out.push_back(static_cast<uint8_t>(cell.font >= kDefaultFonts ? cell.font + 1 : cell.font));
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(cell.format));
            out.push_back(0);
            // One is added because XF 0 is already taken; the first pair found gets 1.
            cell.xf = static_cast<int32_t>(xfByKey.size()) + 1;
            xfByKey.emplace(key, cell.xf);
        }
    }

    for (std::size_t r = 0; r < rows_.size(); ++r) {
        auto& cells = rows_[r];
        // Only fonts beyond the defaults can raise a row. A row record is written just when one
        // exceeds 220, with 40 added: a 360-twip font gives a height of 400.
        int32_t height = 220;
        for (const CBiffCell& cell : cells)
            if (cell.font >= kDefaultFonts) height = std::max(height, fonts_[static_cast<std::size_t>(cell.font)].height);
        if (height > 220) {
            PutRecordHeader(out, 0x0008, 13);
            PutU16(out, static_cast<uint32_t>(r));
            PutU16(out, 0);
            PutU16(out, static_cast<uint32_t>(cells.size()));
            PutU16(out, static_cast<uint32_t>(std::min(height + 40, 0xFFFF)));
            out.insert(out.end(), {0, 0, 0, 0, 0});
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            CBiffCell& cell = cells[c];
            cell.row = static_cast<int32_t>(r);
            cell.column = static_cast<int32_t>(c);
            // The XF number goes in a record directly before the cell's own, and the low six
            // attribute bits, all set, tell a BIFF2 reader to take it from there. This must
            // precede WriteCell, which copies the attributes.
            if (cell.xf > 0) {
                PutRecordHeader(out, 0x0044, 2);
                PutU16(out, static_cast<uint32_t>(cell.xf));
                cell.attributes[0] |= 0x3F;
            }
            WriteCell(out, cell);
        }
    }
    PutRecordHeader(out, 0x003D, 10);
    for (uint32_t v : {0x01E0u, 0x000Cu, 0x2C40u, 0x1B48u}) PutU16(out, v);
    out.insert(out.end(), {0, 0});
    PutRecordHeader(out, 0x003E, 14);
    out.insert(out.end(), {0x00, 0x01, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0x01, 0, 0, 0, 0});
    PutRecordHeader(out, 0x000A, 0);
    return out;
}

} // namespace glean
