#pragma once
// The one font layer of both engines: a request shaped like a Windows logical font is answered
// through the installed faces and the alias table with the Windows face name of the match, its
// text metrics, text extents and character coverage. Faces come from FreeType; files, faces
// and sizes are cached and shared between threads. Throws nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A font request shaped like a Windows logical font.
struct LogicalFontRequest {
    std::string face;        // only the first 31 characters count
    int height = 0;          // pixels: < 0 em height, > 0 cell height (ascent + descent), 0 a default size
    int width = 0;           // average character width in pixels; 0 keeps the face's proportions
    int escapement = 0;      // tenths of a degree
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1;         // GDI charset (0 ANSI, 1 default, 2 symbol, 128 Shift-JIS, ...)
    int pitchAndFamily = 0;  // low bits pitch (1 fixed, 2 variable), high nibble family
                             // (0x10 roman, 0x20 swiss, 0x30 modern, 0x40 script, 0x50 decorative)
};

// Text metrics of a realised font, in pixels, as the Windows text metrics report them.
struct LogicalTextMetrics {
    int height = 0;           // ascent + descent
    int ascent = 0;           // OS/2 usWinAscent scaled (hhea when there is no OS/2 table)
    int descent = 0;          // OS/2 usWinDescent scaled
    int internalLeading = 0;  // height - em pixels
    int externalLeading = 0;  // hhea line gap scaled, less what the Windows ascent and descent
                              // hold beyond the hhea ones
    int aveCharWidth = 0;     // OS/2 xAvgCharWidth scaled
    int maxCharWidth = 0;
};

struct UnicodeRange {
    char32_t first;
    char32_t last;
};

// A glyph's outline in pixels at the font's size, narrowed as the font is and hinted for
// black-and-white pixels: x from the glyph's origin, y up from the baseline. A contour begins with a kMove point and runs through kLine
// points and kCubic curves (three points each: two control points and the end); every contour
// is closed.
struct GlyphOutline {
    enum Kind : uint8_t { kMove, kLine, kCubic };
    struct Point {
        double x = 0;
        double y = 0;
    };
    std::vector<Point> points;
    std::vector<uint8_t> kinds;  // one a point
};

class FontFile;

class LogicalFont {
public:
    // The Windows face name of what answered the request ("Arial" for the Helvetica request,
    // an alias's Windows name, otherwise the installed family's name).
    const std::string& FaceName() const;
    const LogicalTextMetrics& Metrics() const;
    // Sum of the glyphs' hinted advances at the pixel size, without kerning; false when the
    // face cannot be read (width is then 0).
    bool TextExtent(std::u16string_view text, int& width) const;
    // The width a browser sets the text in: the glyphs' design advances and the face's kerning
    // pairs scaled to the size without rounding each to a pixel, in 64ths of a pixel; false
    // when the face cannot be read (width is then 0).
    bool LayoutExtent(std::u16string_view text, long long& width64) const;
    // Coverage is the face's character map; a symbol face also covers U+F020 to U+F0FF and the
    // byte codes its own map gives a glyph.
    bool Covers(char32_t c) const;
    const std::vector<UnicodeRange>& CoveredRanges() const; // ascending, merged
    bool IsSymbol() const;
    // The outline of the glyph the font shows for `c` (the missing glyph when it has none);
    // false, with no points, when the face cannot be read or has no outlines.
    bool Outline(char32_t c, GlyphOutline& out) const;

    // What the font was made for; the metrics and extents are those of unrotated text.
    const LogicalFontRequest& Request() const { return request_; }
    // The em height in pixels the face is scaled to.
    long EmPixels() const { return emPixels_; }

    LogicalFont(LogicalFontRequest request, std::string faceName, std::shared_ptr<FontFile> file, bool symbol);
    ~LogicalFont();
    LogicalFont(const LogicalFont&) = delete;
    LogicalFont& operator=(const LogicalFont&) = delete;

private:
    LogicalFontRequest request_;
    std::string faceName_;
    std::shared_ptr<FontFile> file_;
    bool symbol_ = false;
    long emPixels_ = 0;
    int xPixels_ = 0;   // the pixel sizes the face is measured at
    int yPixels_ = 0;
    double extentScale_ = 1.0;
    double xEm_ = 0;    // the em width in pixels, before any scaling for FreeType
    static constexpr int kMaxPixels = 0xFFFF;
    LogicalTextMetrics metrics_;
    std::shared_ptr<const std::vector<UnicodeRange>> ranges_; // shared by the sizes of a face
    struct Advances;
    std::unique_ptr<Advances> advances_; // advances by glyph: hinted at this size, and in design units
};

// The face answering a request: the printer faces Helvetica, Times and Courier stand for Arial,
// Times New Roman and Courier New; then the installed or alias face of the name (names compare
// without case), unless it lacks the East Asian charset asked for; else the charset's own face
// (the CJK faces, Symbol), any face offering the charset, then by pitch and family: fixed pitch
// and modern Courier New, roman Times New Roman, the rest Arial. Bold is a weight of 600 or more.
// Faces and sizes are cached: an equal request gives the same object. Null only when no font
// at all is installed. Safe to call from several threads.
std::shared_ptr<const LogicalFont> CreateLogicalFont(const LogicalFontRequest& request);

// A font file as a request by its own name gets it from the font configuration (fontconfig's
// best match, see FontMatcher), for measures in design units. Shares the layer's face cache.
class MatchedFace {
public:
    // The installed family that answered the name.
    const std::string& Family() const { return family_; }
    int UnitsPerEm() const;
    // The advance in design units of the glyph a code shows: the face's Unicode map, else a
    // symbol map at the code and at the code plus 0xF000, 0xF100 and 0xF200; the missing glyph's
    // advance when none has it. False when the glyph cannot be loaded.
    bool UnscaledAdvance(char32_t code, int& advance) const;

    MatchedFace(std::string family, std::shared_ptr<FontFile> file);
    ~MatchedFace();

private:
    std::string family_;
    std::shared_ptr<FontFile> file_;
};

// Null when no file answers the name or it cannot be read as a face. Each name is asked of the
// font configuration once per configuration. Safe to call from several threads.
std::shared_ptr<const MatchedFace> MatchFaceByName(const std::string& faceName);

} // namespace platform
