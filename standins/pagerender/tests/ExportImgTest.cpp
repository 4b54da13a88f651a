/*
 * Runs the exported C functions on real files and judges them by their answers, the names of the
 * pictures left in the folder and the size in a PNG's header. The fixture opens a five-page
 * document before each test and closes it afterwards, and the damaged document is opened by the
 * one test that needs it. The warning is kept per handle, so it is asked for after an export on
 * that same handle and before the handle is closed.
 */
#include "standins/pagerender/tests/PageRenderFixture.h"

#include <cstdint>

namespace {

// A PNG's width and height from its header; 0 x 0 when it is not one.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    // The 24 bytes are the 8-byte signature, the first chunk's length and type, then width at 16
    // and height at 20. A shorter file fails the read and gives 0 x 0.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[2] != 'N')
        return {0, 0};
    // PNG stores numbers with the high byte first: 00 00 03 30 is 816. The casts come before the
    // shifts so that a high byte does not shift into an int's sign bit.
    auto be = [&](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
               header[at + 3];
    };
    return {be(16), be(20)};
}

} // namespace

class ExportImgTest : public PageRenderFixture {
protected:
    void SetUp() override
    {
        PageRenderFixture::SetUp();
        handle_ = OpenPDF(Path("five.pdf").c_str(), "");
        // A failure here skips the test's body, but TearDown still runs, and ClosePDF then just
        // answers 0 for the unknown handle.
        ASSERT_GT(handle_, 0);
    }
    void TearDown() override
    {
        ClosePDF(handle_);
        PageRenderFixture::TearDown();
    }
    int handle_ = 0;
};

TEST_F(ExportImgTest, PicturesAreNamedByTheirPage)
{
    struct Case {
        int first;
        int last;
        int written;
        int firstName;  // the page of the first picture
    };
    // 0 to 0 is the whole document; a last page past the count stops at it.
    const Case cases[] = {{3, 5, 3, 3}, {0, 0, 5, 1}, {-2, 2, 2, 1}, {4, 99, 2, 4},
                          {5, 5, 1, 5}, {5, 3, 0, 0}, {6, 9, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "-" << c.last);
        // A folder for each case keeps its names apart from the others'. An empty range must not
        // even create it: 6 to 9 becomes 6 to 5 once the last page is cut to the count.
        const auto out = folder_ / ("out" + std::to_string(c.first) + "_" + std::to_string(c.last));
        EXPECT_EQ(ExportIMG(handle_, out.c_str(), "", 4, 72, 24, c.first, c.last, 0), c.written);
        std::vector<std::string> expected;
        // The fixed "000" is enough because the page numbers here have one digit.
        for (int i = 0; i < c.written; ++i) expected.push_back("000" + std::to_string(c.firstName + i) + ".png");
        EXPECT_EQ(Names(out), expected);
        if (c.written == 0) {
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

TEST_F(ExportImgTest, AnExportTellsWhenAPageLostContent)
{
    const int damaged = OpenPDF(
        Write("damaged.pdf", testsupport::PagesWithUndecodableMiddle("0 0 m 100 100 l S", "0 0 m 100 100 l S")).c_str(), "");
    ASSERT_GT(damaged, 0);
    struct Case {
        int handle;
        int first;
        int last;
        // Only page 2 is damaged, so just the ranges that include it give 36. The case 3 to 3
        // follows one that gave 36 and shows that each successful export sets the warning anew.
        int warning;
    } cases[] = {{damaged, 1, 1, 0}, {damaged, 1, 3, 36}, {damaged, 3, 3, 0}, {damaged, 2, 2, 36}, {handle_, 1, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handle << ": " << c.first << "-" << c.last);
        // A damaged page is still drawn and counted, so the number written is the full range.
        ASSERT_EQ(ExportIMG(c.handle, Path("out").c_str(), "", 4, 36, 24, c.first, c.last, 0), c.last - c.first + 1);
        EXPECT_EQ(ExportIMG_Warning(c.handle), c.warning);
    }
    // Handles count up from 1, so one 100 higher has not been given out.
    EXPECT_EQ(ExportIMG_Warning(damaged + 100), 0);
    ClosePDF(damaged);
    EXPECT_EQ(ExportIMG_Warning(damaged), 0);
}

TEST_F(ExportImgTest, PicturesTakeThePageAtTheResolutionWithThePrefix)
{
    // Neither folder exists yet, so the call has to make both.
    const auto out = folder_ / "made" / "below";
    ASSERT_EQ(ExportIMG(handle_, out.c_str(), "page-", 4, 96, 24, 2, 2, 0), 1);
    EXPECT_EQ(Names(out), std::vector<std::string>{"page-0002.png"});
    // 612 x 792 points at 96 dpi.
    EXPECT_EQ(PngSize(out / "page-0002.png"), std::make_pair(816u, 1056u));
}

TEST_F(ExportImgTest, BadRequestsAnswerZeroAndLeaveNothing)
{
    Write("file", "a file where a folder should be");
    struct Case {
        const char* what;
        int handle;
        std::string folder;
        const char* prefix;
        int format;
        int resolution;
        int depth;
    };
    const std::string out = Path("out");
    // The range used below is valid, so each row fails by the field it names. At 1490 dpi a height
    // of 792 points gives 16390 pixels, just over the limit of 16384, while the width of 612 would
    // still fit.
    const Case cases[] = {
        {"format 0", handle_, out, "", 0, 72, 24},
        {"format 8", handle_, out, "", 8, 72, 24},
        {"depth 16", handle_, out, "", 4, 72, 16},
        {"resolution 0", handle_, out, "", 4, 0, 24},
        {"resolution past the largest picture", handle_, out, "", 4, 100000, 24},
        {"resolution just past it", handle_, out, "", 4, 1490, 24},
        {"unknown handle", handle_ + 100, out, "", 4, 72, 24},
        {"folder under a file", handle_, Path("file") + "/sub", "", 4, 72, 24},
        {"prefix leaving the folder", handle_, out, "../x", 4, 72, 24},
        {"no folder", handle_, "", "", 4, 72, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExportIMG(c.handle, c.folder.c_str(), c.prefix, c.format, c.resolution, c.depth, 1, 2, 0), 0);
        // Listing the parent folder also catches an output folder that was created and left behind
        // empty.
        EXPECT_EQ(Names(folder_), (std::vector<std::string>{"file", "five.pdf"}));
    }
    // Null strings become empty ones, so this is refused as a request without a folder.
    EXPECT_EQ(ExportIMG(handle_, nullptr, nullptr, 4, 72, 24, 1, 1, 0), 0);
}
