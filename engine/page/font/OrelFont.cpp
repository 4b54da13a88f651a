/*
 * Builds a font from its PDF dictionary and turns the bytes of shown strings into Unicode or CIDs.
 * The constructor settles subtype, metrics and descendant first, then widths, then the ToUnicode
 * data, since each step reads what the ones before it left. The mapping methods then look codes up
 * in two shared tables, one giving a single unit with a width and one giving several units, taken
 * from the font or from a descendant that has them. Unbound and Bound split the parsed tables from
 * the document's handles, so that one parse can serve a dictionary again later.
 */
#include "engine/page/font/OrelFont.h"

#include "engine/page/cmap/EmbeddedCMap.h"
#include "engine/page/cmap/PredefinedCMapStore.h"
#include "engine/page/cmap/UCS2CMapFile.h"
#include "engine/page/font/CIDWidthArrays.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/page/font/StandardFonts.h"
#include "engine/reader/CosInterface.h"

#include <cstring>

namespace {

// A Type 0 font whose descendant is itself composite (or names itself) stops here.
constexpr int kMaxDescendantDepth = 4;

std::string NameOf(CosObjRef dict, const char* key)
{
    std::string name;
    CosGetName(name, CosDictValue(dict, key));
    return name;
}

// CosGetString hands over an array that is deleted here once copied. The copy goes by the reported
// length, so zero bytes inside the string survive; a null result gives an empty string.
std::string StringOf(CosObjRef object)
{
    int length = 0;
    char* text = CosGetString(object, &length);
    if (!text)
        return std::string();
    std::string result(text, static_cast<std::size_t>(length > 0 ? length : 0));
    delete[] text;
    return result;
}

} // namespace

OrelFont::OrelFont(const char* name, CosObjRef dict) : OrelFont(name, dict, 0) {}

// Throws InvalidFont when the dictionary or a needed descendant is unusable; failures in the parts
// wrapped by SpoilsOnlyItself leave a font with less in it. depth counts the Type 0 fonts above
// this one, 0 for a font made from outside.
OrelFont::OrelFont(const char* name, CosObjRef dict, int depth) : fontDict(dict), resourceName(name ? name : "")
{
    CosMakeNull(fontDescriptor_);
    if (CosGetType(dict) != kCosTypeDict)
        throw InvalidFont();
    subtype = NameOf(dict, "Subtype");
    baseFont = NameOf(dict, "BaseFont");

    // A descriptor that cannot be read spoils only itself: the metrics of the standard font
    // of that name, else the defaults, stand in, and a descriptor that is no dictionary at all
    // counts as absent.
    bool descriptorRead = false;
    if (SpoilsOnlyItself([&] { descriptorRead = CosDictHasKey(dict, "FontDescriptor"); }) && descriptorRead) {
        // When only the metrics fail, the handle stays as long as it is a dictionary, so
        // IsNonSymbolic can still read its Flags and IdentityCodesAreUnicode can still see an
        // embedded program.
        if (!SpoilsOnlyItself([&] {
                fontDescriptor_ = CosDictValue(dict, "FontDescriptor");
                metrics.ReadFontDescriptor(fontDescriptor_);
            })) {
            if (!SpoilsOnlyItself([&] {
                    if (CosGetType(fontDescriptor_) != kCosTypeDict)
                        CosMakeNull(fontDescriptor_);
                }))
                CosMakeNull(fontDescriptor_);
            StandInMetrics();
        }
    } else if (subtype == "Type3") {
        if (baseFont.empty())
            baseFont = NameOf(dict, "Name");
        metrics.SetDefaults();
    } else if (subtype == "Type0") {
        CosObjRef fonts = CosDictValue(dict, "DescendantFonts");
        if (CosGetType(fonts) != kCosTypeArray || CosArrayGetCount(fonts) != 1)
            throw InvalidFont();
        CosObjRef first;
        CosArrayGet(first, fonts, 0);
        // A dictionary that names itself as descendant is built at depths 0 to 4; the one at depth
        // 4 throws here and every level above passes InvalidFont on, which ends the recursion.
        if (CosGetType(first) != kCosTypeDict || depth >= kMaxDescendantDepth)
            throw InvalidFont();
        // Unlike the optional parts, a descendant that fails takes the whole font with it.
        try {
            descendant.reset(new OrelFont(resourceName.c_str(), first, depth + 1));
        } catch (...) {
            throw InvalidFont();
        }
    } else {
        baseFont = MapToStandardFontName(baseFont);
        StandInMetrics();
    }

    const bool composite = subtype == "Type0" || IsCIDFont();
    if (composite) {
        encodingName = NameOf(dict, "Encoding");
        defaultWidth = CosGetInt(CosDictValue(dict, "DW"));
        // DW normally stands in the descendant, so a Type 0 dictionary without one takes the width
        // from there. An explicit zero is treated like a missing entry.
        if (defaultWidth == 0) {
            CosObjRef first;
            CosArrayGet(first, CosDictValue(dict, "DescendantFonts"), 0);
            defaultWidth = CosGetInt(CosDictValue(first, "DW"));
        }
        // Must come before the ToUnicode data, which is read into the same cidInfoMap and is
        // handed defaultWidth.
        ReadOwnWidths();
    }
    // Each of these parts, unreadable, is left out alone: the font keeps the rest.
    if (IsCIDFont())
        SpoilsOnlyItself([&] { ReadCIDSystemInfo(); });
    ReadToUnicodeData();
    // Comes last because it asks for toUnicodeFailed and for the descendant's ordering, both
    // settled by now.
    SpoilsOnlyItself([&] { codesAreUnicode = IdentityCodesAreUnicode(); });
}

// True when the codes themselves are the best guess at the text: an Identity encoding, no usable
// ToUnicode stream, no named character collection and no embedded program whose glyph order the
// codes could follow instead. MapCMapCodesToUnicode then passes such codes through.
bool OrelFont::IdentityCodesAreUnicode() const
{
    if (subtype != "Type0" || !descendant || (encodingName != "Identity-H" && encodingName != "Identity-V"))
        return false;
    // A stream that failed to decode counts as none, so the codes may still stand for themselves.
    if (!toUnicodeFailed && CosGetType(CosDictValue(fontDict, "ToUnicode")) == kCosTypeStream)
        return false;
    const OrelFont& cidFont = *descendant;
    if (!cidFont.IsCIDFont() || (!cidFont.ordering.empty() && cidFont.ordering != "Identity"))
        return false;
    const CosObjRef& descriptor = cidFont.FontDescriptor();
    if (CosGetType(descriptor) == kCosTypeDict)
        for (const char* program : {"FontFile", "FontFile2", "FontFile3"})
            if (CosDictHasKey(descriptor, program))
                return false;
    return true;
}

// Looks the metrics up under the standard name for baseFont, so baseFont must be set before the
// call.
void OrelFont::StandInMetrics()
{
    if (!SpoilsOnlyItself([&] { metrics.GetStandardMetrics(MapToStandardFontName(baseFont)); }))
        metrics.SetDefaults();
}

OrelFont::~OrelFont() = default;

// Copies the parsed tables and plain values only. The font dictionary, the descriptor and the
// descendant are left for Unbound and Bound to supply, as handles belong to an open document.
OrelFont::OrelFont(CopyTag, const OrelFont& other)
    : resourceName(other.resourceName), subtype(other.subtype), baseFont(other.baseFont),
      encodingName(other.encodingName), metrics(other.metrics), cidInfoMap(other.cidInfoMap),
      cidStringMap(other.cidStringMap), encodingTrie(other.encodingTrie), toUnicodeTrie(other.toUnicodeTrie),
      defaultWidth(other.defaultWidth), registry(other.registry), ordering(other.ordering),
      supplement(other.supplement), toUnicodeFailed(other.toUnicodeFailed), codesAreUnicode(other.codesAreUnicode),
      descriptorKept_(other.descriptorKept_),
      type3Box_(other.type3Box_),
      type3Em_(other.type3Em_)
{
    CosMakeNull(fontDescriptor_);
}

// Gives a copy that holds no handles, or null when this font or any descendant failed to read its
// ToUnicode stream. The copy has to go through Bound before anything asks for its dictionary.
std::unique_ptr<OrelFont> OrelFont::Unbound() const
{
    if (toUnicodeFailed)
        return nullptr;
    std::unique_ptr<OrelFont> descendantCopy;
    if (descendant && !(descendantCopy = descendant->Unbound()))
        return nullptr;
    std::unique_ptr<OrelFont> copy(new OrelFont(CopyTag{}, *this));
    // Asked of this font while its handles are good. A descriptor that was discarded as unusable
    // is recorded as absent, so bound copies do not try it again.
    copy->descriptorKept_ = HasFontDescriptor();
    copy->descendant = std::move(descendantCopy);
    return copy;
}

// The dictionary must be the one the tables were parsed from, or its equal: nothing is parsed or
// checked again. The descriptor is only marked pending and is fetched on first use, while
// descendants are bound at once from DescendantFonts.
std::unique_ptr<OrelFont> OrelFont::Bound(const char* name, CosObjRef dict) const
{
    std::unique_ptr<OrelFont> font(new OrelFont(CopyTag{}, *this));
    font->resourceName = name ? name : "";
    font->fontDict = dict;
    font->descriptorPending_ = descriptorKept_;
    if (descendant) {
        CosObjRef first;
        CosArrayGet(first, CosDictValue(dict, "DescendantFonts"), 0);
        font->descendant = descendant->Bound(font->resourceName.c_str(), first);
    }
    return font;
}

std::size_t OrelFont::DataSize() const
{
    return cidInfoMap.size() + cidStringMap.size() + encodingTrie.Size() + toUnicodeTrie.Size() +
           (descendant ? descendant->DataSize() : 0);
}

void OrelFont::ReadOwnWidths()
{
    CosObjRef w = CosDictValue(fontDict, "W");
    if (CosGetType(w) != kCosTypeArray)
        return;
    // A bad entry ends the array: the widths before it stay, the default width serves the rest.
    SpoilsOnlyItself([&] {
        // try_emplace keeps the first width when a CID is listed twice. The unit 0xFFFF marks an
        // entry that knows a width but no text, which MapCMapCodesToUnicode tests for.
        WalkCIDArray(w, 1, [this](int cid, const int* values) { cidInfoMap.try_emplace(cid, CIDInfo{0xFFFF, values[0]}); });
    });
}

// Takes all three values or none, so a half-written entry never names a collection. An ordering
// left empty counts as Identity in IdentityCodesAreUnicode.
void OrelFont::ReadCIDSystemInfo()
{
    CosObjRef info = CosDictValue(fontDict, "CIDSystemInfo");
    CosObjRef reg = CosDictValue(info, "Registry");
    CosObjRef ord = CosDictValue(info, "Ordering");
    CosObjRef sup = CosDictValue(info, "Supplement");
    if (CosGetType(reg) != kCosTypeString || CosGetType(ord) != kCosTypeString ||
        CosGetType(sup) != kCosTypeInteger)
        return;
    registry = StringOf(reg);
    ordering = StringOf(ord);
    supplement = CosGetInt(sup);
}

void OrelFont::ReadToUnicodeData()
{
    // A ToUnicode stream that does not decode is left out: the font's encoding answers instead.
    toUnicodeFailed = !SpoilsOnlyItself([&] { ReadToUnicodeStream(); });
}

void OrelFont::ReadToUnicodeStream()
{
    CosObjRef toUnicode = CosDictValue(fontDict, "ToUnicode");
    if (CosGetType(toUnicode) != kCosTypeStream)
        return;
    CosObjRef encoding = CosDictValue(fontDict, "Encoding");
    // An Encoding that is a stream rather than a name means codes of the font's own making, so
    // both CMaps go into tries for MapCodesToCIDs and MapCodesToUnicodeByTrie, and the two maps
    // get nothing from this stream.
    const bool embedded = subtype == "Type0" && descendant && CosGetType(encoding) == kCosTypeStream;
    if (embedded) {
        // Each CMap is guarded alone, so one that fails leaves the other usable and
        // toUnicodeFailed stays false.
        SpoilsOnlyItself([&] { ParseEmbeddedCMap(encodingTrie, encoding); });
        SpoilsOnlyItself([&] { ParseEmbeddedCMap(toUnicodeTrie, toUnicode); });
        return;
    }
    int length = 0;
    const char* data = CosGetStreamData(toUnicode, &length);
    const bool cidRanges = subtype == "Type0" && encodingName == "Identity-H";
    ReadToUnicode(data, length, cidRanges, defaultWidth, cidInfoMap.Edit(), cidStringMap);
}

// On a bound font the first call writes the mutable handle, even though the method is const.
const CosObjRef& OrelFont::FontDescriptor() const
{
    if (descriptorPending_) {
        // Cleared before the read, so that a failing descriptor is tried once and not at every
        // call.
        descriptorPending_ = false;
        // Read once already when the font was built; should it fail now, the font has none.
        if (!SpoilsOnlyItself([&] { fontDescriptor_ = CosDictValue(fontDict, "FontDescriptor"); }))
            CosMakeNull(fontDescriptor_);
    }
    return fontDescriptor_;
}

bool OrelFont::HasFontDescriptor() const
{
    return CosGetType(FontDescriptor()) != kCosTypeNone;
}

bool OrelFont::IsCIDFont() const
{
    return subtype == "CIDFontType0" || subtype == "CIDFontType2";
}

// The descriptor's flag decides when there is a descriptor. Without one, only the standard text
// fonts count, so an unknown name is taken as symbolic.
bool OrelFont::IsNonSymbolic() const
{
    if (HasFontDescriptor())
        return (CosGetInt(CosDictValue(FontDescriptor(), "Flags")) & OrelFontMetrics::kNonSymbolic) != 0;
    return IsStandardFontName(baseFont) && baseFont != "Symbol" && baseFont != "ZapfDingbats";
}

// Null for a nonsymbolic font, otherwise a pointer into encodingName that is good only while this
// font lives and the name is unchanged.
const char* OrelFont::GetCMapName() const
{
    if (IsNonSymbolic())
        return nullptr;
    return encodingName.c_str();
}

// Stops at the first font down the chain with an entry in either map. Entries holding only widths
// count too. When no font has any, the last descendant is returned with its empty maps.
const OrelFont& OrelFont::UnicodeSource() const
{
    const OrelFont* font = this;
    while (font->cidInfoMap.empty() && font->cidStringMap.empty() && font->descendant)
        font = font->descendant.get();
    return *font;
}

// Writes big-endian units and returns the bytes written; with capacity 0 it writes nothing and
// returns the bytes the whole text needs. A code in neither map yields the unit 0, so it still
// takes its place in the output.
uint32_t OrelFont::MapCodesToUnicode(const uint8_t* bytes, uint32_t count, uint8_t* out, uint32_t capacity,
                                     bool twoByteCodes) const
{
    const OrelFont& font = UnicodeSource();
    uint32_t written = 0;
    // A unit is started only below this limit, which leaves room for both bytes. With capacity 5
    // the limit is 4: units go to offsets 0 and 2, and the odd last byte stays unused.
    const uint32_t limit = capacity > 0 ? capacity - 1 : 0;
    auto put = [&](uint16_t unit) {
        out[written++] = static_cast<uint8_t>(unit >> 8);
        out[written++] = static_cast<uint8_t>(unit);
    };
    for (uint32_t i = 0; i < count;) {
        if (capacity > 0 && written >= limit)
            break;
        int code = bytes[i++];
        // Bytes 01 41 make the code 0x0141. An odd byte at the end is read as a code of its own.
        if (twoByteCodes && i < count)
            code = (code << 8) | bytes[i++];
        auto info = font.cidInfoMap.find(code);
        if (info != font.cidInfoMap.end()) {
            if (capacity == 0)
                written += 2;
            else
                put(info->second.unicode);
            continue;
        }
        auto text = font.cidStringMap.find(code);
        if (text != font.cidStringMap.end()) {
            if (capacity == 0) {
                written += 2 * static_cast<uint32_t>(text->second.units.size());
                continue;
            }
            for (uint16_t unit : text->second.units) {
                if (written >= limit)
                    break;
                put(unit);
            }
            continue;
        }
        if (capacity == 0)
            written += 2;
        else
            put(0);
    }
    return written;
}

// Counts units, not bytes, and must agree with MapCodesToUnicode: an unmapped code is 1 here
// because it comes out there as a single zero unit.
uint32_t OrelFont::UnicodeLengthOfCode(int code) const
{
    const OrelFont& font = UnicodeSource();
    if (font.cidInfoMap.count(code))
        return 1;
    auto text = font.cidStringMap.find(code);
    if (text != font.cidStringMap.end())
        return static_cast<uint32_t>(text->second.units.size());
    return 1;
}

// Works in two passes: bytes to values through the predefined CMap, then values to big-endian
// units. A null out only counts, so a first call can size the buffer for a second; out must have
// room for that count.
uint32_t OrelFont::MapCMapCodesToUnicode(const uint8_t* bytes, uint32_t count, uint8_t* out, uint32_t,
                                         const PredefinedCMapStore* store, int cmapId) const
{
    const OrelFont& font = UnicodeSource();
    // The work buffer: two bytes per code, the CMap's value or the raw code bytes.
    std::vector<uint16_t> values;
    int id = cmapId;
    for (uint32_t pos = 0; pos < count;) {
        int length = 0;
        const int remaining = static_cast<int>(count - pos);
        int cid = PredefinedCMapStore::Lookup(store, id, bytes + pos, remaining, &length);
        if (cid == 0 && (id & 1)) {
            // A vertical CMap that misses falls back to its horizontal one for good.
            --id;
            cid = PredefinedCMapStore::Lookup(store, id, bytes + pos, remaining, &length);
        }
        // A look-up that reports no length still has to move on, or the loop would never end.
        if (length <= 0)
            length = 2;
        if (cid > 0) {
            values.push_back(static_cast<uint16_t>(cid));
        } else {
            // Without a CID the raw bytes stand in: 81 40 becomes 0x8140, and a lone last byte 81
            // becomes 0x8100.
            const uint16_t high = bytes[pos];
            const uint16_t low = pos + 1 < count ? bytes[pos + 1] : 0;
            values.push_back(static_cast<uint16_t>((high << 8) | low));
        }
        pos += static_cast<uint32_t>(length);
    }
    uint32_t produced = 0;
    auto put = [&](uint16_t unit) {
        if (out) {
            out[produced] = static_cast<uint8_t>(unit >> 8);
            out[produced + 1] = static_cast<uint8_t>(unit);
        }
        produced += 2;
    };
    for (uint16_t value : values) {
        auto info = font.cidInfoMap.find(value);
        // For a font whose codes are Unicode, an entry that only carries a width must not answer.
        // Code 0x0041 with just a width falls through to the last line of the loop and comes out
        // as U+0041.
        if (info != font.cidInfoMap.end() && !(codesAreUnicode && info->second.unicode == 0xFFFF)) {
            put(info->second.unicode);
            continue;
        }
        auto text = font.cidStringMap.find(value);
        if (text != font.cidStringMap.end()) {
            for (uint16_t unit : text->second.units)
                put(unit);
            continue;
        }
        // Control codes, and unmapped values of other fonts, become a space, so that words stay
        // apart.
        put(codesAreUnicode && value >= 0x20 ? value : 0x0020);
    }
    return produced;
}

std::vector<uint16_t> OrelFont::MapCodesToCIDs(std::string_view bytes) const
{
    return encodingTrie.MapToCIDs(bytes);
}

std::u16string OrelFont::MapCodesToUnicodeByTrie(std::string_view bytes) const
{
    return toUnicodeTrie.MapToUnicode(bytes);
}

// Passes a Type 0 font down to its CID font, whose cidInfoMap is filled by the collection its
// CIDSystemInfo named. UnicodeSource finds those entries when the Type 0 font has none of its own.
// Simple fonts are left untouched.
void LoadUCS2CMapFile(OrelFont& font, const std::string& folder)
{
    if (font.subtype == "Type0") {
        if (font.descendant)
            LoadUCS2CMapFile(*font.descendant, folder);
        return;
    }
    if (!font.IsCIDFont())
        return;
    LoadUCS2CMapFile(font.cidInfoMap.Edit(), font.defaultWidth, font.registry, font.ordering, font.supplement, folder);
}

// Tells only that the key is there: an empty Differences array counts as well.
bool HasEncodingDifferences(CosObjRef fontDict)
{
    if (!CosDictHasKey(fontDict, "Encoding"))
        return false;
    return CosDictHasKey(CosDictValue(fontDict, "Encoding"), "Differences");
}
