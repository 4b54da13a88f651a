/*
 * Finds the folder of the running program through the proc file system and reads files of limited
 * size whole into memory.
 */
#include "htmlengine/reader/fonts/FontFiles.h"

#include <filesystem>
#include <fstream>

namespace glean {

std::string ExecutableFolder()
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !path.has_parent_path()) return std::string();
    std::string folder = path.parent_path().string();
    return folder + "/";
}

// The size is checked before `bytes` grows, so an oversized file costs no memory. A short read
// empties `bytes`; an earlier failure leaves its old content.
bool ReadWholeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > limit) return false;
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace glean
