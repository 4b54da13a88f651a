/*
 * Runs PDFs through glean::ConvertPdfDocument to RTF and searches the resulting text for the
 * control words that show paper, margins, columns, pictures and links. Inputs are built in memory,
 * apart from a few corpus files, and template options come from small XML files written next to
 * them. The checks cover both the kOutputRtfDxf writer, called without a drawing request and so
 * giving RTF, and the kOutputRtfFrames writer. The corpus test and the word processor test skip
 * themselves when what they need is not installed.
 */
#include "htmlengine/writers/api/ConversionDriver.h"

#include "testsupport/PdfBuilder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using tide_test::CountOf;
using tide_test::ReadWholeFile;

namespace fs = std::filesystem;

// US Letter pages, each showing its lines in Helvetica, 14 points apart.
std::string PagesPdf(const std::vector<std::vector<std::string>>& pages)
{
    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Object 3 is the shared font, so page i is object 4 + 2i and its content the next number: two
    // pages take 4 to 7.
    for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    pdf.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const int page = static_cast<int>(4 + 2 * i);
        // TL sets the line step that T* uses, so the first line stands at y = 700, the second at
        // 686.
        std::string content = "BT /F1 12 Tf 72 700 Td 14 TL";
        // Lines are put into PDF strings unescaped; a caller with a backslash or an unpaired
        // parenthesis must escape it itself.
        for (const std::string& line : pages[i]) content += " (" + line + ") Tj T*";
        content += " ET";
        pdf.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(page + 1) +
                             " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        pdf.Stream(page + 1, "", content);
    }
    return pdf.Build();
}

std::string LinesPdf(const std::vector<std::string>& lines) { return PagesPdf({lines}); }

class RtfConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps runs of other build trees on this machine out of each other's way.
        dir = fs::path(::testing::TempDir()) /
              ("gleanrtf-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        // With an error code the removal reports trouble there and does not throw, so leftovers
        // that cannot be deleted do not fail the test at this point.
        std::error_code error;
        fs::remove_all(dir, error);
        fs::create_directories(dir);
    }
    // The office suite may still be closing its profile: what it leaves is left.
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(dir, error);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    fs::path dir;
};

TEST_F(RtfConversionTest, ResultsAndFiles)
{
    const std::string good = Write("good.pdf", LinesPdf({"Hello there", "second line"}));
    const std::string damaged = Write("damaged.pdf", "%PDF-1.4\nnothing here at all\n");
    struct Case {
        const char* name;
        std::string input;
        fs::path output;
        bool result;
    };
    const std::vector<Case> cases = {
        {"written", good, dir / "a.rtf", true},
        {"unwritable folder", good, dir / "missing" / "a.rtf", false},
        {"damaged input", damaged, dir / "b.rtf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glean::ConversionReport report;
        EXPECT_EQ(glean::ConvertPdfDocument(c.output.string(), "", c.input, glean::kOutputRtfDxf, false, &report),
                  c.result)
            << report.failure;
        EXPECT_EQ(fs::exists(c.output), c.result);
        if (!c.result) {
            // A failed run must say why, and none of these runs is cancelled.
            EXPECT_FALSE(report.failure.empty());
            continue;
        }
        const std::string text = ReadWholeFile(c.output);
        // rfind from position 0 can match at the very start only, which makes this a test of the
        // prefix.
        EXPECT_EQ(text.rfind("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl", 0), 0u);
        // Twips are twentieths of a point: 612 * 20 = 12240 and 792 * 20 = 15840.
        EXPECT_NE(text.find("\\paperw12240\\paperh15840"), std::string::npos);
        EXPECT_NE(text.find("Hello there"), std::string::npos);
    }
}

// A run cancelled before its first page writes nothing (the writer's own tests cover a cancel
// between pages).
TEST_F(RtfConversionTest, CancelledBeforeAnyPage)
{
    const std::string input = Write("two.pdf", PagesPdf({{"first page"}, {"second page"}}));
    const fs::path out = dir / "c.rtf";
    // Set before the call, so the run finds the request to stop as soon as it looks.
    std::atomic<bool> cancel{true};
    glean::ConversionReport report;
    EXPECT_FALSE(glean::ConvertPdfDocument(out.string(), "", input, glean::kOutputRtfDxf, false, &report, &cancel));
    EXPECT_EQ(report.failure, "cancelled");
    EXPECT_FALSE(fs::exists(out));
    // The same flag, cleared, no longer stops a run; the driver reads it and keeps nothing of the
    // earlier cancel.
    cancel = false;
    ASSERT_TRUE(glean::ConvertPdfDocument(out.string(), "", input, glean::kOutputRtfDxf, false, nullptr, &cancel));
    const std::string text = ReadWholeFile(out);
    // The paper size is written once for each of the two pages.
    EXPECT_EQ(CountOf(text, "\\paperw"), 2u);
    EXPECT_NE(text.find("second page"), std::string::npos);
}

// The template's margins reach both RTF writers in twips; the narrowest table column it sets
// lets three narrow columns (about 88 points, below the 1,944 twips otherwise asked for) through as a
// three-column section, also when the gaps between them are wider than the columns.
TEST_F(RtfConversionTest, TemplateMarginsAndColumnWidth)
{
    // Writes a page with a heading, a table of 8 rows and 3 columns, and a closing paragraph. The
    // pitch is the distance between the left edges of the columns: 140 puts them at x = 72, 212
    // and 352, while 178 puts them at 72, 250 and 428. The paragraphs above and below span the
    // page, so a three-column section has to begin and end within it.
    auto build = [&](const char* name, int pitch) {
        testsupport::PdfBuilder pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                      " /Resources << /Font << /F1 5 0 R >> >> >>");
        std::string content = "BT /F1 12 Tf 1 0 0 1 72 740 Tm (A heading paragraph that runs across the page above the "
                              "table here.) Tj ET";
        const char* words[] = {"alpha beta", "gamma delta", "epsilon zeta", "theta iota"};
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 3; ++column) {
                const std::string text =
                    std::string(1, "RMX"[column]) + std::to_string(row) + " " + words[(row + column) % 4];
                content += " BT /F1 12 Tf 1 0 0 1 " + std::to_string(72 + pitch * column) + " " +
                           std::to_string(700 - 14 * row) + " Tm (" + text + ") Tj ET";
            }
        content += " BT /F1 12 Tf 1 0 0 1 72 560 Tm (A closing paragraph that also runs across the page below the "
                   "table.) Tj ET";
        pdf.Stream(4, "", content);
        pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        return Write(name, pdf.Build());
    };
    const std::string input = build("narrow.pdf", 140);
    const std::string spaced = build("spaced.pdf", 178);
    // Sets neither margins nor a column width, so these cases show the defaults: zero margins and
    // no three-column section. The columns are about 88 * 20 = 1,760 twips wide, short of 1,944.
    const std::string plain = Write("plain.xml", "<Template><Options><UseOCR>3</UseOCR></Options></Template>");
    // Margins of 0.33 inch are 0.33 * 1440 = 475.2 twips, written as 475.
    const std::string tuned = Write("tuned.xml", "<Template><Options><Margins>0.33</Margins>"
                                                 "<Column_Paragraph_Min_Width>300</Column_Paragraph_Min_Width>"
                                                 "</Options></Template>");
    // Each case looks for one text that must be there and one that must not. The second guards
    // against a near miss, such as a section of two columns where three are due.
    struct Case {
        int32_t kind;
        // Points at the path strings above, which outlive the table.
        const std::string* inputPath;
        const std::string* templatePath;
        const char* present;
        const char* absent;
    };
    const Case cases[] = {
        {glean::kOutputRtfDxf, &input, &plain, "\\margl0\\margr0\\margt0\\margb0", "\\cols3"},
        {glean::kOutputRtfDxf, &input, &tuned, "\\margl475\\margr475\\margt475\\margb475", "\\margl460"},
        {glean::kOutputRtfDxf, &input, &tuned, "\\sect\\sectd\\sbknone\\cols3", "\\cols2"},
        {glean::kOutputRtfDxf, &spaced, &plain, "\\margl0", "\\cols3"},
        {glean::kOutputRtfDxf, &spaced, &tuned, "\\sect\\sectd\\sbknone\\cols3", "\\cols2"},
        {glean::kOutputRtfFrames, &input, &tuned, "\\margl475\\margr475\\margt475\\margb475", "\\margl460"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.present);
        // One output name serves all cases, so each conversion has to replace the file of the one
        // before for the search to mean anything.
        const fs::path out = dir / "out.rtf";
        glean::ConversionReport report;
        ASSERT_TRUE(glean::ConvertPdfDocument(out.string(), *c.templatePath, *c.inputPath, c.kind, false, &report))
            << report.failure;
        const std::string text = ReadWholeFile(out);
        EXPECT_NE(text.find(c.present), std::string::npos);
        EXPECT_EQ(text.find(c.absent), std::string::npos);
    }
}

// A page of text with one line set at 90 degrees: that line is left out of the text, so both
// RTF writers put the page picture, which shows it, behind the text (the second writer also
// when vector graphics replace the picture's drawings); without the line no picture is due.
TEST_F(RtfConversionTest, TurnedTextReachesThePagePicture)
{
    // Returns the path of a page with the upright line and, when asked, a second line under the
    // matrix 0 1 -1 0, a quarter turn counterclockwise.
    auto page = [&](bool turned) {
        testsupport::PdfBuilder pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                      " /Resources << /Font << /F1 5 0 R >> >> >>");
        std::string content = "BT /F1 12 Tf 1 0 0 1 72 700 Tm (An upright line of the page) Tj ET";
        if (turned) content += " BT /F1 12 Tf 0 1 -1 0 300 300 Tm (A line set sideways) Tj ET";
        pdf.Stream(4, "", content);
        pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        return Write(turned ? "turned.pdf" : "upright.pdf", pdf.Build());
    };
    const std::string vectors =
        Write("vectors.xml", "<Template><Options><VectorGraphicsToRTF>1</VectorGraphicsToRTF></Options></Template>");
    struct Case {
        bool turned;
        int32_t kind;
        bool vectorTemplate;
        // The number of page pictures expected: 1 with the turned line, 0 without it.
        size_t pictures;
    };
    const Case cases[] = {
        {true, glean::kOutputRtfDxf, false, 1},   {false, glean::kOutputRtfDxf, false, 0},
        {true, glean::kOutputRtfDxf, true, 1},    {true, glean::kOutputRtfFrames, true, 1},
        {false, glean::kOutputRtfFrames, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.turned ? " turned" : " upright") + (c.vectorTemplate ? " vectors" : ""));
        const fs::path out = dir / "out.rtf";
        glean::ConversionReport report;
        // An empty template path stands for a conversion without a template.
        ASSERT_TRUE(glean::ConvertPdfDocument(out.string(), c.vectorTemplate ? vectors : "", page(c.turned), c.kind,
                                              false, &report))
            << report.failure;
        const std::string text = ReadWholeFile(out);
        // The two marks are counted separately and must agree: the first belongs to the picture
        // shape, the second places a shape below the text. A picture in front of the text would
        // fail the second count.
        EXPECT_EQ(CountOf(text, "{\\sv 75}"), c.pictures);
        EXPECT_EQ(CountOf(text, "\\shpfblwtxt1\\shpz-10000"), c.pictures);
        EXPECT_NE(text.find("An upright line of the page"), std::string::npos);
    }
}

TEST_F(RtfConversionTest, CorpusPages)
{
    const fs::path corpus = fs::path(TIDE_CORPUS_DIR) / "pdf";
    if (!fs::exists(corpus / "text-multipage.pdf")) GTEST_SKIP() << "no corpus";
    struct Case {
        const char* file;
        std::string paper; // the first page's paper words
        size_t pages;      // pages of that paper
    };
    // 11900 by 16820 twips is 595 by 841 points. A page count of 0 means that the number of pages
    // and their bookmarks are not checked, only the first paper size.
    const std::vector<Case> cases = {
        {"text-multipage.pdf", "\\paperw11900\\paperh16820", 7},
        {"two-column.pdf", "\\paperw12240\\paperh15840", 1},
        {"layout-line-numbers.pdf", "\\paperw12240\\paperh15840", 0},
        {"rotated.pdf", "\\landscape\\paperw16820\\paperh11900", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path out = dir / "out.rtf";
        ASSERT_TRUE(glean::ConvertPdfDocument(out.string(), "", (corpus / c.file).string(), glean::kOutputRtfDxf, false));
        const std::string text = ReadWholeFile(out);
        // The match refers to positions inside text, so text has to stay alive and unchanged while
        // the match is used.
        const std::smatch first = [&] {
            std::smatch m;
            // The optional group takes \landscape into the match, so an unexpected or a lost
            // landscape word changes the result and fails the comparison below.
            std::regex_search(text, m, std::regex(R"((\\landscape)?\\paperw\d+\\paperh\d+)"));
            return m;
        }();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.str(), c.paper);
        if (c.pages) {
            EXPECT_EQ(CountOf(text, c.paper), c.pages);
            // Bookmarks are numbered from 1, and each name must occur exactly once: none skipped,
            // none repeated.
            for (size_t n = 1; n <= c.pages; ++n)
                EXPECT_EQ(CountOf(text, "{\\bkmkstart Pg" + std::to_string(n) + "}"), 1u);
        }
    }
}

// A link in the text reaches a word processor as one link whose target text from the page
// cannot change.
TEST_F(RtfConversionTest, LinkThroughWordProcessor)
{
    // The shell's exit status tells whether soffice is on the path; without it there is nothing to
    // convert with.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
    // The four backslashes in the source are two in the PDF string, which a PDF reader takes as
    // one. The address therefore contains a brace pair in the wrong order, a backslash and a
    // quote, the characters that could end an RTF group or a field argument early.
    const std::string pdf = Write("link.pdf", LinesPdf({"see www.example.org/a}b{c\\\\d\"e, then"}));
    const fs::path rtf = dir / "link.rtf";
    ASSERT_TRUE(glean::ConvertPdfDocument(rtf.string(), "", pdf, glean::kOutputRtfDxf, false));
    // The profile lies in the test's own folder, so this instance does not share one with another
    // running copy, and it goes away with the folder.
    const std::string command = "cd '" + dir.string() + "' && soffice --headless -env:UserInstallation=file://" +
                                dir.string() + "/profile --convert-to html --outdir '" + dir.string() + "' '" +
                                rtf.string() + "' >/dev/null 2>&1";
    // The office suite now and then dies or writes nothing when other instances run beside
    // it: another try settles it.
    for (int attempt = 0; attempt < 4 && !fs::exists(dir / "link.html"); ++attempt) std::system(command.c_str());
    ASSERT_TRUE(fs::exists(dir / "link.html"));
    const std::string html = ReadWholeFile(dir / "link.html");
    std::smatch link;
    // The raw string needs its own delimiter, as the pattern contains a parenthesis followed by a
    // quote, which would end a plain one.
    ASSERT_TRUE(std::regex_search(html, link, std::regex(R"re(<a href="([^"]*)">([^<]*)</a>)re"))) << html;
    EXPECT_EQ(link[1].str(), "http://www.example.org/a%7Db%7Bc%5Cd%22e");
    // The visible text keeps the characters as on the page; only the quote is escaped, as HTML.
    EXPECT_EQ(link[2].str(), "www.example.org/a}b{c\\d&quot;e");
    // A single anchor shows that the special characters did not split the link in two.
    EXPECT_EQ(CountOf(html, "<a href="), 1u);
    // The visible text around the link stays (the export may wrap its lines).
    EXPECT_TRUE(std::regex_search(html, std::regex(R"(see\s+<a )")));
    EXPECT_TRUE(std::regex_search(html, std::regex(R"(</a>,\s+then)")));
}

} // namespace
