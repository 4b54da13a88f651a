/*
 * Builds JBIG2 streams from known pictures, so that a decoder's output can be checked against
 * Picture::PageOutput. The generic, refinement and integer coders turn their input into single
 * decisions and feed them to an MqEncoder, which narrows one running interval and emits bytes as
 * it goes. Several coders may share one MqEncoder, and the adaptive state lives apart from it in
 * EncoderContexts, so both must be carried on for as long as the decoder carries on its own.
 * Finish comes once, after the last decision; its bytes then follow the region header inside a
 * segment.
 */
#pragma once
// A small JBIG2 encoder for tests: the MQ coder, integer and symbol-ID coding, Huffman codes
// from the decoder's standard tables, generic and refinement regions, and segment headers.
// It writes what the decoder must read back into the bitmaps the test started from.
#include "htmlengine/reader/jbig2/Jbig2Bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace jbig2test {

using Bytes = std::vector<uint8_t>;

// One byte a pixel, 1 = black; rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Picture() = default;
    Picture(int w, int h, int value = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, value) {}
    // Rows of '#' (black) and anything else (white).
    Picture(std::initializer_list<const char*> rows)
    {
        for (const char* row : rows) {
            std::string text(row);
            // Each row overwrites width, and Get multiplies by it to find a row, so the rows must
            // be equally long.
            width = static_cast<int>(text.size());
            for (char c : text)
                pixels.push_back(c == '#');
            ++height;
        }
    }
    int Get(int x, int y) const
    {
        // Pixels outside the picture read as white. The context templates and the typical-row
        // tests rely on this at the edges, where they reach beyond the first row and the side
        // columns.
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[static_cast<size_t>(y) * width + x];
    }
    void Set(int x, int y, int v)
    {
        // Writes outside are dropped, which lets Or place a source partly off the picture and have
        // it clipped.
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v);
    }
    void Or(const Picture& source, int x, int y)
    {
        for (int row = 0; row < source.height; ++row)
            for (int column = 0; column < source.width; ++column)
                if (source.Get(column, row))
                    Set(x + column, y + row, 1);
    }
    // What the decoder answers for a page of this picture: packed rows, 0 = black.
    Bytes PageOutput() const
    {
        const int rowBytes = (width + 7) / 8;
        // Starting from 0xFF makes the page white and leaves the unused bits at the end of a row
        // set. With width 10 a row takes 2 bytes, and a black pixel at x = 9 clears bit 0x40 of
        // the second.
        Bytes out(static_cast<size_t>(rowBytes) * height, 0xFF);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Get(x, y))
                    out[static_cast<size_t>(y) * rowBytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
        return out;
    }
    // A pseudo-random picture with some structure, so that contexts matter.
    static Picture Noise(int w, int h, unsigned seed)
    {
        Picture p(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Unsigned arithmetic wraps, so a given seed yields the same picture on every run.
                // The test below uses the upper bits because the low bits of such a generator
                // repeat after short periods.
                seed = seed * 1103515245u + 12345u;
                p.Set(x, y, ((seed >> 16) % 5 == 0) || ((x / 3 + y / 2) % 4 == 0));
            }
        return p;
    }
};

// The adaptive state of a set of contexts: for each, the row of the encoder's probability table
// and the symbol currently held more probable. Everything starts at zero, as it must in the
// decoder, and a fresh object therefore means a statistics reset.
struct EncoderContexts {
    std::vector<uint8_t> index;
    std::vector<uint8_t> mps;
    explicit EncoderContexts(size_t count = 0) : index(count, 0), mps(count, 0) {}
};

// The MQ encoder (software conventions), ending its data with the 0xFF 0xAC marker.
class MqEncoder {
public:
    // Codes one decision d, 0 or 1, under context cx, which must be below the count the contexts
    // were made with.
    void Encode(EncoderContexts& contexts, uint32_t cx, int d)
    {
        // qe is the interval share of the less probable symbol, nmps and nlps are the next rows
        // after either symbol, and sw says that a less probable symbol also swaps which one is
        // favoured.
        struct State {
            uint32_t qe;
            uint8_t nmps, nlps, sw;
        };
        static constexpr State kStates[47] = {
            {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
            {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
            {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
            {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
            {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
            {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
            {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
            {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
            {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
            {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
            {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
            {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
        };
        const State& s = kStates[contexts.index[cx]];
        // The interval is split into a_ - qe and qe. A fresh context on a fresh coder gives 0x8000
        // - 0x5601 = 0x29FF for the first part, which is smaller than qe, so the exchange below
        // applies at once.
        a_ -= s.qe;
        if (d == contexts.mps[cx]) {
            // While the interval stays at 0x8000 or more, no shift is needed and the context keeps
            // its state; adaptation happens only together with renormalisation.
            if (a_ & 0x8000) {
                c_ += s.qe;
                return;
            }
            // The more probable symbol gets the larger part. In the fresh case 0x29FF < 0x5601, so
            // a_ becomes 0x5601 and c_ stays; otherwise it takes the upper part, which begins qe
            // above c_. The decoder makes the same exchange.
            if (a_ < s.qe)
                a_ = s.qe;
            else
                c_ += s.qe;
            contexts.index[cx] = s.nmps;
        } else {
            // The mirror image of the branch above: the less probable symbol gets whichever part
            // is smaller. Both outcomes leave a_ below 0x8000, so renormalisation is due.
            if (a_ < s.qe)
                c_ += s.qe;
            else
                a_ = s.qe;
            if (s.sw)
                contexts.mps[cx] ^= 1;
            contexts.index[cx] = s.nlps;
        }
        Renormalise();
    }

    // Flushes the register and returns the stream. It alters the register and appends the marker,
    // so it may be called once and no Encode may follow.
    Bytes Finish()
    {
        // Picks the value in the interval that ends in as many 1 bits as possible. If filling the
        // low 16 bits overshoots the upper end temp, taking off 0x8000 brings it back: with c_ = 0
        // and a_ = 0x8000, 0xFFFF becomes 0x7FFF.
        uint32_t temp = c_ + a_;
        c_ |= 0xFFFF;
        if (c_ >= temp)
            c_ -= 0x8000;
        c_ <<= ct_;
        ByteOut();
        c_ <<= ct_;
        ByteOut();
        // A final 0xFF in the data serves as the first byte of the marker, so a second one is not
        // added.
        if (buffer_.back() != 0xFF)
            buffer_.push_back(0xFF);
        buffer_.push_back(0xAC);
        // The placeholder byte at the front is left out; it exists to give ByteOut a previous byte
        // to look at.
        return Bytes(buffer_.begin() + 1, buffer_.end());
    }

private:
    void Renormalise()
    {
        // Callers arrive with a_ below 0x8000, so at least one shift is right. ct_ counts the
        // shifts left until the next byte is complete in c_.
        do {
            a_ <<= 1;
            c_ <<= 1;
            if (--ct_ == 0)
                ByteOut();
        } while (!(a_ & 0x8000));
    }
    void ByteOut()
    {
        // After 0xFF a byte carries just seven new bits, taken from one place higher, and its top
        // bit is room for a carry. This bit stuffing keeps a carry from running back through the
        // 0xFF.
        if (buffer_.back() == 0xFF) {
            buffer_.push_back(static_cast<uint8_t>((c_ >> 20) & 0xFF));
            c_ &= 0xFFFFF;
            ct_ = 7;
        } else if (c_ < 0x8000000) {
            buffer_.push_back(static_cast<uint8_t>((c_ >> 19) & 0xFF));
            c_ &= 0x7FFFF;
            ct_ = 8;
        } else {
            // Bit 27 of c_ is a carry and goes into the byte already written. That byte is not
            // 0xFF here, so it cannot overflow, but it may become 0xFF, and then the stuffing rule
            // holds for the next byte; the carry is cleared first so that it is not counted twice.
            ++buffer_.back();
            if (buffer_.back() == 0xFF) {
                c_ &= 0x7FFFFFF;
                buffer_.push_back(static_cast<uint8_t>((c_ >> 20) & 0xFF));
                c_ &= 0xFFFFF;
                ct_ = 7;
            } else {
                buffer_.push_back(static_cast<uint8_t>((c_ >> 19) & 0xFF));
                c_ &= 0x7FFFF;
                ct_ = 8;
            }
        }
    }

    uint32_t a_ = 0x8000;
    uint32_t c_ = 0;
    // A byte is taken from bits 19 to 26. The first interval reaches up to bit 14, and 12 shifts
    // bring that to bit 26; later bytes need 8 shifts, or 7 after 0xFF.
    int ct_ = 12;
    Bytes buffer_{0};  // the byte before the data, which a carry may reach
};

// Integer and symbol-ID coding in their context arrays.
struct IntegerCoder {
    // Held by reference, so the encoder must outlive this object, and the integers land in the
    // same stream as other data coded through it.
    MqEncoder& mq;

    void Bit(EncoderContexts& cx, uint32_t& prev, int d)
    {
        mq.Encode(cx, prev, d);
        // The context is the run of bits coded so far behind a leading 1. From 256 on it keeps
        // that marker and the last eight bits: 300 followed by a 1 gives 601, then 89, then 345.
        // The array therefore needs 512 entries.
        prev = prev < 256 ? (prev << 1) | d : ((((prev << 1) | d) & 511) | 256);
    }
    void Integer(EncoderContexts& cx, int64_t value) { Code(cx, value < 0, value < 0 ? -value : value); }
    // Minus zero is free to mean out-of-band because Integer codes zero with sign 0.
    void Oob(EncoderContexts& cx) { Code(cx, 1, 0); }
    void Code(EncoderContexts& cx, int sign, int64_t magnitude)
    {
        // Each range has a prefix of ones, a width and the first magnitude it holds. For -25 the
        // sign is 1, the range below 84 gives prefix 1 1 0, and 25 - 20 = 5 follows in six bits as
        // 000101.
        static constexpr struct {
            int64_t limit;
            int prefixOnes;
            int bits;
            int64_t offset;
        } kRanges[] = {{4, 0, 2, 0}, {20, 1, 4, 4}, {84, 2, 6, 20}, {340, 3, 8, 84}, {4436, 4, 12, 340},
                       {int64_t{1} << 40, 5, 32, 4436}};
        uint32_t prev = 1;
        Bit(cx, prev, sign);
        for (const auto& range : kRanges) {
            if (magnitude >= range.limit)
                continue;
            for (int i = 0; i < range.prefixOnes; ++i)
                Bit(cx, prev, 1);
            // Five ones already name the last range, so no closing zero is written there.
            if (range.prefixOnes < 5)
                Bit(cx, prev, 0);
            const int64_t v = magnitude - range.offset;
            for (int i = range.bits - 1; i >= 0; --i)
                Bit(cx, prev, static_cast<int>((v >> i) & 1));
            return;
        }
    }
    void Id(EncoderContexts& cx, uint32_t id, int codeLength)
    {
        // Unlike Bit, the prefix is not folded, so the contexts need 2^codeLength entries. Id 5 in
        // three bits codes 1, 0, 1 under contexts 1, 3 and 6; a length of zero codes nothing.
        uint32_t prev = 1;
        for (int i = codeLength - 1; i >= 0; --i) {
            int d = (id >> i) & 1;
            mq.Encode(cx, prev, d);
            prev = (prev << 1) | static_cast<uint32_t>(d);
        }
    }
};

// Packs bits from the top of each byte down. bits_ is how many are used in the last byte, and 0
// means that the next bit opens a new one.
class BitWriter {
public:
    void Put(uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (bits_ == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= static_cast<uint8_t>(0x80 >> bits_);
            bits_ = (bits_ + 1) % 8;
        }
    }
    // The rest of a begun byte is already zero, so forgetting the position is enough to pad it;
    // when already aligned this adds nothing.
    void Align() { bits_ = 0; }
    void Append(const Bytes& bytes)
    {
        Align();
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    const Bytes& Data() const { return bytes_; }

private:
    Bytes bytes_;
    int bits_ = 0;
};

// Writes value with a decoding table; aborts the test program when no line holds it.
inline void PutHuffman(BitWriter& out, const Jbig2HuffmanTable& table, int64_t value, bool oob = false)
{
    // The first line that fits wins. The out-of-band and lower-range markers sit in rangeLength
    // itself, so they must be ruled out before that field is used as a bit count. With oob set,
    // value is ignored.
    for (const Jbig2HuffmanLine& line : table) {
        if (oob) {
            if (line.rangeLength == kHuffmanOob) {
                out.Put(line.code, line.prefixLength);
                return;
            }
            continue;
        }
        if (line.rangeLength == kHuffmanOob)
            continue;
        if (line.rangeLength == kHuffmanLower) {
            if (value <= line.rangeLow) {
                out.Put(line.code, line.prefixLength);
                // The lower range counts downwards from rangeLow: with a rangeLow of -256, the
                // value -300 is written as 44.
                out.Put(static_cast<uint64_t>(line.rangeLow - value), 32);
                return;
            }
            continue;
        }
        // A length of 32 or more is the open upper range. It gets no computed end, and its offset
        // is written in 32 bits.
        const bool upper = line.rangeLength >= 32;
        const int64_t end = upper ? INT64_MAX : line.rangeLow + (int64_t{1} << line.rangeLength);
        if (value >= line.rangeLow && value < end) {
            out.Put(line.code, line.prefixLength);
            if (line.rangeLength > 0)
                out.Put(static_cast<uint64_t>(value - line.rangeLow), upper ? 32 : line.rangeLength);
            return;
        }
    }
    std::abort();
}

// Context of a generic-region pixel; the AT pixels are those the decoder is given.
inline uint32_t GenericContext(const Picture& p, int x, int y, int gbTemplate, const int* atX, const int* atY)
{
    // Gathers the neighbours into 16, 13, 10 and 10 bits for templates 0, 1, 2 and the rest,
    // nearest pixel on the left in bit 0. The order must stay in step with kSltp in EncodeGeneric,
    // whose values are contexts in this same numbering.
    auto g = [&](int dx, int dy) -> uint32_t { return static_cast<uint32_t>(p.Get(x + dx, y + dy)); };
    switch (gbTemplate) {
    case 0:
        return g(-1, 0) | g(-2, 0) << 1 | g(-3, 0) << 2 | g(-4, 0) << 3 | g(atX[0], atY[0]) << 4 | g(2, -1) << 5 |
               g(1, -1) << 6 | g(0, -1) << 7 | g(-1, -1) << 8 | g(-2, -1) << 9 | g(atX[1], atY[1]) << 10 |
               g(atX[2], atY[2]) << 11 | g(1, -2) << 12 | g(0, -2) << 13 | g(-1, -2) << 14 |
               g(atX[3], atY[3]) << 15;
    case 1:
        return g(-1, 0) | g(-2, 0) << 1 | g(-3, 0) << 2 | g(atX[0], atY[0]) << 3 | g(2, -1) << 4 | g(1, -1) << 5 |
               g(0, -1) << 6 | g(-1, -1) << 7 | g(-2, -1) << 8 | g(2, -2) << 9 | g(1, -2) << 10 | g(0, -2) << 11 |
               g(-1, -2) << 12;
    case 2:
        return g(-1, 0) | g(-2, 0) << 1 | g(atX[0], atY[0]) << 2 | g(1, -1) << 3 | g(0, -1) << 4 |
               g(-1, -1) << 5 | g(-2, -1) << 6 | g(1, -2) << 7 | g(0, -2) << 8 | g(-1, -2) << 9;
    default:
        return g(-1, 0) | g(-2, 0) << 1 | g(-3, 0) << 2 | g(-4, 0) << 3 | g(atX[0], atY[0]) << 4 | g(1, -1) << 5 |
               g(0, -1) << 6 | g(-1, -1) << 7 | g(-2, -1) << 8 | g(-3, -1) << 9;
    }
}

// These suit templates 0 and 1. For templates 2 and 3 GenericRegionData uses 2 as the first x, so
// a direct caller of EncodeGeneric who wants the same must pass its own array.
inline constexpr int kNominalAtX[4] = {3, -3, 2, -2};
inline constexpr int kNominalAtY[4] = {-1, -1, -2, -2};

// Codes a picture as a generic region into a running coder; skip marks pixels left out.
inline void EncodeGeneric(MqEncoder& mq, EncoderContexts& cx, const Picture& p, int gbTemplate, bool tpgdon,
                          const int* atX = kNominalAtX, const int* atY = kNominalAtY, const Picture* skip = nullptr)
{
    // The context that carries the row flag, by template. Ordinary pixels with the same
    // neighbourhood share its adaptive state.
    static constexpr uint32_t kSltp[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
    int ltp = 0;
    for (int y = 0; y < p.height; ++y) {
        if (tpgdon) {
            bool same = true;
            for (int x = 0; x < p.width && same; ++x)
                same = p.Get(x, y) == p.Get(x, y - 1);
            // What is coded is whether the flag changed, not the flag. Rows that are repeat,
            // repeat, different code 1, 0, 1.
            mq.Encode(cx, kSltp[gbTemplate], same != static_cast<bool>(ltp));
            ltp = same;
            if (same)
                continue;
        }
        for (int x = 0; x < p.width; ++x) {
            // A skipped pixel costs no bits but is still read from p as a neighbour of later
            // pixels, so p must hold there what the decoder will have.
            if (skip && skip->Get(x, y))
                continue;
            mq.Encode(cx, GenericContext(p, x, y, gbTemplate, atX, atY), p.Get(x, y));
        }
    }
}

inline uint32_t RefinementContext(const Picture& p, const Picture& ref, int x, int y, int dx, int dy, int grTemplate,
                                  const int* atX, const int* atY)
{
    // c reads the picture being coded and r the reference, shifted so that pixel (x, y) lies over
    // (x - dx, y - dy). The adaptive pixels matter for template 0 alone, the first taken from the
    // new picture and the second from the reference.
    auto c = [&](int ox, int oy) -> uint32_t { return static_cast<uint32_t>(p.Get(x + ox, y + oy)); };
    auto r = [&](int ox, int oy) -> uint32_t { return static_cast<uint32_t>(ref.Get(x - dx + ox, y - dy + oy)); };
    if (grTemplate == 0)
        return c(-1, 0) | c(1, -1) << 1 | c(0, -1) << 2 | c(atX[0], atY[0]) << 3 | r(1, 1) << 4 | r(0, 1) << 5 |
               r(-1, 1) << 6 | r(1, 0) << 7 | r(0, 0) << 8 | r(-1, 0) << 9 | r(1, -1) << 10 | r(0, -1) << 11 |
               r(atX[1], atY[1]) << 12;
    return c(-1, 0) | c(1, -1) << 1 | c(0, -1) << 2 | c(-1, -1) << 3 | r(1, 1) << 4 | r(0, 1) << 5 | r(1, 0) << 6 |
           r(0, 0) << 7 | r(-1, 0) << 8 | r(0, -1) << 9;
}

inline constexpr int kNominalRefAtX[2] = {-1, -1};
inline constexpr int kNominalRefAtY[2] = {-1, -1};

inline void EncodeRefinement(MqEncoder& mq, EncoderContexts& cx, const Picture& p, const Picture& ref, int dx, int dy,
                             int grTemplate, bool tpgron, const int* atX = kNominalRefAtX,
                             const int* atY = kNominalRefAtY)
{
    static constexpr uint32_t kSltp[2] = {0x0100, 0x0040};
    int ltp = 0;
    for (int y = 0; y < p.height; ++y) {
        if (tpgron) {
            // A row is typical when every pixel with a uniform reference neighbourhood matches it.
            bool typical = true;
            for (int x = 0; x < p.width && typical; ++x) {
                int sum = 0;
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox)
                        sum += ref.Get(x - dx + ox, y - dy + oy);
                // A sum of 0 or 9 means that the 3x3 reference block is all white or all black,
                // and the pixel is expected to match it. Pixels over a mixed block do not affect
                // the flag.
                if ((sum == 0 || sum == 9) && p.Get(x, y) != (sum == 9))
                    typical = false;
            }
            mq.Encode(cx, kSltp[grTemplate], typical != static_cast<bool>(ltp));
            ltp = typical;
        }
        for (int x = 0; x < p.width; ++x) {
            // Unlike a repeated row in EncodeGeneric, a typical row is not left out whole: pixels
            // over a uniform block follow from the reference, while those over a mixed block are
            // still coded.
            if (ltp) {
                int sum = 0;
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox)
                        sum += ref.Get(x - dx + ox, y - dy + oy);
                if (sum == 0 || sum == 9)
                    continue;
            }
            mq.Encode(cx, RefinementContext(p, ref, x, y, dx, dy, grTemplate, atX, atY), p.Get(x, y));
        }
    }
}

inline void Put32(Bytes& out, uint32_t v)
{
    // JBIG2 header fields are big-endian, so the highest byte goes first.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}
inline void Put16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// A segment with a short header: referred numbers take one byte (segment numbers up to 256).
inline Bytes Segment(uint32_t number, uint8_t type, const Bytes& data, std::initializer_list<uint32_t> referred = {},
                     int64_t declaredLength = -1)
{
    Bytes out;
    Put32(out, number);
    // This is the whole flags byte, so type must stay below 64; bit 6 would announce a four-byte
    // page number, while one byte is written below.
    out.push_back(type);
    // The count sits in the top three bits, two references giving 0x40, and the short form allows
    // at most four. The retention bits stay 0.
    out.push_back(static_cast<uint8_t>(referred.size() << 5));
    for (uint32_t r : referred)
        out.push_back(static_cast<uint8_t>(r));
    out.push_back(1);  // page
    // A declaredLength of zero or more replaces the real size in the header without touching the
    // data, for example 0xFFFFFFFF, the standard's mark for an unknown length.
    Put32(out, declaredLength >= 0 ? static_cast<uint32_t>(declaredLength) : static_cast<uint32_t>(data.size()));
    Append(out, data);
    return out;
}

inline Bytes PageInfo(uint32_t width, uint32_t height, uint8_t flags = 0, uint16_t striping = 0)
{
    Bytes out;
    Put32(out, width);
    Put32(out, height);
    // The two zero fields are the horizontal and vertical resolution, where 0 means unknown.
    Put32(out, 0);
    Put32(out, 0);
    out.push_back(flags);
    Put16(out, striping);
    return out;
}

inline Bytes RegionInfo(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint8_t op = 0)
{
    Bytes out;
    Put32(out, width);
    Put32(out, height);
    Put32(out, x);
    Put32(out, y);
    out.push_back(op);
    return out;
}

// The data of an arithmetic generic region segment (template 0, nominal AT pixels).
inline Bytes GenericRegionData(const Picture& p, uint32_t x, uint32_t y, bool tpgdon = false, uint8_t op = 0,
                               int gbTemplate = 0)
{
    Bytes out = RegionInfo(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), x, y, op);
    // Bit 0 stays 0 to select arithmetic coding, the template takes bits 1 and 2, and typical
    // prediction is bit 3: template 2 with prediction gives 4 | 8 = 12.
    out.push_back(static_cast<uint8_t>((gbTemplate << 1) | (tpgdon ? 8 : 0)));
    // Template 0 has four adaptive pixels and the others one. Coordinates are signed bytes, so -3
    // is written as 0xFD.
    for (int i = 0; i < (gbTemplate == 0 ? 4 : 1); ++i) {
        out.push_back(static_cast<uint8_t>(gbTemplate >= 2 && i == 0 ? 2 : kNominalAtX[i]));
        out.push_back(static_cast<uint8_t>(kNominalAtY[i]));
    }
    // Must equal the positions just written to the header, or the decoder would form other
    // contexts than the encoder.
    int atX[4] = {gbTemplate >= 2 ? 2 : 3, -3, 2, -2};
    MqEncoder mq;
    // Sized for the 16-bit contexts of template 0; the smaller templates use just the start of it.
    EncoderContexts cx(1 << 16);
    EncodeGeneric(mq, cx, p, gbTemplate, tpgdon, atX, kNominalAtY);
    Append(out, mq.Finish());
    return out;
}

} // namespace jbig2test
