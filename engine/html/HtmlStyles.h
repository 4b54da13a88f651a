#pragma once
// The style objects of the HTML writer: the look of a phrase's text, of a paragraph, table, row
// and cell. Each writes its CSS declarations either into a class rule ("." prefix number "{...}")
// or as the contents of an inline style attribute. Colours are COLORREF values (0x00BBGGRR);
// kNoColour means none. Plain values compared field by field; throws only on allocation failure.
#include "engine/html/HtmlPrint.h"
#include "engine/page/model/CEDOCObList.h"

#include <cstdint>
#include <string>

namespace html {

constexpr int32_t kNoColour = static_cast<int32_t>(0x80000000u);

// The declarations that turn an element clockwise by 90, 180 or 270 degrees; null for any
// other angle.
const char* RotationTransform(int degrees);

// A colour 0x00BBGGRR through a format taking red, green and blue ("#%02x%02x%02x").
void WriteColour(TextSink& sink, const char* format, uint32_t colour);

class CHTMLProps : public CEDOCObject {
public:
    virtual void WriteProperties(TextSink& sink) const = 0;
    void WriteClassRule(TextSink& sink, int classNumber) const;
    virtual const char* ClassPrefix() const = 0;
};

class CHTMLFontProps : public CHTMLProps {
public:
    enum Flags { kItalic = 1, kBold = 2, kUnderline = 4, kLineThrough = 8 };
    static constexpr size_t kMaxFace = 264;

    void WriteProperties(TextSink& sink) const override;
    const char* ClassPrefix() const override { return "ft"; }
    bool operator==(const CHTMLFontProps& other) const;
    void SetFace(const std::string& name) { face = name.substr(0, kMaxFace); }

    int32_t flags = 0;
    int32_t size = 0;
    std::string face;
    int32_t colour = 0;
    int32_t lineHeight = 0;
    int32_t leftMargin = 0;
    int32_t baselineShift = 0;
};

class CHTMLParaProps : public CHTMLProps {
public:
    enum Alignment { kNone = 0, kLeft = 1, kRight = 2, kCentre = 4, kJustify = 8 };

    void WriteProperties(TextSink& sink) const override;
    const char* ClassPrefix() const override { return "p"; }
    bool operator==(const CHTMLParaProps& other) const
    {
        return alignment == other.alignment && paddingLeft == other.paddingLeft && paddingRight == other.paddingRight &&
               marginTop == other.marginTop && textIndent == other.textIndent && paddingTop == other.paddingTop &&
               paddingBottom == other.paddingBottom && rotation == other.rotation &&
               rotatedWidth == other.rotatedWidth && rotatedHeight == other.rotatedHeight && noWrap == other.noWrap &&
               breakWords == other.breakWords;
    }

    int32_t alignment = kNone;
    int32_t paddingLeft = 0;
    int32_t paddingRight = 0;
    int32_t marginTop = 0;
    int32_t textIndent = 0;
    int32_t paddingTop = 0;
    int32_t paddingBottom = 0;
    int32_t rotation = 0;
    int32_t rotatedWidth = 0;
    int32_t rotatedHeight = 0;
    bool noWrap = false;
    bool breakWords = false; // a word wider than the line may break anywhere
};

class CHTMLTableProps : public CHTMLProps {
public:
    void WriteProperties(TextSink& sink) const override;
    const char* ClassPrefix() const override { return "t"; }
    bool operator==(const CHTMLTableProps& other) const
    {
        return width == other.width && marginLeft == other.marginLeft && marginTop == other.marginTop &&
               font == other.font;
    }

    int32_t width = 0;
    int32_t marginLeft = 0;
    int32_t marginTop = 0;
    CHTMLFontProps font;
};

class CHTMLRowProps : public CHTMLProps {
public:
    void WriteProperties(TextSink& sink) const override;
    const char* ClassPrefix() const override { return "tr"; }
    bool operator==(const CHTMLRowProps& other) const { return height == other.height; }

    int32_t height = 0;
};

class CHTMLCellProps : public CHTMLProps {
public:
    enum Borders { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

    void WriteProperties(TextSink& sink) const override;
    const char* ClassPrefix() const override { return "td"; }
    // The table style is not compared.
    bool operator==(const CHTMLCellProps& other) const
    {
        return width == other.width && leftColour == other.leftColour && rightColour == other.rightColour &&
               topColour == other.topColour && bottomColour == other.bottomColour && borders == other.borders &&
               background == other.background;
    }

    int32_t width = 0;
    int32_t leftColour = 0;
    int32_t rightColour = 0;
    int32_t topColour = 0;
    int32_t bottomColour = 0;
    int32_t borders = 0;
    const CHTMLTableProps* table = nullptr; // not owned
    int32_t background = kNoColour;
};

} // namespace html
