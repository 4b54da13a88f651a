// CSV text of a table: one line per row, one field per column, RFC 4180 quoting, UTF-8.
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "platform/text/TextCodec.h"

#include <string>

namespace {

// The text of a merged area, written once in its root. Content normally sits in the root
// already; whatever a split left in another cell of the area follows it rather than being lost.
CEDOCString AreaText(const BCell& root)
{
    CEDOCString text = PlainTextOf(root.objects, true, true);
    for (const BCell* row = &root; row; row = row->mergedBelow) {
        for (const BCell* cell = row; cell; cell = cell->mergedRight) {
            if (cell == &root || cell->objects.IsEmpty())
                continue;
            const CEDOCString more = PlainTextOf(cell->objects, true, true);
            if (more.IsEmpty())
                continue;
            if (!text.IsEmpty())
                text += u' ';
            text += more;
        }
    }
    return text;
}

std::string CsvField(const CEDOCString& text)
{
    const std::string utf8 =
        platform::Utf16ToUtf8(std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength())));
    if (utf8.find_first_of(",\"\r\n") == std::string::npos)
        return utf8;
    std::string quoted = "\"";
    for (const char c : utf8) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace

bool BTable::WriteCSV(std::FILE* stream) const
{
    if (!stream)
        return false;
    bool ok = true;
    std::string line;
    for (ListPosition p = rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(rows.GetNextValue(p));
        line.clear();
        ListPosition c;
        bool first = true;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            if (!first)
                line += ',';
            first = false;
            if (!cell->mergedLeft && !cell->mergedAbove)
                line += CsvField(AreaText(*cell));
        }
        line += '\n';
        if (std::fwrite(line.data(), 1, line.size(), stream) != line.size())
            ok = false;
    }
    return ok && std::fflush(stream) == 0 && !std::ferror(stream);
}
