// Images encoded by the reference encoder decode back to their source: exactly with the
// reversible transform, within 40 dB with the irreversible one.
#include "htmlengine/reader/jpx/JpxDecoder.h"
#include "JpxStreamBuilder.h"
#include "JpxTestFiles.h"

#include <unistd.h>

using namespace jpxtest;

namespace {

// The options are pasted into the encoder's command line, and the extension makes it write a bare
// codestream or a JP2 file. maxValue must be 255 or 4095, because the test unpacks 8 bits up to
// 255 and 12 bits above.
struct RoundTripCase {
    const char* name;
    int width, height, components, maxValue;
    const char* options;
    const char* extension;
    bool lossless;
};

// The lossless flag has to match the options: -I selects the irreversible transform, so those
// cases are judged by PSNR. Each -r list ends in 1, a last layer without rate reduction, which is
// what lets layered cases be compared exactly. Names must stay distinct after punctuation turns
// into underscores, since they become test names.
const RoundTripCase kCases[] = {
    {"grey 5/3", 67, 45, 1, 255, "", "j2k", true},
    {"RGB with the component transform", 50, 37, 3, 255, "-mct 1", "j2k", true},
    {"12-bit grey", 41, 33, 1, 4095, "", "j2k", true},
    {"three tiles", 80, 40, 3, 255, "-t 30,40 -n 4", "j2k", true},
    {"tiles across and down", 70, 70, 1, 255, "-t 32,32 -n 3", "j2k", true},
    {"three layers LRCP", 64, 48, 3, 255, "-r 40,10,1 -p LRCP", "j2k", true},
    {"three layers RLCP", 64, 48, 3, 255, "-r 40,10,1 -p RLCP", "j2k", true},
    {"three layers RPCL", 64, 48, 3, 255, "-r 40,10,1 -p RPCL", "j2k", true},
    {"small code-blocks, odd origin", 45, 29, 1, 255, "-b 8,16 -d 3,5", "j2k", true},
    {"tile-parts by resolution", 64, 48, 3, 255, "-t 32,48 -n 3 -TP R", "j2k", true},
    {"tile-parts by layer", 64, 48, 1, 255, "-r 30,1 -TP L", "j2k", true},
    {"start-of-packet and end-of-header markers", 64, 48, 3, 255, "-SOP -EPH -r 20,1", "j2k", true},
    {"context reset, causal contexts, segmentation symbols", 64, 48, 3, 255, "-M 58 -r 20,1", "j2k", true},
    {"9/7", 96, 64, 3, 255, "-I", "j2k", false},
    {"9/7 grey in tiles", 60, 50, 1, 255, "-I -t 25,25 -n 4", "j2k", false},
    {"precincts", 64, 64, 1, 255, "-c [16,16] -n 4", "j2k", true},
    {"precincts of each level, layers, LRCP", 70, 50, 3, 255, "-c [64,64],[32,32],[16,16] -r 30,1", "j2k", true},
    {"precincts RLCP", 70, 50, 3, 255, "-c [32,32],[16,16] -r 30,1 -p RLCP", "j2k", true},
    {"precincts RPCL", 70, 50, 3, 255, "-c [32,32],[16,16] -r 30,1 -p RPCL", "j2k", true},
    {"precincts PCRL", 70, 50, 3, 255, "-c [32,32],[16,16] -r 30,1 -p PCRL", "j2k", true},
    {"precincts CPRL in tiles", 70, 50, 3, 255, "-c [32,32],[16,16] -p CPRL -t 40,30 -n 3", "j2k", true},
    {"precincts smaller than code-blocks", 64, 64, 1, 255, "-c [8,8] -b 32,32 -n 3", "j2k", true},
    {"arithmetic bypass", 64, 64, 1, 255, "-M 1", "j2k", true},
    {"bypass in layers", 64, 48, 3, 255, "-M 1 -r 40,10,1", "j2k", true},
    {"termination of every pass", 64, 64, 1, 255, "-M 4", "j2k", true},
    {"termination of every pass in layers", 64, 48, 3, 255, "-M 4 -r 40,10,1", "j2k", true},
    {"bypass with termination, reset and segmentation symbols", 64, 48, 3, 255, "-M 39 -r 20,1", "j2k", true},
    {"every code-block style with precincts", 70, 50, 3, 255, "-M 63 -c [32,32],[16,16] -r 30,1 -p RPCL", "j2k", true},
    {"bypass with the 9/7 transform", 96, 64, 3, 255, "-M 1 -I", "j2k", false},
    {"JP2 grey", 33, 21, 1, 255, "-n 4", "jp2", true},
    {"JP2 RGB", 40, 30, 3, 255, "-n 4", "jp2", true},
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class JpxRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The source is generated, encoded by the outside program and read back into memory, and only then
// decoded here, so a mismatch points at the decoder as long as the encoder's options are right.
TEST_P(JpxRoundTrip, DecodesToTheSource)
{
    const RoundTripCase& c = GetParam();
    if (!HaveTool("opj_compress"))
        GTEST_SKIP() << "opj_compress not installed";
    const fs::path dir = ScratchDir("roundtrip");
    const Pnm source = MakeImage(c.width, c.height, c.components, c.maxValue);
    // WritePnm writes P5 for one component and P6 for any other count, so a case needs 1 or 3
    // components for its file to be valid.
    const fs::path in = dir / (c.components == 1 ? "in.pgm" : "in.ppm");
    const fs::path out = dir / (std::string("out.") + c.extension);
    WritePnm(in, source);
    ASSERT_TRUE(RunCommand("opj_compress -i " + in.string() + " -o " + out.string() + " " + c.options));
    const std::vector<uint8_t> data = ReadFile(out);
    // The encoded bytes are in memory by now. Removing the directory before the checks means a
    // failed assertion below leaves no files, and the next case, which uses the same path, starts
    // empty.
    fs::remove_all(dir);

    ImageDecodeInput input;
    const std::vector<uint8_t> decoded = JpxDecode(input, data, kPipelineLimit);
    const int bits = c.maxValue > 255 ? 12 : 8;
    const std::vector<int> samples = Unpack(decoded, bits, source.samples.size());
    // Unpack stops when the bytes run out, so a refused or short decode shows up here. The check
    // has to be fatal because Psnr indexes both vectors by the length of the first.
    ASSERT_EQ(samples.size(), source.samples.size());
    if (c.lossless)
        EXPECT_EQ(samples, source.samples);
    else
        EXPECT_GE(Psnr(samples, source.samples, c.maxValue), 40.0);
}

// GoogleTest allows only letters, digits and underscores in these names, so "grey 5/3" becomes
// grey_5_3.
INSTANTIATE_TEST_SUITE_P(Encoded, JpxRoundTrip, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

} // namespace

namespace {

// The file's header superbox with its colour box replaced by `colour` boxes.
std::vector<uint8_t> WithColourBoxes(const std::vector<uint8_t>& jp2, const std::vector<std::vector<uint8_t>>& colour)
{
    // Big-endian, without a bounds check of its own; both loops make sure that 8 bytes remain
    // before calling it.
    auto u32 = [](const std::vector<uint8_t>& b, size_t at) {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    };
    std::vector<uint8_t> out;
    for (size_t at = 0; at + 8 <= jp2.size();) {
        const uint32_t length = u32(jp2, at);
        const std::string type(jp2.begin() + at + 4, jp2.begin() + at + 8);
        // Lengths 0 and 1 have special meanings in JP2 and are not handled. Refusing anything
        // below the 8-byte header also keeps the loop moving forward.
        if (length < 8 || at + length > jp2.size())
            return {};
        if (type != "jp2h") {
            out.insert(out.end(), jp2.begin() + at, jp2.begin() + at + length);
        } else {
            std::vector<uint8_t> inner;
            for (size_t in = at + 8; in + 8 <= at + length;) {
                const uint32_t innerLength = u32(jp2, in);
                if (innerLength < 8)
                    return {};
                if (std::string(jp2.begin() + in + 4, jp2.begin() + in + 8) == "colr") {
                    // The whole list goes in where a colour box stood, so the order of the other
                    // header boxes is kept. A header without a colour box gets none.
                    for (const auto& box : colour)
                        inner.insert(inner.end(), box.begin(), box.end());
                } else {
                    inner.insert(inner.end(), jp2.begin() + in, jp2.begin() + in + innerLength);
                }
                in += innerLength;
            }
            // The superbox is written anew because its length changes: a 15-byte enumerated box
            // replaced by the 27-byte ProfileColour makes it 12 bytes longer.
            const auto box = Box("jp2h", inner);
            out.insert(out.end(), box.begin(), box.end());
        }
        at += length;
    }
    return out;
}

// The encode is reversible and the profile's content is only filler text, so equality with the
// source shows that the samples come out unconverted, with or without an enumerated space beside
// the profile.
TEST(JpxRoundTripColour, ProfileAloneOrBesideAnEnumeratedSpaceDecodes)
{
    if (!HaveTool("opj_compress"))
        GTEST_SKIP() << "opj_compress not installed";
    const fs::path dir = ScratchDir("colour");
    const Pnm source = MakeImage(36, 28, 3, 255);
    WritePnm(dir / "in.ppm", source);
    ASSERT_TRUE(RunCommand("opj_compress -n 3 -i " + (dir / "in.ppm").string() + " -o " + (dir / "out.jp2").string()));
    const std::vector<uint8_t> jp2 = ReadFile(dir / "out.jp2");
    fs::remove_all(dir);

    const std::vector<uint8_t> both = WithColourBoxes(jp2, {ProfileColour(), EnumeratedColour(16)});
    const std::vector<uint8_t> profileOnly = WithColourBoxes(jp2, {ProfileColour()});
    // Checking one result is enough: whether the boxes can be walked depends on jp2 alone, which
    // both calls share.
    ASSERT_FALSE(both.empty());
    ImageDecodeInput input;
    const std::vector<uint8_t> decoded = JpxDecode(input, both, kPipelineLimit);
    EXPECT_EQ(std::vector<int>(decoded.begin(), decoded.end()), source.samples);
    const std::vector<uint8_t> fromProfile = JpxDecode(input, profileOnly, kPipelineLimit);
    EXPECT_EQ(std::vector<int>(fromProfile.begin(), fromProfile.end()), source.samples);
}

} // namespace
