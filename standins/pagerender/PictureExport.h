#pragma once
// ExportIMG's work: the page range, the pictures' names and the clean-up that leaves nothing of
// a failed call behind. Takes the engine lock itself, once per page, and looks the handle up
// again each time, so that a caller opening or closing on another thread waits at most one page.
#include <string>

namespace pagerender {

struct ExportRequest {
    int handle = 0;
    std::string folder;
    std::string prefix;
    int format = 0;
    int resolution = 0;
    int depth = 0;
    int first = 0;
    int last = 0;
};

// The extension of a format code (".bmp" ... ".tga"), or null outside 1 to 7.
const char* FormatExtension(int format);

// The range after the caller's shorthand: a first page below 1 means 1, a last page below 1 or
// past `pageCount` means `pageCount`; false when nothing is left to write.
bool ExportRange(int pageCount, int& first, int& last);

// The number of pictures written, or 0 with none left behind.
int ExportPictures(const ExportRequest& request);
// The handle's last export: 36 when a page it drew lost contents that did not decode, else 0.
int ExportWarning(int handle);

} // namespace pagerender
