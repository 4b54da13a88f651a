/*
 * Decodes a JPEG 2000 image, from a JP2 box file or a bare codestream, into tightly packed sample
 * bits. Decode walks the boxes for header and colour fields, then reads the codestream. Its main
 * header fills per-component defaults, which a tile-part may override for its own tile, and a
 * tile's first tile-part builds its levels, bands, precincts, code-blocks and packet order. After
 * the last tile-part the tiles are reconstructed and ProduceOutput packs their samples. Sample
 * arrays and tile structures draw on one byte budget derived from the output limit, and a failure
 * at any step gives an empty result.
 */
#include "htmlengine/reader/jpx/JpxDecoder.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Packs the characters with the first in the top byte, so that a box type read as a 32-bit number
// can be compared with it: 'j', 'p', '2', 'h' gives 0x6A703268. It is constexpr because ReadBoxes
// uses the results as case labels.
constexpr uint32_t Tag(char a, char b, char c, char d)
{
    // Plain char may be signed; without the uint8_t step a character above 0x7F would spread its
    // sign bit over the higher bytes.
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

// These are the second bytes of the markers. ReadMarkerHeader strips the leading 0xFF before
// anything is compared with them.
constexpr uint32_t kMarkerSoc = 0x4F, kMarkerSiz = 0x51, kMarkerCod = 0x52, kMarkerCoc = 0x53, kMarkerQcd = 0x5C,
                   kMarkerQcc = 0x5D, kMarkerRgn = 0x5E, kMarkerPoc = 0x5F, kMarkerPpm = 0x60, kMarkerPpt = 0x61,
                   kMarkerSot = 0x90, kMarkerSod = 0x93, kMarkerEoc = 0xD9;

// Rounds towards positive infinity for either sign of a, with b above zero: 7 over 2 gives 4 and
// -1 over 2 gives 0. The negative branch matters in SetUpTile, where subtracting a band's offset
// can take a coordinate below zero.
int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Tells which markers have no length field. Reading a length after one of them would swallow two
// bytes of packet data or the marker that follows.
bool IsSegmentless(uint32_t marker)
{
    return (marker >= 0x30 && marker <= 0x3F) || marker == kMarkerSoc || marker == 0x92 || marker == kMarkerSod ||
           marker == kMarkerEoc;
}

} // namespace

// Uses a fresh decoder for each call, so no header, tile or budget state passes from one image to
// the next. An empty vector is the one sign of failure.
std::vector<uint8_t> JpxDecode(ImageDecodeInput& input, std::span<const uint8_t> data, size_t outputLimit)
{
    JpxDecoder decoder(input, outputLimit);
    return decoder.Decode(data);
}

std::vector<uint8_t> JpxDecoder::Decode(std::span<const uint8_t> data)
{
    // Positions and lengths in input_ are 32-bit, so the cast below would cut a longer stream
    // short.
    if (data.size() > UINT32_MAX)
        return {};
    input_.Set(data.data(), static_cast<uint32_t>(data.size()));
    // Sample arrays and the tile tree share one allowance in bytes: four per output byte.
    structureBudget_ = uint64_t(outputLimit_) * 4;
    stepBudget_ = kMaxPacketSteps;
    bool ok = ReadBoxes();
    // By now the samples are held in the tiles, so the input can go before the output is built.
    // This runs on failure too, ahead of the early return.
    input_.Release();
    // ReadBoxes also returns true when the boxes run out before a codestream is found; decoded_
    // tells that case apart.
    if (!ok || !decoded_)
        return {};
    return ProduceOutput();
}

// Takes bytes from the shared allowance, or refuses and leaves it untouched. Comparing before
// subtracting keeps the unsigned budget from wrapping to a huge value.
bool JpxDecoder::Charge(uint64_t bytes)
{
    if (bytes > structureBudget_)
        return false;
    structureBudget_ -= bytes;
    return true;
}

// Reads a box's length and type and reports how many content bytes follow the header. False means
// that the input ended or that the length is impossible; ReadBoxes takes either as the end of the
// boxes, not as an error.
bool JpxDecoder::ReadBoxHeader(uint32_t& type, uint64_t& dataLength)
{
    uint32_t lbox = 0;
    if (!input_.ReadUInt32(lbox) || !input_.ReadUInt32(type))
        return false;
    uint64_t available = input_.position <= input_.length ? input_.length - input_.position : 0;
    // A length of 1 announces a 64-bit length after the type, which makes the header 16 bytes
    // long: low = 116 leaves 100 bytes of content. A nonzero high half could never fit an input
    // with 32-bit positions.
    if (lbox == 1) {
        uint32_t high = 0, low = 0;
        if (!input_.ReadUInt32(high) || !input_.ReadUInt32(low) || high != 0 || low < 16)
            return false;
        dataLength = low - 16;
    } else if (lbox == 0) {
        // The box runs to the end of the file.
        dataLength = available;
    } else {
        // Lengths 2 to 7 are shorter than the 8-byte header and would wrap the subtraction below.
        if (lbox < 8)
            return false;
        dataLength = lbox - 8;
    }
    return true;
}

// Handles boxes in file order until the codestream has been read or no further header can be. A
// case may consume less than its box holds, because the bottom of the loop moves the position to
// the box's end.
bool JpxDecoder::ReadBoxes()
{
    // A codestream opens with the SOC marker, FF 4F, while a JP2 file opens with the length of its
    // signature box, 00 00 00 0C, so the first byte tells them apart.
    if (input_.length > 0 && input_.data[0] == 0xFF) {
        // A bare codestream: its own sizes stand for the image header's.
        if (!ReadCodestream())
            return false;
        componentCount = image_.csiz;
        imageWidth = image_.xsiz - image_.xosiz;
        imageHeight = image_.ysiz - image_.yosiz;
        return true;
    }
    for (;;) {
        uint32_t type = 0;
        uint64_t length = 0;
        if (!ReadBoxHeader(type, length))
            return true;
        // Kept in 64 bits so that a large box length cannot wrap round to a position inside the
        // input before the range test below the switch.
        const uint64_t end = uint64_t(input_.position) + length;
        switch (type) {
        case Tag('j', 'p', '2', 'h'):
            // This continues the outer loop and so leaves out the jump to the box's end, which
            // would skip the children.
            continue;  // its boxes are read as if they stood at the top level
        case Tag('i', 'h', 'd', 'r'): {
            uint32_t height = 0, width = 0, nc = 0, bpc = 0, c = 0, unkc = 0, ipr = 0;
            if (!input_.ReadUInt32(height) || !input_.ReadUInt32(width) || !input_.ReadUInt16(nc) ||
                !input_.ReadUInt8(bpc) || !input_.ReadUInt8(c) || !input_.ReadUInt8(unkc) || !input_.ReadUInt8(ipr))
                return false;
            // 7 is the compression type of JPEG 2000 codestreams and the one value JP2 allows
            // here.
            if (c != 7)
                return false;
            imageHeight = height;
            imageWidth = width;
            componentCount = nc;
            // The single depth stands for every component until a bpcc box replaces the entries
            // one by one.
            bitsPerComponent.assign(nc, static_cast<uint8_t>(bpc));
            headerSeen_ = true;
            break;
        }
        case Tag('b', 'p', 'c', 'c'):
            // The box holds one byte per component, and the ihdr box must come first because it
            // sizes the array written here.
            if (!headerSeen_ || length != componentCount)
                return false;
            for (uint32_t i = 0; i < componentCount; ++i) {
                uint32_t value = 0;
                if (!input_.ReadUInt8(value))
                    return false;
                bitsPerComponent[i] = static_cast<uint8_t>(value);
            }
            break;
        case Tag('c', 'o', 'l', 'r'):
            if (!ReadColourBox(length))
                return false;
            break;
        // The palette is parsed so that a truncated one is refused, but its entries are dropped
        // and the output keeps the codestream's own samples.
        case Tag('p', 'c', 'l', 'r'): {
            uint32_t entries = 0, columns = 0;
            if (!input_.ReadUInt16(entries) || !input_.ReadUInt8(columns))
                return false;
            std::vector<uint8_t> depths(columns);
            for (auto& depth : depths) {
                uint32_t value = 0;
                if (!input_.ReadUInt8(value))
                    return false;
                depth = static_cast<uint8_t>(value);
            }
            for (uint32_t e = 0; e < entries; ++e)
                for (uint8_t depth : depths) {
                    int32_t value = 0;
                    // A depth byte holds the bit count less one, with the sign flag on top. Depth
                    // 7, for 8 bits, takes (7 + 8) / 8 = 1 byte; depth 8, for 9 bits, takes 2.
                    if (!input_.ReadIntN(((depth & 0x7F) + 8) / 8, depth & 0x80, value))
                        return false;
                }
            break;
        }
        case Tag('c', 'm', 'a', 'p'):
        case Tag('c', 'd', 'e', 'f'):
            break;  // read and ignored: neither changes the output
        case Tag('j', 'p', '2', 'c'):
            // Both ihdr and a usable colr box must come before the codestream; ReadSiz then checks
            // its component count against the one from ihdr.
            if (!headerSeen_ || !colourChosen)
                return false;
            if (!ReadCodestream())
                return false;
            return true;  // one image per stream
        default:
            break;
        }
        if (end > input_.length)
            return false;
        input_.position = static_cast<uint32_t>(end);
    }
}

// Settles which of several colr boxes counts. An ICC box is taken if nothing has been chosen yet,
// while an enumerated one also replaces an earlier choice of strictly lower precedence, so the
// first of equals stays. An unknown enumerated space fails the whole decode, even when a choice
// already exists.
bool JpxDecoder::ReadColourBox(uint64_t dataLength)
{
    uint32_t method = 0, precedence = 0, approximation = 0;
    if (!input_.ReadUInt8(method) || !input_.ReadUInt8(precedence) || !input_.ReadUInt8(approximation))
        return false;
    JpxColourBox candidate;
    candidate.method = static_cast<uint8_t>(method);
    // Precedence is a signed byte: 0xFF means -1 and ranks below 0.
    candidate.precedence = static_cast<int8_t>(precedence);
    candidate.approximation = static_cast<uint8_t>(approximation);
    if (method == 2 || method == 3) {
        // An ICC profile describes the samples as they are: the output needs no conversion.
        if (!colourChosen) {
            colour = candidate;
            colourChosen = true;
        }
        return true;
    }
    if (method != 1)
        return true;  // vendor methods choose nothing; the box end is skipped to
    uint32_t space = 0;
    if (!input_.ReadUInt32(space))
        return false;
    static constexpr uint32_t kAccepted[] = {0, 1, 3, 4, 9, 11, 12, 13, 16, 17, 18, 20, 21, 22, 23, 24};
    if (space == 14) {
        // The length tells whether Lab parameters are present: 3 leading bytes, 4 for the space
        // and 7 values of 4 bytes make 35. A length of 7 means there are none, and defaults are
        // filled in.
        if (dataLength == 35) {
            for (uint32_t& value : candidate.lab)
                if (!input_.ReadUInt32(value))
                    return false;
        } else if (dataLength == 7) {
            const uint32_t defaults[7] = {100, 0, 255, 128, 255, 96, 0x443530};
            std::copy(defaults, defaults + 7, candidate.lab);
        } else {
            return false;
        }
    } else if (std::find(std::begin(kAccepted), std::end(kAccepted), space) == std::end(kAccepted)) {
        return false;
    }
    candidate.enumeratedSpace = space;
    if (!colourChosen || candidate.precedence > colour.precedence) {
        colour = candidate;
        colourChosen = true;
    }
    return true;
}

// Finds the next 0xFF that is followed by neither 0xFF nor 0x00, passing over stray and fill bytes
// on the way: FF FF 52 yields marker 0x52. The position is left after the length field. That
// length counts its own two bytes, so less than 2 is refused, and markers without a segment report
// 0.
bool JpxDecoder::ReadMarkerHeader(uint32_t& marker, uint32_t& segmentLength)
{
    for (;;) {
        int byte = input_.NextInputByte();
        while (byte >= 0 && byte != 0xFF)
            byte = input_.NextInputByte();
        while (byte == 0xFF)
            byte = input_.NextInputByte();
        if (byte < 0)
            return false;
        if (byte != 0x00) {
            marker = static_cast<uint32_t>(byte);
            break;
        }
    }
    segmentLength = 0;
    if (IsSegmentless(marker))
        return true;
    return input_.ReadUInt16(segmentLength) && segmentLength >= 2;
}

// Reads the image and tile geometry and sizes every per-component and per-tile array. The later
// marker handlers index those arrays, which is why ReadCodestream refuses COD and QCD before SIZ.
bool JpxDecoder::ReadSiz()
{
    uint32_t rsiz = 0;
    JpxImage& im = image_;
    if (!input_.ReadUInt16(rsiz) || !input_.ReadUInt32(im.xsiz) || !input_.ReadUInt32(im.ysiz) ||
        !input_.ReadUInt32(im.xosiz) || !input_.ReadUInt32(im.yosiz) || !input_.ReadUInt32(im.xtsiz) ||
        !input_.ReadUInt32(im.ytsiz) || !input_.ReadUInt32(im.xtosiz) || !input_.ReadUInt32(im.ytosiz) ||
        !input_.ReadUInt16(im.csiz))
        return false;
    // A bare codestream has no ihdr box to agree with, so the comparison is made only once a
    // header has been seen.
    if (headerSeen_ && im.csiz != componentCount)
        return false;
    // An empty image, an empty tile grid or tiles that miss the image cannot be decoded.
    if (im.csiz == 0 || im.csiz > 16384 || im.xsiz <= im.xosiz || im.ysiz <= im.yosiz || im.xtsiz == 0 ||
        im.ytsiz == 0 || im.xtosiz > im.xosiz || im.ytosiz > im.yosiz ||
        uint64_t(im.xtosiz) + im.xtsiz <= im.xosiz || uint64_t(im.ytosiz) + im.ytsiz <= im.yosiz)
        return false;
    // A partly covered tile at the right or bottom edge counts as a whole one: xsiz = 1000 with
    // xtosiz = 0 and xtsiz = 256 gives 4 tiles across.
    im.tilesAcross = static_cast<uint32_t>(CeilDiv(int64_t(im.xsiz) - im.xtosiz, im.xtsiz));
    im.tilesDown = static_cast<uint32_t>(CeilDiv(int64_t(im.ysiz) - im.ytosiz, im.ytsiz));
    // SOT stores the tile index in 16 bits, which bounds how many tiles can be addressed.
    if (uint64_t(im.tilesAcross) * im.tilesDown > 65535)
        return false;
    im.ssiz.resize(im.csiz);
    im.xrsiz.resize(im.csiz);
    im.yrsiz.resize(im.csiz);
    uint64_t samples = 0;
    for (uint32_t c = 0; c < im.csiz; ++c) {
        uint32_t s = 0, xr = 0, yr = 0;
        if (!input_.ReadUInt8(s) || !input_.ReadUInt8(xr) || !input_.ReadUInt8(yr))
            return false;
        // The low seven bits hold the precision less one and the top bit marks signed samples, so
        // 7 means 8 unsigned bits. The limit of 31 bits suits the int32_t sample arrays, and a
        // zero sampling step would later be a divisor.
        if (xr == 0 || yr == 0 || (s & 0x7F) + 1 > 31)
            return false;
        im.ssiz[c] = static_cast<uint8_t>(s);
        im.xrsiz[c] = static_cast<uint8_t>(xr);
        im.yrsiz[c] = static_cast<uint8_t>(yr);
        // Counts the grid points that fall on the component's sampling step: columns 0 to 100 with
        // a step of 2 give CeilDiv(101, 2) = 51 samples per row.
        samples += uint64_t(CeilDiv(im.xsiz, xr) - CeilDiv(im.xosiz, xr)) *
                   uint64_t(CeilDiv(im.ysiz, yr) - CeilDiv(im.yosiz, yr));
    }
    // Paid once for the whole image. The arrays SetUpTile allocates per tile divide up exactly
    // these samples, so it does not charge for them again.
    if (!Charge(samples * sizeof(int32_t)))
        return false;
    im.tiles.assign(size_t(im.tilesAcross) * im.tilesDown, JpxTile{});
    mainCoding_.assign(im.csiz, JpxCodingStyle{});
    mainQuantisation_.assign(im.csiz, JpxQuantisation{});
    return true;
}

// Reads the coding defaults for all components in styles. With a tile, the progression, layer
// count and component transform go to that tile; with null they become the main values that
// ReadCodestream copies into every tile.
bool JpxDecoder::ReadCod(std::vector<JpxCodingStyle>& styles, JpxTile* tile, uint32_t length)
{
    uint32_t scod = 0, progression = 0, layers = 0, mct = 0, levels = 0, xcb = 0, ycb = 0, blockStyle = 0, transform = 0;
    if (!input_.ReadUInt8(scod) || !input_.ReadUInt8(progression) || !input_.ReadUInt16(layers) ||
        !input_.ReadUInt8(mct) || !input_.ReadUInt8(levels) || !input_.ReadUInt8(xcb) || !input_.ReadUInt8(ycb) ||
        !input_.ReadUInt8(blockStyle) || !input_.ReadUInt8(transform))
        return false;
    // Orders past CPRL have no packet order; refusing them is safer than guessing.
    if (progression > 4 || layers == 0 || levels > 32 || xcb > 8 || ycb > 8 || xcb + ycb > 8 || transform > 1)
        return false;
    (void)length;
    if (tile) {
        tile->progression = static_cast<uint8_t>(progression);
        tile->layers = static_cast<uint16_t>(layers);
        tile->componentTransform = static_cast<uint8_t>(mct);
    } else {
        mainProgression_ = static_cast<uint8_t>(progression);
        mainLayers_ = static_cast<uint16_t>(layers);
        mainComponentTransform_ = static_cast<uint8_t>(mct);
    }
    for (auto& style : styles) {
        style.style = static_cast<uint8_t>(scod);
        style.levels = static_cast<uint8_t>(levels);
        // The stream stores block size exponents less 2, so a stored 4 becomes 6, a block 64
        // samples wide. As the stored pair may add up to at most 8, a block never exceeds 2^12 =
        // 4096 samples.
        style.xcb = static_cast<uint8_t>(xcb + 2);
        style.ycb = static_cast<uint8_t>(ycb + 2);
        style.blockStyle = static_cast<uint8_t>(blockStyle);
        style.transform = static_cast<uint8_t>(transform);
    }
    // The precinct bytes come last in the segment and are there just once, so they are read into
    // one list and then copied to each component.
    std::vector<uint8_t> precincts;
    if (!ReadPrecincts(scod, levels, precincts))
        return false;
    for (auto& style : styles)
        style.precincts = precincts;
    return true;
}

// Overrides one component's entry in styles, which must already hold the COD values because part
// of them is kept.
bool JpxDecoder::ReadCoc(std::vector<JpxCodingStyle>& styles, uint32_t length)
{
    (void)length;
    uint32_t index = 0, scoc = 0, levels = 0, xcb = 0, ycb = 0, blockStyle = 0, transform = 0;
    // The index takes one byte for up to 256 components and two beyond that; a wrong width would
    // shift every field after it.
    bool ok = image_.csiz <= 256 ? input_.ReadUInt8(index) : input_.ReadUInt16(index);
    if (!ok || index >= image_.csiz || !input_.ReadUInt8(scoc) || !input_.ReadUInt8(levels) ||
        !input_.ReadUInt8(xcb) || !input_.ReadUInt8(ycb) || !input_.ReadUInt8(blockStyle) ||
        !input_.ReadUInt8(transform))
        return false;
    if (levels > 32 || xcb > 8 || ycb > 8 || xcb + ycb > 8 || transform > 1)
        return false;
    JpxCodingStyle& style = styles[index];
    // Only bit 0, which announces explicit precinct sizes, belongs to the component. The other
    // style bits stay as COD set them.
    style.style = static_cast<uint8_t>((style.style & ~1u) | (scoc & 1u));
    style.levels = static_cast<uint8_t>(levels);
    style.xcb = static_cast<uint8_t>(xcb + 2);
    style.ycb = static_cast<uint8_t>(ycb + 2);
    style.blockStyle = static_cast<uint8_t>(blockStyle);
    style.transform = static_cast<uint8_t>(transform);
    return ReadPrecincts(scoc, levels, style.precincts);
}

// Fills one byte per resolution level, lowest level first, with the width exponent in the low half
// and the height exponent in the high half. Without explicit sizes each stays 0xFF, meaning
// precincts of 2^15 by 2^15.
bool JpxDecoder::ReadPrecincts(uint32_t codingStyle, uint32_t levels, std::vector<uint8_t>& precincts)
{
    precincts.assign(levels + 1, 0xFF);
    if (!(codingStyle & 1))
        return true;
    for (uint8_t& p : precincts) {
        uint32_t value = 0;
        if (!input_.ReadUInt8(value))
            return false;
        p = static_cast<uint8_t>(value);
    }
    return true;
}

// Reads step values for one component (QCC) or for all of them (QCD). The number of values is not
// stored; it follows from the segment length, so length must be the value ReadMarkerHeader gave.
bool JpxDecoder::ReadQcd(std::vector<JpxQuantisation>& quants, uint32_t length, bool perComponent)
{
    uint32_t index = 0;
    // Bytes that are not step values: two for the length field and one for the style, with the
    // component index added below.
    uint32_t fixed = 3;
    if (perComponent) {
        bool wide = image_.csiz > 256;
        if (!(wide ? input_.ReadUInt16(index) : input_.ReadUInt8(index)) || index >= image_.csiz)
            return false;
        fixed += wide ? 2 : 1;
    }
    uint32_t sq = 0;
    // Testing the length first keeps the subtraction for rest from wrapping.
    if (length < fixed || !input_.ReadUInt8(sq))
        return false;
    JpxQuantisation q;
    q.style = static_cast<uint8_t>(sq);
    const uint32_t rest = length - fixed;
    switch (sq & 0x1F) {
    case 0:
        // Style 0 has one byte per band: a QCD of length 19 leaves 19 - 3 = 16 values, enough for
        // 5 levels with 3 * 5 + 1 bands.
        for (uint32_t i = 0; i < rest; ++i) {
            uint32_t v = 0;
            if (!input_.ReadUInt8(v))
                return false;
            q.values.push_back(static_cast<uint16_t>(v));
        }
        break;
    case 1:
    case 2: {
        // Style 1 gives a single 16-bit value from which the other bands are derived. Style 2
        // gives one for each band, so 32 remaining bytes hold 16 values.
        uint32_t count = (sq & 0x1F) == 1 ? 1 : rest / 2;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t v = 0;
            if (!input_.ReadUInt16(v))
                return false;
            q.values.push_back(static_cast<uint16_t>(v));
        }
        break;
    }
    default:
        return false;
    }
    if (q.values.empty())
        return false;
    if (perComponent)
        quants[index] = q;
    else
        std::fill(quants.begin(), quants.end(), q);
    return true;
}

// Runs in two stages: main header segments up to the first SOT, then tile-parts up to EOC. Any
// marker it does not know is skipped by its length.
bool JpxDecoder::ReadCodestream()
{
    bool sizSeen = false;
    for (;;) {
        uint32_t marker = 0, length = 0;
        if (!ReadMarkerHeader(marker, length))
            return false;
        // The position is already past the two length bytes that the length counts. Markers
        // without a segment have length 0 and end where they stand.
        const uint64_t end = uint64_t(input_.position) + length - (length ? 2 : 0);
        bool ok = true;
        switch (marker) {
        case kMarkerSoc:
            break;
        case kMarkerSiz:
            if (sizSeen)
                return false;
            // Sets the flag and the result together, so a second SIZ, which would resize arrays
            // already in use, is refused above.
            ok = sizSeen = ReadSiz();
            break;
        case kMarkerCod:
            ok = sizSeen && ReadCod(mainCoding_, nullptr, length);
            codSeen_ = codSeen_ || ok;
            break;
        case kMarkerCoc:
            // COC and QCC alter single entries of the arrays that COD and QCD fill, so each needs
            // its default marker first.
            ok = codSeen_ && ReadCoc(mainCoding_, length);
            break;
        case kMarkerQcd:
            ok = sizSeen && ReadQcd(mainQuantisation_, length, false);
            qcdSeen_ = qcdSeen_ || ok;
            break;
        case kMarkerQcc:
            ok = qcdSeen_ && ReadQcd(mainQuantisation_, length, true);
            break;
        case kMarkerRgn:
        case kMarkerPoc:
        case kMarkerPpm:
            std::fputs(marker == kMarkerRgn ? "RGN\n" : marker == kMarkerPoc ? "POC\n" : "PPM\n", stderr);
            break;
        case kMarkerSot:
            if (!sizSeen || !codSeen_ || !qcdSeen_)
                return false;
            // The main header is complete here. These copies must be made before the first
            // ReadTilePart, since a COD in a tile-part header may replace them for its tile.
            for (JpxTile& tile : image_.tiles) {
                tile.progression = mainProgression_;
                tile.layers = mainLayers_;
                tile.componentTransform = mainComponentTransform_;
            }
            goto tileParts;
        case kMarkerEoc:
            return false;
        default:
            break;
        }
        if (!ok || end > input_.length)
            return false;
        input_.position = static_cast<uint32_t>(end);
    }
// Each pass starts just after a SOT marker and its length, found at first by the loop above and
// later by the header read below.
tileParts:
    for (;;) {
        if (!ReadTilePart())
            return false;
        uint32_t marker = 0, length = 0;
        if (!ReadMarkerHeader(marker, length))
            return false;
        if (marker == kMarkerEoc)
            break;
        if (marker != kMarkerSot)
            return false;
    }
    // A tile's packets can be spread over several tile-parts, mixed with those of other tiles, so
    // reconstruction waits for EOC. Tiles that never had a tile-part are passed over and come out
    // as zero samples.
    for (JpxTile& tile : image_.tiles)
        if (tile.setUp && !ReconstructTile(tile))
            return false;
    decoded_ = true;
    return true;
}

// Reads one tile-part: the rest of SOT, the header segments up to SOD, then the packet data. It
// must be entered right after the SOT length, because the start of the tile-part is worked out
// from that position.
bool JpxDecoder::ReadTilePart()
{
    const uint32_t sotStart = input_.position - 4;  // the SOT marker and its length
    uint32_t isot = 0, psot = 0, tpsot = 0, tnsot = 0;
    if (!input_.ReadUInt16(isot) || !input_.ReadUInt32(psot) || !input_.ReadUInt8(tpsot) || !input_.ReadUInt8(tnsot))
        return false;
    if (isot >= image_.tiles.size())
        return false;
    JpxTile& tile = image_.tiles[isot];
    int64_t tilePartEnd;
    if (psot == 0) {
        // Runs to the end of the codestream, short of its EOC marker.
        tilePartEnd = input_.length;
        if (input_.length >= 2 && input_.data[input_.length - 2] == 0xFF && input_.data[input_.length - 1] == kMarkerEoc)
            tilePartEnd -= 2;
    } else {
        // The declared length counts from the SOT marker itself: 12 bytes of SOT segment with its
        // marker plus 2 for SOD make 14 the smallest possible.
        if (psot < 14)
            return false;
        tilePartEnd = int64_t(sotStart) + psot;
    }
    for (;;) {
        uint32_t marker = 0, length = 0;
        if (!ReadMarkerHeader(marker, length))
            return false;
        if (marker == kMarkerSod)
            break;
        const uint64_t end = uint64_t(input_.position) + length - (length ? 2 : 0);
        // A tile's coding can change only before its first packets.
        const bool canChange = !tile.setUp;
        if (canChange && (marker == kMarkerCod || marker == kMarkerCoc || marker == kMarkerQcd || marker == kMarkerQcc)) {
            // The tile gets its own copy of the main defaults at its first coding marker, so
            // overrides do not leak into other tiles. Both arrays are copied together; if they
            // stay empty, SetUpTile uses the main ones.
            if (tile.coding.empty()) {
                tile.coding = mainCoding_;
                tile.quantisation = mainQuantisation_;
            }
        }
        bool ok = true;
        switch (marker) {
        case kMarkerCod:
            // Once the tile is set up the marker is skipped rather than refused, because its bands
            // and packet order are already built from the earlier values.
            ok = !canChange || ReadCod(tile.coding, &tile, length);
            break;
        case kMarkerCoc:
            ok = !canChange || ReadCoc(tile.coding, length);
            break;
        case kMarkerQcd:
            ok = !canChange || ReadQcd(tile.quantisation, length, false);
            break;
        case kMarkerQcc:
            ok = !canChange || ReadQcd(tile.quantisation, length, true);
            break;
        case kMarkerRgn:
        case kMarkerPoc:
        case kMarkerPpt:
            std::fputs(marker == kMarkerRgn ? "RGN\n" : marker == kMarkerPoc ? "POC\n" : "PPT\n", stderr);
            break;
        case kMarkerSot:
        case kMarkerEoc:
            return false;
        default:
            break;
        }
        if (!ok || end > input_.length)
            return false;
        input_.position = static_cast<uint32_t>(end);
    }
    if (!tile.setUp && !SetUpTile(isot))
        return false;
    // Negative when the header segments ran past the end that SOT declared.
    int64_t remaining = tilePartEnd - int64_t(input_.position);
    if (remaining < 0)
        return false;
    if (!ReadTilePartData(tile, remaining))
        return false;
    // Moves to the declared end however many bytes the packets used, so the next marker search
    // starts at the following tile-part. The minimum covers a declared length that exceeds the
    // input.
    input_.position = static_cast<uint32_t>(std::min<int64_t>(tilePartEnd, input_.length));
    return true;
}

// Builds the node pyramid, leaves first, halving each side and rounding up until one node is left.
// A 5 x 3 grid gives levels of 5 x 3, 3 x 2, 2 x 1 and 1 x 1.
void JpxTagTree::Init(uint32_t width, uint32_t height)
{
    widths_.clear();
    levels_.clear();
    for (;;) {
        widths_.push_back(width);
        levels_.emplace_back(size_t(width) * height);
        if (width <= 1 && height <= 1)
            break;
        width = (width + 1) / 2;
        height = (height + 1) / 2;
    }
}

// Builds everything the packet reader needs for one tile, working down from tile to component,
// resolution level, band, precinct and code-block. Counts are charged before the matching arrays
// grow. It runs once per tile, at the first SOD, when the tile's coding can no longer change.
bool JpxDecoder::SetUpTile(uint32_t index)
{
    JpxTile& tile = image_.tiles[index];
    const JpxImage& im = image_;
    const uint32_t p = index % im.tilesAcross, q = index / im.tilesAcross;
    // The tile's grid cell is clipped to the image area: with xtosiz = 0, xtsiz = 256 and xsiz =
    // 400, tile column 1 covers 256 to 400.
    tile.x0 = static_cast<int32_t>(std::max<int64_t>(int64_t(im.xtosiz) + int64_t(p) * im.xtsiz, im.xosiz));
    tile.y0 = static_cast<int32_t>(std::max<int64_t>(int64_t(im.ytosiz) + int64_t(q) * im.ytsiz, im.yosiz));
    tile.x1 = static_cast<int32_t>(std::min<int64_t>(int64_t(im.xtosiz) + int64_t(p + 1) * im.xtsiz, im.xsiz));
    tile.y1 = static_cast<int32_t>(std::min<int64_t>(int64_t(im.ytosiz) + int64_t(q + 1) * im.ytsiz, im.ysiz));
    if (uint64_t(tile.x1) > INT32_MAX || uint64_t(tile.y1) > INT32_MAX || im.xsiz > INT32_MAX || im.ysiz > INT32_MAX)
        return false;
    const auto& coding = tile.coding.empty() ? mainCoding_ : tile.coding;
    const auto& quantisation = tile.quantisation.empty() ? mainQuantisation_ : tile.quantisation;
    tile.components.resize(im.csiz);
    tile.maxLevels = 0;
    for (uint32_t c = 0; c < im.csiz; ++c) {
        JpxTileComponent& tc = tile.components[c];
        tc.coding = coding[c];
        tc.quantisation = quantisation[c];
        tc.isSigned = (im.ssiz[c] & 0x80) != 0;
        tc.precision = (im.ssiz[c] & 0x7F) + 1;
        tc.xr = im.xrsiz[c];
        tc.yr = im.yrsiz[c];
        tc.x0 = static_cast<int32_t>(CeilDiv(tile.x0, tc.xr));
        tc.y0 = static_cast<int32_t>(CeilDiv(tile.y0, tc.yr));
        tc.x1 = static_cast<int32_t>(CeilDiv(tile.x1, tc.xr));
        tc.y1 = static_cast<int32_t>(CeilDiv(tile.y1, tc.yr));
        const int levels = tc.coding.levels;
        tile.maxLevels = std::max(tile.maxLevels, levels);
        // Every band needs its step value (scalar derived quantisation derives them from one).
        const size_t bands = size_t(3) * levels + 1;
        if ((tc.quantisation.style & 0x1F) != 1 && tc.quantisation.values.size() < bands)
            return false;
        tc.samples.assign(size_t(tc.Width()) * tc.Height(), 0);
        if (!Charge((levels + 1) * sizeof(JpxResolutionLevel) + bands * sizeof(JpxSubband)))
            return false;
        tc.levels.resize(levels + 1);
        for (int r = 0; r <= levels; ++r) {
            JpxResolutionLevel& res = tc.levels[r];
            // Level 0 is the smallest and the last level has full size. With 5 levels, a component
            // 640 wide is 640 / 32 = 20 wide at r = 0.
            const int64_t scale = int64_t(1) << (levels - r);
            res.x0 = static_cast<int32_t>(CeilDiv(tc.x0, scale));
            res.y0 = static_cast<int32_t>(CeilDiv(tc.y0, scale));
            res.x1 = static_cast<int32_t>(CeilDiv(tc.x1, scale));
            res.y1 = static_cast<int32_t>(CeilDiv(tc.y1, scale));
            // The level is cut into precincts of 2^ppx x 2^ppy; code-blocks never span two.
            const uint8_t precinct = size_t(r) < tc.coding.precincts.size() ? tc.coding.precincts[r] : 0xFF;
            const int ppx = precinct & 0xF, ppy = precinct >> 4;
            // Above level 0 a precinct covers half its size in each band, so a zero exponent would
            // become -1 below.
            if (r > 0 && (ppx == 0 || ppy == 0))
                return false;
            const int64_t pw = int64_t(1) << ppx, ph = int64_t(1) << ppy;
            // The precinct grid is anchored at coordinate 0, not at the level's corner, so the
            // first and last precincts may be partial. A level from 100 to 300 with pw = 128
            // touches columns 0, 1 and 2.
            const int64_t px0 = res.x0 / pw, py0 = res.y0 / ph;
            if (!res.Empty()) {
                res.precinctsAcross = static_cast<uint32_t>(CeilDiv(res.x1, pw) - px0);
                res.precinctsDown = static_cast<uint32_t>(CeilDiv(res.y1, ph) - py0);
            }
            const uint64_t precinctCount = uint64_t(res.precinctsAcross) * res.precinctsDown;
            if (!Charge(precinctCount * (sizeof(JpxPrecinctBlocks) * 4 + 16)))
                return false;
            const int64_t gridScale = int64_t(1) << (levels - r);
            // Each origin is scaled back to the image grid, y before x, for the position-based
            // orders in OrderPackets. With 5 levels, pw = 128 and xr = 2, precinct columns at r =
            // 0 lie 128 * 32 * 2 = 8192 apart. A precinct that begins before the tile counts from
            // the tile's edge.
            for (uint32_t py = 0; py < res.precinctsDown; ++py)
                for (uint32_t px = 0; px < res.precinctsAcross; ++px)
                    res.precinctOrigins.emplace_back(
                        std::max<int64_t>(tile.y0, (py0 + py) * ph * gridScale * tc.yr),
                        std::max<int64_t>(tile.x0, (px0 + px) * pw * gridScale * tc.xr));
            // A code-block cannot be larger than its precinct's share of the band: xcb = 6 with
            // ppx = 6 above level 0 shrinks to 5, blocks 32 wide.
            const int xcb = std::min<int>(tc.coding.xcb, r > 0 ? ppx - 1 : ppx);
            const int ycb = std::min<int>(tc.coding.ycb, r > 0 ? ppy - 1 : ppy);
            const int bandPpx = r > 0 ? ppx - 1 : ppx, bandPpy = r > 0 ? ppy - 1 : ppy;
            // The number of halvings between component and band. With 5 levels, r = 0 and r = 1
            // both use 5, and r = 5 uses 1.
            const int k = r == 0 ? levels : levels - r + 1;
            const int64_t bandScale = int64_t(1) << k;
            const int64_t half = r == 0 ? 0 : bandScale / 2;
            const int first = r == 0 ? 0 : 1, last = r == 0 ? 0 : 3;
            for (int o = first; o <= last; ++o) {
                JpxSubband band;
                band.orientation = o;
                // Bit 0 of the orientation means horizontally high-pass and bit 1 vertically. Such
                // bands take the odd positions, hence the offset: 5 samples at scale 2 split into
                // CeilDiv(5, 2) = 3 low and CeilDiv(4, 2) = 2 high.
                const int64_t xo = (o & 1) ? half : 0, yo = (o & 2) ? half : 0;
                band.x0 = static_cast<int32_t>(CeilDiv(tc.x0 - xo, bandScale));
                band.y0 = static_cast<int32_t>(CeilDiv(tc.y0 - yo, bandScale));
                band.x1 = static_cast<int32_t>(CeilDiv(tc.x1 - xo, bandScale));
                band.y1 = static_cast<int32_t>(CeilDiv(tc.y1 - yo, bandScale));
                if (band.x0 < band.x1 && band.y0 < band.y1) {
                    const int32_t cw = 1 << xcb, ch = 1 << ycb;
                    // Blocks also lie on a grid anchored at 0. A band from 40 to 100 with cw = 32
                    // starts in grid column 1 and has 99 / 32 - 1 + 1 = 3 blocks across.
                    const int32_t bx0 = band.x0 / cw, by0 = band.y0 / ch;
                    band.blocksAcross = static_cast<uint32_t>((band.x1 - 1) / cw - bx0 + 1);
                    band.blocksDown = static_cast<uint32_t>((band.y1 - 1) / ch - by0 + 1);
                    const uint64_t count = uint64_t(band.blocksAcross) * band.blocksDown;
                    // Each block with its share of both tag trees.
                    if (!Charge(count * (sizeof(JpxCodeBlock) + 24)))
                        return false;
                    band.precincts.resize(precinctCount);
                    const int64_t bpw = int64_t(1) << bandPpx, bph = int64_t(1) << bandPpy;
                    for (uint32_t py = 0; py < res.precinctsDown; ++py)
                        for (uint32_t px = 0; px < res.precinctsAcross; ++px) {
                            JpxPrecinctBlocks& part = band.precincts[size_t(py) * res.precinctsAcross + px];
                            const int64_t sx = std::max<int64_t>((px0 + px) * bpw, band.x0);
                            const int64_t ex = std::min<int64_t>((px0 + px + 1) * bpw, band.x1);
                            const int64_t sy = std::max<int64_t>((py0 + py) * bph, band.y0);
                            const int64_t ey = std::min<int64_t>((py0 + py + 1) * bph, band.y1);
                            // A precinct of the level may hold no samples of this band. Its entry
                            // stays in place without blocks, so precinct numbers mean the same in
                            // every band.
                            if (sx >= ex || sy >= ey)
                                continue;
                            // Finds the precinct's blocks inside the band's single row-by-row
                            // array. With bx0 = 0 and cw = 32, samples 64 to 100 start at block 2
                            // and take CeilDiv(100, 32) - 2 = 2 across.
                            part.i0 = static_cast<uint32_t>(sx / cw - bx0);
                            part.j0 = static_cast<uint32_t>(sy / ch - by0);
                            part.across = static_cast<uint32_t>(CeilDiv(ex, cw) - sx / cw);
                            part.down = static_cast<uint32_t>(CeilDiv(ey, ch) - sy / ch);
                            if (part.i0 + part.across > band.blocksAcross || part.j0 + part.down > band.blocksDown)
                                return false;
                            part.inclusion.Init(part.across, part.down);
                            part.zeroBitPlanes.Init(part.across, part.down);
                        }
                    band.blocks.resize(count);
                    for (uint32_t j = 0; j < band.blocksDown; ++j)
                        for (uint32_t i = 0; i < band.blocksAcross; ++i) {
                            JpxCodeBlock& block = band.blocks[size_t(j) * band.blocksAcross + i];
                            // Grid cells are clipped to the band, so edge blocks can be smaller
                            // than cw by ch.
                            block.x0 = std::max(band.x0, int32_t((bx0 + int32_t(i)) * cw));
                            block.y0 = std::max(band.y0, int32_t((by0 + int32_t(j)) * ch));
                            block.x1 = std::min(band.x1, int32_t((bx0 + int32_t(i) + 1) * cw));
                            block.y1 = std::min(band.y1, int32_t((by0 + int32_t(j) + 1) * ch));
                        }
                }
                // Bands without samples are added too, so a band's place in the list always
                // follows from its orientation.
                res.bands.push_back(std::move(band));
            }
        }
    }
    // Comes last because the order depends on the precinct counts and origins filled in above.
    if (!OrderPackets(tile))
        return false;
    tile.packetSteps = 0;
    tile.setUp = true;
    return true;
}

// Lists every packet of the tile, one per component, level, precinct and layer, and sorts them
// into the order in which the stream carries them. One sort key per packet takes the place of
// separate nested loops for the five progressions.
bool JpxDecoder::OrderPackets(JpxTile& tile)
{
    struct Keyed {
        std::array<int64_t, 5> key;
        JpxTile::Packet packet;
    };
    std::vector<Keyed> keyed;
    for (uint32_t c = 0; c < tile.components.size(); ++c) {
        const JpxTileComponent& tc = tile.components[c];
        for (uint32_t r = 0; r < tc.levels.size(); ++r) {
            const JpxResolutionLevel& res = tc.levels[r];
            const uint32_t precincts = res.precinctsAcross * res.precinctsDown;
            if (!Charge(uint64_t(precincts) * tile.layers * sizeof(Keyed)))
                return false;
            for (uint32_t p = 0; p < precincts; ++p) {
                const auto [y, x] = res.precinctOrigins[p];
                for (uint32_t l = 0; l < tile.layers; ++l) {
                    std::array<int64_t, 5> key{};
                    // Keys compare from left to right, so the first slot is the outermost loop:
                    // progression 0 puts all of layer 0 before layer 1. Orders 2 to 4 use the
                    // precinct's origin in place of its number, which interleaves components and
                    // levels of different scale. ReadCod admits nothing above 4, so the default is
                    // 4.
                    switch (tile.progression) {
                    case 0: key = {l, r, c, p, 0}; break;
                    case 1: key = {r, l, c, p, 0}; break;
                    case 2: key = {r, y, x, c, l}; break;
                    case 3: key = {y, x, c, r, l}; break;
                    default: key = {c, y, x, r, l}; break;
                    }
                    keyed.push_back({key, {c, r, l, p}});
                }
            }
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    tile.packets.clear();
    tile.packets.reserve(keyed.size());
    for (const Keyed& k : keyed)
        tile.packets.push_back(k.packet);
    return true;
}

// Writes pixels row by row with their components interleaved, each at its own precision. Bits run
// on from pixel to pixel and row to row; only the final byte is padded. The result is empty when
// it would exceed the output limit.
std::vector<uint8_t> JpxDecoder::ProduceOutput()
{
    const JpxImage& im = image_;
    uint64_t bitsPerPixel = 0;
    for (uint32_t c = 0; c < im.csiz; ++c)
        bitsPerPixel += (im.ssiz[c] & 0x7F) + 1;
    const uint64_t width = im.xsiz - im.xosiz, height = im.ysiz - im.yosiz;
    // Width times height can nearly fill 64 bits, and thousands of components multiply that again,
    // so the product needs 128 bits to give a true size for the limit test.
    const unsigned __int128 bits = (unsigned __int128)(width * height) * bitsPerPixel;
    const unsigned __int128 bytes = (bits + 7) / 8;
    if (bytes > outputLimit_ || bytes == 0)
        return {};
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(bytes));
    uint64_t buffer = 0;
    int count = 0;
    for (uint32_t y = im.yosiz; y < im.ysiz; ++y) {
        // Cannot go below zero, as ReadSiz requires the tile grid to start no later than the
        // image.
        const uint32_t q = (y - im.ytosiz) / im.ytsiz;
        for (uint32_t x = im.xosiz; x < im.xsiz; ++x) {
            const uint32_t p = (x - im.xtosiz) / im.xtsiz;
            const JpxTile& tile = im.tiles[size_t(q) * im.tilesAcross + p];
            for (uint32_t c = 0; c < im.csiz; ++c) {
                const int precision = (im.ssiz[c] & 0x7F) + 1;
                uint32_t value = 0;
                if (tile.setUp) {
                    const JpxTileComponent& tc = tile.components[c];
                    if (tc.Width() > 0 && tc.Height() > 0) {
                        // Subsampled components can map the tile's last column past their own.
                        int64_t col = std::clamp<int64_t>(CeilDiv(x, tc.xr) - tc.x0, 0, tc.Width() - 1);
                        // The image is walked on the full grid, so subsampled values repeat. With
                        // yr = 2 and a tile covering rows 0 to 3, the component has 2 rows; y = 3
                        // gives CeilDiv(3, 2) = 2, clamped to row 1.
                        int64_t row = std::clamp<int64_t>(CeilDiv(y, tc.yr) - tc.y0, 0, tc.Height() - 1);
                        value = static_cast<uint32_t>(tc.samples[size_t(row) * tc.Width() + size_t(col)]);
                    }
                }
                // The mask keeps the low bits, so a signed -1 at 8 bits is written as 0xFF. At
                // most 7 bits wait in the buffer and at most 31 are added, well within 64.
                buffer = (buffer << precision) | (value & ((uint64_t(1) << precision) - 1));
                count += precision;
                while (count >= 8) {
                    count -= 8;
                    out.push_back(static_cast<uint8_t>(buffer >> count));
                }
                buffer &= (uint64_t(1) << count) - 1;
            }
        }
    }
    // Leftover bits go to the top of the last byte, with zeros below: 3 bits are shifted up by 5.
    if (count > 0)
        out.push_back(static_cast<uint8_t>(buffer << (8 - count)));
    return out;
}

// Reads component count and precision from the SIZ segment without decoding. It fails when no
// codestream start is found, when the segment is cut short or when the precisions differ, and then
// leaves both outputs unwritten.
bool JpxSampleLayout(std::span<const uint8_t> data, int* components, int* precision)
{
    // The codestream starts with SOC and then SIZ; in a JP2 file it sits inside a box.
    for (size_t at = 0; at + 4 <= data.size(); ++at) {
        // Searching for SOC directly followed by SIZ avoids parsing boxes; the first match decides
        // the result.
        if (data[at] != 0xFF || data[at + 1] != 0x4F || data[at + 2] != 0xFF || data[at + 3] != 0x51)
            continue;
        const size_t siz = at + 4;
        auto u16 = [&](size_t p) { return static_cast<uint32_t>(data[p] << 8 | data[p + 1]); };
        if (siz + 38 > data.size())
            return false;
        // Offsets count from the SIZ length field: 2 bytes of length, 2 of capabilities and 8
        // sizes of 4 bytes put the count at 36. From 38 on, each component has 3 bytes, the first
        // being its depth.
        const uint32_t count = u16(siz + 36);
        if (count == 0 || siz + 38 + size_t(count) * 3 > data.size())
            return false;
        const int first = (data[siz + 38] & 0x7F) + 1;
        for (uint32_t c = 1; c < count; ++c)
            if ((data[siz + 38 + c * 3] & 0x7F) + 1 != first)
                return false;
        *components = static_cast<int>(count);
        *precision = first;
        return true;
    }
    return false;
}
