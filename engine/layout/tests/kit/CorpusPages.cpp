/*
 * Turns a document path into page models and text lines that tests can assert on.
 * ForEachCorpusPage opens the document once, then extracts, checks and drops one page at a time,
 * so a pointer that check keeps dangles after its page. BuildPageLines works on a page already
 * extracted, which must outlive the lines built from it.
 */
#include "engine/layout/tests/kit/CorpusPages.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineGraphics.h"
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace layout_test {

namespace {

constexpr int kLoaderOptions = 0x0001 | 0x0002 | 0x0004 | 0x0010 | 0x0040 | 0x0400 | 0x0800 | 0x4000;

// The data folder scripts/install-cmaps.sh fills; composite fonts read their CMaps there.
std::string DataFolder()
{
    namespace fs = std::filesystem;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CACHE_HOME counts as unset. With HOME unset too, the result is the relative
    // folder .cache/tideway-data.
    fs::path base = cache && *cache ? fs::path(cache) : fs::path(home ? home : "") / ".cache";
    return (base / "tideway-data").string();
}

} // namespace

CosDocRef OpenCorpusDocument(const std::string& path)
{
    std::u16string widePath = platform::Utf8ToUtf16(path);
    CosDocRef doc;
    CosOpenDocument(doc, widePath.c_str(), "\0");
    return doc;
}

std::unique_ptr<ExtractedPage> ExtractCorpusPage(CosDocRef doc, int index)
{
    auto extracted = std::make_unique<ExtractedPage>();
    CosObjRef page;
    CosObjRef catalog;
    CosDocGetPage(page, doc, index);
    CosDocGetRoot(catalog, doc);
    ExtractPage(page, catalog, &extracted->document, kLoaderOptions, DataFolder().c_str(), 50000, nullptr, nullptr);
    // The page pointer stays null when extraction leaves the list empty, so callers test it before
    // use. It points into the document held by the same struct and must not outlive it.
    if (!extracted->document.pages.IsEmpty())
        extracted->page = static_cast<CEDOCPage*>(extracted->document.pages.GetHead());
    return extracted;
}

void BuildPageLines(CEDOCPage& page, BHybridLineList& lines)
{
    // The line builders get these local lists, not the page's own, so entries they take out are
    // taken from here.
    CEDOCObList phrases(10), paths(10), images(10);
    phrases.AddTailList(page.phrases);
    paths.AddTailList(page.paths);
    images.AddTailList(page.images);
    BuildHybridLines(phrases, lines, false, true, nullptr, false, false, true, true);
    for (ListPosition p = lines.GetHeadPosition(); p;)
        static_cast<BHybridLine*>(lines.GetNextValue(p))->MarkScripts();
    CEDOCRect limit = page.pageRect;
    limit.Normalize();
    InsertGraphicsIntoLines(lines, &paths, &images, limit);
}

void ForEachCorpusPage(const std::string& path, const std::function<void(CEDOCPage& page)>& check, int maxPages)
{
    CosDocRef doc = OpenCorpusDocument(path);
    const int count = std::min(CosDocGetPageCount(doc), maxPages);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        auto extracted = ExtractCorpusPage(doc, i);
        ASSERT_NE(extracted->page, nullptr);
        check(*extracted->page);
        // A fatal assertion inside check returns only from check itself, so the walk has to look
        // for it here to stop.
        if (testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace layout_test
