/*
 * Converts small PDFs written to a temporary folder and checks the answer, the text and the
 * warning code. Each test writes its input through the fixture, passes the returned path to the C
 * call and reads the output file back byte for byte. Inputs are well-formed pages of one line
 * each, a document whose middle page does not decode, or paths and bytes that must fail. The
 * warning belongs to the process's last conversion, so a test asks for it before it converts
 * anything else.
 */
#include "standins/gleantext/GleanText.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PdfToTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Tests within one process share the path, so TearDown has to empty it between them.
        folder_ = fs::temp_directory_path() / ("gleantext-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the caller gets the path.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return (folder_ / name).string();
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

// One line of Helvetica text per page.
std::string TextPages(const std::vector<std::string>& lines)
{
    testsupport::PdfBuilder pdf;
    std::string kids;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Page i takes object 3 + 2i and its content stream the number after it: the first page is
        // 3 and 4, the second 5 and 6. The shared font is object 100, so the numbers stay distinct
        // for up to 48 lines.
        const int page = 3 + 2 * static_cast<int>(i);
        kids += std::to_string(page) + " 0 R ";
        pdf.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                             std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 100 0 R >> >> >>");
        // The line goes into a PDF string unescaped, so it must hold no backslash or unbalanced
        // parenthesis.
        pdf.Stream(page + 1, "", "BT /F1 12 Tf 72 700 Td (" + lines[i] + ") Tj ET");
    }
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(lines.size()) + " >>");
    pdf.Object(100, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdf.Build();
}

TEST_F(PdfToTextTest, PagesAreJoinedByFormFeeds)
{
    const std::string in = Write("two.pdf", TextPages({"First page words", "Second page words"}));
    // Any output name gets text.
    for (const char* name : {"two.txt", "two.out"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(PDF_to_Text_VB6(in.c_str(), (folder_ / name).c_str()), 1);
        // A page's text ends with its own LF, and the form feed stands only between pages, not
        // after the last.
        EXPECT_EQ(Read(folder_ / name), "First page words\n\fSecond page words\n");
    }
}

TEST_F(PdfToTextTest, ContentLeftOutIsToldApartFromSuccess)
{
    const std::string damaged = Write("damaged.pdf", testsupport::PagesWithUndecodableMiddle(
        "BT /F1 12 Tf 72 700 Td (First) Tj ET", "BT /F1 12 Tf 72 700 Td (Third) Tj ET"));
    const std::string good = Write("good.pdf", TextPages({"First", "Third"}));
    struct Case {
        std::string in;
        // The good file comes again after the damaged one to show that a later success sets the
        // warning back from 36 to 0.
        int warning;
    } cases[] = {{good, 0}, {damaged, 36}, {good, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        ASSERT_EQ(PDF_to_Text_VB6(c.in.c_str(), (folder_ / "out.txt").c_str()), 1);
        EXPECT_EQ(PDF_to_Text_Warning(), c.warning);
        const std::string text = Read(folder_ / "out.txt");
        // "Third" is on the last page of both documents, so finding it shows that the conversion
        // went on past the damaged page.
        EXPECT_NE(text.find("Third"), std::string::npos) << text;
    }
    // A failure leaves no warning of an earlier call behind.
    ASSERT_EQ(PDF_to_Text_VB6(damaged.c_str(), (folder_ / "out.txt").c_str()), 1);
    EXPECT_EQ(PDF_to_Text_VB6((folder_ / "missing.pdf").c_str(), (folder_ / "m.txt").c_str()), 0);
    EXPECT_EQ(PDF_to_Text_Warning(), 0);
}

TEST_F(PdfToTextTest, FailuresAnswerZeroAndLeaveNoFile)
{
    const std::string good = Write("one.pdf", TextPages({"Some words"}));
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // One thing is wrong in each row. The third row has a readable input, so only its output path
    // can fail, and the bytes ff and fe of the last row occur nowhere in UTF-8.
    const Case cases[] = {
        {"missing input", (folder_ / "missing.pdf").string(), (folder_ / "a.txt").string()},
        {"not a PDF", Write("text.pdf", "plain words\n"), (folder_ / "b.txt").string()},
        {"output in a missing folder", good, (folder_ / "no" / "c.txt").string()},
        {"input not UTF-8", "\xff\xfe.pdf", (folder_ / "d.txt").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PDF_to_Text_VB6(c.in.c_str(), c.out.c_str()), 0);
        EXPECT_FALSE(fs::exists(c.out));
    }
    // Null pointers are tried outside the table because its std::string fields cannot hold one.
    EXPECT_EQ(PDF_to_Text_VB6(nullptr, (folder_ / "e.txt").c_str()), 0);
    EXPECT_EQ(PDF_to_Text_VB6(good.c_str(), nullptr), 0);
}

} // namespace
