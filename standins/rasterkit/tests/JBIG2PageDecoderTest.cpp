#include "standins/rasterkit/JBIG2PageDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// An embedded-stream segment on page 1, referring to the segments in `refs`.
void Segment(Bytes& out, uint32_t number, uint8_t type, const Bytes& data, const Bytes& refs = {})
{
    Put32(out, number);
    out.push_back(type);
    out.push_back(static_cast<uint8_t>(refs.size() << 5));
    out.insert(out.end(), refs.begin(), refs.end());
    out.push_back(1);
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// A 100 x 100 page with a dictionary of one 1 x 1 symbol and one text region of `instances`,
// its data a few bytes that the arithmetic (or Huffman) decoder runs off.
Bytes TextRegionPage(uint32_t instances, bool huffman, uint32_t symbols = 1)
{
    Bytes out;
    Bytes page;
    for (uint32_t v : {100u, 100u, 0u, 0u})
        Put32(page, v);
    page.insert(page.end(), {0, 0, 0});
    Segment(out, 0, 48, page);
    // Huffman-coded dictionary: height 1, width 1, end of class, an uncompressed bitmap, then
    // the export runs 0 and 1.
    Bytes dictionary = {0x00, 0x01};
    Put32(dictionary, 1);
    Put32(dictionary, symbols);
    dictionary.insert(dictionary.end(), {0x5f, 0x80, 0x80, 0x00, 0x40});
    Segment(out, 1, 0, dictionary);
    Bytes text;
    for (uint32_t v : {100u, 100u, 0u, 0u})
        Put32(text, v);
    text.push_back(0);
    text.insert(text.end(), {0x00, static_cast<uint8_t>(huffman ? 0x11 : 0x10)});
    if (huffman)
        text.insert(text.end(), {0x00, 0x00});
    Put32(text, instances);
    text.insert(text.end(), {0xff, 0xff, 0xff, 0xff});
    Segment(out, 2, 6, text, {1});
    Segment(out, 3, 49, {});
    return out;
}

TEST(JBIG2PageDecoder, TextRegionsOfMoreInstancesThanTheyHoldAreRefused)
{
    struct Case {
        uint32_t instances;
        bool huffman;
        bool refused;
    } cases[] = {
        {1, false, false},
        {10000, false, false},       // one per pixel of the region
        {10001, false, true},
        {1u << 20, false, true},     // the region holds no more than 10,000
        {1u << 24, false, true},     // decoded, it takes seconds
        {0xffffffff, false, true},   // decoded, it takes hours
        {0xffffffff, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instances);
        const Bytes stream = TextRegionPage(c.instances, c.huffman);
        if (c.refused) {
            EXPECT_THROW(rasterkit::DecodeJBIG2Page(stream, {}), std::runtime_error);
        } else {
            const rasterkit::JBIG2Page page = rasterkit::DecodeJBIG2Page(stream, {});
            EXPECT_EQ(page.width, 100u);
            EXPECT_EQ(page.height, 100u);
        }
    }
}

TEST(JBIG2PageDecoder, DictionariesOfMoreSymbolsThanAnyHoldsAreRefused)
{
    // Told of 16 million symbols, the decoder spent seconds making room for them.
    for (uint32_t symbols : {1u << 17, 16711680u}) {
        SCOPED_TRACE(symbols);
        EXPECT_THROW(rasterkit::DecodeJBIG2Page(TextRegionPage(1, false, symbols), {}), std::runtime_error);
        // The same dictionary among the globals.
        Bytes globals;
        Bytes dictionary = {0x00, 0x01};
        Put32(dictionary, 1);
        Put32(dictionary, symbols);
        Segment(globals, 1, 0, dictionary);
        EXPECT_THROW(rasterkit::DecodeJBIG2Page(TextRegionPage(1, false), globals), std::runtime_error);
    }
}

} // namespace
