// Page extraction end to end over real files: every page of every unencrypted corpus file
// extracts with the per-page loader's options without an exception, and extraction keeps no
// state from one page or document to the next. Absent files make the tests skip.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kLoaderOptions = PerPageLoaderOptions();

// The data folder scripts/install-cmaps.sh fills; composite fonts read their CMaps there.
std::string DataFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = cache && *cache ? fs::path(cache) : fs::path(home ? home : "") / ".cache";
    return (base / "tideway-data").string();
}

CosDocRef Open(const std::string& file)
{
    std::u16string path = platform::Utf8ToUtf16(file);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), "\0");
    return doc;
}

// Extracts one page and describes its phrases: text, box and colour, one per line.
std::string Phrases(CosDocRef doc, int index)
{
    CosObjRef page;
    CosObjRef catalog;
    CosDocGetPage(page, doc, index);
    CosDocGetRoot(catalog, doc);
    CEDOCDocument document;
    ExtractPage(page, catalog, &document, kLoaderOptions, DataFolder().c_str(), 50000, nullptr, nullptr);
    std::ostringstream out;
    CEDOCPage* extracted = static_cast<CEDOCPage*>(document.pages.GetHead());
    for (ListPosition p = extracted->phrases.GetHeadPosition(); p;) {
        auto* phrase = static_cast<CEDOCPhrase*>(extracted->phrases.GetNextValue(p));
        out << platform::Utf16ToUtf8(std::u16string_view(phrase->text.GetBuffer(),
                                                         static_cast<size_t>(phrase->text.GetLength())))
            << ' ' << phrase->left << ' ' << phrase->top << ' ' << phrase->right << ' ' << phrase->bottom << ' '
            << phrase->textColor << ' ' << phrase->size << '\n';
    }
    return out.str();
}

class ExtractPageCorpus : public testing::TestWithParam<std::string> {};

TEST_P(ExtractPageCorpus, EveryPageExtracts)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    CosDocRef doc = Open(GetParam());
    const int count = CosDocGetPageCount(doc);
    CosObjRef catalog;
    CosDocGetRoot(catalog, doc);
    const std::string data = DataFolder();
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        CosObjRef page;
        CosDocGetPage(page, doc, i);
        CEDOCDocument document;
        try {
            EXPECT_EQ(ExtractPage(page, catalog, &document, kLoaderOptions, data.c_str(), 50000, nullptr, nullptr), 0);
            EXPECT_EQ(document.pages.GetCount(), 1);
        } catch (const OrelException& e) {
            ADD_FAILURE() << e.What();
        } catch (const CosException& e) {
            ADD_FAILURE() << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ExtractPageCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

TEST(ExtractPageRepeat, SamePageGivesSamePhrases)
{
    const std::string first = testsupport::CorpusPdf("fonts.pdf");
    const std::string other = testsupport::CorpusPdf("cjk.pdf");
    if (!fs::exists(first) || !fs::exists(other))
        GTEST_SKIP() << "no corpus files";
    CosDocRef doc = Open(first);
    const std::string once = Phrases(doc, 0);
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(Phrases(doc, 0), once);
    {
        CosDocRef another = Open(other);
        for (int i = 0; i < CosDocGetPageCount(another); ++i)
            Phrases(another, i);
    }
    EXPECT_EQ(Phrases(doc, 0), once);
    EXPECT_EQ(Phrases(Open(first), 0), once);
}

} // namespace
