// Tables of real pages: the first pages of every corpus file (the lines' corpus test already
// extracts every page) are cut into blocks of consecutive lines, and each block is laid out as a table and put through detection; the tables keep
// their invariants and at least one row. Absent files make the tests skip.
#include "engine/layout/configuration/KeywordConfig.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/CorpusPages.h"
#include "engine/layout/tests/kit/TableChecker.h"
#include "engine/page/model/CEDOCPage.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

namespace {

class TablesCorpus : public testing::TestWithParam<std::string> {};

TEST_P(TablesCorpus, EveryBlockLaysOutAndDetects)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    KeywordConfig none;
    auto check = [&none](CEDOCPage& page) {
        BHybridLineList lines(true);
        layout_test::BuildPageLines(page, lines);
        CEDOCObList block;
        auto run = [&] {
            if (block.IsEmpty())
                return;
            BTable table(block, true, &page.images, false, 0, 0);
            EXPECT_EQ(layout_test::CheckTable(table, layout_test::ContentRule::Anywhere), "");
            CEDOCObList starts;
            table.DetectInSegment(&page.images, &page.paths, nullptr, false, starts, 0, &none);
            EXPECT_GE(table.GetRowCount(), 1);
            EXPECT_LE(table.GetRowCount(), block.GetCount());
            EXPECT_EQ(layout_test::CheckTable(table, layout_test::ContentRule::Anywhere), "");
            block.RemoveAll();
        };
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            block.AddTail(lines.GetNextValue(p));
            if (block.GetCount() == 30)
                run();
        }
        run();
    };
    layout_test::ForEachCorpusPage(GetParam(), check, 12);
}

INSTANTIATE_TEST_SUITE_P(Corpus, TablesCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

} // namespace
