#pragma once
// Files the font layer reads beside the running program: ZAPFDING.TTF and the CMaps folder.
// Throws nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace glean {

// The folder of the running executable with a trailing '/'; empty when unknown.
std::string ExecutableFolder();
// Reads a whole file of at most `limit` bytes; false when it cannot be opened, is larger or
// reads short.
bool ReadWholeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes);

} // namespace glean
