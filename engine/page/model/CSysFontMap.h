#pragma once
// CSysFontMap: a snapshot of the process-wide tables that translate PDF font names
// (PostScript names, spaces removed) into installed face names. The tables are filled once
// per process, under the library's one lock, from the installed faces (platform font layer);
// each CSysFontMap copies them when it is built and reads only its copy afterwards, so
// FindFaceName needs no lock. Nothing is reported: a name no table holds comes back unchanged.
// Throws only on allocation failure.
#include "engine/page/model/PrefixFontMap.h"
#include "platform/fonts/InstalledFaces.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

struct SysFontTables {
    std::set<std::string> seenFaces;
    PrefixFontMap prefixMap;
    std::map<std::string, std::string> exactMap;
};

class CSysFontMap {
public:
    explicit CSysFontMap(bool enumerate);
    // A map over given tables instead of the process-wide ones.
    explicit CSysFontMap(const SysFontTables& tables);
    virtual ~CSysFontMap() = default;

    // Fills the process-wide tables when they are empty or `force` is set.
    static void EnumerateFonts(bool force);

    std::string FindFaceName(const std::string& name) const;

    // The PostScript name (name ID 6) from a font's raw 'name' table, cleaned of characters
    // outside 33-126 and of "[](){}<>/%"; empty when there is none.
    static std::string ReadPostScriptName(std::span<const uint8_t> nameTable);

    // Enters faces into tables the way the enumeration does: each face once, four styles each.
    static void AddFaces(SysFontTables& tables, const std::vector<platform::InstalledFace>& faces);

    const SysFontTables& Tables() const { return own_; }

private:
    SysFontTables own_;
};
