// Text showing over real files: the generated files whose source text is known give back at
// least 99% of its characters in well-formed phrases (PageCorpusTest.cpp shows every page of
// every openable corpus file).
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/page/tests/CorpusPageRun.h"
#include "engine/page/text/ShowText.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Gathers text from a page and from the form XObjects it paints: shown strings go to the free
// function ShowText, and forms are run in place. Both write to the ExtractionContext they are
// handed, so text inside a form ends up among the phrases of the page that paints it.
class TextAndFormHandlers : public ContentHandlers {
public:
    // The leading :: is needed, since an unqualified ShowText would find this member and call
    // itself without end.
    void ShowText(OrelText& text, ExtractionContext& context, OrelText* actualText) override
    {
        ::ShowText(text, context, actualText);
    }
    void PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState&) override
    {
        // Running a form with the same context lets its strings count towards the page; other
        // subtypes, such as images, are passed over.
        if (xobject.GetSubtype() == "Form")
            xobject.RunContents(&context);
    }
};

// Reads the page's MediaBox and falls back to 612 x 792 when there is no array of at least four
// entries. PDF lists left, bottom, right, top while CEDOCRect takes left, top, right, bottom, so
// [0 0 612 792] becomes (0, 792, 612, 0).
CEDOCRect MediaBoxOf(CosObjRef page)
{
    CosObjRef box;
    CosDictGet(box, page, "MediaBox");
    if (CosGetType(box) != kCosTypeArray || CosArrayGetCount(box) < 4)
        return CEDOCRect(0, 792, 612, 0);
    double v[4];
    for (int i = 0; i < 4; ++i) {
        CosObjRef n;
        CosArrayGet(n, box, i);
        v[i] = CosGetNumber(n);
    }
    CEDOCRect r(static_cast<float>(v[0]), static_cast<float>(v[3]), static_cast<float>(v[2]), static_cast<float>(v[1]));
    // A PDF rectangle may name any two opposite corners, so the sides can arrive reversed.
    r.Normalize();
    return r;
}

// The phrases of every page, checked for their shape on the way; the visible units of each
// page are counted into `units`.
void ShowEveryPage(const std::string& file, std::map<char16_t, int>& units)
{
    CosDocRef doc;
    std::u16string path = platform::Utf8ToUtf16(file);
    CosOpenDocument(doc, path.c_str(), "\0");
    const int count = CosDocGetPageCount(doc);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        CosObjRef page;
        CosDocGetPage(page, doc, i);
        // A new context for each page keeps fonts, phrases and guards of one page from reaching
        // the next.
        ExtractionContext context(kOptionPaintPaths, "", 50000);
        context.Page()->pageRect = MediaBoxOf(page);
        // The grid is built from the page rectangle, so the rectangle has to be set first.
        context.grid = std::make_unique<SpatialGrid>(context.Page()->pageRect, 15, 15);
        TextAndFormHandlers handlers;
        try {
            VisitedXObjectSet visited;
            OrelPage orelPage(page, nullptr, &visited);
            AddFontTextInfosOfResources(orelPage, context.fontSummaries, context.cmapCache);
            orelPage.GetPageInterpreter().SetHandlers(&handlers);
            orelPage.RunContents(&context);
        } catch (const OrelException& e) {
            ADD_FAILURE() << e.What();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        // Stands after the try block, so phrases gathered before an exception are still checked
        // and counted.
        corpus_page::ExpectWellFormedPhrases(*context.Page(), &units);
    }
}

std::string TruthPath(const std::string& name)
{
    return std::string(TIDE_CORPUS_DIR "/truth/") + name + ".txt";
}

TEST(TextShowingCorpusText, KnownTextComesBack)
{
    // The CJK file needs the predefined CMaps of a resource folder; this test runs without one.
    const char* const names[] = {"text-multipage", "two-column", "table-ruled", "rotated", "lists", "fonts"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::ifstream truth(TruthPath(name), std::ios::binary);
        // GTEST_SKIP returns from the whole test, so the first truth file that cannot be opened
        // also ends the loop over the remaining names.
        if (!truth)
            GTEST_SKIP() << "no corpus folder";
        std::stringstream bytes;
        bytes << truth.rdbuf();
        std::map<char16_t, int> expected;
        int total = 0;
        for (char16_t u : platform::Utf8ToUtf16(bytes.str())) {
            // Blanks and control units are left out, as spacing and line breaks depend on layout.
            // Only counts per UTF-16 unit are compared, never their order.
            if (u > 0x20) {
                ++expected[u];
                ++total;
            }
        }
        std::map<char16_t, int> shown;
        ShowEveryPage(testsupport::CorpusPdf(std::string(name) + ".pdf"), shown);
        int found = 0;
        // Taking the smaller count gives surplus copies no credit: 5 expected and 7 shown add 5,
        // while 5 expected and 3 shown add 3.
        for (const auto& [unit, n] : expected)
            found += std::min(n, shown[unit]);
        // Integer division rounds the bar down: of 250 units, 24750 / 100 gives 247, so three may
        // be missing.
        EXPECT_GE(found, total * 99 / 100) << found << " of " << total;
    }
}

} // namespace
