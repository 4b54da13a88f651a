// Both generic-region images of the corpus (arithmetic with typical prediction, and MMR) decode
// to the reference bitmap bit for bit. The raw stream is taken with the other engine's reader.
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/jbig2/JBIG2Rasterizer.h"
#include "htmlengine/reader/jbig2/Jbig2Decoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kPipelineLimit = 157286400;

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> packed;  // rows of (width + 7) / 8 bytes, 1 = white, like the decoder's output
};

GreyImage ReadPng(const fs::path& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    GreyImage result;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return result;
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr))
        return result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    const int rowBytes = (result.width + 7) / 8;
    result.packed.assign(static_cast<size_t>(rowBytes) * result.height, 0);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            if (grey[static_cast<size_t>(y) * result.width + x] >= 128)
                result.packed[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return result;
}

// The raw bytes of the file's first JBIG2 image stream.
std::vector<uint8_t> RawJbig2Stream(const fs::path& file)
{
    const std::string text = file.string();
    const std::u16string path(text.begin(), text.end());
    CosDoc doc(path.c_str(), "\0");
    for (int number = 1; number < doc.GetTableSize(); ++number) {
        CosObjOwner object = doc.GetObject(number);
        if (auto* stream = CosAs<CosStream>(object); stream && IsJBIG2(*stream))
            return {stream->Data().begin(), stream->Data().end()};
    }
    return {};
}

class Jbig2Corpus : public testing::TestWithParam<const char*> {};

TEST_P(Jbig2Corpus, DecodesToTheReferenceBitmap)
{
    const fs::path file = fs::path(TIDE_CORPUS_DIR) / "pdf" / GetParam();
    const fs::path reference = fs::path(TIDE_CORPUS_DIR) / "truth" / "image-jbig2.reference.png";
    if (!fs::exists(file) || !fs::exists(reference))
        GTEST_SKIP() << "corpus absent";
    const GreyImage expected = ReadPng(reference);
    ASSERT_GT(expected.width, 0);
    const std::vector<uint8_t> raw = RawJbig2Stream(file);
    ASSERT_FALSE(raw.empty());

    ImageDecodeInput input;
    const std::vector<uint8_t> page = Jbig2Decode(input, raw, {}, kPipelineLimit);
    ASSERT_EQ(page.size(), expected.packed.size());
    size_t differing = 0;
    for (size_t i = 0; i < page.size(); ++i)
        differing += page[i] != expected.packed[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(input.data, nullptr);

    // Cut in the middle of the region data: the region is still placed, with what decoded.
    const std::vector<uint8_t> cut(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(raw.size() / 2));
    const std::vector<uint8_t> partial = Jbig2Decode(input, cut, {}, kPipelineLimit);
    ASSERT_EQ(partial.size(), expected.packed.size());
    const size_t top = partial.size() / 8;  // the first rows come from data before the cut
    EXPECT_TRUE(std::equal(partial.begin(), partial.begin() + static_cast<ptrdiff_t>(top), expected.packed.begin()));
}

INSTANTIATE_TEST_SUITE_P(Files, Jbig2Corpus, testing::Values("image-jbig2-generic.pdf", "image-jbig2-mmr.pdf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("mmr") != std::string::npos ? "mmr" : "generic";
                         });

} // namespace
