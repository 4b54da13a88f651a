#pragma once
// The installed faces kept in a file that many short processes share, so that each need not
// read every font again (a corpus walk starts one process per document). The file carries the
// key of the configuration the faces were read under; a file of another key, or one damaged or
// cut short, is not taken.
#include "platform/fonts/InstalledFaces.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string EncodeInstalledFaces(std::string_view key, const std::vector<InstalledFace>& faces);
// False, with `out` left empty, unless `data` holds faces encoded under `key` and nothing more.
bool DecodeInstalledFaces(std::string_view data, std::string_view key, std::vector<InstalledFace>& out);

} // namespace platform
