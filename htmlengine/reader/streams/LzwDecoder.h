#pragma once
// The state of one LZW decode (PDF and TIFF LZW, most significant bit first). `earlyChange`
// 1 widens the codes one entry early, as most writers do; 0 as the stream's EarlyChange says.
#include "htmlengine/reader/objects/FilterBuffer.h"

#include <cstdint>

namespace glean {

class CLzwDecoder {
public:
    explicit CLzwDecoder(int earlyChange = 1) : earlyChange_(earlyChange ? 1 : 0) { Reset(); }
    // Decodes the whole input into `output`; false when the output bound was reached.
    bool Decode(const uint8_t* input, int32_t inputLength, CFilterBuffer& output);
    // The last Decode stopped at a code that is not in the table.
    bool Damaged() const { return damaged_; }

private:
    void Reset();
    bool ReadCode(int* code);
    // Writes the bytes of `code` (known to be in the table) to output; false on overflow.
    bool Emit(int code, CFilterBuffer& output);

    const uint8_t* input_ = nullptr;
    int32_t inputLength_ = 0;
    int32_t inputIndex_ = 0;
    int earlyChange_;
    bool damaged_ = false;
    uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    int32_t length_[4097];
    int32_t prefix_[4097];
    uint8_t last_[4097];
    uint8_t first_[4097];
    int nextCode_ = 258;
    int codeWidth_ = 9;
    int previousCode_ = -1;
    bool firstAfterReset_ = true;
    uint8_t sequence_[4097];
};

} // namespace glean
