// End to end over real files: the content of every page of every unencrypted corpus file runs
// through the interpreter to its end, forms included, without an exception. Files that are
// absent make the tests skip.
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs forms where they are painted and counts what arrives.
class CountingHandlers : public ContentHandlers {
public:
    void OperatorReached(const Token&, const ContentInterpreter&) override { ++operators; }
    void PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState&) override
    {
        if (xobject.GetSubtype() == "Form")
            xobject.RunContents(&context);
    }

    long long operators = 0;
};

std::string Describe(const OrelException& e)
{
    return e.What();
}

class InterpreterCorpus : public testing::TestWithParam<std::string> {};

TEST_P(InterpreterCorpus, EveryPageRunsToItsEnd)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    std::u16string path = platform::Utf8ToUtf16(GetParam());
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), "\0");
    const int count = CosDocGetPageCount(doc);
    long long operators = 0;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        CosObjRef page;
        CosDocGetPage(page, doc, i);
        ExtractionContext context(kOptionMarkedContent, "", 50000);
        CountingHandlers handlers;
        try {
            VisitedXObjectSet visited;
            OrelPage orelPage(page, nullptr, &visited);
            orelPage.GetPageInterpreter().SetHandlers(&handlers);
            orelPage.RunContents(&context);
        } catch (const OrelException& e) {
            ADD_FAILURE() << Describe(e);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        operators += handlers.operators;
    }
    RecordProperty("operators", std::to_string(operators));
}

INSTANTIATE_TEST_SUITE_P(Files, InterpreterCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

} // namespace
