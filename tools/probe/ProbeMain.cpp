// probe: inspection tool for people debugging the engine and for end-to-end tests.
#include "tools/probe/ProbeCommand.h"

#include "engine/page/failure/PageFailure.h"
#include "engine/reader/CosException.h"
#include "engine/reader/security/Decryptor.h"
#include "engine/page/geometry/OrelException.h"

#include <charconv>
#include <malloc.h>
#include <cstdio>
#include <exception>
#include <map>

namespace {

// Runs the subcommand named by the first argument. Static ProbeRegistration objects in the command
// files fill one shared table during static initialisation; main looks the name up there, sorts
// the remaining words into ProbeArgs and returns what the command's function returns. An exception
// that leaves a command becomes a message on stderr and an exit status. The helpers for options,
// passwords and page ranges read only what main collected in ProbeArgs.
struct Command {
    const char* usage;
    ProbeFunction function;
};

std::map<std::string, Command>& Commands()
{
    // Built on the first call, because registrations in other source files may run before this
    // file's own statics are initialised.
    static std::map<std::string, Command> commands;
    return commands;
}

bool TakesValue(const std::string& option)
{
    return option == "--password" || option == "--page" || option == "--rounds" || option == "--options" ||
           option == "--dump-images" || option == "--what" || option == "--mode" || option == "--keywords";
}

int Usage()
{
    std::fprintf(stderr, "usage: probe COMMAND ARGS...\n");
    for (const auto& [name, command] : Commands())
        std::fprintf(stderr, "  probe %s %s\n", name.c_str(), command.usage);
    return kProbeUsage;
}

} // namespace

ProbeRegistration::ProbeRegistration(const char* name, const char* usage, ProbeFunction function)
{
    Commands()[name] = Command{usage, function};
}

std::string ProbeArgs::Option(const std::string& name, const std::string& fallback) const
{
    // The bound stops one short of the end, so an option given as the last word has no value and
    // yields the fallback. The first match wins.
    for (size_t i = 0; i + 1 < raw.size(); ++i)
        if (raw[i] == name)
            return raw[i + 1];
    return fallback;
}

bool ProbeArgs::Flag(const std::string& name) const
{
    for (const auto& arg : raw)
        if (arg == name)
            return true;
    return false;
}

std::string ProbePasswordList(const ProbeArgs& args)
{
    std::string list = args.Option("--password");
    list.push_back('\0');
    // Each entry ends in a NUL and an empty entry closes the list: "abc" becomes abc NUL NUL,
    // while no password gives a single NUL.
    if (list.size() > 1)
        list.push_back('\0');
    return list;
}

bool ProbePageRange(const ProbeArgs& args, int count, int& first, int& last)
{
    const std::string page = args.Option("--page");
    first = 1;
    last = count;
    if (page.empty())
        return true;
    int number = 0;
    auto result = std::from_chars(page.data(), page.data() + page.size(), number);
    // The whole text must be a number: for "12x" parsing stops at the x, so result.ptr is not the
    // end and the page is refused.
    if (result.ec != std::errc() || result.ptr != page.data() + page.size() || number < 1 || number > count) {
        std::fprintf(stderr, "no page %s: the document has %d\n", page.c_str(), count);
        return false;
    }
    first = last = number;
    return true;
}

int main(int argc, char** argv)
{
    // Commands run page after page, each freeing what the last one built: keep the freed heap
    // for the next page instead of handing it back and faulting it in again.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    if (argc < 2)
        return Usage();
    auto it = Commands().find(argv[1]);
    if (it == Commands().end())
        return Usage();
    ProbeArgs args;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        args.raw.push_back(arg);
        if (arg.rfind("--", 0) == 0) {
            // The value goes into raw alone and the index steps past it, so it is not taken for a
            // file name.
            if (TakesValue(arg) && i + 1 < argc)
                args.raw.push_back(argv[++i]);
            continue;
        }
        args.positional.push_back(arg);
    }
    try {
        return it->second.function(args);
    } catch (...) {
        const PageFailure failure = CurrentPageFailure();
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        return failure.kind == PageFailureKind::kWrongPassword ? kProbeWrongPassword : kProbeFailure;
    }
}
