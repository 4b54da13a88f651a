/*
 * Open sorts a target into web address, existing path or neither, makes it one argument, and
 * spawns xdg-open with it. The child is collected either in the call or by a detached thread.
 * kStarted means only that the opener was spawned, as its exit status is not looked at.
 */
#include "platform/shell/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform {
namespace {

constexpr std::size_t kMaxAddressBytes = 2048;

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

bool Shell::LooksLikeAddress(std::string_view target)
{
    // A scheme is a letter followed by letters, digits, '+', '-' or '.', then ':'. Two or more
    // characters, so that nothing mistakes a drive-like "c:" for one.
    std::size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;
    if (!std::isalpha(static_cast<unsigned char>(target[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(target[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool Shell::IsSafeWebAddress(std::string_view url)
{
    if (url.size() > kMaxAddressBytes)
        return false;
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://"))
        return false;
    for (char ch : url) {
        // Without the cast, bytes from 0x80 up, as in UTF-8, could be negative and count as
        // control characters.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

int Shell::Open(const std::string& target, bool waitForOpener)
{
    std::string argument;
    std::error_code ec;
    // An accepted web address is not looked up on disk, but other names with a colon are, so an
    // existing file "notes:1" opens as a file. With no such file, "mailto:x" ends in kNoOpener. An
    // error during the lookup counts as not existing.
    bool onDisk = !target.empty() && !IsSafeWebAddress(target) && std::filesystem::exists(target, ec);
    if (!onDisk && LooksLikeAddress(target)) {
        if (!IsSafeWebAddress(target))
            return kNoOpener;
        argument = target;
    } else {
        if (!onDisk)
            return kMissingTarget;
        // Absolute, so that a name beginning with '-' is never read as an option.
        auto absolute = std::filesystem::absolute(target, ec);
        if (ec)
            return kMissingTarget;
        argument = absolute.string();
    }

    // Held in a string because argv needs writable characters.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return kNoOpener;
    if (waitForOpener) {
        int status = 0;
        // A signal can interrupt the wait before the child has ended, so it is repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        // An ended child stays a zombie until it is waited for. The thread copies pid because Open
        // returns before it finishes.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return kStarted;
}

} // namespace platform
