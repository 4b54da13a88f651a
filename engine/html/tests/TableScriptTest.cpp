// The dynamic-table script: its escaping, its names and line exchanges, the records of a table,
// and a script that stays valid whatever the cells hold.
#include "engine/html/TableScript.h"

#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace html;

namespace {

TEST(TableScript, EscapeScriptString)
{
    // A closing tag inside a string would end the script element early, so the slash after < is
    // escaped, while the one in a/b stays. The characters U+2028 and U+2029 count as line ends in
    // older JavaScript and would break a string literal. The last character of that row shares
    // their first two bytes and must pass unchanged, so all three bytes have to be compared.
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain <B>text</B>", "plain <B>text<\\/B>"},
        {"a\\b \"q\"", "a\\\\b \\\"q\\\""},
        {"<P>one<BR>\ntwo\r\n</P>", "<P>one<BR>\\ntwo\\r\\n<\\/P>"},
        {"</script><script>", "<\\/script><script>"},
        {"a/b </", "a/b <\\/"},
        {"\xE2\x80\xA8 \xE2\x80\xA9 \xE2\x80\x94", "\\u2028 \\u2029 \xE2\x80\x94"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeScriptString(c.text), c.escaped) << c.text;
}

TEST(TableScript, NamesAreStableLookAlikesAndDistinct)
{
    ScriptRandom random;
    ScriptNameMap names(random, true);
    const std::string first = names.Map("populate");
    // A name has to map to the same result each time, or a call in the script would not reach its
    // function.
    EXPECT_EQ(names.Map("populate"), first);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string& name = names.Map("td" + std::to_string(i));
        ASSERT_EQ(name.size(), 25u);
        // The digit 1 may appear later in the name but not first, since an identifier cannot begin
        // with a digit.
        EXPECT_TRUE(name[0] == 'l' || name[0] == 'I') << name;
        EXPECT_EQ(name.find_first_not_of("lI1"), std::string::npos) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(seen.count(first), 0u);
    // Resetting also forgets the earlier mapping: populate had a substitute and now comes back as
    // itself.
    names.Reset(false);
    EXPECT_EQ(names.Map("populate"), "populate");
}

TEST(TableScript, ShuffledLinesWaitForTheFlushAndKeepTheirSet)
{
    ScriptRandom random;
    std::string out;
    ScriptLineBuffer lines(random, out);
    std::vector<std::string> kept;
    for (int i = 0; i < 20; ++i) {
        kept.push_back("line" + std::to_string(i));
        lines.AddShuffled(kept.back());
    }
    // Shuffled lines are held back until a plain line arrives. AddLine then writes them out first
    // and its own line last, so statements whose order matters are never mixed with them.
    EXPECT_EQ(out, "");
    lines.AddLine("after");
    std::vector<std::string> written;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        written.push_back(line);
    ASSERT_EQ(written.size(), 21u);
    EXPECT_EQ(written.back(), "after");
    written.pop_back();
    // A shuffle could in principle return the old order, but for 20 lines that is one arrangement
    // in 20!.
    EXPECT_NE(written, kept);
    // Sorting both lists removes the order, so the comparison shows that no line was lost, doubled
    // or altered.
    std::sort(written.begin(), written.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(written, kept);
}

ScriptTable TwoByTwoTable()
{
    ScriptTable table;
    table.elementId = "table1";
    for (int r = 0; r < 2; ++r) {
        // The reference stays good only until the next row is added, so each row gets its cells
        // before that.
        ScriptRow& row = table.rows.emplace_back();
        for (int c = 0; c < 2; ++c) {
            ScriptCell& cell = row.cells.emplace_back();
            cell.classNames = "tr0 td0";
            cell.innerHtml = "<P>cell</P>";
        }
    }
    return table;
}

TEST(TableScript, ScriptOfOneTable)
{
    ScriptTables tables;
    tables.tables.push_back(TwoByTwoTable());
    // The first cell brings a line break and a closing script tag, and the second an inline style
    // with quotes and no class, so both kinds of text go through the escaping.
    tables.tables[0].rows[0].cells[0].innerHtml = "<P>one<BR>\n</script>two</P>";
    tables.tables[0].rows[0].cells[1].style = "height: 20px;font-family: \"Gill Sans\";";
    tables.tables[0].rows[0].cells[1].classNames = "";
    HtmlScriptBuilder builder;
    builder.Init(false);
    const std::string script = builder.Text(tables);
    // Holds for the whole script, not just the strings, because a browser looks for the closing
    // tag without regard to JavaScript syntax.
    EXPECT_EQ(script.find("</"), std::string::npos);
    EXPECT_NE(script.find("\ttd1.innerHTML = \"<P>one<BR>\\n<\\/script>two<\\/P>\";\n"), std::string::npos);
    EXPECT_NE(script.find("\tvar td2 = createCell(1, 1, \"\", -1, \"height: 20px;font-family: \\\"Gill Sans\\\";\");\n"),
              std::string::npos);
    EXPECT_NE(script.find("\tvar table1_elem = getTableElement(\"table1\");\n"), std::string::npos);
    // Cells are numbered through the whole table, so the second row holds td3 and td4. Each row
    // joins the table only after its cells have joined the row.
    EXPECT_NE(script.find("\ttr1.appendChild(td1);\n\ttr1.appendChild(td2);\n\ttable1_elem.appendChild(tr1);\n"
                          "\ttr2.appendChild(td3);\n\ttr2.appendChild(td4);\n\ttable1_elem.appendChild(tr2);\n}\n\n"),
              std::string::npos);
    EXPECT_EQ(tide_test::CountOf(script, "function "), 4u);
    EXPECT_EQ(builder.PopulateName(), "populate");

    // A script interpreter, when one is installed, reads the script as the browser will.
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no node: the script's syntax is not checked";
    // The process id keeps test runs going on at the same time from overwriting each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("table-script-" + std::to_string(getpid()) + ".js");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before node reads it.
    std::ofstream(file) << script;
    // With --check node parses the script without running it, so no browser document is needed.
    EXPECT_EQ(std::system(("node --check " + file.string()).c_str()), 0) << script;
    std::filesystem::remove(file);
}

TEST(TableScript, ManyCellsSplitThePopulateFunction)
{
    // The seven are one table, two rows and four cells. 4285 tables make 29995 and fill the first
    // function; the remaining 15 go to the second.
    ScriptTables tables;
    // 7 per table; 4286 tables make 30002.
    for (int t = 0; t < 4300; ++t) {
        tables.tables.push_back(TwoByTwoTable());
        // The ids have to differ, since the checks below locate single tables by them.
        tables.tables.back().elementId = "table" + std::to_string(t + 1);
    }
    HtmlScriptBuilder builder;
    builder.Init(false);
    const std::string script = builder.Text(tables);
    EXPECT_NE(script.find("function populate1()\n"), std::string::npos);
    EXPECT_NE(script.find("function populate2()\n"), std::string::npos);
    EXPECT_EQ(script.find("function populate3()\n"), std::string::npos);
    const size_t last = script.find("function populate()\n{\n");
    ASSERT_NE(last, std::string::npos);
    // From here to the end only the final function remains, so the names found below are its calls
    // and not the definitions further up.
    const std::string body = script.substr(last);
    EXPECT_NE(body.find("\tpopulate1();\n"), std::string::npos);
    EXPECT_NE(body.find("\tpopulate2();\n"), std::string::npos);
    // The first function ends before the table that would pass the limit.
    const size_t second = script.find("function populate2()");
    EXPECT_NE(script.find("getTableElement(\"table4285\")"), std::string::npos);
    EXPECT_LT(script.find("getTableElement(\"table4285\")"), second);
    EXPECT_GT(script.find("getTableElement(\"table4286\")"), second);
}

TEST(TableScript, RecordsOfATableCarryInlineStylesAndSpans)
{
    CPXTableBlock table;
    // The columns run from 0 to 40 and from 40 to 100, which gives the second sizing cell its
    // width of 60.
    table.columns = {{0, 40, 0, 0}, {40, 100, 0, 0}};
    auto row = std::make_unique<CPXRow>();
    row->rowClass = 3;
    auto styled = std::make_unique<CPXCell>();
    styled->rowClass = 3;
    styled->cellClass = -1;
    styled->inlineCell = std::make_unique<CHTMLCellProps>();
    row->cells.push_back(std::move(styled));
    auto classed = std::make_unique<CPXCell>();
    classed->rowClass = 3;
    classed->cellClass = 5;
    row->cells.push_back(std::move(classed));
    table.rows.push_back(std::move(row));

    HTML4ConversionSettings settings;
    const ScriptTable script = BuildTableScript(table, settings);
    ASSERT_EQ(script.rows.size(), 2u);
    // The sizing row: one cell per column with its width.
    EXPECT_EQ(script.rows[0].height, 0);
    ASSERT_EQ(script.rows[0].cells.size(), 2u);
    EXPECT_EQ(script.rows[0].cells[1].width, 60);
    EXPECT_EQ(script.rows[0].cells[1].innerHtml, "");
    const ScriptRow& cells = script.rows[1];
    // Here -1 means that no size is given, while the 0 of the sizing row is a real height. Widths
    // are likewise left to the sizing row.
    EXPECT_EQ(cells.height, -1);
    ASSERT_EQ(cells.cells.size(), 2u);
    // A cellClass of -1 adds no td name, so only the row's class is left and the cell's own
    // settings travel in its style. The other cell has class 5 and therefore an empty style.
    EXPECT_EQ(cells.cells[0].classNames, "tr3");
    EXPECT_NE(cells.cells[0].style, "");
    EXPECT_EQ(cells.cells[1].classNames, "tr3 td5");
    EXPECT_EQ(cells.cells[1].style, "");
    EXPECT_EQ(cells.cells[1].width, -1);
    // Neither cell was given any text, yet the content ends in a non-breaking space. The 10 is the
    // length of the expected ending.
    EXPECT_EQ(cells.cells[1].innerHtml.substr(cells.cells[1].innerHtml.size() - 10), "&nbsp;</P>");
}

} // namespace
