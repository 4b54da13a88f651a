/*
 * Builds the settings a run keeps by copying values out of the saved settings; the path overload
 * loads the file first and then goes through the same copy.
 */
#include "frontend/run/SettingsSnapshot.h"

#include "frontend/settings/UserSettings.h"
#include "platform/xdg/UserDirs.h"

namespace quillbox {

RunSettings SnapshotSettings(const UserSettings& saved) {
    RunSettings settings;
    settings.saveMode = saved.savePathMode;
    settings.customFolder = saved.customPath;
    // In other modes desktopFolder stays as RunSettings sets it up, and DesktopDir is not called.
    if (saved.savePathMode == 2) settings.desktopFolder = platform::DesktopDir().string();
    settings.imageFormat = saved.imageFormat;
    settings.resolution = saved.resolution;
    settings.colorDepth = saved.colourDepth;
    settings.prefix = saved.prefix;
    settings.wordFormat = saved.wordFormat;
    return settings;
}

RunSettings SnapshotSettings(const std::filesystem::path& configFile) {
    UserSettings saved = UserSettings::Defaults();
    saved.LoadConfig(configFile);
    return SnapshotSettings(saved);
}

}  // namespace quillbox
