#include "engine/html/StyleCollection.h"

#include "engine/html/HtmlLine.h"
#include "engine/html/HtmlMeasure.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/tables/BCell.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>

namespace html {

namespace {

int AlignmentOfBits(int bits)
{
    if (bits & 8)
        return CHTMLParaProps::kJustify;
    if (bits & 1)
        return CHTMLParaProps::kLeft;
    if (bits & 4)
        return CHTMLParaProps::kCentre;
    return bits & 2 ? CHTMLParaProps::kRight : CHTMLParaProps::kNone;
}

// The style of an element's text: its fitted default phrase, else what its phrases share. It
// moves no baseline: a shifted element would carry its spans, shifted on their own, with it.
CHTMLFontProps DefaultFontOf(const CPXText& text, const Owned<CPXPhraseBase>& phrases, const HtmlStyleSheet& sheet)
{
    if (!text.defaultPhrase)
        return LineDefaultFont(phrases, sheet.defaultFace);
    CHTMLFontProps props = FontPropsOfPhrase(text.defaultPhrase.get(), 0);
    props.baselineShift = 0;
    return props;
}

template <typename Style>
int Add(StyleList<Style>& classes, const Style& style, HTML4ConversionSettings& settings,
        std::unique_ptr<Style>& inlineStyle)
{
    return AddStyle(classes, std::make_unique<Style>(style), settings, inlineStyle);
}

// The zones of a leaf are written one after the other, so each element's top margin counts
// from the bottom of the element written before it (`flowTop`, the leaf's top at first), not
// from the leaf's top: otherwise every later element would slide down by the heights of those
// above it.
CPXRect FlowFrom(const CPXRect& rect, int flowTop)
{
    CPXRect from = rect;
    from.top = flowTop;
    return from;
}

void CollectLineList(CPXListBlock& zone, int& flowTop, HtmlStyleSheet& sheet, CPXPage& page,
                     HTML4ConversionSettings& settings)
{
    for (auto& line : zone.lines) {
        if (!line->marker.source && line->phrases.empty())
            continue; // not written
        int margin = 0;
        if (line->marker.source) {
            std::unique_ptr<CHTMLFontProps> markerInline;
            line->marker.fontClass = Add(sheet.fontClasses, FontPropsOfPhrase(&line->marker, 0), settings, markerInline);
            line->marker.inlineFont = std::move(markerInline);
            if (!line->phrases.empty())
                margin = line->phrases.front()->left - line->marker.right;
            // The blank written after the marker takes its share of the room.
            if (line->blankAfterMarker) {
                const auto& first = static_cast<const CPXPhrase&>(*line->phrases.front());
                margin = std::max(0, margin - MeasureText(u" ", CAdjustPhrase::CEDOCLOGFONT::Make(*first.source, first.fontSize)).width);
            }
        }
        const CHTMLParaProps para = ParaPropsOfLine(FlowFrom(zone, flowTop), *line);
        flowTop = line->marker.source ? std::min(line->bottom, line->marker.bottom) : line->bottom;
        const CHTMLFontProps font = DefaultFontOf(*line, line->phrases, sheet);
        CollectPhraseStyles(margin, settings, line->phrases, sheet, &font, page);
        line->paraClass = Add(sheet.paraClasses, para, settings, line->inlinePara);
        line->fontClass = Add(sheet.fontClasses, font, settings, line->inlineFont);
    }
}

void CollectTable(CPXTableBlock& table, const CPXRect& leaf, HtmlStyleSheet& sheet, CPXPage& page,
                  HTML4ConversionSettings& settings)
{
    const CHTMLTableProps tableStyle = TablePropsOfTable(table, leaf);
    table.tableClass = Add(sheet.tableClasses, tableStyle, settings, table.inlineTable);
    const CHTMLTableProps* tableProps =
        table.tableClass >= 0 ? sheet.tableClasses[static_cast<size_t>(table.tableClass)].get() : table.inlineTable.get();
    // The writer puts a leading cell in every row on the same test.
    const bool leadingCells = TableHasCoveredRow(table);
    for (auto& row : table.rows) {
        if (leadingCells) {
            CHTMLCellProps empty;
            empty.table = tableProps;
            row->leadingCellClass = Add(sheet.cellClasses, empty, settings, row->inlineLeadingCell);
            CHTMLRowProps height;
            height.height = row->Height();
            row->rowClass = Add(sheet.rowClasses, height, settings, row->inlineRow);
        }
        for (auto& cell : row->cells) {
            if (!cell->source || cell->source->mergedLeft || cell->source->mergedAbove)
                continue;
            CHTMLRowProps height;
            height.height = cell->Height();
            cell->rowClass = Add(sheet.rowClasses, height, settings, cell->inlineRow);
            const CHTMLCellProps cellStyle = CellPropsOfCell(*cell, tableProps);
            const CHTMLParaProps para = ParaPropsOfCell(*cell);
            cell->cellClass = Add(sheet.cellClasses, cellStyle, settings, cell->inlineCell);
            CHTMLFontProps font = DefaultFontOf(*cell, cell->phrases, sheet);
            if (cell->phrases.empty() && cell->Height() < tableStyle.font.lineHeight)
                font.lineHeight = std::max(cell->Height(), 0);
            CollectPhraseStyles(0, settings, cell->phrases, sheet, &font, page);
            cell->paraClass = Add(sheet.paraClasses, para, settings, cell->inlinePara);
            cell->fontClass = Add(sheet.fontClasses, font, settings, cell->inlineFont);
        }
    }
}

void CollectParagraph(CPXParaBlock& block, const CPXRect& leaf, HtmlStyleSheet& sheet, CPXPage& page,
                      HTML4ConversionSettings& settings)
{
    const CHTMLParaProps para = ParaPropsOfBlock(leaf, block);
    if (para.rotation != 0) {
        // A turned paragraph is placed by margins around its turned box; they keep its offset
        // in the leaf, which its style's padding no longer holds.
        block.verticalShift = para.marginTop;
        block.horizontalShift = block.left - leaf.left;
    }
    const CHTMLFontProps font = DefaultFontOf(block, block.phrases, sheet);
    CollectPhraseStyles(0, settings, block.phrases, sheet, &font, page);
    block.paraClass = Add(sheet.paraClasses, para, settings, block.inlinePara);
    block.fontClass = Add(sheet.fontClasses, font, settings, block.inlineFont);
}

} // namespace

int WholeDegrees(float angle)
{
    const int degrees = static_cast<int>(std::lround(angle)) % 360;
    return degrees < 0 ? degrees + 360 : degrees;
}

bool TableHasCoveredRow(const CPXTableBlock& table)
{
    for (const auto& row : table.rows) {
        bool covered = true;
        for (const auto& cell : row->cells)
            if (!cell->source || (!cell->source->mergedAbove && !cell->source->mergedBelow)) {
                covered = false;
                break;
            }
        if (covered)
            return true;
    }
    return false;
}

CHTMLParaProps ParaPropsOfBlock(const CPXRect& leaf, const CPXParaBlock& block)
{
    CHTMLParaProps props;
    props.alignment = AlignmentOfBits(block.source ? block.source->alignFlags : 0);
    props.paddingLeft = block.left - leaf.left;
    // Every paragraph keeps its distance to the right: the browser then breaks its lines in
    // the width the page gave them, and a block of short lines (code, verse) is not joined
    // into the width of its column.
    props.paddingRight = leaf.right - block.right;
    props.marginTop = leaf.top - block.top;
    props.textIndent = block.firstLineIndent;
    props.paddingTop = block.paddingTop;
    props.paddingBottom = block.paddingBottom;
    props.breakWords = block.overflows;
    const int angle = WholeDegrees(block.textAngle);
    if (angle == 90 || angle == 180 || angle == 270) {
        props.rotation = angle;
        props.rotatedWidth = block.Height();
        props.rotatedHeight = block.Width();
        props.paddingLeft = 0;
        props.paddingRight = 0;
    }
    return props;
}

CHTMLParaProps ParaPropsOfLine(const CPXRect& zone, const CPXLine& line)
{
    CHTMLParaProps props;
    props.alignment = AlignmentOfBits(line.source ? line.source->alignmentCode : 0);
    const bool marker = line.marker.source != nullptr;
    // Without a text-start mark on the analysed lines, a marked line starts at its marker.
    props.paddingLeft = (marker ? line.marker.left : line.left) - zone.left;
    props.marginTop = zone.top - (marker && line.marker.top > line.top ? line.marker.top : line.top);
    props.textIndent = marker ? 0 : line.firstLineIndent;
    props.paddingTop = line.paddingTop;
    props.paddingBottom = line.paddingBottom;
    props.breakWords = line.overflows;
    return props;
}

namespace {

bool LineWiderThanCell(const CPXCell& cell)
{
    for (const FittedLine& line : cell.fittedLines)
        if (line.rect.right - line.rect.left > cell.Width())
            return true;
    return false;
}

} // namespace

CHTMLParaProps ParaPropsOfCell(const CPXCell& cell)
{
    CHTMLParaProps props;
    props.alignment = CHTMLParaProps::kLeft;
    const int angle = WholeDegrees(cell.textAngle);
    const bool turned = angle == 90 || angle == 180 || angle == 270;
    if (turned) {
        props.rotation = angle;
        props.rotatedWidth = cell.Height() - cell.bottomSpace;
        props.rotatedHeight = cell.Width() - cell.leftSpace;
    } else {
        // A cell fitted on several lines writes its line ends and may wrap: held on one line
        // it would run past its cell. So may a line set wider than its cell (a column the
        // analysis left narrower than its text): held whole, it would widen the column and
        // push the table out of its page.
        props.noWrap = cell.fittedLines.size() <= 1 && !cell.overflows && !LineWiderThanCell(cell);
    }
    if (!cell.phrases.empty() && angle != 90 && angle != 270) {
        const int l = cell.content.left - cell.left;
        const int r = cell.right - cell.content.right;
        const int code = cell.source ? cell.source->GetAlignmentCode(false) : BCell::kAlignLeft;
        if (code == BCell::kAlignRight) {
            props.alignment = CHTMLParaProps::kRight;
            const int padding = l < 0 ? l + r : r;
            if (padding > 0)
                props.paddingRight = padding;
        } else if (code == BCell::kAlignCentre) {
            props.alignment = CHTMLParaProps::kCentre;
            if (l > r && l > 0) {
                const int padding = r <= 0 ? l + r : l - r;
                if (padding > 0)
                    props.paddingLeft = padding;
            } else if (r > l) {
                const int padding = l <= 0 ? l + r : r - l;
                if (padding > 0)
                    props.paddingRight = padding;
            }
        } else {
            const int padding = r < 0 ? l + r : l;
            if (padding > 0)
                props.paddingLeft = padding;
        }
    }
    // A padding never leaves the text less room than it takes: the cell would grow past its
    // column and push the table out of its page.
    const int room = std::max(0, cell.Width() - std::max(0, cell.content.right - cell.content.left));
    props.paddingLeft = std::min(props.paddingLeft, room);
    props.paddingRight = std::min(props.paddingRight, room);
    props.paddingTop = cell.paddingTop;
    props.paddingBottom = cell.paddingBottom;
    props.breakWords = cell.overflows || LineWiderThanCell(cell);
    return props;
}

CHTMLTableProps TablePropsOfTable(const CPXTableBlock& table, const CPXRect& leaf)
{
    CHTMLTableProps props;
    props.font = FontPropsOfPhrase(table.defaultPhrase.source ? &table.defaultPhrase : nullptr, 0);
    props.font.flags &= CHTMLFontProps::kItalic | CHTMLFontProps::kBold;
    props.font.baselineShift = 0;
    props.width = table.right - table.left;
    props.marginLeft = table.left - leaf.left;
    props.marginTop = leaf.top - table.top;
    return props;
}

CHTMLCellProps CellPropsOfCell(CPXCell& cell, const CHTMLTableProps* table)
{
    CHTMLCellProps props;
    props.table = table;
    props.width = cell.right - cell.left;
    if (const BCell* source = cell.source) {
        const BCell* right = source;
        while (right->mergedRight)
            right = right->mergedRight;
        const BCell* below = source->GetBottomPartner();
        if (source->borders & BCell::kLeftBorder) {
            props.borders |= CHTMLCellProps::kLeft;
            props.leftColour = source->leftBorderColour;
        }
        if (right->borders & BCell::kRightBorder) {
            props.borders |= CHTMLCellProps::kRight;
            props.rightColour = right->rightBorderColour;
        }
        if (source->borders & BCell::kTopBorder) {
            props.borders |= CHTMLCellProps::kTop;
            props.topColour = source->topBorderColour;
        }
        if (below->borders & BCell::kBottomBorder) {
            props.borders |= CHTMLCellProps::kBottom;
            props.bottomColour = below->bottomBorderColour;
        }
        props.background = source->shading == 0xFFFFFF ? kNoColour : source->shading;
    }
    const int angle = WholeDegrees(cell.textAngle);
    if (!cell.phrases.empty() && (angle == 90 || angle == 270)) {
        cell.leftSpace = cell.content.left - cell.left;
        cell.bottomSpace = cell.content.bottom - cell.bottom;
    }
    return props;
}

void CollectPhraseStyles(int firstMargin, HTML4ConversionSettings& settings, Owned<CPXPhraseBase>& phrases,
                         HtmlStyleSheet& sheet, const CHTMLFontProps* defaultFont, CPXPage& page)
{
    if (settings.PlainMode())
        return;
    int margin = firstMargin;
    for (auto& object : phrases) {
        if (object->kind == CPXPhraseBase::kInlinePicture) {
            page.inlinePictures.push_back(std::make_unique<CInlineObjectStyle>(object.get()));
        } else if (object->kind == CPXPhraseBase::kFormField) {
            page.formFields.push_back(std::make_unique<CInlineObjectStyle>(object.get()));
        } else {
            auto* phrase = static_cast<CPXPhrase*>(object.get());
            const CHTMLFontProps font = FontPropsOfPhrase(phrase, margin);
            if (defaultFont && font == *defaultFont)
                phrase->fontClass = -1;
            else
                phrase->fontClass = Add(sheet.fontClasses, font, settings, phrase->inlineFont);
        }
        margin = 0;
    }
}

namespace {

// A semantic list takes no paragraph styles, but its text keeps its size and face: each phrase
// carries its own, as in a text box, or the browser would set a poster's 45-point items at its
// default size.
void CollectSimpleListPhrases(CPXSimpleListItem& item, HtmlStyleSheet& sheet, CPXPage& page,
                              HTML4ConversionSettings& settings)
{
    if (auto* line = dynamic_cast<CPXSimpleListLine*>(&item)) {
        if (line->line)
            CollectPhraseStyles(0, settings, line->line->phrases, sheet, nullptr, page);
    } else if (auto* block = dynamic_cast<CPXSimpleListBlock*>(&item)) {
        for (auto& child : block->children)
            CollectSimpleListPhrases(*child, sheet, page, settings);
    }
}

} // namespace

void CollectLeafStyles(CPXBlock& leaf, HtmlStyleSheet& sheet, CPXPage& page, HTML4ConversionSettings& settings)
{
    if (settings.PlainMode())
        return;
    int flowTop = leaf.top;
    for (auto& child : leaf.children) {
        auto* zone = static_cast<CPXZoneBlock*>(child.get());
        switch (zone->zoneKind) {
        case CPXZoneBlock::kLineList:
            CollectLineList(*static_cast<CPXListBlock*>(zone), flowTop, sheet, page, settings);
            break;
        case CPXZoneBlock::kTable:
            CollectTable(*static_cast<CPXTableBlock*>(zone), FlowFrom(leaf, flowTop), sheet, page, settings);
            flowTop = zone->bottom;
            break;
        case CPXZoneBlock::kParagraph: {
            auto& block = *static_cast<CPXParaBlock*>(zone);
            CollectParagraph(block, FlowFrom(leaf, flowTop), sheet, page, settings);
            if (!block.phrases.empty())
                flowTop = block.bottom;
            break;
        }
        case CPXZoneBlock::kSimpleList:
            CollectSimpleListPhrases(*static_cast<CPXSimpleListItem*>(zone), sheet, page, settings);
            if (!zone->IsEmpty())
                flowTop = zone->bottom;
            break;
        default:
            break;
        }
    }
}

void CollectTextBoxStyles(CPXParaBlock& box, HtmlStyleSheet& sheet, CPXPage& page, HTML4ConversionSettings& settings)
{
    // A text box is written with no paragraph of its own to carry a default style, so every
    // phrase carries its own.
    CollectPhraseStyles(0, settings, box.phrases, sheet, nullptr, page);
}

} // namespace html
