/*
 * Exercises the C API's handle life cycle: open a document, ask for its page count and sizes,
 * close it, then use the dead handle again. The fixture tests write their own small files, while
 * the encrypted-file test reads a corpus folder and needs no fixture. Each call has its own
 * failure value, and the tests pin them: -2 or -1 from OpenPDF, -1 from GetPageNum, 0 from
 * ClosePDF and from the page sizes.
 */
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
    // A null password must work like the empty one used for the first open.
    const int second = OpenPDF(Path("five.pdf").c_str(), nullptr);
    // The first handle is closed by now, yet its number must not come back, or a stale handle
    // could reach a later document.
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
    // Pages count from 1, so 0 and 6 lie just outside the five pages; the last two rows pair a
    // valid page with handles that were never given out.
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

// The corpus's encrypted files with no, a wrong, the user and the owner password (skipped
// without the corpus). 1 stands for any handle.
TEST(OpenEncryptedTest, PasswordsOpenWhatAViewerOpens)
{
    const std::string corpus = std::string(TIDE_CORPUS_DIR) + "/pdf/";
    if (!std::filesystem::exists(corpus + "enc-rc4-40.pdf")) GTEST_SKIP() << "no corpus";
    struct Case {
        const char* file;
        const char* password;
        int expected;
    };
    // -1 is expected where the password is missing or wrong, -2 where the file does not open at
    // all: the AES-256 rows expect -2 even with a password given.
    const Case cases[] = {
        {"enc-rc4-40.pdf", "", -1},           {"enc-rc4-40.pdf", "wrong", -1},
        {"enc-rc4-40.pdf", "rc4-40-user", 1}, {"enc-rc4-40.pdf", "rc4-40-owner", 1},
        {"enc-rc4-128.pdf", "", -1},          {"enc-rc4-128.pdf", "rc4-128-user", 1},
        {"enc-rc4-128.pdf", "rc4-128-owner", 1}, {"enc-aes-128.pdf", "", -1},
        {"enc-aes-128.pdf", "aes-128-user", 1},  {"enc-aes-128.pdf", "aes-128-owner", 1},
        {"enc-owner-only-rc4-128.pdf", "", 1},   {"enc-aes-256.pdf", "aes-256-user", -2},
        {"enc-aes-256-r5.pdf", "", -2},          {"enc-owner-only-aes-256.pdf", "", -2},
        {"broken-xref.pdf", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " with '" << c.password << "'");
        const int h = OpenPDF((corpus + c.file).c_str(), c.password);
        // Folds every positive handle to 1 and leaves the rest as they are, so handle 12 compares
        // as 1 while -2 stays -2.
        EXPECT_EQ(h > 0 ? 1 : h, c.expected);
        if (h > 0) {
            EXPECT_EQ(GetPageNum(h), std::string(c.file) == "broken-xref.pdf" ? 2 : 7);
            EXPECT_EQ(ClosePDF(h), 1);
        }
    }
}
