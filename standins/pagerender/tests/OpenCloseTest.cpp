#include "standins/pagerender/tests/PageRenderFixture.h"

using OpenCloseTest = PageRenderFixture;

TEST_F(OpenCloseTest, AnswersHandlesAboveZeroNeverReused)
{
    const int first = OpenPDF(Path("five.pdf").c_str(), "");
    ASSERT_GT(first, 0);
    EXPECT_EQ(GetPageNum(first), 5);
    EXPECT_EQ(ClosePDF(first), 1);
    EXPECT_EQ(ClosePDF(first), 0);
    EXPECT_EQ(GetPageNum(first), -1);
    const int second = OpenPDF(Path("five.pdf").c_str(), nullptr);
    EXPECT_GT(second, first);
    EXPECT_EQ(ClosePDF(second), 1);
}

TEST_F(OpenCloseTest, UnreadableFilesAnswerMinusTwo)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"text.pdf", "just some text, no document\n"},
        {"empty.pdf", ""},
        {"cut.pdf", testsupport::PdfBuilder().MinimalDocument({"0 0 m"}).Build().substr(0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenPDF(Write(c.name, c.bytes).c_str(), ""), -2);
    }
    EXPECT_EQ(OpenPDF(Path("missing.pdf").c_str(), ""), -2);
    EXPECT_EQ(OpenPDF(nullptr, nullptr), -2);
}

TEST_F(OpenCloseTest, UnknownHandlesAndPagesAnswerTheirFailureValues)
{
    const int h = OpenPDF(Path("five.pdf").c_str(), "");
    ASSERT_GT(h, 0);
    struct Case {
        int handle;
        int page;
        int width;
        int height;
    };
    const Case cases[] = {{h, 1, 612, 792}, {h, 5, 612, 792}, {h, 0, 0, 0}, {h, 6, 0, 0}, {0, 1, 0, 0}, {-3, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handle << " page " << c.page);
        EXPECT_EQ(GetPageWidth(c.handle, c.page), c.width);
        EXPECT_EQ(GetPageHeight(c.handle, c.page), c.height);
    }
    EXPECT_EQ(GetPageNum(0), -1);
    EXPECT_EQ(ClosePDF(-1), 0);
    EXPECT_EQ(ClosePDF(h), 1);
}
