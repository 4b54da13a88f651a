// Text lines of real pages: every page of every corpus file builds its lines, each page
// object in at most one line; and on the layout fixtures the lines read as a reader sees them
// (contents entries with dot leaders, footnote markers and chemical subscripts in their
// words' lines). Absent files make the tests skip.
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/tests/kit/CorpusPages.h"
#include "engine/layout/tests/kit/LinePrinter.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using layout_test::BuildPageLines;
using layout_test::ExtractCorpusPage;
using layout_test::ForEachCorpusPage;
using layout_test::OpenCorpusDocument;
using layout_test::PrintLine;

class LinesCorpus : public testing::TestWithParam<std::string> {};

TEST_P(LinesCorpus, EveryPageBuildsItsLines)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    ForEachCorpusPage(GetParam(), [](CEDOCPage& page) {
        BHybridLineList lines(true);
        BuildPageLines(page, lines);
        std::set<const CEDOCObject*> seen;
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BHybridLine*>(lines.GetNextValue(p));
            EXPECT_FALSE(line->objects.IsEmpty());
            for (const CEDOCObList* list : {&line->objects, &line->leaders})
                for (ListPosition q = list->GetHeadPosition(); q;)
                    EXPECT_TRUE(seen.insert(list->GetNextValue(q)).second) << "an object in two lines";
        }
        EXPECT_LE(lines.GetCount(), page.phrases.GetCount());
    });
}

INSTANTIATE_TEST_SUITE_P(Corpus, LinesCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

class LayoutFixture : public testing::Test {
protected:
    // The lines of page 1 of a generated fixture, or none when the corpus is absent.
    bool Load(const std::string& name)
    {
        const std::string path = testsupport::CorpusPdf(name);
        if (!std::filesystem::exists(path))
            return false;
        doc_ = OpenCorpusDocument(path);
        page_ = ExtractCorpusPage(doc_, 0);
        BuildPageLines(*page_->page, lines_);
        return true;
    }

    CosDocRef doc_;
    std::unique_ptr<layout_test::ExtractedPage> page_;
    BHybridLineList lines_{true};
};

TEST_F(LayoutFixture, ContentsEntriesEndInTheirPageNumberWithDotLeaders)
{
    if (!Load("layout-toc.pdf"))
        GTEST_SKIP() << "no corpus";
    int entries = 0;
    for (ListPosition p = lines_.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(lines_.GetNextValue(p));
        SCOPED_TRACE(PrintLine(*line));
        // No dot run is left among the words.
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            const CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(q));
            EXPECT_FALSE(phrase && phrase->text.GetLength() > 5 && phrase->text.Find("......") >= 0);
        }
        if (line->leaders.IsEmpty())
            continue;
        ++entries;
        const CEDOCPhrase* last = line->GetLastPhrase();
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(IsNumericText(last->text));
        EXPECT_GT(last->left, static_cast<const CEDOCConstruct*>(line->leaders.GetTail())->right);
    }
    EXPECT_GE(entries, 20);
}

TEST_F(LayoutFixture, ScriptsStayInTheirWordsLine)
{
    if (!Load("layout-decorations.pdf"))
        GTEST_SKIP() << "no corpus";
    // The footnote marker after "margin" is raised, the 2 of H2O lowered.
    int raised = 0;
    int lowered = 0;
    for (ListPosition p = lines_.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(lines_.GetNextValue(p));
        const CEDOCPhrase* previous = nullptr;
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            const CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(q));
            if (!phrase)
                continue;
            if (previous && previous->text == "margin" && phrase->text == "1") {
                EXPECT_TRUE(phrase->flags & CEDOCPhrase::kRaisedScript) << PrintLine(*line);
                EXPECT_GT(phrase->scriptOffset, 0);
                ++raised;
            }
            if (previous && previous->text == "H" && phrase->text == "2") {
                EXPECT_TRUE(phrase->flags & CEDOCPhrase::kLoweredScript) << PrintLine(*line);
                EXPECT_LT(phrase->scriptOffset, 0);
                ++lowered;
            }
            previous = phrase;
        }
    }
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(lowered, 1);
}

} // namespace
