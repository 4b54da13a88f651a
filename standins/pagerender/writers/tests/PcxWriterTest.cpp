/*
 * Pins down the run-length coding of PcxEncodeLine with a table of lines and their expected bytes.
 * A run is written as 0xC0 plus its length, then the value; a byte of 0xC0 or more cannot stand
 * alone, since a reader would take it for a length.
 */
#include "standins/pagerender/writers/PictureWriters.h"

#include <gtest/gtest.h>

namespace pagerender {
namespace {

TEST(PcxEncodeLine, Runs)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> line;
        std::vector<uint8_t> encoded;
    };
    auto repeat = [](std::size_t n, uint8_t value) { return std::vector<uint8_t>(n, value); };
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A length has six bits, so runs stop at 63: 130 equal bytes become 63 + 63 + 4, with length
    // bytes 0xFF, 0xFF and 0xC4.
    const Case cases[] = {
        {"single low bytes stay", {0x00, 0x41, 0xBF}, {0x00, 0x41, 0xBF}},
        {"a single high byte is a run of one", {0xC0, 0xFF}, {0xC1, 0xC0, 0xC1, 0xFF}},
        {"a run of two", {0x07, 0x07}, {0xC2, 0x07}},
        {"63 is one run", repeat(63, 0x00), {0xFF, 0x00}},
        {"64 low bytes: a run and a byte", repeat(64, 0x00), {0xFF, 0x00, 0x00}},
        {"130 high bytes: three runs", repeat(130, 0xC8), {0xFF, 0xC8, 0xFF, 0xC8, 0xC4, 0xC8}},
        {"64 high bytes: the last one too is a run", repeat(64, 0xE0), {0xFF, 0xE0, 0xC1, 0xE0}},
        {"runs end where the value changes", join(repeat(3, 0xD0), repeat(2, 0x10)), {0xC3, 0xD0, 0xC2, 0x10}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out;
        PcxEncodeLine(c.line.data(), c.line.size(), out);
        EXPECT_EQ(out, c.encoded);
    }
}

} // namespace
} // namespace pagerender
