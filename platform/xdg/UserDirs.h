#pragma once
// The user's folders as the freedesktop conventions name them. Folders are made when first
// asked for; a folder that cannot be made is still answered (callers fail on use). Environment
// values that are not absolute paths are ignored, as the conventions say. Throws nothing but
// allocation failure.
#include <filesystem>
#include <string>

namespace platform {

// $HOME, else the password database's home folder.
std::filesystem::path HomeDir();

// $XDG_CONFIG_HOME, else ~/.config; $XDG_CACHE_HOME, else ~/.cache; $XDG_DATA_HOME, else
// ~/.local/share. Not made.
std::filesystem::path ConfigHome();
std::filesystem::path CacheHome();
std::filesystem::path DataHome();

// $XDG_CONFIG_HOME/`app`, else ~/.config/`app`; made (with its parents) when missing.
std::filesystem::path UserConfigDir(const std::string& app);

// XDG_DESKTOP_DIR from user-dirs.dirs in the config home, else ~/Desktop; made when missing.
std::filesystem::path DesktopDir();

// A private folder `name` in the system's temporary folder, mode 0700. Answers empty when it
// cannot be made, or when something not a folder of this user already stands there.
std::filesystem::path PrivateTempDir(const std::string& name);

} // namespace platform
