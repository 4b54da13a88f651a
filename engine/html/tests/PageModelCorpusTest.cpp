// Every page of the generated corpus loads as the HTML conversion loads it, is analysed and
// builds its page model, in positioned mode, with semantic lists and in plain mode, and writes
// its HTML; the checks are the sanitizers' and the model's own: no empty text phrase, every
// zone inside its block, rows downwards, every element closed and no class missing its number.
// Absent files make the test skip.
#include "engine/html/PageBuilder.h"
#include "engine/html/PageHtml.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/tables/BCell.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace html;

namespace {

std::vector<std::string> GeneratedCorpus()
{
    std::vector<std::string> files = testsupport::OpenableCorpusFiles();
    std::erase_if(files, [](const std::string& file) { return file.rfind(TIDE_CORPUS_DIR, 0) != 0; });
    if (files.empty())
        files.push_back("");
    return files;
}

struct Counts {
    int emptyPhrases = 0;
    int zonesOutside = 0;
    int rowsUpwards = 0;
    int zones = 0;
    int unclosedElements = 0;
    int classesWithoutNumber = 0;
};

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Turned text repeats its opening tag in conditional comments that browsers other than old
// ones skip; those copies are left out before the elements are counted.
void CheckPageHtml(std::string html, Counts& counts)
{
    for (size_t at = html.find("<!--[if "); at != std::string::npos; at = html.find("<!--[if ", at)) {
        const size_t end = html.find("<![endif]-->", at);
        if (end == std::string::npos)
            break;
        html.erase(at, end + 12 - at);
    }
    for (const char* tag : {"DIV", "TABLE", "TR", "TD", "P", "OL", "UL", "LI", "A", "SPAN", "NOBR", "B", "I", "U"}) {
        const std::string name(tag);
        const size_t opened = Occurrences(html, "<" + name + " ") + Occurrences(html, "<" + name + ">");
        if (opened != Occurrences(html, "</" + name + ">")) {
            ADD_FAILURE() << name << " opened " << opened << " times, closed " << Occurrences(html, "</" + name + ">");
            ++counts.unclosedElements;
        }
    }
    for (size_t at = html.find(" class=\""); at != std::string::npos; at = html.find(" class=\"", at + 1)) {
        const std::string names = html.substr(at + 8, html.find('"', at + 8) - at - 8);
        if (names.find("-1") != std::string::npos)
            ++counts.classesWithoutNumber;
    }
}

void CheckPhrases(const Owned<CPXPhraseBase>& phrases, Counts& counts)
{
    for (const auto& phrase : phrases)
        if (phrase->kind == CPXPhraseBase::kText && static_cast<const CPXPhrase&>(*phrase).source->text.IsEmpty())
            ++counts.emptyPhrases;
}

bool Inside(const CPXRect& inner, const CPXRect& outer)
{
    return inner.IsEmpty() || (inner.left >= outer.left && inner.right <= outer.right && inner.top <= outer.top &&
                               inner.bottom >= outer.bottom);
}

void CheckBlock(const CPXBlock& block, Counts& counts)
{
    for (const auto& child : block.children) {
        if (!Inside(*child, block))
            ++counts.zonesOutside;
        if (const auto* inner = dynamic_cast<const CPXBlock*>(child.get())) {
            CheckBlock(*inner, counts);
            continue;
        }
        ++counts.zones;
        if (const auto* para = dynamic_cast<const CPXParaBlock*>(child.get()))
            CheckPhrases(para->phrases, counts);
        else if (const auto* lines = dynamic_cast<const CPXListBlock*>(child.get()))
            for (const auto& line : lines->lines)
                CheckPhrases(line->phrases, counts);
        else if (const auto* table = dynamic_cast<const CPXTableBlock*>(child.get()))
            for (size_t i = 0; i < table->rows.size(); ++i) {
                if (i > 0 && table->rows[i]->top > table->rows[i - 1]->top)
                    ++counts.rowsUpwards;
                for (const auto& cell : table->rows[i]->cells)
                    CheckPhrases(cell->phrases, counts);
            }
    }
}

class PageModelCorpus : public testing::TestWithParam<std::string> {};

TEST_P(PageModelCorpus, EveryPageBuildsItsModel)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    static const InstalledFontTable installed;
    for (const int modeFlags : {0, HTML4ConversionSettings::kSemanticLists,
                                HTML4ConversionSettings::kSemanticLists | HTML4ConversionSettings::kPlainMode}) {
        SCOPED_TRACE(modeFlags);
        CosDocRef doc;
        CosOpenDocument(doc, platform::Utf8ToUtf16(GetParam()).c_str(), "\0");
        ConversionSettings loading;
        loading.buildFormFields = true;
        PdfConverter converter;
        HTML4ConversionSettings settings;
        settings.modeFlags = modeFlags;
        HtmlStyleSheet sheet;
        Counts counts;
        for (int i = 0; i < CosDocGetPageCount(doc); ++i) {
            SCOPED_TRACE(testing::Message() << "page " << i + 1);
            std::vector<std::string> messages;
            const auto document = converter.LoadPage(doc, i, loading, "", &messages, u"", &installed);
            if (!document)
                continue;
            for (ListPosition p = document->pages.GetHeadPosition(); p;) {
                CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetNextValue(p));
                BSubpage root;
                CEDOCObList boxes(10);
                {
                    CPXPage model(&page);
                    EXPECT_EQ(BuildHtmlPage(sheet, root, boxes, page, model, settings), 1);
                    CheckBlock(model.root, counts);
                    for (const auto& box : model.textBoxes)
                        CheckPhrases(box->phrases, counts);
                    settings.currentPage = i;
                    TextSink html;
                    if (!settings.PlainMode())
                        WritePageStyles(model, settings, sheet, html);
                    WritePageDivs(model, settings, nullptr, sheet, html);
                    CheckPageHtml(html, counts);
                }
                root.ReleaseSegments();
                while (!boxes.IsEmpty())
                    delete static_cast<BSegment*>(boxes.RemoveHead());
            }
        }
        EXPECT_EQ(counts.emptyPhrases, 0);
        EXPECT_EQ(counts.zonesOutside, 0);
        EXPECT_EQ(counts.rowsUpwards, 0);
        EXPECT_EQ(counts.unclosedElements, 0);
        EXPECT_EQ(counts.classesWithoutNumber, 0);
        EXPECT_LE(settings.ruleBudget, 4094);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, PageModelCorpus, testing::ValuesIn(GeneratedCorpus()), testsupport::CorpusCaseName);

} // namespace

namespace {

// A cell as the test reads it: its text, "^" or "<" for the continuation of a merge, and the
// rows it spans down when more than one.
std::string CellText(const CPXCell& cell)
{
    const BCell* source = cell.source;
    if (source && source->mergedLeft)
        return "<";
    if (source && source->mergedAbove)
        return "^";
    std::string text;
    for (const auto& phrase : cell.phrases)
        if (phrase->kind == CPXPhraseBase::kText)
            text += static_cast<const CPXPhrase&>(*phrase).source->text.GetNarrow();
    int down = 1;
    for (const BCell* c = source; c && c->mergedBelow; c = c->mergedBelow)
        ++down;
    return down > 1 ? text + "/" + std::to_string(down) : text;
}

const CPXTableBlock* FirstTable(const CPXBlock& block)
{
    for (const auto& child : block.children) {
        if (const auto* table = dynamic_cast<const CPXTableBlock*>(child.get()))
            return table;
        if (const auto* inner = dynamic_cast<const CPXBlock*>(child.get()))
            if (const CPXTableBlock* table = FirstTable(*inner))
                return table;
    }
    return nullptr;
}

// Builds the HTML page model of a corpus file's first page and hands it to `use`; false when
// the file is not there.
template <typename Use>
bool WithFirstPageModel(const char* name, Use use, int modeFlags = 0)
{
    const std::string file = testsupport::CorpusPdf(name);
    if (file.empty())
        return false;
    static const InstalledFontTable installed;
    CosDocRef doc;
    CosOpenDocument(doc, platform::Utf8ToUtf16(file).c_str(), "\0");
    ConversionSettings loading;
    PdfConverter converter;
    const auto document = converter.LoadPage(doc, 0, loading, "", nullptr, u"", &installed);
    EXPECT_TRUE(document);
    if (!document)
        return true;
    CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetHead());
    HTML4ConversionSettings settings;
    settings.modeFlags = modeFlags;
    HtmlStyleSheet sheet;
    BSubpage root;
    CEDOCObList boxes(10);
    {
        CPXPage model(&page);
        EXPECT_EQ(BuildHtmlPage(sheet, root, boxes, page, model, settings), 1);
        use(model, settings, sheet);
    }
    root.ReleaseSegments();
    while (!boxes.IsEmpty())
        delete static_cast<BSegment*>(boxes.RemoveHead());
    return true;
}

// The cells of the first table of a corpus file's first page as the HTML page model has
// them; false when the file is not there.
bool FirstTableGrid(const char* name, std::vector<std::vector<std::string>>& grid)
{
    return WithFirstPageModel(name, [&](CPXPage& model, HTML4ConversionSettings&, HtmlStyleSheet&) {
        const CPXTableBlock* table = FirstTable(model.root);
        EXPECT_NE(table, nullptr);
        if (table)
            for (const auto& row : table->rows) {
                grid.emplace_back();
                for (const auto& cell : row->cells)
                    grid.back().push_back(CellText(*cell));
            }
    });
}

// A drawn grid whose header labels sit between its rules (a label centred over two header
// rows, a column of right-aligned amounts under a left-aligned heading) keeps the drawn rows
// and columns: text alignment does not cut them apart; a heading over two sub-headings spans
// them, as the RTF's table has it.
TEST(PageModelCorpusTable, RuledTableKeepsItsDrawnRowsColumnsAndSpans)
{
    std::vector<std::vector<std::string>> grid;
    if (!FirstTableGrid("table-ruled.pdf", grid))
        GTEST_SKIP() << "no corpus file";
    ASSERT_EQ(grid.size(), 14u);
    const std::vector<std::vector<std::string>> head = {
        {"Month/2", "Imports", "<", "Exports", "<", "Balance/2"},
        {"^", "Tonnes", "Value", "Tonnes", "Value", "^"},
        {"Jan", "9207", "7740.72", "4164", "4483.07", "3257"},
    };
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(grid[i], head[i]) << "row " << i;
    EXPECT_EQ(grid[13], (std::vector<std::string>{"Dec", "8059", "296.62", "7976", "9747.16", "-9451"}));
}

// A name spanning two rows keeps its span with its text in the first row, a cell's second line
// stays in its cell, and a currency sign set apart from its amount is no column of its own.
TEST(PageModelCorpusTable, SpansSecondLinesAndCurrencySignsAsTheTruthHasThem)
{
    struct Case {
        const char* file;
        size_t rows;
        size_t row;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"layout-merged-cells.pdf", 7, 2, {"Winter meadow/2", "4,219", "9,030", "a, b", "5\"", "Season summary"}},
        {"layout-merged-cells.pdf", 7, 3, {"^", "3,223", "3,588", "c", "3\"", "Canal journal signal"}},
        {"layout-statement.pdf", 16, 2, {"Channel morning", "$ 47,390", "$ 74,472", "$ (27,082)"}},
        {"layout-statement.pdf", 16, 15, {"Net result", "$ 149,687", "$ (64,029)", "$ 213,716"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::vector<std::string>> grid;
        if (!FirstTableGrid(c.file, grid))
            GTEST_SKIP() << "no corpus file";
        EXPECT_EQ(grid.size(), c.rows);
        if (grid.size() == c.rows) {
            EXPECT_EQ(grid[c.row], c.cells);
        }
    }
}

// The analysed first page of a corpus file written as HTML (rules and DIVs); false when the
// file is not there.
bool FirstPageHtml(const char* name, std::string& html)
{
    return WithFirstPageModel(name, [&](CPXPage& model, HTML4ConversionSettings& settings, HtmlStyleSheet& sheet) {
        TextSink sink;
        WritePageStyles(model, settings, sheet, sink);
        WritePageDivs(model, settings, nullptr, sheet, sink);
        html = sink;
    });
}

// A column of running line numbers stands in the page's margin as one text box a number, all
// inside the page's box, each written with the line it numbers, and the text beside it flows as
// paragraphs, not as a table.
TEST(PageModelCorpusPage, RunningLineNumbersStandBesideTheTextAsTextBoxes)
{
    std::string html;
    if (!FirstPageHtml("layout-line-numbers.pdf", html))
        GTEST_SKIP() << "no corpus file";
    EXPECT_EQ(html.find("<TABLE"), std::string::npos);
    EXPECT_NE(html.find("#tx28 {position:absolute;"), std::string::npos) << html;
    EXPECT_NE(html.find("\"> <SPAN class=\"ft0\">28</SPAN> </SPAN>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<DIV id=\"tx"), std::string::npos) << html;
    EXPECT_EQ(html.find("<DIV id=\"tx29\">"), std::string::npos);
    EXPECT_EQ(html.find("left:-"), std::string::npos);
    EXPECT_NE(html.find(">BEACON ORCHARD CARGO CURRENT</P>"), std::string::npos);
}

// A right-to-left page in two columns reads as the text writer reads it: the right column
// first (floated from the right, where it is drawn), each line from its right end, with its
// Latin words forwards.
TEST(PageModelCorpusPage, RightToLeftColumnsAndLinesReadFromTheRight)
{
    std::string html;
    if (!FirstPageHtml("layout-arabic-columns.pdf", html))
        GTEST_SKIP() << "no corpus file";
    const auto at = [&](const char* text) { return html.find(text); };
    const size_t title = at(">\u0637\u0642\u0633 \u0634\u062a\u0627\u0621 \u062f\u0641\u062a\u0631<");
    const size_t first = at(">\u0645\u0633\u062d \u0642\u0631\u064a\u0629 1<");
    const size_t fourth = at(">\u062c\u0633\u0631 \u0645\u0637\u0631 4<");
    ASSERT_NE(title, std::string::npos) << html;
    ASSERT_NE(first, std::string::npos) << html;
    ASSERT_NE(fourth, std::string::npos) << html;
    EXPECT_LT(title, first);
    EXPECT_LT(first, fourth);
    EXPECT_NE(at("\u0623\u0631\u0634\u064a\u0641 \u0645\u0646\u0627\u0631\u0629\u060c <SPAN"), std::string::npos);
    EXPECT_NE(at("float:right;"), std::string::npos);
    EXPECT_EQ(at("float:left;"), std::string::npos);
}

// The words a picture draws, and whether every one lies inside the picture's box.
void DrawnWords(const CEDOCPath& path, const CPXRect& box, std::multiset<std::string>& words, int& outside, int depth = 0)
{
    if (path.linkedText) {
        std::istringstream text(path.linkedText->text.GetNarrow());
        for (std::string word; text >> word;)
            words.insert(word);
        const CPXRect own = ToPixelRect(*path.linkedText);
        if (own.left < box.left || own.right > box.right || own.top > box.top || own.bottom < box.bottom)
            ++outside;
    }
    if (path.subPaths && depth < 8)
        for (ListPosition p = path.subPaths->GetHeadPosition(); p;)
            if (const auto* member = dynamic_cast<const CEDOCPath*>(path.subPaths->GetNextValue(p)))
                DrawnWords(*member, box, words, outside, depth + 1);
}

void InlinePictures(const CPXBlock& block, std::vector<const CPXInlineImage*>& found)
{
    for (const auto& child : block.children)
        if (const auto* inner = dynamic_cast<const CPXBlock*>(child.get()))
            InlinePictures(*inner, found);
        else if (const auto* para = dynamic_cast<const CPXParaBlock*>(child.get()))
            for (const auto& phrase : para->phrases)
                if (phrase->kind == CPXPhraseBase::kInlinePicture)
                    found.push_back(static_cast<const CPXInlineImage*>(phrase.get()));
}

// The labels of a bar chart and a line chart (title, ticks, years) are drawn into the chart's
// picture, inside its box: positioned, the page's one picture; in plain mode one picture a
// chart, bars, axes and labels together.
TEST(PageModelCorpusPage, ChartsAreOnePictureEachWithTheirLabels)
{
    const std::multiset<std::string> bars = {"Cargo", "handled", "(kt)", "0",    "5",    "10",   "15",   "20",
                                             "25",    "30",      "35",   "2019", "2020", "2021", "2022", "2023", "2024"};
    const std::multiset<std::string> lines = {"10", "15", "20", "25", "30", "0", "1", "2", "3", "4", "5"};
    std::multiset<std::string> all = bars;
    all.insert(lines.begin(), lines.end());
    const bool found = WithFirstPageModel("chart.pdf", [&](CPXPage& model, HTML4ConversionSettings&, HtmlStyleSheet&) {
        ASSERT_EQ(model.pictures.size(), 1u);
        std::multiset<std::string> words;
        int outside = 0;
        DrawnWords(static_cast<const CEDOCPath&>(*model.pictures[0]->source), *model.pictures[0], words, outside);
        EXPECT_EQ(words, all);
        EXPECT_EQ(outside, 0);
    });
    if (!found)
        GTEST_SKIP() << "no corpus file";
    WithFirstPageModel(
        "chart.pdf",
        [&](CPXPage& model, HTML4ConversionSettings&, HtmlStyleSheet&) {
            EXPECT_TRUE(model.pictures.empty());
            std::vector<const CPXInlineImage*> pictures;
            InlinePictures(model.root, pictures);
            ASSERT_EQ(pictures.size(), 2u);
            for (size_t i = 0; i < 2; ++i) {
                std::multiset<std::string> words;
                int outside = 0;
                const auto& group = static_cast<const CEDOCPath&>(*pictures[i]->source);
                DrawnWords(group, ToPixelRect(group), words, outside);
                EXPECT_EQ(words, i == 0 ? bars : lines) << i;
                EXPECT_EQ(outside, 0);
                // The twelve bars stand in the first chart's picture.
                int filled = 0;
                for (ListPosition p = group.subPaths->GetHeadPosition(); p;)
                    filled += static_cast<const CEDOCPath*>(group.subPaths->GetNextValue(p))->kind == CEDOCPath::kRectangle;
                EXPECT_EQ(filled, i == 0 ? 12 : 0);
            }
        },
        HTML4ConversionSettings::kPlainMode);
}

} // namespace
