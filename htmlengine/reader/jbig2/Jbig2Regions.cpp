// Generic and refinement region decoding: arithmetic templates, typical prediction and MMR.
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"

#include <algorithm>
#include <array>

namespace {

// Contexts that code "this row is (not) typical"; they share the template's context space.
constexpr uint32_t kGenericSltp[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
constexpr uint32_t kRefinementSltp[2] = {0x0100, 0x0040};

// Where each generic template's pixels sit in its context: the row two above (bits2 pixels up
// to ahead2 right of x, from bit shift2), the row above (likewise), the current row's bits0
// pixels left of x in the low bits, and the AT pixels' bits.
struct TemplateShape {
    int bits2, ahead2, shift2;
    int bits1, ahead1, shift1;
    int bits0;
    int atCount;
    int atBits[4];
};

constexpr TemplateShape kShapes[4] = {
    {3, 1, 12, 5, 2, 5, 4, 4, {4, 10, 11, 15}},
    {4, 2, 9, 5, 2, 4, 3, 1, {3, 0, 0, 0}},
    {3, 1, 7, 4, 1, 3, 2, 1, {2, 0, 0, 0}},
    {0, 0, 0, 5, 1, 5, 4, 1, {4, 0, 0, 0}},
};

} // namespace

std::unique_ptr<Jbig2Bitmap> Jbig2Decoder::DecodeGenericBitmap(bool mmr, int64_t width, int64_t height,
                                                               int gbTemplate, bool tpgdon, bool skip,
                                                               const Jbig2Bitmap* skipBitmap, const int atX[4],
                                                               const int atY[4], int64_t mmrLength)
{
    auto bitmap = NewBitmap(width, height);
    if (!bitmap->HasData())
        return bitmap;
    if (mmr) {
        DecodeMmr(*bitmap, mmrLength);
        return bitmap;
    }
    Jbig2Bitmap& b = *bitmap;
    const bool useSkip = skip && skipBitmap;
    int ltp = 0;
    for (int32_t y = 0; y < b.height; ++y) {
        if (tpgdon) {
            ltp ^= mq_.DecodeBit(generic_, kGenericSltp[gbTemplate & 3]);
            if (ltp) {
                if (y > 0)
                    std::copy_n(b.Row(y - 1), b.bytesPerRow, b.Row(y));
                continue;
            }
        }
        // The fixed pixels of the template slide through three small windows, one per row;
        // only the AT pixels are looked up one by one.
        const TemplateShape& shape = kShapes[gbTemplate & 3];
        const uint8_t* above2 = y >= 2 ? b.Row(y - 2) : nullptr;
        const uint8_t* above1 = y >= 1 ? b.Row(y - 1) : nullptr;
        uint8_t* row = b.Row(y);
        auto pixel = [&](const uint8_t* line, int64_t x) -> uint32_t {
            return line && x >= 0 && x < b.width ? (line[x >> 3] >> (7 - (x & 7))) & 1 : 0;
        };
        uint32_t window2 = 0, window1 = 0, window0 = 0;
        for (int i = 0; i < shape.ahead2; ++i)
            window2 = (window2 << 1) | pixel(above2, i);
        for (int i = 0; i < shape.ahead1; ++i)
            window1 = (window1 << 1) | pixel(above1, i);
        const uint32_t mask2 = (1u << shape.bits2) - 1, mask1 = (1u << shape.bits1) - 1,
                       mask0 = (1u << shape.bits0) - 1;
        for (int32_t x = 0; x < b.width; ++x) {
            window2 = ((window2 << 1) | pixel(above2, x + shape.ahead2)) & mask2;
            window1 = ((window1 << 1) | pixel(above1, x + shape.ahead1)) & mask1;
            if (useSkip && skipBitmap->GetPixel(x, y)) {
                window0 = (window0 << 1) & mask0;
                continue;
            }
            uint32_t cx = window0 | window1 << shape.shift1 | window2 << shape.shift2;
            for (int i = 0; i < shape.atCount; ++i)
                cx |= static_cast<uint32_t>(b.GetPixel(x + atX[i], y + atY[i])) << shape.atBits[i];
            const int d = mq_.DecodeBit(generic_, cx);
            if (d)
                row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            window0 = ((window0 << 1) | static_cast<uint32_t>(d)) & mask0;
        }
    }
    return bitmap;
}

std::unique_ptr<Jbig2Bitmap> Jbig2Decoder::DecodeRefinementBitmap(int64_t width, int64_t height, int grTemplate,
                                                                  bool tpgron, const Jbig2Bitmap& reference,
                                                                  int64_t dx, int64_t dy, const int atX[2],
                                                                  const int atY[2])
{
    auto bitmap = NewBitmap(width, height);
    if (!bitmap->HasData())
        return bitmap;
    Jbig2Bitmap& b = *bitmap;
    int ltp = 0;
    for (int32_t y = 0; y < b.height; ++y) {
        if (tpgron)
            ltp ^= mq_.DecodeBit(refinement_, kRefinementSltp[grTemplate & 1]);
        const int64_t ry = y - dy;
        for (int32_t x = 0; x < b.width; ++x) {
            const int64_t rx = x - dx;
            auto c = [&](int64_t ox, int64_t oy) -> uint32_t {
                return static_cast<uint32_t>(b.GetPixel(x + ox, y + oy));
            };
            auto r = [&](int64_t ox, int64_t oy) -> uint32_t {
                return static_cast<uint32_t>(reference.GetPixel(rx + ox, ry + oy));
            };
            if (ltp) {
                uint32_t sum = 0;
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox)
                        sum += r(ox, oy);
                if (sum == 0 || sum == 9) {
                    if (sum == 9)
                        b.SetPixel(x, y, 1);
                    continue;
                }
            }
            uint32_t cx;
            if (grTemplate == 0)
                cx = c(-1, 0) | c(1, -1) << 1 | c(0, -1) << 2 | c(atX[0], atY[0]) << 3 | r(1, 1) << 4 |
                     r(0, 1) << 5 | r(-1, 1) << 6 | r(1, 0) << 7 | r(0, 0) << 8 | r(-1, 0) << 9 |
                     r(1, -1) << 10 | r(0, -1) << 11 | r(atX[1], atY[1]) << 12;
            else
                cx = c(-1, 0) | c(1, -1) << 1 | c(0, -1) << 2 | c(-1, -1) << 3 | r(1, 1) << 4 | r(0, 1) << 5 |
                     r(1, 0) << 6 | r(0, 0) << 7 | r(-1, 0) << 8 | r(0, -1) << 9;
            if (mq_.DecodeBit(refinement_, cx))
                b.SetPixel(x, y, 1);
        }
    }
    return bitmap;
}

// ---------------------------------------------------------------- MMR

namespace {

enum Mode { kPass = 0, kHorizontal, kV0, kVR1, kVL1, kVR2, kVL2, kVR3, kVL3 };

struct CodeSpec {
    const char* bits;
    int value;
};

// Two-dimensional mode codes and the run codes of ITU-T T.4, as written there.
constexpr CodeSpec kModeCodes[] = {
    {"0001", kPass}, {"001", kHorizontal}, {"1", kV0},         {"011", kVR1},       {"010", kVL1},
    {"000011", kVR2}, {"000010", kVL2},    {"0000011", kVR3},  {"0000010", kVL3},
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

// Make-up codes beyond 1728, shared by both colours.
constexpr CodeSpec kSharedCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

constexpr int kModeWidth = 7;
constexpr int kWhiteWidth = 12;
constexpr int kBlackWidth = 13;

struct Slot {
    int8_t length = -1;
    int16_t value = 0;
};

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
            slots[static_cast<size_t>((bits << free) | tail)] = {static_cast<int8_t>(length),
                                                                 static_cast<int16_t>(code.value)};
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

// Bits of the data from a start byte on; 1 bits past the end, like the arithmetic decoder.
class MmrBits {
public:
    MmrBits(const uint8_t* data, uint32_t length, uint32_t start) : data_(data), length_(length), start_(start) {}

    uint32_t Peek(int count) const
    {
        uint64_t byteIndex = start_ + (bit_ >> 3);
        uint32_t window = 0;
        for (int i = 0; i < 4; ++i)
            window = (window << 8) | Byte(byteIndex + static_cast<uint64_t>(i));
        return (window << (bit_ & 7)) >> (32 - count);
    }
    void Skip(int count) { bit_ += static_cast<uint64_t>(count); }
    uint64_t BitsRead() const { return bit_; }

private:
    uint32_t Byte(uint64_t index) const { return index < length_ && data_ ? data_[index] : 0xFF; }

    const uint8_t* data_;
    uint64_t length_;
    uint64_t start_;
    uint64_t bit_ = 0;
};

template <int Width>
int32_t ReadRun(MmrBits& bits, const CodeTable<Width>& table)
{
    int64_t total = 0;
    for (;;) {
        const Slot& slot = table.slots[bits.Peek(Width)];
        if (slot.length < 0) {
            bits.Skip(1);
            return static_cast<int32_t>(std::min<int64_t>(total + 1, INT32_MAX));
        }
        bits.Skip(slot.length);
        total += slot.value;
        if (slot.value < 64 || total > INT32_MAX)
            return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    }
}

void FillRun(Jbig2Bitmap& bitmap, int32_t y, int64_t from, int64_t to)
{
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, bitmap.width);
    for (int64_t x = from; x < to; ++x)
        bitmap.SetPixel(x, y, 1);
}

} // namespace

void Jbig2Decoder::DecodeMmr(Jbig2Bitmap& bitmap, int64_t mmrLength)
{
    const CodeTables& tables = Tables();
    const uint32_t start = input_.position;
    MmrBits bits(input_.data, input_.length, start);
    const int64_t width = bitmap.width;
    // Changing elements of the reference and the current row; an even index starts a black run.
    std::vector<int64_t> reference;
    std::vector<int64_t> current;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        current.clear();
        int64_t a0 = -1;
        int color = 0;
        size_t search = 0;
        while (a0 < width) {
            // b1: the first changing element right of a0 whose colour is the opposite of a0's.
            while (search < reference.size() && reference[search] <= a0)
                ++search;
            size_t i = search;
            if (i < reference.size() && (i & 1) != static_cast<size_t>(color))
                ++i;
            const int64_t b1 = i < reference.size() ? reference[i] : width;
            const int64_t b2 = i + 1 < reference.size() ? reference[i + 1] : width;
            const Slot& slot = tables.modes.slots[bits.Peek(kModeWidth)];
            int mode = kPass;
            if (slot.length < 0)
                bits.Skip(1);
            else {
                bits.Skip(slot.length);
                mode = slot.value;
            }
            const int64_t start0 = std::max<int64_t>(a0, 0);
            if (mode == kPass) {
                if (color)
                    FillRun(bitmap, y, start0, b2);
                a0 = std::max(b2, start0);
            } else if (mode == kHorizontal) {
                int32_t run1 = color ? ReadRun(bits, tables.black) : ReadRun(bits, tables.white);
                int32_t run2 = color ? ReadRun(bits, tables.white) : ReadRun(bits, tables.black);
                int64_t a1 = std::min(start0 + run1, width);
                int64_t a2 = std::min(a1 + run2, width);
                if (color)
                    FillRun(bitmap, y, start0, a1);
                else
                    FillRun(bitmap, y, a1, a2);
                current.push_back(a1);
                current.push_back(a2);
                a0 = a2;
            } else {
                static constexpr int kShift[] = {0, 0, 0, 1, -1, 2, -2, 3, -3};
                int64_t a1 = std::clamp<int64_t>(b1 + kShift[mode], start0, width);
                if (color)
                    FillRun(bitmap, y, start0, a1);
                current.push_back(a1);
                a0 = a1;
                color ^= 1;
            }
            if (a0 >= width)
                break;
        }
        reference.swap(current);
    }
    const uint64_t bytesRead = (bits.BitsRead() + 7) / 8;
    uint64_t end;
    if (mmrLength >= 0)
        end = std::max<uint64_t>(bytesRead, static_cast<uint64_t>(mmrLength));
    else
        end = (bits.BitsRead() + 24 + 7) / 8;  // the end-of-block code follows the last row
    input_.position = static_cast<uint32_t>(std::min<uint64_t>(start + end, UINT32_MAX));
}
