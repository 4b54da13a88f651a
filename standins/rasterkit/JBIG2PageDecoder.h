#pragma once
// Decodes an embedded JBIG2 stream (with its optional globals) into its first page through
// jbig2dec. Allocations are capped so that a hostile page size fails instead of exhausting
// memory, and a text region of more instances than its area or a fixed ceiling, or a symbol
// dictionary of more symbols than a ceiling, is refused before decoding, so that a short stream
// cannot keep the decoder busy. Throws std::runtime_error when
// the stream does not give a page.
#include <cstdint>
#include <span>
#include <vector>

namespace rasterkit {

struct JBIG2Page {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> rows;  // 1 = black, as JBIG2 has it
};

JBIG2Page DecodeJBIG2Page(std::span<const uint8_t> data, std::span<const uint8_t> globals);

} // namespace rasterkit
