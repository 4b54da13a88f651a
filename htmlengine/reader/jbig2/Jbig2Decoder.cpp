/*
 * Turns a segmented JBIG2 stream into one inverted page. Globals and stream are read as a single
 * sequence: a loop parses each segment header, hands the body to the reader for its type, then
 * jumps to the declared end, so a body that fails part way does not upset the next header. Results
 * meant for later segments are kept by number, while immediate regions are merged into the page,
 * which a page information segment must have created first. Header reads, arithmetic decoding and
 * the Huffman bit reader draw on the same input, and memory is paid for from one falling
 * allowance.
 */
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes an object costs the allowance beyond its pixels, so that floods of tiny results
// (symbols, patterns, instances) run it down too.
constexpr uint64_t kObjectCost = 64;

// The number of neighbouring pixels that form a context; the context table has two to this power
// entries, 65536 for template 0.
int ContextBits(int gbTemplate) { return gbTemplate == 0 ? 16 : gbTemplate == 1 ? 13 : 10; }

// Releases the context's reader whatever way the decode ends.
struct InputRelease {
    ImageDecodeInput& input;
    ~InputRelease() { input.Release(); }
};

} // namespace

std::vector<uint8_t> Jbig2Decode(ImageDecodeInput& input, std::span<const uint8_t> data,
                                 std::span<const uint8_t> globals, size_t outputLimit)
{
    // Positions and lengths in the reader are 32 bits wide, so the joined size has to fit them.
    if (static_cast<uint64_t>(data.size()) + globals.size() >= UINT32_MAX)
        return {};
    std::vector<uint8_t> joined;
    if (!globals.empty()) {
        joined.reserve(globals.size() + data.size());
        // Globals go first because the segments of the stream refer back to results that must
        // already be stored.
        joined.insert(joined.end(), globals.begin(), globals.end());
        joined.insert(joined.end(), data.begin(), data.end());
        input.Set(joined.data(), static_cast<uint32_t>(joined.size()));
    } else {
        input.Set(data.data(), static_cast<uint32_t>(data.size()));
    }
    // Declared after joined and therefore destroyed before it: the reader lets go of the buffer
    // while the buffer still exists.
    InputRelease release{input};
    Jbig2Decoder decoder(input, outputLimit);
    decoder.ReadSegments();
    return decoder.PageOutput();
}

Jbig2Decoder::Jbig2Decoder(ImageDecodeInput& input, size_t outputLimit)
    : input_(input), outputLimit_(outputLimit), allowance_(2 * static_cast<uint64_t>(outputLimit) + 4096),
      mq_(input)
{
    // DecodeInteger keeps its context index below 512, which fixes this size.
    for (MqContexts& contexts : integers_)
        contexts = MqContexts(512);
}

// A charge that does not fit empties the allowance, so after the first refusal every later charge
// above 0 fails as well and the remaining work stays small.
bool Jbig2Decoder::Charge(uint64_t bytes)
{
    if (bytes > allowance_) {
        allowance_ = 0;
        return false;
    }
    allowance_ -= bytes;
    return true;
}

// Never returns null: a refused size gives a bitmap without pixels, so callers test HasData
// instead. The limit is compared without the guard byte, and a bitmap over the limit is refused
// before it costs any allowance.
std::unique_ptr<Jbig2Bitmap> Jbig2Decoder::NewBitmap(int64_t width, int64_t height)
{
    uint64_t bytes = Jbig2Bitmap::DataBytes(width, height);
    if (bytes == 0 || bytes - 1 > outputLimit_ || !Charge(bytes + kObjectCost))
        return std::make_unique<Jbig2Bitmap>(width, height, false);
    return std::make_unique<Jbig2Bitmap>(width, height);
}

void Jbig2Decoder::Store(std::unique_ptr<Jbig2Segment> segment)
{
    uint32_t number = segment->number;
    segments_.emplace(number, std::move(segment));
}

Jbig2Segment* Jbig2Decoder::FindSegment(uint32_t number)
{
    auto it = segments_.find(number);
    return it == segments_.end() ? nullptr : it->second.get();
}

// Removes one entry only; another segment stored under the same number can then be found.
void Jbig2Decoder::DiscardSegment(uint32_t number)
{
    auto it = segments_.find(number);
    if (it != segments_.end())
        segments_.erase(it);
}

// ---------------------------------------------------------------- segments

void Jbig2Decoder::ReadSegments()
{
    for (;;) {
        uint32_t number, flags, countByte;
        if (!input_.ReadUInt32(number) || !input_.ReadUInt8(flags) || !input_.ReadUInt8(countByte))
            return;
        int type = static_cast<int>(flags & 0x3F);
        uint32_t count = countByte >> 5;
        // The top three bits hold a short count. The value 7 marks the long form, where the count
        // is the low 29 bits of four bytes, the first of which has already been read.
        if (count == 7) {
            uint32_t rest;
            if (!input_.ReadUInt8(rest))
                return;
            uint32_t more;
            if (!input_.ReadUInt16(more))
                return;
            count = ((countByte << 24) | (rest << 16) | more) & 0x1FFFFFFF;
            // One retention bit for each referred segment and one for this segment, rounded up to
            // bytes: a count of 10 needs 11 bits, and (10 + 8) / 8 gives 2.
            uint64_t retentionBytes = (static_cast<uint64_t>(count) + 8) / 8;
            if (retentionBytes > static_cast<uint64_t>(input_.length) - std::min(input_.position, input_.length))
                return;
            input_.position += static_cast<uint32_t>(retentionBytes);
        }
        // The width of the referred numbers follows from this segment's own number: 256 still uses
        // one byte, 257 uses two and 65537 uses four.
        int numberSize = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
        std::vector<uint32_t> referred;
        for (uint32_t i = 0; i < count; ++i) {
            int32_t value;
            if (!input_.ReadIntN(numberSize, false, value))
                return;
            referred.push_back(static_cast<uint32_t>(value));
        }
        uint32_t page, dataLength;
        if (!(flags & 0x40 ? input_.ReadUInt32(page) : input_.ReadUInt8(page)) || !input_.ReadUInt32(dataLength))
            return;
        const uint32_t dataStart = input_.position;
        const bool knownLength = dataLength != 0xFFFFFFFF;
        const uint64_t dataEnd = static_cast<uint64_t>(dataStart) + dataLength;

        bool goOn = true;
        // Only the symbol dictionary can stop the loop through its result. Other readers may give
        // up on a bad body, and reading goes on at the next header.
        switch (type) {
        case 0: goOn = ReadSymbolDictionary(number, referred); break;
        case 4: ReadTextRegionSegment(number, false, referred); break;
        case 6:
        case 7: ReadTextRegionSegment(number, true, referred); break;
        case 16: ReadPatternDictionary(number, dataLength); break;
        case 20: ReadHalftoneRegion(number, false, referred); break;
        case 22:
        case 23: ReadHalftoneRegion(number, true, referred); break;
        case 36: ReadGenericRegion(number, false, dataLength); break;
        case 38:
        case 39: ReadGenericRegion(number, true, dataLength); break;
        case 40: ReadRefinementRegion(number, false, referred); break;
        case 42:
        case 43: ReadRefinementRegion(number, true, referred); break;
        case 48: ReadPageInformation(); break;
        case 53: ReadCodeTable(number); break;
        default:
            // End of stripe, page or file, profiles, extensions and unknown types carry
            // nothing for the page; a length running past the data ends the stream.
            if (!knownLength || dataEnd > input_.length)
                return;
            break;
        }
        if (!goOn)
            return;
        // The next header follows the declared data: arithmetic decoding may stop a byte or
        // two short of it, or read ahead into the next header.
        if (knownLength)
            input_.position = static_cast<uint32_t>(std::min<uint64_t>(dataEnd, UINT32_MAX));
    }
}

void Jbig2Decoder::ReadPageInformation()
{
    uint32_t width, height, xRes, yRes, flags, striping;
    if (!input_.ReadUInt32(width))
        return;
    pageWidth_ = width;
    if (!input_.ReadUInt32(height))
        return;
    pageHeight_ = height;
    if (!input_.ReadUInt32(xRes) || !input_.ReadUInt32(yRes) || !input_.ReadUInt8(flags))
        return;
    defaultPixel_ = (flags >> 2) & 1;
    defaultOperator_ = (flags >> 3) & 3;
    if (!input_.ReadUInt16(striping))
        return;
    // An unknown height starts as the maximum stripe size from the low 15 bits; GrowStripedPage
    // adds rows when a region reaches below it.
    currentPageHeight_ = height == 0xFFFFFFFF ? (striping & 0x7FFF) : height;
    // A further page information segment drops the earlier page and its refusal, so the output
    // shows the last page started.
    page_.reset();
    pageRefused_ = false;
    uint64_t bytes = Jbig2Bitmap::DataBytes(pageWidth_, currentPageHeight_);
    if (bytes == 0 || bytes - 1 > outputLimit_) {
        pageRefused_ = true;
        return;
    }
    page_ = NewBitmap(pageWidth_, currentPageHeight_);
    if (!page_->HasData()) {
        pageRefused_ = true;
        return;
    }
    // New pixels are already 0, so only a default of 1 needs a fill.
    if (defaultPixel_)
        page_->Fill();
}

std::vector<uint8_t> Jbig2Decoder::PageOutput() const
{
    if (!page_ || pageRefused_ || !page_->HasData())
        return {};
    // Counts the rows without the guard byte, which must not reach the output.
    size_t bytes = static_cast<size_t>(page_->height) * page_->bytesPerRow;
    if (bytes > outputLimit_)
        return {};
    std::vector<uint8_t> out(page_->data.begin(), page_->data.begin() + static_cast<ptrdiff_t>(bytes));
    for (uint8_t& byte : out)
        byte ^= 0xFF;
    return out;
}

// Reads 17 bytes: four 32-bit fields and a flag byte. The fields are unsigned and widened to 64
// bits, so y + height cannot overflow. Operators 5 to 7 get through here, but Combine ignores
// them.
bool Jbig2Decoder::ReadRegionInfo(RegionInfo& info)
{
    uint32_t width, height, x, y, flags;
    if (!input_.ReadUInt32(width) || !input_.ReadUInt32(height) || !input_.ReadUInt32(x) ||
        !input_.ReadUInt32(y) || !input_.ReadUInt8(flags))
        return false;
    info = {width, height, x, y, static_cast<int>(flags & 7)};
    return true;
}

void Jbig2Decoder::GrowStripedPage(const RegionInfo& info)
{
    // A page whose height was declared keeps it, and parts of a region below it are clipped by
    // Combine.
    if (!page_ || pageRefused_ || pageHeight_ != 0xFFFFFFFF)
        return;
    int64_t bottom = info.y + info.height;
    if (bottom <= currentPageHeight_ || bottom <= page_->height)
        return;
    // Only the added bytes are charged, since the page has paid for the rest: width 10 growing
    // from 3 to 5 rows costs 11 - 7 = 4. A failure refuses the whole page, so the output is then
    // empty and not a shortened page.
    uint64_t bytes = Jbig2Bitmap::DataBytes(page_->width, bottom);
    if (bytes == 0 || bytes - 1 > outputLimit_ || !Charge(bytes - page_->data.size()) ||
        !page_->Grow(bottom, defaultPixel_))
        pageRefused_ = true;
}

// Takes ownership of the region. An intermediate one is stored under its segment number for a
// later segment to use; an immediate one is merged into the page and freed on return.
void Jbig2Decoder::PlaceRegion(std::unique_ptr<Jbig2Bitmap> region, const RegionInfo& info, bool immediate,
                               uint32_t number)
{
    if (!immediate) {
        region->number = number;
        Store(std::move(region));
        return;
    }
    GrowStripedPage(info);
    if (page_ && !pageRefused_)
        page_->Combine(*region, info.x, info.y, info.op);
}

void Jbig2Decoder::ReadGenericRegion(uint32_t number, bool immediate, uint32_t dataLength)
{
    RegionInfo info;
    uint32_t flags;
    if (!ReadRegionInfo(info) || !input_.ReadUInt8(flags))
        return;
    const bool mmr = flags & 1;
    const int gbTemplate = (flags >> 1) & 3;
    const bool tpgdon = (flags >> 3) & 1;
    int atX[4] = {0, 0, 0, 0}, atY[4] = {0, 0, 0, 0};
    if (!mmr) {
        // Template 0 has four adaptive pixels and the others have one. Their offsets come before
        // the coded data, so they must be read before the arithmetic decoder starts.
        for (int i = 0; i < (gbTemplate == 0 ? 4 : 1); ++i) {
            int32_t x, y;
            if (!input_.ReadSInt8(x) || !input_.ReadSInt8(y))
                return;
            atX[i] = x;
            atY[i] = y;
        }
        ResetGenericContexts(gbTemplate, nullptr);
        mq_.Start();
    }
    // 18 is the 17 bytes of region information plus the flag byte; an MMR body has no adaptive
    // pixel bytes. A length of 118 leaves 100, and one of 10 gives -8, which is raised to 0 below
    // instead of wrapping.
    int64_t mmrLength = dataLength == 0xFFFFFFFF ? -1 : static_cast<int64_t>(dataLength) - 18;
    auto region = DecodeGenericBitmap(mmr, info.width, info.height, gbTemplate, tpgdon, false, nullptr, atX, atY,
                                      mmr ? std::max<int64_t>(mmrLength, 0) : -1);
    PlaceRegion(std::move(region), info, immediate, number);
}

void Jbig2Decoder::ReadRefinementRegion(uint32_t number, bool immediate, const std::vector<uint32_t>& referred)
{
    RegionInfo info;
    uint32_t flags;
    if (!ReadRegionInfo(info) || !input_.ReadUInt8(flags))
        return;
    const int grTemplate = flags & 1;
    const bool tpgron = (flags >> 1) & 1;
    int atX[2] = {0, 0}, atY[2] = {0, 0};
    if (grTemplate == 0) {
        for (int i = 0; i < 2; ++i) {
            int32_t x, y;
            if (!input_.ReadSInt8(x) || !input_.ReadSInt8(y))
                return;
            atX[i] = x;
            atY[i] = y;
        }
    }
    if (referred.size() > 1)
        return;
    // The page must have its new rows before it is sliced as the reference. PlaceRegion asks for
    // the same growth again, which then changes nothing.
    if (referred.empty() || immediate)
        GrowStripedPage(info);
    std::unique_ptr<Jbig2Bitmap> sliced;
    const Jbig2Bitmap* reference = nullptr;
    if (referred.size() == 1) {
        Jbig2Segment* segment = FindSegment(referred[0]);
        // The kind is tested before the cast, because the number may name a dictionary or a code
        // table.
        if (!segment || segment->Kind() != 0)
            return;
        reference = static_cast<const Jbig2Bitmap*>(segment);
    } else {
        if (!page_ || pageRefused_)
            return;
        // Slice allocates without going through NewBitmap, so its cost is charged here.
        if (!Charge(Jbig2Bitmap::DataBytes(info.width, info.height) + kObjectCost))
            return;
        sliced = page_->Slice(info.x, info.y, info.width, info.height);
        reference = sliced.get();
    }
    ResetRefinementContexts(grTemplate, nullptr);
    mq_.Start();
    auto region = DecodeRefinementBitmap(info.width, info.height, grTemplate, tpgron, *reference, 0, 0, atX, atY);
    // The reference points into the stored segment, so it may be discarded only after decoding has
    // finished.
    if (referred.size() == 1)
        DiscardSegment(referred[0]);
    PlaceRegion(std::move(region), info, immediate, number);
}

// ---------------------------------------------------------------- contexts and integers

void Jbig2Decoder::ResetGenericContexts(int gbTemplate, const MqContexts* retained)
{
    size_t count = size_t{1} << ContextBits(gbTemplate);
    if (retained)
        generic_ = *retained;
    else
        generic_ = MqContexts(count);
    // Retained contexts may come from a table of another size; resizing makes every index of this
    // template valid and starts added states at 0.
    generic_.states.resize(count, 0);
}

void Jbig2Decoder::ResetRefinementContexts(int grTemplate, const MqContexts* retained)
{
    size_t count = size_t{1} << (grTemplate == 0 ? 13 : 10);
    if (retained)
        refinement_ = *retained;
    else
        refinement_ = MqContexts(count);
    refinement_.states.resize(count, 0);
}

// Clears the integer contexts even when it returns false, but leaves the symbol ID table as it was
// in that case. Only a table larger than the present one is charged. A code length of 3 gives 16
// entries; a length of 32 would need 2^33, which the allowance has to cover first.
bool Jbig2Decoder::ResetIntegerContexts(int symbolCodeLength)
{
    for (MqContexts& contexts : integers_)
        std::fill(contexts.states.begin(), contexts.states.end(), 0);
    if (symbolCodeLength < 0 || symbolCodeLength > 32)
        return false;
    uint64_t count = uint64_t{1} << (symbolCodeLength + 1);
    if (count > iaid_.Count() && !Charge(count))
        return false;
    iaid_ = MqContexts(static_cast<size_t>(count));
    return true;
}

// Decodes a sign, a prefix that picks one of six ranges, then the range's bits plus its offset.
// Sign 1, prefix 10 and bits 0101 give 4 + 5 = 9, returned as -9. A negative zero is the
// out-of-band signal: the result is false and value is left untouched.
bool Jbig2Decoder::DecodeInteger(MqContexts& contexts, int32_t& value)
{
    uint32_t prev = 1;
    auto bit = [&] {
        int d = mq_.DecodeBit(contexts, prev);
        // The leading 1 tells histories of different lengths apart. From 256 on, bit 8 is held at
        // 1 and the low eight bits are the latest decoded bits, so the index never passes 511.
        prev = prev < 256 ? (prev << 1) | d : ((((prev << 1) | d) & 511) | 256);
        return d;
    };
    int sign = bit();
    int bits;
    uint32_t offset;
    if (!bit()) {
        bits = 2, offset = 0;
    } else if (!bit()) {
        bits = 4, offset = 4;
    } else if (!bit()) {
        bits = 6, offset = 20;
    } else if (!bit()) {
        bits = 8, offset = 84;
    } else if (!bit()) {
        bits = 12, offset = 340;
    } else {
        bits = 32, offset = 4436;
    }
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i)
        v = (v << 1) | static_cast<uint32_t>(bit());
    v += offset;
    mq_.prev = prev;
    if (sign && v == 0)
        return false;
    value = static_cast<int32_t>(sign ? 0u - v : v);
    return true;
}

// Each context is the bits read so far behind a leading 1, which is subtracted at the end. For
// length 3 and bits 1, 0, 1, prev goes 1, 3, 6, 13 and the result is 13 - 8 = 5. A length of 0
// gives 0 without reading.
uint32_t Jbig2Decoder::DecodeIaid(int codeLength)
{
    uint64_t prev = 1;
    for (int i = 0; i < codeLength; ++i) {
        size_t cx = static_cast<size_t>(prev);
        int d = cx < iaid_.Count() ? mq_.DecodeBit(iaid_, static_cast<uint32_t>(cx)) : 0;
        prev = (prev << 1) | static_cast<uint64_t>(d);
    }
    return static_cast<uint32_t>(prev - (uint64_t{1} << codeLength));
}

// ---------------------------------------------------------------- Huffman

int Jbig2Decoder::ReadBit()
{
    if (bitsLeft_ == 0) {
        int byte = input_.NextInputByte();
        if (byte < 0) {
            // Reading past the end does not fail but supplies 1 bits, so loops over bits must
            // check exhausted_ to notice it.
            exhausted_ = true;
            byte = 0xFF;
        }
        bitByte_ = static_cast<uint32_t>(byte);
        bitsLeft_ = 8;
    }
    --bitsLeft_;
    return static_cast<int>((bitByte_ >> bitsLeft_) & 1);
}

uint32_t Jbig2Decoder::ReadBits(int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 1) | static_cast<uint32_t>(ReadBit());
    return value;
}

// Needs the lines in order of prefix length, as BuildHuffmanTable leaves them, since the code only
// ever grows. In standard table 1 the bits 10 match the second line, and 00000101 after them gives
// 16 + 5 = 21. False means out-of-band or no match, and value is then unchanged.
bool Jbig2Decoder::HuffmanDecode(const Jbig2HuffmanTable& table, int32_t& value)
{
    uint32_t code = 0;
    int length = 0;
    for (const Jbig2HuffmanLine& line : table) {
        while (length < line.prefixLength) {
            code = (code << 1) | static_cast<uint32_t>(ReadBit());
            ++length;
        }
        if (code != line.code)
            continue;
        if (line.rangeLength == kHuffmanOob)
            return false;
        uint32_t low = static_cast<uint32_t>(line.rangeLow);
        // The subtraction is unsigned, so a result below the 32-bit range wraps without undefined
        // behaviour.
        if (line.rangeLength == kHuffmanLower)
            value = static_cast<int32_t>(low - ReadBits(32));
        else if (line.rangeLength > 0)
            value = static_cast<int32_t>(low + ReadBits(std::min(line.rangeLength, 32)));
        else
            value = line.rangeLow;
        return true;
    }
    return false;
}

void Jbig2Decoder::ReadCodeTable(uint32_t number)
{
    uint32_t flags, lowBits, highBits;
    if (!input_.ReadUInt8(flags) || !input_.ReadUInt32(lowBits) || !input_.ReadUInt32(highBits))
        return;
    const bool oob = flags & 1;
    // Both widths are stored less one: flags 0x43 mean an out-of-band line, 2 prefix bits and 5
    // range bits.
    const int prefixBits = static_cast<int>((flags >> 1) & 7) + 1;
    const int rangeBits = static_cast<int>((flags >> 4) & 7) + 1;
    const int32_t low = static_cast<int32_t>(lowBits);
    const int32_t high = static_cast<int32_t>(highBits);
    ResetBitReader();
    // The flag stays set once raised, so one left by an earlier segment would make this table
    // fail.
    exhausted_ = false;
    auto table = std::make_unique<Jbig2CodeTable>(number);
    // Held in 64 bits because a step may be as large as 2^32 and carry it past the int32_t range.
    int64_t current = low;
    while (current < high) {
        // A line may advance by only one value, so a wide range could ask for billions of lines;
        // the end of input or the allowance stops it.
        if (exhausted_ || !Charge(sizeof(Jbig2HuffmanLine)))
            return;
        Jbig2HuffmanLine line;
        line.rangeLow = static_cast<int32_t>(current);
        line.prefixLength = static_cast<int32_t>(ReadBits(prefixBits));
        line.rangeLength = static_cast<int32_t>(ReadBits(rangeBits));
        table->table.push_back(line);
        current += line.rangeLength >= 32 ? (int64_t{1} << 32) : (int64_t{1} << line.rangeLength);
    }
    // The closing lines must be read in this order, lower, upper, then out-of-band, and that order
    // also settles the codes among equal prefix lengths. The unsigned step lets low be INT32_MIN.
    table->table.push_back({static_cast<int32_t>(static_cast<uint32_t>(low) - 1),
                            static_cast<int32_t>(ReadBits(prefixBits)), kHuffmanLower, 0});
    table->table.push_back({high, static_cast<int32_t>(ReadBits(prefixBits)), 32, 0});
    if (oob)
        table->table.push_back({0, static_cast<int32_t>(ReadBits(prefixBits)), kHuffmanOob, 0});
    // Nothing has been stored yet, so a table completed with made-up 1 bits is dropped here.
    if (exhausted_)
        return;
    BuildHuffmanTable(table->table);
    Store(std::move(table));
}
