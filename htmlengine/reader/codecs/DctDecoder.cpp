/*
 * Decodes baseline and progressive DCT (JPEG) images into interleaved 8-bit samples, one byte per
 * component and pixel. DecodeDct runs a DCTDecoder, whose header reader and bit reader share one
 * input position: headers are read up to a scan, the bit reader consumes the scan's data, then
 * header reading resumes at the next marker. A sequential image with all components in one scan is
 * written out MCU row by MCU row. Other images collect coefficients over all their scans and are
 * transformed at the end. DataEnd stops a scan; the decoder catches it and keeps what it has.
 */
#include "htmlengine/reader/codecs/DctDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

// Maps a coefficient's place in the coded order to its place in the block, row * 8 + column. Place
// 2 maps to 8, which is row 1, column 0. Quantisation tables are stored through the same map, so
// TransformBlock can multiply the two arrays index by index.
constexpr int kNaturalOrder[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Thrown inside the decoder when the entropy-coded data cannot be read further: a marker or the
// end of the input where data bits were needed, or a code that is in no table.
struct DataEnd {};

// Takes 64 bits because InverseDctBlock hands over values from its 64-bit work array, which
// damaged coefficients can make very large.
uint8_t Clip(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A code of up to 8 bits is found with one lookup in fast. Longer codes, and codes close to a
// marker, are matched length by length against maxCode. A matched code then picks
// values[valuePointer + code - minCode] for its length.
struct HuffmanTable {
    bool defined = false;
    int32_t maxCode[17] = {};
    int32_t minCode[17] = {};
    int32_t valuePointer[17] = {};
    uint8_t values[256] = {};
    // By the next 8 bits: the code's length << 8 | its value, or 0 when the code is longer.
    uint16_t fast[256] = {};

    // Builds the canonical codes; false when the counts overflow the code space.
    bool Build(const uint8_t counts[16], std::span<const uint8_t> symbols)
    {
        std::memset(fast, 0, sizeof fast);
        // The caller must have limited the symbols to 256 and made their number equal to the sum
        // of the counts; ReadHuffmanTables does both before it calls this.
        std::copy(symbols.begin(), symbols.end(), values);
        int32_t code = 0;
        int index = 0;
        for (int length = 1; length <= 16; ++length) {
            int count = counts[length - 1];
            valuePointer[length] = index;
            minCode[length] = code;
            // A full code space (an all-ones code) is as invalid as an overfull one.
            if (code + count >= (1 << length))
                return false;
            // Every 8-bit pattern that starts with the code gets its entry. With two codes of
            // length 2, the second is 01 and fills slots 64 to 127. The length is at least 1, so
            // an entry is non-zero even for symbol 0, and 0 can mean "no short code".
            for (int i = 0; i < count && length <= 8; ++i) {
                int first = (code + i) << (8 - length);
                int last = (code + i + 1) << (8 - length);
                for (int slot = first; slot < last; ++slot)
                    fast[slot] = static_cast<uint16_t>(length << 8 | values[index + i]);
            }
            code += count;
            index += count;
            // A length without codes gets -1, which no code value can be at or below, so the
            // search in DecodeHuffman passes over it.
            maxCode[length] = count ? code - 1 : -1;
            // The next length continues after the last code used, with a zero appended. After
            // codes 00 and 01 the next code is 10, so codes of length 3 start at 100.
            code <<= 1;
        }
        defined = true;
        return true;
    }
};

// Reads entropy-coded bits. A 0xFF byte followed by 0x00 (after any further 0xFF fill bytes)
// stands for 0xFF; any other byte after 0xFF is a marker, where the data ends for this read and
// the position stays on the marker.
class BitReader {
public:
    BitReader(std::span<const uint8_t> input, size_t& position) : input_(input), position_(position) {}

    // Drops the bits left over from before a restart or a new scan. The buffer needs no clearing,
    // because only the lowest bits_ bits of it are ever used.
    void Reset() { bits_ = 0; }

    int Bits(int n)
    {
        if (n == 0)
            return 0;
        if (!Fill(n))
            throw DataEnd();
        bits_ -= n;
        return static_cast<int>((buffer_ >> bits_) & ((1u << n) - 1));
    }

    // The next 8 bits when that many can be had without passing a marker.
    bool Peek8(int& value)
    {
        // A failed Fill may still have loaded some bits. They stay counted in bits_, so the caller
        // can go on with single bits up to the marker.
        if (!Fill(8))
            return false;
        value = static_cast<int>((buffer_ >> (bits_ - 8)) & 0xFF);
        return true;
    }

    // Valid only after a Peek8 that succeeded and for at most 8 bits, since nothing here checks
    // that the bits are there.
    void Skip(int n) { bits_ -= n; }

private:
    // Makes at least n bits available, loading whole bytes. It never steps over a marker, so
    // however far it reads ahead, position_ ends at or before the marker that ReadHeader or
    // RestartIfDue looks for next.
    bool Fill(int n)
    {
        while (bits_ < n) {
            if (position_ >= input_.size())
                return false;
            uint8_t byte = input_[position_];
            if (byte == 0xFF) {
                size_t next = position_ + 1;
                while (next < input_.size() && input_[next] == 0xFF)
                    ++next;
                if (next >= input_.size() || input_[next] != 0x00)
                    return false;
                // Skips the 0xFF, any fill bytes and the 0x00 together; byte still holds 0xFF and
                // is what goes into the buffer.
                position_ = next + 1;
            } else {
                ++position_;
            }
            buffer_ = (buffer_ << 8) | byte;
            bits_ += 8;
        }
        return true;
    }

    std::span<const uint8_t> input_;
    size_t& position_;
    // The unread bits are the lowest bits_ bits, and older ones fall off the top. The largest
    // request is 15 bits, so Fill loads a byte with at most 14 bits present and ends with at most
    // 22 of the 32 in use.
    uint32_t buffer_ = 0;
    int bits_ = 0;
};

// Filled in stages: ReadFrame sets the id, sampling factors and quantisation table, each ReadScan
// sets the Huffman tables of the components it names, and StartImage computes the sizes.
// StartImage allocates either frame or rows, never both.
struct Component {
    int id = 0;
    int h = 1, v = 1;
    int quantTable = 0;
    int dcTable = 0, acTable = 0;
    int32_t dcPredictor = 0;
    int blocksWide = 0, blocksHigh = 0;   // padded to whole MCUs
    int width = 0, height = 0;            // samples the component really has
    std::vector<int32_t> frame;           // blocksWide x blocksHigh blocks of 64, natural order
    std::vector<uint8_t> rows;            // one MCU row of samples (baseline, interleaved)
};

// One object decodes one image, and Decode is to be called once: the frame, the tables and the
// position are never set back. Tables stay in force from one scan to the next until a later
// segment replaces them.
class DCTDecoder {
public:
    DCTDecoder(std::span<const uint8_t> input, int forcedTransform, size_t limit)
        : input_(input), bits_(input, position_), forcedTransform_(forcedTransform), limit_(limit)
    {
    }

    CodecEnd Decode(std::vector<uint8_t>& out);

private:
    // What ReadHeader stopped at: kScan with the position on the first byte of a scan's data, kEnd
    // at the end marker or the end of the input, kFailed on a segment that cannot be used.
    // kOverLimit can come only from StartImage, so only before the first scan.
    enum class Header { kScan, kEnd, kFailed, kOverLimit };

    Header ReadHeader();
    int NextMarker(bool consume);
    bool ReadFrame(std::span<const uint8_t> data, bool progressive);
    bool ReadHuffmanTables(std::span<const uint8_t> data);
    bool ReadQuantTables(std::span<const uint8_t> data);
    bool ReadScan(std::span<const uint8_t> data);
    Header StartImage();

    void ResetScanState();
    void RestartIfDue();
    int DecodeHuffman(const HuffmanTable& table);
    int Receive(int size);

    void DecodeSequentialBlock(Component& c, int32_t* block);
    void DecodeProgressiveBlock(Component& c, int32_t* block);
    void DecodeScanIntoFrame();
    CodecEnd DecodeBaseline(std::vector<uint8_t>& out);
    void TransformBlock(const Component& c, const int32_t* coefficients, uint8_t* samples) const;
    void ConvertPixel(uint8_t* pixel) const;
    void WriteFrame(std::vector<uint8_t>& out);

    std::span<const uint8_t> input_;
    size_t position_ = 0;
    // Holds a reference to position_ above, so both always agree on where the input stands. A
    // copied DCTDecoder would have a reader that still moves the position of the object it was
    // copied from.
    BitReader bits_;
    int forcedTransform_;
    size_t limit_;

    bool frameSeen_ = false, progressive_ = false, started_ = false, interleaved_ = false;
    int width_ = 0, height_ = 0;
    std::vector<Component> components_;
    int maxH_ = 1, maxV_ = 1, mcusWide_ = 0, mcusHigh_ = 0;

    int scanComponents_[4] = {};
    int scanCount_ = 0;
    int spectralStart_ = 0, spectralEnd_ = 63, approxHigh_ = 0, approxLow_ = 0;

    std::array<std::array<uint16_t, 64>, 4> quant_{};
    std::array<bool, 4> quantDefined_{};
    std::array<HuffmanTable, 4> dcTables_, acTables_;

    int restartInterval_ = 0, restartsLeft_ = 0, nextRestart_ = 0;
    // Whether ConvertPixel changes the colours; StartImage settles it before any pixel is written.
    int transform_ = -1;
    bool jfif_ = false, adobe_ = false;
    int adobeTransform_ = 0;
    // How many further blocks of a progressive AC scan have no new coefficients. It carries over
    // from block to block and is cleared at the start of a scan and at each restart.
    int endOfBandRun_ = 0;
};

// Returns the next marker's code, or -1 when there is none. With consume the position moves just
// past the code, or to the end of the input; without it the position stays, so RestartIfDue can
// look at a marker and still leave it for ReadHeader.
int DCTDecoder::NextMarker(bool consume)
{
    // Bytes that are not a marker are passed over, as are 0xFF fill bytes before a marker code.
    size_t at = position_;
    while (at < input_.size()) {
        if (input_[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < input_.size() && input_[at] == 0xFF)
            ++at;
        if (at >= input_.size())
            break;
        int code = input_[at];
        // 0xFF 0x00 is a data byte, not a marker. Passing over it lets the search cross what is
        // left of a scan that was abandoned halfway.
        if (code == 0x00) {
            ++at;
            continue;
        }
        if (consume)
            position_ = at + 1;
        return code;
    }
    if (consume)
        position_ = input_.size();
    return -1;
}

// Handles segments until a scan begins or the data ends. The first scan header also runs
// StartImage, since only then are the frame, the tables and the colour information known.
DCTDecoder::Header DCTDecoder::ReadHeader()
{
    for (;;) {
        int marker = NextMarker(true);
        // Input that runs out is treated like the end marker, so a missing trailer alone does not
        // make an image damaged.
        if (marker < 0 || marker == 0xD9)
            return Header::kEnd;
        if (marker == 0xD8)
            continue;
        bool known = marker == 0xC0 || marker == 0xC2 || marker == 0xC4 || marker == 0xDB || marker == 0xDD ||
                     marker == 0xDA || marker >= 0xE0;
        if (!known)
            return Header::kFailed;
        if (input_.size() - position_ < 2)
            return Header::kFailed;
        // The length counts its own two bytes. A value of 4 therefore means two bytes of data,
        // which is what the restart interval segment below must have.
        size_t length = size_t{input_[position_]} << 8 | input_[position_ + 1];
        if (length < 2 || length > input_.size() - position_)
            return Header::kFailed;
        std::span<const uint8_t> data = input_.subspan(position_ + 2, length - 2);
        // Moves past the segment before it is interpreted, so after a scan header the bit reader
        // already stands on the scan's first data byte.
        position_ += length;
        switch (marker) {
        case 0xC0:
        case 0xC2:
            if (!ReadFrame(data, marker == 0xC2))
                return Header::kFailed;
            break;
        case 0xC4:
            if (!ReadHuffmanTables(data))
                return Header::kFailed;
            break;
        case 0xDB:
            if (!ReadQuantTables(data))
                return Header::kFailed;
            break;
        case 0xDD:
            if (length != 4)
                return Header::kFailed;
            restartInterval_ = data[0] << 8 | data[1];
            break;
        case 0xE0:
            if (data.size() >= 5 && std::memcmp(data.data(), "JFIF\0", 5) == 0)
                jfif_ = true;
            break;
        case 0xEE:
            // A length of 14 leaves 12 bytes of data, just enough for the name and for the flag
            // read at index 11.
            if (length < 14 || std::memcmp(data.data(), "Adobe", 5) != 0)
                return Header::kFailed;
            adobe_ = true;
            adobeTransform_ = data[11];
            break;
        case 0xDA:
            if (!ReadScan(data))
                return Header::kFailed;
            return started_ ? Header::kScan : StartImage();
        default:
            break;  // other application segments and comments
        }
    }
}

bool DCTDecoder::ReadFrame(std::span<const uint8_t> data, bool progressive)
{
    // Only one frame per image is accepted, and only with 8-bit samples. frameSeen_ is set as the
    // last step, so a frame rejected halfway never counts as seen, and ReadScan refuses to run
    // without one.
    if (frameSeen_ || data.size() < 6 || data[0] != 8)
        return false;
    height_ = data[1] << 8 | data[2];
    width_ = data[3] << 8 | data[4];
    int count = data[5];
    if (width_ == 0 || height_ == 0 || count < 1 || count > 4 || data.size() < 6 + 3 * size_t(count))
        return false;
    components_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Component& c = components_[static_cast<size_t>(i)];
        c.id = data[6 + 3 * i];
        c.h = data[7 + 3 * i] >> 4;
        c.v = data[7 + 3 * i] & 15;
        c.quantTable = data[8 + 3 * i];
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantTable > 3)
            return false;
        // A lone component has nothing to be sampled against, so its factors are dropped. An MCU
        // is then a single block, and the blocks come in plain raster order.
        if (count == 1)
            c.h = c.v = 1;
    }
    frameSeen_ = true;
    progressive_ = progressive;
    return true;
}

bool DCTDecoder::ReadHuffmanTables(std::span<const uint8_t> data)
{
    while (!data.empty()) {
        if (data.size() < 17)
            return false;
        int tableClass = data[0] >> 4, index = data[0] & 15;
        if (tableClass > 1 || index > 3)
            return false;
        size_t total = 0;
        for (int i = 1; i <= 16; ++i)
            total += data[static_cast<size_t>(i)];
        if (total > 256 || data.size() < 17 + total)
            return false;
        // A new definition overwrites the table of the same class and index, so later scans use
        // other codes than earlier ones.
        HuffmanTable& table = tableClass == 0 ? dcTables_[static_cast<size_t>(index)] : acTables_[static_cast<size_t>(index)];
        if (!table.Build(data.data() + 1, data.subspan(17, total)))
            return false;
        data = data.subspan(17 + total);
    }
    return true;
}

bool DCTDecoder::ReadQuantTables(std::span<const uint8_t> data)
{
    while (!data.empty()) {
        int precision = data[0] >> 4, index = data[0] & 15;
        size_t size = precision == 0 ? 65 : 129;
        if (precision > 1 || index > 3 || data.size() < size)
            return false;
        auto& table = quant_[static_cast<size_t>(index)];
        for (int k = 0; k < 64; ++k) {
            int value = precision == 0 ? data[1 + static_cast<size_t>(k)]
                                       : data[1 + 2 * static_cast<size_t>(k)] << 8 | data[2 + 2 * static_cast<size_t>(k)];
            table[static_cast<size_t>(kNaturalOrder[k])] = static_cast<uint16_t>(value);
        }
        quantDefined_[static_cast<size_t>(index)] = true;
        data = data.subspan(size);
    }
    return true;
}

bool DCTDecoder::ReadScan(std::span<const uint8_t> data)
{
    if (!frameSeen_ || data.empty())
        return false;
    int count = data[0];
    if (count < 1 || count > 4 || data.size() != 4 + 2 * size_t(count))
        return false;
    // Two components may carry the same id. Marking the ones already taken gives the second
    // mention the second component and keeps a scan from naming one component twice.
    bool used[4] = {};
    for (int i = 0; i < count; ++i) {
        int id = data[1 + 2 * i], tables = data[2 + 2 * i];
        int found = -1;
        for (size_t j = 0; j < components_.size(); ++j)
            if (components_[j].id == id && !used[j]) {
                found = static_cast<int>(j);
                break;
            }
        if (found < 0)
            return false;
        used[found] = true;
        Component& c = components_[static_cast<size_t>(found)];
        c.dcTable = tables >> 4;
        c.acTable = tables & 15;
        if (c.dcTable > 3 || c.acTable > 3 || !quantDefined_[static_cast<size_t>(c.quantTable)])
            return false;
        scanComponents_[i] = found;
    }
    scanCount_ = count;
    spectralStart_ = data[1 + 2 * count];
    spectralEnd_ = data[2 + 2 * count];
    approxHigh_ = data[3 + 2 * count] >> 4;
    approxLow_ = data[3 + 2 * count] & 15;
    if (progressive_) {
        bool dc = spectralStart_ == 0;
        // A progressive scan holds either only the DC coefficient, for one or more components, or
        // a band of AC coefficients for exactly one. The limit of 13 on the low bit also bounds
        // the shifts made while decoding.
        if (spectralStart_ > spectralEnd_ || spectralEnd_ > 63 || (dc && spectralEnd_ != 0) || (!dc && count != 1) ||
            approxLow_ > 13)
            return false;
    } else {
        spectralStart_ = 0;
        spectralEnd_ = 63;
        approxHigh_ = approxLow_ = 0;
    }
    for (int i = 0; i < count; ++i) {
        const Component& c = components_[static_cast<size_t>(scanComponents_[i])];
        // DC refinement reads plain bits and needs no table, while every AC scan needs one.
        // Checking here means the block decoders never look up a table that was not built.
        bool needDc = !progressive_ || (spectralStart_ == 0 && approxHigh_ == 0);
        bool needAc = !progressive_ || spectralStart_ > 0;
        if ((needDc && !dcTables_[static_cast<size_t>(c.dcTable)].defined) ||
            (needAc && !acTables_[static_cast<size_t>(c.acTable)].defined))
            return false;
    }
    return true;
}

DCTDecoder::Header DCTDecoder::StartImage()
{
    started_ = true;
    // A first scan that names every component makes the image interleaved. If the image is also
    // sequential, that one scan holds everything and no coefficients need to be kept.
    interleaved_ = scanCount_ == static_cast<int>(components_.size());
    for (const Component& c : components_) {
        maxH_ = std::max(maxH_, c.h);
        maxV_ = std::max(maxV_, c.v);
    }
    // An Adobe segment has the last word, even over the caller's setting. Without either, three
    // components are converted unless their ids spell R, G, B and there is no JFIF segment; other
    // component counts are left alone.
    if (adobe_)
        transform_ = adobeTransform_ != 0;
    else if (forcedTransform_ >= 0)
        transform_ = forcedTransform_ != 0;
    else if (components_.size() == 3)
        transform_ = jfif_ ? 1
                           : !(components_[0].id == 'R' && components_[1].id == 'G' && components_[2].id == 'B');
    else
        transform_ = 0;

    // Rounds up to whole MCUs. With a width of 17 and a largest factor of 2 an MCU is 16 samples
    // wide, so (17 + 15) / 16 gives 2. A component with factor 2 then stores 4 blocks per row,
    // although its 17 samples fill only 3.
    mcusWide_ = (width_ + 8 * maxH_ - 1) / (8 * maxH_);
    mcusHigh_ = (height_ + 8 * maxV_ - 1) / (8 * maxV_);
    // Width and height are 16-bit, so these products stay far inside 64 bits.
    uint64_t output = uint64_t(width_) * uint64_t(height_) * components_.size();
    uint64_t frame = 0;
    for (Component& c : components_) {
        c.blocksWide = mcusWide_ * c.h;
        c.blocksHigh = mcusHigh_ * c.v;
        c.width = static_cast<int>((int64_t(width_) * c.h + maxH_ - 1) / maxH_);
        c.height = static_cast<int>((int64_t(height_) * c.v + maxV_ - 1) / maxV_);
        frame += uint64_t(c.blocksWide) * uint64_t(c.blocksHigh) * 64 * sizeof(int32_t);
    }
    bool wholeFrame = progressive_ || !interleaved_;
    // Checked before anything is allocated. The coefficient store counts against the same limit,
    // and at four bytes per coefficient it can exceed it when the output does not.
    if (output > limit_ || (wholeFrame && frame > limit_))
        return Header::kOverLimit;
    for (Component& c : components_) {
        if (wholeFrame)
            c.frame.assign(size_t(c.blocksWide) * size_t(c.blocksHigh) * 64, 0);
        else
            c.rows.assign(size_t(c.blocksWide) * 8 * size_t(c.v) * 8, 0);
    }
    return Header::kScan;
}

// Runs at the start of each scan and after each restart marker. Taking restartInterval_ here lets
// an interval defined between two scans apply to the next one.
void DCTDecoder::ResetScanState()
{
    bits_.Reset();
    for (Component& c : components_)
        c.dcPredictor = 0;
    endOfBandRun_ = 0;
    restartsLeft_ = restartInterval_;
    nextRestart_ = 0;
}

// Called before each MCU, so no marker is expected after the last one. With an interval of 2 the
// counter runs 2, 1, 0, and the third MCU first has to find the marker.
void DCTDecoder::RestartIfDue()
{
    if (restartInterval_ == 0)
        return;
    if (restartsLeft_ == 0) {
        // Only looks at the marker, so on a mismatch it remains in the input for ReadHeader.
        if (NextMarker(false) != 0xD0 + nextRestart_)
            throw DataEnd();
        NextMarker(true);
        // Worked out first because ResetScanState sets nextRestart_ to 0. The markers count from
        // 0xD0 to 0xD7 and then begin again at 0xD0.
        int expected = (nextRestart_ + 1) & 7;
        ResetScanState();
        nextRestart_ = expected;
    }
    --restartsLeft_;
}

int DCTDecoder::DecodeHuffman(const HuffmanTable& table)
{
    int look = 0;
    if (bits_.Peek8(look)) {
        uint16_t entry = table.fast[look];
        if (entry) {
            bits_.Skip(entry >> 8);
            return entry & 0xFF;
        }
    }
    // Reached for codes longer than 8 bits and when fewer than 8 bits are left before a marker. It
    // starts again from the first bit, as Peek8 consumed nothing, and so also finds short codes at
    // the end of a scan.
    int32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        code = code << 1 | bits_.Bits(1);
        if (code <= table.maxCode[length])
            return table.values[table.valuePointer[length] + code - table.minCode[length]];
    }
    throw DataEnd();
}

int DCTDecoder::Receive(int size)
{
    if (size > 15)
        throw DataEnd();
    int value = bits_.Bits(size);
    // A value whose top bit is 0 stands for a negative number. With size 3, the bits 101 give 5,
    // while 010 gives 2 - 7 = -5.
    if (size && value < (1 << (size - 1)))
        value -= (1 << size) - 1;
    return value;
}

void DCTDecoder::DecodeSequentialBlock(Component& c, int32_t* block)
{
    int diff = Receive(DecodeHuffman(dcTables_[static_cast<size_t>(c.dcTable)]));
    // Prediction wraps at 16 bits, as the coefficients of 8-bit images do; damaged data cannot
    // push it past any range.
    c.dcPredictor = static_cast<int16_t>(static_cast<uint16_t>(c.dcPredictor + diff));
    block[0] = c.dcPredictor;
    const HuffmanTable& ac = acTables_[static_cast<size_t>(c.acTable)];
    // Each symbol holds a run of zeros and the size of the value after it. At k = 1 the symbol
    // 0x32 skips three places to k = 4 and stores a 2-bit value at block[9]. Size 0 ends the
    // block, except with run 15, which stands for 16 zeros.
    for (int k = 1; k < 64;) {
        int symbol = DecodeHuffman(ac);
        int run = symbol >> 4, size = symbol & 15;
        if (size) {
            k += run;
            if (k > 63)
                break;
            block[kNaturalOrder[k]] = Receive(size);
            ++k;
        } else {
            if (run != 15)
                break;
            k += 16;
        }
    }
}

// Adds one scan's share to a block. The scan parameters select one of four cases: first or
// refining pass, for DC or AC. Refining depends on the values left by earlier scans, so the frame
// must keep raw coefficients until the last scan is done.
void DCTDecoder::DecodeProgressiveBlock(Component& c, int32_t* block)
{
    const int low = approxLow_;
    if (spectralStart_ == 0) {
        if (approxHigh_ == 0) {
            int diff = Receive(DecodeHuffman(dcTables_[static_cast<size_t>(c.dcTable)]));
            c.dcPredictor = static_cast<int16_t>(static_cast<uint16_t>(c.dcPredictor + diff));
            block[0] = c.dcPredictor * (1 << low);
        } else if (bits_.Bits(1)) {
            // Setting the bit is right for negative values too. A DC of -5 sent with low = 1
            // arrives first as -3 * 2 = -6, and the refining bit turns it into -5.
            block[0] |= 1 << low;
        }
        return;
    }
    const HuffmanTable& ac = acTables_[static_cast<size_t>(c.acTable)];
    if (approxHigh_ == 0) {
        if (endOfBandRun_ > 0) {
            --endOfBandRun_;
            return;
        }
        for (int k = spectralStart_; k <= spectralEnd_; ++k) {
            int symbol = DecodeHuffman(ac);
            int run = symbol >> 4, size = symbol & 15;
            if (size) {
                k += run;
                if (k > spectralEnd_)
                    break;
                block[kNaturalOrder[k]] = Receive(size) * (1 << low);
            } else if (run == 15) {
                // Together with the loop's own step this passes 16 coefficients.
                k += 15;
            } else {
                // The current block belongs to the run and is finished here, hence the - 1. With
                // run 3 and extra bits 5 the run covers 13 blocks, so 12 remain.
                endOfBandRun_ = (1 << run) - 1;
                if (run)
                    endOfBandRun_ += bits_.Bits(run);
                break;
            }
        }
        return;
    }
    // Refinement: one correction bit for every coefficient already non-zero, new coefficients of
    // magnitude 1 << low placed after their run of zero-history coefficients.
    const int plus = 1 << low, minus = -plus;
    auto refine = [&](int32_t& coefficient) {
        // Moves the value away from zero: with plus = 2, 4 becomes 6 and -4 becomes -6. A
        // coefficient that already has this bit is left as it is, but its correction bit is still
        // read.
        if (bits_.Bits(1) && (coefficient & plus) == 0)
            coefficient += coefficient >= 0 ? plus : minus;
    };
    int k = spectralStart_;
    if (endOfBandRun_ == 0) {
        for (; k <= spectralEnd_; ++k) {
            int symbol = DecodeHuffman(ac);
            int run = symbol >> 4, size = symbol & 15;
            int value = 0;
            if (size) {
                // The sign bit comes before the correction bits of the coefficients passed over,
                // so it must be read before the inner loop.
                value = bits_.Bits(1) ? plus : minus;
            } else if (run != 15) {
                // No - 1 here, unlike in the first pass: this block still needs its remaining
                // corrections below, and the count goes down after them.
                endOfBandRun_ = 1 << run;
                if (run)
                    endOfBandRun_ += bits_.Bits(run);
                break;
            }
            // Passes run zero coefficients and stops on the next one, refining non-zero ones on
            // the way without counting them. For run 15 with size 0 it stops on the 16th zero,
            // which the outer loop then steps over.
            for (; k <= spectralEnd_; ++k) {
                int32_t& coefficient = block[kNaturalOrder[k]];
                if (coefficient != 0)
                    refine(coefficient);
                else if (--run < 0)
                    break;
            }
            if (value && k <= spectralEnd_)
                block[kNaturalOrder[k]] = value;
        }
    }
    if (endOfBandRun_ > 0) {
        for (; k <= spectralEnd_; ++k) {
            int32_t& coefficient = block[kNaturalOrder[k]];
            if (coefficient != 0)
                refine(coefficient);
        }
        --endOfBandRun_;
    }
}

void DCTDecoder::DecodeScanIntoFrame()
{
    ResetScanState();
    auto decode = [&](Component& c, int blockX, int blockY) {
        int32_t* block = &c.frame[(size_t(blockY) * size_t(c.blocksWide) + size_t(blockX)) * 64];
        if (progressive_)
            DecodeProgressiveBlock(c, block);
        else
            DecodeSequentialBlock(c, block);
    };
    if (scanCount_ == 1) {
        // One component alone: its blocks in raster order, only as many as its samples need.
        Component& c = components_[static_cast<size_t>(scanComponents_[0])];
        // These counts can be smaller than blocksWide and blocksHigh. The padding blocks are not
        // coded in a scan of one component, and reading them would put every later block in the
        // wrong place.
        int wide = (c.width + 7) / 8, high = (c.height + 7) / 8;
        for (int y = 0; y < high; ++y)
            for (int x = 0; x < wide; ++x) {
                RestartIfDue();
                decode(c, x, y);
            }
        return;
    }
    for (int my = 0; my < mcusHigh_; ++my)
        for (int mx = 0; mx < mcusWide_; ++mx) {
            RestartIfDue();
            for (int i = 0; i < scanCount_; ++i) {
                Component& c = components_[static_cast<size_t>(scanComponents_[i])];
                for (int by = 0; by < c.v; ++by)
                    for (int bx = 0; bx < c.h; ++bx)
                        decode(c, mx * c.h + bx, my * c.v + by);
            }
        }
}

void DCTDecoder::TransformBlock(const Component& c, const int32_t* coefficients, uint8_t* samples) const
{
    const auto& q = quant_[static_cast<size_t>(c.quantTable)];
    int32_t block[64];
    for (int i = 0; i < 64; ++i) {
        // Coefficients of real images are far smaller; damaged ones are held where the inverse
        // DCT's 64-bit arithmetic cannot overflow.
        int64_t v = int64_t{coefficients[i]} * q[static_cast<size_t>(i)];
        block[i] = static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
    }
    InverseDctBlock(block, samples);
}

void DCTDecoder::ConvertPixel(uint8_t* pixel) const
{
    // With three components this yields RGB. With four, the three converted values are also
    // inverted and the fourth is left unchanged.
    if (!transform_ || components_.size() < 3)
        return;
    int y = pixel[0], cb = pixel[1] - 128, cr = pixel[2] - 128;
    // Fixed-point factors scaled by 65536, with 32768 added to round. For y = 50 and cr = 100 the
    // sum is 9220868, which shifts down to 140 and gives 190.
    pixel[0] = Clip(y + ((91881 * cr + 32768) >> 16));
    pixel[1] = Clip(y + ((-22553 * cb - 46802 * cr + 32768) >> 16));
    pixel[2] = Clip(y + ((116130 * cb + 32768) >> 16));
    if (components_.size() == 4)
        for (int i = 0; i < 3; ++i)
            pixel[i] = static_cast<uint8_t>(255 - pixel[i]);
}

// Decodes one MCU row into the components' rows buffers, writes its pixels, then reuses the
// buffers. It depends on the scan naming every component, which Decode makes sure of.
CodecEnd DCTDecoder::DecodeBaseline(std::vector<uint8_t>& out)
{
    const size_t count = components_.size();
    const int mcuHeight = 8 * maxV_;
    const size_t rowBytes = size_t(width_) * count;
    // The frame's size passed the limit check; reserving takes address space, not memory.
    out.reserve(rowBytes * size_t(height_));
    ResetScanState();
    int32_t block[64];
    uint8_t samples[64];
    std::vector<std::vector<int>> columnOffset(count);
    for (size_t i = 0; i < count; ++i) {
        const Component& c = components_[i];
        columnOffset[i].resize(size_t(width_));
        for (int x = 0; x < width_; ++x)
            columnOffset[i][size_t(x)] = x * c.h / maxH_;
    }
    for (int my = 0; my < mcusHigh_; ++my) {
        try {
            for (int mx = 0; mx < mcusWide_; ++mx) {
                RestartIfDue();
                for (int i = 0; i < scanCount_; ++i) {
                    Component& c = components_[static_cast<size_t>(scanComponents_[i])];
                    const size_t stride = size_t(c.blocksWide) * 8;
                    for (int by = 0; by < c.v; ++by)
                        for (int bx = 0; bx < c.h; ++bx) {
                            std::fill(std::begin(block), std::end(block), 0);
                            DecodeSequentialBlock(c, block);
                            TransformBlock(c, block, samples);
                            uint8_t* target = &c.rows[size_t(by) * 8 * stride + (size_t(mx) * c.h + bx) * 8];
                            for (int r = 0; r < 8; ++r)
                                std::memcpy(target + size_t(r) * stride, samples + r * 8, 8);
                        }
                }
            }
        } catch (const DataEnd&) {
            // The output has not grown for this MCU row yet, so it ends with the last complete
            // one.
            return CodecEnd::kDamaged;
        }
        // The last MCU row may reach below the image. With height 20 and MCUs 16 high, the second
        // row writes only 4 lines.
        int rows = std::min(mcuHeight, height_ - my * mcuHeight);
        size_t at = out.size();
        out.resize(at + size_t(rows) * rowBytes);
        uint8_t* pixel = out.data() + at;
        for (int ly = 0; ly < rows; ++ly)
            for (int x = 0; x < width_; ++x, pixel += count) {
                for (size_t i = 0; i < count; ++i) {
                    const Component& c = components_[i];
                    size_t row = size_t(ly * c.v / maxV_);
                    pixel[i] = c.rows[row * size_t(c.blocksWide) * 8 + size_t(columnOffset[i][size_t(x)])];
                }
                ConvertPixel(pixel);
            }
    }
    NextMarker(true);  // the trailer
    return CodecEnd::kComplete;
}

// Must run once, after the last scan, because it overwrites the coefficients. Blocks that no scan
// reached are all zero and come out as samples of 128.
void DCTDecoder::WriteFrame(std::vector<uint8_t>& out)
{
    const size_t count = components_.size();
    // Each block's coefficients are replaced by its samples.
    for (Component& c : components_) {
        uint8_t samples[64];
        for (size_t b = 0; b < c.frame.size(); b += 64) {
            TransformBlock(c, &c.frame[b], samples);
            std::copy(samples, samples + 64, &c.frame[b]);
        }
    }
    std::vector<std::vector<size_t>> columnOffset(count);
    for (size_t i = 0; i < count; ++i) {
        columnOffset[i].resize(size_t(width_));
        for (int x = 0; x < width_; ++x) {
            int sx = x * components_[i].h / maxH_;
            // Samples stay grouped by block, 64 to a block. Sample column 19 is column 3 of block
            // 2, so its offset is 2 * 64 + 3 = 131; rowBase adds the part that depends on the
            // line.
            columnOffset[i][size_t(x)] = size_t(sx / 8) * 64 + size_t(sx % 8);
        }
    }
    out.resize(size_t(width_) * size_t(height_) * count);
    uint8_t* pixel = out.data();
    for (int y = 0; y < height_; ++y) {
        size_t rowBase[4];
        for (size_t i = 0; i < count; ++i) {
            const Component& c = components_[i];
            int sy = y * c.v / maxV_;
            rowBase[i] = size_t(sy / 8) * size_t(c.blocksWide) * 64 + size_t(sy % 8) * 8;
        }
        for (int x = 0; x < width_; ++x, pixel += count) {
            for (size_t i = 0; i < count; ++i)
                pixel[i] = static_cast<uint8_t>(components_[i].frame[rowBase[i] + columnOffset[i][size_t(x)]]);
            ConvertPixel(pixel);
        }
    }
}

CodecEnd DCTDecoder::Decode(std::vector<uint8_t>& out)
{
    Header header = ReadHeader();
    if (header == Header::kOverLimit)
        return CodecEnd::kOverLimit;
    if (header != Header::kScan)
        return CodecEnd::kDamaged;
    if (!progressive_ && interleaved_)
        return DecodeBaseline(out);
    bool damaged = false;
    // A scan cut short does not end the image. ReadHeader searches on from where it stopped, and
    // later scans can still add their coefficients; only the result records the damage.
    do {
        try {
            DecodeScanIntoFrame();
        } catch (const DataEnd&) {
            damaged = true;
        }
        header = ReadHeader();
    } while (header == Header::kScan);
    WriteFrame(out);
    return damaged || header != Header::kEnd ? CodecEnd::kDamaged : CodecEnd::kComplete;
}

// The 8-point inverse DCT of one row (kColumn false, inputs the dequantised coefficients) or one
// column (kColumn true, inputs the row pass's results), in place with the given stride.
template <bool kColumn>
void InverseDct8(int64_t* p, int stride)
{
    constexpr int64_t C1 = 4017, S1 = 799, C3 = 3406, S3 = 2276, C6 = 1567, S6 = 3784, R2 = 5793, H2 = 2896;
    int64_t in[8];
    for (int i = 0; i < 8; ++i)
        in[i] = p[i * stride];
    // With only the first input set, all eight outputs are equal. The shifts of 10 and 14 are the
    // general path's first shift of 8 or 12 plus its two halvings.
    if (!(in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7])) {
        int64_t v = kColumn ? (R2 * in[0] + 8192) >> 14 : (R2 * in[0] + 512) >> 10;
        for (int i = 0; i < 8; ++i)
            p[i * stride] = v;
        return;
    }
    // The row pass shifts by 4 bits less than the column pass, so its results carry 16 times the
    // scale as extra precision. InverseDctBlock removes it at the end.
    const int shift = kColumn ? 12 : 8;
    const int64_t round = int64_t{1} << (shift - 1);
    int64_t v0 = (R2 * in[0] + round) >> shift;
    int64_t v1 = (R2 * in[4] + round) >> shift;
    int64_t v2 = in[2];
    int64_t v3 = in[6];
    int64_t v4 = (H2 * (in[1] - in[7]) + round) >> shift;
    int64_t v7 = (H2 * (in[1] + in[7]) + round) >> shift;
    // These two inputs are not multiplied by a constant, so the row pass scales them by 16 to
    // match v4 and v7, with which they are combined below.
    int64_t v5 = kColumn ? in[3] : in[3] * 16;
    int64_t v6 = kColumn ? in[5] : in[5] * 16;

    int64_t t = (v0 + v1 + 1) >> 1;
    v1 = (v0 - v1 + 1) >> 1;
    v0 = t;
    t = (C6 * v2 - S6 * v3 + round) >> shift;
    v3 = (S6 * v2 + C6 * v3 + round) >> shift;
    v2 = t;
    t = (v4 + v6 + 1) >> 1;
    v6 = (v4 - v6 + 1) >> 1;
    v4 = t;
    t = (v7 + v5 + 1) >> 1;
    v5 = (v7 - v5 + 1) >> 1;
    v7 = t;

    t = (v0 + v3 + 1) >> 1;
    v3 = (v0 - v3 + 1) >> 1;
    v0 = t;
    t = (v1 + v2 + 1) >> 1;
    v2 = (v1 - v2 + 1) >> 1;
    v1 = t;
    t = (C3 * v4 - S3 * v7 + 2048) >> 12;
    v7 = (S3 * v4 + C3 * v7 + 2048) >> 12;
    v4 = t;
    t = (C1 * v5 - S1 * v6 + 2048) >> 12;
    v6 = (S1 * v5 + C1 * v6 + 2048) >> 12;
    v5 = t;

    p[0 * stride] = v0 + v7;
    p[7 * stride] = v0 - v7;
    p[1 * stride] = v1 + v6;
    p[6 * stride] = v1 - v6;
    p[2 * stride] = v2 + v5;
    p[5 * stride] = v2 - v5;
    p[3 * stride] = v3 + v4;
    p[4 * stride] = v3 - v4;
}

} // namespace

// Rows first, then columns, as the scales of the two passes differ. A block with only a first
// coefficient of 16 gives 91 after the row pass and 32 after the column pass, and (32 + 8) >> 4
// adds 2 to the middle value 128, so each sample is 130.
void InverseDctBlock(const int32_t coefficients[64], uint8_t samples[64])
{
    int64_t work[64];
    std::copy(coefficients, coefficients + 64, work);
    for (int row = 0; row < 8; ++row)
        InverseDct8<false>(work + row * 8, 1);
    for (int column = 0; column < 8; ++column)
        InverseDct8<true>(work + column, 8);
    for (int i = 0; i < 64; ++i)
        samples[i] = Clip(128 + ((work[i] + 8) >> 4));
}

CodecEnd DecodeDct(std::span<const uint8_t> input, const DctParams& params, std::vector<uint8_t>& out, size_t limit)
{
    // The decoder appends to or sizes out on the assumption that it starts empty, and a failure in
    // the header must leave no old bytes behind.
    out.clear();
    try {
        DCTDecoder decoder(input, params.ColorTransform, limit);
        return decoder.Decode(out);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like damaged data, so the caller gets a result instead
        // of an exception.
        return CodecEnd::kDamaged;
    }
}
