// Resource caches: the memory load, the purge rule and colour spaces named by content.
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/pages/tests/OpenedDocument.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

using Opened = glean::testing::OpenedDocument;

// The page names one indirect and one direct entry in each category, since the caches identify the
// two kinds differently. GS0 must stay ahead of GS1: the tests reach them as the first and the
// next entry of the dictionary, not by name.
PdfBuilder OnePageWithColorSpaces()
{
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                  "/Resources << /ColorSpace << /CS0 5 0 R /CS1 [/Indexed /DeviceRGB 0 <FF0000>] >> "
                  "/ExtGState << /GS0 6 0 R /GS1 << /CA 0.5 >> >> >> >>");
    pdf.Object(6, "<< /Type /ExtGState /LW 3 /BM /Multiply >>");
    pdf.Object(5, "[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]");
    return pdf;
}

// Makes the kind of object that a colour space operand in content is, so the lookups can be driven
// without parsing a content stream.
std::unique_ptr<CPdfObject> Name(const char* text)
{
    auto name = std::make_unique<CPdfObject>();
    name->type = kPdfName;
    name->SetText(text, std::strlen(text));
    return name;
}

} // namespace

TEST(ResourceCaches, MemoryLoadFromMeminfo)
{
    // The load is the used share in percent: (1000 - 200) / 1000 gives 80, and 190 available gives
    // 81. MemFree plays no part, or the first case would give 99. The order of the lines does not
    // matter, and a missing figure, or more available than there is in total, counts as no load.
    const std::pair<const char*, uint32_t> cases[] = {
        {"MemTotal: 1000 kB\nMemFree: 10 kB\nMemAvailable: 200 kB\n", 80},
        {"MemTotal: 1000 kB\nMemAvailable: 190 kB\n", 81},
        {"MemAvailable: 190 kB\nMemTotal: 1000 kB\n", 81},
        {"MemTotal: 1000 kB\n", 0},
        {"MemTotal: 1000 kB\nMemAvailable: 2000 kB\n", 0},
        {"", 0},
    };
    for (const auto& [text, load] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MemoryLoadFromMeminfo(text), load);
    }
    // This reads the machine the test runs on, so only the bounds of a percentage can be checked.
    CSystemMonitor system;
    system.Refresh();
    EXPECT_LE(system.memoryLoad, 100u);
}

TEST(ResourceCaches, PurgesFontsAtHighLoadKeepingColorSpaces)
{
    struct Case {
        uint32_t load;
        bool force;
        bool purged;
    };
    // The limit is passed only above 80: 80 keeps the caches and 81 purges them. Force purges even
    // at a load of 0.
    const Case cases[] = {{80, false, false}, {81, false, true}, {100, false, true}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.load) + (c.force ? " forced" : ""));
        Opened file(OnePageWithColorSpaces());
        ASSERT_TRUE(file.document);
        CResourceCaches& caches = file.document->Caches();
        // The monitor takes its load from the case instead of the machine. The lambda refers to c,
        // which outlives the document made in the same turn of the loop.
        caches.SetMonitor(std::make_unique<CSystemMonitor>([&] { return c.load; }));
        CPdfPage* page = file.document->LoadPage(1, false);
        ASSERT_TRUE(page);
        auto name = Name("CS0");
        CColorSpaceEntry* space = caches.GetColorSpace(name.get(), page->resources.get());
        // Kept for its address alone: a purge replaces the font cache, and the old one must not be
        // read through this pointer afterwards.
        CFontCache* fonts = &caches.Fonts();
        const CPdfObject* states = DictLookup(page->resources.get(), "ExtGState");
        ASSERT_TRUE(states && states->entries);
        // Puts exactly one state into the cache, so that its size after the call tells a purge (0)
        // from none (1).
        caches.ExtGStates().Load(states->entries->value);
        EXPECT_EQ(file.document->PurgeCaches(c.force), c.purged);
        EXPECT_EQ(&caches.Fonts() == fonts, !c.purged);
        EXPECT_EQ(caches.ExtGStates().Size(), c.purged ? 0u : 1u);
        // Colour spaces outlive any purge: the entry is found again, not made again.
        EXPECT_EQ(caches.GetColorSpace(name.get(), page->resources.get()), space);
        EXPECT_EQ(caches.ColorSpaces().Size(), 1u);
    }
}

TEST(ResourceCaches, ColorSpacesNamedByContent)
{
    Opened file(OnePageWithColorSpaces());
    ASSERT_TRUE(file.document);
    CResourceCaches& caches = file.document->Caches();
    CPdfPage* page = file.document->LoadPage(1, false);
    ASSERT_TRUE(page);
    const CPdfObject* resources = page->resources.get();
    // Short names as inline images write them reach the same stock entries as the long ones. A
    // name that is found nowhere answers gray, not null.
    const std::pair<const char*, CColorSpaceEntry*> stock[] = {
        {"DeviceGray", &caches.defaultGray}, {"G", &caches.defaultGray},   {"RGB", &caches.defaultRgb},
        {"DeviceCMYK", &caches.defaultCmyk}, {"Missing", &caches.defaultGray},
    };
    for (const auto& [text, entry] : stock) {
        SCOPED_TRACE(text);
        auto name = Name(text);
        EXPECT_EQ(caches.GetColorSpace(name.get(), resources), entry);
    }
    auto indirect = Name("CS0");
    CColorSpaceEntry* calRgb = caches.GetColorSpace(indirect.get(), resources);
    // Gray is what a failed lookup gives, so differing from it shows that the name was really
    // found.
    ASSERT_NE(calRgb, &caches.defaultGray);
    // The entry carries the number of the object that the resources refer to, and the second
    // lookup below finds it again.
    EXPECT_EQ(calRgb->objectNumber, 5);
    EXPECT_EQ(caches.GetColorSpace(indirect.get(), resources), calRgb);
    // A direct space has no object identity, but the same value is read once (a "cs" per fill
    // naming it must not parse it again).
    auto direct = Name("CS1");
    CColorSpaceEntry* indexed = caches.GetColorSpace(direct.get(), resources);
    ASSERT_NE(indexed, &caches.defaultGray);
    // A space written directly in the resources has no object number, which -1 stands for.
    EXPECT_EQ(indexed->objectNumber, -1);
    EXPECT_EQ(caches.GetColorSpace(direct.get(), resources), indexed);
}

TEST(ResourceCaches, ExtGStatesByIdentity)
{
    Opened file(OnePageWithColorSpaces());
    ASSERT_TRUE(file.document);
    CExtGStateCache& cache = file.document->Caches().ExtGStates();
    CPdfPage* page = file.document->LoadPage(1, false);
    ASSERT_TRUE(page);
    const CPdfObject* states = DictLookup(page->resources.get(), "ExtGState");
    // The first entry is GS0, a reference to object 6; the next is GS1, a dictionary written in
    // place.
    ASSERT_TRUE(states && states->entries && states->entries->next);
    const CPdfObject* indirect = states->entries->value;
    const CPdfObject* direct = states->entries->next->value;
    CExtGState* gs0 = cache.Load(indirect);
    ASSERT_TRUE(gs0);
    // The same reference must give the same entry, not a second reading of object 6.
    EXPECT_EQ(cache.Load(indirect), gs0);
    EXPECT_EQ(gs0->objectNumber, 6);
    ASSERT_TRUE(gs0->Value("LW") && gs0->Value("BM"));
    EXPECT_EQ(gs0->Value("LW")->text, "3");
    EXPECT_EQ(gs0->Value("BM")->text, "Multiply");
    // A key that the dictionary lacks answers null, so callers can tell it from a value that was
    // set.
    EXPECT_EQ(gs0->Value("CA"), nullptr);
    // Direct dictionaries share the identity (-1, -1) and are never found by it.
    CExtGState* gs1 = cache.Load(direct);
    ASSERT_TRUE(gs1 && gs1->Value("CA"));
    EXPECT_NE(cache.Load(direct), gs1);
    // One entry for GS0, loaded twice but found the second time, and two for GS1, which is added
    // on each load.
    EXPECT_EQ(cache.Size(), 3u);
}
