// End to end over real files, one walk per file that opens it once: every page of every
// unencrypted corpus file is extracted with the per-page loader's options (one page, result 0,
// well-formed phrases), then run once more through text showing, path painting, clipping and
// shading fills alone, with forms run where they are painted and every operator counted: the
// content runs to its end and the phrases are well formed. Neither run may throw. Absent files
// make the tests skip.
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/paint/ClipState.h"
#include "engine/page/paint/PathPainter.h"
#include "engine/page/paint/PatternFill.h"
#include "engine/page/paint/ShadingFill.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/page/tests/CorpusPageRun.h"
#include "engine/page/text/ShowText.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The painters of text and paths without images, counting what the interpreter reaches.
class TextAndPaintHandlers : public corpus_page::PathPaintingHandlers {
public:
    void OperatorReached(const Token&, const ContentInterpreter&) override { ++operators; }
    void ShowText(OrelText& text, ExtractionContext& context, OrelText* actualText) override
    {
        ::ShowText(text, context, actualText);
    }

    long long operators = 0;
};

// Runs `step`, turning whatever it throws into a failure of the test.
template <class Step>
void Unthrown(Step step)
{
    try {
        step();
    } catch (const OrelException& e) {
        ADD_FAILURE() << e.What();
    } catch (const CosException& e) {
        ADD_FAILURE() << e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

class PageCorpus : public testing::TestWithParam<std::string> {};

TEST_P(PageCorpus, EveryPageExtractsAndPaints)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    std::u16string path = platform::Utf8ToUtf16(GetParam());
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), "\0");
    const int count = CosDocGetPageCount(doc);
    CosObjRef catalog;
    CosDocGetRoot(catalog, doc);
    const std::string data = corpus_page::DataFolder();
    long long operators = 0, paths = 0;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        CosObjRef page;
        CosDocGetPage(page, doc, i);
        CEDOCDocument document;
        Unthrown([&] {
            EXPECT_EQ(ExtractPage(page, catalog, &document, PerPageLoaderOptions(), data.c_str(), 50000, nullptr,
                                  nullptr),
                      0);
            EXPECT_EQ(document.pages.GetCount(), 1);
        });
        if (document.pages.GetCount() == 1)
            corpus_page::ExpectWellFormedPhrases(*static_cast<const CEDOCPage*>(document.pages.GetHead()));

        ExtractionContext context(kOptionPaintPaths, "", 50000);
        TextAndPaintHandlers handlers;
        Unthrown([&] { corpus_page::RunPage(page, context, handlers, true); });
        corpus_page::ExpectWellFormedPhrases(*context.Page());
        operators += handlers.operators;
        paths += context.Page()->paths.GetCount();
    }
    RecordProperty("operators", std::to_string(operators));
    RecordProperty("paths", std::to_string(paths));
}

INSTANTIATE_TEST_SUITE_P(Files, PageCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

} // namespace
