#pragma once
// OrelFont: one font resource of a page or form: the font dictionary's kind, names and metrics,
// the descendant of a composite font, the Unicode values and widths from W and ToUnicode, the
// embedded CMaps of a Type 0 font, and the CID system of a CIDFont. It holds the dictionary for
// its life and owns its descendant. A part that cannot be read (descriptor, W, Widths,
// CIDSystemInfo, ToUnicode) is left out alone: standard or default metrics and widths stand
// in, the encoding answers for text. The constructor throws InvalidFont only for a Type 0 font
// without a usable descendant, and lets through what reading the dictionary itself throws.
// CIDs above 65,535 in W are ignored, so W cannot exhaust memory.
#include "engine/page/cmap/CIDInfoMap.h"
#include "engine/page/cmap/CodeTrie.h"
#include "engine/page/font/OrelFontMetrics.h"
#include "engine/page/font/ToUnicodeReader.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/reader/CosHandles.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PredefinedCMapStore;

// The largest CID a W or W2 array may name; larger ones are ignored.
inline constexpr int kMaxCID = 65535;

// Encoding codes of OrelFont::SelectEncoding.
enum FontEncoding {
    kEncodingBuiltIn = -1,
    kEncodingMacRoman = 0,
    kEncodingMacExpert = 1,
    kEncodingWinAnsi = 2,
    kEncodingStandard = 3,
    kEncodingDictionary = 5,  // an encoding dictionary without a usable BaseEncoding
};

class OrelFont {
public:
    class Exception : public OrelException {};
    class InvalidFont : public Exception {
    public:
        const char* What() const override { return "Invalid Font"; }
    };

    OrelFont(const char* resourceName, CosObjRef fontDict);
    ~OrelFont();

    // The font without its handles, to be kept beside its document (a handle would keep the
    // document alive); null for a font that should be built again instead (its ToUnicode failed).
    std::unique_ptr<OrelFont> Unbound() const;
    // An unbound font again as the font of `fontDict`, the dictionary at the place it was built
    // from: the handles are looked up as the constructor looks them up. Lets through what
    // reading the dictionary throws.
    std::unique_ptr<OrelFont> Bound(const char* resourceName, CosObjRef fontDict) const;
    // Map entries, trie cells and string units the font holds, its descendant's included.
    std::size_t DataSize() const;
    OrelFont(const OrelFont&) = delete;
    OrelFont& operator=(const OrelFont&) = delete;

    CosObjRef GetFontDict() const { return fontDict; }
    bool HasFontDescriptor() const;
    bool IsCIDFont() const;
    bool IsNonSymbolic() const;
    // Null for a nonsymbolic font; otherwise the encoding name ("" for simple fonts).
    const char* GetCMapName() const;

    // Unicode of the codes in `bytes` (one byte each, or two big-endian with twoByteCodes),
    // written big-endian into out; with capacity 0 only counted. Answers the bytes.
    uint32_t MapCodesToUnicode(const uint8_t* bytes, uint32_t count, uint8_t* out, uint32_t capacity,
                               bool twoByteCodes) const;
    uint32_t UnicodeLengthOfCode(int code) const;
    // Codes of a predefined CMap through that CMap's CIDs to Unicode; out may be null to count.
    uint32_t MapCMapCodesToUnicode(const uint8_t* bytes, uint32_t count, uint8_t* out, uint32_t workBytes,
                                   const PredefinedCMapStore* store, int cmapId) const;
    std::vector<uint16_t> MapCodesToCIDs(std::string_view bytes) const;
    std::u16string MapCodesToUnicodeByTrie(std::string_view bytes) const;

    // The 256 widths of a simple font (a Type 0 font: of its first 256 CIDs); `lacked`, when
    // given, gets the codes whose glyph the non-embedded standard font lacks.
    void ReadWidths(int widths[256], std::bitset<256>* lacked = nullptr) const;
    // The Widths array with FirstChar and LastChar; throws InvalidFont when they are malformed.
    void ReadWidthsArray(int widths[256]) const;
    // The standard widths of the glyphs a non-embedded standard font's Differences name; 0 for
    // the glyphs the font lacks.
    void ReadDifferencesWidths(int widths[256], std::bitset<256>* lacked) const;
    int SelectEncoding() const;
    // FontBBox of the font dictionary itself (Type 3): left e0, top e3, right e2, bottom e1. A
    // Type 3 font whose box is missing or has no height gets the union of the boxes its glyph
    // procedures declare, else the stand-in metrics' box (thousandths of an em) taken into
    // glyph space; worked out once.
    OrelRect GetFontBBox() const;
    OrelMatrix GetFontMatrix() const;
    // A Type 3 font's em in glyph space units along x (1 / the font matrix's x scale) when its
    // widths read as parts of such an em, as a text font's do; 0 when they do not (widths of
    // another unit, none at all), and the glyph box must tell the size. Worked out once.
    double Type3EmInGlyphUnits() const;

    CosObjRef fontDict;
    std::string resourceName;
    std::string subtype;
    std::string baseFont;
    std::string encodingName;
    std::unique_ptr<OrelFont> descendant;
    OrelFontMetrics metrics;
    SharedCIDInfoMap cidInfoMap;
    CIDStringMap cidStringMap;
    CodeTrie encodingTrie;
    CodeTrie toUnicodeTrie;
    int defaultWidth = 0;
    // The descriptor; a font bound to a dictionary looks it up when first asked.
    const CosObjRef& FontDescriptor() const;
    std::string registry;
    std::string ordering;
    int supplement = 0;
    // The ToUnicode stream could not be read: the font's text comes from its encoding.
    bool toUnicodeFailed = false;
    // A Type 0 font with an Identity CMap over a CID font that is not embedded, whose
    // collection is Identity and which has no ToUnicode: the codes it shows can only be read
    // as the Unicode values of the installed face they call for, and so they are.
    bool codesAreUnicode = false;

private:
    struct CopyTag {};
    // The data of `other` without handles.
    OrelFont(CopyTag, const OrelFont& other);
    // Whether the constructor kept a descriptor: Bound looks it up again.
    bool descriptorKept_ = false;
    // Bound left the look-up to the first question: most pages never ask.
    mutable bool descriptorPending_ = false;
    mutable CosObjRef fontDescriptor_;
    // The box a Type 3 font without a usable FontBBox stands in with, once worked out.
    mutable std::optional<OrelRect> type3Box_;
    mutable std::optional<double> type3Em_;

    // depth: how many Type 0 fonts lead to this one.
    OrelFont(const char* resourceName, CosObjRef fontDict, int depth);
    // The font that answers Unicode questions: the descendant chain while the maps are empty.
    const OrelFont& UnicodeSource() const;
    void ReadCIDSystemInfo();
    void ReadOwnWidths();
    void ReadToUnicodeData();
    void ReadToUnicodeStream();
    bool IdentityCodesAreUnicode() const;
    // The metrics of the standard font the base font maps to, else the defaults.
    void StandInMetrics();
};

// Merges the UCS2 CMap file of the font's character collection from `folder` into its CID map;
// a Type 0 font hands the call to its descendant, and only CIDFontType0 and CIDFontType2 fonts
// read a file.
void LoadUCS2CMapFile(OrelFont& font, const std::string& folder);

// Whether the font dictionary's Encoding has the key Differences.
bool HasEncodingDifferences(CosObjRef fontDict);
