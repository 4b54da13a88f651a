/*
 * Checks that a grid of text in a PDF comes out of the RTF conversion as newspaper columns, or is
 * refused when its gaps are too wide. Each case writes a generated one-page PDF into a scratch
 * folder and examines it twice. Tables runs the drawing and layout steps by hand, so the test can
 * see the table records, block kinds and notes. Convert then runs the whole conversion on the same
 * file and returns the RTF, in which control words and cell texts are counted.
 */
#include "htmlengine/reader/fonts/InstalledFonts.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/streams/ImageDecoders.h"
#include "htmlengine/writers/api/ConversionDriver.h"
#include "htmlengine/writers/api/DrawnDocument.h"
#include "htmlengine/writers/layout/PageLayout.h"
#include "htmlengine/writers/rtflayout/RtfLayout.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using tide_test::CountOf;

namespace fs = std::filesystem;
using namespace glean;

// Eight rows of three text cells in Helvetica 10, each cell a run over 100 points wide, the
// columns starting at `lefts`.
std::string GridPdf(const std::vector<int>& lefts)
{
    // There is one word per row, and the second word of a cell is picked by (r + c + 1) % 8. Row 7
    // in column A therefore wraps round to "copper Harbour column A". The closing letter names the
    // column, which lets the test count a column's cells in the RTF.
    const char* words[] = {"Harbour", "ledger", "timber", "orchard", "granary", "lantern", "signal", "copper"};
    std::string content = "BT /F1 10 Tf\n";
    for (int r = 0; r < 8; ++r)
        for (size_t c = 0; c < lefts.size(); ++c) {
            const std::string text = std::string(words[r]) + " " + words[(r + c + 1) % 8] + " column " + char('A' + c);
            // Tm sets an absolute position, so no cell depends on the width of the one before it.
            // Baselines run from 700 down to 602 in steps of 14.
            content += "1 0 0 1 " + std::to_string(lefts[c]) + " " + std::to_string(700 - 14 * r) + " Tm (" + text +
                       ") Tj\n";
        }
    content += "ET";
    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                  " /Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.Stream(4, "", content);
    pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdf.Build();
}

class RtfTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test name and process id together keep runs going on at the same time out of each
        // other's folder.
        dir = fs::path(::testing::TempDir()) /
              ("rtftables-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The tables the layout finds on page 1: each record's column count, and the kinds of the
    // blocks that start or end them.
    void Tables(const std::string& input, std::vector<int32_t>& columns, std::vector<int32_t>& kinds,
                std::vector<std::string>& notes)
    {
        // The results go out through references because ASSERT_TRUE needs a function returning
        // void. A failed one leaves only this function, and the calling test goes on with whatever
        // was collected so far.
        CConversionContext conversion;
        PlugImageDecoders(conversion.decoders);
        CInstalledFonts installed = CInstalledFonts::FromSystem();
        auto document = CConvDocument::Open(input, conversion, installed);
        ASSERT_TRUE(document);
        CDrawnDocument drawn(*document);
        ASSERT_TRUE(drawn.DrawPage(1));
        CTextPage* page = drawn.TextPage(1);
        ASSERT_TRUE(page);
        auto record = std::make_unique<CRenderPage>(*page->page);
        RtfPageState state;
        state.pageHeight = record->DisplayedHeight();
        state.notes = &notes;
        LayoutOptions options;
        options.rtfDxf = true;
        CPageLayout layout(*page, options);
        // Rows are cleared, analysed and resolved into columns before RtfLayoutOrder walks the
        // page.
        layout.ClearRowAnalysis();
        layout.AnalyzeRows();
        layout.ResolveColumns();
        for (const CTextItem* b = RtfLayoutOrder(*page, record.get(), state); b; b = b->next)
            if (b->tableNumber && b->blockKind) kinds.push_back(b->blockKind);
        for (const TableRecord& t : state.tables) columns.push_back(t.columnCount);
    }

    std::string Convert(const std::string& input)
    {
        const std::string output = (dir / "out.rtf").string();
        // EXPECT rather than ASSERT, since this function returns a string. After a failed
        // conversion the caller's counts still run on whatever could be read.
        EXPECT_TRUE(ConvertPdfDocument(output, "", input, kOutputRtfDxf, false));
        std::ifstream in(output, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir;
};

// A grid of three wide text columns becomes one section of three newspaper columns; gaps above
// 1,440 twips between the columns refuse it.
TEST_F(RtfTablesTest, GridAsNewspaperColumns)
{
    struct Case {
        const char* name;
        std::vector<int> lefts;
        std::vector<int32_t> columns;
        std::vector<int32_t> kinds;
        const char* note;
    };
    // The columns start 180 points apart in the first case and 210 in the second. With runs of
    // about 115 points that leaves gaps of 65 points (1,300 twips) and 95 points (1,900 twips),
    // one on each side of the limit of 1,440.
    const std::vector<Case> cases = {
        {"gaps of about 65 points", {60, 240, 420}, {3}, {kTableFirst, kTableColumn, kTableColumn, kTableLast}, "recorded"},
        {"gaps of about 95 points", {20, 230, 440}, {}, {}, "refused: a gap of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = (dir / "grid.pdf").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Tables opens it.
        std::ofstream(input, std::ios::binary) << GridPdf(c.lefts);
        std::vector<int32_t> columns, kinds;
        std::vector<std::string> notes;
        Tables(input, columns, kinds, notes);
        std::string told;
        for (const std::string& n : notes) told += n + "\n";
        EXPECT_NE(told.find(c.note), std::string::npos) << told;
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(kinds, c.kinds);
        const std::string rtf = Convert(input);
        // A refused grid must leave no column section at all in the RTF, and the checks below
        // apply only to an accepted one.
        if (c.columns.empty()) {
            EXPECT_EQ(CountOf(rtf, "\\cols"), 0u);
            continue;
        }
        EXPECT_EQ(CountOf(rtf, "\\sect\\sectd\\sbknone\\cols3\\colno1\\colw"), 1u);
        for (const char* column : {"\\colno1\\", "\\colno2\\", "\\colno3\\"}) EXPECT_EQ(CountOf(rtf, column), 1u) << column;
        // Two breaks separate three columns. The backslash keeps the word "column" in the cell
        // texts out of this count.
        EXPECT_EQ(CountOf(rtf, "\\column "), 2u);
        EXPECT_EQ(CountOf(rtf, "column A"), 8u);
        EXPECT_EQ(CountOf(rtf, "column C"), 8u);
        // The third column's cells come after the section's second column break.
        EXPECT_GT(rtf.find("column C"), rtf.rfind("\\column "));
    }
}

} // namespace
