/*
 * Turns the argument list into a CommandLine in two passes. The first loop takes options as they
 * come and gathers everything else as positional words; the checks after it look the first word up
 * in kCommands and test the combination of command, file names and options. Checks that depend on
 * the command have to wait for the second pass, because options may stand before the command. The
 * first problem found ends parsing with a message in `error`, which main prints before exiting.
 */
#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tideconv {
namespace {

struct CommandSpec {
    const char* name;
    Command command;
    bool hasOutput;
    const char* outputExtension;  // required ending of the output, any case; nullptr: any
};

// A new command needs a row here, a value in Command, a case in Run's switch and a line in
// UsageText.
constexpr CommandSpec kCommands[] = {
    {"rtf", Command::kRtf, true, nullptr},   {"text", Command::kText, true, ".txt"},
    {"html", Command::kHtml, true, nullptr}, {"csv", Command::kCsv, true, nullptr},
    {"zones", Command::kZones, false, nullptr}, {"pages", Command::kPages, false, nullptr},
};

// Only `text` is folded to lower case, so `ending` must be given in lower case. With "A.TXT" and
// ".txt" the comparison starts at index 5 - 4 = 1, and each 'T' (84) becomes 't' (116).
bool EndsWithNoCase(const std::string& text, const std::string& ending)
{
    if (text.size() < ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        char c = text[text.size() - ending.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != ending[i]) return false;
    }
    return true;
}

// Accepts `text` only if all of it is one number within low..high, both included. `value` may be
// overwritten even when the answer is false, so callers use it only after true.
bool ParseNumber(const std::string& text, int base, long long low, long long high, long long& value)
{
    // strtoll itself would accept a sign or a leading space, and would read an empty string as 0
    // with `end` on the terminator, which the test below would take for a number.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, base);
    return errno == 0 && end && *end == '\0' && value >= low && value <= high;
}

// "A-B" or "A-", pages from 1.
bool ParsePages(const std::string& text, int& first, int& last)
{
    std::size_t dash = text.find('-');
    long long a = 0;
    long long b = 0;
    // "7" has no dash and "-7" has nothing before it, so both are refused. In "1--3" the second
    // part is "-3", which ParseNumber refuses for its sign.
    if (dash == std::string::npos || !ParseNumber(text.substr(0, dash), 10, 1, INT_MAX, a)) return false;
    if (dash + 1 < text.size()) {
        if (!ParseNumber(text.substr(dash + 1), 10, 1, INT_MAX, b)) return false;
    }
    // INT_MAX as upper bound keeps both casts exact. "3-7" gives 3 and 7; "3-" leaves b at 0,
    // which Run reads as "to the end" and replaces by the page count.
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

} // namespace

// The defaults 75 and 96 are written out here by hand and must follow the initial values in
// CommandLine.
const char* UsageText()
{
    return "usage: tideconv COMMAND IN.pdf [OUT] [options]\n"
           "\n"
           "commands:\n"
           "  rtf   IN.pdf OUT.rtf    convert to RTF\n"
           "  text  IN.pdf OUT.txt    convert to plain text (UTF-8)\n"
           "  html  IN.pdf OUT.html   convert to HTML 4\n"
           "  csv   IN.pdf OUT.csv    write every table as CSV\n"
           "  zones IN.pdf            print each page's zones: page, type, flags, x0, x1, y0, y1\n"
           "  pages IN.pdf            print the number of pages\n"
           "\n"
           "options:\n"
           "  --password P      password of an encrypted document\n"
           "  --pages A-B       pages to convert, from 1 (\"A-\": to the end)\n"
           "  --options HEX     option flags (rtf and text: default 0x20 when the data folder holds\n"
           "                    english.dic; html: 0x1 is always added)\n"
           "  --quality N       JPEG quality of pictures (default 75)\n"
           "  --keywords FILE   keyword XML file\n"
           "  --data DIR        data folder (default: $TIDECONV_DATA, else tideway-data beside the\n"
           "                    library, else ~/.cache/tideway-data)\n"
           "  --rasteriser DIR  folder of the JBIG2 rasteriser (default: the library's folder)\n"
           "  --base NAME       html: name of the pictures and their folder (default: the output's)\n"
           "  --image-folder DIR  html: pictures in DIR beside the output (option 0x8)\n"
           "  --resolution DPI  html: resolution of pictures (default 96)\n"
           "  --memory          html: convert in memory, then write the HTML and its pictures\n"
           "  --from-memory     html: read the PDF into memory and convert it there\n"
           "  --progress        report \"page N of M\" on standard error\n"
           "  --quiet           no warnings\n"
           "  --help            this text\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error)
{
    CommandLine line;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument whatever it looks like, so a password may begin with a dash.
        // Advancing `i` keeps the loop from reading that value again as an option; `argument`
        // still refers to the option's own name.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = "option " + argument + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        long long number = 0;
        // Returns before any check of the command, so --help works alone; an error in an earlier
        // argument is still reported first.
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            return line;
        } else if (argument == "--progress") {
            line.progress = true;
        } else if (argument == "--quiet") {
            line.quiet = true;
        } else if (argument == "--password") {
            if (!value(text)) return std::nullopt;
            line.password = text;
        } else if (argument == "--pages") {
            if (!value(text)) return std::nullopt;
            if (!ParsePages(text, line.firstPage, line.lastPage)) {
                error = "bad page range \"" + text + "\" (expected A-B or A-, pages from 1)";
                return std::nullopt;
            }
        } else if (argument == "--options") {
            if (!value(text)) return std::nullopt;
            // The prefix is optional: "0x20" and "20" both give 32.
            std::string digits = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? text.substr(2) : text;
            if (!ParseNumber(digits, 16, 0, UINT_MAX, number)) {
                error = "bad option flags \"" + text + "\" (expected a hexadecimal number)";
                return std::nullopt;
            }
            line.flags = static_cast<unsigned>(number);
        } else if (argument == "--quality") {
            if (!value(text)) return std::nullopt;
            if (!ParseNumber(text, 10, 0, 100, number)) {
                error = "bad quality \"" + text + "\" (expected 0 to 100)";
                return std::nullopt;
            }
            line.quality = static_cast<int>(number);
        } else if (argument == "--keywords") {
            if (!value(line.keywords)) return std::nullopt;
        } else if (argument == "--base") {
            if (!value(text)) return std::nullopt;
            line.baseName = text;
        } else if (argument == "--image-folder") {
            if (!value(text)) return std::nullopt;
            line.imageFolder = text;
        } else if (argument == "--resolution") {
            if (!value(text)) return std::nullopt;
            if (!ParseNumber(text, 10, 1, 2400, number)) {
                error = "bad resolution \"" + text + "\" (expected 1 to 2400)";
                return std::nullopt;
            }
            line.resolution = static_cast<float>(number);
        } else if (argument == "--memory" || argument == "--from-memory") {
            // Any earlier choice of road is refused, so giving the same one of the two twice ends
            // here as well.
            if (line.road != CommandLine::Road::kFile) {
                error = "--memory and --from-memory exclude each other";
                return std::nullopt;
            }
            line.road = argument == "--memory" ? CommandLine::Road::kMemory : CommandLine::Road::kFromMemory;
        } else if (argument == "--data") {
            if (!value(text)) return std::nullopt;
            line.dataFolder = text;
        } else if (argument == "--rasteriser") {
            if (!value(text)) return std::nullopt;
            line.rasteriserFolder = text;
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return std::nullopt;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.empty()) {
        error = "no command given";
        return std::nullopt;
    }
    const CommandSpec* spec = nullptr;
    for (const CommandSpec& candidate : kCommands)
        if (positional[0] == candidate.name) spec = &candidate;
    if (!spec) {
        error = "unknown command " + positional[0];
        return std::nullopt;
    }
    // The count includes the command word itself: "rtf in.pdf out.rtf" makes 3, "pages in.pdf"
    // makes 2.
    std::size_t wanted = spec->hasOutput ? 3 : 2;
    if (positional.size() != wanted) {
        error = std::string(spec->name) + (spec->hasOutput ? " needs an input and an output file" : " needs one input file");
        return std::nullopt;
    }
    line.command = spec->command;
    line.input = positional[1];
    if (spec->hasOutput) line.output = positional[2];
    // The library picks plain text by the output's name, so the two commands must agree with it.
    bool textName = EndsWithNoCase(line.output, ".txt");
    if (spec->outputExtension && !textName) {
        error = "the output of " + std::string(spec->name) + " must end in " + spec->outputExtension;
        return std::nullopt;
    }
    // Run sends rtf and text through the same CPIConvert call, so the output's name is all that
    // separates them there.
    if (spec->command == Command::kRtf && textName) {
        error = "an output ending in .txt is written as text: use the text command";
        return std::nullopt;
    }
    // Values are compared with their defaults, so "--resolution 96" passes with every command. The
    // float comparison is exact because the parsed resolution is a whole number of at most 2400.
    if (spec->command != Command::kHtml &&
        (line.baseName || line.imageFolder || line.road != CommandLine::Road::kFile || line.resolution != 96.0f)) {
        error = "--base, --image-folder, --resolution, --memory and --from-memory belong to html";
        return std::nullopt;
    }
    // For rtf, text and zones, Run copies this path and its terminator with memcpy and no length
    // check of its own, so this limit bounds that copy: 263 characters and the terminator make 264
    // bytes.
    if (line.keywords.size() >= 264) {
        error = "keyword file path too long";
        return std::nullopt;
    }
    return line;
}

} // namespace tideconv
