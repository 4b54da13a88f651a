#pragma once
// The HTML writer's model of one page, in screen pixels: nested blocks that become nested DIVs,
// free text boxes and pictures placed absolutely, and per zone the lines, paragraphs, tables and
// simple lists with their phrases. Rectangles are left, right, top, bottom with y growing
// upwards (top is the larger value). Every object owns what it lists; the analysed page's
// objects (segments, lines, cells, phrases) are only pointed at, except phrase copies the model
// makes itself. Built by the page builder, read by the style and element writers, destroyed
// after the page. Throws only on allocation failure.
#include "engine/html/HtmlStyles.h"
#include "engine/page/model/CEDOCObList.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class BCell;
class BHybridLine;
class BLineBase;
class BTable;
class BTextSegment;
class CEDOCConstruct;
class CEDOCFormField;
class CEDOCPage;
class CEDOCPhrase;
class CEDOCRect;
struct HTML4ConversionSettings;

namespace html {

template <typename T>
using Owned = std::vector<std::unique_ptr<T>>;

class CPXRect : public CEDOCObject {
public:
    CPXRect() = default;
    CPXRect(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}

    bool IsEmpty() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    void Clear() { left = right = top = bottom = 0; }
    // Grows to hold `other`; an empty rectangle takes `other` as it is, and an empty `other`
    // changes nothing (so an empty zone never stretches its block to the page's corner).
    void Union(const CPXRect& other);
    // Keeps the overlap; no overlap leaves the rectangle empty.
    void Intersect(const CPXRect& other);
    CPXRect Rect() const { return {left, right, top, bottom}; }
    void SetRect(const CPXRect& other) { left = other.left, right = other.right, top = other.top, bottom = other.bottom; }
    int Width() const { return right - left; }
    int Height() const { return top - bottom; }

    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

class CPXParaBlock;

// A margin line number written with a phrase of the line it numbers: its segment as the
// analysis gave it, and the text box made of it once the page's boxes are built. It goes before
// the first phrase of a line it stands left of, after the last of a line it stands right of, or,
// beside an empty line, after the line above. The number then reads with its line rather than
// with the page's other boxes.
struct BesideNumber {
    const BTextSegment* source = nullptr;
    bool after = false;
    // It stands level with the line it is written with (not merely next to it in reading order).
    bool level = false;
    const CPXParaBlock* box = nullptr;
};

class CPXPhraseBase : public CPXRect {
public:
    enum Kind { kText = 1, kInlinePicture = 2, kFormField = 3 };
    enum Tags { kNoBreakBefore = 1, kNoBreakAfter = 2, kLineBreakAfter = 4 };

    explicit CPXPhraseBase(int kind) : kind(kind) {}
    int kind;
    int tags = 0;
    std::vector<BesideNumber> beside;
    bool HasBeside(bool after) const
    {
        for (const BesideNumber& number : beside)
            if (number.after == after)
                return true;
        return false;
    }
};

class CPXPhrase : public CPXPhraseBase {
public:
    CPXPhrase() : CPXPhraseBase(kText) {}
    ~CPXPhrase() override;
    CPXPhrase(const CPXPhrase&) = delete;
    CPXPhrase& operator=(const CPXPhrase&) = delete;

    // The phrase; owned when `ownsSource` is set (a copy the model made).
    CEDOCPhrase* source = nullptr;
    bool ownsSource = false;
    int fontSize = 0;
    int fontClass = -1; // -1: the surrounding style, no span
    int baselineShift = 0;
    std::unique_ptr<CHTMLFontProps> inlineFont;
};

class CPXInlineImage : public CPXPhraseBase {
public:
    CPXInlineImage() : CPXPhraseBase(kInlinePicture) {}
    const CEDOCConstruct* source = nullptr;
    int pictureNumber = 0;
    bool needsInlineStyle = true;
    std::u16string alternativeText;
};

class CPXFormField : public CPXPhraseBase {
public:
    CPXFormField() : CPXPhraseBase(kFormField) {}
    const CEDOCFormField* source = nullptr;
    int fontSize = 0;
    std::string styleId;
};

// What lines, paragraphs and cells share: the copy of their dominant phrase the fitting keeps.
// A line of fitted text as a browser shows it: its extent and its text. Kept for checking the
// fitting against the page; nothing is written from it.
struct FittedLine {
    CPXRect rect;
    std::u16string text;
};

class CPXText {
public:
    std::unique_ptr<CPXPhrase> defaultPhrase;
    std::vector<FittedLine> fittedLines; // empty when the text was not fitted
    // Some word is wider than its line even at the smallest size the text may take: it has to
    // break inside, or it would widen its cell or stand out of its block.
    bool overflows = false;
};

class CPXZoneBlock : public CPXRect {
public:
    enum Kind { kLineList = 0, kTable = 1, kParagraph = 2, kSimpleList = 3 };
    explicit CPXZoneBlock(int kind) : zoneKind(kind) {}
    int zoneKind;
};

class CPXLine : public CPXRect, public CPXText {
public:
    Owned<CPXPhraseBase> phrases;
    const BHybridLine* source = nullptr;
    // The line's list marker; no source when the line has none.
    CPXPhrase marker;
    // A blank is written between the marker and the text that stands apart from it, so that
    // the two read as words of their own when the text is copied.
    bool blankAfterMarker = false;
    int firstLineIndent = 0;
    int paraClass = -1;
    int fontClass = -1;
    int paddingTop = 0;
    int paddingBottom = 0;
    std::unique_ptr<CHTMLParaProps> inlinePara;
    std::unique_ptr<CHTMLFontProps> inlineFont;
    std::u16string elementName = u"P";
};

class CPXListBlock : public CPXZoneBlock {
public:
    CPXListBlock() : CPXZoneBlock(kLineList) {}
    Owned<CPXLine> lines;
};

class CPXParaBlock : public CPXZoneBlock, public CPXText {
public:
    CPXParaBlock() : CPXZoneBlock(kParagraph) {}
    int firstLineIndent = 0;
    Owned<CPXPhraseBase> phrases;
    const BTextSegment* source = nullptr;
    int paraClass = -1;
    int fontClass = -1;
    int paddingTop = 0;
    int paddingBottom = 0;
    bool needsInlineStyle = true;
    std::unique_ptr<CHTMLParaProps> inlinePara;
    std::unique_ptr<CHTMLFontProps> inlineFont;
    std::u16string elementName = u"P";
    float textAngle = 0;
    int verticalShift = 0;
    int horizontalShift = 0;
    // A margin line number written beside a phrase of its line (see BesideNumber)
    // rather than among the page's boxes; its number among them (from 1) names its rule.
    const CPXPhraseBase* besideClaim = nullptr;
    int boxNumber = 0;
    // Claimed by the line it stands level with: it keeps to that line's height in the flow,
    // wherever the browser sets the line, rather than to its own height on the page.
    bool followsLine = false;
};

class CPXCell : public CPXRect, public CPXText {
public:
    const BCell* source = nullptr;
    Owned<CPXPhraseBase> phrases;
    CPXRect content;
    int cellClass = -1;
    int paraClass = -1;
    int fontClass = -1;
    int rowClass = -1;
    int paddingTop = 0;
    int paddingBottom = 0;
    std::unique_ptr<CHTMLRowProps> inlineRow;
    std::unique_ptr<CHTMLCellProps> inlineCell;
    std::unique_ptr<CHTMLParaProps> inlinePara;
    std::unique_ptr<CHTMLFontProps> inlineFont;
    float textAngle = 0;
    int leftSpace = 0;
    int bottomSpace = 0;
};

class CPXRow : public CPXRect {
public:
    const BLineBase* source = nullptr;
    Owned<CPXCell> cells;
    int rowClass = -1;
    int leadingCellClass = -1;
    std::unique_ptr<CHTMLCellProps> inlineLeadingCell;
    std::unique_ptr<CHTMLRowProps> inlineRow;
};

class CPXTableBlock : public CPXZoneBlock {
public:
    CPXTableBlock() : CPXZoneBlock(kTable) {}
    Owned<CPXRow> rows;
    std::vector<CPXRect> columns; // left and right only
    const BTable* source = nullptr;
    int tableClass = -1;
    CPXPhrase defaultPhrase;
    std::unique_ptr<CHTMLTableProps> inlineTable;
};

class CPXSimpleListBlock;

class CPXSimpleListItem : public CPXZoneBlock {
public:
    CPXSimpleListItem() : CPXZoneBlock(kSimpleList) {}
    // Level to list style, as the neighbour blocks hand it on.
    using StyleMap = std::map<int, int>;
    virtual void Collect(StyleMap&, bool) {}
    // Writes the item as list elements. `itemOpen`: an LI is open; `lineWritten`: the open
    // item already holds a line, so the next plain line only breaks.
    virtual void Write(TextSink& sink, HTML4ConversionSettings& settings, bool& itemOpen, bool& lineWritten) = 0;
    virtual void Prepare() {}
    virtual void VisitChildren(StyleMap&, bool) {}
};

class CPXSimpleListLine : public CPXSimpleListItem {
public:
    void Write(TextSink& sink, HTML4ConversionSettings& settings, bool& itemOpen, bool& lineWritten) override;

    std::unique_ptr<CPXLine> line;
    bool beginsItem = false;
};

class CPXSimpleListBlock : public CPXSimpleListItem {
public:
    CPXSimpleListBlock(int level, CPXSimpleListBlock* parent) : level(level), parent(parent) {}

    // Puts the line at its level (`level` from 0, `style` -1 when the line begins no item,
    // 2 and above numbered) and returns the block that took it.
    CPXSimpleListBlock* AddLine(std::unique_ptr<CPXLine> line, int lineLevel, int style, int number);
    // Blocks that never had a styled line take the style of a neighbour at their level.
    void Prepare() override;
    // A block below the root is an OL (numbered styles) or UL; a block without a style of its
    // own takes its parent's.
    void Write(TextSink& sink, HTML4ConversionSettings& settings, bool& itemOpen, bool& lineWritten) override;
    void Collect(StyleMap& styles, bool forwards) override;
    void VisitChildren(StyleMap& styles, bool forwards) override;

    int level;
    CPXSimpleListBlock* parent;
    int listStyle = -1;
    int startNumber = 0;
    int itemsBegun = 0;
    Owned<CPXSimpleListItem> children;
};

class CPXImage : public CPXRect {
public:
    const CEDOCObject* source = nullptr;
    bool needsInlineStyle = true;
};

class CPXBlock : public CPXRect {
public:
    enum Kind { kStacked = 0, kSideBySide = 1, kLeaf = 2 };
    int kind = -1;
    // CPXBlock children of an inner block, CPXZoneBlock children of a leaf.
    Owned<CPXRect> children;
    // Side by side from the right: the children, right first, float to the right.
    bool rightToLeft = false;
    bool needsInlineStyle = true;
};

class CInlineObjectStyle : public CEDOCObject {
public:
    explicit CInlineObjectStyle(CPXPhraseBase* object) : object(object) {}
    // The style pass numbers the object and settles its size and id.
    CPXPhraseBase* object;
};

class CPXPage : public CPXRect {
public:
    explicit CPXPage(const CEDOCPage* page) : sourcePage(page) {}

    CPXBlock root;
    Owned<CPXParaBlock> textBoxes;
    const CEDOCPage* sourcePage;
    Owned<CPXImage> pictures;
    Owned<CInlineObjectStyle> inlinePictures;
    Owned<CInlineObjectStyle> formFields;
    bool needsInlineStyle = true;
};

// Screen pixels per inch, horizontally and vertically alike.
constexpr int kPixelsPerInch = 96;
// round(v * 96 / 72): adds 0.5 and truncates, as every pixel value of the model is made.
int ToPixels(float points);
CPXRect ToPixelRect(const CEDOCRect& rect);
float ToPoints(int pixels);

} // namespace html
