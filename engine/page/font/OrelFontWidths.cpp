// OrelFont's widths and encoding choice: what a simple font's summary needs.
#include "engine/page/font/OrelFont.h"

#include "engine/page/failure/PageFailure.h"
#include "engine/page/font/StandardFonts.h"
#include "engine/page/font/Type3GlyphBoxes.h"
#include "engine/page/geometry/NumberCuts.h"
#include "engine/reader/CosInterface.h"
#include "platform/fonts/StandardGlyphWidths.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>

namespace {


// The result 6 is no FontEncoding value: it tells SelectEncoding that the name settles nothing and
// the font itself must decide. The match is exact and case-sensitive.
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
    // ReadWidthsArray may throw after filling part of the array. That does no harm, since both
    // ways below write all 256 entries again. When the Widths are read, `lacked` stays as the
    // caller passed it.
    if (SpoilsOnlyItself([&] { hasWidths = CosDictHasKey(fontDict, "Widths"); }) && hasWidths &&
        SpoilsOnlyItself([&] { ReadWidthsArray(widths); }))
        return;
    // The index is taken as a CID here, not as a character code; a CID without an entry gets the
    // default width.
    if (subtype == "Type0") {
        for (int c = 0; c < 256; ++c) {
            auto entry = cidInfoMap.find(c);
            widths[c] = entry != cidInfoMap.end() ? entry->second.width : defaultWidth;
        }
        return;
    }
    // The mapping lets a name such as Arial find its standard row; a font of an unrelated name
    // takes Helvetica's widths.
    const StandardFontWidthRow* row = FindStandardFontWidths(MapToStandardFontName(baseFont));
    if (!row)
        row = FindStandardFontWidths("Helvetica");
    for (int c = 0; c < 256; ++c)
        widths[c] = row ? row->width[c] : 0;
    // Must follow the loop above, as it overwrites only the codes that the Differences name. If it
    // fails midway, the remaining codes keep their standard widths.
    SpoilsOnlyItself([&] { ReadDifferencesWidths(widths, lacked); });
}

void OrelFont::ReadDifferencesWidths(int widths[256], std::bitset<256>* lacked) const
{
    // A viewer shows a standard font it does not find embedded with the font's own glyphs:
    // a glyph that the Differences name and the font lacks takes no room.
    if (!platform::HasStandardGlyphWidths(baseFont) || !HasEncodingDifferences(fontDict))
        return;
    // Any one of the three keys means an embedded font program, whose own glyphs are shown, so the
    // standard widths must not be forced on it.
    if (HasFontDescriptor())
        for (const char* key : {"FontFile", "FontFile2", "FontFile3"})
            if (CosDictHasKey(FontDescriptor(), key))
                return;
    CosObjRef differences = CosDictValue(CosDictValue(fontDict, "Encoding"), "Differences");
    if (CosGetType(differences) != kCosTypeArray)
        return;
    const int count = CosArrayGetCount(differences);
    // A number sets the code and each name after it takes the next one: [65 /A /B 200 /C] gives
    // 65, 66 and 200. Names before the first number find -1 and are skipped. The wide type lets
    // the count run past the largest int without overflow.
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
                // Writes the bit either way, so when a code is named twice the last name decides
                // both its width and its bit.
                if (lacked)
                    lacked->set(static_cast<std::size_t>(code), !width);
            }
            // A negative code does not advance, so names after one cannot count their way up into
            // the range 0 to 255.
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
    // Wide integers keep `c - first` from overflowing when FirstChar is an extreme negative
    // number.
    const long long first = CosGetInt(firstChar);
    const long long last = CosGetInt(lastChar);
    int missingWidth = 0;
    // A Type 3 font skips the descriptor, so its codes outside the array get 0.
    if (subtype != "Type3" && CosDictHasKey(fontDict, "FontDescriptor")) {
        CosObjRef descriptor = CosDictValue(fontDict, "FontDescriptor");
        if (CosGetType(descriptor) != kCosTypeDict)
            throw InvalidFont();
        CosObjRef missing = CosDictValue(descriptor, "MissingWidth");
        if (CosGetType(missing) == kCosTypeInteger)
            missingWidth = CosGetInt(missing);
    }
    // Type 3 widths are in glyph space and are multiplied by the font matrix's first element;
    // other fonts' widths are taken as they are. Unlike GetFontMatrix, which answers a default
    // matrix, this throws when the matrix is unusable.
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
        // The array may be shorter than FirstChar and LastChar promise: with 32, 255 and 100
        // elements, codes 32 to 131 are read and 132 onwards get the missing width. The last test
        // also keeps the index within the array.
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
        // Adding a half before the cut rounds a positive width to the nearest integer: 277.8
        // becomes 278.3, then 278.
        widths[c] = CutToInt(value * scale + 0.5);
    }
}

// Asks the Encoding entry first and the font's name and subtype only when that leaves 6. A
// dictionary whose BaseEncoding is an unknown name also goes on to the font, while one without a
// name there answers kEncodingDictionary at once.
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
    // Symbol and ZapfDingbats have glyph sets of their own, which the standard Latin encoding does
    // not describe.
    if (IsStandardFontName(baseFont))
        result = (baseFont == "Symbol" || baseFont == "ZapfDingbats") ? kEncodingBuiltIn : kEncodingStandard;
    if (baseFont == "Wingdings")
        return kEncodingBuiltIn;
    if (result == 6)
        result = subtype == "TrueType" ? kEncodingMacRoman : kEncodingStandard;
    return result;
}

namespace {

// The box of a Type 3 font that gives none: the stand-in metrics' box, in thousandths of the
// em, taken into glyph space. Empty when the matrix cannot be inverted.
OrelRect StandInType3Box(const OrelMatrix& fontMatrix)
{
    OrelFontMetrics standIn;
    standIn.SetDefaults();
    const double det = fontMatrix.a * fontMatrix.d - fontMatrix.b * fontMatrix.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return OrelRect();
    OrelMatrix toGlyphs(fontMatrix.a * 1000, fontMatrix.b * 1000, fontMatrix.c * 1000, fontMatrix.d * 1000,
                        fontMatrix.e, fontMatrix.f);
    toGlyphs.Invert();
    double least[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    double greatest[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    // All four corners are mapped because a matrix that turns or flips the glyphs can make any of
    // them the outermost.
    for (double x : {standIn.boxLeft, standIn.boxRight})
        for (double y : {standIn.boxTop, standIn.boxBottom}) {
            const double point[2] = {toGlyphs.a * x + toGlyphs.c * y + toGlyphs.e,
                                     toGlyphs.b * x + toGlyphs.d * y + toGlyphs.f};
            for (int i = 0; i < 2; ++i) {
                least[i] = std::min(least[i], point[i]);
                greatest[i] = std::max(greatest[i], point[i]);
            }
        }
    if (!std::isfinite(least[0]) || !std::isfinite(least[1]) || !std::isfinite(greatest[0]) ||
        !std::isfinite(greatest[1]))
        return OrelRect();
    return OrelRect(least[0], greatest[1], greatest[0], least[1]);
}

// Wants exactly four numbers and keeps their order, without sorting the corners as
// ReadFontDescriptor does; nullopt lets GetFontBBox tell an unusable box from an empty one.
std::optional<OrelRect> ReadFontBBox(CosObjRef fontDict)
{
    CosObjRef box = CosDictValue(fontDict, "FontBBox");
    if (CosGetType(box) != kCosTypeArray || CosArrayGetCount(box) != 4)
        return std::nullopt;
    double e[4];
    for (int i = 0; i < 4; ++i) {
        CosObjRef element;
        CosArrayGet(element, box, i);
        const int type = CosGetType(element);
        if (type != kCosTypeInteger && type != kCosTypeReal)
            return std::nullopt;
        e[i] = CosGetNumber(element);
    }
    return OrelRect(e[0], e[3], e[2], e[1]);
}

} // namespace

OrelRect OrelFont::GetFontBBox() const
{
    const std::optional<OrelRect> box = ReadFontBBox(fontDict);
    if (subtype != "Type3" || (box && box->top != box->bottom))
        return box.value_or(OrelRect());
    // A box without height, all zeros above all, says nothing about the glyphs' size (and
    // would give the text no size at all): the glyphs' own boxes stand in, else an em.
    if (!type3Box_) {
        // The result is kept even when it is an empty rectangle, so the glyph procedures are gone
        // through once per font object.
        const std::optional<OrelRect> glyphs = Type3GlyphBoxUnion(CosDictValue(fontDict, "CharProcs"));
        type3Box_ = glyphs ? *glyphs : StandInType3Box(GetFontMatrix());
    }
    return *type3Box_;
}

double OrelFont::Type3EmInGlyphUnits() const
{
    if (type3Em_)
        return *type3Em_;
    // Stored before any reading, so that each early return below, or an exception on the way,
    // leaves 0 as the remembered answer.
    type3Em_ = 0.0;
    const OrelMatrix matrix = GetFontMatrix();
    // The length of the transformed x unit, not just `a`, so a matrix turned by 90 degrees, where
    // `a` is 0, still gives its scale.
    const double scale = std::hypot(matrix.a, matrix.b);
    if (!std::isfinite(scale) || scale < 1e-9)
        return 0.0;
    CosObjRef widths = CosDictValue(fontDict, "Widths");
    const int count = CosGetType(widths) == kCosTypeArray ? CosArrayGetCount(widths) : 0;
    double sum = 0;
    int positive = 0;
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, widths, i);
        const int type = CosGetType(element);
        if (type != kCosTypeInteger && type != kCosTypeReal)
            continue;
        const double width = CosGetNumber(element);
        // Zero widths, common for unused codes, would pull the mean down and are left out.
        if (std::isfinite(width) && width > 0) {
            sum += width;
            ++positive;
        }
    }
    if (positive == 0)
        return 0.0;
    // A text font's glyphs advance by a tenth of an em (a thin space) to two (a wide dash);
    // widths far outside that are of some other unit than the font matrix's em.
    const double mean = sum / positive * scale;
    // Widths 500 and 600 under a scale of 0.001 have a mean of 0.55 em, so the em is 1000 units.
    // Under a scale of 1 the mean is 550 and the answer stays 0.
    if (mean >= 0.1 && mean <= 2.0)
        type3Em_ = 1.0 / scale;
    return *type3Em_;
}

// One missing or non-numeric element discards the whole matrix for a default-constructed one, so
// callers never see a mixture of read and default values.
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
