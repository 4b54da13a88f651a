/*
 * Converts one document to text through a function looked up in the libraries; its result 1
 * becomes exit status 0, any other becomes 2.
 */
#include "tools/qbprobe/Commands.h"

#include <cstdio>

namespace qbprobe {

int TextCommand(Libraries& libraries, int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qbprobe text IN OUT\n");
        return 1;
    }
    auto convert = reinterpret_cast<TextFn>(libraries.Find(kTextConverter, "PDF_to_Text_VB6"));
    if (!convert) return 1;
    const int result = convert(argv[0], argv[1]);
    std::printf("result: %d\n", result);
    return result == 1 ? 0 : 2;
}

} // namespace qbprobe
