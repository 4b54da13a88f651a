#pragma once
// Subcommands of the probe tool. Each lives in its own file and registers itself:
//   static ProbeRegistration reg("info", "FILE [--password P]", &RunInfo);
// A command returns the process exit status; exceptions are reported by main.
#include <string>
#include <vector>

struct ProbeArgs {
    std::vector<std::string> positional;
    // Value of "--name VALUE", or `fallback`.
    std::string Option(const std::string& name, const std::string& fallback = "") const;
    bool Flag(const std::string& name) const;

    std::vector<std::string> raw;
};

using ProbeFunction = int (*)(const ProbeArgs& args);

struct ProbeRegistration {
    ProbeRegistration(const char* name, const char* usage, ProbeFunction function);
};

// The candidate list the reader takes: "P\0\0", or "\0" without a password.
std::string ProbePasswordList(const ProbeArgs& args);

// The pages --page names (1-based, first..last): all `count` without it. False, with a message
// on stderr, when it names no page of the document.
bool ProbePageRange(const ProbeArgs& args, int count, int& first, int& last);

// Exit statuses shared by the commands.
enum ProbeExit {
    kProbeOk = 0,
    kProbeFailure = 1,
    kProbeUsage = 2,
    kProbeWrongPassword = 3,
};
