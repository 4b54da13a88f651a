#pragma once
// The CCITTFaxDecode filter step: the shared fax decoder run strictly, so that every damage in
// the data fails the stream. Throws CCITTFaxDecode::BadStream for Columns outside 1..32767 and
// for damaged data, std::runtime_error when the image would pass its limit.
#include "engine/reader/filters/DecodedSize.h"
#include "platform/fax/CCITTFaxDecode.h"

#include <cstdint>
#include <span>
#include <vector>

struct CCITTFaxParams {
    int K = 0;
    bool EndOfLine = false;
    bool EncodedByteAlign = false;
    int Columns = 1728;
    int Rows = 0;
    bool EndOfBlock = true;
    bool BlackIs1 = false;
};

namespace cos_filters {

// The decoded bytes, room for them taken ahead from the declared Rows. Empty input gives empty
// output.
std::vector<char> DecodeCCITTFax(std::span<const char> data, const CCITTFaxParams& params,
                                 int64_t limit = DefaultDecodeLimit());

} // namespace cos_filters
