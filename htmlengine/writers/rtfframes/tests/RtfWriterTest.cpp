/*
 * Checks the RTF text that CRtfWriter produces, at two levels. The tests on WriterFixture hand a
 * Chain of items with preset rows, columns and bands to a block writer and compare what it added
 * to the document body. Those on DocumentFixture run Write() over the pages of a FakeSource, with
 * no layout preset, and read the saved file back from a temporary folder. Two plain tests check
 * line spacing and paragraph ends, which need no writer. Page points appear in the expected RTF
 * multiplied by 20, as twips.
 */
#include "htmlengine/writers/rtfframes/RtfWriter.h"

#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "htmlengine/writers/rtf/tests/RtfWriterFixture.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace glean;
using glean::testing::MakeTextPage;
using glean::testing::TextRun;
namespace fs = std::filesystem;

namespace {

using tide_test::ReadWholeFile;

// Pages of given boxes and runs; pictures stay white.
class FakeSource : public CHtmlPageSource {
public:
    // Coordinates are in points with y growing downwards. A run with bottom 100 and size 10 has
    // its top at 90, which a frame shows as \posy1800.
    struct Page {
        HtmlPageBox box;
        std::vector<TextRun> runs;
    };
    explicit FakeSource(std::vector<Page> pages) : pages_(std::move(pages))
    {
        // Reads the member because the parameter has been moved from by now. One text page is
        // built per page, in order, so the index n - 1 fits both vectors.
        for (const Page& page : pages_) texts_.push_back(MakeTextPage(page.runs));
    }
    // Page numbers start at 1. For a number outside 1 to the page count the answer is false and
    // `box` keeps its old value.
    bool PageBox(int32_t n, HtmlPageBox& box) override
    {
        if (n < 1 || n > static_cast<int32_t>(pages_.size())) return false;
        box = pages_[static_cast<size_t>(n - 1)].box;
        return true;
    }
    // The pointer is borrowed: the source owns the text page and must outlive its use. The index
    // is not checked here, so `n` has to be a number that PageBox() accepts.
    CTextPage* TextPage(int32_t n) override
    {
        // Raises the token while the writer is busy with page `n`, not between pages, so a test
        // can see that a page already begun is still finished.
        if (n == cancelAt && cancel) cancel->store(true);
        return texts_[static_cast<size_t>(n - 1)].get();
    }
    void DrawPicture(int32_t, gp::RasterTarget&, double, double, double, bool, bool) override {}
    // Page `n` as the renderer leaves it: turned by `turn` degrees, of the content kind given.
    void SetRendered(int32_t n, int32_t turn, uint8_t contentKind)
    {
        // The text page gets a plain pointer to the record, so the source has to own it. Holding
        // it through unique_ptr keeps its address when a later call makes the vector grow.
        records_.push_back(std::make_unique<CRenderPage>());
        records_.back()->turnAngle = turn;
        CTextPage& text = *texts_[static_cast<size_t>(n - 1)];
        text.page = records_.back().get();
        text.classification = contentKind;
    }

    int32_t cancelAt = 0;
    CCancelToken* cancel = nullptr;

private:
    std::vector<Page> pages_;
    std::vector<std::unique_ptr<CTextPage>> texts_;
    std::vector<std::unique_ptr<CRenderPage>> records_;
};

// Counts matches that do not overlap, since the search goes on behind the whole word. `word` must
// not be empty: the step would be zero and the loop would not end.
size_t CountOf(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
}

// Items with their layout fields set as the page analysis leaves blocks.
struct Block {
    std::u16string text;
    float left;
    float right;
    float bottom;
    int32_t row;
    int32_t column;
    // The defaults describe an ordinary item of band 1, so a test spells out just the fields its
    // block writer looks at. Tests that call SetFlowBand(1) or SetFullRowBand(1) rely on this
    // value.
    int32_t band = 1;
    bool fullRow = false;
    bool prose = false;
    double size = 10.0;
    int32_t font = 2;
};

// Builds a text page from the blocks and then overwrites the layout fields, so that a block writer
// can be tested without the page analysis. items[i] belongs to blocks[i], in the order given. The
// items are plain pointers, so the Chain must live as long as they are used; `page` keeps the text
// page alive for that.
struct Chain {
    explicit Chain(const std::vector<Block>& blocks)
    {
        std::vector<TextRun> runs;
        for (const Block& b : blocks) runs.push_back(TextRun{b.text, b.left, b.right, b.bottom, b.size, false, b.font});
        page = MakeTextPage(runs, &items);
        for (size_t i = 0; i < blocks.size(); ++i) {
            items[i]->rowNumber = blocks[i].row;
            items[i]->columnNumber = blocks[i].column;
            items[i]->bandNumber = blocks[i].band;
            items[i]->fullRow = blocks[i].fullRow;
            items[i]->proseColumn = blocks[i].prose;
            // The column is taken to end where the item's own text ends, so widths in the expected
            // RTF follow directly from the `right` values of the blocks.
            items[i]->columnRight = items[i]->textRight;
        }
    }
    std::unique_ptr<CTextPage> page;
    std::vector<CTextItem*> items;
};

// The source has no pages because these tests call the block writers directly and never Write().
// Written() cuts the body at a position taken before the call, which keeps whatever the
// constructor put there out of the comparison.
struct WriterFixture : ::testing::Test {
    FakeSource source{{}};
    std::string Written(CRtfWriter& writer, size_t from) { return writer.Document().Body().substr(from); }
};

// Columns without an item still get a cell, or the later cells would slide to the left. Row 1 has
// items in columns 1 and 3, so 2 and 4 are empty; row 2 has one in column 4, so three empty cells
// come first. The hyphen of "end-" stays, unlike in positioned lines. Null is the answer because
// the chain was used up.
TEST_F(WriterFixture, TableRowsFillTheColumnsOfTheBand)
{
    Chain chain({{u"A", 10, 40, 100, 1, 1}, {u"B", 200, 240, 100, 1, 3}, {u"end-", 300, 340, 120, 2, 4}});
    CRtfWriter writer(source, nullptr, "", RtfWriterOptions{true});
    MeasureBand(chain.items[0], false, writer.Band());
    writer.SetFlowBand(1);
    const size_t start = writer.Document().Position();
    EXPECT_EQ(writer.WriteTableRows(chain.items[0]), nullptr);
    // The band has four columns, and the row width of 8640 twips is shared evenly: 8640 / 4 =
    // 2160, so the right cell edges are 2160, 4320, 6480 and 8640.
    const std::string row = "\n{\\trowd\\trautofit1\\intbl\n\\cltxlrtb\\clftsWidth1\\cellx2160\n\\cltxlrtb\\clftsWidth1\\cellx4320"
                            "\n\\cltxlrtb\\clftsWidth1\\cellx6480\n\\cltxlrtb\\clftsWidth1\\cellx8640\n\\row}";
    EXPECT_EQ(Written(writer, start), "\\par\\pard{\n\n\\trowd\\trautofit1\\intbl{A}\\cell\n{}\\cell{B}\\cell\n\\cell\n" + row +
                                          "\n\n\\trowd\\trautofit1\\intbl\n{}\\cell\n{}\\cell\n{}\\cell{end-}\\cell" + row +
                                          "\n\n}");
}

// "three" lies in band 2, so the block that starts at "one" stops before it. The answer is the
// last item consumed, "two", and not the first item beyond the block; a caller goes on from the
// item after it.
TEST_F(WriterFixture, BlocksEndAtAnotherBand)
{
    Chain chain({{u"one", 10, 40, 100, 1, 1}, {u"two", 60, 90, 100, 1, 2}, {u"three", 10, 40, 130, 2, 1, 2}});
    CRtfWriter writer(source, nullptr, "");
    MeasureBand(chain.items[0], false, writer.Band());
    writer.SetFlowBand(1);
    EXPECT_EQ(writer.WritePositionedLines(chain.items[0]), chain.items[1]);
    chain.items[1]->live = 0; // a hidden item is passed over, not an end
    writer.SetFlowBand(2);
    EXPECT_EQ(writer.WritePositionedLines(chain.items[0]), chain.items[0]);
}

// A frame's place is the item's left and top times 20: 72.5 gives \posx1450 and the top of 90
// gives \posy1800. The second item has top -2, which is raised to \posy1. Its braces are escaped,
// since bare ones would open and close an RTF group, and the euro sign U+20AC is written as its
// decimal code 8364 with "?" as the fallback character.
TEST_F(WriterFixture, PositionedLinesDropAFinalHyphen)
{
    Chain chain({{u"cross-", 72.5f, 120, 100, 1, 1}, {u"{x}\u20AC", 0, 30, 8, 1, 2}});
    chain.items[1]->top = -2; // above the page: the frame stays on it
    CRtfWriter writer(source, nullptr, "");
    writer.SetFlowBand(1);
    const size_t start = writer.Document().Position();
    writer.WritePositionedLines(chain.items[0]);
    EXPECT_EQ(Written(writer, start),
              "\\par\\pard\\pvpg\\phpg\\posx1450\\posy1800 cross\\par\\pard\\pvpg\\phpg\\posx0\\posy1 \\{x\\}\\u8364?");
}

// Font ids are kept per character, and a format is written only where the id changes, so "ab"
// shares one. \fs counts half points: 8 points give \fs16. Table mode writes the same font as
// \fs18, while 12 points stay \fs24 in both modes. A grouped item is wrapped in braces, which
// keeps its format from reaching the text that follows.
TEST_F(WriterFixture, RunFormats)
{
    const auto fonts = glean::testing::Fonts({{"Arial", 8.0}, {"Courier", 12.0}});
    struct Case {
        bool table;
        std::vector<int32_t> ids;
        const char* rtf;
    };
    const Case cases[] = {
        {false, {2, 2, 3}, "\\ul0\\nosupersub\\cf1\\f2\\fs16 ab\\ul0\\nosupersub\\cf2\\f3\\fs24 c"},
        {true, {2, 2, 3}, "{\\ul0\\nosupersub\\cf1\\f2\\fs18 ab\\ul0\\nosupersub\\cf2\\f3\\fs24 c}"},
        // An id the list does not hold keeps the current format.
        {false, {2, 9, 9}, "\\ul0\\nosupersub\\cf1\\f2\\fs16 abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        Chain chain({{u"abc", 10, 40, 100, 1, 1}});
        for (size_t i = 0; i < 3; ++i) chain.items[0]->fontIds[i] = c.ids[i];
        RtfWriterOptions options;
        options.tableMode = c.table;
        CRtfWriter writer(source, fonts.get(), "", options);
        const size_t start = writer.Document().Position();
        writer.WriteItemText(*chain.items[0], c.table);
        EXPECT_EQ(Written(writer, start), c.rtf);
    }
}

// With several lines the pitch is the distance from the first bottom to the block bottom over the
// gaps between lines: (128.8 - 100) / 2 x 20 = 288. A single line measures from the middle of its
// item, 95 here, to the block bottom. Snapping bridges a distance of 40, as from 440 to 480, but
// not 60: 420 and 300 stay as they are.
TEST(RtfWriterSpacing, LinePitchAndEstimates)
{
    struct Case {
        float bottom, firstTop, firstBottom;
        int32_t lines;
        int32_t spacing;
    };
    const Case cases[] = {
        {128.8f, 90, 100, 3, 288},  // measured pitch, not snapped
        {110, 90, 100, 1, 300},     // (110 - 95) x 20
        {107.5f, 90, 100, 1, 240},  // 250 snaps down
        {112.5f, 90, 100, 1, 360},  // 350 snaps to 360
        {117, 90, 100, 1, 480},     // 440 snaps up
        {116, 90, 100, 1, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        EXPECT_EQ(ParagraphLineSpacing(c.bottom, c.firstTop, c.firstBottom, c.lines), c.spacing);
    }
}

// The frame covers the whole block, not just its first line. Its left edge is the smallest one, 90
// of "third", giving \posx1800, and its width is (300 - 90) x 20 = 4200. The top comes from the
// first line, and the bottoms lie 14.4 apart, giving \sl288. The indented start becomes a tab, and
// \par comes only before the flush line.
TEST_F(WriterFixture, ParagraphBlockIsPlacedWithItsPitch)
{
    // Two indented line starts make a run that the next flush line ends.
    Chain chain({{u"First line", 100, 300, 100, 1, 1, 1, true},
                 {u"second", 100, 300, 114.4f, 2, 1, 1, true},
                 {u"third", 90, 200, 128.8f, 3, 1, 1, true}});
    chain.items[0]->paragraphAlignment = kAlignJustified;
    CRtfWriter writer(source, nullptr, "");
    MeasureBand(chain.items[0], false, writer.Band());
    writer.SetFullRowBand(1);
    const size_t start = writer.Document().Position();
    EXPECT_EQ(writer.WriteParagraphBlock(chain.items[0]), nullptr);
    EXPECT_EQ(Written(writer, start), "\\par\\pard\\qj \\pvpg\\phpg\\posx1800\\posy1800\\absw4200\\sl288\\slmult0 "
                                      "\tFirst line second \\par third ");
}

// The mark goes on the line that ends a paragraph, so a size or font change marks the line before
// it, and a short line marks itself. For the gaps, compare the steps between bottoms: 12, 12, 18
// is a growth of 1.5 and marks the line above the wider step, while 12, 12, 17 is about 1.42 and
// marks nothing.
TEST(RtfWriterColumns, ParagraphEnds)
{
    struct Line {
        float right, bottom;
        double size = 10;
        int32_t font = 2;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<int> marks;
    };
    const Case cases[] = {
        {"even lines", {{200, 100}, {200, 112}, {200, 124}, {200, 136}}, {0, 0, 0, 0}},
        {"smaller size after a heading", {{200, 100}, {200, 112, 14}, {200, 124}, {200, 136}}, {0, 1, 0, 0}},
        {"another font", {{200, 100}, {200, 112, 10, 3}, {200, 124}, {200, 136}}, {0, 1, 0, 0}},
        {"short line", {{200, 100}, {120, 112}, {200, 124}, {200, 136}}, {0, 1, 0, 0}},
        {"short last line", {{200, 100}, {200, 112}, {120, 124}}, {0, 0, 1}},
        {"gap grows 1.44 times", {{200, 100}, {200, 112}, {200, 124}, {200, 142}, {200, 154}}, {0, 0, 1, 0, 0}},
        {"gap grows less", {{200, 100}, {200, 112}, {200, 124}, {200, 141}, {200, 153}}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Block> blocks;
        int32_t row = 1;
        for (const Line& line : c.lines)
            blocks.push_back(Block{u"words", 100, line.right, line.bottom, row++, 1, 1, false, true, line.size, line.font});
        Chain chain(blocks);
        MarkColumnParagraphEnds(chain.items[0], 1);
        for (size_t i = 0; i < c.marks.size(); ++i) EXPECT_EQ(chain.items[i]->paragraphEnd, c.marks[i]) << i;
    }
}

// The chain alternates between left and right, row by row, yet each column must come out as one
// frame with its lines in reading order. So the writer passes over the other column's items and
// comes back for them, and answers null once both columns are done.
TEST_F(WriterFixture, FrameColumnsOnePerColumn)
{
    std::vector<Block> blocks;
    for (int32_t row = 1; row <= 4; ++row) {
        const float bottom = 100.0f + 12.0f * static_cast<float>(row);
        blocks.push_back(Block{u"left", 72, 280, bottom, row, 1, 1, false, true});
        blocks.push_back(Block{u"right-", 310, 520, bottom, row, 2, 1, false, true});
    }
    Chain chain(blocks);
    CRtfWriter writer(source, nullptr, "");
    MeasureBand(chain.items[0], false, writer.Band());
    writer.SetFlowBand(1);
    const size_t start = writer.Document().Position();
    EXPECT_EQ(writer.WriteFrameColumns(chain.items[0]), nullptr);
    const std::string text = Written(writer, start);
    EXPECT_EQ(CountOf(text, "\\par\\pard\\qj\\pvpg\\phpg"), 2u);
    // 72 x 20 = 1440, the first line's top of 102 x 20 = 2040, and (280 - 72) x 20 = 4160. Lines
    // are joined by a space, except in the right column, where the dropped hyphen joins the words
    // directly.
    EXPECT_NE(text.find("\\posx1440\\posy2040\\absw4160 left left left left "), std::string::npos) << text;
    EXPECT_NE(text.find("\\posx6200\\posy2040\\absw4200 rightrightrightright"), std::string::npos) << text;
}

struct DocumentFixture : ::testing::Test {
    void SetUp() override
    {
        // mkdtemp() replaces the X characters in place, so the name must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/rtfframesXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw on a file system error, so a failed
        // cleanup does not fail the test.
        std::error_code error;
        fs::remove_all(dir, error);
    }
    // The first page has a heading over two rows of two columns, which gives table mode something
    // to put in cells. The second has a box turned by 90 degrees, which brings out the landscape
    // settings.
    static std::vector<FakeSource::Page> Pages()
    {
        return {{HtmlPageBox{595, 842, 0},
                 {{u"A heading line of the page", 72, 400, 100, 14}, {u"Name", 72, 120, 140}, {u"Value", 300, 340, 140},
                  {u"Cash", 72, 110, 154}, {u"12", 300, 320, 154}}},
                {HtmlPageBox{595, 842, 90}, {{u"Turned page text", 72, 300, 100}}}};
    }
    fs::path dir;
};

// The box of 595 x 842 points becomes 11900 x 16840 twips, and the turned page has the two
// swapped. In table mode the two columns share 8640 twips, hence \cellx4320. The absent words
// matter as much as the present ones: they show that neither kind writes the other's page or table
// commands.
TEST_F(DocumentFixture, Kinds)
{
    struct Case {
        bool table;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {false,
         {"\\pgwsxn11900\\pghsxn16840", "\\landscape\\pgwsxn16840\\pghsxn11900", "{\\sv 75}", "\\pict\\jpegblip",
          "\\par\\pard\\sect\\sectd", "\\margl0", "\\posx"},
         {"\\trowd", "\\paperw", "\\deftab"}},
        {true, {"\\landscape", "\\trowd", "\\cellx4320", "\\par\\pard"}, {"\\pgwsxn", "\\pict", "\\margl", "\\sect", "\\posx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        FakeSource source(Pages());
        const fs::path out = dir / "out.rtf";
        CRtfWriter writer(source, nullptr, out.string(), RtfWriterOptions{c.table});
        ASSERT_TRUE(writer.Write());
        const std::string text = ReadWholeFile(out);
        EXPECT_EQ(text.rfind("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl", 0), 0u);
        EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
        // Equal counts mean that no line feed stands without its carriage return.
        EXPECT_EQ(CountOf(text, "\n"), CountOf(text, "\r\n"));
        for (const std::string& word : c.present) EXPECT_NE(text.find(word), std::string::npos) << word;
        for (const std::string& word : c.absent) EXPECT_EQ(text.find(word), std::string::npos) << word;
        if (!c.table) {
            EXPECT_EQ(CountOf(text, "\\par\\pard\\sect\\sectd"), 1u);
            // Each page's frames are followed by a plain paragraph of their own section; the
            // last page's ends the document without a new (blank) section.
            EXPECT_EQ(CountOf(text, "\\par\\pard\\par\\pard\\sect\\sectd"), 1u);
            EXPECT_EQ(text.substr(text.size() - 21), "\\par\\pard\\par\\pard}\r\n");
            EXPECT_EQ(CountOf(text, "{\\sv 75}"), 2u);
        } else {
            // Every block ends its paragraph.
            EXPECT_EQ(CountOf(text, "\\par\\pard") % 2, 0u);
        }
    }
}

// Table rows put a currency sign printed apart into its amount's cell: three columns, not five.
TEST_F(DocumentFixture, TableRowsKeepTheCurrencySignWithItsAmount)
{
    std::vector<TextRun> runs = {{u"2014", 309, 340, 80, 10, true}, {u"2013", 400, 430, 80, 10, true},
                                 {u"Cash", 68, 100, 96}, {u"$", 261, 267, 96}, {u"47,390", 309, 340, 96, 10, true},
                                 {u"$", 352, 357, 96}, {u"74,472", 400, 430, 96, 10, true}};
    // Four more rows without currency signs give the label and amount columns a steady pattern,
    // against which the lone "$" items of the "Cash" row can be judged.
    for (int r = 0; r < 4; ++r) {
        const float bottom = 112.0f + 16.0f * static_cast<float>(r);
        runs.push_back({u"Item", 68, 100, bottom});
        runs.push_back({u"9,137", 315, 340, bottom, 10, true});
        runs.push_back({u"1,204", 405, 430, bottom, 10, true});
    }
    struct Case {
        bool table;
        std::vector<std::string> present;
    };
    const Case cases[] = {
        {true, {"{$ 47,390}\\cell", "\\cellx2880", "\\cellx8640"}},
        {false, {" $\\par", " 47,390\\par"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        FakeSource source({{HtmlPageBox{595, 842, 0}, runs}});
        const fs::path out = dir / "sheet.rtf";
        CRtfWriter writer(source, nullptr, out.string(), RtfWriterOptions{c.table});
        ASSERT_TRUE(writer.Write());
        const std::string text = ReadWholeFile(out);
        for (const std::string& word : c.present) EXPECT_NE(text.find(word), std::string::npos) << word;
        // 1728 is 8640 / 5, the first cell edge if the two signs had become columns of their own.
        // With three columns the first edge is 8640 / 3 = 2880.
        EXPECT_EQ(text.find("\\cellx1728"), std::string::npos);
    }
}

// Two prose columns whose left one misses a line (so that the right column's line there is a
// row of its own): both kinds read the whole left column before the right one, and no text is
// written straight after a control word, where it would become part of it.
TEST_F(DocumentFixture, ColumnsOneAfterTheOther)
{
    std::vector<TextRun> runs = {{u"the title over both columns", 150, 450, 70, 18}};
    for (int k = 0; k < 12; ++k) {
        const float bottom = 100.0f + 14.0f * static_cast<float>(k);
        std::u16string letter(1, static_cast<char16_t>(u'a' + k));
        // Line "g" is left out on the left side only; the check below skips the same index.
        if (k != 6) runs.push_back({u"left line " + letter, 72, 290, bottom});
        runs.push_back({u"right line " + letter, 320, 540, bottom});
    }
    for (bool table : {false, true}) {
        SCOPED_TRACE(table);
        FakeSource source({{HtmlPageBox{612, 792, 0}, runs}});
        const fs::path out = dir / "columns.rtf";
        CRtfWriter writer(source, nullptr, out.string(), RtfWriterOptions{table});
        ASSERT_TRUE(writer.Write());
        const std::string text = ReadWholeFile(out);
        // `last` moves forward with every line found, starting at the title. A line that comes too
        // early, such as a right one between two left ones, fails the comparison with it.
        size_t last = text.find("the title over both columns");
        ASSERT_NE(last, std::string::npos);
        for (const char* side : {"left", "right"})
            for (int k = 0; k < 12; ++k) {
                if (side[0] == 'l' && k == 6) continue;
                const std::string line = std::string(side) + " line " + static_cast<char>('a' + k);
                const size_t at = text.find(line);
                ASSERT_NE(at, std::string::npos) << line;
                EXPECT_GT(at, last) << line;
                last = at;
            }
        EXPECT_FALSE(std::regex_search(text, std::regex(R"(\\pard[a-z])"))) << text;
    }
}

// Once a page was turned by the renderer, a page without text gets a picture only when every
// page is to have one (OCR mode 3); a page with text keeps its picture in either mode.
TEST_F(DocumentFixture, PagePictureOfAnEmptyPageAfterATurnedOne)
{
    struct Case {
        int32_t useOcr;
        size_t pictures;
    };
    // Mode 3 pictures all three pages, mode 1 only the two with text, and mode 2 none.
    for (const Case& c : {Case{3, 3}, Case{1, 2}, Case{2, 0}}) {
        SCOPED_TRACE(c.useOcr);
        FakeSource source({{HtmlPageBox{595, 842, 0}, {{u"Upright text", 72, 300, 100}}},
                           {HtmlPageBox{595, 842, 0}, {{u"Sideways text", 72, 300, 100}}},
                           {HtmlPageBox{595, 842, 0}, {}}});
        // The order of the pages matters: the writer remembers a turned page only for what comes
        // after it, so the turned page 2 has to stand before the empty page 3.
        source.SetRendered(1, 0, 1);
        source.SetRendered(2, 90, 1);
        source.SetRendered(3, 0, 2);
        RtfWriterOptions options;
        options.useOcr = c.useOcr;
        const fs::path out = dir / "turned.rtf";
        CRtfWriter writer(source, nullptr, out.string(), options);
        ASSERT_TRUE(writer.Write());
        EXPECT_EQ(CountOf(ReadWholeFile(out), "{\\sv 75}"), c.pictures);
    }
}

// The token is raised while page 1 is being fetched. That page is still written in full, Write()
// answers true because a cancelled run counts as saved, and page 2 is never reached.
TEST_F(DocumentFixture, CancelAfterFirstPageKeepsIt)
{
    CCancelToken cancel{false};
    FakeSource source(Pages());
    source.cancel = &cancel;
    source.cancelAt = 1;
    RtfWriterOptions options;
    options.cancel = &cancel;
    CRtfWriter writer(source, nullptr, (dir / "c.rtf").string(), options);
    ASSERT_TRUE(writer.Write());
    const std::string text = ReadWholeFile(dir / "c.rtf");
    // The first page is the document's last.
    EXPECT_EQ(CountOf(text, "\\sect\\sectd"), 0u);
    EXPECT_NE(text.find("A heading line"), std::string::npos);
    EXPECT_EQ(text.find("Turned"), std::string::npos);
}

TEST_F(DocumentFixture, FilesAroundTheOutput)
{
    // Files of the user in the current directory stay as they are.
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole process, so it is put back below, before the
    // folder is removed. The checks in between are EXPECTs, which do not leave the test early and
    // skip that step.
    fs::current_path(dir);
    // Each file holds its own name as content, so a file that was overwritten, swapped or deleted
    // shows up in the comparison after the run.
    for (const char* name : {"tempimage0.jpeg", "tempimage1.jpeg"}) std::ofstream(name) << name;
    {
        FakeSource source(Pages());
        CRtfWriter writer(source, nullptr, (dir / "a.rtf").string());
        EXPECT_TRUE(writer.Write());
    }
    EXPECT_EQ(ReadWholeFile(dir / "tempimage0.jpeg"), "tempimage0.jpeg");
    EXPECT_EQ(ReadWholeFile(dir / "tempimage1.jpeg"), "tempimage1.jpeg");
    fs::current_path(before);

    // A folder that does not exist: no file, a false answer.
    {
        FakeSource source(Pages());
        CRtfWriter writer(source, nullptr, (dir / "none" / "b.rtf").string());
        EXPECT_FALSE(writer.Write());
        // The writer must not create the missing folder on its own either.
        EXPECT_FALSE(fs::exists(dir / "none"));
    }
    // The random name is a new file beside the output path.
    {
        FakeSource source(Pages());
        RtfWriterOptions options;
        options.randomName = true;
        CRtfWriter writer(source, nullptr, (dir / "r.rtf").string(), options);
        ASSERT_TRUE(writer.Write());
        // With a random name the given path serves only to choose the folder. Callers have to ask
        // WrittenPath() for the real file, as nothing appears under the given name.
        EXPECT_FALSE(fs::exists(dir / "r.rtf"));
        EXPECT_EQ(fs::path(writer.WrittenPath()).parent_path(), dir);
        EXPECT_TRUE(std::regex_match(fs::path(writer.WrittenPath()).filename().string(), std::regex("[0-9]+_[0-9]+\\.rtf")));
        EXPECT_EQ(ReadWholeFile(writer.WrittenPath()).rfind("{\\rtf1", 0), 0u);
    }
}

} // namespace
