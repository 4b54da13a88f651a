#pragma once
// The tables of a document whose rows a generated script builds on load (dynamic tables): one
// record per table in writing order. The document writer collects a page's records before the
// page's elements are written; each table element then takes the id of its record, so the
// element and the script name the same table. Plain records; throw nothing.
#include <string>
#include <vector>

namespace html {

struct ScriptCell {
    int width = -1; // px; -1 none
    int rowspan = 1;
    int colspan = 1;
    std::string innerHtml; // UTF-8
    std::string classNames;
    // CSS declarations of a cell whose row or cell style went inline; empty otherwise.
    std::string style;
};

struct ScriptRow {
    int height = -1; // px; -1 none
    std::vector<ScriptCell> cells;
};

struct ScriptTable {
    std::vector<ScriptRow> rows;
    std::string elementId;
};

struct ScriptTables {
    std::vector<ScriptTable> tables;
    // Tables whose element has been written.
    size_t written = 0;
};

} // namespace html
