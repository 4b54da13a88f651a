#pragma once
// Decodes one JPEG 2000 image (a JP2 file or a bare codestream) into its samples: for each row,
// each column, each component in order, one sample of that component's precision, packed most
// significant bit first with no row padding; the last byte is padded with 0 bits. Palettes,
// component mappings and channel definitions are read but do not change the output.
// Any failure gives an empty output: there are no partial images. The decoder reads through
// the conversion context's ImageDecodeInput; the output and the working memory are bounded by
// outputLimit.
#include "htmlengine/reader/mq/ImageDecodeInput.h"
#include "htmlengine/reader/mq/MqDecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

std::vector<uint8_t> JpxDecode(ImageDecodeInput& input, std::span<const uint8_t> data, size_t outputLimit);

struct JpxCodingStyle {
    uint8_t style = 0;
    uint8_t levels = 0;
    uint8_t xcb = 6;  // code-block width exponent (already + 2)
    uint8_t ycb = 6;
    uint8_t blockStyle = 0;
    uint8_t transform = 1;  // 0: 9/7 irreversible, 1: 5/3 reversible
    std::vector<uint8_t> precincts;  // per resolution: width exponent in bits 0-3, height in 4-7
};

struct JpxQuantisation {
    uint8_t style = 0;  // bits 0-4 style, bits 5-7 guard bits
    std::vector<uint16_t> values;
};

class JpxTagTree {
public:
    void Init(uint32_t width, uint32_t height);
    // Decodes the leaf's value up to threshold; true when the value is below it.
    template <typename ReadBit> bool Decode(uint32_t x, uint32_t y, int32_t threshold, ReadBit&& readBit, bool& ok);

private:
    struct Node {
        int32_t value = INT32_MAX;
        int32_t low = 0;
    };
    std::vector<uint32_t> widths_;
    std::vector<std::vector<Node>> levels_;
};

struct JpxCodeBlock {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool seen = false;
    bool included = false;
    uint8_t lblock = 3;
    int32_t zeroBitPlanes = 0;
    int32_t passes = 0;            // every pass received so far
    int32_t contributionPasses = 0;
    uint32_t contributionLength = 0;
    std::vector<uint8_t> data;     // the contributions of all layers, one after the other
    // The codeword segments of `data` (several under arithmetic bypass or per-pass
    // termination): the pass each ends before and its byte length; this packet's pieces apart.
    struct Segment {
        int32_t passEnd = 0;
        uint32_t length = 0;
    };
    std::vector<Segment> segments;
    std::vector<Segment> pieces;
};

// The pass before which the codeword segment holding pass `pass` ends, for code-block style
// `blockStyle`: every pass under per-pass termination; under arithmetic bypass the first ten
// passes, then each raw significance-and-refinement pair and each clean-up pass.
int32_t JpxSegmentEnd(int32_t pass, uint8_t blockStyle);
// Whether pass `pass` is coded raw (arithmetic bypass past the first ten passes).
inline bool JpxRawPass(int32_t pass, uint8_t blockStyle)
{
    return (blockStyle & 0x01) && pass >= 10 && (pass - 1) % 3 != 2;
}

// The code-blocks of one band that one precinct holds: a rectangle of the band's block grid,
// with the precinct's own tag trees.
struct JpxPrecinctBlocks {
    uint32_t i0 = 0, j0 = 0, across = 0, down = 0;
    JpxTagTree inclusion, zeroBitPlanes;
};

struct JpxSubband {
    int orientation = 0;  // 0 LL, 1 HL, 2 LH, 3 HH
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t blocksAcross = 0, blocksDown = 0;
    std::vector<JpxPrecinctBlocks> precincts;  // one per precinct of the resolution level
    std::vector<JpxCodeBlock> blocks;
};

struct JpxResolutionLevel {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t precinctsAcross = 0, precinctsDown = 0;
    // Where each precinct starts on the reference grid (clipped to the tile), for the
    // position-driven progressions.
    std::vector<std::pair<int64_t, int64_t>> precinctOrigins;  // (y, x)
    std::vector<JpxSubband> bands;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

struct JpxTileComponent {
    JpxCodingStyle coding;
    JpxQuantisation quantisation;
    bool isSigned = false;
    int precision = 8;
    uint32_t xr = 1, yr = 1;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<int32_t> samples;
    std::vector<JpxResolutionLevel> levels;
    int32_t Width() const { return x1 - x0; }
    int32_t Height() const { return y1 - y0; }
};

struct JpxTile {
    uint8_t progression = 0;
    uint16_t layers = 1;
    uint8_t componentTransform = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool setUp = false;
    int maxLevels = 0;
    // The tile's packets in the order of its progression; the cursor steps through them
    // across the tile's parts.
    struct Packet {
        uint32_t component = 0, resolution = 0, layer = 0, precinct = 0;
    };
    std::vector<Packet> packets;
    uint64_t packetSteps = 0;
    // Coding and quantisation of this tile when its own header changed them; else the main's.
    std::vector<JpxCodingStyle> coding;
    std::vector<JpxQuantisation> quantisation;
    std::vector<JpxTileComponent> components;
};

struct JpxImage {
    uint32_t xsiz = 0, ysiz = 0, xosiz = 0, yosiz = 0;
    uint32_t xtsiz = 0, ytsiz = 0, xtosiz = 0, ytosiz = 0;
    uint32_t csiz = 0;
    uint32_t tilesAcross = 0, tilesDown = 0;
    std::vector<uint8_t> ssiz, xrsiz, yrsiz;
    std::vector<JpxTile> tiles;
};

struct JpxColourBox {
    uint8_t method = 0;
    int8_t precedence = 0;
    uint8_t approximation = 0;
    uint32_t enumeratedSpace = 0;
    uint32_t lab[7] = {};
};

class JpxDecoder {
public:
    JpxDecoder(ImageDecodeInput& input, size_t outputLimit) : input_(input), outputLimit_(outputLimit) {}

    // The packed samples, or empty on any failure.
    std::vector<uint8_t> Decode(std::span<const uint8_t> data);

    // Exposed for tests.
    bool colourChosen = false;
    JpxColourBox colour;
    uint32_t componentCount = 0;
    uint32_t imageWidth = 0, imageHeight = 0;
    std::vector<uint8_t> bitsPerComponent;

    // line holds the span's low-pass then high-pass coefficients; buffer needs (i1 - i0) + 12 values.
    static void InverseTransform1D(int32_t* line, int32_t i0, int32_t i1, bool reversible, int64_t* buffer);
    static bool InverseComponentTransform(JpxTile& tile);

private:
    bool Charge(uint64_t bytes);
    bool ReadBoxes();
    bool ReadBoxHeader(uint32_t& type, uint64_t& dataLength);
    bool ReadColourBox(uint64_t dataLength);
    bool ReadCodestream();
    bool ReadMarkerHeader(uint32_t& marker, uint32_t& segmentLength);
    bool ReadSiz();
    bool ReadCod(std::vector<JpxCodingStyle>& styles, JpxTile* tile, uint32_t length);
    bool ReadCoc(std::vector<JpxCodingStyle>& styles, uint32_t length);
    bool ReadPrecincts(uint32_t codingStyle, uint32_t levels, std::vector<uint8_t>& precincts);
    bool ReadQcd(std::vector<JpxQuantisation>& quants, uint32_t length, bool perComponent);
    bool ReadTilePart();
    bool SetUpTile(uint32_t index);
    std::vector<uint8_t> ProduceOutput();

    // Packets, code-blocks and reconstruction.
    bool ReadTilePartData(JpxTile& tile, int64_t remaining);
    bool OrderPackets(JpxTile& tile);
    bool ReadPacket(JpxTile& tile, JpxTileComponent& component, JpxResolutionLevel& level, uint32_t layer,
                    uint32_t precinct, int64_t& remaining);
    int ReadPacketBit();
    bool ReadPacketBits(int n, uint32_t& out);
    void AlignPacketHeader();
    void DecodeCodeBlock(const JpxTileComponent& component, const JpxSubband& band, const JpxCodeBlock& block,
                         int resolution);
    void InverseTransform(JpxTileComponent& component);
    bool ReconstructTile(JpxTile& tile);

    ImageDecodeInput& input_;
    size_t outputLimit_;
    bool headerSeen_ = false;
    JpxImage image_;
    bool codSeen_ = false, qcdSeen_ = false;
    std::vector<JpxCodingStyle> mainCoding_;
    std::vector<JpxQuantisation> mainQuantisation_;
    uint8_t mainProgression_ = 0;
    uint16_t mainLayers_ = 1;
    uint8_t mainComponentTransform_ = 0;
    bool decoded_ = false;
    uint64_t structureBudget_ = 0;
    // Packet cursor steps over the whole decode, skipped positions included.
    static constexpr uint64_t kMaxPacketSteps = uint64_t(1) << 26;
    uint64_t stepBudget_ = 0;

    // Packet-header bit reader.
    uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    bool lastByteFF_ = false;
    bool packetReadFailed_ = false;

    // Code-block working state, reused from block to block.
    std::vector<uint32_t> magnitude_;
    std::vector<uint8_t> bitCountOf_;
    std::vector<uint8_t> flags_;
    std::vector<uint8_t> neighbours_;
};

// The component count and the precision shared by every component, from the image's SIZ
// marker segment (in a bare codestream or a JP2 file's codestream box); false when the
// segment cannot be found or the components differ in precision.
bool JpxSampleLayout(std::span<const uint8_t> data, int* components, int* precision);
