// Real pages: every page of every corpus file goes through the vector-graphics clean-up, and
// what is left is painted and has finite geometry. Absent files make the test skip.
#include "engine/layout/graphics/VectorGraphics.h"
#include "engine/layout/tests/kit/CorpusPages.h"
#include "engine/page/model/CEDOCPage.h"
#include "testsupport/CorpusFiles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using layout_test::ForEachCorpusPage;

class GraphicsCorpus : public testing::TestWithParam<std::string> {};

TEST_P(GraphicsCorpus, EveryPageIsCleaned)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    ForEachCorpusPage(GetParam(), [](CEDOCPage& page) {
        AnalyzeVectorGraphics(page);
        for (auto pos = page.paths.GetHeadPosition(); pos;) {
            const auto* p = static_cast<const CEDOCPath*>(page.paths.GetNext(pos));
            EXPECT_NE(p->paintFlags & ~(CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd), 0);
            if (p->kind == CEDOCPath::kStraightLine && !p->subPaths) {
                EXPECT_TRUE(std::isfinite(p->x1 + p->y1 + p->x2 + p->y2));
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Corpus, GraphicsCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

} // namespace
