/*
 * Turns a table into strings that tests can compare, either by walking the rows and cells directly
 * or by running the table's own CSV writer into a temporary file and reading it back.
 */
#include "engine/layout/tests/kit/TablePrinter.h"

#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "platform/text/TextCodec.h"

#include <cstdio>

namespace layout_test {

namespace {

std::string CellUtf8(const CEDOCString& text)
{
    return platform::Utf16ToUtf8(std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength())));
}

std::string Affixes(const CEDOCObList& list)
{
    const std::string text = CellUtf8(PlainTextOf(list, false));
    // A list without text prints nothing, not an empty pair of braces.
    return text.empty() ? "" : "{" + text + "}";
}

} // namespace

std::string PrintTable(const BTable& table)
{
    std::string out;
    for (ListPosition p = table.rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(table.rows.GetNextValue(p));
        if (!out.empty())
            out += '\n';
        ListPosition c;
        // A flag rather than a look at the output, so that empty cells keep their place: "a", ""
        // and "b" print as a||b.
        bool first = true;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            if (!first)
                out += '|';
            first = false;
            // Left wins when a cell is merged both ways: a 2 by 2 area with x at its root prints
            // x|< and then ^|<.
            if (cell->mergedLeft)
                out += '<';
            else if (cell->mergedAbove)
                out += '^';
            out += Affixes(cell->leadingAffixes) + Affixes(cell->secondLeadingAffixes) +
                   CellUtf8(PlainTextOf(cell->objects, false)) + Affixes(cell->trailingAffixes);
        }
    }
    return out;
}

std::string CsvOfTable(const BTable& table)
{
    std::FILE* file = std::tmpfile();
    if (!file)
        return "";
    table.WriteCSV(file);
    // Switching the stream from writing to reading needs a reposition in between.
    std::rewind(file);
    std::string text;
    // An int, so that a byte of 0xFF is not taken for EOF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

} // namespace layout_test
