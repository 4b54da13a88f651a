#pragma once
// The settings a run keeps from the moment Convert is pressed: config.xml as saved, with the
// Desktop folder resolved (and made) only when the save-path mode asks for it. Throws nothing
// but allocation failure.

#include "frontend/run/ConversionRun.h"

#include <filesystem>

namespace quillbox {

struct UserSettings;

RunSettings SnapshotSettings(const UserSettings& saved);
// config.xml read afresh; a file that does not load gives the defaults.
RunSettings SnapshotSettings(const std::filesystem::path& configFile);

}  // namespace quillbox
