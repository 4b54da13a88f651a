// The corpus's JPEG 2000 images decode like the reference decoder decodes the same bytes:
// the lossless one equal, the lossy one within 2 per sample.
#include "htmlengine/reader/jpx/JpxDecoder.h"
#include "JpxTestFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace jpxtest;

namespace {

// The data of every stream whose dictionary names the JPXDecode filter (uncompressed files
// with a direct /Length, as the corpus writes them).
std::vector<std::vector<uint8_t>> JpxStreams(const std::vector<uint8_t>& pdf)
{
    std::vector<std::vector<uint8_t>> streams;
    const std::string text(pdf.begin(), pdf.end());
    for (size_t at = text.find("/JPXDecode"); at != std::string::npos; at = text.find("/JPXDecode", at + 1)) {
        const size_t open = text.rfind("<<", at), close = text.find(">>", at);
        const size_t length = text.find("/Length", open);
        if (open == std::string::npos || close == std::string::npos || length > close)
            continue;
        const size_t size = std::stoul(text.substr(length + 7, 20));
        size_t data = text.find("stream", close) + 6;
        if (text[data] == '\r')
            ++data;
        if (text[data] == '\n')
            ++data;
        if (data + size <= pdf.size())
            streams.emplace_back(pdf.begin() + data, pdf.begin() + data + size);
    }
    return streams;
}

TEST(JpxCorpus, DecodesLikeTheReferenceDecoder)
{
    const fs::path file = fs::path(TIDE_CORPUS_DIR) / "pdf" / "image-jpx.pdf";
    if (!fs::exists(file) || !HaveTool("opj_decompress"))
        GTEST_SKIP() << "corpus or opj_decompress missing";
    const auto streams = JpxStreams(ReadFile(file));
    ASSERT_EQ(streams.size(), 2u);
    const fs::path dir = ScratchDir("corpus");
    int exact = 0;
    for (const auto& stream : streams) {
        const bool bare = stream[0] == 0xFF;
        const fs::path in = dir / (bare ? "in.j2k" : "in.jp2"), out = dir / "out.pnm";
        WriteFile(in, stream);
        ASSERT_TRUE(RunCommand("opj_decompress -i " + in.string() + " -o " + out.string()));
        const Pnm reference = ReadPnm(out);
        ASSERT_FALSE(reference.samples.empty());

        ImageDecodeInput input;
        const std::vector<uint8_t> decoded = JpxDecode(input, stream, kPipelineLimit);
        ASSERT_EQ(decoded.size(), reference.samples.size());
        int worst = 0;
        for (size_t i = 0; i < decoded.size(); ++i)
            worst = std::max(worst, std::abs(int(decoded[i]) - reference.samples[i]));
        EXPECT_LE(worst, 2);
        exact += worst == 0;
    }
    fs::remove_all(dir);
    EXPECT_GE(exact, 1);  // the lossless image
}

} // namespace
