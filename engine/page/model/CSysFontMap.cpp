/*
 * Collects installed fonts into one process-wide pair of tables and resolves font names from a
 * private copy of them. AddFaces enters a face under one key per style, read from its 'name' table
 * or made from the face name. FindFaceName tries the exact table and then the prefix table,
 * shortening the name between attempts. LibraryLock covers both the filling and the copying,
 * because ProcessTables hands out shared state.
 */
#include "engine/page/model/CSysFontMap.h"

#include "engine/page/model/FontNameHelpers.h"
#include "engine/page/model/LibraryLock.h"

#include <cstring>

namespace {

SysFontTables& ProcessTables()
{
    static SysFontTables tables;
    return tables;
}

using font_names::kStyles;
using font_names::U16;
using font_names::WithoutSpaces;

} // namespace

CSysFontMap::CSysFontMap(bool enumerate)
{
    // EnumerateFonts takes the same non-recursive lock, so it must finish before the lock below is
    // taken, or the thread would deadlock.
    if (enumerate)
        EnumerateFonts(false);
    std::lock_guard<std::mutex> lock(LibraryLock());
    own_ = ProcessTables();
}

CSysFontMap::CSysFontMap(const SysFontTables& tables) : own_(tables) {}

void CSysFontMap::EnumerateFonts(bool force)
{
    std::lock_guard<std::mutex> lock(LibraryLock());
    SysFontTables& tables = ProcessTables();
    // A forced run only adds faces not seen before and removes nothing. When an enumeration gave
    // no faces, the set stays empty and the next call tries again.
    if (!force && !tables.seenFaces.empty())
        return;
    AddFaces(tables, *platform::SharedInstalledFaces());
}

void CSysFontMap::AddFaces(SysFontTables& tables, const std::vector<platform::InstalledFace>& faces)
{
    for (const auto& face : faces) {
        if (face.faceName.empty() || !tables.seenFaces.insert(face.faceName).second)
            continue;
        std::set<std::string> keysOfFace;
        for (const auto& style : kStyles) {
            const platform::InstalledStyle* s = face.MatchStyle(style.bold, style.italic);
            std::string name = s ? ReadPostScriptName(s->nameTable) : std::string();
            std::string key = WithoutSpaces(name.empty() ? face.faceName : name);
            // When no style has a readable name, all four give the face name without spaces, and
            // only the first is entered.
            if (!keysOfFace.insert(key).second)
                continue;
            // The two tables can differ: after "Foo-Bold", the key "Foo" is refused here as its
            // prefix but still enters exactMap.
            tables.prefixMap.Insert(key, face.faceName);
            tables.exactMap.emplace(key, face.faceName);
            if (key == "ArialMT") {
                tables.prefixMap.Insert("Arial", face.faceName);
                tables.exactMap.emplace("Arial", face.faceName);
            }
        }
    }
}

std::string CSysFontMap::ReadPostScriptName(std::span<const uint8_t> table)
{
    if (table.size() < 6)
        return {};
    size_t count = U16(table, 2);
    // Three records end at 6 + 36 = 42. A shorter table is rejected here, which keeps the record
    // reads below within bounds.
    size_t recordsEnd = 6 + count * 12;
    if (recordsEnd > table.size())
        return {};
    for (size_t i = 0; i < count; ++i) {
        size_t r = 6 + i * 12;
        uint16_t platformId = U16(table, r), encoding = U16(table, r + 2), language = U16(table, r + 4);
        uint16_t nameId = U16(table, r + 6), length = U16(table, r + 8), offset = U16(table, r + 10);
        if (length == 0 || nameId != 6)
            continue;
        bool mac = platformId == 1 && encoding == 0 && language == 0;
        bool windows = platformId == 3 && encoding == 1;
        if (!mac && !windows)
            continue;
        // The string storage is taken to follow the records directly.
        size_t at = recordsEnd + offset;
        // A matching record that points past the end stops the search; later records are not
        // tried.
        if (at + length > table.size())
            return {};
        std::string raw;
        if (mac) {
            raw.assign(reinterpret_cast<const char*>(table.data() + at), length);
        } else {
            // Windows names are big-endian UTF-16: units with a nonzero high byte are dropped, and
            // so is an odd last byte.
            for (size_t k = 0; k + 1 < length; k += 2)
                if (table[at + k] == 0)
                    raw += static_cast<char>(table[at + k + 1]);
        }
        std::string clean;
        for (char c : raw) {
            auto u = static_cast<unsigned char>(c);
            if (u >= 33 && u <= 126 && !std::strchr("[](){}<>/%", c))
                clean += c;
        }
        // A name that cleaning leaves empty does not decide; the next record may.
        if (!clean.empty())
            return clean;
    }
    return {};
}

std::string CSysFontMap::FindFaceName(const std::string& name) const
{
    // Cuts "Name-Suffix" back to "Name" between attempts, while a '-' follows the first
    // character.
    auto cut = [](std::string& n) {
        size_t dash = n.rfind('-');
        if (dash == std::string::npos || dash == 0)
            return false;
        n.resize(dash);
        return true;
    };
    // "Foo-Bold-Italic" is tried whole, then as "Foo-Bold", then as "Foo".
    std::string n = name;
    do {
        auto it = own_.exactMap.find(n);
        if (it != own_.exactMap.end())
            return it->second;
    } while (cut(n));
    // Starts again from the full name, since the exact pass has cut n down.
    n = name;
    do {
        if (const std::string* face = own_.prefixMap.Find(n))
            return *face;
    } while (cut(n));
    return name;
}
