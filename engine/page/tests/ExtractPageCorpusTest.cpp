// Page extraction end to end over real files: extraction keeps no state from one page or
// document to the next (PageCorpusTest.cpp extracts every page of every unencrypted corpus
// file). Absent files make the tests skip.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/tests/CorpusPageRun.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kLoaderOptions = PerPageLoaderOptions();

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
    ExtractPage(page, catalog, &document, kLoaderOptions, corpus_page::DataFolder().c_str(), 50000, nullptr, nullptr);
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
