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

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    for (const char* root : {TIDE_CORPUS_DIR "/pdf", TIDE_DEBIAN_CORPUS_DIR "/pdf"}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec))
            continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
            std::string name = it->path().filename().string();
            // Encrypted files need their passwords and the damaged one does not open.
            if (it->is_regular_file() && it->path().extension() == ".pdf" && name.rfind("enc-", 0) != 0 &&
                name != "broken-xref.pdf")
                files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty())
        files.push_back("");  // one skipped case keeps the suite visible
    return files;
}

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

INSTANTIATE_TEST_SUITE_P(Files, InterpreterCorpus, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.empty() ? "none" : fs::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + "_" + std::to_string(info.index);
                         });

} // namespace
