// Symbol dictionaries, text regions, pattern dictionaries and halftone regions.
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"

#include <algorithm>

namespace {

// Flat charge per symbol or pattern on top of its pixels, so that huge numbers of tiny or empty
// bitmaps still use up the budget.
constexpr uint64_t kSymbolObjectCost = 64;
// Keeps running sums of hostile offsets far from overflow; nothing placed there is visible.
constexpr int64_t kFar = int64_t{1} << 40;

int64_t Bound(int64_t value) { return std::clamp(value, -kFar, kFar); }

// The smallest n with 2^n >= count; 0 for counts up to 1.
int CodeLength(uint64_t count)
{
    int n = 0;
    while (n < 64 && (uint64_t{1} << n) < count)
        ++n;
    return n;
}

// Reads count pairs of signed bytes (x, y).
bool ReadAtPairs(ImageDecodeInput& input, int count, int* atX, int* atY)
{
    for (int i = 0; i < count; ++i) {
        int32_t x, y;
        if (!input.ReadSInt8(x) || !input.ReadSInt8(y))
            return false;
        atX[i] = x;
        atY[i] = y;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- symbol dictionary

bool Jbig2Decoder::ReadSymbolDictionary(uint32_t number, const std::vector<uint32_t>& referred)
{
    uint32_t flags;
    if (!input_.ReadUInt16(flags))
        return true;
    const bool huffman = flags & 1;
    const bool refAgg = (flags >> 1) & 1;
    const int huffDh = (flags >> 2) & 3;
    const int huffDw = (flags >> 4) & 3;
    const bool huffBmSize = (flags >> 6) & 1;
    const bool huffAggInst = (flags >> 7) & 1;
    const bool contextUsed = (flags >> 8) & 1;
    const bool contextRetained = (flags >> 9) & 1;
    const int sdTemplate = (flags >> 10) & 3;
    const int sdrTemplate = (flags >> 12) & 1;
    int atX[4] = {0, 0, 0, 0}, atY[4] = {0, 0, 0, 0};
    int rAtX[2] = {0, 0}, rAtY[2] = {0, 0};
    // The header fields that follow depend on the flags: AT pairs are present only for arithmetic
    // coding, four for template 0 and one otherwise, and the refinement pairs only for refinement
    // template 0. Reading a wrong number would misplace the two counts after them.
    if (!huffman && !ReadAtPairs(input_, sdTemplate == 0 ? 4 : 1, atX, atY))
        return true;
    if (refAgg && sdrTemplate == 0 && !ReadAtPairs(input_, 2, rAtX, rAtY))
        return true;
    uint32_t numExported, numNew;
    if (!input_.ReadUInt32(numExported) || !input_.ReadUInt32(numNew))
        return true;

    // Inputs from the referred segments.
    std::vector<const Jbig2Bitmap*> symbols;
    std::vector<const Jbig2HuffmanTable*> customTables;
    const Jbig2SymbolDict* inputDict = nullptr;
    for (uint32_t ref : referred) {
        Jbig2Segment* segment = FindSegment(ref);
        if (!segment)
            continue;
        if (segment->Kind() == 1) {
            auto* dict = static_cast<const Jbig2SymbolDict*>(segment);
            if (!Charge(dict->symbols.size() * sizeof(void*)))
                return false;
            for (const auto& symbol : dict->symbols)
                symbols.push_back(symbol.get());
            // With several dictionaries referred to, the last one supplies the contexts to
            // inherit.
            inputDict = dict;
        } else if (segment->Kind() == 3) {
            customTables.push_back(&static_cast<const Jbig2CodeTable*>(segment)->table);
        }
    }
    const size_t numInput = symbols.size();
    // Symbol IDs run over the input symbols first and then the new ones, and the code length
    // covers both from the start, even while few new symbols exist. With 6 input and 4 new
    // symbols, IDs take 4 bits.
    const int codeLength = CodeLength(static_cast<uint64_t>(numInput) + numNew);

    size_t nextCustom = 0;
    // Custom tables are handed out in the order they were referred to, so the order of the four
    // selections below is part of the format. A request beyond the last table gives null, which
    // ends the segment.
    auto custom = [&]() -> const Jbig2HuffmanTable* {
        return nextCustom < customTables.size() ? customTables[nextCustom++] : nullptr;
    };
    const Jbig2HuffmanTable* dhTable = nullptr;
    const Jbig2HuffmanTable* dwTable = nullptr;
    const Jbig2HuffmanTable* bmSizeTable = nullptr;
    const Jbig2HuffmanTable* aggInstTable = nullptr;
    if (huffman) {
        dhTable = huffDh == 0 ? &StandardHuffmanTable(4) : huffDh == 1 ? &StandardHuffmanTable(5) : custom();
        dwTable = huffDw == 0 ? &StandardHuffmanTable(2) : huffDw == 1 ? &StandardHuffmanTable(3) : custom();
        bmSizeTable = huffBmSize ? custom() : &StandardHuffmanTable(1);
        aggInstTable = huffAggInst ? custom() : &StandardHuffmanTable(1);
        if (!dhTable || !dwTable || !bmSizeTable || !aggInstTable)
            return true;
        ResetBitReader();
    } else {
        ResetGenericContexts(sdTemplate, contextUsed && inputDict ? inputDict->genericContexts.get() : nullptr);
        if (!ResetIntegerContexts(codeLength))
            return false;
        mq_.Start();
    }
    // Refinement contexts are needed in Huffman mode too, since refined symbols are
    // arithmetic-coded even there.
    if (refAgg)
        ResetRefinementContexts(sdrTemplate,
                                contextUsed && inputDict ? inputDict->refinementContexts.get() : nullptr);

    // One reader for both codings: the table counts in Huffman mode, the context in arithmetic
    // mode. Callers decide what false means; for a symbol width it ends the class.
    auto decodeValue = [&](const Jbig2HuffmanTable* table, IntegerContext context, int32_t& value) {
        return huffman ? HuffmanDecode(*table, value) : DecodeInteger(integers_[context], value);
    };

    std::vector<std::unique_ptr<Jbig2Bitmap>> newSymbols;
    int64_t classHeight = 0;
    while (newSymbols.size() < numNew) {
        int32_t deltaHeight;
        if (!decodeValue(dhTable, IADH, deltaHeight))
            return false;
        // A negative step must leave a height of at least 1: from 12, a step of -11 is accepted
        // and -12 is refused. A step of 0 passes, so a first class of height 0 is possible.
        if (deltaHeight < 0 && -static_cast<int64_t>(deltaHeight) >= classHeight)
            return false;
        classHeight += deltaHeight;
        // Classes without symbols cost data only; the charge bounds a stream that repeats them.
        if (classHeight > INT32_MAX || !Charge(kSymbolObjectCost))
            return false;
        int64_t symbolWidth = 0;
        int64_t totalWidth = 0;
        const size_t firstInClass = newSymbols.size();
        std::vector<int64_t> widths;
        for (;;) {
            int32_t deltaWidth;
            if (!decodeValue(dwTable, IADW, deltaWidth))
                break;
            // More symbols than the header declares: the class ends there.
            if (newSymbols.size() >= numNew)
                break;
            // The same rule for widths, which build on the previous symbol in the class.
            // totalWidth sums them up for the class's shared bitmap.
            if (deltaWidth < 0 && -static_cast<int64_t>(deltaWidth) >= symbolWidth)
                return false;
            symbolWidth += deltaWidth;
            totalWidth += symbolWidth;
            if (symbolWidth > INT32_MAX || totalWidth > INT32_MAX || !Charge(kSymbolObjectCost))
                return false;
            std::unique_ptr<Jbig2Bitmap> symbol;
            if (huffman && !refAgg) {
                widths.push_back(symbolWidth);
                // In this mode the pixels follow after the last width of the class. The null entry
                // holds the symbol's place, and keeps the count against numNew right, until the
                // shared bitmap is cut up.
                newSymbols.push_back(nullptr);
                continue;
            }
            if (refAgg) {
                int32_t instances;
                if (!decodeValue(aggInstTable, IAAI, instances))
                    return false;
                // A single instance has a short form without strip or position data: a symbol ID
                // and an offset, with the refined symbol taking the size of the class entry.
                if (instances == 1) {
                    uint32_t id;
                    int32_t rdx = 0, rdy = 0, size = 0;
                    uint32_t dataStart = 0;
                    if (huffman) {
                        id = ReadBits(codeLength);
                        if (!HuffmanDecode(StandardHuffmanTable(15), rdx) ||
                            !HuffmanDecode(StandardHuffmanTable(15), rdy) ||
                            !HuffmanDecode(StandardHuffmanTable(1), size))
                            return false;
                        // The refinement data is arithmetic-coded in the middle of Huffman data,
                        // so the bit reader is reset and mq_ started at the current byte.
                        // dataStart is noted first, because the coded size counts from there.
                        ResetBitReader();
                        dataStart = input_.position;
                        mq_.Start();
                    } else {
                        id = DecodeIaid(codeLength);
                        if (!DecodeInteger(integers_[IARDX], rdx) || !DecodeInteger(integers_[IARDY], rdy))
                            return false;
                    }
                    const size_t known = numInput + newSymbols.size();
                    // A symbol can refine input symbols or new ones already decoded, but not
                    // itself or later ones. With 6 input symbols and 2 decoded so far, ID 7 is the
                    // second new symbol and ID 8 is refused.
                    if (id >= known)
                        return false;
                    const Jbig2Bitmap* reference = id < numInput ? symbols[id] : newSymbols[id - numInput].get();
                    if (!reference)
                        return false;
                    symbol = DecodeRefinementBitmap(symbolWidth, classHeight, sdrTemplate, false, *reference, rdx,
                                                    rdy, rAtX, rAtY);
                    if (huffman) {
                        // The coded size tells where the Huffman data goes on.
                        input_.position = static_cast<uint32_t>(
                            std::min<uint64_t>(static_cast<uint64_t>(dataStart) + static_cast<uint32_t>(size),
                                               UINT32_MAX));
                        ResetBitReader();
                    }
                } else {
                    // Several instances are composed like a small text region whose symbols are
                    // those known so far. The integer and refinement contexts are not reset for
                    // it, so their statistics carry over from symbol to symbol. No symbol ID table
                    // is set here.
                    std::vector<const Jbig2Bitmap*> known(symbols);
                    for (const auto& decoded : newSymbols)
                        known.push_back(decoded.get());
                    Jbig2TextRegionParams params;
                    params.huffman = huffman;
                    params.refine = true;
                    params.width = symbolWidth;
                    params.height = classHeight;
                    // A negative count becomes 0, which gives a region without instances instead
                    // of a huge unsigned number.
                    params.instances = static_cast<uint32_t>(std::max(instances, 0));
                    params.symbolCodeLength = codeLength;
                    params.fs = &StandardHuffmanTable(6);
                    params.ds = &StandardHuffmanTable(8);
                    params.dt = &StandardHuffmanTable(11);
                    params.rdw = params.rdh = params.rdx = params.rdy = &StandardHuffmanTable(15);
                    params.rsize = &StandardHuffmanTable(1);
                    params.refinementTemplate = sdrTemplate;
                    std::copy_n(rAtX, 2, params.refinementAtX);
                    std::copy_n(rAtY, 2, params.refinementAtY);
                    symbol = DecodeTextRegion(params, known);
                }
            } else {
                // Symbols coded directly share the contexts in generic_ and one run of mq_, so
                // they must be decoded in stream order, without skipping any.
                symbol = DecodeGenericBitmap(false, symbolWidth, classHeight, sdTemplate, false, false, nullptr, atX,
                                             atY, -1);
            }
            newSymbols.push_back(std::move(symbol));
        }
        // The class's symbols were coded side by side as one bitmap, totalWidth wide, which is
        // decoded here and then cut into the symbols.
        if (huffman && !refAgg) {
            int32_t size;
            if (!HuffmanDecode(*bmSizeTable, size))
                return false;
            ResetBitReader();
            std::unique_ptr<Jbig2Bitmap> collective;
            // Size 0 means uncompressed rows, padded to whole bytes: a total width of 20 takes 3
            // bytes per row. They are written to data in one pass, which relies on the bitmap's
            // rows being packed the same way. Missing input is filled with 0xFF.
            if (size == 0) {
                collective = NewBitmap(totalWidth, classHeight);
                const uint64_t rowBytes = static_cast<uint64_t>((totalWidth + 7) / 8);
                const uint64_t bytes = rowBytes * static_cast<uint64_t>(classHeight);
                if (collective->HasData()) {
                    for (uint64_t i = 0; i < bytes; ++i) {
                        int byte = input_.NextInputByte();
                        collective->data[i] = static_cast<uint8_t>(byte < 0 ? 0xFF : byte);
                    }
                } else {
                    // Without a bitmap to fill, the bytes are still stepped over so that the next
                    // class starts at the right place.
                    input_.position =
                        static_cast<uint32_t>(std::min<uint64_t>(input_.position + bytes, UINT32_MAX));
                }
            } else {
                // The cast makes the size non-negative, so a bad value cannot be taken for the -1
                // that stands for an unknown length.
                collective = DecodeGenericBitmap(true, totalWidth, classHeight, 0, false, false, nullptr, atX, atY,
                                                 static_cast<uint32_t>(size));
            }
            int64_t x = 0;
            // widths has entries for this class alone, so its index is the symbol's index less
            // firstInClass.
            for (size_t i = firstInClass; i < newSymbols.size(); ++i) {
                const int64_t width = widths[i - firstInClass];
                if (!Charge(Jbig2Bitmap::DataBytes(width, classHeight) + kSymbolObjectCost))
                    return false;
                newSymbols[i] = collective->Slice(x, 0, width, classHeight);
                x += width;
            }
        }
    }

    // Export flags come as alternating runs over the input symbols and then the new ones.
    auto dict = std::make_unique<Jbig2SymbolDict>(number);
    // Uses the symbols actually decoded rather than numNew, so that the indexing below stays
    // inside both vectors.
    const uint64_t total = numInput + newSymbols.size();
    uint64_t index = 0;
    bool exporting = false;
    uint64_t runs = 0;
    while (index < total) {
        int32_t run;
        // Runs of length 0 flip exporting without moving index, so their number is capped to make
        // the loop end. A bad run stops the loop, and the symbols exported so far are still
        // stored.
        if (!(huffman ? HuffmanDecode(StandardHuffmanTable(1), run) : DecodeInteger(integers_[IAEX], run)) ||
            run < 0 || ++runs > 2 * total + 2)
            break;
        // The first run counts symbols left out. With 3 input and 2 new symbols, the runs 3 and 2
        // leave out the input and export both new symbols. A run past the end is shortened.
        const uint64_t length = std::min<uint64_t>(static_cast<uint64_t>(run), total - index);
        if (exporting) {
            for (uint64_t k = index; k < index + length && dict->symbols.size() < numExported; ++k) {
                const Jbig2Bitmap* symbol = k < numInput ? symbols[k] : newSymbols[k - numInput].get();
                uint64_t bytes = symbol ? symbol->data.size() : 0;
                if (!Charge(bytes + kSymbolObjectCost))
                    return false;
                // Exported symbols are copied, so the new dictionary does not depend on the
                // referred ones. A missing bitmap is replaced by an empty one, since dropping it
                // would shift the IDs after it.
                dict->symbols.push_back(symbol ? std::make_unique<Jbig2Bitmap>(*symbol)
                                               : std::make_unique<Jbig2Bitmap>(0, 0));
            }
        }
        index += length;
        exporting = !exporting;
    }
    if (!huffman && contextRetained) {
        // Saves the contexts as they are after the last symbol, for a later dictionary that has
        // contextUsed set.
        dict->genericContexts = std::make_unique<MqContexts>(generic_);
        if (refAgg)
            dict->refinementContexts = std::make_unique<MqContexts>(refinement_);
    }
    Store(std::move(dict));
    return true;
}

// ---------------------------------------------------------------- text region

void Jbig2Decoder::ReadTextRegionSegment(uint32_t number, bool immediate, const std::vector<uint32_t>& referred)
{
    RegionInfo info;
    uint32_t flags, huffFlags = 0, instances;
    if (!ReadRegionInfo(info) || !input_.ReadUInt16(flags))
        return;
    Jbig2TextRegionParams params;
    params.huffman = flags & 1;
    params.refine = (flags >> 1) & 1;
    params.logStrips = static_cast<int32_t>((flags >> 2) & 3);
    params.referenceCorner = static_cast<int>((flags >> 4) & 3);
    params.transposed = (flags >> 6) & 1;
    params.combinationOp = static_cast<int>((flags >> 7) & 3);
    params.defaultPixel = static_cast<int>((flags >> 9) & 1);
    int32_t offset = static_cast<int32_t>((flags >> 10) & 0x1F);
    // The offset is a signed 5-bit number: 15 stays 15, 16 becomes -16 and 31 becomes -1.
    params.dsOffset = offset >= 16 ? offset - 32 : offset;
    params.refinementTemplate = static_cast<int>((flags >> 15) & 1);
    if (params.huffman && !input_.ReadUInt16(huffFlags))
        return;
    if (params.refine && params.refinementTemplate == 0 &&
        !ReadAtPairs(input_, 2, params.refinementAtX, params.refinementAtY))
        return;
    if (!input_.ReadUInt32(instances))
        return;
    params.instances = instances;
    params.width = info.width;
    params.height = info.height;
    params.strips = 1 << params.logStrips;

    std::vector<const Jbig2Bitmap*> symbols;
    std::vector<const Jbig2HuffmanTable*> customTables;
    for (uint32_t ref : referred) {
        Jbig2Segment* segment = FindSegment(ref);
        if (!segment)
            continue;
        if (segment->Kind() == 1) {
            auto* dict = static_cast<const Jbig2SymbolDict*>(segment);
            if (!Charge(dict->symbols.size() * sizeof(void*)))
                return;
            for (const auto& symbol : dict->symbols)
                symbols.push_back(symbol.get());
        } else if (segment->Kind() == 3) {
            customTables.push_back(&static_cast<const Jbig2CodeTable*>(segment)->table);
        }
    }
    // Symbols are numbered in the order of the referred dictionaries, so a dictionary listed twice
    // takes up two ranges of IDs.
    params.symbolCodeLength = CodeLength(symbols.size());

    Jbig2HuffmanTable symbolIds;
    if (params.huffman) {
        size_t nextCustom = 0;
        auto custom = [&]() -> const Jbig2HuffmanTable* {
            return nextCustom < customTables.size() ? customTables[nextCustom++] : nullptr;
        };
        // Selectors within the list pick a standard table and higher ones the next custom table.
        // For ds, 0 to 2 mean tables 8 to 10 and 3 means custom. As custom tables are used up in
        // sequence, the calls below must keep their order.
        auto pick = [&](uint32_t selector, std::initializer_list<int> standard) -> const Jbig2HuffmanTable* {
            return selector < standard.size() ? &StandardHuffmanTable(standard.begin()[selector]) : custom();
        };
        params.fs = pick(huffFlags & 3, {6, 7});
        params.ds = pick((huffFlags >> 2) & 3, {8, 9, 10});
        params.dt = pick((huffFlags >> 4) & 3, {11, 12, 13});
        params.rdw = pick((huffFlags >> 6) & 3, {14, 15});
        params.rdh = pick((huffFlags >> 8) & 3, {14, 15});
        params.rdx = pick((huffFlags >> 10) & 3, {14, 15});
        params.rdy = pick((huffFlags >> 12) & 3, {14, 15});
        params.rsize = pick((huffFlags >> 14) & 1, {1});
        if (!params.fs || !params.ds || !params.dt || !params.rdw || !params.rdh || !params.rdx || !params.rdy ||
            !params.rsize)
            return;

        // Symbol ID code lengths, themselves run-length coded with a small prefix code.
        ResetBitReader();
        Jbig2HuffmanTable runCodes;
        for (int32_t i = 0; i < 35; ++i) {
            static constexpr int32_t kLow[3] = {0x103, 0x203, 0x20B};
            static constexpr int32_t kBits[3] = {2, 3, 7};
            int32_t length = static_cast<int32_t>(ReadBits(4));
            // Codes 0 to 31 stand for a length itself. The last three are repeats with 2, 3 and 7
            // extra bits, and their bases put the two kinds in separate ranges: 0x103 to 0x106
            // repeat the previous length 3 to 6 times, 0x203 to 0x20A give 3 to 10 zeros, and
            // 0x20B to 0x28A give 11 to 138 zeros.
            runCodes.push_back({i < 32 ? i : kLow[i - 32], length, i < 32 ? 0 : kBits[i - 32], 0});
        }
        BuildHuffmanTable(runCodes);
        if (!Charge(symbols.size() * sizeof(Jbig2HuffmanLine)))
            return;
        std::vector<int32_t> lengths;
        lengths.reserve(symbols.size());
        while (lengths.size() < symbols.size()) {
            int32_t value;
            if (!HuffmanDecode(runCodes, value))
                return;
            if (value <= 0x100) {
                lengths.push_back(value);
            } else if (value <= 0x200) {
                int32_t previous = lengths.empty() ? 0 : lengths.back();
                // The value 0x105 repeats the previous length 5 times. Both repeat loops also stop
                // at the number of symbols, so lengths ends up with exactly one entry per symbol.
                for (int32_t k = 0; k < value - 0x100 && lengths.size() < symbols.size(); ++k)
                    lengths.push_back(previous);
            } else {
                for (int32_t k = 0; k < value - 0x200 && lengths.size() < symbols.size(); ++k)
                    lengths.push_back(0);
            }
        }
        // The decoded value of each line is the symbol's index, with no extra bits.
        for (size_t i = 0; i < lengths.size(); ++i)
            symbolIds.push_back({static_cast<int32_t>(i), lengths[i], 0, 0});
        BuildHuffmanTable(symbolIds);
        ResetBitReader();
        // Points to a local table, so params must not be used after this function returns.
        params.symbolIdTable = &symbolIds;
    } else {
        if (!ResetIntegerContexts(params.symbolCodeLength))
            return;
        mq_.Start();
    }
    if (params.refine)
        ResetRefinementContexts(params.refinementTemplate, nullptr);
    auto region = DecodeTextRegion(params, symbols);
    PlaceRegion(std::move(region), info, immediate, number);
}

// Reads the size and offset changes of an instance and decodes its refined bitmap. With a null
// symbol the changes are still read and refined stays null, so the caller draws nothing. False
// means a value could not be decoded, and ends the region.
bool Jbig2Decoder::DecodeRefinedSymbol(const Jbig2TextRegionParams& params, const Jbig2Bitmap* symbol,
                                       std::unique_ptr<Jbig2Bitmap>& refined)
{
    int32_t rdw = 0, rdh = 0, rdx = 0, rdy = 0, size = 0;
    uint32_t dataStart = 0;
    if (params.huffman) {
        if (!HuffmanDecode(*params.rdw, rdw) || !HuffmanDecode(*params.rdh, rdh) ||
            !HuffmanDecode(*params.rdx, rdx) || !HuffmanDecode(*params.rdy, rdy) ||
            !HuffmanDecode(*params.rsize, size))
            return false;
        ResetBitReader();
        dataStart = input_.position;
        mq_.Start();
    } else {
        if (!DecodeInteger(integers_[IARDW], rdw) || !DecodeInteger(integers_[IARDH], rdh) ||
            !DecodeInteger(integers_[IARDX], rdx) || !DecodeInteger(integers_[IARDY], rdy))
            return false;
    }
    if (symbol) {
        const int64_t width = static_cast<int64_t>(symbol->width) + rdw;
        const int64_t height = static_cast<int64_t>(symbol->height) + rdh;
        // Half of the growth goes to the left and top, so the reference stays roughly centred, and
        // the coded offset is added to that. The shift rounds down: rdw = 3 with rdx = 1 gives dx
        // = 2, and rdw = -3 with rdx = 0 gives -2.
        const int64_t dx = (static_cast<int64_t>(rdw) >> 1) + rdx;
        const int64_t dy = (static_cast<int64_t>(rdh) >> 1) + rdy;
        refined = DecodeRefinementBitmap(width, height, params.refinementTemplate, false, *symbol, dx, dy,
                                         params.refinementAtX, params.refinementAtY);
    }
    if (params.huffman) {
        // Continues at the coded size, not where mq_ stopped reading, so the following Huffman
        // data lines up.
        input_.position = static_cast<uint32_t>(
            std::min<uint64_t>(static_cast<uint64_t>(dataStart) + static_cast<uint32_t>(size), UINT32_MAX));
        ResetBitReader();
    }
    return true;
}

// Places symbol instances strip by strip. T runs across the strips and S along them; transposed
// swaps which of them is x and y. Contexts, mq_ and the bit reader must be ready beforehand. On
// bad data or a failed charge it returns the region as drawn so far.
std::unique_ptr<Jbig2Bitmap> Jbig2Decoder::DecodeTextRegion(const Jbig2TextRegionParams& params,
                                                            const std::vector<const Jbig2Bitmap*>& symbols)
{
    auto region = NewBitmap(params.width, params.height);
    if (!region->HasData())
        return region;
    if (params.defaultPixel)
        region->Fill();
    const bool huffman = params.huffman;
    auto decodeValue = [&](const Jbig2HuffmanTable* table, IntegerContext context, int32_t& value) {
        return huffman ? HuffmanDecode(*table, value) : DecodeInteger(integers_[context], value);
    };
    const int64_t strips = params.strips;
    int32_t dt;
    if (!decodeValue(params.dt, IADT, dt))
        return region;
    // The first value is subtracted and later ones are added, all in units of whole strips. With 4
    // rows to a strip, the values 1 and then 3 give -4 and then 8.
    int64_t stripT = Bound(-static_cast<int64_t>(dt) * strips);
    int64_t firstS = 0;
    uint32_t placed = 0;
    while (placed < params.instances) {
        if (!decodeValue(params.dt, IADT, dt))
            return region;
        stripT = Bound(stripT + static_cast<int64_t>(dt) * strips);
        bool first = true;
        int64_t curS = 0;
        // A strip ends with an out-of-band S step, also the last one: its end is read even when
        // the count is reached, so that data coded after the region (aggregate symbols) lines up.
        for (;;) {
            if (!Charge(16))
                return region;
            if (first) {
                int32_t dfs;
                if (!decodeValue(params.fs, IAFS, dfs))
                    return region;
                // The first instance of a strip is placed relative to the first instance of the
                // strip before, so firstS is kept apart from curS, which moves along the strip.
                firstS = Bound(firstS + dfs);
                curS = firstS;
                first = false;
            } else {
                int32_t ids;
                if (!decodeValue(params.ds, IADS, ids) || placed >= params.instances)
                    break;
                // curS is at the last pixel of the previous instance. A symbol 8 wide at 10 leaves
                // it at 17, and a step of 3 with dsOffset 0 puts the next one at 20.
                curS = Bound(curS + ids + params.dsOffset);
            }
            int64_t curT = 0;
            // Strips of height 1 have no coded position inside the strip, so nothing may be read
            // for them.
            if (strips != 1) {
                if (huffman) {
                    curT = ReadBits(params.logStrips);
                } else {
                    int32_t it = 0;
                    DecodeInteger(integers_[IAIT], it);
                    curT = it;
                }
            }
            const int64_t t = Bound(stripT + curT);
            uint64_t id = 0;
            if (!huffman) {
                id = DecodeIaid(params.symbolCodeLength);
            } else if (params.symbolIdTable) {
                int32_t value;
                // A failed ID decode becomes the largest value, which no symbol index reaches, so
                // the instance is counted but has no symbol.
                id = HuffmanDecode(*params.symbolIdTable, value) ? static_cast<uint32_t>(value) : UINT64_MAX;
            } else {
                // Without an ID table, as for symbols built from several instances in a
                // dictionary, the ID is a plain number of symbolCodeLength bits.
                id = ReadBits(params.symbolCodeLength);
            }
            int ri = 0;
            if (params.refine) {
                if (huffman) {
                    ri = ReadBit();
                } else {
                    int32_t value = 0;
                    DecodeInteger(integers_[IARI], value);
                    ri = value != 0;
                }
            }
            const Jbig2Bitmap* symbol = id < symbols.size() ? symbols[id] : nullptr;
            std::unique_ptr<Jbig2Bitmap> refined;
            if (ri && !DecodeRefinedSymbol(params, symbol, refined))
                return region;
            // Counted before the bitmap is checked, so instances without one also bring the region
            // closer to its end.
            ++placed;
            const Jbig2Bitmap* bitmap = refined ? refined.get() : symbol;
            if (!bitmap)
                continue;
            const int64_t w = bitmap->width;
            const int64_t h = bitmap->height;
            if (!Charge(bitmap->data.size()))
                return region;
            if (!params.transposed) {
                // Corners 1 and 3 lie on the top edge, so t is the first row; for the others t is
                // the last row. With t = 50 and a height of 10, the symbol covers rows 41 to 50.
                const int64_t y = (params.referenceCorner == 1 || params.referenceCorner == 3) ? t : t - (h - 1);
                region->Combine(*bitmap, curS, y, params.combinationOp);
                curS = Bound(curS + w - 1);
            } else {
                // In transposed regions t is a column: the first one for the left corners 0 and 1,
                // the last one for the others.
                const int64_t x = (params.referenceCorner == 0 || params.referenceCorner == 1) ? t : t - (w - 1);
                region->Combine(*bitmap, x, curS, params.combinationOp);
                curS = Bound(curS + h - 1);
            }
        }
    }
    return region;
}

// ---------------------------------------------------------------- patterns and halftones

void Jbig2Decoder::ReadPatternDictionary(uint32_t number, uint32_t dataLength)
{
    uint32_t flags, width, height, grayMax;
    if (!input_.ReadUInt8(flags) || !input_.ReadUInt8(width) || !input_.ReadUInt8(height) ||
        !input_.ReadUInt32(grayMax))
        return;
    const bool mmr = flags & 1;
    const int hdTemplate = (flags >> 1) & 3;
    if (!mmr) {
        ResetGenericContexts(hdTemplate, nullptr);
        mq_.Start();
    }
    // Widened before adding, so the largest grayMax gives 2^32 patterns rather than 0.
    const uint64_t count = static_cast<uint64_t>(grayMax) + 1;
    // The first AT pixel looks one pattern width to the left, at the same spot in the previous
    // pattern. The other three matter only to template 0.
    const int atX[4] = {-static_cast<int>(width), -3, 2, -2};
    const int atY[4] = {0, -1, -2, -2};
    // The 7 bytes are the header fields read above: three single bytes and one of four. A
    // dataLength of 0xFFFFFFFF means unknown and is passed on as -1.
    const int64_t mmrLength = dataLength == 0xFFFFFFFF ? -1 : std::max<int64_t>(int64_t{dataLength} - 7, 0);
    auto collective = DecodeGenericBitmap(mmr, static_cast<int64_t>(count * width), height, hdTemplate, false,
                                          false, nullptr, atX, atY, mmrLength);
    if (!collective->HasData())
        return;
    auto dict = std::make_unique<Jbig2PatternDict>(number);
    for (uint64_t i = 0; i < count; ++i) {
        if (!Charge(Jbig2Bitmap::DataBytes(width, height) + kSymbolObjectCost))
            return;
        dict->patterns.push_back(collective->Slice(static_cast<int64_t>(i * width), 0, width, height));
    }
    Store(std::move(dict));
}

// Decodes a grid of gray values one bit plane at a time and draws the pattern each value selects.
// Exactly one pattern dictionary must be referred to; otherwise nothing is placed.
void Jbig2Decoder::ReadHalftoneRegion(uint32_t number, bool immediate, const std::vector<uint32_t>& referred)
{
    RegionInfo info;
    uint32_t flags, gridWidth, gridHeight, gridXBits, gridYBits, stepX, stepY;
    if (!ReadRegionInfo(info) || !input_.ReadUInt8(flags) || !input_.ReadUInt32(gridWidth) ||
        !input_.ReadUInt32(gridHeight) || !input_.ReadUInt32(gridXBits) || !input_.ReadUInt32(gridYBits) ||
        !input_.ReadUInt16(stepX) || !input_.ReadUInt16(stepY))
        return;
    const bool mmr = flags & 1;
    const int hTemplate = (flags >> 1) & 3;
    const bool enableSkip = (flags >> 3) & 1;
    const int combination = (flags >> 4) & 7;
    const int defaultPixel = (flags >> 7) & 1;
    const int64_t gridX = static_cast<int32_t>(gridXBits);
    const int64_t gridY = static_cast<int32_t>(gridYBits);
    if (info.width == 0 || info.height == 0 ||
        static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height) >= 0x7FFFFFFF)
        return;
    if (gridWidth == 0 || gridHeight == 0 || uint64_t{gridWidth} * gridHeight >= 0x7FFFFFFF)
        return;
    if (referred.size() != 1)
        return;
    Jbig2Segment* segment = FindSegment(referred[0]);
    if (!segment || segment->Kind() != 2)
        return;
    const auto& patterns = static_cast<const Jbig2PatternDict*>(segment)->patterns;
    if (patterns.empty())
        return;
    const uint64_t count = patterns.size();
    // A single pattern needs 0 bits: no plane is then read, the values stay 0, and the cells show
    // pattern 0.
    const int bitsPerValue = CodeLength(count);
    const int64_t patternWidth = patterns[0]->width;
    const int64_t patternHeight = patterns[0]->height;
    if (!mmr) {
        ResetGenericContexts(hTemplate, nullptr);
        mq_.Start();
    }
    auto region = NewBitmap(info.width, info.height);
    if (!region->HasData())
        return;
    if (defaultPixel)
        region->Fill();

    const uint64_t cells = uint64_t{gridWidth} * gridHeight;
    if (!Charge(cells * sizeof(uint32_t)))
        return;
    // Grid origin and steps have 8 fractional bits, dropped by the shift. With the origin at 0 and
    // stepY 0, a stepX of 0x0880 is 8.5 pixels, so column 3 starts at x = 25. A non-zero stepY
    // tilts the grid.
    auto cellX = [&](int64_t n, int64_t m) { return (gridX + m * stepY + n * stepX) >> 8; };
    auto cellY = [&](int64_t n, int64_t m) { return (gridY + m * stepX - n * stepY) >> 8; };
    std::unique_ptr<Jbig2Bitmap> skip;
    if (enableSkip) {
        skip = NewBitmap(gridWidth, gridHeight);
        if (!skip->HasData())
            return;
        for (int64_t m = 0; m < gridHeight; ++m)
            for (int64_t n = 0; n < gridWidth; ++n) {
                const int64_t x = cellX(n, m), y = cellY(n, m);
                // Marks cells whose pattern would lie wholly outside the region. Arithmetic-coded
                // planes have no bits for them, so this test must match the encoder's exactly or
                // the decoding loses step.
                if (x + patternWidth <= 0 || x >= info.width || y + patternHeight <= 0 || y >= info.height)
                    skip->SetPixel(n, m, 1);
            }
    }
    std::vector<uint32_t> values(static_cast<size_t>(cells), 0);
    const int atX[4] = {hTemplate <= 1 ? 3 : 2, -3, 2, -2};
    const int atY[4] = {-1, -1, -2, -2};
    // Planes come from the highest bit down. They share one run of mq_ and its contexts, or, with
    // MMR, follow one another in the input, each starting where DecodeMmr left the position.
    for (int plane = bitsPerValue - 1; plane >= 0; --plane) {
        auto bits = DecodeGenericBitmap(mmr, gridWidth, gridHeight, hTemplate, false, enableSkip, skip.get(), atX,
                                        atY, -1);
        if (!bits->HasData())
            return;
        size_t i = 0;
        for (int64_t m = 0; m < gridHeight; ++m)
            for (int64_t n = 0; n < gridWidth; ++n, ++i) {
                uint32_t v = values[i];
                // Undoes Gray coding: each plane's bit is combined with the bit just decoded above
                // it. The plane bits 1, 1, 0 build up 1, then 2, then 4.
                values[i] = (v << 1) | (static_cast<uint32_t>(bits->GetPixel(n, m)) ^ (v & 1));
            }
    }
    size_t i = 0;
    for (int64_t m = 0; m < gridHeight; ++m)
        for (int64_t n = 0; n < gridWidth; ++n, ++i) {
            if (skip && skip->GetPixel(n, m))
                continue;
            // Values past the last pattern take the last (darkest) one.
            const size_t value = std::min<size_t>(values[i], static_cast<size_t>(count - 1));
            const Jbig2Bitmap& pattern = *patterns[value];
            // The extra 1 makes cells cost something even when the pattern has no data.
            if (!Charge(pattern.data.size() + 1))
                return;
            region->Combine(pattern, cellX(n, m), cellY(n, m), combination);
        }
    PlaceRegion(std::move(region), info, immediate, number);
}
