#pragma once
// Decodes the segments of one embedded JBIG2 stream (with its globals) into one page bitmap.
// The decoder reads through the conversion context's ImageDecodeInput and reports nothing: a
// damaged stream yields the page built before the damage. Every bitmap it allocates, and the
// work of hostile counts, is bounded by an allowance derived from the output limit.
#include "htmlengine/reader/jbig2/Jbig2Bitmap.h"
#include "htmlengine/reader/mq/ImageDecodeInput.h"
#include "htmlengine/reader/mq/MqDecoder.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

// The page as a DeviceGray image of one bit per component: rows top to bottom, (width + 7) / 8
// bytes each, 0 is black. Empty when the stream has no page information, or when the page
// would pass outputLimit bytes.
std::vector<uint8_t> Jbig2Decode(ImageDecodeInput& input, std::span<const uint8_t> data,
                                 std::span<const uint8_t> globals, size_t outputLimit);

struct Jbig2TextRegionParams {
    bool huffman = false;
    bool refine = false;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t instances = 0;
    int32_t strips = 1;
    int32_t logStrips = 0;
    const Jbig2HuffmanTable* symbolIdTable = nullptr;  // null: SBSYMCODELEN raw bits (Huffman)
    int symbolCodeLength = 0;
    int defaultPixel = 0;
    int combinationOp = 0;
    bool transposed = false;
    int referenceCorner = 1;
    int32_t dsOffset = 0;
    const Jbig2HuffmanTable* fs = nullptr;
    const Jbig2HuffmanTable* ds = nullptr;
    const Jbig2HuffmanTable* dt = nullptr;
    const Jbig2HuffmanTable* rdw = nullptr;
    const Jbig2HuffmanTable* rdh = nullptr;
    const Jbig2HuffmanTable* rdx = nullptr;
    const Jbig2HuffmanTable* rdy = nullptr;
    const Jbig2HuffmanTable* rsize = nullptr;
    int refinementTemplate = 0;
    int refinementAtX[2] = {-1, -1};
    int refinementAtY[2] = {-1, -1};
};

class Jbig2Decoder {
public:
    Jbig2Decoder(ImageDecodeInput& input, size_t outputLimit);

    // Runs the segment loop over the whole input the reader holds.
    void ReadSegments();
    // The inverted page, or empty (see Jbig2Decode).
    std::vector<uint8_t> PageOutput() const;

    std::unique_ptr<Jbig2Bitmap> DecodeGenericBitmap(bool mmr, int64_t width, int64_t height, int gbTemplate,
                                                     bool tpgdon, bool skip, const Jbig2Bitmap* skipBitmap,
                                                     const int atX[4], const int atY[4], int64_t mmrLength);
    std::unique_ptr<Jbig2Bitmap> DecodeRefinementBitmap(int64_t width, int64_t height, int grTemplate, bool tpgron,
                                                        const Jbig2Bitmap& reference, int64_t dx, int64_t dy,
                                                        const int atX[2], const int atY[2]);
    std::unique_ptr<Jbig2Bitmap> DecodeTextRegion(const Jbig2TextRegionParams& params,
                                                  const std::vector<const Jbig2Bitmap*>& symbols);

    bool DecodeInteger(MqContexts& contexts, int32_t& value);
    uint32_t DecodeIaid(int codeLength);
    bool HuffmanDecode(const Jbig2HuffmanTable& table, int32_t& value);
    uint32_t ReadBits(int count);
    void ResetBitReader() { bitsLeft_ = 0; }

    void ResetGenericContexts(int gbTemplate, const MqContexts* retained);
    void ResetRefinementContexts(int grTemplate, const MqContexts* retained);
    bool ResetIntegerContexts(int symbolCodeLength);

    Jbig2Segment* FindSegment(uint32_t number);
    void DiscardSegment(uint32_t number);

private:
    struct RegionInfo {
        int64_t width = 0;
        int64_t height = 0;
        int64_t x = 0;
        int64_t y = 0;
        int op = 0;
    };
    enum IntegerContext { IADH, IADW, IAEX, IAAI, IADT, IAIT, IAFS, IADS, IARDX, IARDY, IARDW, IARDH, IARI };

    // Makes a bitmap, with pixels only when the size rule and the allowance admit it.
    std::unique_ptr<Jbig2Bitmap> NewBitmap(int64_t width, int64_t height);
    bool Charge(uint64_t bytes);
    void Store(std::unique_ptr<Jbig2Segment> segment);

    bool ReadRegionInfo(RegionInfo& info);
    void PlaceRegion(std::unique_ptr<Jbig2Bitmap> region, const RegionInfo& info, bool immediate, uint32_t number);
    void GrowStripedPage(const RegionInfo& info);

    void ReadPageInformation();
    void ReadGenericRegion(uint32_t number, bool immediate, uint32_t dataLength);
    void ReadRefinementRegion(uint32_t number, bool immediate, const std::vector<uint32_t>& referred);
    void ReadCodeTable(uint32_t number);
    bool ReadSymbolDictionary(uint32_t number, const std::vector<uint32_t>& referred);
    void ReadTextRegionSegment(uint32_t number, bool immediate, const std::vector<uint32_t>& referred);
    void ReadPatternDictionary(uint32_t number, uint32_t dataLength);
    void ReadHalftoneRegion(uint32_t number, bool immediate, const std::vector<uint32_t>& referred);

    void DecodeMmr(Jbig2Bitmap& bitmap, int64_t mmrLength);
    bool DecodeRefinedSymbol(const Jbig2TextRegionParams& params, const Jbig2Bitmap* symbol,
                             std::unique_ptr<Jbig2Bitmap>& refined);
    int ReadBit();

    ImageDecodeInput& input_;
    size_t outputLimit_;
    uint64_t allowance_;
    bool exhausted_ = false;

    uint32_t pageWidth_ = 0;
    uint32_t pageHeight_ = 0;
    uint32_t currentPageHeight_ = 0;
    int defaultPixel_ = 0;
    int defaultOperator_ = 0;
    bool pageRefused_ = false;
    std::unique_ptr<Jbig2Bitmap> page_;

    // Stored segments by number; equal numbers keep their order, the first one is found.
    std::multimap<uint32_t, std::unique_ptr<Jbig2Segment>> segments_;

    MqDecoder mq_;
    MqContexts generic_{2};
    MqContexts refinement_{2};
    MqContexts integers_[13];
    MqContexts iaid_{2};

    uint32_t bitByte_ = 0;
    int bitsLeft_ = 0;
};
