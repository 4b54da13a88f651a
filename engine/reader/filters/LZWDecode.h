#pragma once
// LZW decoding of one input block (the LZWDecode filter, and inline images): codes of 9 to 12
// bits, most significant bit first, with clear code 256 and end-of-data code 257. The decoder
// only reads the block it is given; the caller keeps the block alive while it decodes.
// GetByte throws LZWDecode::BadStream for a code that cannot be expanded and when the input ends
// before the end-of-data code; DecodeLZW also throws std::runtime_error when the output would
// pass its limit.
#include "engine/reader/filters/DecodedSize.h"

#include <span>
#include <vector>

class LZWDecode {
public:
    class BadStream {};

    // `earlyChange` 1 widens the codes one code early (the PDF default); 0 does not.
    LZWDecode(const char* data, int size, int earlyChange = 1);

    // The next decoded byte; 0 once the end-of-data code has been read.
    char GetByte();
    bool AtEnd() const { return end_; }

private:
    struct Entry {
        int prefix;
        unsigned char byte;
    };
    static constexpr int kTableSize = 4096;
    static constexpr int kClearCode = 256;
    static constexpr int kEndCode = 257;
    static constexpr int kNone = -4;

    void Reset();
    int ReadCode();
    void DecodeNextCode();
    // Writes the string of `code` into the output string; returns its length.
    int Expand(int code);

    const unsigned char* input_;
    int inputSize_;
    int inputPosition_ = 0;
    unsigned char output_[kTableSize];
    int outputLength_ = 0;
    int outputPosition_ = 0;
    bool end_ = false;
    Entry table_[kTableSize];
    int nextCode_ = 0;
    int codeWidth_ = 9;
    int previousCode_ = kNone;
    int bitBuffer_ = 0;
    int bitCount_ = 0;
    int earlyChange_;
};

namespace cos_filters {

// Counts the decoded bytes with one decoder, then fills a vector of exactly that size with a
// second, so that the output is allocated once.
std::vector<char> DecodeLZW(std::span<const char> data, int earlyChange = 1,
                            int64_t limit = DefaultDecodeLimit());

} // namespace cos_filters
