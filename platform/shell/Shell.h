#pragma once
// Hands a file, a folder or a web address to the desktop's opener (`xdg-open`, found on PATH).
// The opener is started directly with the target as its one argument, never through a shell.
// Targets are checked first: a file or folder must exist, a web address must be http or https,
// at most 2048 bytes, with no control characters. Answers the numbers callers show messages
// for. Throws nothing.
#include <string>
#include <string_view>

namespace platform {

class Shell {
public:
    static constexpr int kStarted = 42;
    static constexpr int kNoOpener = 31;      // no opener, or a web address that is refused
    static constexpr int kMissingTarget = 2;  // no file or folder of that name

    // Starts the opener on `target`. With `waitForOpener` it returns only once the opener has
    // ended (the opener itself hands the target on and ends); otherwise it is reaped behind.
    static int Open(const std::string& target, bool waitForOpener = false);

    // True when `target` names a web address at all (a scheme before ':').
    static bool LooksLikeAddress(std::string_view target);
    // True for an http or https address that passes the checks above.
    static bool IsSafeWebAddress(std::string_view url);
};

} // namespace platform
