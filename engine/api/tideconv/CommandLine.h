#pragma once
// The command line of tideconv: a subcommand, its files and the options, checked before any
// conversion starts. Nothing here touches a file.
#include <optional>
#include <string>
#include <vector>

namespace tideconv {

enum class Command { kRtf, kText, kHtml, kCsv, kZones, kPages };

struct CommandLine {
    Command command = Command::kPages;
    std::string input;
    std::string output;             // empty for zones and pages
    std::optional<std::string> password;
    int firstPage = 0;              // 1-based; 0: the whole document
    int lastPage = 0;               // 1-based; 0: to the end
    std::optional<unsigned> flags;  // --options
    int quality = 75;
    std::string keywords;
    std::optional<std::string> dataFolder;
    std::optional<std::string> rasteriserFolder;
    // html only.
    std::optional<std::string> baseName;
    std::optional<std::string> imageFolder;
    float resolution = 96.0f;
    enum class Road { kFile, kMemory, kFromMemory } road = Road::kFile;
    bool progress = false;
    bool quiet = false;
    bool help = false;
};

// The parsed line, or an error message for people in `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);

// The help text.
const char* UsageText();

} // namespace tideconv
