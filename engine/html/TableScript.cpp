/*
 * Turns the tables of a page model into script text that rebuilds them in the browser. Collecting
 * walks the block tree, reduces each table to rows and cells of finished HTML and gives it an
 * element id; the builder then writes the helpers and the populate functions from that list. Names
 * and line shuffling draw on one random generator, so the order of calls decides the bytes that
 * come out. Init therefore comes first, then collecting with the builder's own name map, then
 * Text.
 */
#include "engine/html/TableScript.h"

#include "engine/html/PageHtml.h"
#include "engine/layout/tables/BCell.h"

#include <utility>

namespace html {

namespace {

constexpr size_t kScriptNameLength = 25;
// Characters that look alike: the first is always a letter.
constexpr char kScriptNameFirst[] = "lI";
constexpr char kScriptNameRest[] = "lI1";
// Statements one populate function may hold before the next one starts.
constexpr int kScriptChunkBudget = 30000;

// A weight for grouping, not a count of lines: one for the table, one for each row and one for
// each cell, though Text writes three lines for a cell. Two rows of three cells cost 1 + 4 + 4 =
// 9.
int ScriptTableCost(const ScriptTable& table)
{
    int cost = 1;
    for (const ScriptRow& row : table.rows)
        cost += 1 + static_cast<int>(row.cells.size());
    return cost;
}

// Tables grouped into the populate functions, in order; at least one group.
std::vector<std::vector<size_t>> ScriptChunks(const ScriptTables& tables)
{
    std::vector<std::vector<size_t>> chunks;
    std::vector<size_t> current;
    int count = 0;
    for (size_t t = 0; t < tables.tables.size(); ++t) {
        const int cost = ScriptTableCost(tables.tables[t]);
        current.push_back(t);
        count += cost;
        if (count < kScriptChunkBudget)
            continue;
        // The table that overshoots the budget moves to the next group, unless it is alone. Costs
        // of 20000, 15000 and 5000 give the groups {0} and {1, 2}: the second table would make
        // 35000, so it starts anew at 15000. A table that is over the budget by itself gets a
        // group of its own, as tables are not split.
        if (count > kScriptChunkBudget && current.size() > 1) {
            current.pop_back();
            chunks.push_back(std::move(current));
            current = {t};
            count = cost;
            if (count < kScriptChunkBudget)
                continue;
        }
        chunks.push_back(std::move(current));
        current.clear();
        count = 0;
    }
    // Without any table one empty group is still returned, so that Text defines the populate
    // function under the name PopulateName gives.
    if (!current.empty() || chunks.empty())
        chunks.push_back(std::move(current));
    return chunks;
}

// The static writer's class and style attribute, split: classes for the styles that have one,
// declarations for those that went inline.
template <typename First, typename Second>
void ScriptCellLook(const First* firstInline, int firstClass, const Second* secondInline, int secondClass,
                    ScriptCell& cell)
{
    // The row's declarations go before the cell's, as in a style attribute the later of two equal
    // properties wins.
    if (firstInline)
        firstInline->WriteProperties(cell.style);
    if (secondInline)
        secondInline->WriteProperties(cell.style);
    if (!firstInline)
        cell.classNames = "tr" + std::to_string(firstClass);
    // The space is needed only after a row class: classes 4 and 7 give "tr4 td7", while a row
    // style kept inline leaves just "td7".
    if (!secondInline) {
        if (!cell.classNames.empty())
            cell.classNames += ' ';
        cell.classNames += "td" + std::to_string(secondClass);
    }
}

void CollectBlockScriptTables(const CPXBlock& block, HTML4ConversionSettings& settings, ScriptNameMap& names,
                              ScriptTables& tables)
{
    for (const auto& child : block.children) {
        // Only leaf blocks are searched for tables; above them the walk just goes down into the
        // child blocks, in order.
        if (block.kind != CPXBlock::kLeaf) {
            if (const auto* inner = dynamic_cast<const CPXBlock*>(child.get()))
                CollectBlockScriptTables(*inner, settings, names, tables);
            continue;
        }
        const auto* zone = dynamic_cast<const CPXZoneBlock*>(child.get());
        if (!zone || zone->zoneKind != CPXZoneBlock::kTable)
            continue;
        tables.tables.push_back(BuildTableScript(static_cast<const CPXTableBlock&>(*zone), settings));
        // The size is read after the append, so numbering starts at 1 and runs on over all pages
        // collected into the same list.
        tables.tables.back().elementId = names.Map("table" + std::to_string(tables.tables.size()));
    }
}

} // namespace

// Each call moves the state on, so one draw more or less, or in another place, changes every later
// name and shuffle. A bound of 0 would divide by zero.
uint32_t ScriptRandom::Below(uint32_t bound)
{
    // splitmix64: small, and the same sequence on every platform.
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<uint32_t>(z % bound);
}

// The returned reference stays good while further names are added, since a map does not move its
// entries; Reset ends it.
const std::string& ScriptNameMap::Map(const std::string& name)
{
    auto found = names_.find(name);
    if (found != names_.end())
        return found->second;
    if (!substitute_)
        return names_.emplace(name, name).first->second;
    std::string drawn;
    // Draws again until the name is new, as two variables sharing one name would overwrite each
    // other. The first character comes from the set without a digit because an identifier cannot
    // start with one.
    do {
        drawn.assign(1, kScriptNameFirst[random_.Below(sizeof kScriptNameFirst - 1)]);
        while (drawn.size() < kScriptNameLength)
            drawn += kScriptNameRest[random_.Below(sizeof kScriptNameRest - 1)];
    } while (!drawn_.insert(drawn).second);
    return names_.emplace(name, std::move(drawn)).first->second;
}

void ScriptNameMap::Reset(bool substitute)
{
    substitute_ = substitute;
    names_.clear();
    drawn_.clear();
}

// Kept lines are flushed first, so a plain line acts as a barrier that no shuffled line crosses.
void ScriptLineBuffer::AddLine(std::string_view line)
{
    Flush();
    out_ += line;
    out_ += '\n';
}

// Only for lines that do not depend on one another, since any line kept before the same flush may
// end up ahead of it.
void ScriptLineBuffer::AddShuffled(std::string line) { kept_.push_back(std::move(line)); }

void ScriptLineBuffer::Flush()
{
    const auto count = static_cast<uint32_t>(kept_.size());
    // Three exchanges per line, so 4 lines take 12. Both indices may be equal, which leaves the
    // line in place. The order in which the two are drawn does not matter, as a swap is symmetric.
    if (count > 1)
        for (uint32_t i = 0; i < 3 * count; ++i)
            std::swap(kept_[random_.Below(count)], kept_[random_.Below(count)]);
    for (const std::string& line : kept_) {
        out_ += line;
        out_ += '\n';
    }
    kept_.clear();
}

// Must run before any id is collected for the document, as it drops all names handed out so far.
void HtmlScriptBuilder::Init(bool substituteNames)
{
    // Assigned in place: the name map holds a reference to this very generator, and so starts from
    // the fixed seed again too.
    random_ = ScriptRandom();
    names_.Reset(substituteNames);
}

// Each populate function is written in stages with a flush between them: find the tables, create
// rows and cells, fill the cells, append. Lines may change places within a stage but not between
// stages, so no variable is used before it is set.
std::string HtmlScriptBuilder::Text(const ScriptTables& tables)
{
    std::string text;
    ScriptLineBuffer lines(random_, text);
    auto m = [&](const std::string& name) -> const std::string& { return names_.Map(name); };
    const std::string get = m("getTableElement"), id = m("id"), elem = m("elem"), i = m("i");
    for (const std::string& line :
         {"function " + get + "(" + id + ")", std::string("{"),
          "\tvar " + elem + " = document.getElementById(" + id + ");",
          "\tfor(var " + i + " = 0; " + i + " < " + elem + ".childNodes.length; ++" + i + ")", std::string("\t{"),
          "\t\tif(" + elem + ".childNodes[" + i + "].tagName == \"TBODY\")", std::string("\t\t{"),
          "\t\t\t" + elem + " = " + elem + ".childNodes[" + i + "];", std::string("\t\t\tbreak;"),
          std::string("\t\t}"), std::string("\t}"), "\treturn " + elem + ";", std::string("}"), std::string()})
        lines.AddLine(line);

    const std::string row = m("createRow"), height = m("height"), tr = m("tr");
    for (const std::string& line :
         {"function " + row + "(" + height + ")", std::string("{"),
          "\tvar " + tr + " = document.createElement(\"tr\");", "\tif(" + height + " >= 0)",
          "\t\t" + tr + ".height = " + height + " + \"px\";", "\treturn " + tr + ";", std::string("}"), std::string()})
        lines.AddLine(line);

    const std::string cell = m("createCell"), rs = m("rowspan"), cs = m("colspan"), cn = m("classname"),
                      w = m("width"), st = m("style"), td = m("td");
    for (const std::string& line :
         {"function " + cell + "(" + rs + ", " + cs + ", " + cn + ", " + w + ", " + st + ")", std::string("{"),
          "\tvar " + td + " = document.createElement(\"td\");", "\tif(" + rs + " != 1)",
          "\t\t" + td + ".rowSpan = " + rs + ";", "\tif(" + cs + " != 1)", "\t\t" + td + ".colSpan = " + cs + ";",
          "\tif(" + cn + " != \"\")", "\t\t" + td + ".className = " + cn + ";", "\tif(" + w + " >= 0)",
          "\t\t" + td + ".width = " + w + " + \"px\";", "\tif(" + st + " != \"\")",
          "\t\t" + td + ".style.cssText = " + st + ";", "\treturn " + td + ";", std::string("}"), std::string()})
        lines.AddLine(line);

    const std::vector<std::vector<size_t>> chunks = ScriptChunks(tables);
    std::vector<std::string> chunkNames;
    for (size_t k = 0; k < chunks.size(); ++k) {
        const std::vector<size_t>& chunk = chunks[k];
        // A single group takes the name "populate" itself; several become populate1, populate2 and
        // so on, called by a "populate" written at the end.
        const std::string name = chunks.size() == 1 ? m("populate") : m("populate" + std::to_string(k + 1));
        chunkNames.push_back(name);
        lines.AddLine("function " + name + "()");
        lines.AddLine("{");
        for (const size_t t : chunk)
            lines.AddShuffled("\tvar " + m("table" + std::to_string(t + 1) + "_elem") + " = " + get + "(\"" +
                              tables.tables[t].elementId + "\");");
        lines.Flush();
        // Rows and cells are numbered through all tables of the function, not per table: after a
        // first row of two cells, the next row starts with td3. Each later stage restarts the
        // counters and must walk in the same order, or contents would land in the wrong cells.
        int r = 0;
        int c = 0;
        for (const size_t t : chunk)
            for (const ScriptRow& scriptRow : tables.tables[t].rows) {
                lines.AddShuffled("\tvar " + m("tr" + std::to_string(++r)) + " = " + row + "(" +
                                  std::to_string(scriptRow.height) + ");");
                for (const ScriptCell& scriptCell : scriptRow.cells)
                    lines.AddShuffled("\tvar " + m("td" + std::to_string(++c)) + " = " + cell + "(" +
                                      std::to_string(scriptCell.rowspan) + ", " + std::to_string(scriptCell.colspan) +
                                      ", \"" + EscapeScriptString(scriptCell.classNames) + "\", " +
                                      std::to_string(scriptCell.width) + ", \"" +
                                      EscapeScriptString(scriptCell.style) + "\");");
            }
        lines.Flush();
        c = 0;
        for (const size_t t : chunk)
            for (const ScriptRow& scriptRow : tables.tables[t].rows)
                for (const ScriptCell& scriptCell : scriptRow.cells)
                    lines.AddShuffled("\t" + m("td" + std::to_string(++c)) + ".innerHTML = \"" +
                                      EscapeScriptString(scriptCell.innerHtml) + "\";");
        lines.Flush();
        r = 0;
        c = 0;
        for (const size_t t : chunk) {
            const std::string& element = m("table" + std::to_string(t + 1) + "_elem");
            for (const ScriptRow& scriptRow : tables.tables[t].rows) {
                const std::string& rowName = m("tr" + std::to_string(++r));
                // Appending goes through AddLine, unshuffled, because the order of these calls is
                // the order of cells and rows on the page.
                for (size_t k2 = 0; k2 < scriptRow.cells.size(); ++k2)
                    lines.AddLine("\t" + rowName + ".appendChild(" + m("td" + std::to_string(++c)) + ");");
                lines.AddLine("\t" + element + ".appendChild(" + rowName + ");");
            }
        }
        lines.AddLine("}");
        lines.AddLine("");
    }
    if (chunks.size() > 1) {
        lines.AddLine("function " + m("populate") + "()");
        lines.AddLine("{");
        // The calls may be shuffled, as each function fills only its own tables through local
        // variables.
        for (const std::string& name : chunkNames)
            lines.AddShuffled("\t" + name + "();");
        lines.Flush();
        lines.AddLine("}");
        lines.AddLine("");
    }
    lines.Flush();
    return text;
}

// Works in one pass over the input, so the backslashes it adds are not escaped again.
std::string EscapeScriptString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '/':
            // Looks back at the input, not the output: "</P>" becomes "<\/P>", which cannot end
            // the script element, while "a/b" stays as it is.
            out += i > 0 && text[i - 1] == '<' ? "\\/" : "/";
            break;
        default:
            // U+2028 and U+2029 end a line inside a script string too.
            if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < text.size() &&
                static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // Skips the other two bytes of the character; the loop steps over the first.
                i += 2;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Must follow the same rules as WriteTable and its row and cell writers for the widths row, the
// leading cell and the covered cells, so that a table looks the same whichever way it is made.
ScriptTable BuildTableScript(const CPXTableBlock& table, HTML4ConversionSettings& settings)
{
    ScriptTable script;
    const bool leading = TableHasCoveredRow(table);
    if (!table.columns.empty()) {
        ScriptRow& sizing = script.rows.emplace_back();
        sizing.height = 0;
        if (leading)
            sizing.cells.emplace_back().width = 0;
        for (const CPXRect& column : table.columns)
            sizing.cells.emplace_back().width = column.right - column.left;
    }
    for (const auto& row : table.rows) {
        ScriptRow& scriptRow = script.rows.emplace_back();
        if (leading)
            ScriptCellLook(row->inlineRow.get(), row->rowClass, row->inlineLeadingCell.get(), row->leadingCellClass,
                           scriptRow.cells.emplace_back());
        for (const auto& cell : row->cells) {
            const BCell* source = cell->source;
            if (source && (source->mergedLeft || source->mergedAbove))
                continue;
            ScriptCell& scriptCell = scriptRow.cells.emplace_back();
            for (const BCell* c = source ? source->mergedRight : nullptr; c; c = c->mergedRight)
                ++scriptCell.colspan;
            for (const BCell* c = source ? source->mergedBelow : nullptr; c; c = c->mergedBelow)
                ++scriptCell.rowspan;
            ScriptCellLook(cell->inlineRow.get(), cell->rowClass, cell->inlineCell.get(), cell->cellClass, scriptCell);
            // The content comes from the static writers as ready HTML; it is escaped only when
            // Text puts it into a string.
            WriteCellParagraphStart(*cell, settings, scriptCell.innerHtml);
            if (cell->phrases.empty())
                scriptCell.innerHtml += "&nbsp;";
            else
                WritePhraseList(cell->phrases, settings, scriptCell.innerHtml);
            scriptCell.innerHtml += "</P>";
        }
    }
    return script;
}

void CollectScriptTables(const CPXPage& page, HTML4ConversionSettings& settings, ScriptNameMap& names,
                         ScriptTables& tables)
{
    CollectBlockScriptTables(page.root, settings, names, tables);
}

} // namespace html
