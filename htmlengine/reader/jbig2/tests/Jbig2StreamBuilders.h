/*
 * Turns pictures and placements into the data part of JBIG2 segments, which a test wraps in
 * segment headers and decodes. Each builder writes its uncoded fields first and appends the coded
 * body last, from an arithmetic coder, a bit writer or the MMR encoder. Dictionary and text region
 * builders must be given symbol lists in the same order, because ids are positions in that list
 * and its size fixes how many bits an id takes. Context arrays live through one segment's data and
 * adapt as it is coded, so the order of the coding calls is part of the format. The direct drawing
 * and cell position helpers give tests the expected picture without any coding.
 */
#pragma once
// Whole segments for the round-trip tests: symbol dictionaries and text regions (arithmetic
// and Huffman), refinement, pattern dictionaries and halftone regions, built with the test
// encoder from pictures whose placement the tests also compute directly.
#include "htmlengine/reader/jbig2/tests/Jbig2MmrTestEncoder.h"
#include "htmlengine/reader/jbig2/tests/Jbig2TestEncoder.h"

#include <algorithm>

namespace jbig2test {

// The smallest n with 2^n >= count, the number of bits that tells count values apart: 4 gives 2, 5
// gives 3, and 0 or 1 gives 0.
inline int CodeLength(size_t count)
{
    int n = 0;
    while ((size_t{1} << n) < count)
        ++n;
    return n;
}

// One placed symbol. The id is a position in the symbol list given to the builder. The refined
// picture is not owned and must outlive both the building and the drawing of the expected page.
struct Instance {
    uint32_t id = 0;
    int s = 0;  // left edge
    int t = 0;  // top edge
    const Picture* refined = nullptr;  // the picture placed instead, refined from the symbol
    int rdx = 0;
    int rdy = 0;
};

// Symbols of one dictionary in the order they are coded; consecutive equal heights form a class.
inline Bytes SymbolDictArith(const std::vector<Picture>& symbols, const std::vector<int64_t>& exportRuns,
                             uint32_t numExported, int sdTemplate = 0)
{
    Bytes out;
    // Only the template field is set: the Huffman and refinement/aggregate bits stay 0, which
    // means arithmetic coding of each symbol on its own.
    Put16(out, static_cast<uint32_t>(sdTemplate << 10));
    int atX[4] = {sdTemplate >= 2 ? 2 : 3, -3, 2, -2};
    // Template 0 has four adaptive pixels and the others have one. The positions written must be
    // those the encoder uses below, or the decoder would form other contexts. Negative ones go out
    // as two's complement bytes, -3 as 0xFD.
    for (int i = 0; i < (sdTemplate == 0 ? 4 : 1); ++i) {
        out.push_back(static_cast<uint8_t>(atX[i]));
        out.push_back(static_cast<uint8_t>(kNominalAtY[i]));
    }
    Put32(out, numExported);
    Put32(out, static_cast<uint32_t>(symbols.size()));
    MqEncoder mq;
    IntegerCoder ints{mq};
    // One set of contexts serves the whole dictionary: what is learned from one symbol carries
    // over to the next, as it does in the decoder.
    EncoderContexts generic(1 << 16), iadh(512), iadw(512), iaex(512);
    int height = 0;
    // The inner loop advances i. The height is set from symbols[i] just before it, so each pass
    // takes at least one symbol and the outer loop ends.
    for (size_t i = 0; i < symbols.size();) {
        // Heights are coded as steps from the class before: classes of height 2, 5 and 7 give 2, 3
        // and 2.
        ints.Integer(iadh, symbols[i].height - height);
        height = symbols[i].height;
        int width = 0;
        for (; i < symbols.size() && symbols[i].height == height; ++i) {
            // Widths are steps from the symbol before and start again from 0 in each class, so
            // three letters of width 4 give 4, 0, 0.
            ints.Integer(iadw, symbols[i].width - width);
            width = symbols[i].width;
            EncodeGeneric(mq, generic, symbols[i], sdTemplate, false, atX, kNominalAtY);
        }
        // No class size is coded; the out-of-band value in place of a width step ends the class.
        ints.Oob(iadw);
    }
    for (int64_t run : exportRuns)
        ints.Integer(iaex, run);
    Append(out, mq.Finish());
    return out;
}

// Classes must come in rising heights (the standard height table holds no negative steps).
inline Bytes SymbolDictHuffman(const std::vector<Picture>& symbols, const std::vector<int64_t>& exportRuns,
                               uint32_t numExported, int dhSelector = 0, int dwSelector = 0, bool mmr = false)
{
    // Selector 0 means table B.4 for heights and B.2 for widths; any other value takes B.5 and B.3
    // here, and 1 is the value that matches in the flags.
    const Jbig2HuffmanTable& dh = StandardHuffmanTable(dhSelector == 0 ? 4 : 5);
    const Jbig2HuffmanTable& dw = StandardHuffmanTable(dwSelector == 0 ? 2 : 3);
    Bytes out;
    Put16(out, static_cast<uint32_t>(1 | (dhSelector << 2) | (dwSelector << 4)));
    Put32(out, numExported);
    Put32(out, static_cast<uint32_t>(symbols.size()));
    BitWriter bits;
    int height = 0;
    for (size_t i = 0; i < symbols.size();) {
        PutHuffman(bits, dh, symbols[i].height - height);
        height = symbols[i].height;
        const size_t first = i;
        int width = 0, total = 0;
        for (; i < symbols.size() && symbols[i].height == height; ++i) {
            PutHuffman(bits, dw, symbols[i].width - width);
            width = symbols[i].width;
            total += width;
        }
        PutHuffman(bits, dw, 0, true);
        // In Huffman coding the widths of a class come first and its symbols follow as one bitmap,
        // side by side. Three letters of 4 x 5 make a bitmap of 12 x 5, which the decoder cuts up
        // by the widths it has just read.
        Picture collective(total, height);
        int x = 0;
        for (size_t k = first; k < i; ++k) {
            collective.Or(symbols[k], x, 0);
            x += symbols[k].width;
        }
        if (mmr) {
            // The byte count goes before the MMR data and tells the decoder where it ends, so no
            // end-of-block code is needed.
            const Bytes coded = EncodeMmr(collective, false);
            PutHuffman(bits, StandardHuffmanTable(1), static_cast<int64_t>(coded.size()));
            bits.Append(coded);
            continue;
        }
        PutHuffman(bits, StandardHuffmanTable(1), 0);  // the collective bitmap comes uncoded
        // Rows are padded to whole bytes with the leftmost pixel in the high bit. A total width of
        // 12 takes 2 bytes a row, and pixel 9 is bit 0x40 of the second.
        const int rowBytes = (total + 7) / 8;
        Bytes rows(static_cast<size_t>(rowBytes) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < total; ++c)
                if (collective.Get(c, y))
                    rows[static_cast<size_t>(y) * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        bits.Append(rows);
    }
    for (int64_t run : exportRuns)
        PutHuffman(bits, StandardHuffmanTable(1), run);
    Append(out, bits.Data());
    return out;
}

// Choices for an arithmetic text region. The refinement template matters only when refine is set.
struct TextRegionOptions {
    bool refine = false;
    int refinementTemplate = 0;
    uint8_t combinationOp = 0;
};

// Orders by top edge, then left edge. The coders rely on it: instances with equal top edges have
// to be adjacent to form one strip, and the standard delta T tables cannot express a step back.
inline void SortInstances(std::vector<Instance>& instances)
{
    std::stable_sort(instances.begin(), instances.end(), [](const Instance& a, const Instance& b) {
        return a.t != b.t ? a.t < b.t : a.s < b.s;
    });
}

// Codes text region instances into a running coder with its own integer contexts; a symbol
// dictionary's aggregate symbols share them.
struct ArithTextCoder {
    // Declared before the integer coder, whose initializer uses it; members are initialized in the
    // order of declaration. The coder is only referred to and must outlive this object.
    MqEncoder& mq;
    IntegerCoder ints{mq};
    EncoderContexts iadt{512}, iafs{512}, iads{512}, iari{512}, iardw{512}, iardh{512}, iardx{512}, iardy{512};
    EncoderContexts iaid;
    EncoderContexts refinement{1 << 13};

    // An id is coded bit by bit with the bits so far, led by a 1, as the context. After codeLength
    // bits that number is still below 2 << codeLength, so each prefix has a slot.
    ArithTextCoder(MqEncoder& coder, int codeLength) : mq(coder), iaid(size_t{2} << codeLength) {}

    // Positions start afresh with each call while the contexts carry on, as several aggregate
    // symbols in one dictionary need. The instances are taken by value because they get sorted.
    void Encode(const std::vector<Picture>& symbols, std::vector<Instance> instances, int codeLength, bool refine,
                int grTemplate)
    {
        SortInstances(instances);
        // The initial strip position, coded before the first strip's own step. With 0 here, the
        // steps count from the top of the region.
        ints.Integer(iadt, 0);
        int stripT = 0, firstS = 0;
        for (size_t i = 0; i < instances.size();) {
            const int t = instances[i].t;
            // The step from the previous strip: strips at 1, 2, 3 and 9 give 1, 1, 1 and 6.
            ints.Integer(iadt, t - stripT);
            stripT = t;
            int curS = 0;
            bool first = true;
            for (; i < instances.size() && instances[i].t == t; ++i) {
                const Instance& in = instances[i];
                if (first) {
                    // The first instance of a strip is placed relative to the first of the strip
                    // before, not to the last instance coded.
                    ints.Integer(iafs, in.s - firstS);
                    firstS = in.s;
                    first = false;
                } else {
                    // Later instances are placed relative to the last column of the one before.
                    // With a symbol 2 wide at 1, curS is 2, and a next instance at 6 codes 4.
                    ints.Integer(iads, in.s - curS);
                }
                ints.Id(iaid, in.id, codeLength);
                const Picture& symbol = symbols[in.id];
                const Picture* placed = &symbol;
                if (refine) {
                    // Once refinement is on, the flag is coded for each instance, also when it is
                    // 0.
                    ints.Integer(iari, in.refined ? 1 : 0);
                    if (in.refined) {
                        const int rdw = in.refined->width - symbol.width;
                        const int rdh = in.refined->height - symbol.height;
                        ints.Integer(iardw, rdw);
                        ints.Integer(iardh, rdh);
                        ints.Integer(iardx, in.rdx);
                        ints.Integer(iardy, in.rdy);
                        // Half of the size change is added to the offset, so that a grown symbol
                        // stays roughly centred on its reference. The shift rounds down: a change
                        // of 1 adds 0, and a change of -1 adds -1.
                        EncodeRefinement(mq, refinement, *in.refined, symbol, (rdw >> 1) + in.rdx,
                                         (rdh >> 1) + in.rdy, grTemplate, false);
                        placed = in.refined;
                    }
                }
                // Uses the width of what was really placed. The decoder advances by the refined
                // width, so taking the symbol's own would shift the rest of the strip.
                curS = in.s + placed->width - 1;
            }
            ints.Oob(iads);
        }
    }
};

inline Bytes TextRegionArith(uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                             const std::vector<Picture>& symbols, std::vector<Instance> instances,
                             const TextRegionOptions& options = {})
{
    Bytes out = RegionInfo(width, height, x, y);
    // The 1 in bits 4 and 5 makes the top left corner the reference corner, which is why s and t
    // are left and top edges. The strip size field stays 0, meaning strips one row high, so no
    // instance needs its own offset within a strip.
    Put16(out, static_cast<uint32_t>((1 << 4) | (options.refine ? 2 : 0) | (options.combinationOp << 7) |
                                     (options.refinementTemplate << 15)));
    // Refinement template 0 has two adaptive pixels, both put at (-1, -1); template 1 has none, so
    // no bytes are written for it.
    if (options.refine && options.refinementTemplate == 0)
        for (int v : {-1, -1, -1, -1})
            out.push_back(static_cast<uint8_t>(v));
    Put32(out, static_cast<uint32_t>(instances.size()));
    // The decoder derives the same length from the number of symbols it gets from the referred
    // dictionaries, so the list must hold exactly those symbols.
    const int codeLength = CodeLength(symbols.size());
    MqEncoder mq;
    ArithTextCoder text(mq, codeLength);
    text.Encode(symbols, std::move(instances), codeLength, options.refine, options.refinementTemplate);
    Append(out, mq.Finish());
    return out;
}

// A symbol of a refinement/aggregate dictionary: one refined symbol, or several instances.
struct AggregateSymbol {
    // For an aggregate, this gives the size that is coded and the bitmap that later symbols build
    // on, so it has to equal what the instances draw.
    Picture picture;  // what the symbol must decode to
    uint32_t refinedFrom = 0;  // with one instance: the symbol refined (input symbols first)
    int rdx = 0;
    int rdy = 0;
    std::vector<Instance> instances;  // two or more: a text region of the symbol's size
};

inline Bytes SymbolDictAggregate(const std::vector<Picture>& inputs, const std::vector<AggregateSymbol>& symbols,
                                 const std::vector<int64_t>& exportRuns, uint32_t numExported, int grTemplate)
{
    Bytes out;
    // Bit 1 announces refinement/aggregate coding. The generic template stays 0, so its four
    // adaptive pixels are written even though no symbol here is coded directly.
    Put16(out, static_cast<uint32_t>(2 | (grTemplate << 12)));
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(kNominalAtX[i]));
        out.push_back(static_cast<uint8_t>(kNominalAtY[i]));
    }
    if (grTemplate == 0)
        for (int v : {-1, -1, -1, -1})
            out.push_back(static_cast<uint8_t>(v));
    Put32(out, numExported);
    Put32(out, static_cast<uint32_t>(symbols.size()));
    // The id length counts the inputs and all new symbols from the start, also those not coded
    // yet: 5 inputs and 4 new ones make 9, so 4 bits.
    const int codeLength = CodeLength(inputs.size() + symbols.size());
    MqEncoder mq;
    // Single refinements and aggregate instances share this coder's id, offset and refinement
    // contexts, so both branches below have to go through it.
    ArithTextCoder text(mq, codeLength);
    EncoderContexts iadh(512), iadw(512), iaex(512), iaai(512);
    std::vector<Picture> known(inputs);
    int height = 0;
    for (size_t i = 0; i < symbols.size();) {
        text.ints.Integer(iadh, symbols[i].picture.height - height);
        height = symbols[i].picture.height;
        int width = 0;
        for (; i < symbols.size() && symbols[i].picture.height == height; ++i) {
            const AggregateSymbol& symbol = symbols[i];
            text.ints.Integer(iadw, symbol.picture.width - width);
            width = symbol.picture.width;
            if (symbol.instances.empty()) {
                // An instance count of 1 selects the short form: id, offsets and refinement,
                // without position or size deltas, since the symbol's size is already known. The
                // offsets are therefore used as they are, with no half size change added.
                text.ints.Integer(iaai, 1);
                text.ints.Id(text.iaid, symbol.refinedFrom, codeLength);
                text.ints.Integer(text.iardx, symbol.rdx);
                text.ints.Integer(text.iardy, symbol.rdy);
                EncodeRefinement(mq, text.refinement, symbol.picture, known[symbol.refinedFrom], symbol.rdx,
                                 symbol.rdy, grTemplate, false);
            } else {
                // The list needs at least two entries here, because a count of 1 announces the
                // short form above.
                text.ints.Integer(iaai, static_cast<int64_t>(symbol.instances.size()));
                text.Encode(known, symbol.instances, codeLength, true, grTemplate);
            }
            // Added only after it is coded, so a symbol can refer to the inputs and to earlier new
            // symbols but not to itself or later ones.
            known.push_back(symbol.picture);
        }
        text.ints.Oob(iadw);
    }
    for (int64_t run : exportRuns)
        text.ints.Integer(iaex, run);
    Append(out, mq.Finish());
    return out;
}

// Standard table choices of a Huffman text region: FS 0-1, DS 0-2, DT 0-2, refinement deltas 0-1.
struct HuffmanTextTables {
    // Each field counts from the first table of its group: fs from B.6, ds from B.8, dt from B.11
    // and refinement from B.14.
    int fs = 0;
    int ds = 0;
    int dt = 0;
    int refinement = 0;
    bool refine = false;
};

inline Bytes TextRegionHuffman(uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                               const std::vector<Picture>& symbols, std::vector<Instance> instances,
                               const HuffmanTextTables& tables = {})
{
    SortInstances(instances);
    const Jbig2HuffmanTable& fs = StandardHuffmanTable(6 + tables.fs);
    const Jbig2HuffmanTable& ds = StandardHuffmanTable(8 + tables.ds);
    const Jbig2HuffmanTable& dt = StandardHuffmanTable(11 + tables.dt);
    const Jbig2HuffmanTable& rd = StandardHuffmanTable(14 + tables.refinement);
    Bytes out = RegionInfo(width, height, x, y);
    // Bit 15 selects refinement template 1, which has no adaptive pixels, so no position bytes
    // follow the flags.
    Put16(out, 1 | (tables.refine ? 2 : 0) | (1 << 4) | (tables.refine ? (1 << 15) : 0));
    const int r = tables.refinement;
    // The four refinement fields, for width, height, x and y, all get the same choice. The field
    // for the refinement data size stays 0, which means table B.1.
    Put16(out, static_cast<uint32_t>(tables.fs | (tables.ds << 2) | (tables.dt << 4) | (r << 6) | (r << 8) |
                                     (r << 10) | (r << 12)));
    Put32(out, static_cast<uint32_t>(instances.size()));
    BitWriter bits;
    // Every symbol gets the same code length, so one run code (of one bit) says it each time.
    const int length = std::max(1, CodeLength(symbols.size()));
    // There are 35 run codes with a 4-bit length each. Only the one whose number equals the symbol
    // code length gets a code, the single bit 0, and the loop below writes that bit once for each
    // symbol. The length is at least 1 because a length of 0 would leave a lone symbol without a
    // code.
    for (int code = 0; code < 35; ++code)
        bits.Put(code == length ? 1 : 0, 4);
    for (size_t i = 0; i < symbols.size(); ++i)
        bits.Put(0, 1);
    bits.Align();
    // The contexts last for the whole region, although each refined instance below has an
    // arithmetic coder of its own. Template 1 forms its contexts from 10 pixels.
    EncoderContexts refinement(1 << 10);
    // The decoder negates this first value, so strips count from -1. The delta T tables start at
    // 1, and this way even a strip at the top edge 0 has a step they can hold: 0 - (-1) = 1.
    PutHuffman(bits, dt, 1);
    int stripT = -1, firstS = 0;
    for (size_t i = 0; i < instances.size();) {
        const int t = instances[i].t;
        PutHuffman(bits, dt, t - stripT);
        stripT = t;
        int curS = 0;
        bool first = true;
        for (; i < instances.size() && instances[i].t == t; ++i) {
            const Instance& in = instances[i];
            if (first) {
                PutHuffman(bits, fs, in.s - firstS);
                firstS = in.s;
                first = false;
            } else {
                PutHuffman(bits, ds, in.s - curS);
            }
            // With all code lengths equal, the canonical codes count up in symbol order, so the id
            // itself is the code: with 5 symbols, id 4 is 100.
            bits.Put(in.id, length);
            const Picture* placed = &symbols[in.id];
            if (tables.refine) {
                bits.Put(in.refined ? 1 : 0, 1);
                if (in.refined) {
                    const Picture& symbol = symbols[in.id];
                    const int rdw = in.refined->width - symbol.width;
                    const int rdh = in.refined->height - symbol.height;
                    PutHuffman(bits, rd, rdw);
                    PutHuffman(bits, rd, rdh);
                    PutHuffman(bits, rd, in.rdx);
                    PutHuffman(bits, rd, in.rdy);
                    MqEncoder mq;
                    EncodeRefinement(mq, refinement, *in.refined, symbol, (rdw >> 1) + in.rdx, (rdh >> 1) + in.rdy,
                                     1, false);
                    const Bytes coded = mq.Finish();
                    // The size in bytes precedes the refinement data, so the decoder knows where
                    // the Huffman codes go on.
                    PutHuffman(bits, StandardHuffmanTable(1), static_cast<int64_t>(coded.size()));
                    bits.Append(coded);
                    placed = in.refined;
                }
            }
            curS = in.s + placed->width - 1;
        }
        PutHuffman(bits, ds, 0, true);
    }
    Append(out, bits.Data());
    return out;
}

// The page a text region of TOPLEFT instances makes (OR), without refinement.
inline Picture Compose(int width, int height, const std::vector<Picture>& symbols,
                       const std::vector<Instance>& instances)
{
    Picture page(width, height);
    // A refined picture is placed at the same s and t as the symbol would be; its refinement
    // offsets play no part in the drawing.
    for (const Instance& in : instances)
        page.Or(in.refined ? *in.refined : symbols[in.id], in.s, in.t);
    return page;
}

inline Bytes GenericRegionMmrData(const Picture& p, uint32_t x, uint32_t y, bool endOfBlock = false)
{
    Bytes out = RegionInfo(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), x, y);
    // Only the MMR bit is set. MMR uses neither template nor adaptive pixels, so the coded data
    // follows at once.
    out.push_back(1);
    Append(out, EncodeMmr(p, endOfBlock));
    return out;
}

// A refinement region's data (template, typical prediction) refining reference into target.
inline Bytes RefinementRegionData(const Picture& target, const Picture& reference, uint32_t x, uint32_t y,
                                  int grTemplate, bool tpgron, uint8_t op = 0)
{
    Bytes out = RegionInfo(static_cast<uint32_t>(target.width), static_cast<uint32_t>(target.height), x, y, op);
    // Bit 0 is the template and bit 1 turns typical prediction on.
    out.push_back(static_cast<uint8_t>(grTemplate | (tpgron ? 2 : 0)));
    if (grTemplate == 0)
        for (int v : {-1, -1, -1, -1})
            out.push_back(static_cast<uint8_t>(v));
    MqEncoder mq;
    EncoderContexts cx(1 << 13);
    // The offsets are 0 because the reference is taken to cover the same area as the target.
    EncodeRefinement(mq, cx, target, reference, 0, 0, grTemplate, tpgron);
    Append(out, mq.Finish());
    return out;
}

inline Bytes PatternDictData(const std::vector<Picture>& patterns, int hdTemplate = 0, bool mmr = false)
{
    // The list must not be empty, and all patterns must have the size of the first, since the size
    // is stored once.
    const int w = patterns[0].width, h = patterns[0].height;
    Bytes out;
    out.push_back(static_cast<uint8_t>((hdTemplate << 1) | (mmr ? 1 : 0)));
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(h));
    // The field holds the largest grey value, not the count: 5 for six patterns.
    Put32(out, static_cast<uint32_t>(patterns.size() - 1));
    // All patterns are coded as one bitmap, pattern i starting at column i * w.
    Picture collective(w * static_cast<int>(patterns.size()), h);
    for (size_t i = 0; i < patterns.size(); ++i)
        collective.Or(patterns[i], static_cast<int>(i) * w, 0);
    if (mmr) {
        Append(out, EncodeMmr(collective, false));
        return out;
    }
    // The first adaptive pixel looks one pattern width to the left, at the same spot of the
    // pattern before. These positions are fixed by the format, so they are not written to the
    // data.
    const int atX[4] = {-w, -3, 2, -2};
    const int atY[4] = {0, -1, -2, -2};
    MqEncoder mq;
    EncoderContexts cx(1 << 16);
    EncodeGeneric(mq, cx, collective, hdTemplate, false, atX, atY);
    Append(out, mq.Finish());
    return out;
}

// Grid position and steps for a halftone region, with the grey value of each cell as an index into
// the pattern list.
struct HalftoneGrid {
    int gridWidth = 0;
    int gridHeight = 0;
    int gridX = 0;  // 1/256 pixel
    int gridY = 0;
    int stepX = 0;  // 1/256 pixel
    int stepY = 0;
    std::vector<uint32_t> values;  // gridHeight rows of gridWidth grey values
    bool enableSkip = false;
    int hTemplate = 0;
    uint8_t combinationOp = 0;
    bool mmr = false;
};

// Left edge of the cell in column n and row m, in whole pixels from the region's left edge. The
// sum is made in 64 bits, and the shift rounds down: a gridX of -512 with a stepX of 1024 gives -2
// for column 0 and 2 for column 1.
inline int64_t CellX(const HalftoneGrid& g, int n, int m)
{
    return (int64_t{g.gridX} + int64_t{m} * g.stepY + int64_t{n} * g.stepX) >> 8;
}
// Uses the same two steps turned by a right angle, so a nonzero stepY tilts the grid as a whole;
// with 0, rows lie stepX apart.
inline int64_t CellY(const HalftoneGrid& g, int n, int m)
{
    return (int64_t{g.gridY} + int64_t{m} * g.stepX - int64_t{n} * g.stepY) >> 8;
}

inline Bytes HalftoneRegionData(uint32_t width, uint32_t height, uint32_t x, uint32_t y, const HalftoneGrid& g,
                                size_t patternCount, int patternWidth, int patternHeight)
{
    Bytes out = RegionInfo(width, height, x, y);
    // Bit 0 is MMR, bits 1 and 2 the template, bit 3 the skip flag, and the combination operator
    // starts at bit 4.
    out.push_back(static_cast<uint8_t>((g.mmr ? 1 : 0) | (g.hTemplate << 1) | (g.enableSkip ? 8 : 0) |
                                       (g.combinationOp << 4)));
    Put32(out, static_cast<uint32_t>(g.gridWidth));
    Put32(out, static_cast<uint32_t>(g.gridHeight));
    Put32(out, static_cast<uint32_t>(g.gridX));
    Put32(out, static_cast<uint32_t>(g.gridY));
    Put16(out, static_cast<uint32_t>(g.stepX));
    Put16(out, static_cast<uint32_t>(g.stepY));
    Picture skip(g.gridWidth, g.gridHeight);
    if (g.enableSkip)
        for (int m = 0; m < g.gridHeight; ++m)
            for (int n = 0; n < g.gridWidth; ++n) {
                const int64_t cx = CellX(g, n, m), cy = CellY(g, n, m);
                // Skips only cells that lie wholly outside; one that shows a single pixel column
                // is still coded. The 64-bit cell positions keep the comparison with the unsigned
                // region size correct for negative values. The decoder works out the same mask, so
                // the two rules must agree.
                skip.Set(n, m, cx + patternWidth <= 0 || cx >= width || cy + patternHeight <= 0 || cy >= height);
            }
    // The plane count is not stored; the decoder derives it from the number of patterns, so
    // patternCount must match the dictionary.
    const int planes = CodeLength(patternCount);
    const int atX[4] = {g.hTemplate <= 1 ? 3 : 2, -3, 2, -2};
    MqEncoder mq;
    EncoderContexts cx(1 << 16);
    // Planes go from the highest bit down, because the decoder recovers each plane by XOR with the
    // one above. The values are Gray coded for that: 5 (101) becomes 101 ^ 010 = 111.
    for (int plane = planes - 1; plane >= 0; --plane) {
        Picture bits(g.gridWidth, g.gridHeight);
        for (int m = 0; m < g.gridHeight; ++m)
            for (int n = 0; n < g.gridWidth; ++n) {
                const uint32_t v = g.values[static_cast<size_t>(m) * g.gridWidth + n];
                // Skipped cells are coded as 0, as the decoder will read them.
                bits.Set(n, m, skip.Get(n, m) ? 0 : static_cast<int>(((v ^ (v >> 1)) >> plane) & 1));
            }
        // Each MMR plane ends with an end-of-block code, which is how the decoder finds the start
        // of the next. Arithmetic planes instead run on in one coder with shared contexts.
        if (g.mmr)
            Append(out, EncodeMmr(bits, true));
        else
            EncodeGeneric(mq, cx, bits, g.hTemplate, false, atX, kNominalAtY, g.enableSkip ? &skip : nullptr);
    }
    // The arithmetic coder is finished once, after the last plane; MMR planes were already
    // appended in the loop.
    if (!g.mmr)
        Append(out, mq.Finish());
    return out;
}

} // namespace jbig2test
