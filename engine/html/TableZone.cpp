#include "engine/html/TableZone.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>
#include <map>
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

std::vector<BRow*> RowsOf(const BTable& table)
{
    std::vector<BRow*> rows;
    for (ListPosition p = table.rows.GetHeadPosition(); p;)
        rows.push_back(static_cast<BRow*>(table.rows.GetNextValue(p)));
    return rows;
}

int RoundedAngle(float angle)
{
    const int degrees = static_cast<int>(std::lround(angle)) % 360;
    return degrees < 0 ? degrees + 360 : degrees;
}

void LayOutCell(CPXCell& cell, const BCell& source, const LineContext& context, const HTML4ConversionSettings& settings)
{
    CEDOCObList objects(10);
    source.CollectObjects(objects, false, false, false);
    LineRequest request;
    request.rect = cell.Rect();
    request.tableCell = true;
    request.paddingTop = &cell.paddingTop;
    request.paddingBottom = &cell.paddingBottom;
    request.defaultSlot = settings.PlainMode() ? nullptr : &cell;
    // The cell's objects come sorted by their left edges: its lines are rebuilt first, so that
    // a cell of several lines reads line by line.
    const int angle = RoundedAngle(cell.textAngle);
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
        BHybridLineList lines(true);
        BuildHybridLines(phrases, lines, false, false, nullptr, false, false, false, turned);
        LayoutSegmentText(turned ? static_cast<float>(angle) : 0.0f, lines, context, cell.phrases, request);
    }
    cell.content = request.rect;
}

} // namespace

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

void BuildTableZone(BTable& table, CPXBlock& block, const CPXRect& limits, int nextTop, const LineContext& context,
                    const HTML4ConversionSettings& settings)
{
    auto zone = std::make_unique<CPXTableBlock>();
    CPXTableBlock& model = *zone;
    model.source = &table;
    const bool plain = settings.PlainMode();

    table.AnalyzeAlignment();
    table.AlignColumnEdges();
    if (plain)
        table.ClearCellShading();
    table.MergeContinuationRows(&TableRowTooLow, nullptr, plain);
    table.MergeColumns();
    BTableGrid(&table).MatchCells(true);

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
    if (!plain && sidewaysOnlyRow)
        for (ListPosition p = table.columns.GetHeadPosition(); p;) {
            const auto* column = static_cast<const BColumn*>(table.columns.GetNextValue(p));
            model.columns.push_back({ToPixels(column->GetLeft()), ToPixels(column->GetRight()), 0, 0});
        }

    std::map<const BRow*, size_t> rowIndex;
    for (size_t i = 0; i < rows.size(); ++i)
        rowIndex[rows[i]] = i;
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
                    cell->bottom = model.rows[last]->bottom;
                else
                    cell->bottom = after ? ToPixels(after->GetTop()) : nextTop;
                // Borders take their pixel from the cell: the top-left corner stays.
                if (source->borders & BCell::kTopBorder)
                    ++cell->bottom;
                if (lastBelow->borders & BCell::kBottomBorder)
                    ++cell->bottom;
                if (lastRight->borders & BCell::kRightBorder)
                    --cell->right;
                if (source->borders & BCell::kLeftBorder)
                    --cell->right;
                LayOutCell(*cell, *source, context, settings);
                for (const auto& phrase : cell->phrases)
                    if (phrase->kind == CPXPhraseBase::kText)
                        counted.Add(static_cast<const CPXPhrase&>(*phrase));
                row.Union(cell->Rect());
                tableRect.Union(cell->Rect());
            }
            row.cells.push_back(std::move(cell));
        }
        tableRect.Union(row.Rect());
    }
    if (const CPXPhrase* dominant = counted.Dominant()) {
        model.defaultPhrase.source = new CEDOCPhrase(*dominant->source);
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
