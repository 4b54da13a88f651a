// qbprobe: calls the desktop program's outside converters as it calls them, loaded from the
// program's folder.
//
//   qbprobe [--libs DIR] open FILE [--password P]      prints "result: R" and "pages: N"
//   qbprobe [--libs DIR] image --format N --res R --depth D [--pages A-B] [--password P] FILE DIR
//   qbprobe [--libs DIR] text IN OUT                    prints "result: R"
//   qbprobe [--libs DIR] walk [--pages A-B] OUT PATH... every PDF under each PATH opened, drawn
//                                                       as PNG and converted to text, one line each
//   qbprobe [--libs DIR] word IN OUT [--password P] [--pages A-B]
//                                                       a Word conversion through the converter
//                                                       manager: HRESULT and log lines
//   qbprobe settings [FILE]                             config.xml as read, by position
//   qbprobe [--libs DIR] run --kind word|html|text|image [--password P] FILE...
//                                                       a run over the saved settings, one line per row
#include "tools/qbprobe/Commands.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Command {
    const char* name;
    int (*run)(qbprobe::Libraries&, int, char**);
};

const Command kCommands[] = {
    {"open", qbprobe::OpenCommand},
    {"image", qbprobe::ImageCommand},
    {"text", qbprobe::TextCommand},
    {"walk", qbprobe::WalkCommand},
    {"settings", qbprobe::SettingsCommand},
    {"run", qbprobe::RunCommand},
    {"word", qbprobe::WordCommand},
};

int Usage()
{
    std::fprintf(stderr, "usage: qbprobe [--libs DIR] open FILE [--password P]\n"
                         "       qbprobe [--libs DIR] image --format N --res R --depth D [--pages A-B] [--password P] FILE DIR\n"
                         "       qbprobe [--libs DIR] text IN OUT\n"
                         "       qbprobe [--libs DIR] walk [--pages A-B] OUT PATH...\n"
                         "       qbprobe [--libs DIR] word IN OUT [--password P] [--pages A-B]\n"
                         "       qbprobe settings [FILE]\n"
                         "       qbprobe run --kind word|html|text|image [--libs DIR] [--password P] FILE...\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = qbprobe::ProgramFolder();
    int at = 1;
    if (at + 1 < argc && std::strcmp(argv[at], "--libs") == 0) {
        folder = argv[at + 1];
        at += 2;
    }
    if (at >= argc) return Usage();
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[at], command.name) != 0) continue;
        qbprobe::Libraries libraries(folder);
        return command.run(libraries, argc - at - 1, argv + at + 1);
    }
    return Usage();
}
