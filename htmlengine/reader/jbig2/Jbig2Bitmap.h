#pragma once
// Bi-level bitmaps and the other results a JBIG2 stream stores between its segments.
// A bitmap whose size breaks the size rule keeps its width and height but has no pixels: it
// reads as all 0, ignores writes and places nothing.
#include "htmlengine/reader/mq/MqDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

class Jbig2Segment {
public:
    explicit Jbig2Segment(uint32_t number) : number(number) {}
    virtual ~Jbig2Segment() = default;
    // 0 bitmap, 1 symbol dictionary, 2 pattern dictionary, 3 code table.
    virtual int Kind() const = 0;

    uint32_t number;
};

class Jbig2Bitmap : public Jbig2Segment {
public:
    // Bytes the pixels of a width x height bitmap take, or 0 when the size rule refuses it.
    static uint64_t DataBytes(int64_t width, int64_t height);

    // withData false keeps the size but makes no pixels (a bitmap the decoder cannot afford).
    Jbig2Bitmap(int64_t width, int64_t height, bool withData = true);
    int Kind() const override { return 0; }

    bool HasData() const { return !data.empty(); }
    int GetPixel(int64_t x, int64_t y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height || data.empty())
            return 0;
        return (data[static_cast<size_t>(y) * bytesPerRow + static_cast<size_t>(x >> 3)] >> (7 - (x & 7))) & 1;
    }
    void SetPixel(int64_t x, int64_t y, int value)
    {
        if (x < 0 || y < 0 || x >= width || y >= height || data.empty())
            return;
        uint8_t& byte = data[static_cast<size_t>(y) * bytesPerRow + static_cast<size_t>(x >> 3)];
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        byte = value ? (byte | mask) : (byte & ~mask);
    }
    uint8_t* Row(int32_t y) { return data.data() + static_cast<size_t>(y) * bytesPerRow; }
    const uint8_t* Row(int32_t y) const { return data.data() + static_cast<size_t>(y) * bytesPerRow; }

    void Clear();
    void Fill();
    // Pixels of the rectangle; those outside this bitmap are 0.
    std::unique_ptr<Jbig2Bitmap> Slice(int64_t x, int64_t y, int64_t w, int64_t h) const;
    // More rows, filled with the pixel value; false when the new size breaks the size rule.
    bool Grow(int64_t newHeight, int pixel);
    // Operators 0 OR, 1 AND, 2 XOR, 3 XNOR, 4 REPLACE; source pixels outside are ignored.
    void Combine(const Jbig2Bitmap& source, int64_t x, int64_t y, int op);

    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;
    std::vector<uint8_t> data;  // height x bytesPerRow, plus a zero guard byte
};

class Jbig2SymbolDict : public Jbig2Segment {
public:
    using Jbig2Segment::Jbig2Segment;
    int Kind() const override { return 1; }

    std::vector<std::unique_ptr<Jbig2Bitmap>> symbols;
    std::unique_ptr<MqContexts> genericContexts;
    std::unique_ptr<MqContexts> refinementContexts;
};

class Jbig2PatternDict : public Jbig2Segment {
public:
    using Jbig2Segment::Jbig2Segment;
    int Kind() const override { return 2; }

    std::vector<std::unique_ptr<Jbig2Bitmap>> patterns;
};

struct Jbig2HuffmanLine {
    int32_t rangeLow = 0;
    int32_t prefixLength = 0;
    // -1 end, -2 out-of-band, -3 lower range (32 bits subtracted); 32 marks an upper range line.
    int32_t rangeLength = 0;
    uint32_t code = 0;
};

enum : int32_t { kHuffmanEnd = -1, kHuffmanOob = -2, kHuffmanLower = -3 };

// Lines ready to decode: ordered by prefix length, codes assigned, no end line.
using Jbig2HuffmanTable = std::vector<Jbig2HuffmanLine>;

class Jbig2CodeTable : public Jbig2Segment {
public:
    using Jbig2Segment::Jbig2Segment;
    int Kind() const override { return 3; }

    Jbig2HuffmanTable table;
};

// Orders lines by prefix length (stable), drops those of length 0 and the end line, and gives
// them canonical codes.
void BuildHuffmanTable(Jbig2HuffmanTable& lines);

// Standard tables 1 to 15.
const Jbig2HuffmanTable& StandardHuffmanTable(int number);
