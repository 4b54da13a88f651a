// qbprobe word IN OUT [--password P] [--pages A-B]: one Word conversion through the converter
// manager, as the desktop program makes it; prints the Word server's HRESULT and the manager's
// log lines of the conversion. With a folder for IN, every PDF under it is converted in turn
// into the folder OUT, one line each (the corpus walk).
#include "tools/qbprobe/Commands.h"

#include "frontend/converters/PdfConvMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qbprobe {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> PdfFilesUnder(const fs::path& root) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".pdf") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

bool StartsAsRtf(const fs::path& file) {
    char head[5] = {};
    std::ifstream(file, std::ios::binary).read(head, sizeof head);
    return std::memcmp(head, "{\\rtf", 5) == 0;
}

}  // namespace

int WordCommand(Libraries& libraries, int argc, char** argv) {
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    std::string password;
    int first = 0, last = 0;
    bool usage = false;
    for (int i = 0; i < argc && !usage; ++i) {
        const bool valued = i + 1 < argc;
        if (valued && std::strcmp(argv[i], "--password") == 0)
            password = argv[++i];
        else if (valued && std::strcmp(argv[i], "--pages") == 0)
            usage = !ParsePages(argv[++i], first, last);
        else if (pathCount < 2)
            paths[pathCount++] = argv[i];
        else
            usage = true;
    }
    if (usage || pathCount != 2) {
        std::fprintf(stderr, "usage: qbprobe word IN OUT [--password P] [--pages A-B]\n");
        return 1;
    }
    // Held loaded to the end of the process, as the converters of the other commands are: their
    // process-wide caches then stay reachable once the manager lets the libraries go.
    for (const char* library : {"libgleanhtml.so", "libpagerender.so", "libgleantext.so", "libtidecom.so"})
        libraries.Load(library);
    std::vector<std::string> lines;
    quillbox::PdfConvMgr manager(fs::absolute(libraries.Folder()),
                                 [&lines](const std::string& text) { lines.push_back(text); });
    const fs::path in = fs::absolute(paths[0]);
    const fs::path out = fs::absolute(paths[1]);
    std::error_code ec;
    if (!fs::is_directory(in, ec)) {
        lines.clear();
        const bool converted = manager.PdfToWord(in.string(), out.string(), password, first, last, true);
        std::printf("hresult: 0x%08X\n", static_cast<unsigned>(manager.LastWordResult()));
        for (const std::string& line : lines) std::printf("log: %s\n", line.c_str());
        return converted ? 0 : 2;
    }
    // Exit status 2 when a conversion reported success without leaving an RTF document.
    fs::create_directories(out, ec);
    const fs::path target = out / "walk.rtf";
    int status = 0;
    for (const fs::path& file : PdfFilesUnder(in)) {
        fs::remove(target, ec);
        const bool converted = manager.PdfToWord(file.string(), target.string(), password, first, last, true);
        const bool written = StartsAsRtf(target);
        std::printf("%s\thresult 0x%08X%s\n", file.c_str(), static_cast<unsigned>(manager.LastWordResult()),
                    converted && !written ? "\tno RTF" : "");
        std::fflush(stdout);
        if (converted && !written) status = 2;
    }
    fs::remove(target, ec);
    return status;
}

}  // namespace qbprobe
