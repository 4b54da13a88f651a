/*
 * Opens a PDF through the page-renderer library and prints the handle and, if that is positive,
 * the page count. The number and page-range parsers that the commands share are here too.
 */
#include "tools/qbprobe/Commands.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qbprobe {

bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would spoil the
    // check. Empty text stops at end == text, "12a" at *end.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || errno || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool ParsePages(const char* text, int& first, int& last)
{
    // A leading minus is a sign, not the range dash: "-3" is one number, "2-5" gives 2 and 5, and
    // "-3-5" gives -3 and 5.
    const char* dash = std::strchr(text + (*text == '-' ? 1 : 0), '-');
    if (!dash) return ParseInt(text, first) && ParseInt(text, last);
    const std::string head(text, dash);
    return ParseInt(head.c_str(), first) && ParseInt(dash + 1, last);
}

int OpenCommand(Libraries& libraries, int argc, char** argv)
{
    const char* path = nullptr;
    const char* password = "";
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc)
            password = argv[++i];
        else if (!path)
            path = argv[i];
        else
            path = nullptr, i = argc;
    }
    if (!path) {
        std::fprintf(stderr, "usage: qbprobe open FILE [--password P]\n");
        return 1;
    }
    auto open = reinterpret_cast<OpenFn>(libraries.Find(kPageRenderer, "OpenPDF"));
    auto count = reinterpret_cast<HandleFn>(libraries.Find(kPageRenderer, "GetPageNum"));
    auto close = reinterpret_cast<HandleFn>(libraries.Find(kPageRenderer, "ClosePDF"));
    if (!open || !count || !close) return 1;
    const int handle = open(path, password);
    std::printf("result: %d\n", handle);
    if (handle <= 0) return 2;
    std::printf("pages: %d\n", count(handle));
    close(handle);
    return 0;
}

} // namespace qbprobe
