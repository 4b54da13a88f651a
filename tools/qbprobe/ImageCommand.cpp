/*
 * Exports pages of a PDF as images through the page-renderer library. The arguments are checked in
 * full before any export is looked up, and the document is opened, exported and closed by one
 * handle. Both the open call and the export call count as successful only when they return a
 * positive number.
 */
#include "tools/qbprobe/Commands.h"

#include <cstdio>
#include <cstring>

namespace qbprobe {

int ImageCommand(Libraries& libraries, int argc, char** argv)
{
    int format = -1, resolution = -1, depth = -1, first = 0, last = 0;
    const char* password = "";
    const char* paths[2] = {};
    int pathCount = 0;
    bool usage = false;
    for (int i = 0; i < argc && !usage; ++i) {
        // An option is recognised only when a value follows it; as the last argument it is counted
        // as a path.
        const bool valued = i + 1 < argc;
        if (valued && std::strcmp(argv[i], "--format") == 0)
            usage = !ParseInt(argv[++i], format);
        else if (valued && std::strcmp(argv[i], "--res") == 0)
            usage = !ParseInt(argv[++i], resolution);
        else if (valued && std::strcmp(argv[i], "--depth") == 0)
            usage = !ParseInt(argv[++i], depth);
        else if (valued && std::strcmp(argv[i], "--pages") == 0)
            usage = !ParsePages(argv[++i], first, last);
        else if (valued && std::strcmp(argv[i], "--password") == 0)
            password = argv[++i];
        else if (pathCount < 2)
            paths[pathCount++] = argv[i];
        else
            usage = true;
    }
    // The starting value -1 marks a number that was not given, so 0 is accepted and a negative
    // value is refused.
    if (usage || pathCount != 2 || format < 0 || resolution < 0 || depth < 0) {
        std::fprintf(stderr, "usage: qbprobe image --format N --res R --depth D [--pages A-B] [--password P] FILE DIR\n");
        return 1;
    }
    auto open = reinterpret_cast<OpenFn>(libraries.Find(kPageRenderer, "OpenPDF"));
    auto close = reinterpret_cast<HandleFn>(libraries.Find(kPageRenderer, "ClosePDF"));
    auto exportImages = reinterpret_cast<ExportFn>(libraries.Find(kPageRenderer, "ExportIMG"));
    if (!open || !close || !exportImages) return 1;
    const int handle = open(paths[0], password);
    if (handle <= 0) {
        std::printf("open: %d\n", handle);
        return 2;
    }
    // Without --pages, first and last are both passed as 0.
    const int result = exportImages(handle, paths[1], "", format, resolution, depth, first, last, 0);
    std::printf("result: %d\n", result);
    close(handle);
    return result > 0 ? 0 : 2;
}

} // namespace qbprobe
