/*
 * Turns variable-width LZW codes into bytes, one string at a time. GetByte hands out the current
 * string and calls DecodeNextCode when it is used up; that reads a code, expands it through the
 * prefix chain in the table and adds one new entry. DecodeLZW runs two decoders over the same
 * input, one to count and one to fill.
 */
#include "engine/reader/filters/LZWDecode.h"

LZWDecode::LZWDecode(const char* data, int size, int earlyChange)
    : input_(reinterpret_cast<const unsigned char*>(data)), inputSize_(size < 0 ? 0 : size),
      earlyChange_(earlyChange == 0 ? 0 : 1)
{
    // A negative prefix ends a chain in Expand, so single bytes are the roots of all strings.
    for (int i = 0; i < 256; ++i)
        table_[i] = {-1, static_cast<unsigned char>(i)};
    table_[kClearCode] = {-2, 0};
    table_[kEndCode] = {-3, 0};
    Reset();
}

void LZWDecode::Reset()
{
    nextCode_ = 258;
    codeWidth_ = 9;
    previousCode_ = kNone;
}

int LZWDecode::ReadCode()
{
    while (bitCount_ < codeWidth_) {
        // A stream must end with the end-of-data code; running dry before it is damage.
        if (inputPosition_ >= inputSize_)
            throw BadStream();
        // At most 11 bits are left over when a byte is added, so 19 bits are in use and the mask
        // drops only consumed ones. Bytes 0x30 0x80 at width 9 give 0x3080 >> 7 = 97, with 7 bits
        // kept for the next code.
        bitBuffer_ = ((bitBuffer_ << 8) | input_[inputPosition_++]) & 0xFFFFF;
        bitCount_ += 8;
    }
    bitCount_ -= codeWidth_;
    return (bitBuffer_ >> bitCount_) & ((1 << codeWidth_) - 1);
}

int LZWDecode::Expand(int code)
{
    int length = 0;
    // The chain runs from the last byte to the first, so the length is measured first and the
    // string is then written backwards.
    for (int c = code; c >= 0; c = table_[c].prefix)
        ++length;
    if (length > kTableSize)
        throw BadStream();
    int i = length;
    for (int c = code; c >= 0; c = table_[c].prefix)
        output_[--i] = table_[c].byte;
    return length;
}

void LZWDecode::DecodeNextCode()
{
    int code = ReadCode();
    outputLength_ = 0;
    outputPosition_ = 0;
    // Entries past nextCode_ may be left from before a clear code, so they must not be expanded.
    if (code > nextCode_)
        throw BadStream();
    if (code == kEndCode) {
        end_ = true;
        return;
    }
    if (code == kClearCode) {
        Reset();
        return;
    }
    if (code == nextCode_) {
        // The code being defined by this very step: the previous string plus its own first byte.
        if (previousCode_ == kNone)
            throw BadStream();
        int length = Expand(previousCode_);
        // The appended byte needs one more slot in output_.
        if (length >= kTableSize)
            throw BadStream();
        output_[length] = output_[0];
        outputLength_ = length + 1;
    } else {
        outputLength_ = Expand(code);
    }
    if (previousCode_ != kNone && nextCode_ < kTableSize) {
        // The new string is the previous one plus the first byte of the current one. Codes 97, 258
        // give "a", then "aa", and entry 258 becomes {97, 'a'}.
        table_[nextCode_] = {previousCode_, output_[0]};
        ++nextCode_;
        // With early change the width goes from 9 to 10 when nextCode_ reaches 511, without it at
        // 512. It stays at 12 once the table fills.
        if (nextCode_ + earlyChange_ == (1 << codeWidth_) && codeWidth_ < 12)
            ++codeWidth_;
    }
    previousCode_ = code;
}

char LZWDecode::GetByte()
{
    // A loop, because a clear code produces no bytes.
    while (!end_ && outputPosition_ >= outputLength_)
        DecodeNextCode();
    if (end_)
        return 0;
    return static_cast<char>(output_[outputPosition_++]);
}

namespace cos_filters {

std::vector<char> DecodeLZW(std::span<const char> data, int earlyChange, int64_t limit)
{
    if (data.size() > static_cast<size_t>(INT32_MAX))
        throw std::runtime_error("decoded stream too large");
    int size = static_cast<int>(data.size());
    int64_t count = 0;
    LZWDecode counter(data.data(), size, earlyChange);
    for (;;) {
        // AtEnd is tested after the call, since a returned 0 may also be real data.
        counter.GetByte();
        if (counter.AtEnd())
            break;
        CheckDecodedSize(++count, limit);
    }
    std::vector<char> out(static_cast<size_t>(count));
    // Must get the same arguments as the counter, or `count` would not match.
    LZWDecode filler(data.data(), size, earlyChange);
    for (char& byte : out)
        byte = filler.GetByte();
    return out;
}

} // namespace cos_filters
