#pragma once
// A loaded font resource: its FreeType face (from the embedded program, an installed face or
// ZAPFDING.TTF), its glyph names by code, widths, ToUnicode and CID CMaps, and the face name
// that stands for it in output. CFontCache loads records once per document and owns them.
// Damaged font dictionaries give records that draw or say less; the cache throws
// FatalInternalError for a malformed "W" array, a missing ZAPFDING.TTF or an installed face
// that cannot be read.
#include "platform/fonts/TrueTypeCodeText.h"
#include "htmlengine/reader/fonts/CMap.h"
#include "htmlengine/reader/fonts/GlyphCache.h"
#include "htmlengine/reader/fonts/InstalledFonts.h"
#include "htmlengine/reader/objects/PdfObject.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace glean {

class CXrefContext;

enum FontKind : uint8_t {
    kFontNotLoaded = 0,
    kFontType0 = 1,
    kFontType1 = 2,
    kFontType3 = 4,
    kFontTrueType = 8,
    kFontOther = 0xFF,
};

enum EncodingId : uint8_t {
    kEncodingNone = 0,
    kEncodingStandard = 1,
    kEncodingMacRoman = 2,
    kEncodingWinAnsi = 4,
    kEncodingMacExpert = 16,
    kEncodingZapfDingbats = 32,
    kEncodingSymbol = 64,
    kEncodingWingdings = 128,
};

struct CFreeTypeLibrary {
    FT_Library library = nullptr;
    FT_Error lastError = 0;
    CInstalledFonts* installed = nullptr; // the fallback face comes from here
};

// Opens a FreeType library; FatalInternalError 14 when FreeType cannot start.
std::unique_ptr<CFreeTypeLibrary> OpenFontLibrary(CInstalledFonts* installed);
void CloseFontLibrary(CFreeTypeLibrary& library);

struct CFontDescriptor {
    std::unique_ptr<CPdfObject> dict;
    std::vector<uint8_t> program; // the face reads from these bytes for the record's life
    bool programPresent = false;
};

struct CPdfFont {
    int32_t objNum = -1, genNum = -1;
    FontKind kind = kFontNotLoaded;
    FT_Face face = nullptr;
    std::unique_ptr<CCMap> toUnicode;
    std::string baseFontName;
    bool hasBaseFontName = false;
    std::vector<uint8_t> programBytes; // installed or substitute face bytes
    bool ownsFace = false;
    bool fixedPitch = false, serif = false, symbolic = false, script = false, nonsymbolic = false, italic = false;
    bool bold = false;
    std::unique_ptr<CPdfObject> fontDict;
    std::unique_ptr<CCMap> encodingCMap;
    // Without a ToUnicode map: the codes of a Uni...-UCS2/UTF16 encoding are their own text
    // (UTF-16, high byte first); other CIDs take their text from the collection's Unicode map.
    bool codesAreText = false;
    std::shared_ptr<const std::vector<std::u16string>> cidTexts;
    std::unique_ptr<CPdfObject> cidToGidMap;
    std::vector<uint8_t> cidToGidData;
    int32_t cidToGidLength = -1;
    // What an embedded TrueType program (FontFile2) says its codes stand for; null when none.
    std::shared_ptr<const platform::CodeTexts> programTexts;
    std::array<const char*, 256> baseNames{};
    std::array<std::string, 256> differenceNames; // empty: none
    // Whether names like "C0065" stand for the character of their number: only where the
    // Differences name their glyphs so throughout.
    bool namesByNumber = false;
    EncodingId encoding = kEncodingNone;
    std::unique_ptr<CFontDescriptor> descriptor;
    std::string faceName;
    bool faceMatched = false;
    std::array<double, 256> widths;
    // Codes whose Differences name a glyph that the non-embedded standard font lacks: a viewer
    // draws them as nothing, and they move the pen by nothing.
    std::bitset<256> lackedGlyphs;
    std::vector<double> cidWidths; // 65,536 entries when present
    std::array<double, 6> type3Matrix{0.001, 0, 0, 0.001, 0, 0};
    std::array<std::string, 256> type3Names;
    // A Type 3 font's glyph procedures as interpreted by the content layer, which owns the type.
    std::shared_ptr<void> type3Glyphs;
    // Faces that this record made or shares: a face lives as long as any record uses it.
    std::shared_ptr<FT_FaceRec_> faceHolder;
    // Glyphs rendered at the size, resolution and colour last selected.
    CGlyphCache glyphCache;
    uint8_t flags = 0;

    CPdfFont() { widths.fill(-1.0); }

    // The glyph name of a simple font's code: the Differences name, else the base name.
    const char* GlyphName(uint8_t code) const;
    // Only a dingbats font reads the dingbats' glyph names ("a65") as dingbats.
    bool ReadsDingbatNames() const;
    double GetGlyphWidth(const uint8_t* code, int32_t left, int32_t* consumed, bool scaled) const;
    double GetCodeWidth(uint32_t code, bool scaled) const;
    void SetCodeWidth(uint32_t code, double width);
    // The text of the next code: status 1 when units remain, 0 when none, 2 without a buffer.
    int CodeToUnicode(const uint8_t* code, int32_t left, int32_t* consumed, char16_t* out, int32_t* count) const;
};

// Makes the record's face from a font program; on failure from the installed "Times New
// Roman". The bytes must live as long as the face.
void LoadFontFace(CFreeTypeLibrary& library, const uint8_t* bytes, std::size_t length, CPdfFont& font);
// Chooses the face's character map for Type 1 and TrueType kinds.
void SelectCharmap(CPdfFont& font, CFreeTypeLibrary& library);
// The glyph of a one-byte code of a Type 1 font: by its glyph name, through every character
// map, else by the code; 0 when there is none. A glyph found by code names the code from then on.
uint16_t SimpleGlyphIndex(CPdfFont& font, uint8_t code);

// Prepares the glyph cache for `size` points at `resolution` dots per inch in `color` (ARGB):
// the cache is emptied when the size, the resolution or the colour's red, green or blue change.
// Only for a font with a face; FreeType's answer goes to `status`.
void SelectGlyphSize(CPdfFont& font, uint32_t color, double size, int32_t resolution, FT_Error* status);

// The cache key of a code of `length` bytes: its first byte, or a Type 0 font's CID (through
// its CMap, else the bytes read big-endian); false when a Type 0 code has no CID.
bool GlyphCacheKey(const CPdfFont& font, const uint8_t* code, int32_t left, int32_t length, int32_t* key);
// The glyph that draws the code whose key is `key`; 0 when the font has none for it. A
// symbolic TrueType font falls back to its bullet. A CIDToGIDMap stream is read only within its
// decoded length: a CID past it has glyph 0.
uint32_t GlyphIndexForCode(CPdfFont& font, uint8_t firstByte, int32_t key);
// Measures the advance of a code whose width is not known yet from the face.
void MeasureGlyphWidth(CPdfFont& font, uint8_t firstByte, int32_t key, uint32_t glyph);
// The rendered glyph: the cached slot of `key`, else the glyph rasterised into the first free
// slot, or into `scratch` when every slot is used. Null when FreeType fails (status set).
const GlyphCacheSlot* RenderGlyph(CPdfFont& font, int32_t key, uint32_t glyph, GlyphCacheSlot& scratch,
                                  FT_Error* status);

// Removes control units unless the face is a Wingdings face; answers the new count.
int32_t FilterControlCodes(const std::string& faceName, char16_t* units, int32_t count);

// The Unicode value of a glyph name by the lookup order of the font queries.
bool GlyphNameToUnicode(const char* name, bool symbolFace, uint16_t* unicode, bool dingbats = true);
// "C" and four digits of a nonzero number: a name that may stand for the character of that number.
bool IsNumberedGlyphName(std::string_view name);

class CFontCache {
public:
    CFontCache(CXrefContext& context, CInstalledFonts& installed);
    ~CFontCache();
    CFontCache(const CFontCache&) = delete;
    CFontCache& operator=(const CFontCache&) = delete;

    // The record of a "Font" resource entry value (found again by its identity when indirect),
    // or of a direct descendant font when `fontValue` is null. Answers null only when the
    // executable's folder is unknown and ZAPFDING.TTF is needed.
    CPdfFont* LoadFont(const CPdfObject* fontValue, const CPdfObject* directFont = nullptr);
    void Clear();

    const std::vector<std::unique_ptr<CPdfFont>>& Fonts() const { return fonts_; }
    // Where ZAPFDING.TTF is read from; the executable's folder unless set.
    void SetSubstituteFolder(std::string folder) { substituteFolder_ = std::move(folder); }
    void SetCMapFolder(std::string folder) { cmapFolder_ = std::move(folder); }

private:
    void LoadDescriptor(CPdfFont& font, const CPdfObject* value);
    void LoadType0(CPdfFont& font);
    bool ChooseFace(CPdfFont& font);
    void LoadInstalledFace(CPdfFont& font, bool retryCollections);
    bool LoadSubstituteFace(CPdfFont& font);
    void LoadBorrowedFace(CPdfFont& font);
    void ReadEncoding(CPdfFont& font);
    void ReadWidths(CPdfFont& font);
    void ReadStandardGlyphWidths(CPdfFont& font);

    CXrefContext& context_;
    CInstalledFonts& installed_;
    std::unique_ptr<CFreeTypeLibrary> library_;
    std::vector<std::unique_ptr<CPdfFont>> fonts_;
    std::string substituteFolder_;
    std::string cmapFolder_;
    // The CID-to-Unicode tables of the character collections read so far, by ordering.
    std::map<std::string, std::shared_ptr<const std::vector<std::u16string>>> cidTexts_;
    int depth_ = 0;
};

} // namespace glean
