#include "engine/rtf/page/TableWriter.h"
#include "engine/rtf/page/ControlWords.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BColumn.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/TableNormalise.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/page/FormFieldObject.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/PageRuns.h"
#include "engine/rtf/runs/ParagraphText.h"
#include "engine/rtf/runs/RunText.h"
#include "platform/text/Formatted.h"
#include "platform/text/RtfUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;
// Points a cell keeps beyond its fitted text's length: a reader measures the face a little
// wider than we do.
constexpr float kIndentMargin = 2;
// Points: the narrowest a column is written.
constexpr float kNarrowestColumn = 1;

// Whether a cell's words are set as plain level text, whose boxes show where its text runs.
bool HoldsPlainText(const BCell& cell)
{
    return cell.leadingAffixes.IsEmpty() && cell.secondLeadingAffixes.IsEmpty() && cell.trailingAffixes.IsEmpty() &&
           std::abs(platform::TruncToInt32(cell.GetTextAngle())) % 180 == 0;
}

// How far the cell's words reach on the page, left and right; false for a cell without words.
bool TextReach(const BCell& cell, float& left, float& right)
{
    bool any = false;
    for (ListPosition p = cell.objects.GetHeadPosition(); p;) {
        const auto* phrase = dynamic_cast<const CEDOCPhrase*>(cell.objects.GetNextValue(p));
        if (!phrase)
            continue;
        CEDOCRect box = *phrase;
        box.Normalize();
        left = any ? std::min(left, box.left) : box.left;
        right = any ? std::max(right, box.right) : box.right;
        any = true;
    }
    return any;
}

// The largest size of the cell's words, 0 for a cell without words.
float LargestSize(const BCell& cell)
{
    float largest = 0;
    for (ListPosition p = cell.objects.GetHeadPosition(); p;)
        if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(cell.objects.GetNextValue(p)))
            largest = std::max(largest, phrase->size);
    return largest;
}

// The height written for `row` in twips: its height on the page, less the rule drawn below it
// as a cell border, which adds to the row's height. `next` is the row below (null for the last).
int WrittenRowHeight(const BRow& row, const BRow* next)
{
    int height = platform::TwipsRounded(row.top - row.bottom);
    if (HasRuleBetweenRows(&row, next, false, 0.0f))
        height -= next && CompareRowBorders(&row, next) ? 20 : 15;
    return height;
}

const BCell* Rightmost(const BCell& cell)
{
    const BCell* right = &cell;
    // A broken chain that loops back must not hang the writer.
    for (int steps = 0; right->mergedRight && steps < 100000; ++steps)
        right = right->mergedRight;
    return right;
}

const BCell* Leftmost(const BCell& cell)
{
    const BCell* left = &cell;
    for (int steps = 0; left->mergedLeft && steps < 100000; ++steps)
        left = left->mergedLeft;
    return left;
}

// The column of the end of a merged area, the cell's own when that end has none.
const BColumn& ColumnOf(const BCell* end, const BCell& cell)
{
    return end->column ? *end->column : *cell.column;
}

bool HasPrefix1(const BColumn& column)
{
    return column.hasLeadingAffix && column.firstAffixRight >= 0;
}

bool HasPrefix2(const BColumn& column)
{
    return column.hasSecondLeadingAffix && column.secondAffixRight >= 0;
}

bool HasSuffix(const BColumn& column)
{
    return column.hasTrailingAffix && column.trailingAffixLeft >= 0 && column.trailingAffixLeft < column.right;
}

// The left and right edges of a cell part: the amount between the prefixes and the suffix, a
// merged area reaching its last column.
void PartEdges(const BCell& cell, int part, int flags, float& left, float& right)
{
    const BColumn& column = *cell.column;
    const BColumn& last = ColumnOf(Rightmost(cell), cell);
    const bool affixes = (flags & kConvColumnAffixes) != 0;
    switch (part) {
    case kCellPrefix1:
        left = column.left;
        right = column.firstAffixRight;
        return;
    case kCellPrefix2:
        left = HasPrefix1(column) ? column.firstAffixRight : column.left;
        right = column.secondAffixRight;
        return;
    case kCellSuffix:
        left = last.trailingAffixLeft;
        right = last.right;
        return;
    default:
        left = affixes && HasPrefix2(column) ? column.secondAffixRight
               : affixes && HasPrefix1(column) ? column.firstAffixRight
                                               : column.left;
        right = affixes && HasSuffix(last) ? last.trailingAffixLeft : last.right;
    }
}

// The parts of a cell in the order they stand in the row.
std::vector<int> PartsOf(const BCell& cell, int flags)
{
    std::vector<int> parts;
    for (int part : {kCellPrefix1, kCellPrefix2, kCellMain, kCellSuffix})
        if (CellPartWritten(cell, part, flags))
            parts.push_back(part);
    return parts;
}

void AppendBorder(std::string& out, const char* side, bool drawn, bool doubled, int colour, CEDOCObList& colours)
{
    out += side;
    if (!drawn) {
        out += "\\brdrnone ";
        return;
    }
    out += doubled ? "\\brdrdb\\brdrw5" : "\\brdrs\\brdrw20";
    if (static_cast<uint32_t>(colour) != kBlack)
        platform::AppendPrintf(out, "\\brdrcf%d", ColourIndexInTable(colours, static_cast<uint32_t>(colour), true));
    out += ' ';
}

void AppendCellDefinition(std::string& out, const BCell& cell, int part, float areaLeft, CEDOCObList& colours,
                          int flags)
{
    float left = 0, right = 0;
    PartEdges(cell, part, flags, left, right);
    const BCell& first = *Leftmost(cell);
    const BCell& last = *Rightmost(cell);
    if (cell.mergedAbove)
        out += "\\clvmrg";
    else if (cell.mergedBelow)
        out += "\\clvmgf";
    out += "\\clvertalb";
    const int borders = first.borders;
    AppendBorder(out, "\\clbrdrt", borders & BCell::kTopBorder, borders & BCell::kDoubleTopBorder,
                 first.topBorderColour, colours);
    const BColumn& column = ColumnOf(&first, cell);
    const bool affixes = (flags & kConvColumnAffixes) != 0;
    const bool prefixed = affixes && (HasPrefix1(column) || HasPrefix2(column));
    if ((part == kCellMain && !prefixed) || part == kCellPrefix1 || (part == kCellPrefix2 && !HasPrefix1(column)))
        AppendBorder(out, "\\clbrdrl", borders & BCell::kLeftBorder, false, first.leftBorderColour, colours);
    AppendBorder(out, "\\clbrdrb", borders & BCell::kBottomBorder, borders & BCell::kDoubleBottomBorder,
                 first.bottomBorderColour, colours);
    if ((part == kCellMain && !CellPartWritten(last, kCellSuffix, flags)) || part == kCellSuffix)
        AppendBorder(out, "\\clbrdrr", last.borders & BCell::kRightBorder, false, last.rightBorderColour, colours);
    const int degrees = platform::TruncToInt32(cell.GetTextAngle());
    if (std::abs(degrees % 180) == 90)
        out += degrees == 90 ? "\\cltxtbrl" : "\\cltxbtlr";
    else
        out += "\\cltxlrtb";
    const auto shading = static_cast<uint32_t>(cell.GetMergedShading());
    if (shading != static_cast<uint32_t>(BCell::kNoColour) && shading != kWhite) {
        const int index = ColourIndexInTable(colours, shading, true);
        platform::AppendPrintf(out, "\\clcbpat%d\\clcbpatraw%d", index, index);
    }
    platform::AppendPrintf(out, "\\clftsWidth3\\clwWidth%d \\cellx%d\n", platform::TwipsRounded(right - left), platform::TwipsRounded(right - areaLeft));
}

std::vector<BCell*> Cells(const BRow& row)
{
    std::vector<BCell*> cells;
    ListPosition at;
    for (BCell* cell = row.FirstCell(at); cell; cell = row.NextCell(at))
        if (cell->column)
            cells.push_back(cell);
    return cells;
}

// A cell part's text, built before its row is written.
struct PartText {
    ParagraphText text;
    CEDOCRect bound;   // the content as it stands on the page
    bool content = false;
};

using PartKey = std::pair<const BCell*, int>;

const CEDOCObList& PartObjects(const BCell& cell, int part)
{
    switch (part) {
    case kCellPrefix1:
        return cell.leadingAffixes;
    case kCellPrefix2:
        return cell.secondLeadingAffixes;
    case kCellSuffix:
        return Rightmost(cell)->trailingAffixes;
    default:
        return cell.objects;
    }
}

int AlignmentCode(const BCell& cell)
{
    return cell.rightAligned ? BCell::kAlignRight : cell.GetAlignmentCode(true);
}

class TableWriter {
public:
    TableWriter(std::string& out, BTable& table, float areaLeft, const RtfTableInput& input)
        : out_(out), table_(table), areaLeft_(areaLeft), in_(input), flags_(input.settings->flags)
    {
    }

    void Write()
    {
        table_.LimitCellsPerRow();
        ShareColumnEdges();
        std::vector<BRow*> rows;
        for (ListPosition p = table_.rows.GetHeadPosition(); p;)
            if (auto* row = dynamic_cast<BRow*>(table_.rows.GetNextValue(p)))
                rows.push_back(row);
        FitColumnEdgesToText(rows);
        RaiseColumnEdges();
        for (BRow* row : rows) {
            JoinRowWiderThanItsCells(*row);
            TakeEmptyCellsRunInto(*row);
        }
        JoinNarrowMergedAreas(rows);
        BuildTexts(rows);
        const bool spacer = table_.HasVerticalMerges();
        const float tableLeft = table_.GetLeft();
        out_ += "\n{\\trqc";
        for (size_t i = 0; i < rows.size(); ++i) {
            const BRow* next = i + 1 < rows.size() ? rows[i + 1] : nullptr;
            const std::string definition =
                BuildRowDefinition(*rows[i], next, tableLeft, areaLeft_, spacer, *in_.colours, in_.rightToLeft, flags_);
            out_ += definition;
            WriteCells(*rows[i], next, spacer);
            out_ += definition;
            out_ += "\\row \n\n";
        }
        out_ += "\n}";
    }

private:
    void ShareColumnEdges()
    {
        BColumn* previous = nullptr;
        for (ListPosition p = table_.columns.GetHeadPosition(); p;) {
            auto* column = dynamic_cast<BColumn*>(table_.columns.GetNextValue(p));
            if (!column)
                continue;
            if (previous) {
                const float middle = (previous->right + column->left) / 2;
                previous->right = middle;
                column->left = middle;
            }
            previous = column;
        }
    }

    // An edge between two columns that cuts through the text of a cell on the page (one column
    // taken wide by a row of its own) may leave the other a sliver narrower than its text, where
    // a reader sets the text one letter to a line and the row grows down the page. Where the texts of the two
    // columns leave room between them, the edge moves into the middle of that room. Cells
    // over several columns, with affixes or with turned text say nothing of an edge.
    void FitColumnEdgesToText(const std::vector<BRow*>& rows)
    {
        std::vector<BColumn*> columns;
        std::map<const BColumn*, size_t> index;
        for (ListPosition p = table_.columns.GetHeadPosition(); p;)
            if (auto* column = dynamic_cast<BColumn*>(table_.columns.GetNextValue(p))) {
                index[column] = columns.size();
                columns.push_back(column);
            }
        constexpr float kNone = std::numeric_limits<float>::infinity();
        std::vector<float> textLeft(columns.size(), kNone), textRight(columns.size(), -kNone);
        for (const BRow* row : rows)
            for (const BCell* cell : Cells(*row)) {
                const auto at = index.find(cell->column);
                float left = 0, right = 0;
                if (at == index.end() || cell->mergedLeft || cell->mergedRight || !HoldsPlainText(*cell) ||
                    !TextReach(*cell, left, right))
                    continue;
                textLeft[at->second] = std::min(textLeft[at->second], left);
                textRight[at->second] = std::max(textRight[at->second], right);
            }
        // Points text may reach past an edge before the edge counts as cutting it: as far as a
        // row's words may run past their cells (JoinRowWiderThanItsCells), such as a slanted
        // letter's overhang.
        constexpr float kSlack = 2;
        for (size_t i = 0; i + 1 < columns.size(); ++i) {
            BColumn& left = *columns[i];
            BColumn& right = *columns[i + 1];
            if (left.right != right.left || textRight[i] == -kNone || textLeft[i + 1] == kNone)
                continue;
            const float edge = left.right;
            if (textRight[i] <= edge + kSlack && textLeft[i + 1] >= edge - kSlack)
                continue;
            // Only a column left narrower than its own text is a sliver; text that merely
            // reaches over an edge into a column wide enough for it reads well as it is.
            const bool leftSliver = textLeft[i] != kNone && textRight[i] - textLeft[i] > left.right - left.left;
            const bool rightSliver =
                textRight[i + 1] != -kNone && textRight[i + 1] - textLeft[i + 1] > right.right - right.left;
            if (!leftSliver && !rightSliver)
                continue;
            const float from = std::max(textRight[i], left.left + kNarrowestColumn);
            const float to = std::min(textLeft[i + 1], right.right - kNarrowestColumn);
            // Texts that touch leave no room to part them: the edge stays.
            if (to - from < kSlack / 2)
                continue;
            left.right = right.left = (from + to) / 2;
        }
    }

    // Columns that overlap on the page would give edges that go backwards, which a reader takes
    // for cells one letter wide: each column starts where the one before it ends and is at
    // least kNarrowestColumn wide, the columns after it moving right as far as needed. Text
    // that then runs past its cell joins its row (JoinRowWiderThanItsCells).
    void RaiseColumnEdges()
    {
        float previousRight = -std::numeric_limits<float>::infinity();
        for (ListPosition p = table_.columns.GetHeadPosition(); p;) {
            auto* column = dynamic_cast<BColumn*>(table_.columns.GetNextValue(p));
            if (!column)
                continue;
            const float shift = std::max(previousRight - column->left, 0.0f);
            column->left += shift;
            column->right = std::max(column->right + shift, column->left + kNarrowestColumn);
            for (float* edge : {&column->firstAffixRight, &column->secondAffixRight, &column->trailingAffixLeft})
                if (*edge >= 0)
                    *edge = std::clamp(*edge + shift, column->left, column->right);
            previousRight = column->right;
        }
    }

    // A row whose text reaches across its cells' edges on the page is one cell over the row: a
    // reader wraps such text inside its narrow cell, the row grows, and the page's last lines
    // go over onto another page. A row that shares cells with the rows above or below it is
    // joined only where a cell is less than half as wide as its own words, and more than a
    // letter short of them (a line of running text cut into a grid), which a reader would
    // squeeze to a sliver; it then leaves those shared cells, whose text stays where it is
    // kept, in the merged area's top cell. Rows with affixes or turned text stay.
    void JoinRowWiderThanItsCells(const BRow& row)
    {
        const std::vector<BCell*> cells = Cells(row);
        if (cells.size() < 2)
            return;
        bool wider = false, sliver = false, shared = false;
        for (const BCell* cell : cells) {
            if (!HoldsPlainText(*cell))
                return;
            shared = shared || cell->mergedAbove || cell->mergedBelow;
            if (cell->mergedLeft)
                continue;
            float left = 0, right = 0;
            PartEdges(*cell, kCellMain, flags_, left, right);
            float textLeft = 0, textRight = 0;
            if (!TextReach(*cell, textLeft, textRight))
                continue;
            // A word that runs two points past its cell on either side.
            wider = wider || textLeft < left - 2 || textRight > right + 2;
            // The text of a merged area comes from all its rows: only a cell of one row tells. A
            // glyph a little wider than a narrow column is no line cut apart: more than a letter
            // (an em of its largest size) must be left over.
            const float over = textRight - textLeft - (right - left);
            sliver = sliver || (!cell->mergedAbove && !cell->mergedBelow && right - left < (textRight - textLeft) / 2 &&
                                over > LargestSize(*cell));
        }
        if (!wider || (shared && !sliver))
            return;
        for (BCell* cell : cells) {
            if (cell->mergedAbove)
                cell->mergedAbove->mergedBelow = nullptr;
            if (cell->mergedBelow)
                cell->mergedBelow->mergedAbove = nullptr;
            cell->mergedAbove = cell->mergedBelow = nullptr;
        }
        BCell* first = cells.front();
        for (size_t i = 1; i < cells.size(); ++i) {
            cells[i - 1]->mergedRight = cells[i];
            cells[i]->mergedLeft = cells[i - 1];
            for (ListPosition p = cells[i]->objects.GetHeadPosition(); p;)
                first->objects.AddTail(cells[i]->objects.GetNextValue(p));
            cells[i]->objects.RemoveAll();
        }
    }

    // A cell whose words run on past its right edge over cells of its row that hold nothing
    // takes those cells: a reader breaks a word inside its narrow cell a letter or two to a
    // line, and the row grows down the page (a column parted by the words of a cell's other
    // line, "200D 2642 FE0F" under "1F64B 1F3FB"). Cells of vertical merges, whose edges the
    // rows they span share, are left to JoinNarrowMergedAreas; a rule or fill between cells stays.
    void TakeEmptyCellsRunInto(const BRow& row)
    {
        constexpr float kSlack = 2;
        constexpr int kSides = BCell::kTopBorder | BCell::kDoubleTopBorder | BCell::kBottomBorder |
                               BCell::kDoubleBottomBorder;
        auto free = [](const BCell& cell) {
            return cell.objects.IsEmpty() && HoldsPlainText(cell) && !cell.mergedAbove && !cell.mergedBelow &&
                   !cell.mergedLeft && !cell.mergedRight;
        };
        const std::vector<BCell*> cells = Cells(row);
        for (size_t i = 0; i < cells.size(); ++i) {
            BCell* cell = cells[i];
            float textLeft = 0, textRight = 0;
            if (cell->mergedLeft || cell->mergedAbove || cell->mergedBelow || !HoldsPlainText(*cell) ||
                !TextReach(*cell, textLeft, textRight))
                continue;
            size_t next = i + 1;
            while (next < cells.size() && cells[next]->mergedLeft)
                ++next;
            float left = 0, right = 0;
            PartEdges(*cell, kCellMain, flags_, left, right);
            for (; textRight > right + kSlack && next < cells.size() && free(*cells[next]); ++next) {
                BCell* end = const_cast<BCell*>(Rightmost(*cell));
                BCell* taken = cells[next];
                if ((end->borders & BCell::kRightBorder) || (taken->borders & kSides) != (cell->borders & kSides) ||
                    taken->GetMergedShading() != cell->GetMergedShading())
                    break;
                end->mergedRight = taken;
                taken->mergedLeft = end;
                PartEdges(*cell, kCellMain, flags_, left, right);
            }
        }
    }

    // Whether the cell is less than half as wide as its words and more than a letter short of
    // them (JoinRowWiderThanItsCells' sliver).
    bool TooNarrow(const BCell& cell) const
    {
        float left = 0, right = 0, textLeft = 0, textRight = 0;
        PartEdges(cell, kCellMain, flags_, left, right);
        return TextReach(cell, textLeft, textRight) && right - left < (textRight - textLeft) / 2 &&
               textRight - textLeft - (right - left) > LargestSize(cell);
    }

    // Joins the merged area `area` (its cells top to bottom) with the cells beside it, `side`
    // -1 to the left and +1 to the right, when they are empty or one area over the same rows;
    // `area` becomes the joined area's leftmost cells.
    template <typename Beside>
    static bool JoinBeside(std::vector<BCell*>& area, int side, const Beside& beside)
    {
        constexpr int kSides = BCell::kTopBorder | BCell::kDoubleTopBorder | BCell::kBottomBorder |
                               BCell::kDoubleBottomBorder;
        std::vector<BCell*> other;
        bool free = true, spanned = true;
        for (size_t i = 0; i < area.size(); ++i) {
            BCell* next = beside(*area[i], side);
            if (!next || next->mergedLeft || next->mergedRight || !HoldsPlainText(*next))
                return false;
            BCell* l = side > 0 ? area[i] : next;
            BCell* r = side > 0 ? next : area[i];
            if ((Rightmost(*l)->borders & BCell::kRightBorder) || (l->borders & kSides) != (r->borders & kSides) ||
                l->GetMergedShading() != r->GetMergedShading())
                return false;
            free = free && next->objects.IsEmpty() && !next->mergedAbove && !next->mergedBelow;
            spanned = spanned && next->mergedAbove == (i ? other.back() : nullptr) &&
                      (i + 1 < area.size() ? next->mergedBelow != nullptr : next->mergedBelow == nullptr);
            other.push_back(next);
        }
        if (!free && !spanned)
            return false;
        std::vector<BCell*>& lefts = side > 0 ? area : other;
        std::vector<BCell*>& rights = side > 0 ? other : area;
        for (size_t i = 0; i < area.size(); ++i) {
            BCell* end = const_cast<BCell*>(Rightmost(*lefts[i]));
            end->mergedRight = rights[i];
            rights[i]->mergedLeft = end;
            if (i) {
                lefts[i - 1]->mergedBelow = lefts[i];
                lefts[i]->mergedAbove = lefts[i - 1];
            }
            for (ListPosition p = rights[i]->objects.GetHeadPosition(); p;)
                lefts.front()->objects.AddTail(rights[i]->objects.GetNextValue(p));
            rights[i]->objects.RemoveAll();
        }
        if (side < 0)
            area = other;
        return true;
    }

    // A vertically merged area less than half as wide as its words, and more than a letter short
    // of them, is a sliver a reader sets a letter to a line, growing its rows down the page (a
    // page number of an index under a column one point wide). Its column joins the neighbouring
    // one in every row the area spans, where those cells are empty or one area over the same
    // rows and no rule or fill parts them; the words then stand together in the top cell.
    void JoinNarrowMergedAreas(const std::vector<BRow*>& rows)
    {
        std::map<const BRow*, std::vector<BCell*>> cellsOf;
        for (const BRow* row : rows)
            cellsOf[row] = Cells(*row);
        // The cell beside `cell` in its row, `step` -1 to the left and +1 to the right.
        auto beside = [&](const BCell& cell, int step) -> BCell* {
            const auto found = cell.row ? cellsOf.find(cell.row) : cellsOf.end();
            if (found == cellsOf.end())
                return nullptr;
            const std::vector<BCell*>& cells = found->second;
            const BCell* from = step > 0 ? Rightmost(cell) : &cell;
            const auto at = std::find(cells.begin(), cells.end(), from);
            if (at == cells.end())
                return nullptr;
            const auto index = (at - cells.begin()) + step;
            return index >= 0 && index < static_cast<std::ptrdiff_t>(cells.size()) ? cells[index] : nullptr;
        };
        for (const BRow* row : rows)
            for (BCell* head : cellsOf[row]) {
                if (!head->mergedBelow || head->mergedAbove || head->mergedLeft || !HoldsPlainText(*head))
                    continue;
                std::vector<BCell*> area;
                for (BCell* c = head; c && area.size() < 100000; c = c->mergedBelow)
                    area.push_back(c);
                while (TooNarrow(*area.front()) && (JoinBeside(area, +1, beside) || JoinBeside(area, -1, beside))) {
                }
            }
    }

    void BuildTexts(const std::vector<BRow*>& rows)
    {
        std::map<const BRow*, int> heights;
        for (size_t i = 0; i < rows.size(); ++i)
            heights[rows[i]] = WrittenRowHeight(*rows[i], i + 1 < rows.size() ? rows[i + 1] : nullptr);
        int scale = 100;
        for (const BRow* row : rows)
            for (BCell* cell : Cells(*row))
                for (int part : PartsOf(*cell, flags_)) {
                    PartText& text = texts_[{cell, part}];
                    BuildPart(*cell, part, text);
                    cell->lineSpacing[part] = FitSpacingToSpan(*cell, text, heights);
                    cell->charScale[part] = text.text.fieldPercentage;
                    scale = std::min(scale, text.text.fieldPercentage);
                }
        if (!(flags_ & kConvUniformTables))
            return;
        for (const BRow* row : rows)
            for (BCell* cell : Cells(*row))
                for (int& part : cell->charScale)
                    part = scale;
    }

    // A cell's exact line spacing, no more than the rows it spans give each of its lines: the
    // fitting lets a line grow up to the text's top on the page, which may stand above the
    // row, and a reader grows the span's last row to hold taller lines, which pushes the
    // rest of the page down and, at its foot, over onto the next page.
    static int FitSpacingToSpan(const BCell& cell, const PartText& text, const std::map<const BRow*, int>& heights)
    {
        const int spacing = text.text.lineSpacing;
        if (spacing >= 0 || !text.content)
            return spacing;
        int span = 0;
        int steps = 0;
        // A broken chain that loops back must not hang the writer.
        for (const BCell* c = &cell; c && steps < 100000; c = c->mergedBelow, ++steps) {
            const auto found = c->row ? heights.find(c->row) : heights.end();
            if (found == heights.end())
                return spacing;
            span += found->second;
        }
        const int each = span / std::max(text.text.lineCount, 1);
        return -std::min(-spacing, std::max(each, 1));
    }

    static bool LeftNeighbourHasText(const BCell& cell)
    {
        const BCell* before = nullptr;
        for (const BCell* other : Cells(*cell.row)) {
            if (other == &cell)
                break;
            if (!other->mergedLeft)
                before = other;
        }
        if (!before)
            return false;
        for (ListPosition p = before->objects.GetHeadPosition(); p;)
            if (dynamic_cast<const CEDOCPhrase*>(before->objects.GetNextValue(p)))
                return true;
        return false;
    }

    void BuildPart(const BCell& cell, int part, PartText& result)
    {
        LineGroup group;
        LinesOfObjects(PartObjects(cell, part), group);
        result.content = BoxOfLineObjects(group);
        result.bound = group.box;
        if (!result.content)
            return;
        float left = 0, right = 0;
        PartEdges(cell, part, flags_, left, right);
        const BCell* bottom = cell.GetBottomPartner();
        CEDOCRect room(left, cell.row->top, right, bottom && bottom->row ? bottom->row->bottom : cell.row->bottom);
        ParagraphRequest request;
        request.settings = in_.settings;
        request.page = in_.page;
        request.fonts = in_.fonts;
        request.colours = in_.colours;
        request.lines = group.lines;
        request.groupBox = group.box;
        request.obstacles = in_.obstacles;
        request.verticalRoom = &room;
        request.keepSpacing = true;
        request.wantLineSpacing = true;
        request.wantCharScale = true;
        request.rightToLeft = in_.rightToLeft;
        request.dictionary = in_.dictionary;
        request.context = in_.context;
        request.coverage = in_.coverage;
        if (part == kCellMain) {
            const BColumn& column = *cell.column;
            const BColumn& last = ColumnOf(Rightmost(cell), cell);
            const int code = AlignmentCode(cell);
            if (code == BCell::kAlignRight) {
                request.leftOverride = HasPrefix2(column)   ? column.secondAffixRight
                                       : HasPrefix1(column) ? column.firstAffixRight
                                                            : column.left + 1;
                // Beside a cell with text, whose own text may end at this column's edge, the text
                // keeps a word space clear of that edge (or its own gap, when smaller): spread out
                // to it in a wider face, the two cells' words would read as one.
                if (!HasPrefix1(column) && !HasPrefix2(column) && LeftNeighbourHasText(cell))
                    request.leftOverride = std::max(request.leftOverride,
                                                    std::min(result.bound.left, column.left + column.GetMeanFontSize() / 4));
            } else if (code == BCell::kAlignLeft) {
                request.rightOverride = HasSuffix(last) ? last.trailingAffixLeft : last.right - 1;
                if (!HasSuffix(last) && HasRuleBetweenColumns(&last, table_.NextColumn(&last), false))
                    request.rightOverride -= 1;
            }
        }
        BuildParagraphText(request, result.text);
    }

    void WriteCells(const BRow& row, const BRow* next, bool spacer)
    {
        for (const BCell* cell : Cells(row))
            for (int part : PartsOf(*cell, flags_))
                WriteCellContent(*cell, part, row, next);
        if (!spacer)
            return;
        out_ += "\\pard\\plain\\intbl{";
        if (row.top - row.bottom <= 2)
            out_ += "\\sl-20";
        out_ += "\\fs1\\cell}\\pard\\intbl\n";
    }

    void WriteCellContent(const BCell& cell, int part, const BRow& row, const BRow* next)
    {
        const PartText& text = texts_[{&cell, part}];
        const bool rtl = in_.rightToLeft;
        std::string properties = "\\intbl";
        const int code = AlignmentCode(cell);
        const int degrees = platform::TruncToInt32(cell.GetTextAngle());
        const bool turned = std::abs(degrees % 180) == 90;
        if (part == kCellMain && text.content && !cell.rightAligned) {
            float left = 0, right = 0;
            PartEdges(cell, part, flags_, left, right);
            float indent = 0;
            bool leftSide = true;
            float room = right - left;
            float length = text.text.groupBox.right - text.text.groupBox.left;
            if (turned) {
                // Turned text runs along the row's height and is set from the cell's bottom
                // (the start of a rising line, the end of a falling one): its indent is the
                // content's height above that bottom.
                const BCell* lowest = cell.GetBottomPartner();
                const float bottom = lowest && lowest->row ? lowest->row->bottom : cell.row->bottom;
                room = cell.row->top - bottom;
                length = std::fabs(text.text.groupBox.top - text.text.groupBox.bottom);
                indent = text.bound.bottom - bottom + std::min(cell.row->top - text.bound.top, 0.0f);
                leftSide = degrees != 90;
            } else {
                const float l = text.bound.left - left;
                const float r = right - text.bound.right;
                const float halfFont = cell.column->GetMeanFontSize() / 2;
                if (code == BCell::kAlignLeft) {
                    indent = l + std::min(r, 0.0f);
                } else if (code == BCell::kAlignRight) {
                    indent = r + std::min(l, 0.0f) - halfFont;
                    // Pushed towards its edge, the text would close up on the next cell's.
                    if (const float gap = GapToNextContent(cell, row); gap > 0)
                        indent = std::max(indent, r + std::min(l, 0.0f) - gap / 4);
                    leftSide = false;
                } else if (code == BCell::kAlignCentre) {
                    if (r > l && r > 0) {
                        indent = r - std::fabs(l) - halfFont;
                        leftSide = false;
                    } else if (l > r && l > 0) {
                        indent = l - std::fabs(r) - halfFont;
                    }
                }
            }
            // An indent that leaves less than the fitted text's length would make a reader
            // break its words.
            indent = std::min(indent, room - length - kIndentMargin);
            // A negative indent would push the text out of its cell.
            if (const int twips = platform::TwipsRounded(indent); twips > 0) {
                if (!rtl)
                    platform::AppendPrintf(properties, "\\%si%d", leftSide ? "l" : "r", twips);
                else
                    AppendRightToLeftIndents(properties, leftSide ? twips : 0, leftSide ? 0 : twips);
            }
        }
        const char* left = rtl ? "\\qr" : "\\ql";
        const char* right = rtl ? "\\ql" : "\\qr";
        if (turned)
            properties += degrees == 90 ? right : left;
        else if (part == kCellPrefix1 || part == kCellPrefix2)
            properties += right;
        else if (part == kCellSuffix)
            properties += left;
        else if (cell.rightAligned)
            properties += right;
        else if (text.content)
            properties += code == BCell::kAlignRight ? right : code == BCell::kAlignCentre ? "\\qc" : left;
        out_ += "\\pard\\plain";
        if (rtl)
            out_ += "\\rtlpar";
        out_ += properties;
        const int spacing = cell.lineSpacing[part];
        if (spacing < 0)
            platform::AppendPrintf(out_, "\\sl%d\\slmult0 ", spacing);
        else if (spacing != 240)
            platform::AppendPrintf(out_, "\\sl%d\\slmult1 ", spacing);
        out_ += '{';
        if (!WriteRuns(text.text.runs, cell.charScale[part])) {
            const int n = row.FitFontSize(next);
            if (n < 2)
                out_ += "\\sl-20\\slmult0 ";
            platform::AppendPrintf(out_, "\\fs%i", std::max(n, 1));
        }
        out_ += "\\cell}\\pard" + properties + "\n";
    }

    // The room between a cell's content and the content of the next cell of its row that has
    // any, when that content is set from its left edge where the page has it; 0 otherwise (a
    // right-set neighbour moves away by as much).
    float GapToNextContent(const BCell& cell, const BRow& row) const
    {
        const PartText& own = texts_.at({&cell, kCellMain});
        const BCell* last = Rightmost(cell);
        bool after = false;
        for (const BCell* other : Cells(row)) {
            if (other == last) {
                after = true;
                continue;
            }
            if (!after || other->mergedLeft)
                continue;
            const auto found = texts_.find({other, kCellMain});
            if (found == texts_.end() || !found->second.content)
                continue;
            const bool fromLeft = !other->rightAligned && AlignmentCode(*other) == BCell::kAlignLeft &&
                                  std::abs(platform::TruncToInt32(other->GetTextAngle()) % 180) != 90;
            return fromLeft ? found->second.bound.left - own.bound.right : 0;
        }
        return 0;
    }

    // False when nothing was written.
    bool WriteRuns(const RunLine& runs, int scale)
    {
        bool any = false;
        bool pendingBlank = false;
        for (const RtfRun& run : runs) {
            if (run.IsTab()) {
                pendingBlank = any;
                continue;
            }
            if (run.IsTextWithFont()) {
                if (pendingBlank)
                    out_ += ' ';
                pendingBlank = false;
                out_ += '{';
                if (const int written = std::clamp(scale, 1, 600); written != 100)
                    platform::AppendPrintf(out_, "\\charscalex%d ", written);
                WriteRunFormatting(out_, run, *in_.fonts, *in_.colours, *in_.context, false);
                out_ += '}';
                any = true;
            } else if (const auto* field = dynamic_cast<const CEDOCFormField*>(run.item)) {
                any = WriteFormFieldObject(*field, out_, *in_.settings) == 0 || any;
            }
        }
        return any;
    }

    std::string& out_;
    BTable& table_;
    float areaLeft_;
    const RtfTableInput& in_;
    int flags_;
    std::map<PartKey, PartText> texts_;
};

} // namespace

bool CellPartWritten(const BCell& cell, int part, int flags)
{
    if (!cell.column)
        return false;
    if (part == kCellMain)
        return !cell.mergedLeft;
    if (!(flags & kConvColumnAffixes))
        return false;
    switch (part) {
    case kCellPrefix1:
        return !cell.mergedLeft && HasPrefix1(*cell.column);
    case kCellPrefix2:
        return !cell.mergedLeft && HasPrefix2(*cell.column);
    case kCellSuffix:
        return !cell.mergedRight && HasSuffix(*cell.column);
    default:
        return false;
    }
}

std::string BuildRowDefinition(const BRow& row, const BRow* next, float tableLeft, float areaLeft, bool spacer,
                               CEDOCObList& colours, bool rightToLeft, int flags)
{
    std::string out;
    const int height = WrittenRowHeight(row, next);
    platform::AppendPrintf(out, "\\trowd%s \\trrh%d\\trleft%d", rightToLeft ? "\\rtlrow" : "", height, platform::TwipsRounded(tableLeft - areaLeft));
    const std::vector<BCell*> cells = Cells(row);
    for (const BCell* cell : cells)
        for (int part : PartsOf(*cell, flags))
            AppendCellDefinition(out, *cell, part, areaLeft, colours, flags);
    if (spacer && !cells.empty()) {
        out += "\\clvertalb\\clbrdrt\\brdrnone \\clbrdrl\\brdrnone \\clbrdrb\\brdrnone \\clbrdrr\\brdrnone ";
        platform::AppendPrintf(out, "\\cltxlrtb\\clftsWidth3\\clwWidth0 \\cellx%d\n", platform::TwipsRounded(cells.back()->column->right - areaLeft));
    }
    return out;
}

void WriteRtfTable(std::string& out, BTable& table, float areaLeft, const RtfTableInput& input)
{
    TableWriter writer(out, table, areaLeft, input);
    writer.Write();
}
