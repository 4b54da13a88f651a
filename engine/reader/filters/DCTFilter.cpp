#include "engine/reader/filters/DCTFilter.h"

#include "engine/reader/filters/JpegMemorySource.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>

namespace cos_filters {
namespace {

// The library's standard error manager, except that a fatal error jumps back to the decoder
// instead of ending the process, and no message is printed.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OutputMessage(j_common_ptr) {}

enum class Outcome { kOk, kLibraryError, kNoImage, kTooLarge };

// Only plain C objects live in this frame, so the jump from the library skips no destructor.
// `out` belongs to the caller and is only resized here.
Outcome Run(jpeg_decompress_struct& decompressor, ErrorManager& errors, std::span<const char> data,
            int64_t limit, int64_t enough, std::vector<char>& out)
{
    if (setjmp(errors.jump))
        return Outcome::kLibraryError;
    jpeg_create_decompress(&decompressor);
    // Bounds the library's own working memory (coefficient buffers of progressive images).
    decompressor.mem->max_memory_to_use = static_cast<long>(limit < 0 ? 0 : limit);
    SetJpegMemorySource(&decompressor, data.data(), static_cast<int>(data.size()));
    if (jpeg_read_header(&decompressor, TRUE) != JPEG_HEADER_OK)
        return Outcome::kNoImage;
    // The frame header's size is checked before the library allocates anything for it.
    int64_t frameSize = CheckedProduct(
        CheckedProduct(decompressor.image_width, decompressor.image_height), decompressor.num_components);
    if (frameSize < 0 || frameSize > limit)
        return Outcome::kTooLarge;
    jpeg_start_decompress(&decompressor);
    int64_t rowSize = CheckedProduct(decompressor.output_width, decompressor.output_components);
    int64_t total = CheckedProduct(rowSize, decompressor.output_height);
    if (total < 0 || total > limit)
        return Outcome::kTooLarge;
    int64_t rows = decompressor.output_height;
    if (enough >= 0 && rowSize > 0)
        rows = std::min(rows, (enough + rowSize - 1) / rowSize);
    out.resize(static_cast<size_t>(rowSize * rows));
    while (decompressor.output_scanline < rows) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.data() + rowSize * decompressor.output_scanline);
        if (jpeg_read_scanlines(&decompressor, &row, 1) != 1)
            return Outcome::kLibraryError;
    }
    // The rows that hold the bytes asked for are made; the rest of the image is not read.
    if (rows < decompressor.output_height)
        return Outcome::kOk;
    jpeg_finish_decompress(&decompressor);
    return Outcome::kOk;
}

} // namespace

std::vector<char> DecodeDCT(std::span<const char> data, int64_t limit, int64_t enough)
{
    if (data.size() > static_cast<size_t>(INT32_MAX))
        throw std::runtime_error("decoded stream too large");
    jpeg_decompress_struct decompressor{};
    ErrorManager errors{};
    decompressor.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = OutputMessage;
    std::vector<char> out;
    Outcome outcome = Run(decompressor, errors, data, limit, enough, out);
    jpeg_destroy_decompress(&decompressor);
    switch (outcome) {
    case Outcome::kOk:
        return out;
    case Outcome::kTooLarge:
        throw std::runtime_error("decoded stream too large");
    default:
        throw std::runtime_error("DCT decode failed");
    }
}

bool IsProgressiveDCT(std::span<const char> data)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    for (size_t at = 2; at + 4 <= data.size();) {
        if (byte(at) != 0xFF)
            return false;
        const uint8_t marker = byte(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // Start of frame: C0 to CF but DHT (C4), JPG (C8) and DAC (CC); progressive ones are
        // C2, C6, CA and CE.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return (marker & 0x3) == 0x2;
        if (marker == 0xDA || marker == 0xD9)
            return false;
        at += 2 + (size_t{byte(at + 2)} << 8 | byte(at + 3));
    }
    return false;
}

} // namespace cos_filters
