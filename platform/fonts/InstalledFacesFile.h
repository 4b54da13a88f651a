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
// The key at the head of `data`; false for data of another format.
bool StoredFacesKey(std::string_view data, std::string_view& key);

// What the faces were read under: the fontconfig variables, and every file or folder whose change
// can change them. Kinds: 0 configuration files, 1 configuration folders, 2 font folders, 3 the
// folders holding configuration files, 4 the user's own configuration and font places, there or
// not (fontconfig skips them quietly when missing, so that their coming lists nowhere else).
struct FaceSources {
    static constexpr int kKinds = 5;
    std::string variables;
    std::vector<std::string> paths[kKinds];
};
// The key faces are kept under: the sources with each path's modification time as it is now
// (-1 for a path that does not exist). Empty when a variable or path holds a line break.
std::string FaceSourcesKey(const FaceSources& sources);
// The sources a key was made of; false for text no FaceSourcesKey wrote.
bool ParseFaceSourcesKey(std::string_view key, FaceSources& out);

} // namespace platform
