#pragma once
// Reads the image out of a one-page PDF made around a JBIG2 image: the first image XObject of
// the first page, its JBIG2 data as stored (the file carries no encryption and JBIG2Decode is
// the stream's only filter) and the decoded JBIG2Globals stream, if any. Throws the reader's
// exceptions and std::runtime_error when the file is not of that form.
#include <string>
#include <vector>

namespace rasterkit {

struct OnePageImage {
    int width = 0;   // "Width" and "Height": the page's size at 72 dpi
    int height = 0;
    std::vector<char> data;
    std::vector<char> globals;
};

OnePageImage ReadOnePageImage(const std::string& pdfPath);

} // namespace rasterkit
