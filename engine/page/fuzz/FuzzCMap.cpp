// Fuzzes the CMap readers: the input is parsed as an embedded CMap into both kinds of trie and
// read back, then written as a predefined CMap pair (Identity-H and Identity-V, so that usecmap
// lines between them run) and as a UCS2 file, and read through the file readers.
#include "engine/page/cmap/CIDInfoMap.h"
#include "engine/page/cmap/CodeTrie.h"
#include "engine/page/cmap/EmbeddedCMap.h"
#include "engine/page/cmap/PredefinedCMapStore.h"
#include "engine/page/cmap/UCS2CMapFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One folder per process, removed at exit.
struct TempFolder {
    TempFolder() : path(std::filesystem::temp_directory_path() / ("fuzz-cmap-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

const std::filesystem::path& Folder()
{
    static const TempFolder folder;
    return folder.path;
}

void WriteFile(const char* name, const std::string& bytes)
{
    std::ofstream(Folder() / name, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string probe = bytes.substr(0, 16);

    CodeTrie trie;
    ParseEmbeddedCMapData(trie, bytes.data(), static_cast<int>(bytes.size()));
    trie.MapToCIDs(probe);
    trie.MapToUnicode(probe);

    WriteFile("Identity-H", bytes);
    WriteFile("Identity-V", bytes);
    WriteFile("Adobe-Identity-0", bytes);
    PredefinedCMapStore store;
    LoadPredefinedCMap(store, Folder().string(), 1);
    int length = 0;
    PredefinedCMapStore::Lookup(&store, 1, reinterpret_cast<const unsigned char*>(probe.data()),
                                static_cast<int>(probe.size()), &length);

    CIDInfoMap map = {{1, {0xFFFF, 0}}};
    LoadUCS2CMapFile(map, 1000, "Adobe", "Identity", 0, Folder().string());
    return 0;
}
