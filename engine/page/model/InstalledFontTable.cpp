/*
 * Builds two maps in one pass over the faces, from key to face name and from face name to
 * charsets, and answers questions from them. The accessors go through Built, so the first question
 * triggers the build and threads asking meanwhile wait for it; afterwards the maps are only read.
 */
#include "engine/page/model/InstalledFontTable.h"

#include "engine/page/model/FontNameHelpers.h"

using font_names::kStyles;
using font_names::U16;
using font_names::WithoutSpaces;

InstalledFontTable::InstalledFontTable() = default;

InstalledFontTable::InstalledFontTable(const std::vector<platform::InstalledFace>& faces)
{
    // Uses up built_, so Built never loads the installed faces for this table.
    std::call_once(built_, [&] { Build(faces); });
}

const InstalledFontTable& InstalledFontTable::Built() const
{
    std::call_once(built_, [this] { Build(*platform::SharedInstalledFaces()); });
    return *this;
}

void InstalledFontTable::Build(const std::vector<platform::InstalledFace>& faces) const
{
    // If a build throws, call_once lets the next question run it again; clearing drops what the
    // failed run entered.
    postScriptMap_.clear();
    charsetMap_.clear();
    // A face without charsets enters neither map, as both are filled inside the inner loop.
    for (const auto& face : faces) {
        // The system reports a face once per charset; each report is handled alike.
        for (int charset : face.charsets) {
            if (!postScriptMap_.count(face.faceName)) {
                std::set<std::string> keysOfFace;
                for (const auto& style : kStyles) {
                    const platform::InstalledStyle* s = face.MatchStyle(style.bold, style.italic);
                    std::string key = s ? ReadPostScriptName(s->nameTable) : std::string();
                    if (key.empty())
                        key = WithoutSpaces(face.faceName);
                    // emplace keeps an existing key, so the first face to claim it wins, and
                    // repeating a face for its next charset changes nothing.
                    if (keysOfFace.insert(key).second)
                        postScriptMap_.emplace(key, face.faceName);
                }
            }
            charsetMap_[face.faceName].insert(charset);
        }
    }
}

std::string InstalledFontTable::Lookup(const std::string& postScriptKey) const
{
    const auto& map = PostScriptMap();
    auto it = map.find(postScriptKey);
    return it == map.end() ? std::string() : it->second;
}

const std::set<int>* InstalledFontTable::FindCharsets(const std::string& faceName) const
{
    const auto& map = CharsetMap();
    auto it = map.find(faceName);
    // The pointer stays valid as long as the table, since the map no longer changes once built.
    return it == map.end() ? nullptr : &it->second;
}

std::string InstalledFontTable::ReadPostScriptName(std::span<const uint8_t> table)
{
    if (table.size() < 6)
        return {};
    size_t count = U16(table, 2);
    size_t recordsEnd = 6 + count * 12;
    if (recordsEnd > table.size())
        return {};
    for (size_t i = 0; i < count; ++i) {
        size_t r = 6 + i * 12;
        uint16_t platformId = U16(table, r), encoding = U16(table, r + 2), language = U16(table, r + 4);
        uint16_t nameId = U16(table, r + 6), length = U16(table, r + 8), offset = U16(table, r + 10);
        bool mac = platformId == 1 && encoding == 0 && language == 0 && nameId == 6;
        bool windows = platformId == 3 && encoding == 1 && nameId == 6;
        if (!mac && !windows)
            continue;
        size_t at = recordsEnd + offset;
        if (at + length > table.size())
            return {};
        std::string out;
        if (mac) {
            for (size_t k = 0; k < length && table[at + k] != 0; ++k)
                out += static_cast<char>(table[at + k]);
        } else {
            for (size_t k = 0; k + 1 < length; k += 2) {
                uint8_t high = table[at + k], low = table[at + k + 1];
                // The name ends at the first unit outside 33-126: "Foo Bar" gives "Foo", as a
                // space is 32.
                if (high != 0 || low < 33 || low > 126)
                    break;
                out += static_cast<char>(low);
            }
        }
        // Returned even when empty, without trying later records; Build then falls back to the
        // face name.
        return out;
    }
    return {};
}
