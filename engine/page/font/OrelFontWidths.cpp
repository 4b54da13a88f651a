// OrelFont's widths and encoding choice: what a simple font's summary needs.
#include "engine/page/font/OrelFont.h"

#include "engine/page/failure/PageFailure.h"
#include "engine/page/font/StandardFonts.h"
#include "engine/page/geometry/NumberCuts.h"
#include "engine/reader/CosInterface.h"
#include "platform/fonts/StandardGlyphWidths.h"

#include <cmath>
#include <optional>
#include <limits>

namespace {


int EncodingOfName(const std::string& name)
{
    if (name == "MacRomanEncoding")
        return kEncodingMacRoman;
    if (name == "MacExpertEncoding")
        return kEncodingMacExpert;
    if (name == "WinAnsiEncoding")
        return kEncodingWinAnsi;
    if (name == "StandardEncoding")
        return kEncodingStandard;
    return 6;
}

} // namespace

void OrelFont::ReadWidths(int widths[256], std::bitset<256>* lacked) const
{
    // Widths that cannot be read are left out alone: the standard widths stand in.
    bool hasWidths = false;
    if (SpoilsOnlyItself([&] { hasWidths = CosDictHasKey(fontDict, "Widths"); }) && hasWidths &&
        SpoilsOnlyItself([&] { ReadWidthsArray(widths); }))
        return;
    if (subtype == "Type0") {
        for (int c = 0; c < 256; ++c) {
            auto entry = cidInfoMap.find(c);
            widths[c] = entry != cidInfoMap.end() ? entry->second.width : defaultWidth;
        }
        return;
    }
    const StandardFontWidthRow* row = FindStandardFontWidths(MapToStandardFontName(baseFont));
    if (!row)
        row = FindStandardFontWidths("Helvetica");
    for (int c = 0; c < 256; ++c)
        widths[c] = row ? row->width[c] : 0;
    SpoilsOnlyItself([&] { ReadDifferencesWidths(widths, lacked); });
}

void OrelFont::ReadDifferencesWidths(int widths[256], std::bitset<256>* lacked) const
{
    // A viewer shows a standard font it does not find embedded with the font's own glyphs:
    // a glyph that the Differences name and the font lacks takes no room.
    if (!platform::HasStandardGlyphWidths(baseFont) || !HasEncodingDifferences(fontDict))
        return;
    if (HasFontDescriptor())
        for (const char* key : {"FontFile", "FontFile2", "FontFile3"})
            if (CosDictHasKey(FontDescriptor(), key))
                return;
    CosObjRef differences = CosDictValue(CosDictValue(fontDict, "Encoding"), "Differences");
    if (CosGetType(differences) != kCosTypeArray)
        return;
    const int count = CosArrayGetCount(differences);
    long long code = -1;
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, differences, i);
        const int type = CosGetType(element);
        if (type == kCosTypeInteger) {
            code = CosGetInt(element);
        } else if (type == kCosTypeName) {
            if (code >= 0 && code < 256) {
                std::string name;
                CosGetName(name, element);
                const std::optional<int> width = platform::StandardGlyphWidth(baseFont, name);
                widths[code] = width.value_or(0);
                if (lacked)
                    lacked->set(static_cast<std::size_t>(code), !width);
            }
            if (code >= 0)
                ++code;
        }
    }
}

void OrelFont::ReadWidthsArray(int widths[256]) const
{
    CosObjRef firstChar = CosDictValue(fontDict, "FirstChar");
    CosObjRef lastChar = CosDictValue(fontDict, "LastChar");
    if (CosGetType(firstChar) != kCosTypeInteger || CosGetType(lastChar) != kCosTypeInteger)
        throw InvalidFont();
    const long long first = CosGetInt(firstChar);
    const long long last = CosGetInt(lastChar);
    int missingWidth = 0;
    if (subtype != "Type3" && CosDictHasKey(fontDict, "FontDescriptor")) {
        CosObjRef descriptor = CosDictValue(fontDict, "FontDescriptor");
        if (CosGetType(descriptor) != kCosTypeDict)
            throw InvalidFont();
        CosObjRef missing = CosDictValue(descriptor, "MissingWidth");
        if (CosGetType(missing) == kCosTypeInteger)
            missingWidth = CosGetInt(missing);
    }
    double scale = 1.0;
    if (subtype == "Type3") {
        CosObjRef matrix = CosDictValue(fontDict, "FontMatrix");
        if (CosGetType(matrix) != kCosTypeArray)
            throw InvalidFont();
        CosObjRef a;
        CosArrayGet(a, matrix, 0);
        const int type = CosGetType(a);
        if (type == kCosTypeInteger)
            scale = CosGetInt(a);
        else if (type == kCosTypeReal)
            scale = static_cast<float>(CosGetNumber(a));
        else
            throw InvalidFont();
    }
    CosObjRef array = CosDictValue(fontDict, "Widths");
    if (CosGetType(array) != kCosTypeArray)
        throw InvalidFont();
    const long long n = CosArrayGetCount(array);
    for (int c = 0; c < 256; ++c) {
        if (c < first || c > last || c - first >= n) {
            widths[c] = missingWidth;
            continue;
        }
        CosObjRef element;
        CosArrayGet(element, array, static_cast<int>(c - first));
        double value;
        const int type = CosGetType(element);
        if (type == kCosTypeInteger)
            value = CosGetInt(element);
        else if (type == kCosTypeReal)
            value = CosGetNumber(element);
        else
            throw InvalidFont();
        widths[c] = CutToInt(value * scale + 0.5);
    }
}

int OrelFont::SelectEncoding() const
{
    CosObjRef encoding = CosDictValue(fontDict, "Encoding");
    int result = 6;
    const int type = CosGetType(encoding);
    if (type == kCosTypeDict) {
        CosObjRef base = CosDictValue(encoding, "BaseEncoding");
        if (CosGetType(base) == kCosTypeName) {
            std::string name;
            CosGetName(name, base);
            result = EncodingOfName(name);
        } else {
            result = kEncodingDictionary;
        }
    } else if (type == kCosTypeName) {
        std::string name;
        CosGetName(name, encoding);
        result = EncodingOfName(name);
    }
    if (result != 6)
        return result;
    if (IsStandardFontName(baseFont))
        result = (baseFont == "Symbol" || baseFont == "ZapfDingbats") ? kEncodingBuiltIn : kEncodingStandard;
    if (baseFont == "Wingdings")
        return kEncodingBuiltIn;
    if (result == 6)
        result = subtype == "TrueType" ? kEncodingMacRoman : kEncodingStandard;
    return result;
}

OrelRect OrelFont::GetFontBBox() const
{
    CosObjRef box = CosDictValue(fontDict, "FontBBox");
    if (CosGetType(box) != kCosTypeArray || CosArrayGetCount(box) != 4)
        return OrelRect();
    double e[4];
    for (int i = 0; i < 4; ++i) {
        CosObjRef element;
        CosArrayGet(element, box, i);
        const int type = CosGetType(element);
        if (type != kCosTypeInteger && type != kCosTypeReal)
            return OrelRect();
        e[i] = CosGetNumber(element);
    }
    return OrelRect(e[0], e[3], e[2], e[1]);
}

OrelMatrix OrelFont::GetFontMatrix() const
{
    CosObjRef matrix = CosDictValue(fontDict, "FontMatrix");
    if (CosGetType(matrix) != kCosTypeArray || CosArrayGetCount(matrix) != 6)
        return OrelMatrix();
    double e[6];
    for (int i = 0; i < 6; ++i) {
        CosObjRef element;
        CosArrayGet(element, matrix, i);
        const int type = CosGetType(element);
        if (type != kCosTypeInteger && type != kCosTypeReal)
            return OrelMatrix();
        e[i] = CosGetNumber(element);
    }
    return OrelMatrix(e[0], e[1], e[2], e[3], e[4], e[5]);
}
