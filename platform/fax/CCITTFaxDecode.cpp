#include "platform/fax/CCITTFaxDecode.h"

#include <algorithm>
#include <array>

namespace {

enum Mode { kPass = 0, kHorizontal, kVertical0, kVerticalR1, kVerticalL1, kVerticalR2, kVerticalL2,
            kVerticalR3, kVerticalL3 };
constexpr int kEndOfLineValue = -2;

struct CodeSpec {
    const char* bits;
    int value;
};

// ITU-T T.4 code words, as written in the recommendation.
constexpr CodeSpec kModeCodes[] = {
    {"0001", kPass},       {"001", kHorizontal},     {"1", kVertical0},
    {"011", kVerticalR1},  {"010", kVerticalL1},     {"000011", kVerticalR2},
    {"000010", kVerticalL2}, {"0000011", kVerticalR3}, {"0000010", kVerticalL3},
};

constexpr CodeSpec kWhiteCodes[] = {
    {"00110101", 0},   {"000111", 1},     {"0111", 2},       {"1000", 3},       {"1011", 4},
    {"1100", 5},       {"1110", 6},       {"1111", 7},       {"10011", 8},      {"10100", 9},
    {"00111", 10},     {"01000", 11},     {"001000", 12},    {"000011", 13},    {"110100", 14},
    {"110101", 15},    {"101010", 16},    {"101011", 17},    {"0100111", 18},   {"0001100", 19},
    {"0001000", 20},   {"0010111", 21},   {"0000011", 22},   {"0000100", 23},   {"0101000", 24},
    {"0101011", 25},   {"0010011", 26},   {"0100100", 27},   {"0011000", 28},   {"00000010", 29},
    {"00000011", 30},  {"00011010", 31},  {"00011011", 32},  {"00010010", 33},  {"00010011", 34},
    {"00010100", 35},  {"00010101", 36},  {"00010110", 37},  {"00010111", 38},  {"00101000", 39},
    {"00101001", 40},  {"00101010", 41},  {"00101011", 42},  {"00101100", 43},  {"00101101", 44},
    {"00000100", 45},  {"00000101", 46},  {"00001010", 47},  {"00001011", 48},  {"01010010", 49},
    {"01010011", 50},  {"01010100", 51},  {"01010101", 52},  {"00100100", 53},  {"00100101", 54},
    {"01011000", 55},  {"01011001", 56},  {"01011010", 57},  {"01011011", 58},  {"01001010", 59},
    {"01001011", 60},  {"00110010", 61},  {"00110011", 62},  {"00110100", 63},
    {"11011", 64},     {"10010", 128},    {"010111", 192},   {"0110111", 256},  {"00110110", 320},
    {"00110111", 384}, {"01100100", 448}, {"01100101", 512}, {"01101000", 576}, {"01100111", 640},
    {"011001100", 704},  {"011001101", 768},  {"011010010", 832},  {"011010011", 896},
    {"011010100", 960},  {"011010101", 1024}, {"011010110", 1088}, {"011010111", 1152},
    {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344}, {"011011011", 1408},
    {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

constexpr CodeSpec kBlackCodes[] = {
    {"0000110111", 0},    {"010", 1},           {"11", 2},            {"10", 3},
    {"011", 4},           {"0011", 5},          {"0010", 6},          {"00011", 7},
    {"000101", 8},        {"000100", 9},        {"0000100", 10},      {"0000101", 11},
    {"0000111", 12},      {"00000100", 13},     {"00000111", 14},     {"000011000", 15},
    {"0000010111", 16},   {"0000011000", 17},   {"0000001000", 18},   {"00001100111", 19},
    {"00001101000", 20},  {"00001101100", 21},  {"00000110111", 22},  {"00000101000", 23},
    {"00000010111", 24},  {"00000011000", 25},  {"000011001010", 26}, {"000011001011", 27},
    {"000011001100", 28}, {"000011001101", 29}, {"000001101000", 30}, {"000001101001", 31},
    {"000001101010", 32}, {"000001101011", 33}, {"000011010010", 34}, {"000011010011", 35},
    {"000011010100", 36}, {"000011010101", 37}, {"000011010110", 38}, {"000011010111", 39},
    {"000001101100", 40}, {"000001101101", 41}, {"000011011010", 42}, {"000011011011", 43},
    {"000001010100", 44}, {"000001010101", 45}, {"000001010110", 46}, {"000001010111", 47},
    {"000001100100", 48}, {"000001100101", 49}, {"000001010010", 50}, {"000001010011", 51},
    {"000000100100", 52}, {"000000110111", 53}, {"000000111000", 54}, {"000000100111", 55},
    {"000000101000", 56}, {"000001011000", 57}, {"000001011001", 58}, {"000000101011", 59},
    {"000000101100", 60}, {"000001011010", 61}, {"000001100110", 62}, {"000001100111", 63},
    {"0000001111", 64},    {"000011001000", 128},  {"000011001001", 192},  {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384},  {"000000110101", 448},  {"0000001101100", 512},
    {"0000001101101", 576},  {"0000001001010", 640},  {"0000001001011", 704},  {"0000001001100", 768},
    {"0000001001101", 832},  {"0000001110010", 896},  {"0000001110011", 960},  {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};

// Make-up codes longer than 1728, the same for both colours, and the end-of-line code.
constexpr CodeSpec kSharedCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560}, {"000000000001", kEndOfLineValue},
};

constexpr int kModeWidth = 7;
constexpr int kWhiteWidth = 12;
constexpr int kBlackWidth = 13;

struct Slot {
    int length = -1;
    int value = 0;
};

// Lookup by the next `width` bits: every slot whose top bits are a code holds that code.
template <int Width>
struct CodeTable {
    std::array<Slot, (1 << Width)> slots;

    void Add(const CodeSpec& code)
    {
        int length = 0, bits = 0;
        for (const char* p = code.bits; *p; ++p, ++length)
            bits = (bits << 1) | (*p == '1');
        int free = Width - length;
        for (int tail = 0; tail < (1 << free); ++tail)
            slots[static_cast<size_t>((bits << free) | tail)] = {length, code.value};
    }
};

struct CodeTables {
    CodeTable<kModeWidth> modes;
    CodeTable<kWhiteWidth> white;
    CodeTable<kBlackWidth> black;

    CodeTables()
    {
        for (const CodeSpec& code : kModeCodes)
            modes.Add(code);
        for (const CodeSpec& code : kWhiteCodes)
            white.Add(code);
        for (const CodeSpec& code : kBlackCodes)
            black.Add(code);
        for (const CodeSpec& code : kSharedCodes) {
            white.Add(code);
            black.Add(code);
        }
    }
};

const CodeTables& Tables()
{
    static const CodeTables tables;
    return tables;
}

} // namespace

CCITTFaxDecode::CCITTFaxDecode(const char* data, int size, int K, bool /*EndOfLine*/, bool EncodedByteAlign,
                               int Columns, int Rows, bool EndOfBlock, bool BlackIs1, Damage damage)
    : input_(reinterpret_cast<const unsigned char*>(data)), inputBits_(size > 0 ? int64_t{size} * 8 : 0),
      K_(K), encodedByteAlign_(EncodedByteAlign), columns_(Columns), rows_(Rows), endOfBlock_(EndOfBlock),
      blackIs1_(BlackIs1), tolerant_(damage == Damage::kEndImage)
{
    // End-of-line codes are recognised wherever they stand, so EndOfLine changes nothing.
    if (Columns < 1 || Columns > kMaxColumns)
        throw BadStream();
    // Room for a change at every column, a white run of 0 at the start and a run of 0 after the
    // last change; the reference line also gets two entries of Columns at its end.
    coding_.assign(static_cast<size_t>(Columns) + 3, 0);
    reference_.assign(static_cast<size_t>(Columns) + 6, Columns);
    StartRow();
}

int CCITTFaxDecode::ReadBits(int n) const
{
    int value = 0;
    for (int i = 0; i < n; ++i) {
        int64_t bit = bitPosition_ + i;
        int b = 0;
        if (bit < inputBits_)
            b = (input_[bit >> 3] >> (7 - (bit & 7))) & 1;
        value = (value << 1) | b;
    }
    return value;
}

void CCITTFaxDecode::ConsumeBits(int n)
{
    // A code that needs bits past the end: the input ended inside a row.
    if (n > BitsLeft())
        throw BadStream();
    bitPosition_ += n;
}

bool CCITTFaxDecode::AtEndOfLine() const { return BitsLeft() >= 12 && ReadBits(12) == 1; }

void CCITTFaxDecode::SkipFillBits()
{
    while (BitsLeft() > 0 && ReadBits(12) == 0)
        ++bitPosition_;
}

int CCITTFaxDecode::ReadTwoDimCode()
{
    const Slot& slot = Tables().modes.slots[static_cast<size_t>(ReadBits(kModeWidth))];
    if (slot.length <= 0)
        throw BadStream();
    ConsumeBits(slot.length);
    return slot.value;
}

int CCITTFaxDecode::ReadWhiteCode()
{
    const Slot& slot = Tables().white.slots[static_cast<size_t>(ReadBits(kWhiteWidth))];
    if (slot.length <= 0)
        throw BadStream();
    ConsumeBits(slot.length);
    return slot.value;
}

int CCITTFaxDecode::ReadBlackCode()
{
    const Slot& slot = Tables().black.slots[static_cast<size_t>(ReadBits(kBlackWidth))];
    if (slot.length <= 0)
        throw BadStream();
    ConsumeBits(slot.length);
    return slot.value;
}

int CCITTFaxDecode::ReadRunCode(bool white)
{
    if (!tolerant_)
        return white ? ReadWhiteCode() : ReadBlackCode();
    const Slot& slot = white ? Tables().white.slots[static_cast<size_t>(ReadBits(kWhiteWidth))]
                             : Tables().black.slots[static_cast<size_t>(ReadBits(kBlackWidth))];
    if (slot.length > 0 && slot.value >= 0) {
        ConsumeBits(slot.length);
        return slot.value;
    }
    // Scanners leave the odd damaged spot; passing one bit as a run of 1 resynchronises on the
    // next code more often than not, and the row goes on.
    damaged_ = true;
    ConsumeBits(1);
    return 1;
}

int CCITTFaxDecode::ReadRun(bool white)
{
    int run = 0;
    for (;;) {
        int code = ReadRunCode(white);
        if (code < 0)
            throw BadStream();  // an end-of-line code inside a row
        run += code;
        // No run can be longer than the row; stopping here also keeps the sum from growing.
        if (run > columns_) {
            if (!tolerant_)
                throw BadStream();
            damaged_ = true;
            run = columns_;
        }
        if (code < 64)
            return run;
    }
}

int CCITTFaxDecode::Ref(int index) const
{
    if (index < 0 || index > referenceEnd_)
        throw BadStream();
    return reference_[static_cast<size_t>(index)];
}

void CCITTFaxDecode::AddChange(int position)
{
    // Changes never go back, and never more of them than the line has room for.
    if (tolerant_ && position > columns_) {
        damaged_ = true;
        position = columns_;
    }
    if (codingEnd_ + 1 >= static_cast<int>(coding_.size()) || position < coding_[static_cast<size_t>(codingEnd_)])
        throw BadStream();
    coding_[static_cast<size_t>(++codingEnd_)] = position;
}

void CCITTFaxDecode::StartRow()
{
    rowCounter_ = 0;
    coding_[0] = 0;
    coding_[1] = columns_;
    codingEnd_ = 1;
    referenceEnd_ = 0;
    a0_ = 1;
    outputBits_ = 0;
    end_ = false;
    nextTwoDim_ = K_ < 0;
    // Encoders that align every end-of-line code to a byte put fill bits before the first too.
    SkipFillBits();
    if (AtEndOfLine())
        ConsumeBits(12);
    if (K_ > 0 && BitsLeft() > 0) {
        nextTwoDim_ = ReadBits(1) == 0;
        ConsumeBits(1);
    }
}

void CCITTFaxDecode::DecodeTwoDimRow()
{
    // The previous row, up to the entry where it reached Columns, becomes the reference line.
    int last = 0;
    while (coding_[static_cast<size_t>(last)] < columns_)
        ++last;
    std::copy(coding_.begin(), coding_.begin() + last + 1, reference_.begin());
    reference_[static_cast<size_t>(last) + 1] = columns_;
    reference_[static_cast<size_t>(last) + 2] = columns_;
    referenceEnd_ = last + 2;

    int b1 = 1;
    int a0Position = 0;
    codingEnd_ = 0;
    coding_[0] = 0;
    auto skipPast = [&](int position) {
        while (Ref(b1) <= position && Ref(b1) < columns_)
            b1 += 2;
    };
    while (coding_[static_cast<size_t>(codingEnd_)] < columns_) {
        int mode = ReadTwoDimCode();
        switch (mode) {
        case kPass:
            if (Ref(b1) < columns_) {
                a0Position = Ref(b1 + 1);
                b1 += 2;
            }
            break;
        case kHorizontal: {
            bool white = codingEnd_ % 2 == 0;
            int first = ReadRun(white);
            int second = ReadRun(!white);
            AddChange(a0Position + first);
            AddChange(coding_[static_cast<size_t>(codingEnd_)] + second);
            a0Position = coding_[static_cast<size_t>(codingEnd_)];
            skipPast(a0Position);
            break;
        }
        case kVertical0:
        case kVerticalR1:
        case kVerticalR2:
        case kVerticalR3: {
            int d = mode == kVertical0 ? 0 : mode == kVerticalR1 ? 1 : mode == kVerticalR2 ? 2 : 3;
            AddChange(Ref(b1) + d);
            a0Position = coding_[static_cast<size_t>(codingEnd_)];
            if (Ref(b1) < columns_) {
                ++b1;
                skipPast(a0Position);
            }
            break;
        }
        case kVerticalL1:
        case kVerticalL2:
        case kVerticalL3: {
            int d = mode == kVerticalL1 ? 1 : mode == kVerticalL2 ? 2 : 3;
            AddChange(Ref(b1) - d);
            a0Position = coding_[static_cast<size_t>(codingEnd_)];
            --b1;
            skipPast(a0Position);
            break;
        }
        default:
            throw BadStream();
        }
    }
}

void CCITTFaxDecode::DecodeOneDimRow()
{
    codingEnd_ = 0;
    coding_[0] = 0;
    for (bool white = true;; white = !white) {
        AddChange(coding_[static_cast<size_t>(codingEnd_)] + ReadRun(white));
        if (coding_[static_cast<size_t>(codingEnd_)] >= columns_)
            break;
    }
}

void CCITTFaxDecode::EndOfRowCodes()
{
    bool endOfLineSeen = false;
    if (!endOfBlock_ && rowCounter_ == rows_ - 1) {
        end_ = true;
    } else {
        SkipFillBits();
        if (AtEndOfLine()) {
            ConsumeBits(12);
            endOfLineSeen = true;
        }
        if (BitsLeft() <= 0)
            end_ = true;
    }
    if (!end_ && K_ > 0) {
        nextTwoDim_ = ReadBits(1) == 0;
        ConsumeBits(1);
    }
    if (!endOfBlock_ || !endOfLineSeen || end_)
        return;
    auto skipTag = [&] {
        if (K_ > 0 && BitsLeft() > 0)
            ++bitPosition_;
    };
    SkipFillBits();
    if (BitsLeft() <= 0) {
        end_ = true;
        return;
    }
    if (!AtEndOfLine())
        return;
    // A second end-of-line code: the end of a group 4 block, or the start of the group 3
    // return-to-control of six end-of-line codes.
    ConsumeBits(12);
    skipTag();
    if (K_ >= 0) {
        for (int i = 0; i < 4; ++i) {
            SkipFillBits();
            if (BitsLeft() <= 0)
                break;
            if (!AtEndOfLine()) {
                damaged_ = tolerant_;
                if (tolerant_)
                    break;
                throw BadStream();
            }
            ConsumeBits(12);
            skipTag();
        }
    }
    end_ = true;
}

void CCITTFaxDecode::DecodeNextRow()
{
    if (nextTwoDim_)
        DecodeTwoDimRow();
    else
        DecodeOneDimRow();
    if (coding_[static_cast<size_t>(codingEnd_)] != columns_)
        throw BadStream();
    if (encodedByteAlign_)
        bitPosition_ = std::min((bitPosition_ + 7) & ~int64_t{7}, inputBits_);
    EndOfRowCodes();
    a0_ = 0;
    outputBits_ = coding_[1];
    if (outputBits_ == 0) {
        a0_ = 1;
        outputBits_ = coding_[2] - coding_[1];
    }
    ++rowCounter_;
}

int CCITTFaxDecode::DecodeRow()
{
    auto rowUsedUp = [&] { return coding_[static_cast<size_t>(a0_)] >= columns_; };
    auto nextRun = [&] {
        ++a0_;
        int start = coding_[static_cast<size_t>(a0_)];
        outputBits_ = start < columns_ ? coding_[static_cast<size_t>(a0_) + 1] - start : 0;
    };
    if (rowUsedUp()) {
        if (end_)
            return -1;
        if (!tolerant_) {
            DecodeNextRow();
        } else {
            try {
                DecodeNextRow();
            } catch (const BadStream&) {
                // The rows before stand; the one that failed is dropped.
                damaged_ = true;
                end_ = true;
                coding_[0] = 0;
                coding_[1] = columns_;
                a0_ = 1;
                return -1;
            }
        }
    }
    int byte = 0;
    if (outputBits_ >= 8) {
        byte = a0_ % 2 == 0 ? 0xFF : 0x00;
        outputBits_ -= 8;
        if (outputBits_ == 0)
            nextRun();
    } else {
        int free = 8;
        for (;;) {
            bool white = a0_ % 2 == 0;
            if (outputBits_ > free) {
                if (white)
                    byte |= 0xFF >> (8 - free);
                outputBits_ -= free;
                break;
            }
            if (white)
                byte |= ((1 << outputBits_) - 1) << (free - outputBits_);
            free -= outputBits_;
            nextRun();
            if (free == 0 || rowUsedUp())
                break;
        }
    }
    return blackIs1_ ? byte ^ 0xFF : byte;
}
