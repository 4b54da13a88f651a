#pragma once
// The DCTDecode filter: Huffman-coded baseline and progressive JPEG, 8-bit samples, one to four
// components, decoded into interleaved 8-bit samples (width x height x components bytes, rows
// top to bottom). Colour transform: YCbCr to RGB for three components and YCCK to CMYK for
// four, when the markers ask for it; subsampled components are repeated (nearest neighbour).
//
// Never throws. A header that cannot be read (an unsupported frame type, a short APP14, a bad
// table) gives no output; damage inside the entropy-coded data keeps the MCU rows decoded before
// it (baseline, all components in one scan) or the whole frame as far as its scans got
// (progressive, or one scan per component). Frames whose output or coefficient buffers would
// pass the limit are refused before anything is allocated.
#include "htmlengine/reader/codecs/CodecResult.h"

#include <cstdint>
#include <span>
#include <vector>

struct DctParams {
    // -1: decided by the image's own markers. 0 or 1 force the transform when the image has no
    // Adobe marker, whose value always wins.
    int ColorTransform = -1;
};

// Decodes `input` into `out` (replacing its contents); `limit` bounds the output bytes and the
// coefficient frames of progressive images alike.
CodecEnd DecodeDct(std::span<const uint8_t> input, const DctParams& params, std::vector<uint8_t>& out,
                   size_t limit = kStreamOutputLimit);

// The integer inverse DCT of one dequantised 8 x 8 block (natural order) into 64 samples.
void InverseDctBlock(const int32_t coefficients[64], uint8_t samples[64]);
