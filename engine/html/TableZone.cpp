#include "engine/html/TableZone.h"

#include "engine/html/HtmlMeasure.h"
#include "engine/html/TextFitting.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/pageprep/PagePreparation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace html {

namespace {

const BCell* LastRight(const BCell* cell)
{
    while (cell->mergedRight)
        cell = cell->mergedRight;
    return cell;
}

// Phrases counted by how they look in HTML, each key with the first phrase seen.
struct PhraseCount {
    using Key = std::tuple<std::string, int, int, uint32_t>;
    struct Entry {
        int count = 0;
        const CPXPhrase* first = nullptr;
    };
    std::map<Key, Entry> entries;

    void Add(const CPXPhrase& phrase)
    {
        const CEDOCPhrase& source = *phrase.source;
        const int flags = source.font ? source.font->flags & (CEDOCFont::kBold | CEDOCFont::kUnderline) : 0;
        Entry& entry = entries[{source.font ? source.font->faceName.GetNarrow() : "", flags, phrase.fontSize,
                                source.textColor}];
        if (!entry.first)
            entry.first = &phrase;
        ++entry.count;
    }
    const CPXPhrase* Dominant() const
    {
        const Entry* best = nullptr;
        for (const auto& [key, entry] : entries)
            if (!best || entry.count > best->count ||
                (entry.count == best->count && entry.first->Height() < best->first->Height()))
                best = &entry;
        return best ? best->first : nullptr;
    }
};

int RoundedTableAngle(float angle)
{
    const int degrees = static_cast<int>(std::lround(angle)) % 360;
    return degrees < 0 ? degrees + 360 : degrees;
}

// The page's own boxes of a table's phrases, before the rows were made to meet: a cell's
// phrases moved into its row band may come to lie on one height.
using PageBoxes = std::map<const CEDOCPhrase*, CEDOCRect>;

void TakeInExtents(CEDOCPhrase& phrase);

void LayOutCell(CPXCell& cell, const BCell& source, const LineContext& context, const HTML4ConversionSettings& settings,
                const PageBoxes& pageBoxes)
{
    CEDOCObList objects(10);
    source.CollectObjects(objects, false, false, false);
    LineRequest request;
    request.rect = cell.Rect();
    request.tableCell = true;
    request.paddingTop = &cell.paddingTop;
    request.paddingBottom = &cell.paddingBottom;
    request.defaultSlot = settings.PlainMode() ? nullptr : &cell;
    request.fit = !settings.PlainMode();
    // The cell's objects come sorted by their left edges: its lines are rebuilt first, so that
    // a cell of several lines reads line by line.
    const int angle = RoundedTableAngle(cell.textAngle);
    const bool turned = angle == 90 || angle == 180 || angle == 270;
    CEDOCObList phrases(10);
    std::vector<CEDOCObject*> others;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        if (AsPhrase(object))
            phrases.AddTail(object);
        else
            others.push_back(object);
    }
    if (turned) {
        request.alignment = 1;
    } else {
        const int code = source.GetAlignmentCode(false);
        request.alignment = code == BCell::kAlignRight ? 2 : code == BCell::kAlignCentre ? 4 : 1;
    }
    if (!others.empty() && !turned) {
        BuildHtmlLine(context, objects, cell.phrases, request);
    } else {
        // The lines are found where the page sets them: two lines of one cell that the row band
        // squeezed onto one height would read as one, sorted by their left edges. A glyph
        // drawn without height (a piece of a built-up arrow or brace) tells no line from the
        // next: such a cell keeps the band's boxes.
        std::vector<std::pair<CEDOCPhrase*, const CEDOCRect*>> own;
        bool measured = true;
        for (ListPosition p = phrases.GetHeadPosition(); p && measured;) {
            CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
            if (const auto found = phrase ? pageBoxes.find(phrase) : pageBoxes.end(); found != pageBoxes.end()) {
                own.emplace_back(phrase, &found->second);
                measured = found->second.top - found->second.bottom >= 0.25f * phrase->size;
            }
        }
        // Grown as the row band grew them, a script still joins the line it belongs to. Only
        // lines the band put together are taken apart: within a line the band's boxes decide.
        BHybridLineList banded(true), paged(true);
        BuildHybridLines(phrases, banded, false, false, nullptr, false, false, false, turned);
        std::vector<std::pair<CEDOCPhrase*, CEDOCRect>> moved;
        for (const auto& [phrase, box] : own)
            if (measured) {
                moved.emplace_back(phrase, CEDOCRect(*phrase));
                static_cast<CEDOCRect&>(*phrase) = *box;
                TakeInExtents(*phrase);
            }
        if (!moved.empty())
            BuildHybridLines(phrases, paged, false, false, nullptr, false, false, false, turned);
        for (const auto& [phrase, box] : moved)
            static_cast<CEDOCRect&>(*phrase) = box;
        // Lines the page draws over each other (the letters of a drawing) are not taken apart:
        // set one under the other, they would still cover each other.
        bool apart = paged.GetCount() > banded.GetCount();
        float above = 0;
        bool first = true;
        for (ListPosition p = paged.GetHeadPosition(); p && apart;) {
            const auto* line = static_cast<const BHybridLine*>(paged.GetNextValue(p));
            float top = -1e30f, bottom = 1e30f;
            for (ListPosition q = line->objects.GetHeadPosition(); q;)
                if (const auto found = pageBoxes.find(AsPhrase(line->objects.GetNextValue(q))); found != pageBoxes.end()) {
                    top = std::max(top, found->second.top);
                    bottom = std::min(bottom, found->second.bottom);
                }
            if (top < bottom)
                continue;
            apart = first || top <= above + 0.5f;
            above = bottom;
            first = false;
        }
        const BHybridLineList& lines = apart ? paged : banded;
        LayoutSegmentText(turned ? static_cast<float>(angle) : 0.0f, lines, context, cell.phrases, request);
    }
    cell.content = request.rect;
    // A browser grows a row to the line height of the text in it: a cell of one line whose
    // text was set taller than its row (the page's font reaches far past its glyphs) would push
    // every row below down over what the page places after the table. Its line keeps the
    // height of the row, or of the face the browser sets it in where that is more.
    const int room = cell.Height() - cell.paddingTop - cell.paddingBottom;
    if (turned || room <= 0 || cell.fittedLines.size() > 1)
        return;
    const auto lower = [room](CPXPhrase& phrase) {
        if (phrase.Height() <= room || !phrase.source)
            return;
        const TextMeasure face =
            MeasureText(u"x", CAdjustPhrase::CEDOCLOGFONT::Make(*phrase.source, phrase.fontSize));
        const int height = std::max(room, face.ascent + face.descent - kFaceHeightGiven);
        if (phrase.Height() > height)
            phrase.bottom = phrase.top - height;
    };
    for (auto& object : cell.phrases)
        if (object->kind == CPXPhraseBase::kText)
            lower(static_cast<CPXPhrase&>(*object));
    if (cell.defaultPhrase)
        lower(*cell.defaultPhrase);
}

void TakeInExtents(CEDOCPhrase& phrase)
{
    const float h = phrase.top - phrase.bottom;
    const float above = phrase.font ? phrase.font->extentAbove : 0;
    const float below = phrase.font ? phrase.font->extentBelow : 0;
    const bool sub = (phrase.flags & CEDOCPhrase::kLoweredScript) != 0;
    const bool sup = (phrase.flags & CEDOCPhrase::kRaisedScript) != 0;
    switch (RoundedTableAngle(phrase.angle)) {
    case 90:
        if (sub)
            phrase.left -= 1.5f * h;
        if (sup)
            phrase.right += 1.5f * h;
        phrase.right += below;
        phrase.left -= above;
        break;
    case 270:
        if (sub)
            phrase.right += 1.5f * h;
        if (sup)
            phrase.left -= 1.5f * h;
        phrase.left -= below;
        phrase.right += above;
        break;
    default:
        if (sub)
            phrase.top += 1.5f * h;
        if (sup)
            phrase.bottom -= 1.5f * h;
        phrase.bottom -= below;
        phrase.top += above;
        break;
    }
}

std::vector<CEDOCPhrase*> CellPhrases(const BCell& cell)
{
    CEDOCObList objects(10);
    cell.CollectObjects(objects, false, false, true);
    std::vector<CEDOCPhrase*> phrases;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p)))
            phrases.push_back(phrase);
    return phrases;
}

// A separator bar turned into a border across a cell merged through it can leave the merge
// known only to the lower cell; the upper one then spans down again, as the text does.
void CompleteVerticalMerges(BTable& table)
{
    for (BRow* row : RowsOf(table)) {
        ListPosition p;
        for (BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p))
            if (BCell* above = cell->mergedAbove; above && above->mergedBelow != cell) {
                if (above->mergedBelow)
                    cell->mergedAbove = nullptr;
                else
                    above->mergedBelow = cell;
            }
    }
    // A sideways span running into a cell that a span from above covers would be written over
    // that span, and its row would hold more cells than the table has columns: the two spans
    // part where one meets the other.
    for (BRow* row : RowsOf(table)) {
        ListPosition p;
        for (BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p))
            if (BCell* right = cell->mergedRight;
                right && right->mergedLeft == cell && !cell->mergedAbove != !right->mergedAbove) {
                cell->mergedRight = nullptr;
                right->mergedLeft = nullptr;
            }
    }
}

} // namespace

void MakeTableRowsContiguous(BTable& table, float top, float nextTop)
{
    const std::vector<BRow*> rows = RowsOf(table);
    float limit = top;
    for (size_t i = 0; i < rows.size(); ++i) {
        BRow& row = *rows[i];
        BRow* next = i + 1 < rows.size() ? rows[i + 1] : nullptr;
        const float oldBottom = row.GetBottom();
        const bool ruleAbove = i == 0 && HasRuleBetweenRows(nullptr, &row, false, 0);
        if (i > 0) {
            row.SetTop(rows[i - 1]->GetBottom());
        } else if (ruleAbove) {
            if (row.GetTop() > limit - 1)
                row.SetTop(limit - 1);
            limit = row.GetTop() - 1;
        }
        const bool ruleBelow = HasRuleBetweenRows(&row, next, false, 0);
        if (ruleBelow)
            row.SetBottom(std::min(row.GetBottom(), row.GetTop()));
        else
            row.SetBottom(row.GetTop());

        float boundary;
        if (ruleBelow) {
            boundary = row.GetBottom() + 1;
        } else if (!next) {
            boundary = nextTop;
        } else {
            const float lo = row.GetContentBottom(true);
            const float hi = next->GetContentTop(true);
            if (lo != -1)
                boundary = hi != -1 ? (lo + hi) / 2 : next->GetBottom();
            else if (next->GetBottom() <= next->GetContentTop(false))
                boundary = hi != -1 ? std::min(next->GetTop(), hi) : next->GetTop();
            else
                boundary = next->GetBottom();
            if (boundary > row.GetTop() && next->GetBottom() < oldBottom)
                boundary = oldBottom;
        }

        ListPosition p;
        for (BCell* cell = row.FirstCell(p); cell; cell = row.NextCell(p)) {
            if (cell->mergedAbove)
                continue;
            const BCell* lastRight = LastRight(cell);
            const BCell* firstLeft = cell->GetLeftPartner();
            for (CEDOCPhrase* phrase : CellPhrases(*cell)) {
                TakeInExtents(*phrase);
                if (lastRight->GetColumn())
                    phrase->right = std::min(phrase->right, lastRight->GetColumn()->GetRight());
                if (firstLeft->GetColumn())
                    phrase->left = std::max(phrase->left, firstLeft->GetColumn()->GetLeft());
                if (phrase->top > limit) {
                    phrase->bottom -= phrase->top - limit;
                    phrase->top = limit;
                }
                if (i == 0 && !ruleAbove && phrase->top > row.GetTop())
                    row.SetTop(phrase->top);
            }
        }
        for (BCell* cell = row.FirstCell(p); cell; cell = row.NextCell(p)) {
            if (cell->mergedBelow)
                continue;
            const BCell* first = cell->GetTopPartner();
            const float ceiling = first->GetRow() ? first->GetRow()->GetTop() : row.GetTop();
            for (CEDOCPhrase* phrase : CellPhrases(*first)) {
                if (phrase->bottom < boundary) {
                    const float height = phrase->top - phrase->bottom;
                    phrase->bottom = boundary;
                    phrase->top = boundary + height;
                    if (phrase->top > ceiling) {
                        phrase->top = ceiling;
                        phrase->bottom = ceiling - height;
                    }
                }
                if (!ruleBelow && phrase->bottom < row.GetBottom())
                    row.SetBottom(phrase->bottom);
            }
        }
        limit = row.GetBottom();
    }
}

bool TableRowTooLow(BRow* row, BRow*, void*)
{
    int height = ToPixels(row->GetTop()) - ToPixels(row->GetBottom());
    bool top = false, bottom = false;
    ListPosition p;
    for (BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p)) {
        top = top || (cell->borders & BCell::kTopBorder) || (cell->GetTopPartner()->borders & BCell::kTopBorder);
        bottom = bottom || (!cell->mergedBelow && (cell->borders & BCell::kBottomBorder));
    }
    height += (top ? -1 : 0) + (bottom ? 1 : 0);
    return height < 2;
}

namespace {

// The last row ends under its own content rather than at the zone below: set at the foot of
// their cells, its text and fields stay where the page shows them.
int LastRowBottom(const BRow& row)
{
    float lowest = row.GetBottom();
    if (const float content = row.GetContentBottom(true); content != -1)
        lowest = std::min(lowest, content);
    return ToPixels(lowest);
}

} // namespace

void BuildTableZone(BTable& table, CPXBlock& block, const CPXRect& limits, int nextTop, const LineContext& context,
                    const HTML4ConversionSettings& settings)
{
    auto zone = std::make_unique<CPXTableBlock>();
    CPXTableBlock& model = *zone;
    model.source = &table;
    const bool plain = settings.PlainMode();

    PageBoxes pageBoxes;
    for (BRow* row : RowsOf(table)) {
        ListPosition p;
        for (BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p))
            for (const CEDOCPhrase* phrase : CellPhrases(*cell))
                pageBoxes.emplace(phrase, CEDOCRect(*phrase));
    }
    // The rows and columns of the RTF's table: the CSV export's grid of texts with its spans.
    PrepareTableGrid(table, true);
    CompleteVerticalMerges(table);
    table.AnalyzeAlignment();
    table.AlignColumnEdges();
    if (!table.rows.IsEmpty())
        MakeTableRowsContiguous(table, static_cast<BRow*>(table.rows.GetHead())->GetTop(), ToPoints(nextTop));
    if (plain)
        table.ClearCellShading();
    // A row the contiguous edges leave under 2 px high is no row of the page.
    table.MergeContinuationRows(&TableRowTooLow, nullptr, plain);

    const std::vector<BRow*> rows = RowsOf(table);
    const int left = ToPixels(table.GetLeft());
    const int right = ToPixels(table.GetRight());
    for (size_t i = 0; i < rows.size(); ++i) {
        auto row = std::make_unique<CPXRow>();
        row->source = rows[i];
        row->left = left;
        row->right = right;
        row->top = i == 0 ? ToPixels(rows[i]->GetTop()) : model.rows.back()->bottom;
        row->bottom = ToPixels(rows[i]->GetBottom());
        model.rows.push_back(std::move(row));
    }

    bool sidewaysOnlyRow = false;
    for (BRow* row : rows) {
        ListPosition p;
        bool all = row->GetCellCount() > 0;
        for (BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p))
            all = all && (cell->mergedLeft || cell->mergedRight);
        sidewaysOnlyRow = sidewaysOnlyRow || all;
    }
    // A column that no cell of its own holds gets its width only from the cells spanning it,
    // which a browser shares out as it likes: the row of widths fixes it too.
    std::set<const BColumn*> held;
    for (BRow* row : rows) {
        ListPosition p;
        for (BCell* cell = row->FirstCell(p); cell; cell = row->NextCell(p))
            if (!cell->mergedLeft && !cell->mergedRight && cell->GetColumn())
                held.insert(cell->GetColumn());
    }
    bool unheldColumn = false;
    for (ListPosition p = table.columns.GetHeadPosition(); p;)
        if (!held.count(static_cast<const BColumn*>(table.columns.GetNextValue(p))))
            unheldColumn = true;
    if (!plain && (sidewaysOnlyRow || unheldColumn))
        for (ListPosition p = table.columns.GetHeadPosition(); p;) {
            const auto* column = static_cast<const BColumn*>(table.columns.GetNextValue(p));
            model.columns.push_back({ToPixels(column->GetLeft()), ToPixels(column->GetRight()), 0, 0});
        }

    std::map<const BRow*, size_t> rowIndex;
    for (size_t i = 0; i < rows.size(); ++i)
        rowIndex[rows[i]] = i;
    // Cells span the rows' own edges, not the edges grown by the cells laid out before them.
    std::vector<int> rowBottoms;
    for (const auto& row : model.rows)
        rowBottoms.push_back(row->bottom);
    PhraseCount counted;
    CPXRect tableRect;
    for (size_t i = 0; i < rows.size(); ++i) {
        CPXRow& row = *model.rows[i];
        ListPosition p;
        for (BCell* source = rows[i]->FirstCell(p); source; source = rows[i]->NextCell(p)) {
            auto cell = std::make_unique<CPXCell>();
            cell->source = source;
            cell->textAngle = source->GetTextAngle();
            if (!source->mergedLeft && !source->mergedAbove && source->GetColumn()) {
                const BCell* lastRight = LastRight(source);
                const BCell* lastBelow = source->GetBottomPartner();
                cell->left = ToPixels(source->GetColumn()->GetLeft());
                cell->right = lastRight->GetColumn() ? ToPixels(lastRight->GetColumn()->GetRight()) : cell->left;
                cell->top = row.top;
                size_t last = i;
                if (const auto found = rowIndex.find(lastBelow->GetRow()); found != rowIndex.end())
                    last = found->second;
                const BRow* after = last + 1 < rows.size() ? rows[last + 1] : nullptr;
                if (HasRuleBetweenRows(rows[last], after, false, 0))
                    cell->bottom = rowBottoms[last];
                else if (after)
                    cell->bottom = ToPixels(after->GetTop());
                else
                    cell->bottom = std::max(nextTop, LastRowBottom(*rows[last]));
                // Borders take their pixel from the cell: the top-left corner stays.
                if (source->borders & BCell::kTopBorder)
                    ++cell->bottom;
                if (lastBelow->borders & BCell::kBottomBorder)
                    ++cell->bottom;
                if (lastRight->borders & BCell::kRightBorder)
                    --cell->right;
                if (source->borders & BCell::kLeftBorder)
                    --cell->right;
                LayOutCell(*cell, *source, context, settings, pageBoxes);
                for (const auto& phrase : cell->phrases)
                    if (phrase->kind == CPXPhraseBase::kText)
                        counted.Add(static_cast<const CPXPhrase&>(*phrase));
                // A cell spanning rows down would swallow the rows below into its first one.
                if (last == i)
                    row.Union(cell->Rect());
                tableRect.Union(cell->Rect());
            }
            row.cells.push_back(std::move(cell));
        }
        tableRect.Union(row.Rect());
    }
    if (const CPXPhrase* dominant = counted.Dominant()) {
        model.defaultPhrase.source = CEDOCPhrase::CopyWithoutLetters(*dominant->source);
        model.defaultPhrase.ownsSource = true;
        model.defaultPhrase.fontSize = dominant->fontSize;
        model.defaultPhrase.SetRect(dominant->Rect());
    }
    (void)limits;
    model.SetRect(tableRect);
    block.Union(model.Rect());
    block.children.push_back(std::move(zone));
}

} // namespace html
