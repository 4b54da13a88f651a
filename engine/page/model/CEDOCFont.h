#pragma once
// CEDOCColor (one 0x00BBGGRR value), CEDOCFont (one font of a page: face name, kind, style
// flags, metrics per unit of size, charset-table row and glyph extents) and CEDOCFontExt
// (a phrase's font plus its size, colours, flags and writer marker, which the writers key
// their font tables on). Fonts live in the page's font list; everything else points at them
// without owning them. A charset row outside the table reads as row 0. Throws only on
// allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCString.h"

#include <cstdint>

class CEDOCPhrase;

class CEDOCColor : public CEDOCObject {
public:
    CEDOCColor() = default;
    explicit CEDOCColor(uint32_t value) : value(value) {}

    uint32_t value = 0;
};

// The charset table: per row its ANSI, Mac and OEM code pages and the GDI charset; -1 none.
struct CharsetRow {
    int ansiCodePage;
    int macCodePage;
    int oemCodePage;
    int charset;
};
constexpr int kCharsetRows = 21;
const CharsetRow& CharsetTableRow(int row);

class CEDOCFont : public CEDOCObject {
public:
    enum Kind { kOther = 0, kTrueType = 1, kType1 = 2, kType3 = 3, kMMType1 = 4, kType0 = 5, kType42 = 6 };
    enum Flags {
        kBold = 0x01,
        kItalic = 0x02,
        kUnderline = 0x04,
        kSymbolic = 0x08,
        kFixedPitch = 0x10,
        kSerif = 0x20,
        kNonSymbolic = 0x40,
        kVertical = 0x80,
        kStrikeThrough = 0x100,
        // Every glyph advances alike though kFixedPitch is not set: the PDF did not flag it.
        kEvenWidths = 0x200,
        // The font's name or program tells a text face (serif, sans serif or monospaced): it is
        // no decorative face, whatever its symbolic flag says.
        kTextFace = 0x400,
    };

    CEDOCFont() = default;
    CEDOCFont(int id, const CEDOCString& faceName, int kind, int flags, float avgCharWidth, float maxCharWidth,
              float descent, float italicAngle, int charsetRow);
    CEDOCFont(const CEDOCFont& other) = default;
    CEDOCFont& operator=(const CEDOCFont& other) = default;

    void CopyFrom(const CEDOCFont& other) { *this = other; }
    // The id is not compared.
    int IsEqual(const CEDOCFont& other) const;
    // The face as the PDF names it: face resolution may give two of a page's fonts one
    // installed face, and the layout must still tell them apart.
    const CEDOCString& OwnFaceName() const { return pdfFaceName.IsEmpty() ? faceName : pdfFaceName; }
    int GetCodePage(int fallback) const;
    int GetCharset(int fallback) const;

    int id = -1;
    CEDOCString faceName;
    // Set when faceName is replaced by a resolved face; empty while faceName is the PDF's own.
    CEDOCString pdfFaceName;
    int kind = 0;
    int flags = 0;
    float avgCharWidth = 0;
    float maxCharWidth = 0;
    float descent = 0;
    float italicAngle = 0;
    int charsetRow = 0;
    float extentAbove = 0;
    float extentBelow = 0;
};

// Font extents are kept to one decimal place, cut toward zero.
float TruncateExtent(float value);

class CEDOCFontExt : public CEDOCFont {
public:
    CEDOCFontExt() = default;
    // A phrase without a font gives a default font part.
    explicit CEDOCFontExt(const CEDOCPhrase& phrase);
    CEDOCFontExt(const CEDOCFontExt& other) = default;
    CEDOCFontExt& operator=(const CEDOCFontExt& other) = default;

    float size = 0;
    CEDOCColor textColor;
    CEDOCColor backgroundColor;
    int phraseFlags = 0;
    int writerMarker = 0;
};
