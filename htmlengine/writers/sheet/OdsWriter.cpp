/*
 * Builds an OpenDocument spreadsheet package in memory from a sheet's cells, fonts, formats and
 * column widths. Archive takes the XML from Content and packs it with a mimetype entry and a
 * manifest. Content fills separate buffers for faces, styles and body, because faces and styles
 * stand ahead of the table in the document but become known only while the rows are walked.
 * GetCellStyle links them: a new pair of font and format adds a style, may declare a face and
 * notes the format, and Content turns the noted formats into data styles after the last row.
 */
#include "htmlengine/writers/sheet/OdsWriter.h"

#include "htmlengine/writers/sheet/ZipArchive.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace glean {

namespace {

// Written both as the mimetype entry and as the manifest's type for the package root, which have
// to agree.
constexpr const char* kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// Encodes one code point in one to four bytes; U+20AC becomes E2 82 AC. Surrogates are not checked
// for here, so the caller has to pair or drop them first.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// std::to_chars ignores the locale, so the decimal separator is a point as XML attributes need.
// The buffer is ample for the column widths passed in, which are capped at 2.2: 1.04 gives
// "1.040000".
std::string Fixed6(double v)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string Int(int64_t v) { return std::to_string(v); }

} // namespace

// Blanks out the style words, which the cell style expresses as weight and slant instead, and cuts
// the spaces left at the end: "Arial Bold" gives "Arial". A word inside the name leaves its spaces
// there, and a name made of nothing else comes back empty, which GetCellStyle replaces by Arial.
std::string PlainFontName(const std::string& faceName)
{
    std::string name = faceName;
    for (const std::string word : {"Bold", "Italic"})
        for (std::size_t at = name.find(word); at != std::string::npos; at = name.find(word, at))
            name.replace(at, word.size(), std::string(word.size(), ' '));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Converts UTF-16 to UTF-8 that can stand in element text and in double-quoted attributes alike.
// Characters that XML 1.0 does not allow are dropped rather than replaced, since a single one
// would make the whole document unreadable to a parser.
std::string EscapeXmlText(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate without its partner is dropped alone; the unit after it is then
            // read as a character of its own.
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) continue;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of i passes over
            // the low half, which would otherwise be met as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            continue;
        }
        // Tab, line feed and carriage return are the only control characters below 0x20 that XML
        // 1.0 permits.
        if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF) continue;
        switch (c) {
        case U'&': out += "&amp;"; break;
        case U'<': out += "&lt;"; break;
        case U'>': out += "&gt;"; break;
        case U'"': out += "&quot;"; break;
        default: AppendUtf8(out, c);
        }
    }
    return out;
}

// Gives the fewest digits that read back as the same double, so 0.1 stays "0.1", with a point in
// every locale. Infinity and NaN become "0".
std::string ShortestNumber(double value)
{
    if (!std::isfinite(value)) return "0";
    if (value == 0.0) return "0"; // no "-0"
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Derives an OpenDocument data style from a spreadsheet format string by looking for single
// characters. "#,##0.00" has a comma and two zeros after the point, so it gives grouping and two
// decimals. The name goes in unescaped; Content passes "N" and a number.
std::string DataStyleFor(const std::string& name, const std::string& format)
{
    if (format.find('@') != std::string::npos)
        return "\t\t<number:text-style style:name=\"" + name + "\"><number:text-content/></number:text-style>\n";
    const std::size_t dot = format.find('.');
    int32_t decimals = 0;
    // Counting stops at the first character that is not a zero, so "0.0%" gives one decimal.
    if (dot != std::string::npos)
        for (std::size_t i = dot + 1; i < format.size() && format[i] == '0'; ++i) ++decimals;
    const bool grouping = format.find(',') != std::string::npos;
    const std::string number = "<number:number number:decimal-places=\"" + Int(decimals) +
                               "\" number:min-integer-digits=\"1\"" + (grouping ? " number:grouping=\"true\"" : "") + "/>";
    // The order of the tests decides for a format with several marks: "@" wins over "%", and "%"
    // over "$".
    if (format.find('%') != std::string::npos)
        return "\t\t<number:percentage-style style:name=\"" + name + "\">" + number +
               "<number:text>%</number:text></number:percentage-style>\n";
    if (format.find('$') != std::string::npos)
        return "\t\t<number:currency-style style:name=\"" + name + "\"><number:currency-symbol>$</number:currency-symbol>" +
               number + "</number:currency-style>\n";
    return "\t\t<number:number-style style:name=\"" + name + "\">" + number + "</number:number-style>\n";
}

// Adds a face once per document. Styles refer to faces by name, so each name GetCellStyle uses has
// to pass through here.
void COdsWriter::DeclareFace(const std::string& name)
{
    if (std::find(declaredFaces_.begin(), declaredFaces_.end(), name) != declaredFaces_.end()) return;
    declaredFaces_.push_back(name);
    const std::string escaped = EscapeXmlText(BytesToUtf16(name));
    faces_ += "\t\t<style:font-face style:name=\"" + escaped + "\" svg:font-family=\"" + escaped +
              "\" style:font-family-generic=\"swiss\" style:font-pitch=\"variable\"/>\n";
}

// Returns the number n of the style "ce<n>" for a pair of font and format, writing the style on
// first use. The number is the pair's position in cellStyles_, so entries must not be reordered or
// removed while Content runs. The sheet needs at least one font, because an index out of range
// falls back to font 0.
int32_t COdsWriter::GetCellStyle(int32_t font, int32_t format)
{
    const auto& fonts = sheet_.Fonts();
    if (font < 0 || font >= static_cast<int32_t>(fonts.size())) font = 0;
    // The key holds the canonical font, so small fonts that would print alike find the same entry.
    // Content has to fill canonical_ before the first call.
    const std::pair<int32_t, int32_t> key{canonical_[static_cast<std::size_t>(font)], format};
    const auto found = std::find(cellStyles_.begin(), cellStyles_.end(), key);
    if (found != cellStyles_.end()) return static_cast<int32_t>(found - cellStyles_.begin());

    const CBiffFont& f = fonts[static_cast<std::size_t>(font)];
    std::string name = PlainFontName(f.faceName);
    if (name.empty()) name = "Arial";
    DeclareFace(name);
    const int32_t n = static_cast<int32_t>(cellStyles_.size());
    styles_ += "\t\t<style:style style:name=\"ce" + Int(n) +
               "\" style:family=\"table-cell\" style:parent-style-name=\"Default\"";
    // Format 0 gets no data style. Any other index is noted once in dataStyles_, and Content later
    // writes the "N" style that this attribute refers to.
    if (format != 0) {
        styles_ += " style:data-style-name=\"N" + Int(format) + "\"";
        if (std::find(dataStyles_.begin(), dataStyles_.end(), format) == dataStyles_.end()) dataStyles_.push_back(format);
    }
    styles_ += ">\n";
    // The height is in twentieths of a point: 240 gives 12, and anything below 160 is raised to 8.
    const std::string size = Int(std::max(f.height / 20, 8));
    styles_ += "\t\t<style:text-properties style:font-name=\"" + EscapeXmlText(BytesToUtf16(name)) +
               "\" fo:font-size=\"" + size + "pt\" style:font-size-asian=\"" + size +
               "pt\" style:font-size-complex=\"" + size + "pt\" ";
    // Black and white are not written, so such text takes the default colour. 0xFF8000 becomes
    // "#ff8000".
    if (f.colour != 0xFFFFFF && f.colour != 0) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", (f.colour >> 16) & 0xFF, (f.colour >> 8) & 0xFF,
                      f.colour & 0xFF);
        styles_ += std::string(" fo:color=\"") + colour + "\" ";
    }
    // Style is a pair of bits, 1 for bold and 2 for italic, so 3 appears in both tests.
    if (f.style == 1 || f.style == 3)
        styles_ += " fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\" ";
    if (f.style == 2 || f.style == 3)
        styles_ += " fo:font-style=\"italic\" style:font-style-asian=\"italic\" style:font-style-complex=\"italic\" ";
    styles_ += "\t/></style:style>\n";
    cellStyles_.push_back(key);
    return n;
}

// Starts from empty buffers, so a second call gives a whole document again instead of adding to
// the first. The steps keep an order: canonical_ before the rows, the rows before the data styles,
// and the closing tags of faces_ and styles_ last.
std::string COdsWriter::Content()
{
    faces_.clear();
    styles_.clear();
    cellStyles_.clear();
    declaredFaces_.clear();
    dataStyles_.clear();

    faces_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content\n"
             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"\n"
             "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"\n"
             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"\n"
             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"\n"
             "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"\n"
             "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"\n"
             "xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
             "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"\n"
             "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\"\n"
             "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\"\n"
             "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"\n"
             "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\"\n"
             "xmlns:dr3d=\"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0\"\n"
             "xmlns:math=\"http://www.w3.org/1998/Math/MathML\"\n"
             "xmlns:form=\"urn:oasis:names:tc:opendocument:xmlns:form:1.0\"\n"
             "xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\"\n"
             "xmlns:ooo=\"http://openoffice.org/2004/office\"\n"
             "xmlns:ooow=\"http://openoffice.org/2004/writer\"\n"
             "xmlns:oooc=\"http://openoffice.org/2004/calc\"\n"
             "xmlns:dom=\"http://www.w3.org/2001/xml-events\"\n"
             "xmlns:xforms=\"http://www.w3.org/2002/xforms\"\n"
             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
             "office:version=\"1.1\">\n<office:scripts/>\n<office:font-face-decls>\n"
             "\t\t<style:font-face style:name=\"Arial\" svg:font-family=\"Arial\" style:font-family-generic=\"swiss\" "
             "style:font-pitch=\"variable\"/>\n"
             "\t\t<style:font-face style:name=\"Arial Unicode MS\" svg:font-family=\"&apos;Arial Unicode MS&apos;\" "
             "style:font-family-generic=\"system\" style:font-pitch=\"variable\"/>\n"
             "\t\t<style:font-face style:name=\"Tahoma\" svg:font-family=\"Tahoma\" style:font-family-generic=\"system\" "
             "style:font-pitch=\"variable\"/>\n";
    // Has to match the three faces written out just above, or DeclareFace would declare one of
    // them a second time.
    declaredFaces_ = {"Arial", "Arial Unicode MS", "Tahoma"};

    const int32_t columns = static_cast<int32_t>(std::min<std::size_t>(sheet_.columnWidths.size(), 256));
    styles_ = "<office:automatic-styles>\n";
    for (int32_t i = 1; i <= columns; ++i) {
        // A stored width of 2080 gives 1.04 inches; from 4400 on the cap of 2.2 applies.
        const double inches = std::min(sheet_.columnWidths[static_cast<std::size_t>(i - 1)] * 0.0005, 2.2);
        styles_ += "\t\t<style:style style:name=\"co" + Int(i) + "\" style:family=\"table-column\">\n"
                   "\t\t<style:table-column-properties fo:break-before=\"auto\" style:column-width=\"" +
                   Fixed6(inches) + "in\"/></style:style>\n";
    }
    styles_ += "\t\t<style:style style:name=\"ro1\" style:family=\"table-row\">\n"
               "\t\t<style:table-row-properties style:row-height=\"0.1783in\" fo:break-before=\"auto\" "
               "style:use-optimal-row-height=\"true\"/></style:style>\n"
               "\t\t<style:style style:name=\"ta1\" style:family=\"table\" style:master-page-name=\"Default\">\n"
               "\t\t<style:table-properties table:display=\"true\" style:writing-mode=\"lr-tb\"/></style:style>\n";

    std::string body = "<office:body>\n<office:spreadsheet>\n"
                       "\t\t<table:table table:name=\"Sheet1\" table:style-name=\"ta1\" table:print=\"false\">\n";
    for (int32_t i = 1; i <= columns; ++i)
        body += "\t\t<table:table-column table:style-name=\"co" + Int(i) + "\" table:default-cell-style-name=\"Default\"/>\n";
    // A sheet without widths still gets one column, so the table is never without a column
    // element.
    if (columns == 0) body += "\t\t<table:table-column table:default-cell-style-name=\"Default\"/>\n";

    // Fonts below 8 points all print at 8, so equal ones of them share a style.
    const auto& fonts = sheet_.Fonts();
    for (std::size_t i = 0; i < canonical_.size(); ++i) canonical_[i] = static_cast<int32_t>(i);
    // Maps each small font to the lowest index it equals. If fonts 2, 5 and 7 are alike, 5 and 7
    // are both mapped to 2, and the test that font j still stands for itself keeps the later pair
    // 5 and 7 from changing that. Heights need not be equal, only below 160.
    for (std::size_t i = 0; i < fonts.size() && i < canonical_.size(); ++i)
        for (std::size_t j = i + 1; j < fonts.size() && j < canonical_.size(); ++j)
            if (canonical_[j] == static_cast<int32_t>(j) && fonts[i].height < 160 && fonts[j].height < 160 &&
                fonts[i].colour == fonts[j].colour && fonts[i].style == fonts[j].style &&
                fonts[i].faceName == fonts[j].faceName)
                canonical_[j] = static_cast<int32_t>(i);

    const auto& rows = sheet_.Rows();
    for (const auto& cells : rows) {
        body += "\t\t<table:table-row table:style-name=\"ro1\">\n";
        int32_t last = -1;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const CBiffCell& cell = cells[c];
            const int32_t style = GetCellStyle(cell.font, cell.format);
            // Cells of another kind write nothing and leave last alone, so they become part of the
            // gap before the next filled cell.
            if (cell.kind != kBiffText && cell.kind != kBiffNumber) continue;
            const auto column = static_cast<int32_t>(c);
            // Cells have no address of their own, their position follows from the count before
            // them. After column 1, a cell in column 5 needs a filler repeated 3 times for columns
            // 2 to 4.
            if (column - last > 1)
                body += "\t\t<table:table-cell table:number-columns-repeated=\"" + Int(column - last - 1) + "\"/>\n";
            if (cell.kind == kBiffText) {
                body += "\t\t<table:table-cell table:style-name=\"ce" + Int(style) +
                        "\" office:value-type=\"string\"><text:p>" + EscapeXmlText(cell.text) +
                        "</text:p></table:table-cell>\n";
            } else {
                // One string serves as both the typed value and the paragraph text, so the two
                // cannot disagree.
                const std::string value = ShortestNumber(cell.value);
                body += "\t\t<table:table-cell table:style-name=\"ce" + Int(style) +
                        "\" office:value-type=\"float\" office:value=\"" + value + "\"><text:p>" + value +
                        "</text:p></table:table-cell>\n";
            }
            last = column;
        }
        // A row holds at least one cell.
        if (last < 0) body += "\t\t<table:table-cell/>\n";
        body += "\t\t</table:table-row>\n";
    }
    // An empty sheet still gets one row with one cell.
    if (rows.empty()) body += "\t\t<table:table-row table:style-name=\"ro1\">\n\t\t<table:table-cell/>\n\t\t</table:table-row>\n";

    // Runs after the row loop, because GetCellStyle collects the format numbers there. Cell styles
    // refer to these by name, so it does no harm that they come later in the same section.
    for (int32_t k : dataStyles_)
        styles_ += DataStyleFor("N" + Int(k), k < static_cast<int32_t>(sheet_.Formats().size())
                                                  ? sheet_.Formats()[static_cast<std::size_t>(k)]
                                                  : std::string("General"));
    body += "\t\t</table:table>\n</office:spreadsheet>\n</office:body>\n</office:document-content>\n";
    faces_ += "</office:font-face-decls>\n";
    styles_ += "</office:automatic-styles>\n";
    return faces_ + styles_ + body;
}

std::vector<uint8_t> COdsWriter::Archive()
{
    const std::string content = Content();
    std::string manifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">\n";
    manifest += std::string("\t\t<manifest:file-entry manifest:media-type=\"") + kMimeType +
                "\" manifest:full-path=\"/\"/>\n";
    manifest += "\t\t<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>\n";
    manifest += "</manifest:manifest>\n";
    CZipArchive zip;
    // The OpenDocument package format wants mimetype as the first entry and uncompressed, so it is
    // added ahead of the others and with a different flag.
    zip.Add("mimetype", kMimeType, false);
    zip.Add("META-INF/manifest.xml", manifest, true);
    // The entry name has to equal the full-path given in the manifest above.
    zip.Add("content.xml", content, true);
    return zip.Finish();
}

} // namespace glean
