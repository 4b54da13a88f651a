// Every addition of the analysis beyond its rules has a switch in the zone record that turns it
// off. Each switch is tried on a page the addition changes: with the switch on (the default)
// the page reads one way, with it off another. A case on a corpus page skips without the file.
#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/graphics/VectorGraphics.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/CorpusPages.h"
#include "engine/layout/tests/kit/GridPage.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TablePrinter.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Utf8Of(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetBuffer()[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string SegmentText(const BSegment& segment)
{
    CEDOCObList phrases(10);
    segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    std::string text = std::to_string(segment.GetKind()) + ":";
    for (ListPosition p = phrases.GetHeadPosition(); p;)
        text += " " + Utf8Of(AsPhrase(phrases.GetNextValue(p))->text);
    return text + "\n";
}

enum class Reading { Full, Tables };
using Switch = std::function<void(BWSZones&)>;

// The page as the analysis reads it: for the full analysis each segment of the groups in order
// (its kind and words) and of the text boxes; for the CSV analysis each table's CSV.
// A page read from a file is first prepared as the writers' page loader prepares it.
std::string ReadPage(CEDOCPage& page, Reading reading, const Switch& change, bool loaded)
{
    if (loaded) {
        AnalyzeVectorGraphics(page);
        if (IsRightToLeftDominant(page.phrases))
            MirrorPageX(page);
    }
    std::string out;
    CEDOCObList boxes(10), skewed(10), numbers(10);
    if (reading == Reading::Full) {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
        if (change)
            change(zones);
        std::list<CEDOCObGroupList*> groups;
        zones.AnalyzePage(page, groups, boxes, &skewed, 1, &numbers);
        for (CEDOCObGroupList* band : groups) {
            for (CEDOCObGroup* group : band->groups) {
                out += "group\n";
                for (ListPosition p = group->objects.GetHeadPosition(); p;)
                    out += SegmentText(*static_cast<const BSegment*>(group->objects.GetNextValue(p)));
            }
            delete band;
        }
        for (ListPosition p = boxes.GetHeadPosition(); p;)
            out += "box " + SegmentText(*static_cast<const BSegment*>(boxes.GetNextValue(p)));
    } else {
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
        if (change)
            change(zones);
        zones.AnalyzePageForTables(page, boxes);
        for (ListPosition p = boxes.GetHeadPosition(); p;) {
            const auto* segment = static_cast<const BSegment*>(boxes.GetNextValue(p));
            if (const auto* table = dynamic_cast<const BTable*>(segment->GetStructure()))
                out += "table\n" + layout_test::CsvOfTable(*table);
        }
    }
    for (CEDOCObList* list : {&boxes, &skewed, &numbers})
        while (!list->IsEmpty())
            delete list->RemoveHead();
    return out;
}

// A made-up page of 612 x 792 points; the factory hands its objects over to the page.
struct MadePage {
    layout_test::ModelFactory factory;
    std::unique_ptr<CEDOCPage> page = std::make_unique<CEDOCPage>();

    MadePage() { page->pageRect = CEDOCRect(0, 792, 612, 0); }
    CEDOCPhrase* Add(CEDOCPhrase* phrase)
    {
        factory.Release(phrase);
        page->phrases.AddTail(phrase);
        return phrase;
    }
    // Words from `left`, 5 points a character and one between words, on one baseline.
    void Words(const std::string& words, float left, float bottom, float gap = 5)
    {
        std::string word;
        for (size_t i = 0; i <= words.size(); ++i) {
            if (i < words.size() && words[i] != ' ') {
                word += words[i];
                continue;
            }
            if (!word.empty())
                Add(factory.Phrase(std::u16string(word.begin(), word.end()), left, bottom));
            left += 5 * static_cast<float>(word.size()) + gap;
            word.clear();
        }
    }
    void Grid(const std::vector<std::string>& rows)
    {
        layout_test::GridPage grid(factory, rows);
        while (!grid.phrases.IsEmpty())
            Add(static_cast<CEDOCPhrase*>(grid.phrases.RemoveHead()));
    }
};

// A paragraph of an edition with its fifth line numbered small in the margin.
void NumberedEdition(MadePage& made)
{
    for (int line = 0; line < 8; ++line)
        made.Words("the clerks keep the figures of the harbour for the board every month", 90,
                   500 - 12 * static_cast<float>(line));
    made.Add(made.factory.Phrase(u"5", 72, 452, 7));
}

// A page of prose under two large headings set at 10 degrees.
void SkewedHeadings(MadePage& made)
{
    for (int line = 0; line < 8; ++line)
        made.Words("the clerks keep the figures of the harbour for the board every month", 72,
                   500 - 12 * static_cast<float>(line));
    for (auto [text, left, bottom] : {std::tuple{u"Harbour", 150.0f, 640.0f}, std::tuple{u"Ledger", 160.0f, 700.0f}}) {
        CEDOCPhrase* heading = made.Add(made.factory.Phrase(text, left, bottom, 30));
        heading->angle = 10;
        const float slope = std::tan(10 * 3.14159265f / 180.0f);
        for (ListPosition q = heading->letters.GetHeadPosition(); q;) {
            auto* letter = static_cast<CEDOCLetter*>(heading->letters.GetNextValue(q));
            letter->baselineStart.y = bottom + (letter->baselineStart.x - left) * slope;
            letter->baselineEnd.y = bottom + (letter->baselineEnd.x - left) * slope;
        }
    }
}

// Two narrow justified columns whose word gaps are wider than the gutter between them.
void NarrowJustified(MadePage& made)
{
    made.Grid({"", "", "", "", "", "", "", "", "", "", "harbour   mark  river    canal", "ledger    sign  orchard    fry",
               "harbourmasters  canalboatyards", "weather    cop  season     tim", "clerk     seas  meadow     cop",
               "margin   stead  inland    parc"});
}

void JustifiedBesideJustified(MadePage& made)
{
    made.Grid({"", "", "", "", "", "", "", "", "", "", "harbour market    river canalled",
               "ledger signals    orchard ferry", "weather copper    season timbers", "clerk seasoned    meadow coppers",
               "margin steadys    inland parcels"});
}

// Two short columns of right-to-left words on common baselines, as the analysis gets them:
// mirrored, flush right.
void RightToLeftColumns(MadePage& made)
{
    const char16_t* const words[] = {u"\u0645\u0637\u0631", u"\u0648\u0627\u062f\u064a", u"\u0628\u062d\u0631",
                                     u"\u0633\u0648\u0642", u"\u062c\u0633\u0631", u"\u0646\u0647\u0631\u002e"};
    for (const float right : {330.0f, 530.0f})
        for (int line = 0; line < 6; ++line) {
            float x = right;
            for (int word = 0; word < 4 + (line * 2 + static_cast<int>(right) / 10) % 3; ++word) {
                const std::u16string text = words[(line + word * 5) % 6];
                x -= static_cast<float>(text.size()) * 6;
                made.Add(made.factory.Phrase(text, x, 700 - 29 * static_cast<float>(line), 12));
                x -= 4;
            }
        }
}

// A borderless table of three columns, with a paragraph under it whose first line is widely
// spaced; the middle cells wrap onto a second line or not.
void BorderlessTable(MadePage& made, bool wrapped)
{
    made.Words("The harbour clerks keep these figures for the board and report them every month", 72, 700);
    const char* const rows[][4] = {{"Lantern", "Copper weather", "cargo", "94.3"},
                                   {"Survey", "Vessel folio", "beacon", "27.0"},
                                   {"Ledger", "Summary clerk", "harbour", "58.9"},
                                   {"Canal", "Timber orchard", "ferry", "40.3"}};
    float bottom = 650;
    for (const auto& row : rows) {
        made.Words(row[0], 72, bottom);
        if (wrapped) {
            made.Words(row[1], 172, bottom);
            made.Words(row[2], 172, bottom - 11);
        } else {
            const std::string cell = std::string(row[1]) + " " + row[2];
            made.Add(made.factory.Phrase(std::u16string(cell.begin(), cell.end()), 172, bottom));
        }
        made.Words(row[3], 352, bottom);
        bottom -= wrapped ? 36 : 18;
    }
    bottom -= 20;
    made.Words("Archive environmental refrigeration manufacturing", 122, bottom, 17);
    for (int line = 1; line <= 4; ++line)
        made.Words("lantern characteristic clerk copper correspondence harvest folio", 122,
                   bottom - 12 * static_cast<float>(line));
}

// A column chart beside a paragraph, under a paragraph across the page, and the chart's
// caption set well under it, lower than the paragraph beside it ends.
void CaptionUnderAChart(MadePage& made)
{
    for (int line = 0; line < 3; ++line)
        made.Words("the clerks keep the figures of the harbour for the board every month of the year", 72,
                   720 - 12 * static_cast<float>(line));
    const auto path = [&made](CEDOCPath* drawn) {
        made.factory.Release(drawn);
        made.page->paths.AddTail(drawn);
    };
    path(made.factory.Rule(100, 500, 280, 500, 1));
    const float heights[] = {50, 100, 150, 100, 50};
    for (int i = 0; i < 5; ++i) {
        const float left = 110 + 35 * static_cast<float>(i);
        path(made.factory.Box(CEDOCRect(left, 500 + heights[i], left + 10, 500), true));
        made.Words(std::to_string(1990 + 5 * i), left - 5, 488);
    }
    for (int line = 0; line < 5; ++line)
        made.Words("harbour clerks keep figures for the", 330, 640 - 12 * static_cast<float>(line));
    made.Words("Figure 1. The harbour in figures", 72, 440);
}

void WrappedTable(MadePage& made)
{
    BorderlessTable(made, true);
}

void UnwrappedTable(MadePage& made)
{
    BorderlessTable(made, false);
}

// A heading set larger than the rows, its words standing over two columns, over a borderless
// table of figures.
void HeadingOverATable(MadePage& made)
{
    made.factory.DefaultFont();
    CEDOCFont* bold = made.factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold, "Bold");
    made.Add(made.factory.Phrase(u"Depot", 72, 700, 16, bold));
    made.Add(made.factory.Phrase(u"stock", 250, 700, 16, bold));
    const char* const rows[][4] = {{"Northern", "yard", "1,200", "1,100"},
                                   {"Southern", "quay", "800", "750"},
                                   {"Eastern", "dock", "700", "650"},
                                   {"Western", "yard", "420", "380"}};
    float bottom = 676;
    for (const auto& row : rows) {
        made.Words(row[0], 72, bottom);
        made.Words(row[1], 160, bottom);
        made.Words(row[2], 250, bottom);
        made.Words(row[3], 350, bottom);
        bottom -= 18;
    }
}

struct SwitchCase {
    const char* name;
    Switch off;
    Reading reading;
    void (*make)(MadePage&); // or a page of the corpus (a path of its own when absolute):
    const char* file;
    int page; // 0-based
};

TEST(DepartureSwitches, EachSwitchTakesItsAdditionBack)
{
    const SwitchCase cases[] = {
        {"levelSkewedLines", [](BWSZones& z) { z.additions.levelSkewedLines = false; }, Reading::Full, SkewedHeadings,
         nullptr, 0},
        {"alignedGutters", [](BWSZones& z) { z.additions.alignedGutters = false; }, Reading::Full, NarrowJustified,
         nullptr, 0},
        {"justifiedColumns", [](BWSZones& z) { z.additions.justifiedColumns = false; }, Reading::Full,
         JustifiedBesideJustified, nullptr, 0},
        {"fixSmallHeaders", [](BWSZones& z) { z.additions.fixSmallHeaders = false; }, Reading::Full, nullptr,
         "text-multipage.pdf", 1},
        {"rightToLeftProse", [](BWSZones& z) { z.additions.rightToLeftProse = false; }, Reading::Full,
         RightToLeftColumns, nullptr, 0},
        {"farRowsEndTables", [](BWSZones& z) { z.additions.farRowsEndTables = false; }, Reading::Tables,
         UnwrappedTable, nullptr, 0},
        {"linesAroundTablesStayOut", [](BWSZones& z) { z.additions.linesAroundTablesStayOut = false; },
         Reading::Tables, HeadingOverATable, nullptr, 0},
        {"drawChartsWithoutTable", [](BWSZones& z) { z.additions.drawChartsWithoutTable = false; }, Reading::Full,
         nullptr, "layout-charts.pdf", 0},
        {"csvRepairsGrid", [](BWSZones& z) { z.additions.csvRepairsGrid = false; }, Reading::Tables, nullptr,
         "table-ruled.pdf", 0},
        {"captionsFollowGraphics", [](BWSZones& z) { z.additions.captionsFollowGraphics = false; }, Reading::Full,
         CaptionUnderAChart, nullptr, 0},
        {"chartTitles", [](BWSZones& z) { z.chartTitles = false; }, Reading::Full, nullptr, "chart.pdf", 0},
        {"csvJoinsWrappedCellLines", [](BWSZones& z) { z.csvJoinsWrappedCellLines = false; }, Reading::Tables,
         WrappedTable, nullptr, 0},
        // The running header and its page number merged read as a one-row table of their own.
        {"csvMergesOverlappingSegments", [](BWSZones& z) { z.csvMergesOverlappingSegments = true; }, Reading::Tables,
         nullptr, TIDE_DEBIAN_CORPUS_DIR "/pdf/bash-doc/usr/share/doc/bash/bashref.pdf", 188},
        // A line at 45 degrees falls apart into pieces of a word or two.
        {"slantedLinesApart", [](BWSZones& z) { z.additions.slantedLinesApart = false; }, Reading::Full, nullptr,
         "rotated.pdf", 2},
        // The caption under the chart joins it, its labels in another order.
        {"graphicsLeaveNearbyText", [](BWSZones& z) { z.additions.graphicsLeaveNearbyText = false; }, Reading::Full,
         nullptr, "layout-charts.pdf", 0},
        // The pie's slice labels read as text of the paragraphs beside it.
        {"wedgePies", [](BWSZones& z) { z.additions.wedgePies = false; }, Reading::Full, nullptr, "layout-charts.pdf",
         0},
        // A slice label at the end of its leader line stays out of the pie.
        {"chartLeaders", [](BWSZones& z) { z.additions.chartLeaders = false; }, Reading::Full, nullptr,
         "layout-charts.pdf", 0},
        // The line number reads as the first word of its line.
        {"marginLineNumbers", [](BWSZones& z) { z.additions.marginLineNumbers = false; }, Reading::Full,
         NumberedEdition, nullptr, 0},
        // The two charts grow into one.
        {"chartsClaimAreasFirst", [](BWSZones& z) { z.additions.chartsClaimAreasFirst = false; }, Reading::Full,
         nullptr, "chart.pdf", 0},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string read[2];
        for (int off = 0; off < 2; ++off) {
            const Switch change = off ? c.off : nullptr;
            if (c.make) {
                MadePage made;
                c.make(made);
                read[off] = ReadPage(*made.page, c.reading, change, false);
            } else {
                const std::string path = c.file[0] == '/' ? c.file : std::string(TIDE_CORPUS_DIR) + "/pdf/" + c.file;
                if (!std::filesystem::exists(path))
                    break;
                CosDocRef doc = layout_test::OpenCorpusDocument(path);
                auto extracted = layout_test::ExtractCorpusPage(doc, c.page);
                ASSERT_NE(extracted->page, nullptr);
                read[off] = ReadPage(*extracted->page, c.reading, change, true);
            }
        }
        if (read[0].empty() && read[1].empty())
            continue; // no corpus file
        EXPECT_NE(read[0], read[1]) << read[0];
    }
}

} // namespace
