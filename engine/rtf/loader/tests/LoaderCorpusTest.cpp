// Every page of the generated corpus loads through the page loader, once as the RTF, CSV and
// zone conversions load it and once as the HTML writer does (form fields built, private
// regions masked). The checks are the sanitizers' and the loader's own. Absent files make the
// test skip.
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> GeneratedCorpus()
{
    std::vector<std::string> files = testsupport::OpenableCorpusFiles();
    std::erase_if(files, [](const std::string& file) { return file.rfind(TIDE_CORPUS_DIR, 0) != 0; });
    if (files.empty())
        files.push_back("");
    return files;
}

std::string DataFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base =
        cache && *cache ? std::filesystem::path(cache) : std::filesystem::path(home ? home : "") / ".cache";
    return (base / "tideway-data").string();
}

class LoaderCorpus : public testing::TestWithParam<std::string> {};

TEST_P(LoaderCorpus, EveryPageLoads)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    static const InstalledFontTable installed;
    CosDocRef doc;
    CosOpenDocument(doc, platform::Utf8ToUtf16(GetParam()).c_str(), "\0");
    const int count = CosDocGetPageCount(doc);
    for (const bool html : {false, true}) {
        ConversionSettings settings;
        CPIRTFOPTIONS options{};
        options.cbSize = sizeof options;
        options.jpegQuality = 75;
        options.flags = html ? 0x80 | 0x200 : 0;
        ASSERT_EQ(ApplyConversionOptions(settings, options), kConversionOk);
        settings.buildFormFields = html;
        PdfConverter converter;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << "page " << i + 1 << (html ? " html" : ""));
            std::vector<std::string> messages;
            const auto document = converter.LoadPage(doc, i, settings, DataFolder(), &messages, u"", &installed);
            EXPECT_TRUE(document || !messages.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, LoaderCorpus, testing::ValuesIn(GeneratedCorpus()), testsupport::CorpusCaseName);

} // namespace
