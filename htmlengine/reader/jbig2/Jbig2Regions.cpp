// Generic and refinement region decoding: arithmetic templates, typical prediction and MMR.
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"
#include "htmlengine/reader/jbig2/Jbig2MmrCodes.h"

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

// Together a template's fields fill its context without gaps or overlaps. In template 0 the
// current row has bits 0 to 3, the row above bits 5 to 9, the row two above bits 12 to 14, and the
// AT pixels take 4, 10, 11 and 15, which makes 16 bits. Template 3 sets bits2 to 0, so its mask2
// is 0 and window2 stays empty.
constexpr TemplateShape kShapes[4] = {
    {3, 1, 12, 5, 2, 5, 4, 4, {4, 10, 11, 15}},
    {4, 2, 9, 5, 2, 4, 3, 1, {3, 0, 0, 0}},
    {3, 1, 7, 4, 1, 3, 2, 1, {2, 0, 0, 0}},
    {0, 0, 0, 5, 1, 5, 4, 1, {4, 0, 0, 0}},
};

} // namespace

// With mmr set, the template, AT, prediction and skip arguments are ignored and DecodeMmr reads
// from input_.position. Otherwise the pixels come from mq_ with the contexts in generic_ as they
// stand, so the caller must have reset the contexts and started mq_. Nothing is reset here:
// consecutive calls go on with the adapted state, as symbols and halftone planes need.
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
            // The decoded bit toggles ltp instead of replacing it, so a run of typical rows costs
            // a 1 at its start and another after its end. The bits 1, 0, 0, 1 make rows 0 to 2
            // typical and row 3 normal.
            ltp ^= mq_.DecodeBit(generic_, kGenericSltp[gbTemplate & 3]);
            if (ltp) {
                // Row 0 has no row above to repeat, so a typical row 0 keeps the pixels NewBitmap
                // gave it.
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
        // Columns 0 to ahead - 1 are loaded up front because the pixel loop shifts in just column
        // x + ahead. In template 0 the row above gets columns 0 and 1 here and column 2 at x = 0,
        // so its window then covers columns -2 to 2.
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
                // A skipped pixel takes no coded bit, but a 0 must still enter window0. Without it
                // the following pixels would see their left neighbours one position off.
                window0 = (window0 << 1) & mask0;
                continue;
            }
            uint32_t cx = window0 | window1 << shape.shift1 | window2 << shape.shift2;
            // AT pixels are read back from the bitmap being built, so one that points into the
            // current row depends on the bits earlier steps wrote to row.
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

// Decodes a bitmap as a correction of reference, whose pixel (0, 0) lies on output pixel (dx, dy).
// The context mixes output pixels already decoded with a neighbourhood in the reference, which may
// include pixels still ahead in the output. mq_ must be started and refinement_ set up by the
// caller; both carry their state on to the next call.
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
            // In a typical row, a pixel whose nine reference neighbours agree takes their value
            // without a coded bit. A sum from 1 to 8 means a mixed neighbourhood, and that pixel
            // is decoded normally.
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

using namespace jbig2mmr;

// Bits used to index each lookup table. No code may be longer than its table's width, or free in
// Add would turn negative.
constexpr int kModeWidth = 7;
constexpr int kWhiteWidth = 12;
constexpr int kBlackWidth = 13;

struct Slot {
    // A length of -1 marks a bit pattern that starts no known code; DecodeMmr and ReadRun test for
    // it before skipping.
    int8_t length = -1;
    int16_t value = 0;
};

template <int Width>
struct CodeTable {
    std::array<Slot, (1 << Width)> slots;

    // Enters a code in every slot whose index begins with its bits, so one lookup finds it
    // whatever follows. With Width 7, the code "01" has length 2 and 5 free bits, and so fills
    // slots 32 to 63.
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
            // The shared codes go into both colour tables, which lets ReadRun manage with a single
            // lookup per code.
            white.Add(code);
            black.Add(code);
        }
    }
};

const CodeTables& Tables()
{
    // Built once, on the first call, and constant from then on.
    static const CodeTables tables;
    return tables;
}

// Bits of the data from a start byte on; 1 bits past the end, like the arithmetic decoder.
class MmrBits {
public:
    MmrBits(const uint8_t* data, uint32_t length, uint32_t start) : data_(data), length_(length), start_(start) {}

    // Returns the next count bits without consuming them. Four bytes are loaded and up to 7 bits
    // of them are shifted away, so count must be from 1 to 25.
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

// Adds up codes until one has a value below 64, which closes the run. A run of 200 arrives as 192
// and then 8. A run that is an exact multiple of 64 still needs its closing 0.
template <int Width>
int32_t ReadRun(MmrBits& bits, const CodeTable<Width>& table)
{
    int64_t total = 0;
    for (;;) {
        const Slot& slot = table.slots[bits.Peek(Width)];
        if (slot.length < 0) {
            // An unknown code uses up one bit and ends the run one pixel longer, so damaged data
            // still moves both the reader and the row forward.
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

// Decodes two-dimensionally coded rows, each described by how its colour changes differ from those
// of the row before. The empty reference of the first row acts as a white row, since b1 and b2
// then fall back to width.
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
        // The row starts at an imaginary white pixel left of column 0, so that a change at column
        // 0 still counts as right of a0.
        int64_t a0 = -1;
        int color = 0;
        // a0 does not move left within a row, so the search can go on from where it stopped.
        size_t search = 0;
        while (a0 < width) {
            // b1: the first changing element right of a0 whose colour is the opposite of a0's.
            while (search < reference.size() && reference[search] <= a0)
                ++search;
            size_t i = search;
            // Even entries start black runs, so the parity of i must equal color. With reference
            // {3, 7}, a white a0 = -1 gives b1 = 3 and b2 = 7; a black a0 = 3 gives b1 = 7 and b2
            // = width.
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
                // Pass mode moves a0 but records no change, because the colour goes on beyond b2.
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
                // Both ends are recorded even for empty runs; dropping one would upset the even
                // and odd order the next row relies on.
                current.push_back(a1);
                current.push_back(a2);
                a0 = a2;
            } else {
                static constexpr int kShift[] = {0, 0, 0, 1, -1, 2, -2, 3, -3};
                // The clamp keeps the recorded changes in ascending order and inside the row,
                // whatever shift the data asks for.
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
    // A known length wins unless more bytes were consumed. Without one, the 24 bits of the end
    // code are added unchecked and rounded up to a byte: 100 bits read give (100 + 31) / 8 = 16
    // bytes.
    if (mmrLength >= 0)
        end = std::max<uint64_t>(bytesRead, static_cast<uint64_t>(mmrLength));
    else
        end = (bits.BitsRead() + 24 + 7) / 8;  // the end-of-block code follows the last row
    input_.position = static_cast<uint32_t>(std::min<uint64_t>(start + end, UINT32_MAX));
}
