// Resource sets of pages and Type 3 fonts: names found one level down in a Type 3 font's own
// resources, page sets dropped by a purge and loaded again with their page.
#include "htmlengine/reader/content/ContentParser.h"
#include "htmlengine/reader/content/ResourceSet.h"
#include "htmlengine/reader/content/XObjectCache.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/pages/tests/OpenedDocument.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace glean;
using testsupport::PdfBuilder;
using OpenedSet = glean::testing::OpenedDocument;

namespace {

// Two pages sharing the Type 3 font /T3 (object 6), whose own resources hold the image /Im
// and the form /Fm; the form's own resources hold /Deep. Page 2 also names the damaged
// XObject /Bad (no Subtype). Page 1's colour space /CS0 is indirect, so found again by identity.
PdfBuilder TwoPagesWithType3Font()
{
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /T3 6 0 R >> "
                  "/ColorSpace << /CS0 12 0 R >> >> /Contents 5 0 R >>");
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /T3 6 0 R >> "
                  "/XObject << /Bad 11 0 R >> >> /Contents 5 0 R >>");
    pdf.Stream(5, "", "BT /T3 12 Tf (a) Tj ET");
    pdf.Object(6, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [0.001 0 0 0.001 0 0] "
                  "/CharProcs << /a 7 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
                  "/Widths [1000] /Resources << /XObject << /Im 8 0 R /Fm 9 0 R >> >> >>");
    pdf.Stream(7, "", "1000 0 d0 /Im Do");
    pdf.Stream(8, "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "x");
    pdf.Stream(9, "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Deep 10 0 R >> >>", "/Deep Do");
    pdf.Stream(10, "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "y");
    pdf.Stream(11, "/Type /XObject", "0 0 1 1 re f");
    pdf.Object(12, "[/Indexed /DeviceRGB 0 <FF0000>]");
    return pdf;
}

} // namespace

TEST(ResourceSet, FindsNamesInType3FontResources)
{
    OpenedSet file(TwoPagesWithType3Font());
    ASSERT_TRUE(file.document);
    CPdfPage* page = file.document->LoadPage(1, false);
    ASSERT_TRUE(page);
    const CResourceSet& set = CResourceSet::OfPage(*page, *file.document);
    struct Case {
        const char* name;
        bool noDeeper;
        bool found;  // an image record answers
        int fatal;   // the fatal-error stop expected instead, or 0
    };
    const Case cases[] = {
        {"Im", false, true, 0},   // one level down, in the font's resources
        {"Fm", false, true, 0},
        {"Im", true, false, 0},   // not looked for below the page's own names
        {"Deep", false, false, 0}, // two levels down: not found, and nothing stops
        {"Nope", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.noDeeper ? " no deeper" : ""));
        try {
            CResourceValue value = set.FindResource(c.name, false, c.noDeeper, false);
            EXPECT_EQ(c.fatal, 0);
            EXPECT_EQ(std::holds_alternative<CImageRecord*>(value), c.found);
        } catch (const FatalInternalError& e) {
            EXPECT_EQ(e.number, c.fatal);
        }
    }
    // Colour-space names never stop: the page's own, else DeviceGray.
    CResourceValue indexed = set.FindResource("CS0", true, false, false);
    ASSERT_TRUE(std::holds_alternative<CColorSpaceEntry*>(indexed));
    EXPECT_NE(std::get<CColorSpaceEntry*>(indexed), &file.document->Caches().defaultGray);
    CResourceValue unknown = set.FindResource("Im", true, false, false);
    ASSERT_TRUE(std::holds_alternative<CColorSpaceEntry*>(unknown));
    EXPECT_EQ(std::get<CColorSpaceEntry*>(unknown), &file.document->Caches().defaultGray);
}

TEST(ResourceSet, PurgeDropsPageSetsAndKeepsColorSpaces)
{
    struct Case {
        uint32_t load;
        bool force;
        bool purged;
    };
    const Case cases[] = {{80, false, false}, {81, false, true}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.load) + (c.force ? " forced" : ""));
        OpenedSet file(TwoPagesWithType3Font());
        ASSERT_TRUE(file.document);
        CResourceCaches& caches = file.document->Caches();
        caches.SetMonitor(std::make_unique<CSystemMonitor>([&] { return c.load; }));
        CContentParser parser(file.document.get());
        ASSERT_TRUE(parser.GetPage(1));
        ASSERT_TRUE(parser.GetPage(2));
        CPdfPage* pages[2] = {file.document->LoadPage(1, false), file.document->LoadPage(2, false)};
        for (CPdfPage* page : pages) ASSERT_TRUE(page && page->resourceSet);
        // The damaged XObject of page 2 leaves no entry; its font still loaded.
        ASSERT_EQ(pages[1]->resourceSet->entries.size(), 1u);
        EXPECT_TRUE(pages[1]->resourceSet->entries[0].isFont);
        CColorSpaceEntry* indexed =
            std::get<CColorSpaceEntry*>(pages[0]->resourceSet->FindResource("CS0", true, false, false));
        const size_t images = CXObjectCache::Of(*file.document).Size();
        EXPECT_EQ(images, 3u); // /Im, /Fm and /Deep, read once for both pages

        EXPECT_EQ(file.document->PurgeCaches(c.force), c.purged);
        for (CPdfPage* page : pages) EXPECT_EQ(page->resourceSet == nullptr, c.purged);
        EXPECT_EQ(CXObjectCache::Of(*file.document).Size(), c.purged ? 0u : images);
        // Colour spaces survive: the next load of the page finds the same entry.
        CResourceSet& again = CResourceSet::OfPage(*pages[0], *file.document);
        EXPECT_EQ(std::get<CColorSpaceEntry*>(again.FindResource("CS0", true, false, false)), indexed);
        EXPECT_TRUE(std::holds_alternative<CImageRecord*>(again.FindResource("Im", false, false, false)));
    }
}
