/*
 * Fills in the Unicode values of a CID font's map from the file of its character collection.
 * LoadUCS2CMapFile has UCS2CMapFileName check the parts and build the name, then ReadSections
 * writes the bfchar and bfrange entries straight into the caller's map, so entries read before a
 * failure stay there.
 */
#include "engine/page/cmap/UCS2CMapFile.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/cmap/CMapFileReader.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

bool IsSafeNamePart(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        // Dots and path separators are not in the list, so a part such as "../x" is refused.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Reads the bfchar and bfrange sections up to the line holding "EOF"; false when the file ends
// (or fails) before it.
bool ReadSections(std::istream& in, CIDInfoMap& map, int defaultWidth)
{
    int codesLeft = PageLimitsInForce().maxCodesPerCMap;
    char line[kCMapLineSize];
    for (;;) {
        if (!ReadCMapLine(in, line))
            return false;
        if (std::strstr(line, "EOF"))
            return true;
        const bool range = std::strstr(line, "beginbfrange") != nullptr;
        if (!range && !std::strstr(line, "beginbfchar"))
            continue;
        const int count = LeadingInteger(line);
        for (int i = 0; i < count; ++i) {
            uint32_t first = 0, last = 0, unicode = 0;
            int digits = 0;
            if (!ReadHexField(in, first, digits))
                return false;
            // A bfchar entry has a single code and is handled as a range of one.
            last = first;
            if (range && !ReadHexField(in, last, digits))
                return false;
            if (!ReadHexField(in, unicode, digits))
                return false;
            SkipRestOfLine(in);
            if (last < first)
                continue;
            // In 32 bits the range 0 to 0xFFFFFFFF would wrap to a span of 0.
            const uint64_t span = uint64_t{last} - first + 1;
            const int n = static_cast<int>(std::min<uint64_t>(span, PageLimitsInForce().maxCodesPerCMapRange));
            // Once codesLeft is used up nothing more is stored, but reading goes on to "EOF" and
            // the file still counts as complete.
            for (int k = 0; k < n && codesLeft > 0; ++k, --codesLeft) {
                const int cid = static_cast<int>(first + static_cast<uint32_t>(k));
                // The value rises with the CID: <0010> <0012> <0041> gives CIDs 16, 17 and 18 the
                // values 0x41, 0x42 and 0x43. Only the low 16 bits are kept.
                const uint16_t value = static_cast<uint16_t>(unicode + static_cast<uint32_t>(k));
                // try_emplace leaves an existing entry alone, so its width survives and just the
                // Unicode value is replaced.
                auto [entry, inserted] = map.try_emplace(cid, CIDInfo{value, defaultWidth});
                if (!inserted)
                    entry->second.unicode = value;
            }
        }
    }
}

} // namespace

// "Adobe", "Japan1", 6 gives "Adobe-Japan1-UCS2", while "Adobe", "Identity", 0 gives
// "Adobe-Identity-0". `name` is untouched when the answer is false.
bool UCS2CMapFileName(const std::string& registry, const std::string& ordering, int supplement,
                      std::string& name)
{
    if (!IsSafeNamePart(registry) || !IsSafeNamePart(ordering) || supplement < 0 || supplement > 9)
        return false;
    name = registry + "-" + ordering + "-";
    if (name == "Adobe-GB1-" || name == "Adobe-CNS1-" || name == "Adobe-Japan1-" || name == "Adobe-Korea1-")
        name += "UCS2";
    else
        name += static_cast<char>('0' + supplement);
    return true;
}

void LoadUCS2CMapFile(CIDInfoMap& map, int defaultWidth, const std::string& registry,
                      const std::string& ordering, int supplement, const std::string& folder)
{
    if (folder.empty())
        return;
    // Stays true when no file is opened, so the identity step below still runs; a file that breaks
    // off before "EOF" prevents it.
    bool complete = true;
    std::string name;
    if (UCS2CMapFileName(registry, ordering, supplement, name)) {
        std::ifstream in(ResourcePath(folder, name), std::ios::binary);
        if (in)
            complete = ReadSections(in, map, defaultWidth);
    }
    const std::string collection = registry + "-" + ordering + "-";
    if (complete && collection.compare(0, 15, "Adobe-Identity-") == 0) {
        for (auto& [cid, info] : map)
            info.unicode = static_cast<uint16_t>(cid);
    }
}
