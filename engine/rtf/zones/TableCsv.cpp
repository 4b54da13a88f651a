/*
 * Runs the table analysis on one page and writes each table found to the stream, deleting every
 * returned segment whether or not it holds a table. A write error is remembered rather than ending
 * the loop, so the remaining segments are still released.
 */
#include "engine/rtf/zones/TableCsv.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BTable.h"

bool WritePageTablesCsv(CEDOCPage& page, const KeywordConfig* keywords, int pageNumber, int& tableNumber,
                        bool separateTables, std::FILE* out)
{
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
    zones.keywords = keywords;
    CEDOCObList tables(10);
    zones.AnalyzePageForTables(page, tables);
    bool ok = true;
    while (!tables.IsEmpty()) {
        auto* segment = static_cast<BSegment*>(tables.RemoveHead());
        if (const auto* table = dynamic_cast<const BTable*>(segment->GetStructure())) {
            // The number advances even when the write fails; segments without a table take no
            // number.
            if (std::fprintf(out, "***** Table %d (Page %d) *****\n\n", tableNumber++, pageNumber) < 0 ||
                std::fflush(out) != 0)
                ok = false;
            if (!table->WriteCSV(out))
                ok = false;
            if (separateTables && std::fputs("\n\n\n\n\n", out) < 0)
                ok = false;
        }
        delete segment;
    }
    return ok && std::fflush(out) == 0;
}
