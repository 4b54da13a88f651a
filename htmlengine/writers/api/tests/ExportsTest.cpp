/*
 * Calls the exported PDF_to_HTML functions, and the driver directly, on generated PDFs, and checks
 * return values, files on disk, the warning code and the text that the throwing variants throw.
 * The fixture gives a test its own folder, in which Write stores the inputs and the conversions
 * put their pages. Several tests convert repeatedly within one process, so they also show that one
 * run's outcome does not leak into the next.
 */
#include "htmlengine/writers/api/ConversionDriver.h"
#include "htmlengine/writers/api/GleanHtml.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// One US Letter page showing `text` in Helvetica, the font the resources name /F1.
std::string TextPdf(const std::string& text, const std::string& fontName = "F1")
{
    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                  " /Resources << /Font << /F1 5 0 R >> >> >>");
    // The text goes into a PDF string as it is, so parentheses and backslashes in it would need
    // escaping by the caller. A fontName other than F1 selects a font the resources lack.
    pdf.Stream(4, "", "BT /" + fontName + " 12 Tf 72 700 Td (" + text + ") Tj ET");
    pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdf.Build();
}

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id separates runs that share the temporary folder, the test name separates
        // tests within a run.
        dir = fs::path(::testing::TempDir()) /
              ("gleanhtml-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    fs::path dir;
};

TEST_F(ExportsTest, ResultsAndFiles)
{
    const std::string good = Write("good.pdf", TextPdf("Hello"));
    // Carries a PDF header but no objects, so the file opens and then fails as a document.
    const std::string damaged = Write("damaged.pdf", "%PDF-1.4\nnothing here at all\n");
    const std::string undefinedFont = Write("font.pdf", TextPdf("Hello", "F7"));
    struct Case {
        const char* name;
        std::string input;
        fs::path output;
        int result;
    };
    const std::vector<Case> cases = {
        {"converts", good, dir / "out.html", 1},
        {"missing input", (dir / "missing.pdf").string(), dir / "m.html", 0},
        {"damaged input", damaged, dir / "d.html", 0},
        {"folder that does not exist", good, dir / "no" / "o.html", 0},
        // Its run shows nothing; the rest of the document converts.
        {"a font no resource defines", undefinedFont, dir / "f.html", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PDF_to_HTML_VB6(c.input.c_str(), c.output.string().c_str()), c.result);
        // Images and the file list go beside the page, in a folder named after it: out.html has
        // out_files. A failed conversion must leave none of the three files checked below.
        const fs::path folder = c.output.parent_path() / (c.output.stem().string() + "_files");
        EXPECT_EQ(fs::exists(c.output), c.result == 1);
        EXPECT_EQ(fs::exists(folder / "image001.jpg"), c.result == 1);
        EXPECT_EQ(fs::exists(folder / "filelist.xml"), c.result == 1);
    }
    // A second conversion in a row starts afresh.
    EXPECT_EQ(PDF_to_HTML_SLR(good.c_str(), (dir / "again.html").string().c_str()), 1);
    EXPECT_TRUE(PDF_to_HTML_CBR(good.c_str(), (dir / "third.html").string().c_str()));
    // Null paths are answered with 0, like any other failure.
    EXPECT_EQ(PDF_to_HTML_SBR(nullptr, nullptr), 0);
}

TEST_F(ExportsTest, ContentLeftOutIsToldApartFromSuccess)
{
    // Three pages, of which the second cannot be decoded; the conversion still counts as done.
    const std::string damaged = Write("damaged.pdf", testsupport::PagesWithUndecodableMiddle(
        "BT /F1 12 Tf 72 700 Td (First) Tj ET", "BT /F1 12 Tf 72 700 Td (Third) Tj ET"));
    const std::string good = Write("good.pdf", TextPdf("Hello"));
    struct Case {
        std::string in;
        int result;
        int warning;
    } cases[] = {{good, 1, 0}, {damaged, 1, 36}, {good, 1, 0}, {damaged, 1, 36}, {(dir / "none.pdf").string(), 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PDF_to_HTML_VB6(c.in.c_str(), (dir / "out.html").string().c_str()), c.result);
        EXPECT_EQ(PDF_to_HTML_Warning(), c.warning);
    }
    glean::ConversionReport report;
    EXPECT_TRUE(glean::ConvertPdfDocument((dir / "r.html").string(), "", damaged, glean::kOutputHtml, false, &report));
    // Page numbers in the report start at 1, so the middle page is 2.
    EXPECT_EQ(report.contentLeftOutPages, std::vector<int32_t>{2});
}

// Text comes out escaped, in a class of its font.
TEST_F(ExportsTest, TextIsEscaped)
{
    const std::string text = Write("text.pdf", TextPdf("a<b & c>"));
    ASSERT_EQ(PDF_to_HTML_VB6(text.c_str(), (dir / "t.html").string().c_str()), 1);
    std::ifstream in(dir / "t.html", std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The closing tag is part of the search, so the escaped text must fill its element to the end.
    EXPECT_NE(html.find("class=\"cls_002\">a&lt;b &amp; c&gt;</div>"), std::string::npos) << html;
    EXPECT_NE(html.find("div.cls_002{font-family:"), std::string::npos);
}

TEST_F(ExportsTest, ThrowingVariants)
{
    const std::string missing = (dir / "missing.pdf").string();
    const std::string out = (dir / "x.html").string();
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* text;
    };
    // The expected texts are not uniform: SBT says "document" where the others say "PDF document".
    const std::vector<Case> cases = {
        {"CBT", [&] { PDF_to_HTML_CBT(missing.c_str(), out.c_str()); }, "Unable to convert PDF document"},
        {"CLT", [&] { PDF_to_HTML_CLT(missing.c_str(), out.c_str()); }, "Unable to convert PDF document"},
        {"SBT", [&] { PDF_to_HTML_SBT(missing.c_str(), out.c_str()); }, "Unable to convert document"},
        {"SLT", [&] { PDF_to_HTML_SLT(missing.c_str(), out.c_str()); }, "Unable to convert PDF document"},
        {"test throw", [] { Test_JustThrowException(); }, "Test throw from DLL!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (char* text) {
            EXPECT_STREQ(text, c.text);
        }
    }
    const std::string good = Write("good.pdf", TextPdf("Hello"));
    // With a readable input the throwing variant returns 1 and throws nothing.
    EXPECT_EQ(PDF_to_HTML_SLT(good.c_str(), out.c_str()), 1);
}

TEST_F(ExportsTest, KindsWithoutWriterWriteNothing)
{
    const std::string good = Write("good.pdf", TextPdf("Hello"));
    // These kinds report success although neither a page nor its folder appears, so a true result
    // alone does not prove that a file exists.
    for (int32_t kind : {int32_t{glean::kOutputNone}, int32_t{4}}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(glean::ConvertPdfDocument((dir / "k.html").string(), "", good, kind, false));
        EXPECT_FALSE(fs::exists(dir / "k.html"));
        EXPECT_FALSE(fs::exists(dir / "k_files"));
    }
    try {
        // The last argument, true here and false above, turns a failure from a false result into a
        // thrown text.
        glean::ConvertPdfDocument((dir / "k.html").string(), "", (dir / "none.pdf").string(), glean::kOutputHtml, true);
        ADD_FAILURE() << "no exception";
    } catch (char* text) {
        EXPECT_STREQ(text, "Conversion Failed");
    }
}

TEST(ExportsRegistration, Stubs)
{
    // Starts as a non-null pointer, its own address, so the check for null proves that the call
    // cleared it.
    void* object = &object;
    // The result is a signed 32-bit code with its top bit set; the cast allows comparison with the
    // usual hexadecimal form. This one means that the class is not available.
    EXPECT_EQ(static_cast<uint32_t>(DllGetClassObject(nullptr, nullptr, &object)), 0x80040111u);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(DllCanUnloadNow(), 0);
    EXPECT_EQ(static_cast<uint32_t>(DllRegisterServer()), 0x80040200u);
    EXPECT_EQ(static_cast<uint32_t>(DllUnregisterServer()), 0x80040200u);
    // Compares the 10 characters of the name and its space; whatever follows may change freely.
    EXPECT_EQ(std::strncmp(gleanhtml_IDString(), "gleanhtml ", 10), 0);
}

} // namespace
