// Real pages: every page of every corpus file (generated and real-world) goes through each of
// the four page analysis entry points, each on its own extraction of the page. The checks are
// the sanitizers' and the analysis' own: nothing may crash, leak or read out of bounds.
// Absent files make the test skip. The real-world set takes minutes under the sanitizers, so
// a sanitized build runs the first pages of the generated set only, unless
// TIDE_LAYOUT_FULL_CORPUS is set.
#include "engine/layout/tests/kit/CorpusPages.h"
#include "engine/layout/tests/kit/EveryEntryPoint.h"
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
