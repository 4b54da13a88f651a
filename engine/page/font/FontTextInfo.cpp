/*
 * Boils a page font down to a summary of metrics, widths, glyph names, space width and face class.
 * FontTextInfoList::Add skips a dictionary already listed, copies the document's kept summary
 * where there is one, and otherwise runs Build. Build copies the descriptor's metrics before it
 * branches by subtype, because the width statistics weigh those metrics against the measured
 * widths. The list owns its nodes, while keptSummary points into the document's cache, through
 * which HandBackLearned passes what one page learned to later ones. AddFontTextInfosOfResources
 * feeds the list from a page's resources and nested forms.
 */
#include "engine/page/font/FontTextInfo.h"

#include "engine/page/font/FontFaceClass.h"
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/cmap/PredefinedCMapStore.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/font/CIDWidthArrays.h"
#include "engine/page/font/EncodingGlyphNames.h"
#include "engine/page/font/FontFaceClass.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/font/StandardFonts.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/page/font/TrueTypeProgramText.h"
#include "engine/page/font/Type1BuiltinEncoding.h"
#include "engine/page/geometry/NumberCuts.h"
#include "engine/page/resources/OrelResources.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {


// The rounded mean of positive values, as the 16-bit value the summaries keep.
int RoundedMean(float sum, int count)
{
    // Adding a half before the cut rounds to the nearest whole number: a mean of 500.5 becomes
    // 501. The count must not be zero, which the callers check first.
    return static_cast<int16_t>(CutToInt(sum / static_cast<float>(count) + 0.5f));
}

// A name of 32 characters or more is cut to 31: strncpy writes no terminator when the source fills
// the space, so the last byte is set by hand. Taking the array by reference keeps sizeof at 32.
void CopyGlyphName(char (&target)[32], const char* name)
{
    std::strncpy(target, name, sizeof target - 1);
    target[sizeof target - 1] = '\0';
}

// Fewer codes of one width say little: a proportional font's figures mostly share theirs.
constexpr int kEvenWidthsMinimum = 16;

// Codes of width 0 are passed over as not given. Sixteen codes of 600 count as even, but ten
// figures of 556 alone do not, and one differing width ends the test.
bool EvenWidths(const int (&widths)[256])
{
    int first = 0, count = 0;
    for (int w : widths) {
        if (w == 0)
            continue;
        if (count > 0 && w != first)
            return false;
        first = w;
        ++count;
    }
    return count >= kEvenWidthsMinimum && first > 0;
}

// Simple rule: the 256 widths of a simple font.
void SimpleStatistics(FontTextInfo& info)
{
    info.evenWidths = EvenWidths(info.widths);
    // Starting at 1000 caps the minimum: a font whose widths are all 1200 still gets 1000.
    info.minimumWidth = 1000;
    for (int w : info.widths)
        if (w != 0)
            info.minimumWidth = std::min(info.minimumWidth, w);
    // Taken before the loop raises maximumWidth, so that it still tells whether the descriptor
    // gave a maximum at all.
    const double givenMaximum = info.maximumWidth;
    float sum = 0;
    int count = 0;
    for (int w : info.widths) {
        if (w <= 0)
            continue;
        info.maximumWidth = std::max<double>(info.maximumWidth, w);
        sum += static_cast<float>(w);
        ++count;
    }
    if (count > 0) {
        const int average = RoundedMean(sum, count);
        // The descriptor's average stands unless it came without a maximum or is at most a fifth
        // of the measured one. With a measured average of 600, 600 / 5 is 120: a given 100 is
        // replaced, a given 500 is kept.
        if (givenMaximum == 0 || average / 5 >= info.averageWidth)
            info.averageWidth = average;
    }
    if (info.maximumWidth == 0)
        info.maximumWidth = 1000;
    if (info.averageWidth <= 0)
        info.averageWidth = 1000;
}

// Type 3 widths are in the font's own glyph space, so the values that stand in for a missing
// maximum or average are 1 and not 1000. A measured average replaces the earlier one without the
// comparison that simple fonts make.
void Type3Statistics(FontTextInfo& info)
{
    float sum = 0;
    int count = 0;
    for (double w : info.type3Widths) {
        if (w <= 0)
            continue;
        info.maximumWidth = std::max(info.maximumWidth, w);
        sum += static_cast<float>(w);
        ++count;
    }
    if (count > 0)
        info.averageWidth = sum / static_cast<float>(count) + 0.5;
    if (info.maximumWidth == 0)
        info.maximumWidth = 1;
    if (info.averageWidth <= 0)
        info.averageWidth = 1;
    double minimum = 1;
    for (double w : info.type3Widths)
        if (w > 0)
            minimum = std::min(minimum, w);
    info.minimumWidth = CutToInt(minimum);
}

// The CIDs an embedded subset says it holds (its CIDSet), .notdef left out; none when it does
// not say, or its CIDSet does not decode.
std::vector<int> HeldCIDs(const OrelFont& descendant)
{
    // Two bytes of CID: 65536 bits.
    constexpr int kMostBytes = 8192;
    std::vector<int> held;
    // A CIDSet that fails to decode costs the font its held list, not its whole summary.
    const bool read = SpoilsOnlyItself([&] {
        const CosObjRef& descriptor = descendant.FontDescriptor();
        if (!CosDictHasKey(descriptor, "CIDSet"))
            return;
        CosObjRef set = CosDictValue(descriptor, "CIDSet");
        int length = 0;
        const char* data = CosGetType(set) == kCosTypeStream ? CosGetStreamData(set, &length) : nullptr;
        length = data ? std::min(length, kMostBytes) : 0;
        // The bits run from the highest of each byte: CID 10 is in byte 1 at shift 5. Starting at
        // 1 leaves out .notdef, and a missing stream has length 0, so the loop does not run.
        for (int cid = 1; cid < length * 8; ++cid)
            if ((static_cast<unsigned char>(data[cid / 8]) >> (7 - cid % 8)) & 1)
                held.push_back(cid);
    });
    // The list may be half filled when the read fails, and a partial list would distort the
    // average.
    if (!read)
        held.clear();
    return held;
}

void CIDStatistics(FontTextInfo& info, const std::vector<int>& held)
{
    const int defaultWidth = info.defaultCIDMetrics.width;
    // 9999 marks that no width has been seen; if it is still there after the loop, the default
    // width takes its place.
    info.minimumWidth = 9999;
    for (const CIDMetrics& m : info.cidMetrics)
        if (m.width != 0)
            info.minimumWidth = std::min(info.minimumWidth, m.width);
    const double givenMaximum = info.maximumWidth;
    float sum = 0;
    int count = 0;
    for (const CIDMetrics& m : info.cidMetrics) {
        if (m.width <= 0)
            continue;
        info.maximumWidth = std::max<double>(info.maximumWidth, m.width);
        sum += static_cast<float>(m.width);
        ++count;
    }
    // The table gives every CID up to the highest one named a width, the default for those W
    // leaves out, though a subset holds only some of them: a font whose few named glyphs sit
    // among many defaults of 1000 seems an em wide on average, and its word gaps pass for
    // kerns. The average of the glyphs the subset holds is taken where it is the smaller; a
    // default below the glyphs' widths (the commonest one, as some producers write it) parts
    // words already.
    float heldSum = 0;
    int heldCount = 0;
    // CIDs beyond the table count with the default width, which CIDWidth supplies.
    for (int cid : held) {
        const int width = info.CIDWidth(cid);
        if (width <= 0)
            continue;
        heldSum += static_cast<float>(width);
        ++heldCount;
    }
    // With 2 glyphs of 500 and 98 defaults of 1000 the table averages 990; if the subset holds
    // just those 2 glyphs, 500 is taken. The test for a zero count comes first, so the division by
    // it is not reached.
    if (heldCount > 0 &&
        (count == 0 || heldSum / static_cast<float>(heldCount) < sum / static_cast<float>(count))) {
        sum = heldSum;
        count = heldCount;
    }
    if (count > 0) {
        const int average = RoundedMean(sum, count);
        if (givenMaximum == 0 || average / 5 >= info.averageWidth)
            info.averageWidth = average;
    }
    if (info.minimumWidth == 9999)
        info.minimumWidth = defaultWidth;
    if (info.maximumWidth == 0)
        info.maximumWidth = defaultWidth;
    if (info.averageWidth <= 0)
        info.averageWidth = defaultWidth;
    // Horizontal fonts stop here, and their vertical fields are left as they were.
    if (!info.vertical)
        return;
    info.verticalMinimum = 9999;
    info.verticalMaximum = 0;
    float verticalSum = 0;
    int verticalCount = 0;
    for (const CIDMetrics& m : info.cidMetrics) {
        // Negative advances, the usual sign for downward writing, count for the minimum but not
        // for the maximum or the average.
        if (m.verticalAdvance != 0)
            info.verticalMinimum = std::min(info.verticalMinimum, m.verticalAdvance);
        if (m.verticalAdvance > 0) {
            info.verticalMaximum = std::max(info.verticalMaximum, m.verticalAdvance);
            verticalSum += static_cast<float>(m.verticalAdvance);
            ++verticalCount;
        }
    }
    info.verticalAverage = verticalCount > 0 ? RoundedMean(verticalSum, verticalCount) : 0;
    const int defaultAdvance = info.defaultCIDMetrics.verticalAdvance;
    // When no advance is positive, the average and the maximum are still 0 here and take the
    // default advance.
    for (int* value : {&info.verticalMinimum, &info.verticalAverage, &info.verticalMaximum})
        if (*value == 0)
            *value = defaultAdvance;
}

void SimpleGlyphNames(FontTextInfo& info, const OrelFont& font, GlyphNameToUnicodeFunction glyphNameToUnicode)
{
    const CosObjRef& fontDict = font.fontDict;
    if (info.hasDifferences) {
        // Differences from no named table are differences from the embedded program's encoding.
        std::optional<Type1GlyphNames> builtin;
        // The program's own encoding is read just for Type 1 fonts without a BaseEncoding; a named
        // base table takes precedence over it.
        if ((font.subtype == "Type1" || font.subtype == "MMType1") &&
            !CosDictHasKey(CosDictValue(fontDict, "Encoding"), "BaseEncoding"))
            builtin = ReadType1BuiltinEncoding(font.FontDescriptor());
        ApplyEncodingDifferences(info, fontDict, glyphNameToUnicode, builtin ? &*builtin : nullptr);
        info.effectiveEncoding = 0;
        return;
    }
    const char* const* names;
    if (info.nonsymbolic) {
        // An encoding code outside 0 to 3 means that none was settled, and the descriptor's
        // Nonsymbolic flag then picks Standard over WinAnsi.
        int encoding = info.encodingCode;
        if (encoding < 0 || encoding > 3)
            encoding = (info.flags & 0x20) ? kEncodingStandard : kEncodingWinAnsi;
        info.effectiveEncoding = encoding;
        // There is no MacExpertEncoding name table: its codes name no glyph.
        names = EncodingGlyphNames(encoding);
    } else {
        info.effectiveEncoding = -1;
        // Wingdings fonts also have isSymbol set and so take the Symbol names. Other symbolic
        // fonts get the WinAnsi names for now, which BuiltinGlyphNames may overwrite.
        names = info.isSymbol ? kSymbolEncodingNames
                              : info.isZapfDingbats ? kZapfDingbatsEncodingNames : kWinAnsiEncodingNames;
    }
    for (int code = 0; code < 256; ++code)
        CopyGlyphName(info.glyphNames[code], names ? names[code] : ".notdef");
}

// A symbolic embedded Type 1 font without Differences draws its codes through the encoding
// vector of its own program; taken as Differences, its glyph names decide the text.
void BuiltinGlyphNames(FontTextInfo& info, const OrelFont& font)
{
    if (info.nonsymbolic || info.hasDifferences || info.isSymbol || info.isZapfDingbats ||
        (font.subtype != "Type1" && font.subtype != "MMType1"))
        return;
    const std::optional<Type1GlyphNames> names = ReadType1BuiltinEncoding(font.FontDescriptor());
    if (!names)
        return;
    for (int code = 0; code < 256; ++code)
        CopyGlyphName(info.glyphNames[code], (*names)[code].empty() ? ".notdef" : (*names)[code].c_str());
    // From here on the names read as if they came from a Differences array, so this has to run
    // after SimpleGlyphNames, which would otherwise take its Differences branch.
    info.hasDifferences = true;
    info.effectiveEncoding = 0;
}

void Build(FontTextInfo& info, OrelFont& font, CMapCache& cmaps, GlyphNameToUnicodeFunction glyphNameToUnicode,
           GlyphNameToUnicodeFunction textGlyphNameToUnicode)
{
    const bool type0 = font.subtype == "Type0";
    // Add catches this exception and the font gets no summary.
    if (type0 && !font.descendant)
        throw OrelFont::InvalidFont();
    const OrelFont& source = type0 ? *font.descendant : font;
    const OrelFontMetrics& m = source.metrics;
    info.ascent = m.ascent;
    info.capHeight = m.capHeight;
    info.descent = m.descent;
    info.flags = m.flags;
    info.boxLeft = m.boxLeft;
    info.boxTop = m.boxTop;
    info.boxRight = m.boxRight;
    info.boxBottom = m.boxBottom;
    info.italicAngle = m.italicAngle;
    info.verticalStem = m.verticalStem;
    info.leading = m.leading;
    info.averageWidth = m.averageWidth;
    info.maximumWidth = m.maximumWidth;
    // Cutting the name to one less than the buffer leaves room for the terminator that the memcpy
    // below also copies.
    const std::string name = RemoveSubsetTag(source.baseFont).substr(0, sizeof info.name - 1);
    std::memcpy(info.name, name.c_str(), name.size() + 1);

    // Symbol and Symbol,Bold match, but SymbolMT does not, because its seventh character is no
    // comma.
    info.isSymbol = name.rfind("Symbol", 0) == 0 && (name.size() == 6 || name[6] == ',');
    info.isZapfDingbats = name.rfind("ZapfDingbats", 0) == 0;
    info.isWingdings = name.rfind("Wingdings", 0) == 0;
    info.isSymbol = info.isSymbol || info.isWingdings;
    // TeX's Type 3 fonts name their glyphs a32 to a255: only a dingbats font reads them as dingbats.
    if (!info.isZapfDingbats && textGlyphNameToUnicode)
        glyphNameToUnicode = textGlyphNameToUnicode;

    CosDocRef document;
    CosObjGetDoc(document, font.fontDict);
    info.producerPlatform = GetProducerPlatform(document);

    const std::string& subtype = font.subtype;
    info.hasToUnicode = CosDictHasKey(font.fontDict, "ToUnicode") && !font.toUnicodeFailed;
    info.hasDifferences = HasEncodingDifferences(font.fontDict);
    if (subtype == "Type3") {
        info.flags |= OrelFontMetrics::kSymbolic;
        const OrelRect box = font.GetFontBBox();
        info.boxLeft = box.left;
        info.boxTop = box.top;
        info.boxRight = box.right;
        info.boxBottom = box.bottom;
        ReadType3Widths(font, info.type3Widths);
        Type3Statistics(info);
        const OrelMatrix matrix = font.GetFontMatrix();
        const double values[6] = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
        std::copy(values, values + 6, info.fontMatrix);
        const int first = CosGetInt(CosDictValue(font.fontDict, "FirstChar"));
        const int last = CosGetInt(CosDictValue(font.fontDict, "LastChar"));
        info.type3Kind = (first == last && first != -1) ? 1 : 2;
        if (info.hasDifferences)
            ApplyEncodingDifferences(info, font.fontDict, glyphNameToUnicode);
    } else if (subtype == "Type1" || subtype == "TrueType" || subtype == "MMType1" || subtype.empty()) {
        info.nonsymbolic = font.IsNonSymbolic() ? 1 : 0;
        // A subset tag is six characters and a plus sign, as in ABCDEF+Name; the plus at index 6
        // is what gets tested.
        info.hasSubsetTag = font.baseFont.size() > 6 && font.baseFont[6] == '+';
        info.encodingCode = font.SelectEncoding();
        if (info.nonsymbolic)
            info.flags &= ~OrelFontMetrics::kSymbolic;
        else
            info.flags |= OrelFontMetrics::kSymbolic;
        // The widths must be filled before SimpleStatistics measures them, and nonsymbolic and
        // encodingCode set before SimpleGlyphNames picks a table by them.
        font.ReadWidths(info.widths, &info.lackedGlyphs);
        if (!CosDictHasKey(font.fontDict, "Widths"))
            info.flags |= FontTextInfo::kNoWidthsFlag;
        SimpleStatistics(info);
        SimpleGlyphNames(info, font, glyphNameToUnicode);
        BuiltinGlyphNames(info, font);
        // A symbolic TrueType font's program knows its codes better than any standard encoding.
        if (!info.nonsymbolic && !info.hasDifferences && subtype == "TrueType" && !info.isSymbol &&
            !info.isZapfDingbats)
            info.programTexts = ReadTrueTypeProgramTexts(font.FontDescriptor());
    } else if (type0) {
        const char* cmapName = font.GetCMapName();
        info.cmapId = cmapName ? FindPredefinedCMapId(cmapName) : kNoPredefinedCMap;
        cmaps.EnsureLoaded(info.cmapId);
        info.cidMetrics = ReadCIDWidths(source, info.highestCID, info.defaultCIDMetrics);
        // The low bit of a predefined CMap's id marks vertical writing. The sign is tested too,
        // since a negative id such as -1 also has its low bit set.
        info.vertical = info.cmapId >= 0 && (info.cmapId & 1);
        CIDStatistics(info, HeldCIDs(source));
    } else {
        throw OrelFont::InvalidFont();
    }
    int flags = 0;
    // The caps flags come from the font's own dictionary and not from info.flags, which the
    // branches above have altered. The embedded program is consulted just when the small capitals
    // flag is set.
    if (ReadDescriptorFlags(font, flags)) {
        info.allCaps = (flags & OrelFontMetrics::kAllCaps) != 0;
        info.smallCaps = (flags & OrelFontMetrics::kSmallCaps) != 0 && !FontProgramDrawsLowercase(font);
    }
    // This has to wait for the widths, glyph names and averages, since GetSpaceWidth reads them
    // all.
    info.spaceWidth = info.GetSpaceWidth();
    info.faceClass = FontFaceClass(font, info.name);
}

} // namespace

// A nonsymbolic simple font is searched for the glyph named space: if its Differences put space at
// code 3, widths[3] is the answer. Symbolic and Type 3 fonts use code 32, and Type 0 fonts the
// average width. A width of 0 also gives way to the average.
int FontTextInfo::GetSpaceWidth() const
{
    int width;
    if (subtype == "Type3") {
        width = CutToInt(type3Widths[32]);
    } else if (subtype == "Type0") {
        width = CutToInt(averageWidth);
    } else {
        int code = 32;
        if (nonsymbolic == 1) {
            for (int c = 0; c < 256; ++c) {
                if (std::strcmp(glyphNames[c], "space") == 0) {
                    code = c;
                    break;
                }
            }
        }
        width = widths[code];
    }
    return width != 0 ? width : CutToInt(averageWidth);
}

int FontTextInfo::CIDWidth(int cid) const
{
    if (cid >= 0 && cid < static_cast<int>(cidMetrics.size()))
        return cidMetrics[static_cast<std::size_t>(cid)].width;
    return defaultCIDMetrics.width;
}

// The method is const because the cache holds its summaries as const; the fields assigned here are
// mutable. Add copies them along with the rest, so the next page starts with what this one
// learned.
void FontTextInfo::LearnFrom(const FontTextInfo& page) const
{
    glyphNameTexts = page.glyphNameTexts;
    codeReadings[0] = page.codeReadings[0];
    codeReadings[1] = page.codeReadings[1];
    mappedUnits = page.mappedUnits;
    unitRows = page.unitRows;
    unitClasses = page.unitClasses;
}

FontTextInfoList::~FontTextInfoList()
{
    while (head_) {
        FontTextInfo* next = head_->next;
        delete head_;
        head_ = next;
    }
}

// The cache that keptSummary points into must still be alive. When several pages hand back the
// same font, the last one's readings replace the earlier ones; fonts that were not kept have
// nowhere to hand theirs.
void FontTextInfoList::HandBackLearned() const
{
    for (const FontTextInfo* info = head_; info; info = info->next)
        if (info->keptSummary)
            info->keptSummary->LearnFrom(*info);
}

FontTextInfo* FontTextInfoList::Find(CosObjRef fontDict) const
{
    for (FontTextInfo* info = head_; info; info = info->next)
        if (CosObjEqual(info->fontDict, fontDict))
            return info;
    return nullptr;
}

namespace {

// Every page that shows text in a font summarises it again, though a font object reads the
// same on every page of its document: the first summary of each is kept for the document and
// copied for the pages after, up to kMostKeptSummaries fonts. A dictionary is known by its
// place in the file, as a direct one inside a resources object shares that object's number.
const char kSummaryCacheTag = 0;
// Nothing is evicted: once the cache is full, further fonts are summarised afresh on each page.
constexpr std::size_t kMostKeptSummaries = 512;
using SummaryKey = std::tuple<CosObjPlace, std::uintptr_t, std::uintptr_t>;
using SummaryCache = std::map<SummaryKey, std::unique_ptr<const FontTextInfo>>;

SummaryCache* SummaryCacheOf(CosObjRef fontDict)
{
    CosDocRef doc;
    CosObjGetDoc(doc, fontDict);
    CosDocContext* context = doc.Context();
    if (!context)
        return nullptr;
    return &context->LayerCache<SummaryCache>(&kSummaryCacheTag);
}

} // namespace

FontTextInfo* FontTextInfoList::Add(OrelFont& font, CMapCache& cmaps)
{
    // Null does not tell a font that is already listed from one whose summary failed.
    if (Find(font.fontDict))
        return nullptr;
    CosObjPlace place;
    SummaryCache* cache = CosGetObjPlace(font.fontDict, place) ? SummaryCacheOf(font.fontDict) : nullptr;
    // Both look-up functions are part of the key because they influence the glyph names: the same
    // font read with another look-up needs its own summary.
    const SummaryKey key{place, reinterpret_cast<std::uintptr_t>(glyphNameToUnicode_),
                         reinterpret_cast<std::uintptr_t>(textGlyphNameToUnicode_)};
    std::unique_ptr<FontTextInfo> info;
    // The second test of cache keeps the placeholder iterator from being compared when there is no
    // cache.
    if (auto kept = cache ? cache->find(key) : SummaryCache::iterator(); cache && kept != cache->end()) {
        info = std::make_unique<FontTextInfo>(*kept->second);
        // The kept summary has an empty dictionary reference, and Find needs the real one to
        // recognise the font.
        info->fontDict = font.fontDict;
        info->keptSummary = kept->second.get();
        // The page's CMap cache still has to hold the font's CMap.
        if (info->subtype == "Type0" && !SpoilsOnlyItself([&] { cmaps.EnsureLoaded(info->cmapId); }))
            return nullptr;
    } else {
        info = std::make_unique<FontTextInfo>();
        info->fontDict = font.fontDict;
        info->subtype = font.subtype;
        // A font whose summary fails in any way (a damaged ToUnicode or font stream) gets none.
        if (!SpoilsOnlyItself([&] { Build(*info, font, cmaps, glyphNameToUnicode_, textGlyphNameToUnicode_); }))
            return nullptr;
        if (cache && cache->size() < kMostKeptSummaries) {
            auto kept = std::make_unique<FontTextInfo>(*info);
            kept->next = nullptr;
            // The document holds the cache: a reference to its own dictionary would keep it alive.
            kept->fontDict = CosObjRef();
            // Moving the unique_ptr into the map leaves the summary at the same address, so this
            // pointer stays good.
            info->keptSummary = kept.get();
            cache->emplace(key, std::move(kept));
        }
    }
    // New summaries go to the front, so the list runs from the last font added to the first.
    info->next = head_;
    head_ = info.release();
    return head_;
}

FontTextInfo* FontTextInfoList::Add(OrelFont& font, ExtractionContext& context)
{
    return Add(font, context.cmapCache);
}

void AddFontTextInfosOfResources(OrelResources& resources, FontTextInfoList& list, CMapCache& cmaps)
{
    // Forms shared along several paths are one object each: every one is visited once.
    std::set<const OrelResources*> seen{&resources};
    // An explicit stack replaces recursion, so deeply nested forms do not use up the call stack.
    std::vector<OrelResources*> pending{&resources};
    while (!pending.empty()) {
        OrelResources* current = pending.back();
        pending.pop_back();
        for (OrelFont* font : current->GetFonts())
            list.Add(*font, cmaps);
        const auto& children = current->GetXObjects();
        // Pushing in reverse makes the first child come off the stack first. A child is marked as
        // seen when it is pushed, so forms that refer to each other do not loop.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (it->second && seen.insert(it->second.get()).second)
                pending.push_back(it->second.get());
    }
}

std::vector<CIDMetrics> ReadCIDWidths(const OrelFont& descendant, int& highestCID, CIDMetrics& defaults)
{
    CosObjRef dict = descendant.fontDict;
    CosObjRef dw = CosDictValue(dict, "DW");
    CosObjRef w = CosDictValue(dict, "W");
    CosObjRef dw2 = CosDictValue(dict, "DW2");
    CosObjRef w2 = CosDictValue(dict, "W2");

    highestCID = 0;
    // A first pass over both arrays finds the highest CID, so the table can be sized once: a
    // highest CID of 120 gives 121 entries. W carries one value for each CID and W2 three.
    RaiseHighestCID(w, 1, highestCID);
    RaiseHighestCID(w2, 3, highestCID);

    std::vector<CIDMetrics> metrics(static_cast<std::size_t>(highestCID) + 1);
    const int defaultWidth = CosDictHasKey(dict, "DW") ? CosGetInt(dw) : 1000;
    for (CIDMetrics& entry : metrics)
        entry.width = defaultWidth;
    WalkCIDArray(w, 1, [&](int cid, const int* values) {
        if (cid <= highestCID)
            metrics[static_cast<std::size_t>(cid)].width = values[0];
    });

    int advance;
    int originY;
    if (CosDictHasKey(dict, "DW2")) {
        CosObjRef element;
        // DW2 lists the origin's height first and the advance second.
        CosArrayGet(element, dw2, 1);
        advance = CosGetInt(element);
        CosArrayGet(element, dw2, 0);
        originY = CosGetInt(element);
    } else {
        const OrelFontMetrics& m = descendant.metrics;
        advance = 1000;
        // Without DW2 the origin is derived from the metrics: ascent 880, cap height 700 and
        // leading 0 give 880. A result of 0 falls back to the top of the font box.
        originY = CutToInt(std::max(m.ascent, m.capHeight) - m.leading);
        if (originY == 0)
            originY = CutToInt(m.boxTop);
    }
    // This runs after W, because the origin's x is half of the final width (600 gives 300), and
    // before W2, whose entries overwrite these defaults.
    for (CIDMetrics& entry : metrics) {
        entry.verticalAdvance = advance;
        entry.originX = entry.width / 2;
        entry.originY = originY;
    }
    defaults = CIDMetrics{defaultWidth, advance, defaultWidth / 2, originY};

    WalkCIDArray(w2, 3, [&](int cid, const int* values) {
        if (cid > highestCID)
            return;
        CIDMetrics& entry = metrics[static_cast<std::size_t>(cid)];
        entry.verticalAdvance = values[0];
        entry.originX = values[1];
        entry.originY = values[2];
    });
    return metrics;
}

void ReadType3Widths(const OrelFont& font, double widths[256])
{
    std::fill(widths, widths + 256, 0.0);
    // The wide type keeps first + i from overflowing when FirstChar is close to the largest int.
    const long long first = CosGetInt(CosDictValue(font.fontDict, "FirstChar"));
    CosObjRef array = CosDictValue(font.fontDict, "Widths");
    const int count = CosArrayGetCount(array);
    for (int i = 0; i < count; ++i) {
        const long long code = first + i;
        if (code > 255)
            break;
        // A negative FirstChar shifts the array: with -2 the first two widths are skipped and the
        // third belongs to code 0.
        if (code < 0)
            continue;
        CosObjRef element;
        CosArrayGet(element, array, i);
        widths[code] = CosGetNumber(element);
    }
}

// False means that no flags are given and leaves the argument untouched, so a missing Flags entry
// can be told from one of 0.
bool ReadDescriptorFlags(const OrelFont& font, int& flags)
{
    CosObjRef descriptor = CosDictValue(font.fontDict, "FontDescriptor");
    if (!CosDictHasKey(font.fontDict, "FontDescriptor") || !CosDictHasKey(descriptor, "Flags"))
        return false;
    flags = CosGetInt(CosDictValue(descriptor, "Flags"));
    return true;
}
