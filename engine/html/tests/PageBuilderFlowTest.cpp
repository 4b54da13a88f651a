// The page builder's flowing text as whole documents show it: the page box stays on the page,
// a heading's number reads as a word of its own, a column of line numbers is no list, margin
// line numbers read with their lines, an edition's line number stays out of its text, text
// boxes read from the top down and stay within the page, numbered code boxes read with their
// numbers and keep clear of boxes held at their heights, rows led by letters are no list, and a
// block of short lines keeps the width its lines were broken in.
#include "engine/html/Html4Document.h"

#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace html;

namespace {

// One Letter page whose fonts are F1 Helvetica, F2 Courier and F3 Helvetica-Bold.
std::string OnePage(const std::string& content)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R >> >> >>");
    builder.Stream(4, "", content);
    builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.Object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    builder.Object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>");
    return builder.Build();
}

std::string Line(const char* font, int size, int x, int y, const std::string& text)
{
    return "BT /" + std::string(font) + " " + std::to_string(size) + " Tf 1 0 0 1 " + std::to_string(x) + " " +
           std::to_string(y) + " Tm (" + text + ") Tj ET\n";
}

// Pages `first` to `last` counted from 0, -1 for all.
std::string Convert(const std::string& pdf, uint32_t flags, int first = -1, int last = -1)
{
    HTML4ConversionSettings settings;
    CPIHTML4OPTIONS options{};
    options.cbSize = CPI_HTML4OPTIONS_SIZE;
    options.flags = flags;
    options.jpegQuality = 75;
    options.resolution = 96;
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    std::string html;
    EXPECT_EQ(WriteHTML4Document(testsupport::OpenPdfBytes(pdf), settings, html, nullptr, nullptr, first, last,
                                 &options, info),
              CPI_OK);
    return html;
}

// The bytes of a file of the wide set, under its package's folder; empty when the set is absent.
std::string WideSetFile(const std::string& path)
{
    std::ifstream file(TIDE_DEBIAN_CORPUS_DIR "/../pdf-corpus-wide/pdf/" + path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

int RuleValue(const std::string& html, const std::string& selector, const std::string& property)
{
    const std::regex rule(selector + R"( ?\{[^}]*)" + property + R"(: ?(-?\d+)px)");
    std::smatch m;
    return std::regex_search(html, m, rule) ? std::stoi(m[1]) : 0;
}

} // namespace

// Entries whose first line hangs out to the left of the lines after it: the block reaches out
// to the first line once, not once more for every entry, and the page stays where it is.
TEST(PageBuilderFlow, HangingParagraphsKeepThePageOnThePage)
{
    std::string content;
    int y = 720;
    for (int k = 1; k <= 6; ++k) {
        content += Line("F1", 10, 72, y, "[" + std::to_string(k) +
                                              "] A. Keeper and B. Pilot, The cranes of the northern harbour and their keepers,");
        content += Line("F1", 10, 90, y -= 12,
                        "Journal of Harbour Studies, volume " + std::to_string(k + 2) +
                            ", pages 10 to 20, with notes on the quays.");
        content += Line("F1", 10, 90, y -= 12, "Reprinted by the harbour board.");
        y -= 18;
    }
    const std::string html = Convert(OnePage(content), 0x1);
    const std::regex page(R"(#page_1 \{[^}]*margin: (-?\d+)px (-?\d+)px (-?\d+)px (-?\d+)px;[^}]*width: (\d+)px;)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, page)) << html;
    const int right = std::stoi(m[2]), left = std::stoi(m[4]), width = std::stoi(m[5]);
    EXPECT_GE(left, 0);
    EXPECT_EQ(left + width + right, 816);
}

// A heading's number that only room parts from its title reads as a word of its own.
TEST(PageBuilderFlow, AHeadingNumberIsWrittenWithABlankBeforeItsTitle)
{
    const std::string content =
        Line("F3", 14, 72, 720, "3.2") + Line("F3", 14, 110, 720, "Harbour cranes") +
        Line("F1", 10, 72, 700, "The cranes lift the cargo from the holds of the ships that lie at the quay.") +
        Line("F1", 10, 72, 688, "Every crane is checked by the keepers before the ships come in at night.") +
        Line("F3", 14, 72, 660, "3.3") + Line("F3", 14, 110, 660, "Pilots") +
        Line("F1", 10, 72, 640, "The pilots bring every ship in and out of the harbour safely at night.");
    for (uint32_t flags : {0x1u, 0x21u, 0x31u}) {
        SCOPED_TRACE(flags);
        const std::string text = std::regex_replace(Convert(OnePage(content), flags), std::regex("<[^>]*>"), "");
        EXPECT_NE(text.find("3.2 Harbour cranes"), std::string::npos) << text;
        EXPECT_NE(text.find("3.3 Pilots"), std::string::npos) << text;
    }
}

// Under semantic lists, numbered code lines stay lines with their numbers: a column of line
// numbers beside code is no ordered list.
TEST(PageBuilderFlow, LineNumbersBesideCodeAreNoList)
{
    const char* code[] = {"\\\\newcommand\\\\Harbour[3]{%", "  \\\\begingroup", "  \\\\everyeof{%",
                          "    \\\\ENDMARKER", "  }%", "}"};
    std::string content = Line("F1", 10, 72, 720, "The harbour macro reads as follows:");
    for (int i = 0; i < 6; ++i) {
        content += Line("F1", 7, 72, 700 - 12 * i, std::to_string(36 + i));
        content += Line("F2", 10, 90, 700 - 12 * i, code[i]);
    }
    const std::string html = Convert(OnePage(content), 0x21);
    EXPECT_EQ(html.find("<OL"), std::string::npos) << html;
    const std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    EXPECT_NE(text.find("36 \\newcommand\\Harbour[3]{%"), std::string::npos) << text;
    EXPECT_NE(text.find("41 }"), std::string::npos) << text;
}

// A poster's list at 30 points: under semantic lists the items' text keeps its size, where the
// browser's default would set it at 16 pixels.
TEST(PageBuilderFlow, SemanticListItemsKeepTheirSize)
{
    const char* items[] = {"harbour cranes lift the cargo", "wharves hold the stores", "vessels wait for the tide"};
    std::string content = Line("F1", 30, 72, 720, "The port at dawn:");
    for (int i = 0; i < 3; ++i) {
        content += Line("F1", 30, 72, 680 - 40 * i, "\\267");
        content += Line("F1", 30, 100, 680 - 40 * i, items[i]);
    }
    const std::string html = Convert(OnePage(content), 0x21);
    std::smatch item;
    ASSERT_TRUE(std::regex_search(html, item, std::regex("<LI>\\n<SPAN class=\"(ft\\d+)\">wharves"))) << html;
    EXPECT_NE(html.find("." + item[1].str() + "{font: 40px"), std::string::npos) << html;
}

// Rows of a table of letters, each led by a letter of a symbol face set apart from the rest:
// under semantic lists the leading letters stay text, for a browser's bullet would replace them.
TEST(PageBuilderFlow, LettersLeadingRowsAreNoBullets)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R /F4 6 0 R >> >> >>");
    const char* rows[][2] = {{"H", "harbour cranes lift the cargo"}, {"w", "wharves hold the stores"},
                             {"v", "vessels wait for the tide"}, {"d", "docks open at dawn"}};
    std::string content;
    for (int i = 0; i < 4; ++i) {
        content += Line("F4", 12, 72, 700 - 16 * i, rows[i][0]);
        content += Line("F1", 12, 100, 700 - 16 * i, rows[i][1]);
    }
    builder.Stream(4, "", content);
    builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.Object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Glyphs /FirstChar 32 /LastChar 126 "
                      "/FontDescriptor 7 0 R >>");
    builder.Object(7, "<< /Type /FontDescriptor /FontName /Glyphs /Flags 4 /FontBBox [0 -200 1000 800] "
                      "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
    for (uint32_t flags : {0x21u, 0x31u}) {
        SCOPED_TRACE(flags);
        const std::string text = std::regex_replace(Convert(builder.Build(), flags), std::regex("<[^>]*>"), " ");
        for (const auto& row : rows)
            EXPECT_NE(std::regex_replace(text, std::regex("\\s+"), " ").find(std::string(row[0]) + " " + row[1]),
                      std::string::npos)
                << text;
    }
}

// Running line numbers down the margin beside a paragraph read with the lines they number, in
// the flowing text (a number beside an empty line after the line above), and each stays at its
// place in the margin rather than in the text's line: the numbered lines are one paragraph that
// the browser breaks again, so each number keeps its own height.
TEST(PageBuilderFlow, MarginLineNumbersReadWithTheirLines)
{
    const char* words[] = {"Alder", "Birch", "Cedar", "Damson", "Elder", "Fir", "Gorse", "Hazel", "Ivy", "Juniper"};
    std::string content;
    for (int i = 0; i < 12; ++i) {
        const int y = 700 - 24 * i;
        content += Line("F1", 10, 40, y, std::to_string(i + 1));
        if (i < 10)
            content += Line("F1", 11, 90, y, std::string(words[i]) +
                                                 " grows by the harbour wall where the keepers walk at night and the");
    }
    const std::string html = Convert(OnePage(content), 0x1);
    const std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    const std::string flat = std::regex_replace(text, std::regex("\\s+"), " ");
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(flat.find(" " + std::to_string(i + 1) + " " + words[i] + " grows"), std::string::npos)
            << words[i] << "\n" << html;
    EXPECT_NE(flat.find("Juniper grows by the harbour wall where the keepers walk at night and the 11 12 "),
              std::string::npos)
        << html;
    // Still placed by its own rule, beside the text.
    EXPECT_NE(html.find("#page_1 #tx3 {position:absolute;"), std::string::npos) << html;
    EXPECT_GT(RuleValue(html, "#page_1 #tx3", "top"), RuleValue(html, "#page_1 #tx2", "top")) << html;
    EXPECT_EQ(html.find("<DIV id=\"tx3\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<SPAN id=\"tx3\""), std::string::npos) << html;
}

// A numbered edition's line number, small in the margin every few lines, is no word of its line:
// it stands beside the line as a box of its own and never inside the text, nor inside the word
// that the line above breaks with a hyphen.
TEST(PageBuilderFlow, AnEditionsLineNumberStaysOutOfTheText)
{
    const char* lines[] = {"The keepers walk along the quay at night and count",
                           "the lanterns that the wind has blown out before the",
                           "tide comes in over the stones of the old stone har-",
                           "bour wall where the boats of the town lie waiting",
                           "for the morning and the fish that the sea will give",
                           "to the nets of the town when the weather is fair"};
    std::string content;
    for (int i = 0; i < 6; ++i) {
        const int y = 700 - 12 * i;
        if (i == 3)
            content += Line("F1", 7, 72, y, "5");
        content += Line("F1", 10, 90, y, lines[i]);
    }
    const std::string html = Convert(OnePage(content), 0x1);
    const std::string text = std::regex_replace(
        std::regex_replace(std::regex_replace(html, std::regex("<[^>]*>"), " "), std::regex("\xC2\xAD|&shy;"), ""),
        std::regex("\\s+"), " ");
    EXPECT_EQ(text.find("5 bour"), std::string::npos) << html;
    EXPECT_EQ(std::regex_search(text, std::regex("har-? ?5")), false) << html;
    EXPECT_NE(text.find(" 5 "), std::string::npos) << html;
    EXPECT_NE(html.find("#page_1 #tx1 {position:absolute;"), std::string::npos) << html;
}

// Lines of numbered code that run over the page's right edge (an overfull line of a package's
// listing) are fitted inside the page, which cuts off whatever stands beyond it.
TEST(PageBuilderFlow, TextBoxesStayWithinThePage)
{
    const std::string pdf =
        WideSetFile("texlive-humanities-doc/usr/share/doc/texlive-doc/latex/eledmac/eledmac.pdf");
    if (pdf.empty())
        GTEST_SKIP() << "no wide-set file";
    const std::string html = Convert(pdf, 0x1, 242, 242);
    const std::regex box(R"(#page_243 #tx\d+ \{[^}]*left:(-?\d+)px;width:(\d+)px;)");
    int boxes = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), box); it != std::sregex_iterator(); ++it, ++boxes) {
        EXPECT_GE(std::stoi((*it)[1]), 0) << (*it)[0];
        EXPECT_LE(std::stoi((*it)[1]) + std::stoi((*it)[2]), 816) << (*it)[0];
    }
    EXPECT_GT(boxes, 10);
}

// A page of numbered code that the analysis gives as text boxes (names set in the margin beside
// the code) reads from the top down, box after box, as the page does: the analysis hands its
// boxes over from the foot up.
TEST(PageBuilderFlow, TextBoxesReadFromTheTopDown)
{
    const std::string pdf = WideSetFile("texlive-latex-base-doc/usr/share/doc/texlive-doc/latex/base/classes.pdf");
    if (pdf.empty())
        GTEST_SKIP() << "no wide-set file";
    const std::string html = Convert(pdf, 0x1);
    const size_t from = html.find("<DIV id=\"page_9\">"), to = html.find("<DIV id=\"page_10\">");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // A number and its code line may stand in two cells of a row: they read as one line.
    const std::string text = std::regex_replace(
        std::regex_replace(html.substr(from, to - from), std::regex("<[^>]*>"), ""), std::regex("\\s+"), " ");
    // The boxes come before the flowing lines; within each the page's order holds.
    for (const auto& lines : {std::vector<std::string>{"142", "146 \\DeclareRobustCommand\\footnotesize{%"},
                              std::vector<std::string>{"180 ", "185 \\DeclareRobustCommand\\LARGE", "190 "}}) {
        size_t last = 0;
        for (const std::string& line : lines) {
            const size_t at = text.find(line, last);
            ASSERT_NE(at, std::string::npos) << line << "\n" << text;
            last = at + 1;
        }
    }
}

// Numbered code whose indented lines the analysis gives as boxes while their numbers stay in the
// flowing text: each line reads whole, number and code, in the page's order, and each box keeps
// to its line; written plain, one box's last word does not run into the next box's first.
TEST(PageBuilderFlow, NumberedCodeBoxesReadWithTheirNumbers)
{
    const struct {
        int x, y;
        const char* text;
    } code[] = {{127, 259, "\\\\let\\\\autoindex\\\\@gobble"},
                {127, 248, "\\\\makeatletter"},
                {127, 237, "\\\\@input{\\\\jobname.#1}\\\\if@filesw"},
                {127, 226, "\\\\expandafter\\\\newwrite\\\\csname tf@#1\\\\endcsname"},
                {179, 215, "\\\\immediate\\\\openout"},
                {198, 204, "\\\\csname tf@#1\\\\endcsname \\\\jobname.#1\\\\relax"},
                {127, 193, "\\\\fi \\\\global\\\\@nobreakfalse \\\\endgroup}"}};
    std::string content = Line("F1", 10, 107, 686, "3. INDEXING PRIMITIVES") + Line("F1", 7, 103, 321, "154") +
                          Line("F1", 7, 103, 270, "157") + Line("F2", 9, 118, 270, "\\\\def\\\\@starttoc#1{\\\\begingroup");
    for (int i = 0; i < 7; ++i)
        content += Line("F1", 7, 103, 260 - 11 * i, std::to_string(158 + i));
    for (const auto& line : code)
        content += Line("F2", 9, line.x, line.y, line.text);
    const std::string pdf = OnePage(content);
    const std::string html = Convert(pdf, 0x1);
    // The indented lines are boxes still, placed by their own rules.
    EXPECT_NE(html.find("{position:absolute;"), std::string::npos) << html;
    const std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    const std::string flat = std::regex_replace(text, std::regex("\\s+"), " ");
    EXPECT_NE(flat.find("157 \\def\\@starttoc#1{\\begingroup 158 \\let\\autoindex\\@gobble 159 \\makeatletter 160 "
                        "\\@input{\\jobname.#1}\\if@filesw 161 \\expandafter\\newwrite\\csname tf@#1\\endcsname 162 "
                        "\\immediate\\openout 163 \\csname tf@#1\\endcsname \\jobname.#1\\relax 164 \\fi"),
              std::string::npos)
        << flat;
    // Each box written in its number's line is set where the browser sets that line, not at its
    // own height on the page, where it would be drawn over the flowing lines as soon as they run
    // off their page heights.
    int inLine = 0;
    const std::regex span(R"re(<SPAN id="tx(\d+)")re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), span); it != std::sregex_iterator(); ++it, ++inLine) {
        const std::regex rule("#page_1 #tx" + (*it)[1].str() + R"( \{([^}]*)\})");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(html, m, rule)) << (*it)[0];
        EXPECT_EQ(m[1].str().find("top:"), std::string::npos) << m[0];
        EXPECT_NE(m[1].str().find("left:"), std::string::npos) << m[0];
    }
    EXPECT_GE(inLine, 2) << html;
    const std::string plain = std::regex_replace(std::regex_replace(Convert(pdf, 0x30), std::regex("<[^>]*>"), " "),
                                                 std::regex("\\s+"), " ");
    for (const char* word : {" \\makeatletter ", " \\immediate\\openout ", " \\let\\autoindex\\@gobble "})
        EXPECT_NE(plain.find(word), std::string::npos) << word << "\n" << plain;
}

// A block of short lines is written in the width of its lines, not of its column, so that the
// browser breaks them where the page does rather than joining them.
TEST(PageBuilderFlow, ShortLinesKeepTheWidthTheyWereBrokenIn)
{
    const std::string content =
        Line("F1", 10, 72, 720, "The pilots set the harbour options before the ships come in, as follows:") +
        Line("F2", 10, 72, 700, "library\\(harbour\\)") + Line("F2", 10, 72, 688, "options\\(harbour.floating = FALSE\\)") +
        Line("F2", 10, 72, 676, "options\\(harbour.stamp = 0\\)") + Line("F2", 10, 72, 664, "options\\(width = 60\\)") +
        Line("F1", 10, 72, 644, "Then every crane on the quay lifts the cargo from the holds of the ships.");
    const std::string html = Convert(OnePage(content), 0x1);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, std::regex(R"(<P class="(p\d+) ft\d+">library\(harbour\))"))) << html;
    // The widest line's 33 Courier characters take 264 px of the 720 px column.
    EXPECT_NEAR(RuleValue(html, "\\." + m[1].str(), "padding-right"), 720 - 264, 2) << html;
}

// A watermark set across two columns at a slant fills the gutter between them: left in the
// analysis, it joined the columns into rows read across the page. Kept apart, the columns read
// one after the other and the watermark's word follows the page's text, upright.
TEST(PageBuilderFlow, AWatermarkAcrossColumnsIsReadAfterThem)
{
    const char* words[] = {"amber", "birch", "cedar", "delta", "ember", "fjord", "grove", "heath",
                           "inlet", "jetty", "knoll", "ledge", "marsh", "niche", "oasis", "plain"};
    std::string content;
    for (int side = 0; side < 2; ++side)
        for (int row = 0; row < 16; ++row) {
            std::string text = std::string(side ? "right" : "left") + words[row];
            for (int k = 0; k < 6; ++k)
                text += std::string(" ") + words[(row + k + 1) % 16];
            content += Line("F1", 10, side ? 320 : 72, 700 - 14 * row, text);
        }
    // Grey letters 120 points high turned by 45 degrees across both columns and the gutter.
    content += "0.8 g BT /F3 120 Tf 0.7071 0.7071 -0.7071 0.7071 150 420 Tm (DRAFT) Tj ET\n";
    const std::string html = Convert(OnePage(content), 0x1);
    const std::string text = std::regex_replace(html, std::regex("<[^>]*>"), " ");
    const size_t lastLeft = text.find("leftplain"), firstRight = text.find("rightamber");
    const size_t mark = text.find("DRAFT");
    ASSERT_NE(lastLeft, std::string::npos) << html;
    ASSERT_NE(firstRight, std::string::npos) << html;
    ASSERT_NE(mark, std::string::npos) << html;
    EXPECT_LT(lastLeft, firstRight) << html;
    EXPECT_LT(text.find("rightplain"), mark) << html;
    EXPECT_EQ(html.find("<TABLE"), std::string::npos) << html;
}

// Terms hung in the margin left of the paragraphs they name (a description list with its labels
// outdented, set flush right against the text) read with their paragraphs, each before its
// text: the analysis gives them as a column of their own beside the text.
TEST(PageBuilderFlow, TermsHungInTheMarginReadWithTheirParagraphs)
{
    const std::string pdf =
        WideSetFile("texlive-luatex/usr/share/doc/texlive-doc/lualatex/linebreaker/linebreaker-doc.pdf");
    if (pdf.empty())
        GTEST_SKIP() << "no wide-set file";
    for (uint32_t flags : {0x1u, 0x21u}) {
        const std::string html = Convert(pdf, flags, 1, 2);
        const std::string flat = std::regex_replace(std::regex_replace(html, std::regex("<[^>]*>"), " "),
                                                    std::regex("\\s+"), " ");
        for (const char* pair : {"\\linebreakerdisable Disable line-breaking processing.",
                                 "\\linebreakerenable Re-enable line-breaking processing",
                                 "maxemergencystretch Maximal allowed value of \\emergencystretch",
                                 "maxtolerance Maximal allowed value of tolerance", "debug Print debugging info"})
            EXPECT_NE(flat.find(pair), std::string::npos) << std::hex << flags << " " << pair << "\n" << flat;
    }
}
