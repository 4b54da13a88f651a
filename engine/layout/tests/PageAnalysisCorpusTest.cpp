// Real pages: every page of every corpus file (generated and real-world) goes through each of
// the four page analysis entry points, each on its own extraction of the page. The checks are
// the sanitizers' and the analysis' own: nothing may crash, leak or read out of bounds.
// Absent files make the test skip. The real-world set takes minutes under the sanitizers, so
// a sanitized build runs the first pages of the generated set only, unless
// TIDE_LAYOUT_FULL_CORPUS is set.
#include "engine/layout/tests/kit/CorpusPages.h"
#include "engine/layout/tests/kit/EveryEntryPoint.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tables/BTableGrid.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/CorpusFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

bool FullCorpus()
{
#if defined(__SANITIZE_ADDRESS__)
    return std::getenv("TIDE_LAYOUT_FULL_CORPUS") != nullptr;
#else
    return true;
#endif
}

std::vector<std::string> CorpusFiles()
{
    // A file reached twice through a link is analysed once.
    std::vector<std::string> files;
    std::set<std::filesystem::path> seen;
    for (const std::string& file : testsupport::OpenableCorpusFiles()) {
        std::error_code error;
        const std::filesystem::path real = file.empty() ? "" : std::filesystem::canonical(file, error);
        if (error || seen.insert(real).second)
            files.push_back(file);
    }
    if (!FullCorpus()) {
        std::erase_if(files, [](const std::string& file) { return file.rfind(TIDE_CORPUS_DIR, 0) != 0; });
        if (files.empty())
            files.push_back("");
    }
    return files;
}

class PageAnalysisCorpus : public testing::TestWithParam<std::string> {};

TEST_P(PageAnalysisCorpus, EveryPageThroughEveryEntryPoint)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    CosDocRef doc = layout_test::OpenCorpusDocument(GetParam());
    const int count = FullCorpus() ? CosDocGetPageCount(doc) : std::min(CosDocGetPageCount(doc), 8);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        for (layout_test::EntryPoint entry : layout_test::kEveryEntryPoint) {
            auto extracted = layout_test::ExtractCorpusPage(doc, i);
            ASSERT_NE(extracted->page, nullptr);
            layout_test::RunEntryPoint(*extracted->page, entry);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, PageAnalysisCorpus, testing::ValuesIn(CorpusFiles()),
                         testsupport::CorpusCaseName);

} // namespace

// The CSV analysis does not merge overlapping segments: on this index page the merge makes the
// running header and its page number a table of one row. The switch takes the merge back.
TEST(PageAnalysisDepartures, CsvLeavesOverlappingSegmentsApart)
{
    const std::string path = TIDE_DEBIAN_CORPUS_DIR "/pdf/bash-doc/usr/share/doc/bash/bashref.pdf";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    CosDocRef doc = layout_test::OpenCorpusDocument(path);
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge);
        auto extracted = layout_test::ExtractCorpusPage(doc, 188);
        ASSERT_NE(extracted->page, nullptr);
        BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Csv);
        zones.csvMergesOverlappingSegments = merge;
        CEDOCObList tables(10);
        zones.AnalyzePageForTables(*extracted->page, tables);
        // The index entries "{" and "}" with their page numbers are one of the tables.
        ASSERT_EQ(tables.GetCount(), merge ? 4 : 3);
        const auto* first =
            dynamic_cast<const BTable*>(static_cast<BSegment*>(tables.GetHead())->GetStructure());
        ASSERT_NE(first, nullptr);
        // With the merge the first table is the header line: its title and page number.
        const std::vector<BCell*> cells = CellsOfRow(static_cast<const BRow*>(first->rows.GetHead()));
        ASSERT_FALSE(cells.empty());
        const CEDOCString text = cells.front()->GetText(true, true);
        EXPECT_EQ(text.GetLength() > 0 && text.GetAt(0) == u'A', merge);
        while (!tables.IsEmpty())
            delete tables.RemoveHead();
    }
}
