/*
 * Expands each PATH into a list of PDFs and sends them one by one through the page renderer and
 * the text converter, printing a tab-separated line per document. All five library functions are
 * looked up first, so a missing one ends the command with status 1 before any document is touched.
 * The handle serves counting and drawing and is closed before the text converter runs, which takes
 * the path instead.
 */
#include "tools/qbprobe/Commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qbprobe {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> PdfFiles(const char* root)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // A path naming a file is taken whatever its extension; the .pdf test, which is
    // case-sensitive, applies only to folder contents.
    if (fs::is_regular_file(root, ec)) return {fs::path(root)};
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (it->is_regular_file(ec) && path.extension() == ".pdf") files.push_back(path);
    }
    // Directory order is unspecified; sorting keeps the output of two runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Every PDF once through OpenPDF, ExportIMG (PNG, 72 dpi) and PDF_to_Text_VB6 in one process,
// the way a run of the desktop program goes through its list. Exit status 2 when a document
// that opens draws no picture.
int WalkCommand(Libraries& libraries, int argc, char** argv)
{
    int first = 0, last = 0;
    int at = 0;
    if (argc > 1 && std::strcmp(argv[0], "--pages") == 0) {
        // Zeroing argc makes the count below negative (0 - 2), so a bad range ends in the usage
        // message.
        if (!ParsePages(argv[1], first, last)) argc = 0;
        at = 2;
    }
    if (argc - at < 2) {
        std::fprintf(stderr, "usage: qbprobe walk [--pages A-B] OUT PATH...\n");
        return 1;
    }
    auto open = reinterpret_cast<OpenFn>(libraries.Find(kPageRenderer, "OpenPDF"));
    auto count = reinterpret_cast<HandleFn>(libraries.Find(kPageRenderer, "GetPageNum"));
    auto close = reinterpret_cast<HandleFn>(libraries.Find(kPageRenderer, "ClosePDF"));
    auto exportImages = reinterpret_cast<ExportFn>(libraries.Find(kPageRenderer, "ExportIMG"));
    auto text = reinterpret_cast<TextFn>(libraries.Find(kTextConverter, "PDF_to_Text_VB6"));
    if (!open || !count || !close || !exportImages || !text) return 1;
    const fs::path out = argv[at];
    const std::string pictures = (out / "pictures").string();
    const std::string textFile = (out / "text.txt").string();
    int status = 0;
    for (int i = at + 1; i < argc; ++i) {
        for (const fs::path& file : PdfFiles(argv[i])) {
            const int handle = open(file.c_str(), "");
            std::printf("%s\topen %d", file.c_str(), handle);
            if (handle > 0) {
                std::printf("\tpages %d", count(handle));
                const int drawn = exportImages(handle, pictures.c_str(), "", 4, 72, 24, first, last, 0);
                std::printf("\tpictures %d", drawn);
                if (drawn <= 0) status = 2;
                close(handle);
            }
            // Runs even when opening failed, and its result is printed without affecting the exit
            // status.
            std::printf("\ttext %d\n", text(file.c_str(), textFile.c_str()));
            std::fflush(stdout);
            std::error_code ec;
            // Every document writes to the same two paths, so they are cleared before the next.
            fs::remove_all(pictures, ec);
            fs::remove(textFile, ec);
        }
    }
    return status;
}

} // namespace qbprobe
