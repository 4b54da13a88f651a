/*
 * Finds the user's folders from the environment, the password database and user-dirs.dirs, and
 * makes some of them. Inside, an empty path means that a source had no usable value; the caller
 * then falls back to a default under HomeDir, which itself never answers empty. Nothing is cached,
 * so a changed variable counts from the next call on. PrivateTempDir has no such fallback: its
 * callers must test for an empty path.
 */
#include "platform/xdg/UserDirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

std::filesystem::path AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value || value[0] != '/')
        return {};
    return value;
}

void MakeDirs(const std::filesystem::path& dir)
{
    // With an error_code the call reports file system errors there instead of throwing. `ec` is
    // not looked at, so the caller answers its path either way.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
}

// The value of `key` in user-dirs.dirs: a line KEY="$HOME/sub" or KEY="/absolute".
std::filesystem::path UserDirsValue(const std::string& key)
{
    std::ifstream in(ConfigHome() / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // The comparison includes the "=", so a longer key that merely begins with `key` does not
        // match.
        if (line.compare(start, key.size() + 1, key + "=") != 0)
            continue;
        std::string value = line.substr(start + key.size() + 1);
        if (value.size() < 2 || value.front() != '"')
            return {};
        std::size_t close = value.find('"', 1);
        if (close == std::string::npos)
            return {};
        value = value.substr(1, close - 1);
        if (value.rfind("$HOME", 0) == 0) {
            std::string rest = value.substr(5);
            // "$HOME/Desktop" leaves "/Desktop", which is accepted; "$HOMEwork" leaves "work",
            // which names some other variable and is refused.
            if (!rest.empty() && rest[0] != '/')
                return {};
            std::string home = HomeDir().string();
            // Plain "$HOME" and "$HOME/" both mean the home folder itself.
            return rest.size() <= 1 ? std::filesystem::path(home) : std::filesystem::path(home + rest);
        }
        if (!value.empty() && value[0] == '/')
            return value;
        return {};
    }
    return {};
}

} // namespace

std::filesystem::path HomeDir()
{
    auto home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    // Reached when HOME is unset, empty or relative. The entry belongs to the C library, and
    // returning pw_dir copies it into a path.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return "/";
}

std::filesystem::path ConfigHome()
{
    auto dir = AbsoluteEnv("XDG_CONFIG_HOME");
    return dir.empty() ? HomeDir() / ".config" : dir;
}

std::filesystem::path CacheHome()
{
    auto dir = AbsoluteEnv("XDG_CACHE_HOME");
    return dir.empty() ? HomeDir() / ".cache" : dir;
}

std::filesystem::path DataHome()
{
    auto dir = AbsoluteEnv("XDG_DATA_HOME");
    return dir.empty() ? HomeDir() / ".local" / "share" : dir;
}

std::filesystem::path UserConfigDir(const std::string& app)
{
    auto dir = ConfigHome() / app;
    MakeDirs(dir);
    return dir;
}

std::filesystem::path DesktopDir()
{
    auto dir = UserDirsValue("XDG_DESKTOP_DIR");
    if (dir.empty())
        dir = HomeDir() / "Desktop";
    MakeDirs(dir);
    return dir;
}

std::filesystem::path PrivateTempDir(const std::string& name)
{
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    // An empty name would stand for the shared temporary folder itself.
    if (ec || name.empty() || name.find('/') != std::string::npos)
        return {};
    auto dir = base / name;
    // EEXIST is no failure, since an earlier run may have made the folder; the checks below decide
    // whether it can be used.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // The name is fixed and the temporary folder shared: take it only when it is our own
    // folder, not a link or another user's folder someone put there first.
    struct stat info {};
    // lstat describes a link itself and not its target, so a link to a folder fails S_ISDIR.
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return {};
    // A folder found in place may have another mode. chmod follows links, so it has to come after
    // the test above.
    if ((info.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0)
        return {};
    return dir;
}

} // namespace platform
