// The fax and JPEG images of the corpus, taken raw from their files with qpdf, decode like the
// peers do: fax bitmaps equal pdfimages' pixel for pixel (as shown, whatever the stored
// polarity), JPEG samples lie within 2 of libjpeg's with replicating upsampling (djpeg
// -nosmooth; python3-pil for CMYK, which it hands out inverted). Our inverse DCT rounds up at
// each of its halving stages, libjpeg's does not: a component can come out 1 higher, and
// YCbCr to RGB scales a chroma difference by up to 1.772, so converted samples may lie 3 off.
// Absent files or tools skip.
#include "engine/reader/filters/ASCII85Filter.h"
#include "htmlengine/reader/codecs/CcittFaxDecoder.h"
#include "htmlengine/reader/codecs/DctDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string CorpusPath(const char* file) { return std::string(TIDE_CORPUS_DIR "/pdf/") + file; }

// Standard output of a shell command; empty when it fails.
Bytes RunCommand(const std::string& command)
{
    Bytes out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.insert(out.end(), buffer, buffer + n);
    if (pclose(pipe) != 0)
        out.clear();
    return out;
}

Bytes RawStream(const char* file, int object)
{
#ifdef TIDE_QPDF
    if (!fs::exists(CorpusPath(file)))
        return {};
    return RunCommand(std::string(TIDE_QPDF) + " --show-object=" + std::to_string(object) + " --raw-stream-data '" +
               CorpusPath(file) + "' 2>/dev/null");
#else
    (void)file, (void)object;
    return {};
#endif
}

// The samples of a binary netpbm image (P4, P5 or P6) after its header.
bool NetpbmSamples(const Bytes& file, Bytes& samples)
{
    if (file.size() < 3 || file[0] != 'P' || (file[1] != '4' && file[1] != '5' && file[1] != '6'))
        return false;
    int fields = file[1] == '4' ? 3 : 4;
    size_t at = 2;
    for (int field = 1; field < fields; ++field) {
        while (at < file.size() && (isspace(file[at]) || file[at] == '#')) {
            if (file[at] == '#')
                while (at < file.size() && file[at] != '\n')
                    ++at;
            ++at;
        }
        while (at < file.size() && isdigit(file[at]))
            ++at;
    }
    samples.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 1), file.end());
    return true;
}

struct TempFile {
    fs::path path;
    explicit TempFile(const std::string& name, const Bytes& bytes)
        : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { fs::remove(path); }
};

struct FaxCase {
    const char* file;
    int page, object;
    CcittFaxParams params;
};

CcittFaxParams Fax(int K, bool endOfLine, int columns, int rows)
{
    CcittFaxParams params;
    params.K = K;
    params.EndOfLine = endOfLine;
    params.Columns = columns;
    params.Rows = rows;
    return params;
}

const FaxCase kFaxCases[] = {
    {"scan-ccitt-g3.pdf", 1, 2, Fax(0, true, 850, 1100)},
    {"scan-ccitt-g3.pdf", 2, 5, Fax(4, true, 850, 1100)},
    {"scan-ccitt-g4.pdf", 1, 7, Fax(-1, false, 1700, 2200)},
};

TEST(CodecsCorpus, FaxImagesEqualPdfimages)
{
    for (const FaxCase& c : kFaxCases) {
        SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
        Bytes raw = RawStream(c.file, c.object);
        if (raw.empty())
            GTEST_SKIP() << "corpus file or qpdf absent";
        Bytes ours;
        ASSERT_EQ(DecodeCcittFax(raw, c.params, ours), CodecEnd::kComplete);
        size_t rowBytes = (static_cast<size_t>(c.params.Columns) + 7) / 8;
        ASSERT_EQ(ours.size(), rowBytes * static_cast<size_t>(c.params.Rows));

        fs::path prefix = fs::temp_directory_path() / ("codecs-corpus-" + std::to_string(::getpid()));
        std::string page = std::to_string(c.page);
#ifdef TIDE_PDFIMAGES
        Bytes pbm = RunCommand(std::string(TIDE_PDFIMAGES) + " -f " + page + " -l " + page + " '" + CorpusPath(c.file) +
                        "' '" + prefix.string() + "' 2>/dev/null && cat '" + prefix.string() + "-000.pbm'");
#else
        Bytes pbm;
#endif
        fs::remove(prefix.string() + "-000.pbm");
        Bytes theirs;
        if (!NetpbmSamples(pbm, theirs))
            GTEST_SKIP() << "pdfimages absent";
        ASSERT_EQ(theirs.size(), ours.size());
        // Ours: 1 is white as stored; pdfimages' bitmap: 1 is black as shown.
        size_t differing = 0;
        for (size_t row = 0; row < static_cast<size_t>(c.params.Rows); ++row)
            for (size_t x = 0; x < static_cast<size_t>(c.params.Columns); ++x) {
                size_t at = row * rowBytes + x / 8;
                int mask = 0x80 >> (x % 8);
                differing += ((ours[at] & mask) != 0) == ((theirs[at] & mask) != 0);
            }
        EXPECT_EQ(differing, 0u);
    }
}

struct JpegCase {
    const char* name;
    const char* file;
    int object, width, height, components;
    bool ascii85;  // the JPEG sits inside ASCII85
    int tolerance;
};

const JpegCase kJpegCases[] = {
    {"baseline YCbCr", "image-dct.pdf", 16, 640, 420, 3, false, 3},
    {"progressive YCbCr", "image-dct.pdf", 2, 640, 420, 3, false, 3},
    {"grey", "image-dct.pdf", 5, 640, 420, 1, false, 2},
    {"CMYK with Adobe marker", "image-dct.pdf", 8, 640, 420, 4, false, 2},
    {"ASCII85 chain, YCbCr", "filters.pdf", 9, 96, 96, 3, true, 3},
};

// libjpeg's samples of the JPEG; CMYK ones as stored.
Bytes Reference(const Bytes& jpeg, int components)
{
    TempFile file("codecs-corpus-jpeg", jpeg);
    Bytes samples;
    if (components == 4) {
#ifdef TIDE_PYTHON3
        samples = RunCommand(std::string(TIDE_PYTHON3) +
                      " -c 'import sys; from PIL import Image; "
                      "sys.stdout.buffer.write(Image.open(sys.argv[1]).tobytes())' '" +
                      file.path.string() + "' 2>/dev/null");
#endif
        for (uint8_t& s : samples)
            s = static_cast<uint8_t>(255 - s);
        return samples;
    }
#ifdef TIDE_DJPEG
    NetpbmSamples(RunCommand(std::string(TIDE_DJPEG) + " -nosmooth -pnm '" + file.path.string() + "'"), samples);
#endif
    return samples;
}

// The component count of the first SOF0 or SOF2 header.
int FrameComponents(const Bytes& jpeg)
{
    for (size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
            return jpeg[i + 9];
    return 0;
}

// The worst difference from libjpeg stays within the tolerance, and samples more than 2 off are
// rare (under 1%).
void ExpectCloseToLibjpeg(const Bytes& ours, const Bytes& theirs, int tolerance)
{
    ASSERT_EQ(theirs.size(), ours.size());
    int worst = 0;
    size_t pastTwo = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        int difference = std::abs(ours[i] - theirs[i]);
        worst = std::max(worst, difference);
        pastTwo += difference > 2;
    }
    EXPECT_LE(worst, tolerance);
    EXPECT_LE(pastTwo, ours.size() / 100);
}

TEST(CodecsCorpus, JpegImagesCloseToLibjpeg)
{
    for (const JpegCase& c : kJpegCases) {
        SCOPED_TRACE(c.name);
        Bytes jpeg = RawStream(c.file, c.object);
        if (jpeg.empty())
            GTEST_SKIP() << "corpus file or qpdf absent";
        if (c.ascii85) {
            std::vector<char> decoded =
                cos_filters::DecodeASCII85({reinterpret_cast<const char*>(jpeg.data()), jpeg.size()});
            jpeg.assign(decoded.begin(), decoded.end());
        }
        Bytes ours;
        ASSERT_EQ(DecodeDct(jpeg, DctParams{}, ours), CodecEnd::kComplete);
        ASSERT_EQ(ours.size(), static_cast<size_t>(c.width) * c.height * c.components);
        Bytes theirs = Reference(jpeg, c.components);
        if (theirs.empty())
            GTEST_SKIP() << "djpeg or python3-pil absent";
        ExpectCloseToLibjpeg(ours, theirs, c.tolerance);
    }
}

// The saved fuzz inputs: odd sizes, 4:2:0 and 4:2:2, restart intervals in baseline and
// progressive images, a baseline image with one scan per component, grey and CMYK.
TEST(CodecsCorpus, SeedJpegsCloseToLibjpeg)
{
    for (const auto& entry : fs::directory_iterator(GLEAN_DCT_SEEDS)) {
        if (entry.path().filename() == "truncated.jpg")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Bytes ours;
        ASSERT_EQ(DecodeDct(jpeg, DctParams{}, ours), CodecEnd::kComplete);
        int components = FrameComponents(jpeg);
        Bytes theirs = Reference(jpeg, components);
        if (theirs.empty())
            GTEST_SKIP() << "djpeg or python3-pil absent";
        ExpectCloseToLibjpeg(ours, theirs, components == 1 ? 2 : 3);
    }
}

} // namespace
