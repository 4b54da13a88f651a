/*
 * Finds the glyph name of each character code by following offsets through a compact font program.
 * The header leads to the name, Top DICT and string INDEXes, which lie one after another; the
 * first Top DICT then places the charset, the encoding and the glyph programs. The charset turns a
 * glyph number into a string number, the encoding ties codes to glyph numbers, and nameOf joins
 * the two. Numbers outside the DICT are read through one CffBytes whose failure flag stays set, so
 * a bad read ends in no result.
 */
#include "engine/page/font/CffBuiltinEncoding.h"

#include <cstdint>
#include <vector>

namespace {

// The strings every compact font program may name by number without storing them.
constexpr int kCffStandardStringCount = 391;
// The position in the list is the string number (1 is space, 34 is A), so inserting or moving an
// entry would rename glyphs.
const char* const kCffStandardStrings[kCffStandardStringCount] = {
    ".notdef", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two",
    "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater",
    "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "exclamdown", "cent", "sterling",
    "fraction", "yen", "florin", "section", "currency", "quotesingle", "quotedblleft", "guillemotleft",
    "guilsinglleft", "guilsinglright", "fi", "fl", "endash", "dagger", "daggerdbl", "periodcentered", "paragraph",
    "bullet", "quotesinglbase", "quotedblbase", "quotedblright", "guillemotright", "ellipsis", "perthousand",
    "questiondown", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent", "dieresis", "ring",
    "cedilla", "hungarumlaut", "ogonek", "caron", "emdash", "AE", "ordfeminine", "Lslash", "Oslash", "OE",
    "ordmasculine", "ae", "dotlessi", "lslash", "oslash", "oe", "germandbls", "onesuperior", "logicalnot", "mu",
    "trademark", "Eth", "onehalf", "plusminus", "Thorn", "onequarter", "divide", "brokenbar", "degree", "thorn",
    "threequarters", "twosuperior", "registered", "minus", "eth", "multiply", "threesuperior", "copyright", "Aacute",
    "Acircumflex", "Adieresis", "Agrave", "Aring", "Atilde", "Ccedilla", "Eacute", "Ecircumflex", "Edieresis",
    "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave", "Ntilde", "Oacute", "Ocircumflex", "Odieresis",
    "Ograve", "Otilde", "Scaron", "Uacute", "Ucircumflex", "Udieresis", "Ugrave", "Yacute", "Ydieresis", "Zcaron",
    "aacute", "acircumflex", "adieresis", "agrave", "aring", "atilde", "ccedilla", "eacute", "ecircumflex",
    "edieresis", "egrave", "iacute", "icircumflex", "idieresis", "igrave", "ntilde", "oacute", "ocircumflex",
    "odieresis", "ograve", "otilde", "scaron", "uacute", "ucircumflex", "udieresis", "ugrave", "yacute", "ydieresis",
    "zcaron", "exclamsmall", "Hungarumlautsmall", "dollaroldstyle", "dollarsuperior", "ampersandsmall", "Acutesmall",
    "parenleftsuperior", "parenrightsuperior", "twodotenleader", "onedotenleader", "zerooldstyle", "oneoldstyle",
    "twooldstyle", "threeoldstyle", "fouroldstyle", "fiveoldstyle", "sixoldstyle", "sevenoldstyle", "eightoldstyle",
    "nineoldstyle", "commasuperior", "threequartersemdash", "periodsuperior", "questionsmall", "asuperior",
    "bsuperior", "centsuperior", "dsuperior", "esuperior", "isuperior", "lsuperior", "msuperior", "nsuperior",
    "osuperior", "rsuperior", "ssuperior", "tsuperior", "ff", "ffi", "ffl", "parenleftinferior",
    "parenrightinferior", "Circumflexsmall", "hyphensuperior", "Gravesmall", "Asmall", "Bsmall", "Csmall", "Dsmall",
    "Esmall", "Fsmall", "Gsmall", "Hsmall", "Ismall", "Jsmall", "Ksmall", "Lsmall", "Msmall", "Nsmall", "Osmall",
    "Psmall", "Qsmall", "Rsmall", "Ssmall", "Tsmall", "Usmall", "Vsmall", "Wsmall", "Xsmall", "Ysmall", "Zsmall",
    "colonmonetary", "onefitted", "rupiah", "Tildesmall", "exclamdownsmall", "centoldstyle", "Lslashsmall",
    "Scaronsmall", "Zcaronsmall", "Dieresissmall", "Brevesmall", "Caronsmall", "Dotaccentsmall", "Macronsmall",
    "figuredash", "hypheninferior", "Ogoneksmall", "Ringsmall", "Cedillasmall", "questiondownsmall", "oneeighth",
    "threeeighths", "fiveeighths", "seveneighths", "onethird", "twothirds", "zerosuperior", "foursuperior",
    "fivesuperior", "sixsuperior", "sevensuperior", "eightsuperior", "ninesuperior", "zeroinferior", "oneinferior",
    "twoinferior", "threeinferior", "fourinferior", "fiveinferior", "sixinferior", "seveninferior", "eightinferior",
    "nineinferior", "centinferior", "dollarinferior", "periodinferior", "commainferior", "Agravesmall",
    "Aacutesmall", "Acircumflexsmall", "Atildesmall", "Adieresissmall", "Aringsmall", "AEsmall", "Ccedillasmall",
    "Egravesmall", "Eacutesmall", "Ecircumflexsmall", "Edieresissmall", "Igravesmall", "Iacutesmall",
    "Icircumflexsmall", "Idieresissmall", "Ethsmall", "Ntildesmall", "Ogravesmall", "Oacutesmall",
    "Ocircumflexsmall", "Otildesmall", "Odieresissmall", "OEsmall", "Oslashsmall", "Ugravesmall", "Uacutesmall",
    "Ucircumflexsmall", "Udieresissmall", "Yacutesmall", "Thornsmall", "Ydieresissmall", "001.000", "001.001",
    "001.002", "001.003", "Black", "Bold", "Book", "Light", "Medium", "Regular", "Roman", "Semibold",
};

// Reads big-endian numbers within the program; a read past its end marks the reader failed and
// gives 0, so a damaged program is noticed once at the end.
class CffBytes {
public:
    // Keeps only a view, so the program's bytes must outlive the reader.
    explicit CffBytes(std::string_view data) : data_(data) {}

    uint32_t Number(std::size_t at, int size)
    {
        // `at` is compared with the size first, because the subtraction after it would wrap around
        // for a larger `at`.
        if (size < 1 || size > 4 || at > data_.size() || data_.size() - at < static_cast<std::size_t>(size)) {
            failed_ = true;
            return 0;
        }
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | static_cast<unsigned char>(data_[at + i]);
        return value;
    }
    unsigned Byte(std::size_t at) { return Number(at, 1); }
    unsigned Card16(std::size_t at) { return Number(at, 2); }
    bool Failed() const { return failed_; }
    std::size_t Size() const { return data_.size(); }
    // substr throws for a start past the end; callers pass positions that ReadCffIndex has
    // checked.
    std::string_view Slice(std::size_t at, std::size_t length) const { return data_.substr(at, length); }

private:
    std::string_view data_;
    bool failed_ = false;
};

// An INDEX: a count, then count + 1 offsets counted from the byte before its data.
struct CffIndex {
    // Empty for an INDEX without entries; otherwise one longer than the entry count, so that entry
    // k runs from offsets[k] up to offsets[k + 1].
    std::vector<uint32_t> offsets;
    std::size_t data = 0;  // where offset 1 points
    std::size_t end = 0;
    std::size_t Count() const { return offsets.empty() ? 0 : offsets.size() - 1; }
};

// On success `index.end` is the first byte after the INDEX, which is where a following one starts.
// After false, `index` may be partly filled and must not be used.
bool ReadCffIndex(CffBytes& bytes, std::size_t at, CffIndex& index)
{
    const unsigned count = bytes.Card16(at);
    if (bytes.Failed())
        return false;
    // An empty INDEX is its two count bytes alone, with no offset size and no offsets.
    if (count == 0) {
        index.end = at + 2;
        return true;
    }
    const int offSize = static_cast<int>(bytes.Byte(at + 2));
    if (bytes.Failed() || offSize < 1 || offSize > 4)
        return false;
    const std::size_t offsetsAt = at + 3;
    // Refuses a count whose offsets the program could not hold before memory is set aside for
    // them.
    if ((static_cast<std::size_t>(count) + 1) * offSize > bytes.Size())
        return false;
    index.offsets.resize(count + 1);
    for (unsigned i = 0; i <= count; ++i) {
        index.offsets[i] = bytes.Number(offsetsAt + static_cast<std::size_t>(i) * offSize, offSize);
        // Offsets must not fall, because entry lengths are taken as unsigned differences and would
        // wrap around.
        if (bytes.Failed() || index.offsets[i] < 1 || (i > 0 && index.offsets[i] < index.offsets[i - 1]))
            return false;
    }
    // With `at` 4, count 2 and one-byte offsets, the offsets lie at 7 to 9 and `data` is 9, so
    // offset 1 lands on byte 10. Offsets 1, 5, 8 then give entries at 10 to 13 and 14 to 16, and
    // `end` is 17.
    index.data = offsetsAt + (static_cast<std::size_t>(count) + 1) * offSize - 1;
    index.end = index.data + index.offsets[count];
    return index.end <= bytes.Size();
}

// The operands of the Top DICT that place the encoding; false for a DICT that does not parse.
struct CffTopDict {
    // Charset and encoding start at 0, the predefined ones that hold when the DICT leaves the
    // operator out. The glyph programs have no such default, so -1 stays behind for the caller to
    // reject.
    long charset = 0;
    long encoding = 0;
    long charStrings = -1;
    bool cidKeyed = false;
};

bool ReadCffTopDict(std::string_view dict, CffTopDict& top)
{
    // Only the latest operand is kept: the three offsets wanted here are single operands, and the
    // CID mark needs none of its values.
    long operand = 0;
    for (std::size_t i = 0; i < dict.size();) {
        const unsigned b0 = static_cast<unsigned char>(dict[i]);
        auto at = [&](std::size_t k) { return static_cast<unsigned char>(dict[i + k]); };
        if (b0 <= 21) {
            int op = static_cast<int>(b0);
            if (b0 == 12) {
                if (i + 1 >= dict.size())
                    return false;
                // A two-byte operator becomes 1200 plus its second byte, clear of the one-byte
                // operators: 12 30 is 1230, which marks a CID-keyed font.
                op = 1200 + at(1);
                ++i;
            }
            ++i;
            if (op == 15)
                top.charset = operand;
            else if (op == 16)
                top.encoding = operand;
            else if (op == 17)
                top.charStrings = operand;
            else if (op == 1230)
                top.cidKeyed = true;
        } else if (b0 == 28) {
            if (dict.size() - i < 3)
                return false;
            // The cast brings back the sign: FF FF is -1, not 65535.
            operand = static_cast<int16_t>((at(1) << 8) | at(2));
            i += 3;
        } else if (b0 == 29) {
            if (dict.size() - i < 5)
                return false;
            operand = static_cast<int32_t>((uint32_t(at(1)) << 24) | (at(2) << 16) | (at(3) << 8) | at(4));
            i += 5;
        } else if (b0 == 30) {
            // A real number: nibbles up to the one of value 15; no offset is real.
            operand = 0;
            // The bytes 1E 0A 5F hold 0.5: the scan passes 0A and stops at 5F for its low nibble,
            // and the step after the loop moves beyond that byte.
            for (++i; i < dict.size(); ++i)
                if ((at(0) & 0x0F) == 0x0F || (at(0) >> 4) == 0x0F)
                    break;
            ++i;
        } else if (b0 >= 32 && b0 <= 246) {
            // One byte covers -107 to 107: 139 is 0 and 239 is 100.
            operand = static_cast<long>(b0) - 139;
            ++i;
        } else if (b0 >= 247 && b0 <= 254) {
            if (i + 1 >= dict.size())
                return false;
            const long high = b0 <= 250 ? b0 - 247 : b0 - 251;
            // The 108 carries on where the one-byte form ends. 250 124 gives 3 * 256 + 124 + 108 =
            // 1000, and 254 124 gives -1000.
            const long value = high * 256 + at(1) + 108;
            operand = b0 <= 250 ? value : -value;
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Type1GlyphNames> ParseCffBuiltinEncoding(std::string_view program)
{
    CffBytes bytes(program);
    // Byte 2 holds the header's length, and the first INDEX starts right after the header.
    const unsigned headerSize = bytes.Byte(2);
    CffIndex names, topDicts, strings, charStrings;
    if (bytes.Failed() || !ReadCffIndex(bytes, headerSize, names) || !ReadCffIndex(bytes, names.end, topDicts) ||
        topDicts.Count() == 0 || !ReadCffIndex(bytes, topDicts.end, strings))
        return std::nullopt;
    CffTopDict top;
    const std::string_view dict = bytes.Slice(topDicts.data + topDicts.offsets[0],
                                              topDicts.offsets[1] - topDicts.offsets[0]);
    // Offsets 0 and 1 choose the standard and expert encodings, which name no glyphs of their own.
    if (!ReadCffTopDict(dict, top) || top.cidKeyed || top.encoding <= 1 || top.charStrings <= 0 ||
        !ReadCffIndex(bytes, static_cast<std::size_t>(top.charStrings), charStrings) || charStrings.Count() == 0)
        return std::nullopt;

    // The string of each glyph; glyph 0 is .notdef.
    const std::size_t glyphs = charStrings.Count();
    // A glyph the charset does not reach keeps 0, for which nameOf gives an empty name.
    std::vector<unsigned> sids(glyphs, 0);
    // In predefined charset 0 the glyph number is the string number, up to 228. The predefined
    // charsets 1 and 2 have no table here and give no names.
    if (top.charset == 0) {
        for (std::size_t gid = 1; gid < glyphs && gid < 229; ++gid)
            sids[gid] = static_cast<unsigned>(gid);
    } else if (top.charset > 2) {
        std::size_t at = static_cast<std::size_t>(top.charset);
        const unsigned format = bytes.Byte(at++);
        if (format == 0) {
            for (std::size_t gid = 1; gid < glyphs && !bytes.Failed(); ++gid, at += 2)
                sids[gid] = bytes.Card16(at);
        } else if (format == 1 || format == 2) {
            for (std::size_t gid = 1; gid < glyphs && !bytes.Failed();) {
                const unsigned first = bytes.Card16(at);
                const unsigned left = format == 1 ? bytes.Byte(at + 2) : bytes.Card16(at + 2);
                at += format == 1 ? 3 : 4;
                // `left` counts the glyphs after the first: first 34 with left 2 gives three
                // glyphs the strings 34, 35 and 36 (A, B, C). A range thus covers at least one
                // glyph, so the outer loop always ends.
                for (unsigned k = 0; k <= left && gid < glyphs; ++k)
                    sids[gid++] = first + k;
            }
        } else {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }

    auto nameOf = [&](unsigned sid) -> std::string {
        if (sid < kCffStandardStringCount)
            return sid == 0 ? std::string() : kCffStandardStrings[sid];
        // Numbers from 391 on index the program's own strings: 391 is its first, 393 its third.
        const std::size_t k = sid - kCffStandardStringCount;
        if (k >= strings.Count())
            return {};
        const std::string_view text =
            bytes.Slice(strings.data + strings.offsets[k], strings.offsets[k + 1] - strings.offsets[k]);
        // A name has to fit a 32-byte field with its terminator. A longer one is dropped whole,
        // since a cut name would be a different name.
        return text.size() < 32 ? std::string(text) : std::string();
    };
    Type1GlyphNames result;
    std::size_t at = static_cast<std::size_t>(top.encoding);
    const unsigned format = bytes.Byte(at++);
    if ((format & 0x7F) == 0) {
        const unsigned codes = bytes.Byte(at++);
        // The codes are listed in glyph order from glyph 1, as .notdef takes no code; codes beyond
        // the last glyph are read but not used.
        for (unsigned i = 0; i < codes && !bytes.Failed(); ++i) {
            const unsigned code = bytes.Byte(at++);
            if (i + 1 < glyphs)
                result[code & 0xFF] = nameOf(sids[i + 1]);
        }
    } else if ((format & 0x7F) == 1) {
        const unsigned ranges = bytes.Byte(at++);
        std::size_t gid = 1;
        for (unsigned r = 0; r < ranges && !bytes.Failed(); ++r, at += 2) {
            const unsigned first = bytes.Byte(at);
            const unsigned left = bytes.Byte(at + 1);
            // First 65 with left 2 gives codes 65, 66 and 67 the next three glyphs. `gid` moves on
            // even for a code above 255, so that later ranges stay in step.
            for (unsigned k = 0; k <= left; ++k, ++gid)
                if (first + k < 256 && gid < glyphs)
                    result[first + k] = nameOf(sids[gid]);
        }
    } else {
        return std::nullopt;
    }
    // The high bit announces extra codes after the main table, three bytes each: a code and a
    // string number, with no glyph number between. They come last and so replace a name the main
    // table gave the same code.
    if (format & 0x80) {
        const unsigned supplements = bytes.Byte(at++);
        for (unsigned i = 0; i < supplements && !bytes.Failed(); ++i, at += 3)
            result[bytes.Byte(at)] = nameOf(bytes.Card16(at + 1));
    }
    // Failed reads gave 0 and may have put names on wrong codes, so the whole result is dropped.
    if (bytes.Failed())
        return std::nullopt;
    return result;
}
