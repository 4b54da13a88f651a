/*
 * Takes a character code to the cached bitmap of its glyph. SelectGlyphSize fixes size, colour and
 * resolution; GlyphCacheKey reduces the code to a key, GlyphIndexForCode finds the glyph,
 * MeasureGlyphWidth fills in a width still unknown, and RenderGlyph returns the cached slot or
 * draws a new one. Cache keys hold neither size nor colour, so a change of either must go through
 * SelectGlyphSize, which empties the cache.
 */
#include "htmlengine/reader/fonts/GlyphNameTable.h"
#include "htmlengine/reader/fonts/PdfFont.h"

#include <cmath>
#include <cstring>

#include FT_TRUETYPE_IDS_H

namespace glean {

namespace {

bool ActiveMapIs(FT_Face face, int platform, int encoding)
{
    return face->charmap && face->charmap->platform_id == platform && face->charmap->encoding_id == encoding;
}

// The glyph of `c` or of its forms in the symbol area of a (3, 0) map.
FT_UInt SymbolAreaIndex(FT_Face face, uint32_t c)
{
    if (!ActiveMapIs(face, TT_PLATFORM_MICROSOFT, TT_MS_ID_SYMBOL_CS))
        return FT_Get_Char_Index(face, c);
    // Code 0x41 is tried as 0x41, 0xF041, 0xF141 and 0xF241, and the first that has a glyph wins.
    for (uint32_t offset : {0u, 0xF000u, 0xF100u, 0xF200u})
        if (FT_UInt index = FT_Get_Char_Index(face, c + offset))
            return index;
    return 0;
}

// The last resort for a symbolic font: the glyph at 0xB7, the bullet of the Symbol encoding, tried
// plain and then in the symbol area.
FT_UInt BulletIndex(FT_Face face)
{
    for (uint32_t c : {0xB7u, 0xF0B7u, 0xF1B7u, 0xF2B7u})
        if (FT_UInt index = FT_Get_Char_Index(face, c))
            return index;
    return 0;
}

// A font with neither an Encoding entry nor the symbolic flag is asked for the bare code, a
// symbolic one goes through the symbol area, and the rest go by glyph name.
uint32_t TrueTypeGlyphIndex(CPdfFont& font, uint8_t c)
{
    FT_Face face = font.face;
    const bool hasEncoding = font.fontDict && DictLookup(font.fontDict.get(), "Encoding");
    if (!hasEncoding && !font.symbolic)
        return FT_Get_Char_Index(face, c);
    if (font.symbolic) {
        FT_UInt index = SymbolAreaIndex(face, c);
        // A found glyph that nothing names takes its Mac Roman name, so that CodeToUnicode can
        // later read text from it. Being a base name, it does not keep that method from preferring
        // the program's own texts.
        if (index && !hasEncoding && !font.baseNames[c] && font.encoding != kEncodingZapfDingbats &&
            font.encoding != kEncodingSymbol && font.encoding != kEncodingWingdings)
            font.baseNames[c] = MacRomanEncodingTable().CodeToName(c);
        return index ? index : BulletIndex(face);
    }
    const char* name = font.GlyphName(c);
    if (!name)
        return 0;
    // The table must give codes of the kind the active map is keyed by: "Adieresis" is U+00C4 for
    // a Unicode map but 0x80 for a Mac Roman one.
    const GlyphNameTable* table = nullptr;
    if (ActiveMapIs(face, TT_PLATFORM_MICROSOFT, TT_MS_ID_UNICODE_CS))
        table = &GlyphListTable();
    else if (ActiveMapIs(face, TT_PLATFORM_MACINTOSH, TT_MAC_ID_ROMAN))
        table = font.baseFontName == "Symbol" ? &SymbolEncodingTable() : &MacOsRomanTable();
    if (!table)
        return FT_Get_Char_Index(face, c);
    uint16_t code = 0;
    if (table->NameToCode(name, &code))
        return FT_Get_Char_Index(face, code);
    // A name the table lacks may still be one the font program gives to a glyph; if not, this is
    // 0.
    return FT_Get_Name_Index(face, name);
}

} // namespace

// The status is written only when the face is really resized; a call that changes nothing leaves
// it as the caller set it.
void SelectGlyphSize(CPdfFont& font, uint32_t color, double size, int32_t resolution, FT_Error* status)
{
    if (!font.face)
        return;
    CGlyphCache& cache = font.glyphCache;
    // Colours are compared without their top byte, because RenderGlyph takes alpha from the
    // glyph's coverage.
    if (cache.cachedSize == size && cache.cachedResolution == resolution &&
        (cache.glyphColor & 0xFFFFFF) == (color & 0xFFFFFF))
        return;
    cache.Clear();
    cache.cachedSize = size;
    cache.glyphColor = color;
    cache.cachedResolution = resolution;
    // FreeType wants sizes in 64ths of a point: 12 becomes 768. The sign is dropped, and the cap
    // keeps the cast to an integer in range, also for a NaN, since fmin then returns the other
    // argument.
    const double points = std::fmin(std::fabs(size) * 64.0, 1e7);
    const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(points);
    const FT_Error error = FT_Set_Char_Size(font.face, charSize, charSize, static_cast<FT_UInt>(std::max(resolution, 0)),
                                            static_cast<FT_UInt>(std::max(resolution, 0)));
    if (status)
        *status = error;
}

bool GlyphCacheKey(const CPdfFont& font, const uint8_t* code, int32_t left, int32_t length, int32_t* key)
{
    *key = 0;
    if (!code || left <= 0 || length <= 0)
        return false;
    if (font.kind != kFontType0) {
        *key = code[0];
        return true;
    }
    if (font.encodingCMap) {
        int32_t used = 0;
        uint16_t cid = 0;
        if (!CodeToCid(*font.encodingCMap, code, left, &used, &cid))
            return false;
        *key = cid;
        return true;
    }
    // With no CMap the key is at most two bytes, high byte first: 0x01 0x2C gives 300.
    uint32_t value = 0;
    for (int32_t i = 0; i < length && i < left && i < 2; ++i)
        value = value << 8 | code[i];
    *key = static_cast<int32_t>(value);
    return true;
}

// Type 0 fonts go by the key and simple ones by the first byte. The simple routes may also record
// glyph names in the font, hence the non-const reference.
uint32_t GlyphIndexForCode(CPdfFont& font, uint8_t firstByte, int32_t key)
{
    if (!font.face)
        return 0;
    switch (font.kind) {
    case kFontType0: {
        // With no map the CID is itself the glyph index.
        if (!font.cidToGidMap)
            return static_cast<uint32_t>(key);
        if (font.cidToGidMap->type == kPdfStream) {
            // Only the decoded bytes count: a short map gives glyph 0 past its end.
            const int64_t length = std::min<int64_t>(font.cidToGidLength, static_cast<int64_t>(font.cidToGidData.size()));
            // Each CID has two bytes, high byte first: CID 5 reads bytes 10 and 11, so the map
            // must be at least 12 bytes long.
            const int64_t at = 2 * static_cast<int64_t>(key);
            if (key < 0 || at + 1 >= length)
                return 0;
            return static_cast<uint32_t>(font.cidToGidData[static_cast<size_t>(at)] << 8 |
                                         font.cidToGidData[static_cast<size_t>(at + 1)]);
        }
        if (font.cidToGidMap->type == kPdfName) {
            std::string name = font.cidToGidMap->text;
            if (!name.empty() && name[0] == '/')
                name.erase(0, 1);
            if (name == "Identity")
                return static_cast<uint32_t>(key);
        }
        return 0;
    }
    case kFontType1: return SimpleGlyphIndex(font, firstByte);
    case kFontTrueType: return TrueTypeGlyphIndex(font, firstByte);
    default: return 0;
    }
}

// Replaces only the -1.0 marker, so a width already stored is never overwritten by the face's own.
void MeasureGlyphWidth(CPdfFont& font, uint8_t firstByte, int32_t key, uint32_t glyph)
{
    if (!font.face || (font.kind != kFontType0 && font.kind != kFontType1 && font.kind != kFontTrueType))
        return;
    const bool byCid = font.kind == kFontType0 && !font.cidWidths.empty();
    const double known = byCid ? font.cidWidths[static_cast<uint32_t>(key) & 0xFFFF] : font.widths[firstByte];
    if (known != -1.0)
        return;
    // Unscaled loading gives the advance in font units, whatever size the face is set to. A face
    // with no units per em would make the division below fail.
    if (FT_Load_Glyph(font.face, glyph, FT_LOAD_NO_SCALE) != 0 || font.face->units_per_EM == 0)
        return;
    // Converts to thousandths of an em: an advance of 1024 at 2048 units per em gives 500.
    const double width = static_cast<double>(font.face->glyph->metrics.horiAdvance) / (font.face->units_per_EM * 0.001);
    font.SetCodeWidth(font.kind == kFontType0 ? static_cast<uint32_t>(key) : firstByte, width);
}

// The result points into the cache or at the caller's scratch slot, so it holds only until the
// cache is cleared or the scratch slot is used again. Null means nothing could be drawn.
const GlyphCacheSlot* RenderGlyph(CPdfFont& font, int32_t key, uint32_t glyph, GlyphCacheSlot& scratch,
                                  FT_Error* status)
{
    CGlyphCache& cache = font.glyphCache;
    if (const GlyphCacheSlot* cached = cache.Find(key))
        return cached;
    FT_Face face = font.face;
    if (!face)
        return nullptr;
    // Records that share a face may have sized it since this one did.
    const double points = std::fmin(std::fabs(cache.cachedSize) * 64.0, 1e7);
    const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(points);
    const FT_UInt dpi = static_cast<FT_UInt>(std::max(cache.cachedResolution, 0));
    FT_Set_Char_Size(face, charSize, charSize, dpi, dpi);
    FT_Error error = FT_Load_Glyph(face, glyph, FT_LOAD_RENDER);
    if (status)
        *status = error;
    if (error != 0)
        return nullptr;
    const FT_Bitmap& rendered = face->glyph->bitmap;
    const int width = static_cast<int>(rendered.width), rows = static_cast<int>(rendered.rows);
    if (width + 2 > gp::Bitmap::kMaxSide || rows + 2 > gp::Bitmap::kMaxSide)
        return nullptr;
    const bool mono = rendered.pixel_mode == FT_PIXEL_MODE_MONO;
    // The loop below reads just these two layouts: one bit or one byte per pixel.
    if (!mono && rendered.pixel_mode != FT_PIXEL_MODE_GRAY)
        return nullptr;
    const uint32_t rgb = cache.glyphColor & 0xFFFFFF;
    auto bitmap = std::make_unique<gp::Bitmap>(width + 2, rows + 2);
    if (bitmap->IsEmpty())
        return nullptr;
    for (int y = 1; y <= rows; ++y) {
        // Rows are stepped by pitch, since FreeType may pad them beyond their width.
        const unsigned char* row = rendered.buffer + static_cast<std::ptrdiff_t>(y - 1) * rendered.pitch;
        for (int x = 1; x <= width; ++x) {
            // Mono rows hold the leftmost pixel in the top bit: x = 10 reads bit 6 of byte 1. The
            // bit is then widened to 0 or 255, to match gray coverage.
            const uint32_t coverage = mono ? ((row[(x - 1) >> 3] >> (7 - ((x - 1) & 7))) & 1) * 255u : row[x - 1];
            // Turns the rows upside down inside the border: of 10 rows, the first lands in row 10
            // and the last in row 1.
            if (coverage)
                bitmap->SetPixel(x, rows - y + 1, coverage << 24 | rgb);
        }
    }
    // When all slots are taken, the glyph goes to the scratch slot and is not cached, so it is
    // drawn anew each time until the cache is cleared.
    GlyphCacheSlot* slot = cache.FreeSlot();
    if (!slot)
        slot = &scratch;
    slot->code = key;
    // A non-null bitmap is what marks the slot as used. Even a blank glyph of 0 by 0 pixels has
    // its 2 by 2 border bitmap, so it is cached like the others.
    slot->bitmap = std::move(bitmap);
    // The face has one glyph slot, which the next load overwrites, so the offsets are copied now.
    slot->left = face->glyph->bitmap_left;
    slot->top = face->glyph->bitmap_top;
    slot->width = width;
    slot->rows = rows;
    return slot;
}

} // namespace glean
