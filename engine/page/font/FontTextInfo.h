#pragma once
// FontTextInfo: the flat summary of one font that text decoding and the writers read: kind and
// clean name, metrics with computed width statistics, the 256 widths and glyph names of a simple
// font, its encoding decisions and symbolic marks, and for a composite font its CID metrics and
// predefined CMap. FontTextInfoList owns the summaries of one page, newest first, and builds
// them; building never throws (a font that fails gets no summary) but for std::bad_alloc.
// The list takes the page's CMap cache, whose CMaps it loads for composite fonts, and the glyph-
// name look-up of the text decoder (null: only the encoding tables vouch for glyph names).
#include "engine/page/font/EncodingDifferences.h"
#include "engine/reader/CosHandles.h"
#include "platform/fonts/FaceClass.h"
#include "platform/fonts/TrueTypeCodeText.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMapCache;
class ExtractionContext;
class OrelFont;
class OrelResources;

struct CIDMetrics {
    int width = 0;
    int verticalAdvance = 0;  // w1y
    int originX = 0;          // vx
    int originY = 0;          // vy
};

struct FontTextInfo {
    // Descriptor flag marking a simple font without Widths (its widths are built in).
    static constexpr int32_t kNoWidthsFlag = 0x80000;

    FontTextInfo* next = nullptr;
    CosObjRef fontDict;
    std::string subtype;
    char name[64] = {};
    double ascent = 0;
    double capHeight = 0;
    double descent = 0;
    int32_t flags = 0;
    double boxLeft = 0;
    double boxTop = 0;
    double boxRight = 0;
    double boxBottom = 0;
    double italicAngle = 0;
    double verticalStem = 0;
    double leading = 0;
    double averageWidth = 0;
    double maximumWidth = 0;
    int minimumWidth = 0;
    int spaceWidth = 0;
    // A simple font whose glyphs, over enough codes to tell, all advance alike: monospaced
    // whatever its descriptor's flags say.
    bool evenWidths = false;
    // Serif, sans serif or monospaced as the font's name or embedded program tells.
    platform::FaceClass faceClass = platform::FaceClass::kUnknown;
    bool hasToUnicode = false;
    int producerPlatform = 0;
    bool hasDifferences = false;
    bool allCaps = false;
    bool smallCaps = false;
    bool isSymbol = false;
    bool isZapfDingbats = false;
    bool isWingdings = false;
    int nonsymbolic = 0;
    int encodingCode = 0;
    int effectiveEncoding = 0;
    bool hasSubsetTag = false;
    char glyphNames[256][32] = {};
    int widths[256] = {};
    // Codes naming a glyph that the non-embedded standard font lacks: they take no room.
    std::bitset<256> lackedGlyphs;
    double fontMatrix[6] = {1, 0, 0, 1, 0, 0};
    double type3Widths[256] = {};
    int type3Kind = 0;
    int cmapId = -2;
    std::vector<CIDMetrics> cidMetrics;  // CIDs 0 to highestCID
    CIDMetrics defaultCIDMetrics;
    int highestCID = 0;
    bool vertical = false;
    int verticalMinimum = 0;
    int verticalAverage = 0;
    int verticalMaximum = 0;
    // The texts of a font's codes, each worked out when its code is first shown: lengths[c]
    // units of pool from starts[c]. Plain arrays and one string, as summaries are copied for
    // every page.
    struct CodeTexts {
        std::array<uint32_t, 256> starts{};
        std::array<uint32_t, 256> lengths{};
        std::u16string pool;
        std::bitset<256> known;

        std::u16string_view Of(uint8_t c) const { return std::u16string_view(pool).substr(starts[c], lengths[c]); }
        void Set(uint8_t c, std::u16string_view text)
        {
            starts[c] = static_cast<uint32_t>(pool.size());
            lengths[c] = static_cast<uint32_t>(text.size());
            pool.append(text);
            known[c] = true;
        }
    };
    // What each code's glyph name reads as.
    mutable CodeTexts glyphNameTexts;
    // What the embedded TrueType program of a symbolic font says its codes stand for; null
    // when it says nothing (or the font is no such font).
    std::shared_ptr<const platform::CodeTexts> programTexts;
    // The one unit and width a code reads as, kept when it is first shown: a code that reads as
    // several units, none or a line break is never kept. [0]: through the encoding alone (no
    // ToUnicode map asked); [1]: the ToUnicode map first. One entry a code, so that a shown byte
    // reads one place.
    struct CodeReadings {
        struct Reading {
            char16_t unit = 0;
            bool known = false;
            bool lacked = false;  // as lackedGlyphs
            int32_t width = 0;
        };
        std::array<Reading, 256> codes{};
    };
    mutable CodeReadings codeReadings[2];
    // What the ToUnicode map gives a single-byte code (the one unit 0 when the map lacks it).
    mutable CodeTexts mappedUnits;
    // The charset row and glyph class of each unit below 256 placed as horizontal text in this
    // font (kUnitKindUnknown until worked out: no row or class is as large), and whether its
    // name is a Euro font's (-1 until asked).
    static constexpr int8_t kUnitKindUnknown = INT8_MAX;
    static constexpr std::array<int8_t, 256> UnknownUnitKinds()
    {
        std::array<int8_t, 256> kinds{};
        kinds.fill(kUnitKindUnknown);
        return kinds;
    }
    mutable std::array<int8_t, 256> unitRows = UnknownUnitKinds();
    mutable std::array<int8_t, 256> unitClasses = UnknownUnitKinds();
    mutable int8_t euroFontName = -1;
    // Which rules the simple-font decoder reads the codes by, from the kind and the name; 0 until
    // the first string asks.
    mutable int8_t simpleDecodingRules = 0;
    // What a phrase takes from the name's style words and from the kind; -1 until the first
    // phrase of the font asks.
    mutable int nameTraits = -1;
    mutable int phraseFontKind = -1;

    // The document's kept summary this page's one was copied from or kept as, or none. The
    // tables above read the same on every page, so what a page worked out goes back to it for
    // the pages after (see LearnFrom).
    const FontTextInfo* keptSummary = nullptr;
    // Takes the code and unit tables `page`, a copy of this summary, has filled since.
    void LearnFrom(const FontTextInfo& page) const;

    int GetSpaceWidth() const;
    // The width of a CID: its entry, or the default for CIDs no array names.
    int CIDWidth(int cid) const;
};

class FontTextInfoList {
public:
    // `textGlyphNameToUnicode` (when given) answers for fonts that are no dingbats font.
    explicit FontTextInfoList(GlyphNameToUnicodeFunction glyphNameToUnicode = nullptr,
                              GlyphNameToUnicodeFunction textGlyphNameToUnicode = nullptr)
        : glyphNameToUnicode_(glyphNameToUnicode), textGlyphNameToUnicode_(textGlyphNameToUnicode)
    {
    }
    ~FontTextInfoList();
    FontTextInfoList(const FontTextInfoList&) = delete;
    FontTextInfoList& operator=(const FontTextInfoList&) = delete;

    // Builds and prepends the font's summary; null when the list has one for the same
    // dictionary already, when the subtype has none, or when building failed.
    FontTextInfo* Add(OrelFont& font, CMapCache& cmaps);
    // The same with the CMap cache of the page's extraction.
    FontTextInfo* Add(OrelFont& font, ExtractionContext& context);
    // The summary of a font dictionary; null when there is none.
    FontTextInfo* Find(CosObjRef fontDict) const;
    // Hands what the summaries worked out back to the document's kept ones; only while the
    // document is open.
    void HandBackLearned() const;
    FontTextInfo* Head() const { return head_; }

private:
    FontTextInfo* head_ = nullptr;
    GlyphNameToUnicodeFunction glyphNameToUnicode_;
    GlyphNameToUnicodeFunction textGlyphNameToUnicode_;
};

// Summaries of every font of the resources in their order, then of their XObjects' fonts,
// recursively, in map order.
void AddFontTextInfosOfResources(OrelResources& resources, FontTextInfoList& list, CMapCache& cmaps);

// CID metrics of a CID font (the descendant of a Type 0 font) from W, DW, W2 and DW2.
std::vector<CIDMetrics> ReadCIDWidths(const OrelFont& descendant, int& highestCID, CIDMetrics& defaults);
void ReadType3Widths(const OrelFont& font, double widths[256]);
bool ReadDescriptorFlags(const OrelFont& font, int& flags);
