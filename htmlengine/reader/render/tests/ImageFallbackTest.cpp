// Images whose dictionaries leave things to their data, and images that cannot be decoded:
// a JPEG 2000 image without a colour space or sample depth takes both from its codestream, and
// an image whose samples cannot be decoded leaves the page as it was rather than black.
#include "htmlengine/reader/render/tests/DrawnDocument.h"
#include "htmlengine/reader/streams/ImageDecoders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace glean;
using glean::test::DrawnDocument;

namespace {

namespace fs = std::filesystem;

// A 32 x 32 grey image of level 200 as a bare codestream; empty when the encoder is missing.
std::string GreyCodestream()
{
    if (std::system("command -v opj_compress >/dev/null 2>&1") != 0)
        return {};
    const fs::path dir = fs::temp_directory_path() / ("glean_fallback_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream pgm(dir / "in.pgm", std::ios::binary);
        pgm << "P5\n32 32\n255\n" << std::string(1024, static_cast<char>(200));
    }
    const std::string command = "opj_compress -i " + (dir / "in.pgm").string() + " -o " + (dir / "out.j2k").string() +
                                " -n 2 >/dev/null 2>&1";
    std::string bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(dir / "out.j2k", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove_all(dir);
    return bytes;
}

// The pixel at the middle of a 100 x 100 page that draws /Im over its middle.
uint32_t MiddlePixel(const std::string& imageDict, const std::string& data)
{
    DrawnDocument drawn(100, 100, "/XObject << /Im 10 0 R >>", "q 60 0 0 60 20 20 cm /Im Do Q", {},
                        {{10, {imageDict, data}}});
    if (!drawn.document)
        return 1;
    PlugImageDecoders(drawn.conversion.decoders);
    gp::RasterTarget raster(100, 100);
    drawn.Draw(&raster);
    return raster.GetPixel(50, 50) & 0xFFFFFF;
}

} // namespace

TEST(ImageFallback, JpxTakesItsLayoutFromTheCodestream)
{
    const std::string codestream = GreyCodestream();
    if (codestream.empty())
        GTEST_SKIP() << "no codestream from opj_compress";
    const std::string image = "/Type /XObject /Subtype /Image /Width 32 /Height 32 /Filter /JPXDecode";
    EXPECT_EQ(MiddlePixel(image, codestream), 0xC8C8C8u);
    EXPECT_EQ(MiddlePixel(image + " /ColorSpace /DeviceGray", codestream), 0xC8C8C8u);
}

TEST(ImageFallback, UndecodableImageLeavesThePageAsItWas)
{
    const std::string image = "/Type /XObject /Subtype /Image /Width 32 /Height 32 /BitsPerComponent 8 "
                              "/ColorSpace /DeviceGray /Filter /JPXDecode";
    EXPECT_EQ(MiddlePixel(image, "not a codestream"), 0xFFFFFFu);
}
