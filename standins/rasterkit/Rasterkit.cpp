// The two exported functions. The JBIG2Decode filter's output is the image's samples (a set bit
// is white in DeviceGray); they are written as they are, at one pixel per sample, which is the
// page at 72 dpi. Decode arrays and image masks are left to the reader's image code, which
// applies them to the samples it gets back.
#include "standins/rasterkit/Rasterkit.h"

#include "engine/reader/CosLimits.h"
#include "platform/picture/BmpWriter.h"
#include "standins/rasterkit/JBIG2PageDecoder.h"
#include "standins/rasterkit/OnePageImage.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace {

std::mutex suffixLock;
std::string& Suffix()
{
    static std::string suffix;
    return suffix;
}

enum Result { kOk = 0, kBadArguments = 1, kBadDocument = 2, kBadImage = 3, kWriteFailed = 4 };

std::span<const uint8_t> Bytes(const std::vector<char>& data)
{
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

// The decoded page cut or padded (with white) to the image's stated size, bits inverted.
std::vector<uint8_t> Samples(const rasterkit::JBIG2Page& page, int width, int height)
{
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(height), 0xFF);
    const size_t copyWidth = std::min<size_t>(page.width, static_cast<size_t>(width));
    const size_t copyRows = std::min<size_t>(page.height, static_cast<size_t>(height));
    for (size_t y = 0; y < copyRows; ++y) {
        const uint8_t* from = page.rows.data() + y * page.stride;
        uint8_t* to = rows.data() + y * rowBytes;
        for (size_t x = 0; x < copyWidth; ++x)
            if (from[x >> 3] & (0x80 >> (x & 7)))
                to[x >> 3] = static_cast<uint8_t>(to[x >> 3] & ~(0x80 >> (x & 7)));
    }
    return rows;
}

int Convert(const char* pdfPath, const char* imagePath, int xDpi, int yDpi, int bitCount, int firstPage)
{
    if (!pdfPath || !imagePath || xDpi != 72 || yDpi != 72 || bitCount != 1 || firstPage != 1)
        return kBadArguments;
    rasterkit::OnePageImage image;
    try {
        image = rasterkit::ReadOnePageImage(pdfPath);
    } catch (...) {
        return kBadDocument;
    }
    if ((static_cast<int64_t>(image.width) + 7) / 8 * image.height > ReaderLimitsInForce().maxDecodedStreamSize)
        return kBadImage;
    std::vector<uint8_t> rows;
    try {
        rasterkit::JBIG2Page page = rasterkit::DecodeJBIG2Page(Bytes(image.data), Bytes(image.globals));
        rows = Samples(page, image.width, image.height);
    } catch (...) {
        return kBadImage;
    }
    std::string path = imagePath;
    {
        std::lock_guard<std::mutex> hold(suffixLock);
        path += Suffix();
    }
    platform::PictureBuffer picture(image.width, image.height, platform::PixelKind::kBlackWhite);
    picture.pixels = std::move(rows);
    return platform::WriteBmp(picture, path) ? kOk : kWriteFailed;
}

} // namespace

extern "C" void PDFToImageSetFileNameSuffix(const char* suffix)
{
    try {
        std::lock_guard<std::mutex> hold(suffixLock);
        Suffix() = suffix ? suffix : "";
    } catch (...) {
    }
}

extern "C" int PDFToImageConverter(const char* pdfPath, const char* imagePath, const char*, const char*, int xDpi,
                                   int yDpi, int bitCount, int, int, int, int, int firstPage, int)
{
    try {
        return Convert(pdfPath, imagePath, xDpi, yDpi, bitCount, firstPage);
    } catch (...) {
        return kWriteFailed;
    }
}
