#pragma once
// The CCITTFaxDecode filter: group 3 and group 4 fax data into rows of (Columns + 7) / 8 bytes,
// 1 bits white unless BlackIs1. Runs the shared fax decoder in its tolerant mode: damage ends
// the image after the rows already decoded, an unknown run code counts as a run of 1, and
// nothing is reported. Never throws.
#include "htmlengine/reader/codecs/CodecResult.h"

#include <cstdint>
#include <span>
#include <vector>

// The filter's parameters with their defaults when DecodeParms leaves them out.
struct CcittFaxParams {
    int K = 0;
    bool EndOfLine = false;  // end-of-line codes are recognised wherever they stand
    bool EncodedByteAlign = false;
    int Columns = 1728;
    int Rows = 0;
    bool EndOfBlock = true;
    bool BlackIs1 = false;
    int DamagedRowsBeforeError = 0;  // kept with the others; the tolerant decoder never errs
};

// Decodes `input` into `out` (replacing its contents). Columns below 1 or above 32,767 give no
// output. The output stops short of `limit` bytes with kOverLimit.
CodecEnd DecodeCcittFax(std::span<const uint8_t> input, const CcittFaxParams& params, std::vector<uint8_t>& out,
                        size_t limit = kStreamOutputLimit);
