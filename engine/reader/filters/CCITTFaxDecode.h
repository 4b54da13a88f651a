#pragma once
// Decoder of CCITT group 3 (one-dimensional and mixed, K >= 0) and group 4 (K < 0) fax data
// over one input block, producing the image one byte at a time: rows of (Columns + 7) / 8
// bytes, white as 1 bits unless BlackIs1. The caller keeps the block alive while it decodes.
// Throws CCITTFaxDecode::BadStream for Columns outside 1..32767 and for every damage in the
// data: a code not in the tables, input ending inside a row, a row that does not end exactly
// at Columns, a broken end-of-block sequence. DecodeCCITTFax also throws std::runtime_error
// when the image would pass its limit.
#include "engine/reader/filters/DecodedSize.h"

#include <cstdint>
#include <span>
#include <vector>

class CCITTFaxDecode {
public:
    class BadStream {};

    static constexpr int kMaxColumns = 32767;

    CCITTFaxDecode(const char* data, int size, int K, bool EndOfLine, bool EncodedByteAlign, int Columns,
                   int Rows, bool EndOfBlock, bool BlackIs1);

    // The reset before the first row; the constructor has already done it.
    void StartRow();
    // The next output byte 0-255, or -1 after the last row.
    int DecodeRow();

    // The next `n` (at most 16) bits without consuming them; past the end of the input the
    // missing bits read as 0.
    int ReadBits(int n) const;
    // A two-dimensional mode code (0 pass, 1 horizontal, 2 vertical 0, 3/4 vertical right/left
    // 1, 5/6 ... 2, 7/8 ... 3), or a run code of the colour: a run length, or -2 for end-of-line.
    int ReadTwoDimCode();
    int ReadWhiteCode();
    int ReadBlackCode();

private:
    void ConsumeBits(int n);
    int64_t BitsLeft() const { return inputBits_ - bitPosition_; }
    bool AtEndOfLine() const;
    void SkipFillBits();
    int ReadRun(bool white);
    void DecodeTwoDimRow();
    void DecodeOneDimRow();
    void AddChange(int position);
    void DecodeNextRow();
    void EndOfRowCodes();
    int Ref(int index) const;

    const unsigned char* input_;
    int64_t inputBits_;
    int64_t bitPosition_ = 0;
    int K_;
    bool encodedByteAlign_;
    int columns_;
    int rows_;
    bool endOfBlock_;
    bool blackIs1_;
    // coding_[i] is where run i starts (even runs white); the row ends at the entry equal to
    // Columns. reference_ is the previous row followed by two entries of Columns.
    std::vector<int> coding_;
    std::vector<int> reference_;
    int codingEnd_ = 0;     // index of the last entry of coding_ in use
    int referenceEnd_ = 0;  // index of the last entry of reference_ in use
    int rowCounter_ = 0;
    bool nextTwoDim_ = false;
    bool end_ = false;
    int a0_ = 0;
    int outputBits_ = 0;
};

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

// Counts the output bytes with one decoder, then fills a vector of exactly that size with a
// second. Empty input gives empty output.
std::vector<char> DecodeCCITTFax(std::span<const char> data, const CCITTFaxParams& params,
                                 int64_t limit = DefaultDecodeLimit());

} // namespace cos_filters
