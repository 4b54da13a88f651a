// The decode chain with Flate and the PNG and TIFF predictors, on streams built from text.
#include "engine/reader/CosFactory.h"
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/filters/FlateFilter.h"
#include "engine/reader/filters/Predictors.h"
#include "engine/reader/tests/StreamFixture.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::PdfBuilder;

// Takes ints so that values above 127 need no casts at the call. Zero bytes are kept, whereas a
// string literal converted to std::string would end at the first one.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

using stream_fixture::Decoded;
using stream_fixture::MakeStream;

// Builds the entries for a single filter with a single dictionary. With empty parms the dictionary
// is still there but has no entries, which is the "no parameters" case.
std::string Flate(const std::string& parms) { return "/Filter /FlateDecode /DecodeParms << " + parms + " >>"; }

TEST(FlatePredictorTest, PngRows)
{
    struct Case {
        const char* name;
        std::string parms;
        std::string rows;  // inflated data: a tag byte before each row
        std::string out;
    };
    // Average: the second row starts with 5 + (0 + 10) / 2 = 10, then 5 + (10 + 20) / 2 = 20.
    // Paeth: its second byte has left 10, above 20 and upper left 10, so above is chosen and 1 +
    // 20 = 21. Three columns of 4 bits are 12 bits and take two bytes. Columns given as a string
    // falls back to 1, so four bytes are two rows of a tag and one byte.
    const Case cases[] = {
        {"none, sub, up: 3 rows of 5 bytes give 12", "/Predictor 12 /Columns 4",
         Bytes({0, 10, 20, 30, 40, 1, 1, 2, 3, 4, 2, 1, 1, 1, 1}),
         Bytes({10, 20, 30, 40, 1, 3, 6, 10, 2, 4, 7, 11})},
        {"average", "/Predictor 13 /Columns 4", Bytes({0, 10, 20, 30, 40, 3, 5, 5, 5, 5}),
         Bytes({10, 20, 30, 40, 10, 20, 30, 40})},
        {"paeth", "/Predictor 14 /Columns 4", Bytes({0, 10, 20, 30, 40, 4, 0, 1, 0, 0}),
         Bytes({10, 20, 30, 40, 10, 21, 30, 40})},
        {"the tag of each row counts, not the predictor number", "/Predictor 10 /Columns 2",
         Bytes({1, 5, 5, 2, 1, 1}), Bytes({5, 10, 6, 11})},
        {"sums wrap at 256", "/Predictor 11 /Columns 2", Bytes({1, 200, 100}), Bytes({200, 44})},
        {"first row: above is 0", "/Predictor 12 /Columns 2", Bytes({2, 7, 8}), Bytes({7, 8})},
        {"three colours: left is one pixel back", "/Predictor 15 /Columns 2 /Colors 3",
         Bytes({1, 1, 2, 3, 1, 1, 1}), Bytes({1, 2, 3, 2, 3, 4})},
        {"16 bits: left is two bytes back", "/Predictor 11 /Columns 2 /BitsPerComponent 16",
         Bytes({1, 1, 2, 1, 1}), Bytes({1, 2, 2, 3})},
        {"4 bits: rows round up to whole bytes", "/Predictor 12 /Columns 3 /BitsPerComponent 4",
         Bytes({0, 0x12, 0x30, 2, 0x01, 0x01}), Bytes({0x12, 0x30, 0x13, 0x31})},
        {"a cut-off last row stays zero", "/Predictor 12 /Columns 4", Bytes({0, 1, 2, 3, 4, 0, 9, 9}),
         Bytes({1, 2, 3, 4, 0, 0, 0})},
        {"no whole row", "/Predictor 12 /Columns 4", Bytes({0, 1}), Bytes({0, 0})},
        {"predictor 1 leaves the data", "/Predictor 1 /Columns 4", Bytes({9, 8, 7}), Bytes({9, 8, 7})},
        {"predictor 0 leaves the data", "/Predictor 0", Bytes({9, 8, 7}), Bytes({9, 8, 7})},
        {"no parameters", "", Bytes({9, 8, 7}), Bytes({9, 8, 7})},
        {"parameters of the wrong type are defaults", "/Predictor 12 /Columns (4) /Colors 1.0",
         Bytes({1, 5, 2, 5}), Bytes({5, 10})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Output is shorter than input by one tag per whole row: 15 bytes in three rows give 12. A
        // partial row keeps its length but not its contents: 8 bytes hold one whole row of 5, so 7
        // come out, the last three of them zero.
        EXPECT_EQ(Decoded(Flate(c.parms), PdfBuilder::Deflate(c.rows)), c.out);
    }
}

TEST(FlatePredictorTest, TiffRows)
{
    struct Case {
        const char* name;
        std::string parms;
        std::string in;
        std::string out;
    };
    // TIFF rows carry no tag; each sample adds the same colour of the pixel to its left, and the
    // sum starts afresh in each row. With two colours, 1 2 1 2 becomes 1 2 2 4, and the next row
    // begins again at 5 5. At 8 bits 250 + 10 wraps to 4. In the last case a row is 64 bits, or 8
    // bytes, so two bytes hold no whole row and the unsupported depth goes unnoticed.
    const Case cases[] = {
        {"one colour", "/Predictor 2 /Columns 4", Bytes({1, 1, 1, 1}), Bytes({1, 2, 3, 4})},
        {"two colours, two rows", "/Predictor 2 /Columns 2 /Colors 2", Bytes({1, 2, 1, 2, 5, 5, 1, 1}),
         Bytes({1, 2, 2, 4, 5, 5, 6, 6})},
        {"wraps at 256", "/Predictor 2 /Columns 2", Bytes({250, 10}), Bytes({250, 4})},
        {"a trailing partial row is left alone", "/Predictor 2 /Columns 3", Bytes({1, 1, 1, 1, 1}),
         Bytes({1, 2, 3, 1, 1})},
        {"other bit depths without a whole row", "/Predictor 2 /Columns 64 /BitsPerComponent 1", Bytes({1, 1}),
         Bytes({1, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decoded(Flate(c.parms), PdfBuilder::Deflate(c.in)), c.out);
    }
}

TEST(FlatePredictorTest, UnknownPredictors)
{
    struct Case {
        std::string parms;
        std::string rows;
        const char* message;
    };
    // A bad row tag is reported as 10 plus the tag, on the scale of the predictor numbers: tag 5
    // gives 15, and 255, read as unsigned, gives 265. In the first case the error comes from the
    // second row, so a good first row does not rescue the stream. The one-bit TIFF case has whole
    // rows of one byte, so here the depth does matter. Numbers outside the known set are reported
    // as they stand.
    const Case cases[] = {
        {"/Predictor 12 /Columns 4", Bytes({0, 1, 2, 3, 4, 5, 1, 2, 3, 4}), "Unknown Predictor 15"},
        {"/Predictor 10 /Columns 1", Bytes({255, 1}), "Unknown Predictor 265"},
        {"/Predictor 2 /Columns 8 /BitsPerComponent 1", Bytes({1, 2, 3}), "Unknown Predictor 2"},
        {"/Predictor 3", Bytes({1}), "Unknown Predictor 3"},
        {"/Predictor 9", Bytes({1}), "Unknown Predictor 9"},
        {"/Predictor 16", Bytes({1}), "Unknown Predictor 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parms);
        try {
            // The result is dropped because the call must throw. Another exception type would
            // escape the catch and fail the test as well.
            Decoded(Flate(c.parms), PdfBuilder::Deflate(c.rows));
            ADD_FAILURE() << "no exception";
        } catch (const CosStream::UnknownPredictor& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Rows of no bytes are refused rather than divided by.
    for (const char* parms : {"/Predictor 12 /Columns 0", "/Predictor 2 /Colors 0", "/Predictor 12 /Colors -3",
                              "/Predictor 12 /Columns 2000000000 /Colors 200"}) {
        // Zero or negative factors give a row size of zero or less. The last pair asks for
        // 2000000000 * 200 bytes a row, far beyond a 32-bit int, and has to be refused rather than
        // wrap into a row size that looks usable.
        SCOPED_TRACE(parms);
        EXPECT_THROW(Decoded(Flate(parms), PdfBuilder::Deflate("abcdef")), std::runtime_error);
    }
}

TEST(FlatePredictorTest, Paeth)
{
    struct Case {
        int left, above, upperLeft, result;
    };
    // The predictor estimates left + above - upperLeft and returns whichever of the three is
    // nearest to it. For 0, 20, 10 the estimate is 10, which is the upper left itself; for 10, 20,
    // 10 it is 20, the value above. The last two cases have an estimate of 0 from operands at the
    // ends of the byte range.
    const Case cases[] = {
        {10, 10, 0, 10},    // ties between left and above go to left
        {0, 20, 10, 10},    // upper left nearest
        {10, 20, 10, 20},   // above nearest
        {20, 10, 10, 20},   // left nearest
        {5, 5, 5, 5},
        {255, 0, 255, 0},
        {0, 255, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.above << " " << c.upperLeft);
        EXPECT_EQ(PaethPredictor(c.left, c.above, c.upperLeft), c.result);
    }
}

// Every row type on the first row and below, with one and three bytes a pixel: the rows come
// out as the byte-by-byte definition gives them.
TEST(FlatePredictorTest, PngRowTypesMatchTheirDefinition)
{
    // Ten runs: five choices of type for the first row, with one colour and then with three. Run 7
    // has three colours and starts with type 2.
    for (int test = 0; test < 10; ++test) {
        const int colors = test < 5 ? 1 : 3, firstType = test % 5;
        SCOPED_TRACE(testing::Message() << colors << " " << firstType);
        constexpr int kColumns = 7, kRows = 12;
        const int rowBytes = kColumns * colors;
        std::string filtered;
        // A fixed seed makes each run produce the same bytes, so a failure can be repeated. The
        // unsigned arithmetic wraps in a defined way, and the byte is taken from bit 16 upwards
        // because the low bits of such a generator repeat quickly.
        unsigned seed = 7;
        for (int row = 0; row < kRows; ++row) {
            // Types follow each other cyclically, so twelve rows hold each type at least twice
            // and, apart from the first, each row follows one of the preceding type.
            filtered += static_cast<char>((row + firstType) % 5);
            for (int i = 0; i < rowBytes; ++i) {
                seed = seed * 1103515245u + 12345u;
                filtered += static_cast<char>(seed >> 16);
            }
        }
        std::vector<uint8_t> expected(static_cast<size_t>(kRows * rowBytes));
        for (int row = 0; row < kRows; ++row) {
            // An input row is one byte longer than an output row: in[0] is the tag and the data
            // starts at in[1].
            const auto* in = reinterpret_cast<const uint8_t*>(filtered.data()) + row * (rowBytes + 1);
            // Neighbours above the first row or left of the first pixel count as 0. The others
            // come from expected, the rows already rebuilt, so rows and bytes must be handled in
            // order.
            auto at = [&](int r, int i) { return r < 0 || i < 0 ? 0 : expected[static_cast<size_t>(r * rowBytes + i)]; };
            for (int i = 0; i < rowBytes; ++i) {
                const int left = at(row, i - colors), above = at(row - 1, i), upperLeft = at(row - 1, i - colors);
                // Indexed by the row's tag: none, left, above, average, Paeth. The average is
                // taken in int, so 200 and 100 give 150; a sum cut to a byte first would give 22.
                // PaethPredictor is the function under test elsewhere, so its values rest on the
                // Paeth test above.
                const int predicted[] = {0, left, above, (left + above) / 2, PaethPredictor(left, above, upperLeft)};
                expected[static_cast<size_t>(row * rowBytes + i)] = static_cast<uint8_t>(in[1 + i] + predicted[in[0]]);
            }
        }
        // The number 15 does not choose the row type, the tags do. Columns has to agree with
        // kColumns, or the rows are split in the wrong places.
        const std::string parms = "/Predictor 15 /Columns 7 /Colors " + std::to_string(colors);
        EXPECT_EQ(Decoded(Flate(parms), PdfBuilder::Deflate(filtered)), std::string(expected.begin(), expected.end()));
    }
}

TEST(FlatePredictorTest, Samples)
{
    const std::string row = Bytes({0xA5, 0x3C, 0x12, 0x34});
    struct Case {
        int bits, index, value;
    };
    // Samples count from the high bit of the first byte. 0xA5 is 10 10 01 01 in pairs, so the
    // 2-bit sample 3 is 1; the 1-bit sample 10 is the third bit of 0x3C, also 1. Samples of 16
    // bits have the high byte first. A negative index reads as 0, which suits a left neighbour
    // that lies outside the row.
    const Case cases[] = {
        {1, 0, 1}, {1, 1, 0}, {1, 7, 1}, {1, 10, 1}, {2, 0, 2}, {2, 3, 1}, {4, 1, 5},
        {4, 2, 3}, {8, 1, 0x3C}, {16, 1, 0x1234}, {1, -1, 0}, {8, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, sample " << c.index);
        EXPECT_EQ(ReadSample(row.data(), c.bits, c.index), c.value);
        // A negative index has no place in the row, so there is nothing to write to.
        if (c.index < 0)
            continue;
        std::string copy = row;
        // The exclusive or flips the sample's bits, so the written value surely differs: a 4-bit 5
        // becomes 10. Writing the old value back must restore the whole row; a neighbour changed
        // by either write would still show.
        WriteSample(copy.data(), c.bits, c.index, c.value ^ ((1 << c.bits) - 1));
        EXPECT_EQ(ReadSample(copy.data(), c.bits, c.index), c.value ^ ((1 << c.bits) - 1));
        WriteSample(copy.data(), c.bits, c.index, c.value);
        EXPECT_EQ(copy, row);  // neighbours untouched
    }
}

TEST(FlatePredictorTest, DamagedFlateKeepsWhatInflated)
{
    std::string original;
    for (int i = 0; i < 20000; ++i)
        original += static_cast<char>('a' + (i * 7 + i / 13) % 26);
    const std::string packed = PdfBuilder::Deflate(original);
    // The cuts are half the data, the data without zlib's four-byte checksum at the end, the
    // two-byte header alone, and nothing. No amount of output is demanded, just that it is a
    // prefix of the original.
    for (size_t keep : {packed.size() / 2, packed.size() - 4, size_t{2}, size_t{0}}) {
        SCOPED_TRACE(keep);
        std::vector<char> out = InflateData(packed.data(), static_cast<int>(keep));
        ASSERT_LE(out.size(), original.size());
        EXPECT_EQ(std::string(out.begin(), out.end()), original.substr(0, out.size()));
    }
    EXPECT_EQ(InflateData(packed.data(), static_cast<int>(packed.size())).size(), original.size());
    // Not zlib data at all: nothing, and no exception.
    EXPECT_TRUE(InflateData("not zlib", 8).empty());
    // A cut-off stream inside the chain behaves the same.
    std::string half = Decoded("/Filter /FlateDecode", packed.substr(0, packed.size() / 2));
    // Inside the chain a cut-off Flate stream gives its partial text without an exception, unlike
    // LZW without its end code, which throws. Here some output is required, so that an empty
    // result cannot pass as a prefix.
    EXPECT_FALSE(half.empty());
    EXPECT_EQ(half, original.substr(0, half.size()));
}

TEST(FlatePredictorTest, ExpectedSizeGivesTheSameBytes)
{
    std::string original;
    for (int i = 0; i < 20000; ++i)
        original += static_cast<char>('a' + (i * 7 + i / 13) % 26);
    const std::string packed = PdfBuilder::Deflate(original);
    const int64_t size = static_cast<int64_t>(original.size());
    // Right, short (the buffer grows), far too large (it is given back), and a cut-off stream.
    for (int64_t expected : {size, size - 1, int64_t{1}, 50 * size}) {
        SCOPED_TRACE(expected);
        const std::vector<char> out = InflateData(packed.data(), static_cast<int>(packed.size()), -1, expected);
        EXPECT_EQ(std::string(out.begin(), out.end()), original);
        // The expected size is a hint for the buffer, not a promise. Here the bound is 20000 +
        // 2500 + 4096 = 26596 bytes, so the hint of 50 * 20000 must not leave a million bytes
        // reserved.
        EXPECT_LE(out.capacity(), out.size() + out.size() / 8 + 4096);
        // Half the stream yields less than most of the hints announce. The result must then be as
        // long as what was inflated, with no filler up to the expected size.
        const std::vector<char> cut = InflateData(packed.data(), static_cast<int>(packed.size() / 2), -1, expected);
        EXPECT_EQ(cut, InflateData(packed.data(), static_cast<int>(packed.size() / 2)));
    }
}

TEST(FlatePredictorTest, FilterSelection)
{
    const std::string packed = PdfBuilder::Deflate("hello");
    struct Case {
        std::string entries;
        std::string data;
        std::string out;
        const char* error;  // null: decodes
    };
    // A known name with more letters after it is accepted, as FlateDecodeX shows, but AHex and F
    // are not. Parameters take effect when they have the same shape as the filter entry, both
    // arrays or both single; in the mixed cases the ones stay ones. An odd hex digit is completed
    // with 0, so "41 4" gives 0x41 0x40. The LZW bytes are the 9-bit codes 256, 1, 2, 3, 257,
    // which the predictor sums to 1, 3, 6. A filter that is no name is reported with a blank one.
    const Case cases[] = {
        {"/Filter /FlateDecode", packed, "hello", nullptr},
        {"/Filter /Fl", packed, "hello", nullptr},
        {"/Filter /FlateDecodeX", packed, "hello", nullptr},
        {"/Filter [/FlateDecode]", packed, "hello", nullptr},
        {"/Filter [/Fl /Fl]", PdfBuilder::Deflate(packed), "hello", nullptr},
        {"", "raw", "raw", nullptr},
        {"/Filter [/FlateDecode] /DecodeParms [<< /Predictor 2 /Columns 5 >>]", PdfBuilder::Deflate(Bytes({1, 1, 1, 1, 1})),
         Bytes({1, 2, 3, 4, 5}), nullptr},
        {"/Filter [/FlateDecode] /DecodeParms << /Predictor 2 /Columns 5 >>", PdfBuilder::Deflate(Bytes({1, 1, 1, 1, 1})),
         Bytes({1, 1, 1, 1, 1}), nullptr},
        {"/Filter /FlateDecode /DecodeParms [<< /Predictor 2 /Columns 5 >>]", PdfBuilder::Deflate(Bytes({1, 1, 1, 1, 1})),
         Bytes({1, 1, 1, 1, 1}), nullptr},
        // An empty stream runs no filter at all.
        {"/Filter /AHx", "", "", nullptr},
        {"/Filter /AHx", "41 4>", "A@", nullptr},
        {"/Filter /ASCIIHexDecodeX", "4142>x", "AB", nullptr},
        {"/Filter /AHex", "41>", "", "Unknown filter AHex"},
        {"/Filter /JBIG2Decode", "x", "", "Unknown filter JBIG2Decode"},
        {"/Filter /Crypt", "x", "", "Unknown filter Crypt"},
        {"/Filter /F", "x", "", "Unknown filter F"},
        {"/Filter [/FlateDecode /AHx]", packed, "", nullptr},  // "hello" is no hex: nothing
        {"/Filter [/AHx /FlateDecode]", "789c cb48cdc9c9070006 2c0215>", "hello", nullptr},
        {"/Filter /LZW /DecodeParms << /Predictor 2 /Columns 3 >>", std::string("\x80\x00\x40\x40\x38\x08", 6),
         Bytes({1, 3, 6}), nullptr},
        {"/Filter 5", "x", "", "Unknown filter "},
        {"/Filter (FlateDecode)", "x", "", "Unknown filter "},
        {"/Filter [/FlateDecode 5]", packed, "", "Unknown filter "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        CosObjOwner object = MakeStream(c.entries, c.data);
        auto* stream = CosAs<CosStream>(object);
        ASSERT_NE(stream, nullptr);
        if (!c.error) {
            // The second decode further down must leave the data as it is; running the filters
            // over decoded data would fail or alter it.
            stream->Decode(true);
            EXPECT_EQ(std::string(stream->Data().begin(), stream->Data().end()), c.out);
            EXPECT_FALSE(stream->HasFailed());
            stream->Decode(true);  // once only
            EXPECT_EQ(std::string(stream->Data().begin(), stream->Data().end()), c.out);
            continue;
        }
        try {
            stream->Decode(true);
            ADD_FAILURE() << "no exception";
        } catch (const CosStream::UnknownFilter& e) {
            // The message carries the name as written in the file. In the [/FlateDecode 5] case
            // the error comes up although the first filter is known.
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_TRUE(stream->HasFailed());
        // Every later decode fails the same way, without touching the data.
        const std::vector<char> before = stream->Data();
        // From now on the failure mark answers, with the general message instead of the filter's
        // name. The copy taken before shows that the attempt leaves the data alone.
        try {
            stream->Decode(true);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "load stream failed");
        }
        EXPECT_EQ(stream->Data(), before);
        // The accessor for decoded data refuses a failed stream too, so a caller cannot take the
        // leftover bytes for a result.
        EXPECT_THROW(stream->GetDecodedData(), std::runtime_error);
    }
}

} // namespace
