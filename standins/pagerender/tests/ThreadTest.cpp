#include "standins/pagerender/tests/PageRenderFixture.h"

#include <atomic>
#include <thread>

using ThreadTest = PageRenderFixture;

// The desktop program opens, counts and closes on its interface thread while its worker exports.
TEST_F(ThreadTest, OpenCountCloseRunBesideAnExport)
{
    const std::string pdf = Path("five.pdf");
    const int exporting = OpenPDF(pdf.c_str(), "");
    ASSERT_GT(exporting, 0);
    std::atomic<bool> done{false};
    int exported = 0;
    std::thread worker([&] {
        for (int round = 0; round < 3; ++round) {
            const auto out = folder_ / ("round" + std::to_string(round));
            exported += ExportIMG(exporting, out.c_str(), "", 4, 36, 24, 0, 0, 0);
        }
        done = true;
    });
    int opened = 0;
    bool consistent = true;
    while (!done || opened < 3) {
        const int h = OpenPDF(pdf.c_str(), "");
        consistent = consistent && h > 0 && GetPageNum(h) == 5 && ClosePDF(h) == 1 && GetPageNum(h) == -1;
        ++opened;
    }
    worker.join();
    EXPECT_TRUE(consistent);
    EXPECT_EQ(exported, 15);
    EXPECT_EQ(ClosePDF(exporting), 1);
}

// A handle closed during an export ends it after the page being drawn, with nothing left.
TEST_F(ThreadTest, ClosingDuringAnExportTakesItsPicturesBack)
{
    const int h = OpenPDF(Path("five.pdf").c_str(), "");
    ASSERT_GT(h, 0);
    const auto out = folder_ / "closed";
    int result = -1;
    std::thread worker([&] { result = ExportIMG(h, out.c_str(), "", 4, 72, 24, 0, 0, 0); });
    ClosePDF(h);
    worker.join();
    EXPECT_TRUE(result == 0 || result == 5);
    if (result == 0) {
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}
