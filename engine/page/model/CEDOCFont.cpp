/*
 * Looks up charset rows, compares fonts and builds the font key of a phrase. A font stores only a
 * row number, which GetCodePage and GetCharset resolve through CharsetTableRow, putting the
 * caller's fallback in place of -1.
 */
#include "engine/page/model/CEDOCFont.h"

#include "engine/page/model/CEDOCPhrase.h"

#include <array>
#include <cmath>

namespace {

// Row 0 is -1 throughout, so a font on it gets the fallback for both code page and charset.
constexpr std::array<CharsetRow, kCharsetRows> kCharsetTable = {{
    {-1, -1, -1, -1},
    {1252, 10000, 437, 0},
    {1, 1, 1, 2},
    {2, 2, 2, 2},
    {1250, 10029, 852, 238},
    {1251, 10007, 866, 204},
    {1253, 10006, 737, 161},
    {1254, 10081, 857, 162},
    {1255, -1, 862, 177},
    {1256, -1, 864, 178},
    {1257, 10029, 775, 186},
    {1252, 10079, 850, 0},
    {1250, -1, 852, 238},
    {1251, 10007, 866, 204},
    {932, 10001, 932, 128},
    {936, -1, 936, 134},
    {950, -1, 950, 136},
    {949, -1, 949, 129},
    {1361, -1, 1361, 130},
    {874, -1, 874, 222},
    {1258, -1, 1258, 163},
}};

} // namespace

const CharsetRow& CharsetTableRow(int row)
{
    // Row 5 gives code page 1251 and charset 204; row 21 or -1 is outside the table and reads as
    // row 0.
    return kCharsetTable[row >= 0 && row < kCharsetRows ? row : 0];
}

CEDOCFont::CEDOCFont(int id, const CEDOCString& faceName, int kind, int flags, float avgCharWidth,
                     float maxCharWidth, float descent, float italicAngle, int charsetRow)
    : id(id), faceName(faceName), kind(kind), flags(flags), avgCharWidth(avgCharWidth),
      maxCharWidth(maxCharWidth), descent(descent), italicAngle(italicAngle), charsetRow(charsetRow)
{
}

int CEDOCFont::IsEqual(const CEDOCFont& o) const
{
    // The floats are compared exactly, so the slightest difference in a metric or extent makes two
    // fonts unequal.
    return faceName.Compare(o.faceName.GetBuffer()) == 0 && kind == o.kind && flags == o.flags &&
                   avgCharWidth == o.avgCharWidth && maxCharWidth == o.maxCharWidth && descent == o.descent &&
                   italicAngle == o.italicAngle && charsetRow == o.charsetRow && extentAbove == o.extentAbove &&
                   extentBelow == o.extentBelow
               ? 1
               : 0;
}

int CEDOCFont::GetCodePage(int fallback) const
{
    int v = CharsetTableRow(charsetRow).ansiCodePage;
    return v == -1 ? fallback : v;
}

int CEDOCFont::GetCharset(int fallback) const
{
    int v = CharsetTableRow(charsetRow).charset;
    return v == -1 ? fallback : v;
}

float TruncateExtent(float value)
{
    // Cuts, does not round: 0.87 becomes 8.7, then 8, then 0.8, and -0.87 becomes -0.8.
    return static_cast<float>(std::trunc(static_cast<double>(value) * 10.0) / 10.0);
}

CEDOCFontExt::CEDOCFontExt(const CEDOCPhrase& phrase)
    : size(phrase.size), textColor(phrase.textColor), backgroundColor(phrase.backgroundColor),
      phraseFlags(phrase.flags), writerMarker(phrase.writerMarker)
{
    // CopyFrom assigns only the CEDOCFont part, so the size, colours, flags and marker set above
    // stay as they are.
    if (phrase.font)
        CopyFrom(*phrase.font);
}
