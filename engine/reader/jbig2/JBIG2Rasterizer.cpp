/*
 * Decodes a JBIG2 image by a detour through two temporary files and hands the pixels back to the
 * stream. LoadJBIG2Bitmap guards the stream's state and calls RasterizeJBIG2Image, which writes
 * the PDF, has the library render it and reads the BMP, in that order. The helpers report failure
 * by returning false, and RasterizeJBIG2Image turns that into an exception. Its folder object is
 * created first and so destroyed last, after the BMP has been closed.
 */
#include "engine/reader/jbig2/JBIG2Rasterizer.h"

#include "engine/reader/CosArray.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosLimits.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/jbig2/CosPdfWriter.h"
#include "engine/reader/jbig2/OnePagePdf.h"
#include "platform/text/TextCodec.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {

using ConverterFunction = int (*)(const char* pdfPath, const char* imagePath, const char* userPassword,
                                  const char* ownerPassword, int xDpi, int yDpi, int bitCount, int compression,
                                  int quality, int grayscale, int multiPage, int firstPage, int lastPage);
using SuffixFunction = void (*)(const char* suffix);

// A folder of our own for one round trip, removed with its contents when the trip ends.
class RasterTempFolder {
public:
    RasterTempFolder()
    {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            base = "/tmp";
        // mkdtemp replaces the six X's inside this buffer, so path_ is taken from it only after
        // the call has succeeded.
        std::string pattern = (base / "tide-jbig2-XXXXXX").string();
        if (!mkdtemp(pattern.data()))  // mode 0700
            throw std::runtime_error("Failed to create output PDF");
        path_ = pattern;
    }
    ~RasterTempFolder()
    {
        // The error_code form does not report a failed removal by throwing; an exception leaving
        // this destructor while another is unwinding would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    RasterTempFolder(const RasterTempFolder&) = delete;
    RasterTempFolder& operator=(const RasterTempFolder&) = delete;

    std::string NewFilePath(const char* extension) const
    {
        return (path_ / (GuidToText(NewGuid()) + extension)).string();
    }

private:
    std::filesystem::path path_;
};

bool WriteNewFile(const std::string& path, const std::string& bytes)
{
    // O_EXCL turns an existing file or link at this path into a failure, so nothing already there
    // is overwritten.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    // write may take fewer bytes than offered, so each round goes on from `done`. An interrupted
    // call is repeated, and a result of 0 counts as failure, which keeps the loop from spinning.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a write error only at close, so its result decides too.
    return close(fd) == 0;
}

// The bytes 48 02 00 00 give 0x248, which is 584. The top byte is cast first because shifting a
// promoted int by 24 could run into the sign bit.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

bool IsJBIG2Name(const CosObjOwner& object)
{
    auto* name = CosAs<CosName>(object);
    return name && std::strncmp(name->GetName(), "JBIG2Decode", 11) == 0;
}

} // namespace

bool IsJBIG2(const CosStream& stream)
{
    try {
        CosObjOwner filter = stream.Dict().Get("Filter", true);
        if (IsJBIG2Name(filter))
            return true;
        if (auto* array = CosAs<CosArray>(filter)) {
            bool found = false;
            // The callback captures nothing, so it reaches `found` through the user pointer.
            array->Enumerate(
                [](int, CosObjOwner element, void* user) {
                    if (IsJBIG2Name(element))
                        *static_cast<bool*>(user) = true;
                    return true;
                },
                &found, true);
            return found;
        }
    } catch (...) {
    }
    return false;
}

const char* LoadJBIG2Bitmap(CosStream& stream, const char16_t* rasteriserFolder)
{
    if (stream.IsDecoded()) {
        if (stream.HasFailed())
            throw std::runtime_error("load stream failed");
        return nullptr;
    }
    if (!stream.GetDoc())
        throw std::runtime_error("Internal error");
    int width = 0, height = 0;
    std::vector<char> bitmap;
    RasterizeJBIG2Image(*stream.GetDoc(), stream.GetObjectNumber(), rasteriserFolder, &width, &height, &bitmap);
    stream.imageWidth = width;
    stream.imageHeight = height;
    // A BMP of zero width or height gives an empty bitmap. Marking the stream failed makes the
    // next call throw instead of starting another round trip.
    if (bitmap.empty()) {
        stream.MarkFailed();
        return nullptr;
    }
    // The buffer is moved into the stream, so the returned pointer refers to the stream's own data
    // and the caller must not free it.
    stream.TakeDecodedData(std::move(bitmap));
    return stream.Data().data();
}

void RasterizeJBIG2Image(CosDoc& doc, int imageObjectNumber, const char16_t* rasteriserFolder, int* width,
                         int* height, std::vector<char>* data)
{
    RasterTempFolder folder;
    const std::string pdfPath = folder.NewFilePath(".pdf");
    const std::string bmpPath = folder.NewFilePath(".bmp");

    std::ostringstream pdf;
    WriteOnePagePdf(doc, pdf, imageObjectNumber);
    if (!WriteNewFile(pdfPath, pdf.str()))
        throw std::runtime_error("Failed to create output PDF");
    if (!RasterizeWithRasterkit(bmpPath, rasteriserFolder, pdfPath))
        throw std::runtime_error("Failed to rasterize PDF");
    std::ifstream bmp(bmpPath, std::ios::binary);
    if (!bmp || !ReadBmpFile(width, bmp, height, data))
        throw std::runtime_error("Failed to rasterize PDF");
}

bool RasterizeWithRasterkit(const std::string& bmpPath, const char16_t* folder, const std::string& pdfPath)
{
    std::string library = platform::Utf16ToUtf8(platform::Utf16View(folder));
    // Must come before back(), which needs a non-empty string.
    if (library.empty())
        return false;
    if (library.back() != '/')
        library += '/';
    library += kRasterkitFileName;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    auto converter = reinterpret_cast<ConverterFunction>(dlsym(handle, "PDFToImageConverter"));
    auto suffix = reinterpret_cast<SuffixFunction>(dlsym(handle, "PDFToImageSetFileNameSuffix"));
    int result = -1;
    if (converter && suffix) {
        suffix("");
        // At 72 dpi one PDF point becomes one pixel, and the page measures the image's pixel size
        // in points, so an image 612 pixels wide comes out 612 wide. The bit count is 1, and only
        // page 1 is rendered.
        result = converter(pdfPath.c_str(), bmpPath.c_str(), "", "", 72, 72, 1, 1, 80, 1, 0, 1, 1);
    }
    // Both function pointers die with the handle, so it is closed after their last use.
    dlclose(handle);
    return result == 0;
}

bool ReadBmpFile(int* width, std::istream& in, int* height, std::vector<char>* data)
{
    unsigned char headers[14 + 40 + 8];
    if (!in.read(reinterpret_cast<char*>(headers), sizeof headers))
        return false;
    const unsigned char* info = headers + 14;
    if ((info[12] | info[13] << 8) != 1)
        return false;
    int32_t w = static_cast<int32_t>(Le32(info + 4));
    int32_t h = static_cast<int32_t>(Le32(info + 8));
    // A negative height marks a BMP stored top row first, which the bottom-up loop below would
    // turn upside down.
    if (w < 0 || h < 0)
        return false;
    // Rows lose their padding: a width of 100 needs 13 bytes, while the file stores 16.
    const int64_t rowBytes = (static_cast<int64_t>(w) + 7) / 8;
    const int64_t fileRowBytes = (static_cast<int64_t>(w) + 31) / 32 * 4;
    // Checked before anything is allocated from sizes the file states; the product is computed in
    // 64 bits, so it cannot overflow.
    if (rowBytes * h > ReaderLimitsInForce().maxDecodedStreamSize)
        return false;
    std::vector<char> rows(static_cast<size_t>(rowBytes * h));
    std::vector<char> fileRow(static_cast<size_t>(fileRowBytes));
    // The first row in the file is the bottom one and goes to the highest index.
    for (int64_t row = h - 1; row >= 0; --row) {
        if (!in.read(fileRow.data(), fileRowBytes))
            return false;
        std::memcpy(rows.data() + row * rowBytes, fileRow.data(), static_cast<size_t>(rowBytes));
    }
    *width = w;
    *height = h;
    // The outputs are set only once every row has been read, so a false return leaves them
    // untouched.
    data->swap(rows);
    return true;
}
