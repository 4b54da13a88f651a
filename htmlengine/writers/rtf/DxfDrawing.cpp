/*
 * Writes a page's text and vector paths as DXF entities and saves each page as a file of its own.
 * BeginPage sets the page size and empties the body; the Write methods then append entities to
 * that body, and WritePaths moves a cursor through the records given to SetPaths, so paths can be
 * interleaved with text by drawing order. PageText puts the body between the header and footer
 * templates and fills in the handle seed and the view. The entity handle counter runs on from page
 * to page.
 */
#include "htmlengine/writers/rtf/DxfDrawing.h"
#include "platform/text/Formatted.h"

#include "htmlengine/reader/fonts/FontFiles.h"
#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/text/TextItem.h"
#include "platform/file/SaveFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace glean {

namespace {

struct AciColour {
    double red, green, blue;
};

// `value` also sets the scale, here 0 to 255. Hue 30 at full saturation and value 255 gives sector
// 0, f 0.5 and so {255, 127.5, 0}. The hue must not be negative, or the sector would be too.
AciColour FromHsv(double hueDegrees, double saturation, double value)
{
    const double h = hueDegrees / 60.0;
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * f);
    const double t = value * (1 - saturation * (1 - f));
    switch (sector) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
    }
}

// The index table keeps four rounded figures where the hue rule lands between steps.
double Settle(double component)
{
    // Exact comparison works because the hue rule's results here are exact binary fractions, such
    // as 165.75 * 0.625 = 103.59375. Rearranged arithmetic in FromHsv must keep them exact.
    static constexpr std::array<std::pair<double, double>, 4> kSettled = {
        {{103.59375, 103.6065}, {145.03125, 145.044}, {23.90625, 23.919}, {33.46875, 33.4815}}};
    for (const auto& [rule, table] : kSettled)
        if (component == rule) return table;
    return component;
}

std::array<AciColour, 256> MakeAciTable()
{
    // Entry 0 stays zeroed and is not a colour to choose; the search in AciFromRgb starts at 1.
    std::array<AciColour, 256> table{};
    const AciColour first[] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},     {0, 255, 255},  {0, 0, 255},
                               {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 9; ++i) table[static_cast<std::size_t>(i + 1)] = first[i];
    static constexpr double kValues[] = {255, 165.75, 127.5, 76.5, 38.25};
    for (int index = 10; index <= 249; ++index) {
        // The tens choose the hue, an odd last digit halves the saturation, and each pair of
        // digits shares a value. Index 43 has hue 45, saturation 0.5 and value 165.75, hence
        // {165.75, 145.03125, 82.875}, whose green settles to 145.044.
        const int group = (index - 10) / 10, step = (index - 10) % 10;
        AciColour c = FromHsv(15.0 * group, step % 2 == 0 ? 1.0 : 0.5, kValues[step / 2]);
        table[static_cast<std::size_t>(index)] = {Settle(c.red), Settle(c.green), Settle(c.blue)};
    }
    static constexpr double kGreys[] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i) table[static_cast<std::size_t>(250 + i)] = {kGreys[i], kGreys[i], kGreys[i]};
    return table;
}

// The 24-bit colour of groups 420: red in bits 16 to 23.
int32_t TrueColourOf(uint32_t lowRed)
{
    // Swaps the outer bytes and drops the top one: 0x030201 becomes 0x010203.
    return static_cast<int32_t>((lowRed & 0xFF) << 16 | (lowRed & 0xFF00) | (lowRed >> 16 & 0xFF));
}

bool ReadTemplate(const std::string& path, std::string& text)
{
    // Bigger than any of ours; a file beyond it is not one of them.
    static constexpr std::size_t kLimit = 64 * 1024;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, kLimit, bytes) || bytes.empty()) return false;
    text.clear();
    // Carriage returns go because the searches in PageText expect bare line feeds; SavePage asks
    // for CR LF when it writes.
    for (uint8_t b : bytes)
        if (b != '\r') text += static_cast<char>(b);
    return true;
}

// Replaces the value line that follows group line `group` at or after `from`, before `end`;
// answers false when there is none.
bool ReplaceValue(std::string& text, std::size_t from, std::size_t end, std::string_view group, const std::string& value)
{
    // The line feeds on both sides make the group match a whole line, so `group` must carry its
    // leading space, as in " 40".
    const std::string marker = "\n" + std::string(group) + "\n";
    const std::size_t at = text.find(marker, from);
    if (at == std::string::npos || at >= end) return false;
    const std::size_t start = at + marker.size();
    const std::size_t stop = text.find('\n', start);
    if (stop == std::string::npos) return false;
    text.replace(start, stop - start, value);
    return true;
}

} // namespace

// Takes red in the low byte and answers the nearest index by straight-line distance. The strict
// comparison keeps the lower index on a tie: pure red gives 1 although 10 holds the same colour.
// Black gives 18, the first of the nearest dark entries, since entry 0 is left out.
int32_t AciFromRgb(uint32_t colour)
{
    static const std::array<AciColour, 256> kTable = MakeAciTable();
    const double red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
    int32_t best = 7;
    double bestDistance = 255.0;
    for (int32_t i = 1; i <= 255; ++i) {
        const AciColour& c = kTable[static_cast<std::size_t>(i)];
        const double distance =
            std::sqrt((c.red - red) * (c.red - red) + (c.green - green) * (c.green - green) + (c.blue - blue) * (c.blue - blue));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool DxfTrueColour(int32_t version) { return version == 2 || version == 4; }

std::string DxfTemplateFolder() { return ExecutableFolder() + "DXF/"; }

// `folder` must end in a slash, as the names are simply appended. A missing, empty or oversized
// template makes the whole load fail.
bool LoadDxfTemplates(const std::string& folder, int32_t version, DxfTemplates& templates)
{
    return ReadTemplate(folder + (DxfTrueColour(version) ? "Header18" : "Header"), templates.header) &&
           ReadTemplate(folder + "Footer", templates.footer);
}

// "out/plan.dxf" for page 3 gives "out/plan_3.dxf"; "a.b/plan" gives "a.b/plan_3", because its dot
// belongs to the folder.
std::string DxfPageFileName(const std::string& outputPath, int32_t page)
{
    static constexpr std::size_t kMaxName = 250;
    // Only a dot inside the file name starts an extension, and not its first character.
    const std::size_t slash = outputPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = outputPath.find_last_of('.');
    const std::string number = "_" + std::to_string(page);
    if (dot == std::string::npos || dot <= nameStart) return outputPath.substr(0, kMaxName) + number;
    std::string stem = outputPath.substr(0, dot);
    const std::string extension = outputPath.substr(dot + 1);
    // The cut falls on the stem, folder included, so the extension and the page number survive:
    // with a three-letter extension 247 characters remain.
    if (stem.size() + extension.size() > kMaxName) stem.resize(kMaxName - std::min(kMaxName, extension.size()));
    return stem + number + "." + extension;
}

// These characters would end, split or nest the font code that WriteMText puts the name into.
std::string DxfFaceName(std::string_view face)
{
    std::string name;
    for (char c : face)
        if (c != '\\' && c != '{' && c != '}' && c != ';' && c != '|') name += c;
    return name;
}

CDxfDrawing::CDxfDrawing(int32_t version, DxfTemplates templates)
    : trueColour_(DxfTrueColour(version)), templates_(std::move(templates))
{
}

void CDxfDrawing::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    platform::AppendFormatted(body_, format, args);
    va_end(args);
}

// `handle_` is deliberately absent here: it keeps counting over the pages. The size must be set
// before anything is written, since text positions are flipped against the height.
void CDxfDrawing::BeginPage(double width, double height)
{
    width_ = width;
    height_ = height;
    body_.clear();
    paths_.clear();
    nextPath_ = 0;
}

void CDxfDrawing::WriteBackground()
{
    Printf("  0\nHATCH\n  5\n%d\n  8\nB\n  6\nCONTINUOUS\n 100\nAcDbEntity\n", handle_++);
    Printf(" 62\n  255\n");
    Printf(" 100\nAcDbHatch\n");
    Printf(" 10\n0.0\n 20\n0.0\n 30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n  2\nSOLID\n");
    Printf(" 70\n1\n 71\n0\n 91\n1\n 92\n1\n 93\n%d\n", 4);
    const double w = width_, h = height_;
    // The first corner is repeated at the end, so that edge i runs from corner i to corner i + 1.
    const double corners[5][2] = {{0, 0}, {0, h}, {w, h}, {w, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        Printf(" 72\n1\n 10\n%.3f\n 20\n%.3f\n", corners[i][0], corners[i][1]);
        Printf(" 11\n%.3f\n 21\n%.3f\n", corners[i + 1][0], corners[i + 1][1]);
    }
    Printf(" 97\n0\n 75\n0\n 76\n1\n 98\n0\n");
}

// Item positions grow downwards and the drawing's upwards: on a page 792 high, a bottom of 100
// becomes 692. The limit applies before the flip.
void CDxfDrawing::WriteItemText(const CTextItem& item, const FontLookup& fonts, double shift)
{
    const double top = height_ - std::min<double>(item.top, kMaxTextPosition);
    const double bottom = height_ - std::min<double>(item.bottom, kMaxTextPosition);
    WriteMText(item.left - shift, top, bottom, item, fonts);
}

void CDxfDrawing::WriteMText(double x, double top, double bottom, const CTextItem& item, const FontLookup& fonts)
{
    static constexpr double kRadians = 3.14159 / 180.0;
    const double h = std::fabs(top - bottom);
    // A box 23 high gives a character height of 17 and an insertion point 2 below its top.
    double c = h * 17.0 / 23.0;
    double y = top - h * 2.0 / 23.0;
    const int32_t angle = item.rotation;
    const double a = angle > 0 ? angle * kRadians : 0.0;
    // The insertion point turns about the lower left corner: at 90 degrees and height 23 it moves
    // 21 to the left and stays at about the bottom. Angles of zero or less count as upright and
    // get no group 50.
    if (angle > 0) {
        x -= std::sin(a) * h * 21.0 / 23.0;
        y = bottom + std::cos(a) * h * 21.0 / 23.0;
    }
    const double width = item.textRight - item.left;
    // Text wider than its box is shrunk to fit, while narrower text is not stretched. With r = 0.5
    // and height 23 the character height falls from 17 to 8.5 and y is bottom + 15.75; at r = 1
    // the formula would meet the unshrunk bottom + 21. The lower bound also keeps a zero width out
    // of the division.
    if (item.naturalWidth > 5.0) {
        const double r = width / item.naturalWidth;
        if (r < 1.0) {
            c *= r;
            y = bottom + (r + 1.0) * std::cos(a) * h * 21.0 / 46.0;
        }
    }
    const CFontListEntry* font = nullptr;
    // The first glyph's font stands for the whole item. Without one, colour, face and the
    // enclosing braces are all left out.
    if (item.count > 0 && !item.fontIds.empty() && fonts) font = fonts(item.fontIds[0]);

    Printf("  0\nMTEXT\n  5\n%d\n 100\nAcDbEntity\n  8\nT\n", handle_++);
    if (trueColour_ && font) {
        const uint32_t rgb = font->colour & 0xFFFFFF;
        // The font's colour has red in the high byte, as group 420 wants it, whereas AciFromRgb
        // wants red low. Path colours come the other way round.
        const uint32_t lowRed = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
        Printf(" 62\n%d\n", AciFromRgb(lowRed));
        Printf(" 420\n%d\n", static_cast<int32_t>(rgb));
    }
    Printf(" 100\nAcDbMText\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n 40\n%.1f", x, y, c);
    if (angle > 0) Printf("\n 50\n%d.0", angle);
    Printf("\n 71\n     1");
    Printf("\n  1\n");
    if (font) {
        std::string face = font->faceName;
        const std::size_t bold = face.find(" Bold");
        // Style words leave the face name if at least two characters precede them: "Arial Bold
        // Italic" becomes "Arial" with i1, and the weight is written as b0 in every case.
        if (bold != std::string::npos && bold >= 2) face.erase(bold, 5);
        const std::size_t italicAt = face.find(" Italic");
        const bool italic = italicAt != std::string::npos && italicAt >= 2;
        if (italic) face.erase(italicAt, 7);
        Printf("{\\f%s|b0|i%d|c0|p18;", DxfFaceName(face).c_str(), italic ? 1 : 0);
    }
    WriteText(item);
    if (font) body_ += '}';
    body_ += '\n';
}

void CDxfDrawing::WriteText(const CTextItem& item)
{
    // Bytes above 0x7F are read in code page 1252, which gives 0x80 to 0x9F other characters;
    // those, control characters (a line feed would end the group) and everything from 0xFF on
    // take the code-unit form, always four digits so that a following digit is not read into
    // it. MTEXT's own switch characters are escaped.
    const int32_t count = std::min<int32_t>(item.count, static_cast<int32_t>(item.text.size()));
    for (int32_t i = 0; i < count; ++i) {
        const char16_t unit = item.text[static_cast<std::size_t>(i)];
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            body_ += '\\';
            body_ += static_cast<char>(unit);
        } else if (unit >= 0x20 && unit < 255 && unit != 0x7F && (unit < 0x80 || unit > 0x9F)) {
            // A single byte, not UTF-8: U+00E9 goes out as 0xE9, while U+20AC takes the escaped
            // form below.
            body_ += static_cast<char>(unit);
        } else {
            Printf("\\U+%04X", static_cast<unsigned>(unit));
        }
    }
}

// Call after BeginPage, which empties the list. The cursor returns to the first record.
void CDxfDrawing::SetPaths(std::vector<VectorPathRecord> records)
{
    paths_ = std::move(records);
    nextPath_ = 0;
}

void CDxfDrawing::WritePolyline(const std::vector<std::pair<int32_t, int32_t>>& points, const VectorPathRecord& record)
{
    Printf("  0\nLWPOLYLINE\n  5\n%d\n 100\nAcDbEntity\n  8\nP\n 100\nAcDbPolyline\n", handle_++);
    // The count must equal the number of vertex pairs written below.
    Printf(" 90\n     %d\n", static_cast<int32_t>(points.size()));
    Printf(" 43\n%.2f\n", record.lineWidth / 12700.0);
    for (const auto& [x, y] : points) Printf(" 10\n%.3f\n 20\n%.3f\n", X(x), Y(y));
    if (trueColour_) {
        Printf(" 62\n%d\n", AciFromRgb(static_cast<uint32_t>(record.value)));
        Printf(" 420\n%d\n", TrueColourOf(static_cast<uint32_t>(record.value)));
    }
}

// Needs at least one point; WritePaths passes three or more. The outline closes itself, so there
// are as many edges as points: a triangle's third edge runs from point 2 back to point 0.
void CDxfDrawing::WriteHatch(const std::vector<std::pair<int32_t, int32_t>>& points, int32_t colour)
{
    Printf("  0\nHATCH\n  5\n%d\n  8\nH\n  6\nCONTINUOUS\n 100\nAcDbEntity\n", handle_++);
    if (trueColour_) {
        Printf(" 62\n  0\n");
        Printf(" 420\n%11d\n", TrueColourOf(static_cast<uint32_t>(colour)));
    }
    Printf(" 100\nAcDbHatch\n");
    Printf(" 10\n0.0\n 20\n0.0\n 30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n  2\nSOLID\n");
    Printf(" 70\n1\n 71\n0\n 91\n1\n 92\n1\n 93\n%d\n", static_cast<int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& from = points[i];
        const auto& to = points[(i + 1) % points.size()];
        Printf(" 72\n1\n 10\n%.3f\n 20\n%.3f\n", X(from.first), Y(from.second));
        Printf(" 11\n%.3f\n 21\n%.3f\n", X(to.first), Y(to.second));
    }
    Printf(" 97\n0\n 75\n0\n 76\n1\n 98\n0\n");
}

// Writes from the cursor up to the first record whose order reaches the limit; a negative limit
// takes all the rest. The records must therefore be sorted by drawing order. With orders 1, 1, 4,
// 6, a limit of 5 writes three and a later -1 the last.
void CDxfDrawing::WritePaths(int32_t orderLimit)
{
    auto takes = [&](const VectorPathRecord& r) { return orderLimit < 0 || r.drawingOrder < orderLimit; };
    std::vector<std::pair<int32_t, int32_t>> points;
    while (nextPath_ < paths_.size() && takes(paths_[nextPath_])) {
        const VectorPathRecord& record = paths_[nextPath_++];
        if (record.kind <= 0) {
            // Connected segments of one colour, width and drawing order make one polyline.
            if (points.size() < kMaxPolylinePoints) points.emplace_back(record.startX, record.startY);
            const VectorPathRecord* next = nextPath_ < paths_.size() ? &paths_[nextPath_] : nullptr;
            // Requiring equal drawing order also means that the next record passes the limit, so a
            // polyline is not split between two calls.
            const bool continues = next && next->kind <= 0 && next->drawingOrder == record.drawingOrder &&
                                   next->startX == record.endX && next->startY == record.endY &&
                                   next->value == record.value && next->lineWidth == record.lineWidth;
            if (continues) continue;
            // End points are added just for the last segment, as each earlier one is the next
            // segment's start: two joined segments give three points.
            if (points.size() < kMaxPolylinePoints) points.emplace_back(record.endX, record.endY);
            WritePolyline(points, record);
            points.clear();
            continue;
        }
        if (record.kind != 1) continue; // a vertex without its polygon start
        // The vertices follow their start record; a polygon cut short is closed where it ends.
        int32_t colour = 0;
        // The limit is not tested here, so a polygon once begun is consumed whole. The last vertex
        // read decides the colour.
        while (nextPath_ < paths_.size() && (paths_[nextPath_].kind == 2 || paths_[nextPath_].kind == 3)) {
            const VectorPathRecord& vertex = paths_[nextPath_++];
            points.emplace_back(vertex.startX, vertex.startY);
            colour = vertex.value;
            if (vertex.kind == 3) break;
        }
        // Fewer than three points enclose no area. The buffer is shared with the polylines and has
        // to be emptied either way.
        if (points.size() >= 3) WriteHatch(points, colour);
        points.clear();
    }
}

std::string CDxfDrawing::PageText() const
{
    std::string text = templates_.header;
    text += body_;
    text += templates_.footer;

    // The seed goes right-aligned into the template's own field; one that no longer fits
    // ends the conversion.
    static const std::string kSeed = "$HANDSEED\n  5\n";
    const std::size_t seed = text.find(kSeed);
    if (seed != std::string::npos) {
        const std::size_t start = seed + kSeed.size();
        const std::size_t stop = text.find('\n', start);
        const std::size_t field = (stop == std::string::npos ? text.size() : stop) - start;
        // Widened before adding, so the largest handle does not overflow. In a field of six,
        // handle 41 gives four spaces and "42".
        const std::string digits = std::to_string(static_cast<int64_t>(handle_) + 1);
        if (digits.size() > field) throw DxfHandleOverflow();
        text.replace(start, field, std::string(field - digits.size(), ' ') + digits);
    }

    const std::size_t viewport = text.find("AcDbViewportTableRecord");
    if (viewport != std::string::npos) {
        // When no further entity or table follows, find answers npos, which the minimum turns into
        // the end of the text.
        const std::size_t end = std::min(text.find("\n  0\n", viewport), text.size());
        char number[64];
        // Both the cast and the halving drop fractions: a width of 595.28 gives "297.000".
        std::snprintf(number, sizeof number, "%.3f", static_cast<double>(static_cast<int64_t>(width_) / 2));
        ReplaceValue(text, viewport, end, " 12", number);
        std::snprintf(number, sizeof number, "%.3f", static_cast<double>(static_cast<int64_t>(height_) / 2));
        ReplaceValue(text, viewport, end, " 22", number);
        std::snprintf(number, sizeof number, "%.3f", height_ + 100.0);
        ReplaceValue(text, viewport, end, " 40", number);
    }
    return text;
}

// The text is complete before SaveFile is called, so a handle overflow throws without touching the
// output file.
bool CDxfDrawing::SavePage(const std::string& outputPath, int32_t page) const
{
    return platform::SaveFile(DxfPageFileName(outputPath, page), PageText(), platform::LineEnds::kCrLf);
}

} // namespace glean
