/*
 * Checks the plain text PageTextWriter gives for tables, down to the exact tabs and line ends.
 * Every case builds a table from row heights and cell texts, lends it to a BStructSegment and
 * passes that to WriteSegment, which goes through WriteTable and JoinLine to the caller's string.
 * The first test covers which rows and cells count as such, the second the word list's say over
 * line-end hyphens, the third the say of text written earlier. Cases share no state: each has its
 * own model, writer and output.
 */
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/TableBuilder.h"
#include "engine/rtf/text/PageText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace layout_test;

namespace {

// A table reads a row per line with each cell whole, as its CSV has it.
TEST(PageText, TableCellsReadWhole)
{
    // Row height alone separates the first two cases: with 20, 12, 20 the "cargo" row joins the
    // cell above, with 20, 20, 20 it stays a row whose empty cells still give their tabs. The
    // spanned label leaves the second row's first cell empty, so that row starts with a tab.
    struct Case {
        const char* name;
        std::vector<float> heights;
        std::vector<std::vector<std::string>> texts;
        std::string text;
        // Does nothing by default, so the loop can call it for every case; calling an empty
        // std::function would throw.
        std::function<void(TableBuilder&)> spans = [](TableBuilder&) {};
    } cases[] = {
        {"a wrapped cell line set tight under its row joins its cell",
         {20, 12, 20},
         {{"Lantern", "Copper weather", "94.3"}, {"", "cargo", ""}, {"Survey", "Vessel", "27.0"}},
         "Lantern\tCopper weather cargo\t94.3\nSurvey\tVessel\t27.0\n"},
        {"a row set as far apart as the others stays a row",
         {20, 20, 20},
         {{"Lantern", "Copper weather", "94.3"}, {"", "cargo", ""}, {"Survey", "Vessel", "27.0"}},
         "Lantern\tCopper weather\t94.3\n\tcargo\t\nSurvey\tVessel\t27.0\n"},
        {"a label spanning two rows of figures leaves them rows",
         {20, 20},
         {{"Winter", "4,219", "9,030"}, {"", "3,223", "3,588"}},
         "Winter\t4,219\t9,030\n\t3,223\t3,588\n",
         [](TableBuilder& b) { b.Merge(0, 0, 2, 1); }},
        {"an empty column between two drawn apart is no cell",
         {20, 20},
         {{"Lantern", "", "94.3"}, {"Survey", "", "27.0"}},
         "Lantern\t94.3\nSurvey\t27.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder b(f, ColumnEdges(3), c.heights);
        b.Texts(c.texts);
        c.spans(b);
        PageAnalysisRecord record;
        BStructSegment segment(record, 1);
        segment.structure = &b.Table();
        segment.finalised = 1;
        std::string text;
        // The default options prepare the table, which folds the wrapped row and drops the empty
        // column before any row is written. They carry no word list.
        PageTextWriter writer(text, PageTextOptions{});
        writer.BeginPage(false);
        writer.WriteSegment(segment);
        // The table is only borrowed from the builder and the segment is destroyed first, so it is
        // taken out beforehand.
        segment.structure = nullptr;
        EXPECT_EQ(text, c.text);
    }
}

} // namespace

namespace {

// A hyphen ending a cell's line goes when the word list knows the joined word; only the
// words on either side of it are read, whatever comes before them.
TEST(PageText, CellLineHyphensFollowTheWordList)
{
    // Knows "weather" in lower case only, so the "Wea-" case also needs the lookup to be asked
    // without regard to the capital.
    const DehyphenationLookup words{[](const void*, std::string_view word) { return word == "weather" ? 1 : 0; }};
    // For "Copper wea-" and "ther cargo" JoinLine asks about "wea-" and "ther" only, then drops
    // the hyphen. With "thers" the hyphen stays and no space follows it. The literal before "a-"
    // is split because the hex escape would otherwise swallow the "a".
    struct Case {
        const char* name;
        std::string first, second;
        DehyphenationLookup lookup;
        std::string cell;
    } cases[] = {
        {"a known word joins", "Copper wea-", "ther cargo", words, "Copper weather cargo"},
        {"an unknown word keeps its hyphen", "Copper wea-", "thers cargo", words, "Copper wea-thers cargo"},
        {"without a word list every hyphen stays", "Copper wea-", "ther cargo", {}, "Copper wea-ther cargo"},
        {"accented words before it", "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9 wea-", "ther", words,
         "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9 weather"},
        {"the line is the word", "Wea-", "ther", words, "Weather"},
        {"an accented word is no known word", "Copper w\xC3\xA9" "a-", "ther", words, "Copper w\xC3\xA9" "a-ther"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        // The 12 high second row is the wrapped line of the middle cell; its empty outer cells add
        // nothing to theirs.
        TableBuilder b(f, ColumnEdges(3), {20, 12});
        b.Texts({{"Lantern", c.first, "94.3"}, {"", c.second, ""}});
        PageAnalysisRecord record;
        BStructSegment segment(record, 1);
        segment.structure = &b.Table();
        segment.finalised = 1;
        std::string text;
        PageTextOptions options;
        options.dehyphenation = c.lookup;
        PageTextWriter writer(text, options);
        writer.BeginPage(false);
        writer.WriteSegment(segment);
        segment.structure = nullptr;
        EXPECT_EQ(text, "Lantern\t" + c.cell + "\t94.3\n");
    }
}

} // namespace

namespace {

// A hyphen between two words of the list goes when the text written before, on this page or an
// earlier one, holds the joined word more often than the hyphenated one.
TEST(PageText, CompoundsBrokenAtALineEndJoinAsWrittenBefore)
{
    // Holds the halves but neither "filename" nor "readonly", so the list alone never removes a
    // hyphen here and the earlier text has to decide.
    const DehyphenationLookup words{[](const void*, std::string_view word) {
        return word == "file" || word == "name" || word == "read" || word == "only" ? 1 : 0;
    }};
    // The joined form must win outright: one "filename" against no "file-name" drops the hyphen,
    // one "readonly" against two "read-only" keeps it, and none against none keeps it too.
    struct Case {
        const char* name;
        std::string before; // a cell written earlier, on the page before
        std::string first, second;
        std::string cell;
        // Off in one case only, whose texts equal those of the case after it, so the switch alone
        // explains the different result.
        bool on = true;
    } cases[] = {
        {"nothing written whole before", "a name for the file", "the file-", "name here", "the file-name here"},
        {"with the switch off only the list decides", "each filename", "the file-", "name here", "the file-name here",
         false},
        {"written whole before", "each filename", "the file-", "name here", "the filename here"},
        {"set with a ligature", "each \xEF\xAC\x81lename", "the \xEF\xAC\x81le-", "name,", "the \xEF\xAC\x81lename,"},
        {"written hyphenated more often", "a read-only readonly read-only", "is read-", "only", "is read-only"},
        {"a word inside a longer one is not the word", "filenames", "the file-", "name", "the file-name"},
        {"halves the list lacks", "a barfoo", "the bar-", "foo", "the bar-foo"},
        {"a capital after the break", "a fileName", "the file-", "Name", "the file-Name"},
        {"a compound going on after the break", "a filename", "the file-", "name\xE2\x88\x92only", "the filename\xE2\x88\x92only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        TableBuilder before(f, ColumnEdges(2), {20});
        before.Texts({{"Lantern", c.before}});
        TableBuilder b(f, ColumnEdges(3), {20, 12});
        b.Texts({{"Lantern", c.first, "94.3"}, {"", c.second, ""}});
        PageAnalysisRecord record;
        BStructSegment earlier(record, 1);
        earlier.structure = &before.Table();
        earlier.finalised = 1;
        BStructSegment segment(record, 1);
        segment.structure = &b.Table();
        segment.finalised = 1;
        std::string text;
        PageTextOptions options;
        options.dehyphenation = words;
        options.joinCompoundsWrittenWhole = c.on;
        // One writer serves both pages, since the record of written text lives in it; a second
        // writer would start with nothing to compare.
        PageTextWriter writer(text, options);
        writer.BeginPage(false);
        writer.WriteSegment(earlier);
        // The caller may hand each page's text on and clear it.
        text.clear();
        // Starting a page changes the mirroring but leaves the remembered text, so the first
        // page's words still count.
        writer.BeginPage(false);
        writer.WriteSegment(segment);
        earlier.structure = nullptr;
        segment.structure = nullptr;
        EXPECT_EQ(text, "Lantern\t" + c.cell + "\t94.3\n");
    }
}

} // namespace
