/*
 * Expands variable-width LZW codes into bytes. Each code is read from a bit buffer, checked
 * against the table, used to add one entry, and then written out by following its prefix chain.
 * The code width follows the table's growth, so reading and adding entries must stay in step.
 * Damage keeps the output so far, while a full output makes the result -1.
 */
#include "htmlengine/reader/streams/LzwDecoder.h"

#include "htmlengine/reader/streams/StreamDecoders.h"

#include <memory>

namespace glean {

void CLzwDecoder::Reset()
{
    nextCode_ = 258;
    codeWidth_ = 9;
    previousCode_ = -1;
    firstAfterReset_ = true;
}

bool CLzwDecoder::ReadCode(int* code)
{
    while (bitCount_ < codeWidth_) {
        if (inputIndex_ >= inputLength_) return false;
        // At most 19 unread bits are held, so older bits can fall off the top of the 32-bit
        // buffer.
        bitBuffer_ = (bitBuffer_ << 8) | input_[inputIndex_++];
        bitCount_ += 8;
    }
    *code = static_cast<int>((bitBuffer_ >> (bitCount_ - codeWidth_)) & ((1u << codeWidth_) - 1));
    bitCount_ -= codeWidth_;
    return true;
}

bool CLzwDecoder::Emit(int code, CFilterBuffer& output)
{
    if (code < 256) return output.Push(static_cast<uint8_t>(code));
    int32_t n = length_[code];
    // The prefix chain yields the last byte first, so the sequence is filled from its end.
    for (int32_t i = n - 1, c = code; i >= 0; --i) {
        if (c < 256) {
            sequence_[i] = static_cast<uint8_t>(c);
            break;
        }
        sequence_[i] = last_[c];
        c = prefix_[c];
    }
    return output.Append(sequence_, std::size_t(n));
}

bool CLzwDecoder::Decode(const uint8_t* input, int32_t inputLength, CFilterBuffer& output)
{
    input_ = input;
    inputLength_ = inputLength < 0 ? 0 : inputLength;
    inputIndex_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    damaged_ = false;
    Reset();
    int code;
    while (ReadCode(&code)) {
        if (code == 257) break;
        if (code == 256) {
            Reset();
            continue;
        }
        // The arrays end at index 4096, so the table must restart before another entry is added.
        if (nextCode_ >= 4097) Reset(); // the table is full
        int32_t newLength;
        uint8_t newFirst;
        if (code < 256) {
            newLength = 1;
            newFirst = static_cast<uint8_t>(code);
        } else if (code >= 258 && code < nextCode_) {
            newLength = length_[code];
            newFirst = first_[code];
        } else if (code == nextCode_ && !firstAfterReset_ && previousCode_ >= 0) {
            // The code may name the entry about to be added: the previous sequence plus its own
            // first byte. After a reset, codes 65 and 258 give 65, then 65 65.
            newLength = (previousCode_ < 256 ? 1 : length_[previousCode_]) + 1;
            newFirst = previousCode_ < 256 ? static_cast<uint8_t>(previousCode_) : first_[previousCode_];
        } else {
            damaged_ = true;
            break; // damaged data
        }
        // The entry must exist before Emit, which may need it for this very code. The first code
        // after a reset has no predecessor and adds none.
        if (!firstAfterReset_) {
            int entry = nextCode_;
            length_[entry] = (previousCode_ < 256 ? 1 : length_[previousCode_]) + 1;
            prefix_[entry] = previousCode_;
            last_[entry] = newFirst;
            first_[entry] = previousCode_ < 256 ? static_cast<uint8_t>(previousCode_) : first_[previousCode_];
            ++nextCode_;
            int reach = nextCode_ + earlyChange_;
            // With earlyChange_ 1 the width becomes 10 when nextCode_ is 511, with 0 when it is
            // 512.
            codeWidth_ = reach >= 2048 ? 12 : reach >= 1024 ? 11 : reach >= 512 ? 10 : 9;
        } else {
            firstAfterReset_ = false;
        }
        (void)newLength;
        if (!Emit(code, output)) return false;
        previousCode_ = code;
    }
    return true;
}

void DecodeLzw(CFilterBuffer& output, int32_t* outputLength, const uint8_t* input, int32_t inputLength, int earlyChange,
               bool* damaged)
{
    output.Clear();
    auto decoder = std::make_unique<CLzwDecoder>(earlyChange);
    *outputLength = decoder->Decode(input, inputLength, output) ? static_cast<int32_t>(output.Size()) : -1;
    if (damaged) *damaged = decoder->Damaged();
}

} // namespace glean
