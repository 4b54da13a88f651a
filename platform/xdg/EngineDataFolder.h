#pragma once

// Header only, so that every library over the engine finds its data the same way.

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace platform {

// The engine's data (word list and CMaps): the folder the build lays out beside a library serves
// every user; the user's own cache is the fallback. Empty when there is no home to look in.
inline std::string EngineDataFolder(const std::string& libraryFolder)
{
    const std::string beside = libraryFolder + "/tideway-data";
    struct stat status {};
    if (!libraryFolder.empty() && ::stat(beside.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return beside;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::string(cache) + "/tideway-data";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/tideway-data";
    return std::string();
}

} // namespace platform
