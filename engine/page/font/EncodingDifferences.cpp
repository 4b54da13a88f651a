/*
 * Fills a font's 256 glyph names, first from a base table or the embedded program's own encoding,
 * then from the Differences array on top. A name such as G41 may stand for a number instead of a
 * glyph; whether an array is read that way, and in which radix, is settled once for the whole
 * array, and the number then indexes the base table. GetProducerPlatform stands apart and guesses
 * a platform from the document's Producer string.
 */
#include "engine/page/font/EncodingDifferences.h"

#include "engine/page/font/EncodingGlyphNames.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"
#include "platform/lex/PdfChars.h"
#include "platform/text/GlyphNameText.h"

#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

namespace {

void CopyName(char (&target)[32], const char* name)
{
    // Names are cut at 31 characters; strncpy writes no terminator for one that long, so the last
    // byte is set separately.
    std::strncpy(target, name, sizeof target - 1);
    target[sizeof target - 1] = '\0';
}

bool IsDecimal(char c)
{
    return c >= '0' && c <= '9';
}

// Where the number of a numbered glyph name starts; 0 when the name is not one.
std::size_t NumberStart(const std::string& name)
{
    // G41 gives 1 and MT123 gives 2. A C name skips its second character as well, so C0065 leaves
    // 065. At least one character remains after the start.
    const std::size_t n = name.size();
    if (!name.empty() && name[0] == 'G' && n >= 2 && n <= 5)
        return 1;
    if (n >= 3 && ((name.rfind("MT", 0) == 0 && n <= 6) || (name[0] == 'C' && n <= 5)))
        return 2;
    return 0;
}

bool IsNumberedName(std::string_view name)
{
    return NumberStart(std::string(name)) != 0;
}

bool InGlyphTables(std::string_view name)
{
    return FindGlyphTable(std::string(name).c_str()) >= 0;
}

// A name the tables or the decoder know stands for its glyph even where it looks numbered
// ("Gamma", "Gdot").
bool HasMeaning(const std::string& name, GlyphNameToUnicodeFunction glyphNameToUnicode)
{
    return InGlyphTables(name) || !platform::GlyphNameText(name, glyphNameToUnicode).empty();
}

// The glyph names of the table the Encoding dictionary names as its base; null for none.
const char* const* BaseEncodingNames(CosObjRef fontDict)
{
    CosObjRef base = CosDictValue(CosDictValue(fontDict, "Encoding"), "BaseEncoding");
    if (CosGetType(base) != kCosTypeName)
        return nullptr;
    std::string name;
    CosGetName(name, base);
    if (name == "MacRomanEncoding")
        return kMacRomanEncodingNames;
    if (name == "WinAnsiEncoding")
        return kWinAnsiEncodingNames;
    if (name == "StandardEncoding")
        return kStandardEncodingNames;
    return nullptr;
}

} // namespace

int GetProducerPlatform(CosDocRef document)
{
    try {
        CosObjRef info;
        CosDocGetInfo(info, document);
        if (CosGetType(info) != kCosTypeDict)
            return 0;
        int length = 0;
        char* text = CosGetString(CosDictValue(info, "Producer"), &length);
        if (!text)
            return 0;
        std::string producer(text, static_cast<std::size_t>(length > 0 ? length : 0));
        delete[] text;
        if (producer.size() > 256)
            producer.resize(256);
        static const struct {
            const char* word;
            int platform;
        } kWords[] = {{"Macintosh", 2}, {"PowerPC", 2}, {"Solaris", 3}, {"Windows", 1}};
        // The first match in table order wins, so a Producer with both Macintosh and Windows gives
        // 2.
        for (const auto& entry : kWords)
            if (producer.find(entry.word) != std::string::npos)
                return entry.platform;
        return 0;
    } catch (...) {
        // Whatever spoils the Info dictionary only loses the platform guess.
        return 0;
    }
}

// Answers 16 or 10 for a settled radix, 0 when the digits leave it open and -1 for no usable
// number. The non-decimal character nearest the end decides: 4A gives 16, 4z gives -1. With
// decimal digits only, 065 gives 10, 41 gives 0 and 300 gives -1.
int ClassifyGlyphNumber(const std::string& digits)
{
    for (std::size_t i = digits.size(); i-- > 0;) {
        const char c = digits[i];
        if (!IsDecimal(c)) {
            return tide::lex::IsHexDigit(static_cast<unsigned char>(c)) ? 16 : -1;
        }
    }
    if (digits.size() < 3) {
        // Two digits cannot tell decimal from hexadecimal, unless the value is too large.
        int value = 0;
        for (char c : digits)
            value = value * 10 + (c - '0');
        return value >= 256 ? -1 : 0;
    }
    long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Testing after each digit ends a long string before the value can overflow.
        if (value >= 256)
            return -1;
    }
    return 10;
}

int DetectGlyphNumberRadix(CosObjRef differences, GlyphNameToUnicodeFunction glyphNameToUnicode)
{
    const int count = CosArrayGetCount(differences);
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, differences, i);
        if (CosGetType(element) != kCosTypeName)
            continue;
        std::string name;
        CosGetName(name, element);
        if (HasMeaning(name, glyphNameToUnicode))
            continue;
        const std::size_t n = name.size();
        std::size_t start = 0;
        if (!name.empty() && name[0] == 'G' && n >= 2 && n <= 5)
            start = 1;
        else if (name.rfind("MT", 0) == 0 && n >= 3 && n <= 6)
            start = 2;
        else if (!name.empty() && name[0] == 'C' && n >= 2 && n <= 5)
            start = 2;
        else
            continue;
        const int radix = ClassifyGlyphNumber(name.substr(start));
        // The first name that settles the radix does so for the whole array; 0 and -1 both pass to
        // the next name. G41 leaves it open, but a later G4A gives 16, and G41 then means 65.
        if (radix > 0)
            return radix;
    }
    return 0;
}

// Reads digits up to the first one the radix lacks: G4A from 1 is 74 in radix 16 and 4 in radix
// 10. No digit at the start gives -1, and as radix 0 accepts no digit, an array with an open radix
// yields no numbers.
int ParseGlyphNumber(const std::string& name, std::size_t start, int radix)
{
    if (name.empty())
        return -1;
    if (start >= name.size())
        return 0;
    long value = 0;
    for (std::size_t i = start; i < name.size(); ++i) {
        const char c = name[i];
        int digit = tide::lex::HexDigitValue(static_cast<unsigned char>(c));
        if (digit >= radix)
            digit = -1;
        if (digit < 0) {
            if (i == start)
                return -1;
            break;
        }
        // Names are at most six characters long, so the value stays small.
        value = value * radix + digit;
    }
    return static_cast<int>(value);
}

void ApplyEncodingDifferences(FontTextInfo& info, CosObjRef fontDict, GlyphNameToUnicodeFunction glyphNameToUnicode,
                              const Type1GlyphNames* builtin)
{
    // The codes the array leaves alone keep the glyphs of the table the dictionary names; with
    // none named, those the embedded program's own encoding gives them.
    const char* const* base = BaseEncodingNames(fontDict);
    // A base the dictionary names goes before the program's encoding, and Symbol and ZapfDingbats
    // go by their own tables whatever else is given.
    const bool fromProgram = !base && builtin && !info.isSymbol && !info.isZapfDingbats;
    if (info.isSymbol)
        base = kSymbolEncodingNames;
    else if (info.isZapfDingbats)
        base = kZapfDingbatsEncodingNames;
    else if (!base)
        base = info.producerPlatform == 2 && info.encodingCode != kEncodingWinAnsi ? kMacRomanEncodingNames
                                                                                   : kWinAnsiEncodingNames;
    // Every code gets its name before Differences is looked at, so the early return below leaves a
    // full table. A code the program does not name falls back to the base table.
    for (int code = 0; code < 256; ++code) {
        const std::string* own = fromProgram ? &(*builtin)[static_cast<std::size_t>(code)] : nullptr;
        CopyName(info.glyphNames[code], own && !own->empty() ? own->c_str() : base[code]);
    }

    CosObjRef differences = CosDictValue(CosDictValue(fontDict, "Encoding"), "Differences");
    if (CosGetType(differences) != kCosTypeArray)
        return;
    const int count = CosArrayGetCount(differences);
    // The names are gathered before any is applied, because the test for numbered names judges
    // them together.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, differences, i);
        if (CosGetType(element) == kCosTypeName)
            CosGetName(names.emplace_back(), element);
    }
    const bool byNumber = platform::ReadsGlyphNamesByNumber(names, glyphNameToUnicode, &IsNumberedName, &InGlyphTables);
    const int radix = byNumber ? DetectGlyphNumberRadix(differences, glyphNameToUnicode) : 0;
    long code = 0;
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, differences, i);
        const int type = CosGetType(element);
        if (type == kCosTypeInteger) {
            code = CosGetInt(element);
            continue;
        }
        if (type != kCosTypeName)
            continue;
        std::string name;
        CosGetName(name, element);
        if (code >= 0 && code <= 255) {
            const bool meaning = InGlyphTables(name) ||
                                 (glyphNameToUnicode && !platform::GlyphNameText(name, glyphNameToUnicode).empty());
            const std::size_t start = byNumber && !HasMeaning(name, glyphNameToUnicode) ? NumberStart(name) : 0;
            const int index = start ? ParseGlyphNumber(name, start, radix) : -1;
            if (index >= 0 && index <= 255) {
                // The number indexes the base table even where the program's encoding filled the
                // names: G41 in radix 16 over WinAnsi is index 65, A.
                CopyName(info.glyphNames[code], base[index]);
            } else if (meaning) {
                CopyName(info.glyphNames[code], name.c_str());
            }
        }
        // The code moves on even when a name was not used. With 65 followed by A, an unknown name
        // and C, C still lands on 67, and 66 keeps the glyph it had.
        if (++code > 255)
            break;
    }
}
