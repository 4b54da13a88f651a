// Packets, code-block coding passes and the reconstruction of a tile.
#include "htmlengine/reader/jpx/JpxDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// DecodeCodeBlock keeps these four bits per coefficient. kVisited lasts for one bit-plane and is
// cleared after the clean-up pass, the others stay for the whole block. InverseTransform reads
// kNegative afterwards for the sign.
constexpr uint8_t kSignificant = 1, kNegative = 2, kVisited = 4, kRefined = 8;
// Coefficients of the 9/7 path are fixed-point numbers with this many fraction bits.
// InverseTransform adds them to its shift and InverseComponentTransform rounds them off, so both
// must use the same constant.
constexpr int kFractionBits = 16;
// Enough passes for every bit-plane a 32-bit magnitude can hold; later ones add nothing.
constexpr int32_t kMaxPasses = 3 * 37 + 1;

// Clamps instead of wrapping, so an out-of-range coefficient stays at the int32 limit of its own
// sign.
int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Maps the counts of significant horizontal (0-2), vertical (0-2) and diagonal (0-4) neighbours to
// a context from 0 to 8. The result is 0 exactly when all three counts are 0, and the significance
// pass and the run mode of the clean-up pass rely on that.
int SignificanceContext(int orientation, int h, int v, int d)
{
    // In the HH band the diagonal count decides first and the horizontal and vertical ones are
    // pooled: d = 1 with h = 1 and v = 1 gives hv = 2 and context 5.
    if (orientation == 3) {
        const int hv = h + v;
        if (d >= 3) return 8;
        if (d == 2) return hv >= 1 ? 7 : 6;
        if (d == 1) return hv >= 2 ? 5 : hv == 1 ? 4 : 3;
        return hv >= 2 ? 2 : hv;
    }
    // The HL band uses the same table as LL and LH with the two directions exchanged, so h = 0, v
    // = 2 there gives 8 rather than 4.
    if (orientation == 1)
        std::swap(h, v);
    if (h == 2) return 8;
    if (h == 1) return v >= 1 ? 7 : d >= 1 ? 6 : 5;
    if (v == 2) return 4;
    if (v == 1) return 3;
    return d >= 2 ? 2 : d;
}

} // namespace

// ReadPacket uses this to split the lengths in a packet header and DecodeCodeBlock to know when to
// restart its reader, so the two agree on where segments lie.
int32_t JpxSegmentEnd(int32_t pass, uint8_t blockStyle)
{
    if (blockStyle & 0x04)
        return pass + 1;
    // Without termination or bypass the whole block is one codeword segment, which no pass number
    // ever closes.
    if (!(blockStyle & 0x01))
        return INT32_MAX;
    if (pass < 10)
        return 10;
    // From pass 10 on the kinds repeat in threes. Pass 10 gives 9 % 3 = 0 and ends at 12, so 10
    // and 11 share a raw segment; pass 11 also gives 12; pass 12 is a clean-up pass and ends at
    // 13.
    return (pass - 1) % 3 == 0 ? pass + 2 : pass + 1;
}

// Walks from the root to the leaf, reading only the bits that earlier calls have not already
// settled. A node's value is no smaller than its parent's, so the bound reached in the parent is
// where the child starts. On a failed read ok becomes false and the result is false too; ok is not
// set to true here, so the caller must do that first.
template <typename ReadBit>
bool JpxTagTree::Decode(uint32_t x, uint32_t y, int32_t threshold, ReadBit&& readBit, bool& ok)
{
    const size_t depth = levels_.size();
    Node* path[64];
    // Level 0 holds the leaves and each level above halves both coordinates, so the ancestor of
    // leaf (5, 2) on level 1 is node (2, 1).
    for (size_t l = 0; l < depth && l < 64; ++l)
        path[l] = &levels_[l][size_t(y >> l) * widths_[l] + (x >> l)];
    int32_t low = 0;
    for (size_t l = depth; l-- > 0;) {
        Node& node = *path[l];
        if (low > node.low)
            node.low = low;
        else
            low = node.low;
        // A 0 bit raises the lower bound by one, a 1 bit fixes the value at the bound. With
        // threshold 3 the bits 0, 0, 1 move low to 2 and set value to 2, so the leaf is below 3;
        // the bits 0, 0, 0 stop at low = 3 with the value still open.
        while (low < threshold && low < node.value) {
            int bit = readBit();
            if (bit < 0) {
                ok = false;
                return false;
            }
            if (bit)
                node.value = low;
            else
                ++low;
        }
        // Keeping the bound lets a later call with a higher threshold, or for a sibling leaf,
        // continue here without reading these bits again.
        node.low = low;
    }
    return path[0]->value < threshold;
}

// Returns 0 or 1, or -1 at the end of the input. Bytes are fetched one at a time as needed, so
// after the header input_.position is just past the last byte used.
int JpxDecoder::ReadPacketBit()
{
    if (bitCount_ == 0) {
        int byte = input_.NextInputByte();
        if (byte < 0) {
            packetReadFailed_ = true;
            return -1;
        }
        bitBuffer_ = static_cast<uint32_t>(byte);
        // After 0xFF the encoder stuffed a 0 bit at the top of the next byte.
        bitCount_ = lastByteFF_ ? 7 : 8;
        lastByteFF_ = byte == 0xFF;
    }
    --bitCount_;
    return (bitBuffer_ >> bitCount_) & 1;
}

// Reads n bits, most significant first; n = 0 gives 0. The callers keep n at 32 or less, which is
// all that out can hold.
bool JpxDecoder::ReadPacketBits(int n, uint32_t& out)
{
    out = 0;
    for (int i = 0; i < n; ++i) {
        int bit = ReadPacketBit();
        if (bit < 0)
            return false;
        out = (out << 1) | uint32_t(bit);
    }
    return true;
}

// Drops the unused bits of the current byte, because the code-block data after the header starts
// on a byte boundary.
void JpxDecoder::AlignPacketHeader()
{
    bitCount_ = 0;
    // A header ending on 0xFF is followed by the stuffed byte.
    if (lastByteFF_ && input_.NextInputByte() < 0)
        packetReadFailed_ = true;
    lastByteFF_ = false;
}

// Reads packets until the tile-part's bytes are used up or the tile has no more packets. The
// cursor lives in the tile, so its next tile-part resumes at the following packet. ReadPacket
// lowers remaining by the bytes of each packet.
bool JpxDecoder::ReadTilePartData(JpxTile& tile, int64_t remaining)
{
    while (remaining > 0) {
        // A tile holds one packet per position; data past the last one is not read.
        if (tile.packetSteps >= tile.packets.size())
            break;
        // The budget is shared by the whole decode and is also charged for packets of empty
        // resolution levels, which consume no input. It bounds the work that a small file with a
        // huge number of packet positions can cause.
        if (stepBudget_ == 0)
            return false;
        --stepBudget_;
        const JpxTile::Packet& packet = tile.packets[tile.packetSteps++];
        JpxTileComponent& tc = tile.components[packet.component];
        JpxResolutionLevel& level = tc.levels[packet.resolution];
        if (!level.Empty() && !ReadPacket(tile, tc, level, packet.layer, packet.precinct, remaining))
            return false;
    }
    return true;
}

// Works in two stages, as the packet is laid out: first the header for all bands, noting passes
// and lengths in each block, then the data of the included blocks in the same order. The
// contribution fields and pieces of a block only carry values from the first stage to the second.
bool JpxDecoder::ReadPacket(JpxTile& tile, JpxTileComponent& component, JpxResolutionLevel& level, uint32_t layer,
                            uint32_t precinct, int64_t& remaining)
{
    (void)tile;
    // Each header starts on a fresh byte, so bits or a stuffing state left by the previous packet
    // must not carry over.
    bitCount_ = 0;
    lastByteFF_ = false;
    packetReadFailed_ = false;
    const uint32_t start = input_.position;
    // Start-of-packet and end-of-header markers, when the coding style announces them, are stepped over.
    auto skipMarker = [this](uint8_t code, uint32_t size) {
        // The length test comes first so that both marker bytes can be read. If the marker is
        // absent, nothing is skipped and reading goes on at the same position.
        if (uint64_t(input_.position) + size <= input_.length && input_.data[input_.position] == 0xFF &&
            input_.data[input_.position + 1] == code)
            input_.position += size;
    };
    if (component.coding.style & 2)
        skipMarker(0x91, 6);
    auto readBit = [this] { return ReadPacketBit(); };
    // A 0 here is an empty packet: no block contributes, but the header is still aligned and its
    // end marker stepped over.
    int present = ReadPacketBit();
    if (present < 0)
        return false;
    // The data stage visits all blocks of the level, not just this precinct's, so marks left by an
    // earlier packet must go, or their old lengths would be consumed again.
    for (JpxSubband& band : level.bands)
        for (JpxCodeBlock& block : band.blocks)
            block.included = false;
    if (present) {
        for (JpxSubband& band : level.bands) {
            if (precinct >= band.precincts.size())
                continue;
            JpxPrecinctBlocks& part = band.precincts[precinct];
            for (uint32_t j = 0; j < part.down; ++j) {
                for (uint32_t i = 0; i < part.across; ++i) {
                    JpxCodeBlock& block = band.blocks[size_t(part.j0 + j) * band.blocksAcross + part.i0 + i];
                    bool ok = true;
                    bool included;
                    // A block that has contributed before spends one plain bit per layer. Until
                    // then the tag tree codes the first layer that includes it, and asking with
                    // layer + 1 tells whether that layer has been reached.
                    if (block.seen) {
                        int bit = ReadPacketBit();
                        if (bit < 0)
                            return false;
                        included = bit;
                    } else {
                        included = part.inclusion.Decode(i, j, int32_t(layer) + 1, readBit, ok);
                        if (!ok)
                            return false;
                        if (included) {
                            int32_t threshold = 1;
                            // Raises the threshold until the value lies below it, so the value is
                            // threshold - 1: a value of 2 fails at 1 and 2 and succeeds at 3.
                            // Decode also returns false on a read error, hence the test of ok
                            // inside the loop; counts above 64 are refused.
                            while (!part.zeroBitPlanes.Decode(i, j, threshold, readBit, ok)) {
                                if (!ok || threshold > 64)
                                    return false;
                                ++threshold;
                            }
                            block.zeroBitPlanes = threshold - 1;
                        }
                    }
                    if (!included)
                        continue;
                    // The pass count has a variable-length code: 0 is 1, 10 is 2, 11 plus two bits
                    // is 3 to 5, then five more bits give 6 to 36 and seven more 37 to 164. The
                    // highest value of each field is the escape to the next, so 1111 00010 means 6
                    // + 2 = 8 passes.
                    uint32_t passes = 0, bits = 0;
                    if (!ReadPacketBits(1, bits))
                        return false;
                    if (!bits) {
                        passes = 1;
                    } else if (!ReadPacketBits(1, bits)) {
                        return false;
                    } else if (!bits) {
                        passes = 2;
                    } else if (!ReadPacketBits(2, bits)) {
                        return false;
                    } else if (bits < 3) {
                        passes = 3 + bits;
                    } else if (!ReadPacketBits(5, bits)) {
                        return false;
                    } else if (bits < 31) {
                        passes = 6 + bits;
                    } else if (!ReadPacketBits(7, bits)) {
                        return false;
                    } else {
                        passes = 37 + bits;
                    }
                    // Each 1 bit widens the block's length field by one. The width persists into
                    // later layers and does not shrink; beyond 32 bits a length would not fit its
                    // variable.
                    for (;;) {
                        int bit = ReadPacketBit();
                        if (bit < 0)
                            return false;
                        if (!bit)
                            break;
                        if (++block.lblock > 32)
                            return false;
                    }
                    // One length per codeword segment the passes fall in.
                    block.pieces.clear();
                    uint64_t total = 0;
                    // With bypass, a block at pass 9 that receives 4 passes is cut at 10, 12 and
                    // 13, so three lengths follow, for 1, 2 and 1 passes.
                    for (int32_t pass = block.passes, left = int32_t(passes); left > 0;) {
                        const int32_t end = std::min(JpxSegmentEnd(pass, component.coding.blockStyle), pass + left);
                        int lengthBits = block.lblock;
                        // Adds the whole part of log2 of the piece's pass count: 5 passes with
                        // lblock 3 are halved twice (5, 2, 1), giving a 5-bit length.
                        for (int32_t p = end - pass; p > 1; p >>= 1)
                            ++lengthBits;
                        if (lengthBits > 32 || !ReadPacketBits(lengthBits, bits))
                            return false;
                        block.pieces.push_back({end, bits});
                        total += bits;
                        left -= end - pass;
                        pass = end;
                    }
                    // Each piece fits 32 bits but their sum may not, and contributionLength is 32
                    // bits wide.
                    if (total > UINT32_MAX)
                        return false;
                    block.included = true;
                    block.contributionPasses = static_cast<int32_t>(passes);
                    block.contributionLength = static_cast<uint32_t>(total);
                }
            }
        }
    }
    AlignPacketHeader();
    if (packetReadFailed_)
        return false;
    if (component.coding.style & 4)
        skipMarker(0x92, 2);
    remaining -= int64_t(input_.position) - start;
    for (JpxSubband& band : level.bands) {
        for (JpxCodeBlock& block : band.blocks) {
            if (!block.included)
                continue;
            // Data cut short by the end of the input is not an error: the bytes that exist are
            // appended and the block is decoded from them.
            const uint32_t available = input_.position < input_.length ? input_.length - input_.position : 0;
            const uint32_t take = std::min(available, block.contributionLength);
            block.data.insert(block.data.end(), input_.data + input_.position, input_.data + input_.position + take);
            input_.position += take;
            // A piece that starts where a segment ended opens a new one; else it goes on the last.
            int32_t firstPass = block.passes;
            for (const JpxCodeBlock::Segment& piece : block.pieces) {
                // Testing for an empty list first covers a block's first pass, which has no
                // predecessor. In the plain style JpxSegmentEnd gives INT32_MAX, so the pieces of
                // later layers all extend the first segment.
                if (block.segments.empty() || JpxSegmentEnd(firstPass - 1, component.coding.blockStyle) == firstPass)
                    block.segments.push_back(piece);
                else
                    block.segments.back().passEnd = piece.passEnd, block.segments.back().length += piece.length;
                firstPass = piece.passEnd;
            }
            remaining -= block.contributionLength;
            block.passes = std::min(kMaxPasses, block.passes + block.contributionPasses);
            // Set after the header is finished, so the inclusion tag tree serves the first
            // contribution and the single bit serves those in later packets.
            block.seen = true;
        }
    }
    return true;
}

// Replays the block's coding passes and leaves the result in members: magnitude_ holds the bits
// decoded, bitCountOf_ how many there are per coefficient, and flags_ the signs. The next call
// overwrites them, so InverseTransform must use them at once.
void JpxDecoder::DecodeCodeBlock(const JpxTileComponent& component, const JpxSubband& band, const JpxCodeBlock& block,
                                 int resolution)
{
    (void)resolution;
    const int w = block.x1 - block.x0, h = block.y1 - block.y0;
    // flags_ and neighbours_ have a border of one cell on each side, so looking at or marking a
    // neighbour of an edge coefficient needs no bounds check.
    const int stride = w + 2;
    magnitude_.assign(size_t(w) * h, 0);
    bitCountOf_.assign(size_t(w) * h, 0);
    flags_.assign(size_t(stride) * (h + 2), 0);
    if (block.passes == 0)
        return;
    const uint8_t style = component.coding.blockStyle;
    // Each codeword segment is read by itself: arithmetic ones by a restarted decoder (the
    // contexts go on), raw ones bit by bit, a bit stuffed after every 0xFF byte.
    ImageDecodeInput source;
    std::optional<MqDecoder> mq;
    bool raw = false;
    const uint8_t* rawData = nullptr;
    uint32_t rawLength = 0, rawPosition = 0, rawByte = 0;
    int rawBits = 0;
    // Finds the first segment that ends after this pass, adding up the lengths before it. A block
    // without a segment list is read as a single piece.
    auto startSegment = [&](int pass) {
        size_t offset = 0, length = block.data.size();
        if (!block.segments.empty()) {
            length = 0;
            for (const JpxCodeBlock::Segment& segment : block.segments) {
                if (segment.passEnd > pass) {
                    length = segment.length;
                    break;
                }
                offset += segment.length;
            }
        }
        // The segments record the lengths announced in the headers, which exceed the stored bytes
        // when the input ended early, so both values are cut to what is there.
        offset = std::min(offset, block.data.size());
        length = std::min(length, block.data.size() - offset);
        raw = JpxRawPass(pass, style);
        if (raw) {
            rawData = block.data.data() + offset;
            rawLength = static_cast<uint32_t>(length);
            rawPosition = 0;
            rawBits = 0;
            rawByte = 0;
            return;
        }
        source.Set(block.data.data() + offset, static_cast<uint32_t>(length));
        mq.emplace(source, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
        mq->Start();
    };
    // Past the end of the segment this supplies 0xFF bytes, so a short segment yields 1 bits
    // instead of a read outside the data.
    auto rawBit = [&] {
        if (rawBits == 0) {
            const bool stuffed = rawByte == 0xFF;
            rawByte = rawPosition < rawLength ? rawData[rawPosition++] : 0xFF;
            rawBits = stuffed ? 7 : 8;
        }
        --rawBits;
        return int((rawByte >> rawBits) & 1);
    };
    MqContexts contexts(19);
    // Contexts 0 to 8 code significance, 9 to 13 signs, 14 to 16 refinement, 17 the run test and
    // 18 evenly spread bits. Three of them start from non-zero states, as JPEG 2000 prescribes.
    auto resetContexts = [&] {
        std::fill(contexts.states.begin(), contexts.states.end(), 0);
        contexts.states[0] = 4 << 1;
        contexts.states[17] = 3 << 1;
        contexts.states[18] = 46 << 1;
    };
    resetContexts();
    auto decodeBit = [&](uint32_t cx) { return raw ? rawBit() : mq->DecodeBit(contexts, cx); };

    // Each coefficient keeps a mask of its significant neighbours, so a context is one lookup.
    static const auto kContexts = [] {
        std::array<std::array<uint8_t, 256>, 4> table{};
        for (int o = 0; o < 4; ++o)
            for (int m = 0; m < 256; ++m) {
                const int hsum = (m & 1) + ((m >> 1) & 1), vsum = ((m >> 2) & 1) + ((m >> 3) & 1);
                const int dsum = ((m >> 4) & 1) + ((m >> 5) & 1) + ((m >> 6) & 1) + ((m >> 7) & 1);
                table[o][m] = static_cast<uint8_t>(SignificanceContext(o, hsum, vsum, dsum));
            }
        return table;
    }();
    const auto& contextOf = kContexts[band.orientation & 3];
    neighbours_.assign(flags_.size(), 0);
    auto flagAt = [&](int x, int y) -> uint8_t& { return flags_[size_t(y + 1) * stride + (x + 1)]; };
    // Vertically causal contexts: the last row of a stripe does not look at the next stripe.
    const bool causal = component.coding.blockStyle & 0x08;
    auto neighbourMask = [&](int x, int y) {
        const uint8_t mask = neighbours_[size_t(y + 1) * stride + (x + 1)];
        // 0xC8 is 8 + 64 + 128, the bits for the south, south-west and south-east neighbours,
        // which belong to the next stripe when y is the last of its four rows.
        return causal && (y & 3) == 3 ? uint8_t(mask & ~0xC8) : mask;
    };
    auto significanceContext = [&](int x, int y) { return int(contextOf[neighbourMask(x, y)]); };
    auto contribution = [](uint8_t f) { return (f & kSignificant) ? ((f & kNegative) ? -1 : 1) : 0; };
    // Predicts the sign from the significant neighbours: each direction sums to -1, 0 or 1, and
    // mirrored cases share a context with the answer flipped. West negative and the rest
    // insignificant gives hc = -1, vc = 0, context 12 and a flip, so a decoded 0 means negative. A
    // raw bit is the sign itself, without prediction.
    auto decodeSign = [&](int x, int y) {
        const uint8_t* f = &flagAt(x, y);
        const int hc = std::clamp(contribution(f[-1]) + contribution(f[1]), -1, 1);
        const int south = causal && (y & 3) == 3 ? 0 : contribution(f[stride]);
        const int vc = std::clamp(contribution(f[-stride]) + south, -1, 1);
        static constexpr int kContext[3][3] = {{13, 12, 11}, {10, 9, 10}, {11, 12, 13}};
        const int cx = kContext[hc + 1][vc + 1];
        const int xorBit = (hc < 0 || (hc == 0 && vc < 0)) ? 1 : 0;
        return raw ? rawBit() : mq->DecodeBit(contexts, uint32_t(cx)) ^ xorBit;
    };
    // Bits arrive from the most significant plane down. The count is kept per coefficient because
    // the last pass may end in mid-plane, leaving some coefficients one bit ahead of others.
    auto addBit = [&](int x, int y, int bit) {
        const size_t i = size_t(y) * w + x;
        magnitude_[i] = (magnitude_[i] << 1) | uint32_t(bit);
        if (bitCountOf_[i] < 255)
            ++bitCountOf_[i];
    };
    // Must be called when a coefficient's first 1 bit is decoded, since its sign follows directly
    // in the stream. Marking the neighbours here changes the contexts of coefficients visited
    // later in the same pass.
    auto becomeSignificant = [&](int x, int y) {
        uint8_t& f = flagAt(x, y);
        f |= kSignificant;
        // Seen from each neighbour: west is bit 0, east 1, north 2, south 3, then the diagonals.
        uint8_t* n = &neighbours_[size_t(y + 1) * stride + (x + 1)];
        n[1] |= 1;
        n[-1] |= 2;
        n[stride] |= 4;
        n[-stride] |= 8;
        n[stride + 1] |= 16;
        n[stride - 1] |= 32;
        n[-stride + 1] |= 64;
        n[-stride - 1] |= 128;
        if (decodeSign(x, y))
            f |= kNegative;
    };

    for (int pass = 0; pass < block.passes; ++pass) {
        if (pass == 0 || JpxSegmentEnd(pass - 1, style) == pass)
            startSegment(pass);
        // The first bit-plane has just a clean-up pass, as nothing is significant yet; from pass 1
        // on each plane takes three passes in this order.
        const int kind = pass == 0 ? 2 : (pass - 1) % 3;  // 0 significance, 1 refinement, 2 clean-up
        // Coefficients are scanned in stripes of four rows, column by column. Contexts depend on
        // what was decoded before, so another order would misread the stream.
        for (int y0 = 0; y0 < h; y0 += 4) {
            const int y1 = std::min(h, y0 + 4);
            for (int x = 0; x < w; ++x) {
                int y = y0;
                // Run mode codes a whole column of a full stripe with one bit when all four
                // coefficients are undecided and have no significant neighbour. A last stripe of
                // fewer rows does not use it.
                if (kind == 2 && y1 - y0 == 4) {
                    bool run = true;
                    for (int yy = y0; yy < y1 && run; ++yy)
                        run = !(flagAt(x, yy) & (kSignificant | kVisited)) && significanceContext(x, yy) == 0;
                    if (run) {
                        if (!decodeBit(17)) {
                            for (int yy = y0; yy < y1; ++yy)
                                addBit(x, yy, 0);
                            continue;
                        }
                        // The two bits give the row of the first 1: bits 1 and 0 make r = 2, so
                        // rows 0 and 1 get a 0, row 2 gets a 1 and its sign, and the normal loop
                        // goes on at row 3.
                        int r = decodeBit(18) << 1;
                        r |= decodeBit(18);
                        for (int yy = y0; yy < y0 + r; ++yy)
                            addBit(x, yy, 0);
                        addBit(x, y0 + r, 1);
                        becomeSignificant(x, y0 + r);
                        y = y0 + r + 1;
                    }
                }
                for (; y < y1; ++y) {
                    uint8_t& f = flagAt(x, y);
                    if (kind == 0) {
                        if (f & kSignificant)
                            continue;
                        const int cx = significanceContext(x, y);
                        // Coefficients without significant neighbours are left to the clean-up
                        // pass. This test applies to raw passes too, where the context is not
                        // otherwise used.
                        if (cx == 0)
                            continue;
                        const int bit = decodeBit(uint32_t(cx));
                        addBit(x, y, bit);
                        // Set for a 0 bit as well. It keeps the refinement and clean-up passes
                        // from giving this coefficient a second bit in the same plane.
                        f |= kVisited;
                        if (bit)
                            becomeSignificant(x, y);
                    } else if (kind == 1) {
                        if (!(f & kSignificant) || (f & kVisited))
                            continue;
                        int cx = 16;
                        // The first refinement of a coefficient picks its context by whether it
                        // has significant neighbours; later ones all use 16.
                        if (!(f & kRefined))
                            cx = neighbourMask(x, y) ? 15 : 14;
                        addBit(x, y, decodeBit(uint32_t(cx)));
                        f |= kRefined;
                    } else {
                        if (f & (kSignificant | kVisited))
                            continue;
                        const int bit = decodeBit(uint32_t(significanceContext(x, y)));
                        addBit(x, y, bit);
                        if (bit)
                            becomeSignificant(x, y);
                    }
                }
            }
        }
        if (kind == 2) {
            // The clean-up pass closes the bit-plane, so the marks of visited coefficients must go
            // before the next significance pass.
            for (uint8_t& f : flags_)
                f &= uint8_t(~kVisited);
            // These four bits are part of the codeword and must be consumed for the next pass to
            // start at the right place. Their value is not used.
            if (component.coding.blockStyle & 0x20)
                for (int i = 0; i < 4; ++i)
                    decodeBit(18);  // segmentation symbol
        }
        if (component.coding.blockStyle & 0x02)
            resetContexts();
    }
}

// Rebuilds one row or column in place. The samples are interleaved in buffer, extended by
// mirroring at both ends, and then the lifting steps are undone. i0 and i1 are absolute positions,
// because their parity decides which samples are low-pass.
void JpxDecoder::InverseTransform1D(int32_t* line, int32_t i0, int32_t i1, bool reversible, int64_t* buffer)
{
    const int32_t n = i1 - i0;
    if (n <= 0)
        return;
    // A lone sample has no neighbour to lift from: at an even position it is the value itself, at
    // an odd one it is twice the value.
    if (n == 1) {
        if (i0 & 1)
            line[0] >>= 1;
        return;
    }
    constexpr int32_t E = 6;
    int64_t* x = buffer + E;
    // Low-pass samples sit at even absolute positions, high-pass ones at odd.
    const int32_t lowCount = (i1 + 1) / 2 - (i0 + 1) / 2;
    // For positions 3 to 7 there are two low-pass samples (4 and 6) and three high-pass ones (3, 5
    // and 7), so the low ones go to x[1] and x[3] and the high ones to x[0], x[2] and x[4].
    const int32_t firstLow = (i0 & 1) ? 1 : 0;
    for (int32_t k = 0; k < lowCount; ++k)
        x[firstLow + 2 * k] = line[k];
    for (int32_t k = 0; k < n - lowCount; ++k)
        x[(1 - firstLow) + 2 * k] = line[lowCount + k];
    const int32_t period = 2 * (n - 1);
    // Mirrors around the end samples without repeating them: with n = 4 the period is 6, index -1
    // maps to 1 and index 4 to 2. The period is even, so parity is kept. n = 1 would make the
    // period 0 and has returned above.
    auto reflect = [&](int32_t j) {
        int32_t m = ((j % period) + period) % period;
        return m >= n ? period - m : m;
    };
    for (int32_t j = -E; j < 0; ++j)
        x[j] = x[reflect(j)];
    for (int32_t j = n; j < n + E; ++j)
        x[j] = x[reflect(j)];
    auto even = [&](int32_t j) { return ((i0 + j) & 1) == 0; };
    if (reversible) {
        // The even samples must be restored first, because the odd ones are predicted from them.
        // Low 5 and high 2 at positions 0 and 1 give 5 - ((2 + 2 + 2) >> 2) = 4, then 2 + ((4 + 4)
        // >> 1) = 6.
        for (int32_t j = -E + 1; j < n + E - 1; ++j)
            if (even(j))
                x[j] -= (x[j - 1] + x[j + 1] + 2) >> 2;
        for (int32_t j = -E + 2; j < n + E - 2; ++j)
            if (!even(j))
                x[j] += (x[j - 1] + x[j + 1]) >> 1;
    } else {
        constexpr double K = 1.230174104914001, invK = 0.8128930661159609;
        constexpr double delta = 0.443506852043971, gamma = 0.882911075530934;
        constexpr double beta = -0.052980118572961, alpha = -1.586134342059924;
        auto truncate = [](double v) {
            // The limit lies just below 2^53, so the values are exact as doubles, and the sum of
            // two neighbours stays well inside int64.
            return static_cast<int64_t>(std::clamp(v, -9.0e15, 9.0e15));
        };
        for (int32_t j = -E; j < n + E; ++j)
            x[j] = truncate(double(x[j]) * (even(j) ? K : invK));
        const double steps[4] = {delta, gamma, beta, alpha};
        // Each step reads one neighbour on both sides, so the range that is still valid shrinks by
        // one per step. After four steps it still reaches past both ends of the line, which the
        // extension of six allows for.
        for (int s = 0; s < 4; ++s) {
            const bool onEven = (s % 2) == 0;
            for (int32_t j = -E + 1 + s; j < n + E - 1 - s; ++j)
                if (even(j) == onEven)
                    x[j] = truncate(double(x[j]) - steps[s] * double(x[j - 1] + x[j + 1]));
        }
    }
    for (int32_t j = 0; j < n; ++j)
        line[j] = Saturate(x[j]);
}

// Dequantises the blocks of each resolution level into tc.samples and merges them with the image
// built so far. The lower level sits in the top left corner, HL to its right, LH below and HH
// diagonally, so each round turns a larger corner into finished samples.
void JpxDecoder::InverseTransform(JpxTileComponent& tc)
{
    const int levels = tc.coding.levels;
    const bool reversible = tc.coding.transform == 1;
    const int guard = tc.quantisation.style >> 5;
    const int qstyle = tc.quantisation.style & 0x1F;
    const int32_t stride = tc.Width();
    if (stride <= 0 || tc.Height() <= 0)
        return;
    for (int r = 0; r <= levels; ++r) {
        const JpxResolutionLevel& res = tc.levels[r];
        const int32_t lowWidth = r == 0 ? 0 : tc.levels[r - 1].x1 - tc.levels[r - 1].x0;
        const int32_t lowHeight = r == 0 ? 0 : tc.levels[r - 1].y1 - tc.levels[r - 1].y0;
        for (const JpxSubband& band : res.bands) {
            const int b = band.orientation;
            // The quantisation values are ordered LL first, then HL, LH and HH per level: HL of
            // level 2 is 6 - 3 + 1 = 4. Style 1 carries one value for all bands.
            const size_t index = r == 0 ? 0 : size_t(3 * r - 3 + b);
            const uint16_t value = qstyle == 1 ? tc.quantisation.values[0] : tc.quantisation.values[index];
            int shift;
            uint32_t mu = 0;
            if (qstyle == 0) {
                // Without quantisation this is the number of magnitude bit-planes of the band:
                // guard bits plus exponent minus one.
                shift = guard + (value >> 3) - 1;
            } else {
                mu = value & 0x7FF;
                // The exponent appears both in the bit-plane count and, negated, in the step size,
                // so it cancels out and just the band's range is left: precision plus 0 for LL, 1
                // for HL and LH, 2 for HH. Two guard bits, precision 8 and HH give 2 - 1 + 8 + 2 =
                // 11.
                shift = guard - 1 + tc.precision + (b == 0 ? 0 : b == 3 ? 2 : 1);
            }
            if (!reversible)
                shift += kFractionBits;
            const int32_t offsetX = (b & 1) ? lowWidth : 0, offsetY = (b & 2) ? lowHeight : 0;
            for (const JpxCodeBlock& block : band.blocks) {
                if (block.passes == 0)
                    continue;
                DecodeCodeBlock(tc, band, block, r);
                const int w = block.x1 - block.x0, h = block.y1 - block.y0;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        const size_t i = size_t(y) * w + x;
                        const uint32_t m = magnitude_[i];
                        if (m == 0)
                            continue;
                        // The number of bit positions below the last decoded one. With shift 9, 3
                        // zero bit-planes and 4 decoded bits s is 2, so a magnitude of 10 stands
                        // for 40 to 43 and becomes 40 + 2 = 42.
                        const int s = shift - (block.zeroBitPlanes + bitCountOf_[i]);
                        int64_t v;
                        if (s > 0) {
                            // Midpoint of the interval the undecoded bit-planes leave open.
                            const int cs = std::min(s, 62);
                            const unsigned __int128 wide =
                                ((unsigned __int128)m << cs) + ((unsigned __int128)1 << (cs - 1));
                            // The cap leaves room for the multiplication by up to 4095 below; 128
                            // bits are needed because a 32-bit magnitude may be shifted by as much
                            // as 62.
                            v = wide > (unsigned __int128)INT64_MAX / 4096 ? INT64_MAX / 4096 : int64_t(wide);
                        } else {
                            // More bit-planes than the quantisation allows: the extra ones are dropped.
                            v = s == 0 ? int64_t(m) : int64_t(uint64_t(m) >> std::min(-s, 63));
                        }
                        // Without a quantisation step the coefficients are whole numbers, so the
                        // half added for the fraction bits is taken off again.
                        if (qstyle == 0 && !reversible)
                            v &= ~int64_t((1 << kFractionBits) - 1);
                        // Scales by 1 + mu / 2048 in integers: mu = 1024 turns 42 into 63.
                        if (qstyle != 0)
                            v = v * (2048 + int64_t(mu)) / 2048;
                        const bool negative = flags_[size_t(y + 1) * (w + 2) + x + 1] & kNegative;
                        const int32_t px = block.x0 - band.x0 + offsetX, py = block.y0 - band.y0 + offsetY;
                        if (px + x >= stride || py + y >= tc.Height())
                            continue;
                        tc.samples[size_t(py + y) * stride + px + x] = Saturate(negative ? -v : v);
                    }
                }
            }
        }
        // Level 0 has just the LL band, which is already the lowest-resolution image.
        if (r == 0)
            continue;
        // Interleave and lift this level: rows first, then columns.
        const int32_t rw = res.x1 - res.x0, rh = res.y1 - res.y0;
        std::vector<int32_t> column(size_t(std::max(rh, 1)));
        std::vector<int64_t> buffer(size_t(std::max(rw, rh)) + 16);
        // Rows come before columns, since the rounding in the 5/3 steps makes the result depend on
        // the order.
        for (int32_t y = 0; y < rh; ++y)
            InverseTransform1D(&tc.samples[size_t(y) * stride], res.x0, res.x1, reversible, buffer.data());
        // Columns are copied out and back because InverseTransform1D works on adjacent values.
        for (int32_t x = 0; x < rw; ++x) {
            for (int32_t y = 0; y < rh; ++y)
                column[y] = tc.samples[size_t(y) * stride + x];
            InverseTransform1D(column.data(), res.y0, res.y1, reversible, buffer.data());
            for (int32_t y = 0; y < rh; ++y)
                tc.samples[size_t(y) * stride + x] = column[y];
        }
    }
}

// Undoes the colour transform across the first three components if the tile uses one, then rounds,
// level-shifts and clamps every component. Returns false when the transform is set but there are
// fewer than three components or their sizes or subsampling differ, as the loops index all three
// alike.
bool JpxDecoder::InverseComponentTransform(JpxTile& tile)
{
    auto& comps = tile.components;
    if (tile.componentTransform == 1) {
        if (comps.size() < 3 || comps[0].Width() != comps[1].Width() || comps[0].Width() != comps[2].Width() ||
            comps[0].Height() != comps[1].Height() || comps[0].Height() != comps[2].Height() ||
            comps[0].xr != comps[1].xr || comps[0].xr != comps[2].xr || comps[0].yr != comps[1].yr ||
            comps[0].yr != comps[2].yr)
            return false;
        const size_t count = comps[0].samples.size();
        int32_t* c0 = comps[0].samples.data();
        int32_t* c1 = comps[1].samples.data();
        int32_t* c2 = comps[2].samples.data();
        if (comps[0].coding.transform == 0) {
            for (size_t i = 0; i < count; ++i) {
                const double y = c0[i], u = c1[i], v = c2[i];
                // The values still carry their fraction bits here, so the conversion to an integer
                // costs far less than one sample step.
                c0[i] = Saturate(int64_t(std::clamp(y + 1.402 * v + 0.5, -4.0e18, 4.0e18)));
                c1[i] = Saturate(int64_t(std::clamp(y - 0.34413 * u - 0.71414 * v + 0.5, -4.0e18, 4.0e18)));
                c2[i] = Saturate(int64_t(std::clamp(y + 1.772 * u + 0.5, -4.0e18, 4.0e18)));
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                const int64_t y = c0[i], u = c1[i], v = c2[i];
                // The shift rounds down, mirroring the forward transform exactly. For y = 20, u =
                // 10, v = -10 it gives g = 20, and then 10, 20, 30 for the three components.
                const int64_t g = y - ((u + v) >> 2);
                c0[i] = Saturate(v + g);
                c1[i] = Saturate(g);
                c2[i] = Saturate(u + g);
            }
        }
    }
    for (JpxTileComponent& tc : comps) {
        const int64_t high = tc.isSigned ? (int64_t(1) << (tc.precision - 1)) - 1 : (int64_t(1) << tc.precision) - 1;
        const int64_t low = tc.isSigned ? -(int64_t(1) << (tc.precision - 1)) : 0;
        // Unsigned samples are coded centred on zero and need half their range added back: at 8
        // bits -100 becomes 28, while 130 becomes 258 and is clamped to 255. Signed samples are
        // just clamped, to -128 to 127.
        const int64_t offset = tc.isSigned ? 0 : int64_t(1) << (tc.precision - 1);
        const bool irreversible = tc.coding.transform == 0;
        for (int32_t& sample : tc.samples) {
            int64_t v = sample;
            if (irreversible)
                v = (v + (int64_t(1) << (kFractionBits - 1))) >> kFractionBits;  // to the nearest integer
            sample = static_cast<int32_t>(std::clamp(v + offset, low, high));
        }
    }
    return true;
}

// All components must be through the wavelet stage first, because the colour transform combines
// them sample by sample.
bool JpxDecoder::ReconstructTile(JpxTile& tile)
{
    for (JpxTileComponent& tc : tile.components)
        InverseTransform(tc);
    return InverseComponentTransform(tile);
}
