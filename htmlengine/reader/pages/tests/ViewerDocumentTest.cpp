/*
 * Opens PDF files from a corpus on disk and checks the result of opening, the page count, the
 * decoded contents and the page sizes. An unencrypted file is opened first as the reference, and
 * each encrypted one that opens must match its page count and first page. Both tests are skipped
 * when their corpus file is not there.
 */
#include "htmlengine/reader/pages/ViewerDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace glean {
namespace {

// The macro is joined to the path by literal concatenation, so the build must define it as a
// string literal.
std::string CorpusPdf(const std::string& name) { return std::string(TIDE_CORPUS_DIR "/pdf/") + name; }

TEST(CViewerDocument, Passwords)
{
    struct Case {
        const char* file;
        const char* password;
        int result;
    };
    // Either the user or the owner password opens a file, and it must match in full: one character
    // too many or too few is refused. A file with only an owner password opens with an empty one.
    // AES-256 files, missing files and files that are not PDF answer unreadable, so that no
    // password is asked for in vain.
    const Case cases[] = {
        {"enc-rc4-40.pdf", "", kViewerPassword},
        {"enc-rc4-40.pdf", "wrong", kViewerPassword},
        {"enc-rc4-40.pdf", "rc4-40-user", kViewerOpened},
        {"enc-rc4-40.pdf", "rc4-40-owner", kViewerOpened},
        {"enc-rc4-128.pdf", "", kViewerPassword},
        {"enc-rc4-128.pdf", "rc4-128-owner-", kViewerPassword},
        {"enc-rc4-128.pdf", "rc4-128-user", kViewerOpened},
        {"enc-rc4-128.pdf", "rc4-128-owner", kViewerOpened},
        {"enc-aes-128.pdf", "", kViewerPassword},
        {"enc-aes-128.pdf", "aes-128-use", kViewerPassword},
        {"enc-aes-128.pdf", "aes-128-user", kViewerOpened},
        {"enc-aes-128.pdf", "aes-128-owner", kViewerOpened},
        {"enc-owner-only-rc4-128.pdf", "", kViewerOpened},
        {"enc-owner-only-rc4-128.pdf", "rc4-owner-only", kViewerOpened},
        {"enc-aes-256.pdf", "aes-256-user", kViewerUnreadable},
        {"enc-aes-256-r5.pdf", "", kViewerUnreadable},
        {"enc-owner-only-aes-256.pdf", "", kViewerUnreadable},
        {"no-such-file.pdf", "", kViewerUnreadable},
        {"../README.md", "", kViewerUnreadable},
    };
    const std::string plain = CorpusPdf("text-multipage.pdf");
    if (!std::filesystem::exists(plain)) GTEST_SKIP() << "no corpus";
    CInstalledFonts installed(std::vector<platform::InstalledFace>{});
    CConversionContext base;
    std::unique_ptr<CViewerDocument> reference;
    ASSERT_EQ(CViewerDocument::Open(plain, "", base, installed, reference), kViewerOpened);
    // A copy, so the comparison does not depend on what the reference document does with its page
    // later.
    const std::vector<uint8_t> firstPage = reference->Document().LoadPage(1, true)->content;
    ASSERT_FALSE(firstPage.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.password);
        std::unique_ptr<CViewerDocument> document;
        EXPECT_EQ(CViewerDocument::Open(CorpusPdf(c.file), c.password, base, installed, document),
                  c.result);
        // The document is handed out only on success; every other result leaves the pointer null.
        EXPECT_EQ(document != nullptr, c.result == kViewerOpened);
        // The encrypted files hold text-multipage's pages, and their streams decrypt.
        if (!document) continue;
        // Equal bytes on page 1 show that the key was right: a wrong one would still give a
        // stream, but of noise.
        EXPECT_EQ(document->PageCount(), reference->PageCount());
        CPdfPage* page = document->Document().LoadPage(1, true);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->content, firstPage);
    }
}

TEST(CViewerDocument, PageSizeAfterRotation)
{
    const std::string path = CorpusPdf("rotated.pdf");
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
    CInstalledFonts installed(std::vector<platform::InstalledFace>{});
    std::unique_ptr<CViewerDocument> document;
    ASSERT_EQ(CViewerDocument::Open(path, "", CConversionContext(), installed, document), kViewerOpened);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(document->PageSize(1, width, height));
    // The size is given as the page is shown, after its rotation, which makes this page wider than
    // high.
    EXPECT_GT(width, height);
    // Pages run from 1 to PageCount, and the numbers just outside on both sides are refused.
    EXPECT_FALSE(document->PageSize(0, width, height));
    EXPECT_FALSE(document->PageSize(document->PageCount() + 1, width, height));
}

} // namespace
} // namespace glean
