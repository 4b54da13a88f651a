/*
 * Turns the character codes of a PDF font into glyph names, widths and UTF-16 text. GetGlyphWidth
 * and CodeToUnicode each read one code from the front of a byte string and report the bytes it
 * took, so that a caller can step through the string: simple fonts take one byte, Type 0 fonts
 * what their CMap says. Text is sought from the most specific source to the least: the ToUnicode
 * map first, then CMap or CID texts for Type 0, or program texts, the glyph name and at last the
 * bare code for the others.
 */
#include "htmlengine/reader/fonts/GlyphNameTable.h"
#include "htmlengine/reader/fonts/PdfFont.h"
#include "platform/text/GlyphList.h"
#include "platform/text/GlyphNameText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace glean {

// A name set for this one code hides the base encoding's name. The result is null when neither
// names the code, and a pointer into differenceNames holds only until that entry is changed.
const char* CPdfFont::GlyphName(uint8_t code) const
{
    if (!differenceNames[code].empty()) return differenceNames[code].c_str();
    return baseNames[code];
}

// A width of 0.0 with nothing consumed means no code could be read; a loop over the string must
// handle that case or it will not advance.
double CPdfFont::GetGlyphWidth(const uint8_t* code, int32_t left, int32_t* consumed, bool scaled) const
{
    *consumed = 0;
    if (kind == kFontNotLoaded || kind == kFontOther || !code || left <= 0) return 0.0;
    if (kind == kFontType0) {
        if (!encodingCMap) return 0.0;
        int32_t length = 0;
        uint16_t cid = 0;
        if (!glean::CodeToCid(*encodingCMap, code, left, &length, &cid)) return 0.0;
        *consumed = length;
        return GetCodeWidth(cid, scaled);
    }
    *consumed = 1;
    return GetCodeWidth(code[0], scaled);
}

// Unscaled widths come back as stored, and there -1.0 marks a width not yet known. Scaled ones are
// fractions of the em: 500 gives 0.5, and an unknown width counts as a full em, 1.0.
double CPdfFont::GetCodeWidth(uint32_t code, bool scaled) const
{
    switch (kind) {
    case kFontType0: {
        // No CID width has been stored yet, so every CID is one em wide, and even the unscaled
        // answer is 1000 and not the -1.0 marker.
        if (cidWidths.empty()) return scaled ? 1.0 : 1000.0;
        double w = cidWidths[code & 0xFFFF];
        if (!scaled) return w;
        return w == -1.0 ? 1.0 : w * 0.001;
    }
    case kFontType1:
    case kFontTrueType: {
        double w = widths[code & 0xFF];
        if (!scaled) return w;
        return w == -1.0 ? 1.0 : w * 0.001;
    }
    case kFontType3: {
        double w = widths[code & 0xFF];
        if (!scaled) return w;
        // Type 3 widths are in the font's own glyph space, so its matrix replaces the fixed 0.001:
        // with a first element of 0.01, a width of 50 gives 0.5.
        return w == -1.0 ? 1000.0 * type3Matrix[0] : w * type3Matrix[0];
    }
    default: return 0.0;
    }
}

void CPdfFont::SetCodeWidth(uint32_t code, double width)
{
    if (kind == kFontType0) {
        // The table is made on the first store and filled with the unknown marker, so that the
        // other 65535 CIDs can still be measured later.
        if (cidWidths.empty()) cidWidths.assign(65536, -1.0);
        cidWidths[code & 0xFFFF] = width;
    } else {
        widths[code & 0xFF] = width;
    }
}

// Accepts names such as "C0065"; "C0000" fails, since atoi gives 0 both for zero and for text that
// is no number.
bool IsNumberedGlyphName(std::string_view name)
{
    return name.size() == 5 && name[0] == 'C' && std::atoi(std::string(name.substr(1)).c_str()) != 0;
}

bool CPdfFont::ReadsDingbatNames() const
{
    return encoding == kEncodingZapfDingbats || baseFontName.find("Dingbats") != std::string::npos;
}

// The Symbol list is asked first for a symbol face; a miss there falls through to the platform's
// lists, whose negative answer means an unknown name. The output is then 0 and the result false.
bool GlyphNameToUnicode(const char* name, bool symbolFace, uint16_t* unicode, bool dingbats)
{
    if (symbolFace && SymbolListTable().NameToCode(name, unicode)) return true;
    const int value = dingbats ? platform::GlyphListUnicode(name) : platform::TextGlyphListUnicode(name);
    *unicode = value < 0 ? 0 : static_cast<uint16_t>(value);
    return value >= 0;
}

// Packs the kept units to the front of the same buffer and returns their number: 0x41 0x0D 0x42
// becomes 0x41 0x42 and 2. Writing in place works because the write position never passes the read
// position. Besides the C0 controls and DEL it drops the five codes Windows-1252 leaves undefined.
int32_t FilterControlCodes(const std::string& faceName, char16_t* units, int32_t count)
{
    if (faceName.find("Wingdings") != std::string::npos) return count;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        char16_t u = units[i];
        if (u <= 0x1F || u == 0x7F || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D) continue;
        units[kept++] = u;
    }
    return kept;
}

// Returns 1 when the code is settled, 0 when it has no text and 2 when there is no buffer to write
// to. A 0 may come with consumed bytes, so a caller can still step over the code. The copies made
// here are bounded by kCMapUnitBufferSize, which the buffer must be able to hold.
int CPdfFont::CodeToUnicode(const uint8_t* code, int32_t left, int32_t* consumed, char16_t* out, int32_t* count) const
{
    *count = 0;
    *consumed = 0;
    if (kind == kFontNotLoaded || kind == kFontOther || !code || left <= 0) return 0;
    if (toUnicode && out) {
        int32_t length = kind == kFontType0 ? 0 : 1;
        if (glean::CodeToUnicode(*toUnicode, code, left, &length, out, count)) {
            *consumed = length;
            *count = FilterControlCodes(faceName, out, *count);
            if (*count > 0) return 1;
            // A simple font whose mapped text was nothing but control codes goes on to its glyph
            // names; a Type 0 font ends here, with its length already reported.
            if (kind == kFontType0) return 0;
        }
        *count = 0;
    }
    if (!out) return 2;
    char16_t unit = 0;
    if (kind == kFontType0) {
        if (encodingCMap && codesAreText) {
            const int32_t length = CodeLength(*encodingCMap, code, left);
            // Less than two bytes hold no UTF-16 unit, and a length beyond the input would make
            // the loop below read past its end.
            if (length < 2 || length > left) return 0;
            *consumed = length;
            int32_t n = 0;
            // The code's bytes are the text itself, as big-endian units: 0x04 0x11 becomes U+0411.
            for (int32_t i = 0; i + 1 < length && n < kCMapUnitBufferSize; i += 2)
                out[n++] = static_cast<char16_t>(code[i] << 8 | code[i + 1]);
            *count = FilterControlCodes(faceName, out, n);
            return *count > 0 ? 1 : 0;
        }
        if (encodingCMap) {
            int32_t length = 0;
            uint16_t cid = 0;
            if (!glean::CodeToCid(*encodingCMap, code, left, &length, &cid)) return 0;
            *consumed = length;
            // The CID stands in as the character unless a text is listed for it below.
            unit = cid;
            if (cidTexts && !(*cidTexts)[cid].empty()) {
                const std::u16string& text = (*cidTexts)[cid];
                const auto n = static_cast<int32_t>(std::min<std::size_t>(text.size(), kCMapUnitBufferSize));
                std::copy_n(text.begin(), n, out);
                *count = FilterControlCodes(faceName, out, n);
                return *count > 0 ? 1 : 0;
            }
        } else {
            // Without a CMap each code is two bytes, high byte first, so a lone last byte cannot
            // be read.
            if (left < 2) return 0;
            unit = static_cast<char16_t>(code[0] << 8 | code[1]);
            *consumed = 2;
        }
    } else {
        *consumed = 1;
        const char* name = GlyphName(code[0]);
        // A symbolic TrueType font's program knows its codes better than any standard encoding.
        if (kind == kFontTrueType && programTexts && differenceNames[code[0]].empty() && faceName != "Symbol" &&
            !(*programTexts)[code[0]].empty()) {
            const std::u16string& text = (*programTexts)[code[0]];
            *count = 0;
            for (char16_t u : text)
                if (*count < kCMapUnitBufferSize) out[(*count)++] = u;
            *count = FilterControlCodes(faceName, out, *count);
            return *count > 0 ? 1 : 0;
        }
        if (!name) {
            unit = code[0];
        } else if (std::strcmp(name, ".notdef") == 0) {
            // Settled with no text: the count stays 0, and the bare code is not used in its place.
            return 1;
        } else if (uint16_t value = 0;
                   // A Symbol font's names read as the characters they are, whatever encoding
                   // or program gives them: its private-use codes are no text.
                   GlyphNameToUnicode(name, false, &value, ReadsDingbatNames())) {
            unit = value;
        } else if (const std::u16string text = platform::GlyphNameText(
                       name, ReadsDingbatNames() ? &platform::GlyphListUnicode : &platform::TextGlyphListUnicode);
                   !text.empty()) {
            // A suffixed name ("summation.v1") or one that carries its code points ("uni0411").
            *count = 0;
            for (char16_t u : text)
                if (*count < kCMapUnitBufferSize) out[(*count)++] = u;
            *count = FilterControlCodes(faceName, out, *count);
            return *count > 0 ? 1 : 0;
        } else if (namesByNumber && IsNumberedGlyphName(name)) {
            // The name look-up above failed, and its variable is still in scope here: "C0065"
            // gives 65, the letter A.
            value = static_cast<uint16_t>(std::atoi(name + 1));
            unit = value;
        } else {
            unit = code[0];
        }
    }
    // All single-unit results leave through the filter, so a unit of 0 or another control code
    // ends as a count of 0 with its bytes still consumed.
    out[0] = unit;
    *count = FilterControlCodes(faceName, out, 1);
    return *count;
}

} // namespace glean
