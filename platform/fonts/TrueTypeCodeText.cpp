/*
 * Finds the text of each of the 256 one-byte codes of a TrueType program by going from code to
 * glyph and from glyph back to a character. The symbol or Macintosh map gives the glyphs, which
 * are collected as the keys of `wanted`; the Unicode map is then searched backwards for just those
 * glyphs, and the best character of each is stored as its value. A glyph left without a usable
 * character falls back to its name in the post table, looked up through the caller's glyph list.
 * The order matters, since the backward search needs all keys in place.
 */
#include "platform/fonts/TrueTypeCodeText.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The names of the first 258 glyphs of the Macintosh order, which a post table of format 2
// refers to by number.
constexpr const char* kMacGlyphNames[258] = {
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
    "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less",
    "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum",
    "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r",
    "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "Adieresis", "Aring",
    "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis", "aacute", "agrave", "acircumflex", "adieresis",
    "atilde", "aring", "ccedilla", "eacute", "egrave", "ecircumflex", "edieresis", "iacute", "igrave",
    "icircumflex", "idieresis", "ntilde", "oacute", "ograve", "ocircumflex", "odieresis", "otilde", "uacute",
    "ugrave", "ucircumflex", "udieresis", "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph",
    "germandbls", "registered", "copyright", "trademark", "acute", "dieresis", "notequal", "AE", "Oslash",
    "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu", "partialdiff", "summation", "product", "pi",
    "integral", "ordfeminine", "ordmasculine", "Omega", "ae", "oslash", "questiondown", "exclamdown", "logicalnot",
    "radical", "florin", "approxequal", "Delta", "guillemotleft", "guillemotright", "ellipsis", "nonbreakingspace",
    "Agrave", "Atilde", "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft",
    "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "currency", "guilsinglleft",
    "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase", "perthousand",
    "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave",
    "Oacute", "Ocircumflex", "apple", "Ograve", "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde",
    "macron", "breve", "dotaccent", "ring", "cedilla", "hungarumlaut", "ogonek", "caron", "Lslash", "lslash",
    "Scaron", "scaron", "Zcaron", "zcaron", "brokenbar", "Eth", "eth", "Yacute", "yacute", "Thorn", "thorn", "minus",
    "multiply", "onesuperior", "twosuperior", "threesuperior", "onehalf", "onequarter", "threequarters", "franc",
    "Gbreve", "gbreve", "Idotaccent", "Scedilla", "scedilla", "Cacute", "cacute", "Ccaron", "ccaron", "dcroat",
};

// Bounds on the work a damaged or hostile map can ask for: groups of a format 12 map looked
// at, and codes of format 4 segments walked one by one.
constexpr uint32_t kMaxGroups = 1u << 16;
// One budget for all segments of a map, not one for each: 32767 overlapping segments of up to
// 65536 codes would otherwise mean some two billion steps.
constexpr uint32_t kMaxWalkedCodes = 1u << 20;

// Big-endian reads from a view it does not own. A read outside the data gives 0 or an empty view
// instead of failing, so a truncated table mostly looks like one without glyphs.
class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    // Subtracting instead of adding keeps a huge `count` from wrapping round; the first test must
    // come first, or the subtraction itself would wrap. With 10 bytes, at 8 and count 2 passes, at
    // 8 and count 3 does not.
    bool Has(std::size_t at, std::size_t count) const { return at <= data_.size() && count <= data_.size() - at; }
    uint32_t U16(std::size_t at) const
    {
        return Has(at, 2) ? (static_cast<uint32_t>(static_cast<unsigned char>(data_[at])) << 8) |
                                static_cast<unsigned char>(data_[at + 1])
                          : 0;
    }
    uint32_t U32(std::size_t at) const { return (U16(at) << 16) | U16(at + 2); }
    std::string_view View(std::size_t at, std::size_t count) const
    {
        return Has(at, count) ? data_.substr(at, count) : std::string_view();
    }
    std::size_t Size() const { return data_.size(); }

private:
    std::string_view data_;
};

struct Table {
    std::size_t offset = 0, length = 0;
};

// Directory records of 16 bytes follow a 12-byte header, with the table's offset at byte 8 and its
// length at byte 12. The offset counts from the start of the whole program even inside a
// collection, so `start` is not added to it. A table that does not fit in the program counts as
// absent.
std::optional<Table> FindTable(const Bytes& font, std::size_t start, const char* tag)
{
    const uint32_t count = font.U16(start + 4);
    for (uint32_t i = 0; i < count; ++i) {
        const std::size_t record = start + 12 + 16 * static_cast<std::size_t>(i);
        if (!font.Has(record, 16))
            return std::nullopt;
        if (font.View(record, 4) != std::string_view(tag, 4))
            continue;
        Table table{font.U32(record + 8), font.U32(record + 12)};
        if (!font.Has(table.offset, table.length))
            return std::nullopt;
        return table;
    }
    return std::nullopt;
}

// One character map subtable: its format and where it starts.
struct Subtable {
    uint32_t format = 0;
    std::size_t at = 0;
};

// The glyph of `code` in a subtable of format 0, 4, 6 or 12; 0 for none.
uint32_t GlyphOf(const Bytes& f, const Subtable& s, uint32_t code)
{
    switch (s.format) {
    case 0:
        return code < 256 && f.Has(s.at + 6 + code, 1) ? static_cast<unsigned char>(f.View(s.at + 6 + code, 1)[0]) : 0;
    case 4: {
        const uint32_t segments = f.U16(s.at + 6) / 2;
        // Four parallel arrays with one 2-byte entry a segment, and 2 bytes of padding after the
        // first. With two segments they begin at bytes 14, 20, 24 and 28 of the subtable.
        const std::size_t ends = s.at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                          offsets = deltas + 2 * segments;
        for (uint32_t i = 0; i < segments; ++i) {
            // Segments are sorted by their end, so the first one ending at or after the code is
            // the only candidate; if it starts above the code, the code lies in a gap.
            if (code > f.U16(ends + 2 * i))
                continue;
            const uint32_t first = f.U16(starts + 2 * i);
            if (code < first)
                return 0;
            const uint32_t delta = f.U16(deltas + 2 * i), rangeOffset = f.U16(offsets + 2 * i);
            // The sum is taken modulo 65536, which lets a delta act as a negative number: code
            // 0x41 with delta 0xFFE3 gives 0x10024, cut to glyph 0x24.
            if (rangeOffset == 0)
                return (code + delta) & 0xFFFF;
            // The range offset counts from the position of its own entry, not from the start of
            // the array. With the array at byte 28, segment 1, offset 4 and the fourth code of the
            // segment, the glyph is read at 28 + 2 + 4 + 6 = 40.
            const std::size_t at = offsets + 2 * i + rangeOffset + 2 * (code - first);
            const uint32_t glyph = f.U16(at);
            // A stored 0 means no glyph and must be tested before the delta is added, which would
            // turn it into a real glyph number.
            return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
        }
        return 0;
    }
    case 6: {
        const uint32_t first = f.U16(s.at + 6), count = f.U16(s.at + 8);
        return code >= first && code - first < count ? f.U16(s.at + 10 + 2 * (code - first)) : 0;
    }
    case 12: {
        const uint32_t groups = std::min(f.U32(s.at + 12), kMaxGroups);
        for (uint32_t i = 0; i < groups && f.Has(s.at + 16 + 12 * static_cast<std::size_t>(i), 12); ++i) {
            const std::size_t g = s.at + 16 + 12 * static_cast<std::size_t>(i);
            const uint32_t first = f.U32(g), last = f.U32(g + 4);
            // Glyphs run in step with the codes: in a group from 0x1F600 whose first glyph is 500,
            // code 0x1F603 gives 503.
            if (code >= first && code <= last)
                return f.U32(g + 8) + (code - first);
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Every character a Unicode subtable maps to one of `wanted`, offered to `found`; the work
// is bounded by the subtable's own size.
template <class Found>
void CharactersOf(const Bytes& f, const Subtable& s, const std::map<uint32_t, uint32_t>& wanted, Found found)
{
    if (s.format == 4) {
        uint32_t walked = 0;
        const uint32_t segments = f.U16(s.at + 6) / 2;
        const std::size_t ends = s.at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                          offsets = deltas + 2 * segments;
        for (uint32_t i = 0; i < segments; ++i) {
            const uint32_t first = f.U16(starts + 2 * i), last = f.U16(ends + 2 * i);
            const uint32_t delta = f.U16(deltas + 2 * i), rangeOffset = f.U16(offsets + 2 * i);
            if (last < first || first == 0xFFFF)
                continue;
            if (rangeOffset == 0) {
                // Without a glyph array the mapping can be solved backwards, one step for each
                // wanted glyph instead of one for each code: glyph 0x24 with delta 0xFFE3 gives
                // back code 0x41.
                for (const auto& [glyph, unused] : wanted) {
                    const uint32_t code = (glyph - delta) & 0xFFFF;
                    if (code >= first && code <= last)
                        found(glyph, code);
                }
                continue;
            }
            // The glyph array may hold its glyphs in any order, so the codes have to be tried one
            // by one. Once the budget is spent these walks stop, while segments without an array
            // are still answered.
            for (uint32_t code = first; code <= last && walked < kMaxWalkedCodes; ++code, ++walked) {
                const std::size_t at = offsets + 2 * i + rangeOffset + 2 * (code - first);
                if (!f.Has(at, 2))
                    break;
                const uint32_t glyph = f.U16(at);
                if (glyph != 0 && wanted.count((glyph + delta) & 0xFFFF))
                    found((glyph + delta) & 0xFFFF, code);
            }
        }
    } else if (s.format == 12) {
        const uint32_t groups = std::min(f.U32(s.at + 12), kMaxGroups);
        for (uint32_t i = 0; i < groups && f.Has(s.at + 16 + 12 * static_cast<std::size_t>(i), 12); ++i) {
            const std::size_t g = s.at + 16 + 12 * static_cast<std::size_t>(i);
            const uint32_t first = f.U32(g), last = f.U32(g + 4), glyph = f.U32(g + 8);
            // The upper limit also keeps later code right: a character above 0x10FFFF has no
            // surrogate pair.
            if (last < first || last > 0x10FFFF)
                continue;
            // Comparing distances from the group's start avoids adding to a glyph number that may
            // be near the 32-bit limit. Wanted glyph 503 in a group from 0x1F600 and glyph 500
            // gives 0x1F603.
            for (const auto& [wantedGlyph, unused] : wanted)
                if (wantedGlyph >= glyph && wantedGlyph - glyph <= last - first)
                    found(wantedGlyph, first + (wantedGlyph - glyph));
        }
    } else if (s.format == 0 || s.format == 6) {
        const uint32_t first = s.format == 0 ? 0 : f.U16(s.at + 6);
        const uint32_t count = s.format == 0 ? 256 : f.U16(s.at + 8);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t glyph = GlyphOf(f, s, first + i);
            if (glyph != 0 && wanted.count(glyph))
                found(glyph, first + i);
        }
    }
}

// Characters here have no agreed meaning, so the caller ranks them below others and does not use
// them as text.
bool PrivateUse(uint32_t c)
{
    return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

// The glyph names of a post table of format 2, by glyph; empty where it names none.
std::vector<std::string> PostNames(const Bytes& f, const Table& post)
{
    std::vector<std::string> names;
    // The 34 bytes are the 32-byte header and the glyph count, the least needed before the index
    // array.
    if (post.length < 34 || f.U32(post.offset) != 0x00020000)
        return names;
    const uint32_t glyphs = f.U16(post.offset + 32);
    const std::size_t indices = post.offset + 34;
    std::vector<std::string> own;
    // The font's own names follow the index array, each with a length byte in front. They are
    // gathered first because glyphs refer to them by position; an empty name is kept too, or the
    // later ones would shift.
    for (std::size_t at = indices + 2 * static_cast<std::size_t>(glyphs); at < post.offset + post.length;) {
        const std::size_t length = static_cast<unsigned char>(f.View(at, 1).empty() ? 0 : f.View(at, 1)[0]);
        if (!f.Has(at + 1, length))
            break;
        own.emplace_back(f.View(at + 1, length));
        at += 1 + length;
    }
    names.resize(glyphs);
    for (uint32_t g = 0; g < glyphs; ++g) {
        // Numbers from 258 on count into the font's own names: 260 is the third. A number past the
        // last one leaves the glyph's name empty.
        const uint32_t index = f.U16(indices + 2 * g);
        if (index < 258)
            names[g] = kMacGlyphNames[index];
        else if (index - 258 < own.size())
            names[g] = own[index - 258];
    }
    return names;
}

} // namespace

CodeTexts TrueTypeCodeTexts(std::string_view program, GlyphListLookup glyphList)
{
    CodeTexts texts;
    const Bytes f(program);
    // In a collection only the first font is read; its offset stands at byte 12.
    std::size_t start = 0;
    if (f.View(0, 4) == "ttcf")
        start = f.U32(12);
    const uint32_t version = f.U32(start);
    if (version != 0x00010000 && f.View(start, 4) != "true")
        return texts;
    const std::optional<Table> cmap = FindTable(f, start, "cmap");
    if (!cmap)
        return texts;
    std::optional<Subtable> symbol, mac, unicode;
    int unicodeRank = 0;
    const uint32_t count = f.U16(cmap->offset + 2);
    for (uint32_t i = 0; i < count; ++i) {
        const std::size_t record = cmap->offset + 4 + 8 * static_cast<std::size_t>(i);
        if (!f.Has(record, 8))
            break;
        const uint32_t platformId = f.U16(record), encodingId = f.U16(record + 2);
        const std::size_t at = cmap->offset + f.U32(record + 4);
        if (!f.Has(at, 4))
            continue;
        const Subtable sub{f.U16(at), at};
        if (platformId == 3 && encodingId == 0 && !symbol)
            symbol = sub;
        else if (platformId == 1 && encodingId == 0 && !mac)
            mac = sub;
        // The fullest Unicode map: 3,10 before 3,1 before platform 0.
        const int rank = platformId == 3 && encodingId == 10 ? 3 : platformId == 3 && encodingId == 1 ? 2
                         : platformId == 0                                                       ? 1
                                                                                                 : 0;
        // Only formats that can be searched backwards here may take the place, so a higher-ranked
        // map of another format does not push out a usable one. Among equal ranks the first stays.
        if (rank > unicodeRank && (sub.format == 4 || sub.format == 12)) {
            unicode = sub;
            unicodeRank = rank;
        }
    }
    std::array<uint32_t, 256> glyphs{};
    std::map<uint32_t, uint32_t> wanted;  // glyph -> the best character found so far (0: none)
    for (uint32_t code = 0; code < 256; ++code) {
        uint32_t glyph = 0;
        // A symbol map may hold its codes as they are or shifted into the private use area: 0x41
        // is tried as 0x41, 0xF041, 0xF141 and 0xF241, and the first glyph found wins.
        if (symbol)
            for (const uint32_t base : {0u, 0xF000u, 0xF100u, 0xF200u})
                if ((glyph = GlyphOf(f, *symbol, base + code)) != 0)
                    break;
        // The fallback is made for each code separately, so one font can draw on both maps.
        if (glyph == 0 && mac)
            glyph = GlyphOf(f, *mac, code);
        glyphs[code] = glyph;
        if (glyph != 0)
            wanted.emplace(glyph, 0);
    }
    if (wanted.empty())
        return texts;
    if (unicode)
        CharactersOf(f, *unicode, wanted, [&](uint32_t glyph, uint32_t c) {
            // This runs while the map is being iterated, which works because only glyphs that are
            // already keys are offered: the value changes and nothing is inserted.
            uint32_t& best = wanted[glyph];
            // 0 already stands for "none found", and half a surrogate pair is not a character.
            if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
                return;
            // The choice does not depend on the order of the offers: an ordinary character beats a
            // private one, then the lower code wins. A glyph mapped from both U+0020 and U+00A0
            // becomes U+0020.
            if (best == 0 || (PrivateUse(best) && !PrivateUse(c)) || (PrivateUse(best) == PrivateUse(c) && c < best))
                best = c;
        });
    std::vector<std::string> names;
    if (const std::optional<Table> post = FindTable(f, start, "post"))
        names = PostNames(f, *post);
    for (uint32_t code = 0; code < 256; ++code) {
        const uint32_t glyph = glyphs[code];
        if (glyph == 0)
            continue;
        const uint32_t c = wanted[glyph];
        if (c != 0 && !PrivateUse(c)) {
            if (c < 0x10000) {
                texts[code] = std::u16string(1, static_cast<char16_t>(c));
            } else {
                // UTF-16 needs a pair above 0xFFFF: U+1F600 less 0x10000 is 0xF600, whose upper
                // bits 0x3D and lower ten bits 0x200 give D83D DE00.
                texts[code] += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                texts[code] += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            continue;
        }
        // Reached when the Unicode map gave no character or only a private one. The size test
        // covers fonts without a format 2 post table, where `names` is empty, and glyphs beyond
        // its count.
        if (glyph < names.size() && !names[glyph].empty())
            texts[code] = GlyphNameText(names[glyph], glyphList);
    }
    return texts;
}

} // namespace platform
