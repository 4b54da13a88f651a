// Glyphs found and rendered for drawing: the cache's life across sizes and colours, glyph
// indices through CIDToGIDMap values, and codes that have no glyph.
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/streams/PdfDocument.h"

#include "platform/tests/PinnedFonts.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

// Pinning comes first inside the initializer, so the faces read by FromSystem are taken after it.
// The exact glyph numbers and sizes checked below would otherwise vary with the machine.
CInstalledFonts& PinnedFonts()
{
    static CInstalledFonts installed = [] {
        testfonts::PinTestFonts();
        return CInstalledFonts::FromSystem();
    }();
    return installed;
}

// Object 10 is the font; `extra` adds objects.
struct FontFixture {
    std::string bytes;
    CConversionContext conversion;
    std::unique_ptr<CPdfDocument> document;
    std::unique_ptr<CFontCache> cache;
    CPdfFont* font = nullptr;

    // A non-empty `stream` becomes object 12, which a case then names in its CIDToGIDMap; an empty
    // one adds no object. Loading happens at the end, once the document and the cache exist, so a
    // test can use `font` at once after checking it for null.
    explicit FontFixture(const std::string& dict, const std::vector<std::pair<int, std::string>>& extra = {},
                         const std::string& stream = std::string())
    {
        PdfBuilder pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Count 0 /Kids [] >>");
        pdf.Object(10, dict);
        for (const auto& [number, body] : extra)
            pdf.Object(number, body);
        if (!stream.empty())
            pdf.Stream(12, "", stream);
        bytes = pdf.Build();
        document = CPdfDocument::OpenMemory(bytes.data(), bytes.size(), conversion);
        cache = std::make_unique<CFontCache>(document->Context(), PinnedFonts());
        CPdfObject reference;
        reference.type = kPdfReference;
        reference.objNum = 10;
        reference.genNum = 0;
        font = cache->LoadFont(&reference);
    }
};

const char* const kType0 =
    "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [11 0 R] >>";

// `map` is placed in the dictionary as it stands: a whole CIDToGIDMap entry, or nothing to leave
// the key out.
std::string Descendant(const std::string& map)
{
    return "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
           "/Ordering (Identity) /Supplement 0 >> " +
           map + " >>";
}

} // namespace

TEST(GlyphRendering, CacheKeptUntilSizeResolutionOrColourChange)
{
    FontFixture f("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    ASSERT_TRUE(f.font && f.font->face);
    CPdfFont& font = *f.font;
    FT_Error status = 0;
    // The size and colour are chosen before a glyph is rendered, since RenderGlyph takes neither
    // as an argument and works from what is set on the font.
    SelectGlyphSize(font, 0xFF000000, 12.0, 64, &status);
    const uint32_t glyph = GlyphIndexForCode(font, 'A', 'A');
    ASSERT_NE(glyph, 0u);
    GlyphCacheSlot scratch;
    const GlyphCacheSlot* first = RenderGlyph(font, 'A', glyph, scratch, &status);
    ASSERT_TRUE(first && first->bitmap);
    // The glyph went into the font's own first slot and not into `scratch`, so the pointer lasts
    // beyond the scratch slot.
    EXPECT_EQ(first, &font.glyphCache.slots[0]);
    // A second drawing comes from the cache.
    EXPECT_EQ(RenderGlyph(font, 'A', glyph, scratch, &status), first);

    struct Case {
        const char* name;
        uint32_t color;
        double size;
        int32_t resolution;
        bool kept;
    };
    // The cached glyph depends on the colour without its alpha: 0x80000000 and 0xFF000000 are both
    // black and share it, while a change of one step in red discards it.
    const Case cases[] = {
        {"same size and colour", 0xFF000000, 12.0, 64, true},
        {"only the alpha changes", 0x80000000, 12.0, 64, true},
        {"red changes", 0xFF010000, 12.0, 64, false},
        {"size changes", 0xFF000000, 13.0, 64, false},
        {"resolution changes", 0xFF000000, 12.0, 72, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to the starting size and colour and renders again, so a case that emptied the
        // cache does not decide the result of the next one.
        SelectGlyphSize(font, 0xFF000000, 12.0, 64, &status);
        RenderGlyph(font, 'A', glyph, scratch, &status);
        SelectGlyphSize(font, c.color, c.size, c.resolution, &status);
        EXPECT_EQ(font.glyphCache.Find('A') != nullptr, c.kept);
    }
    // The bitmap holds the glyph colour with the coverage as alpha, a clear border around it.
    SelectGlyphSize(font, 0xFF0000FF, 40.0, 72, &status);
    const GlyphCacheSlot* blue = RenderGlyph(font, 'A', glyph, scratch, &status);
    ASSERT_TRUE(blue && blue->bitmap);
    // The bitmap is two pixels wider than the glyph, one clear column on each side, so the corner
    // pixel is fully transparent.
    EXPECT_EQ(blue->bitmap->Width(), blue->width + 2);
    EXPECT_EQ(blue->bitmap->GetPixel(0, 0), 0u);
    bool inked = false;
    // Only pixels with full alpha are compared; the low 24 bits must then be the pure blue asked
    // for. Partly covered pixels at the edges are passed over.
    for (uint32_t pixel : blue->bitmap->Pixels())
        if (pixel >> 24 == 0xFF)
            inked = inked || (pixel & 0xFFFFFF) == 0x0000FF;
    EXPECT_TRUE(inked);
}

TEST(GlyphRendering, GlyphIndices)
{
    struct Case {
        const char* name;
        std::string dict;
        std::vector<std::pair<int, std::string>> extra;
        std::string stream; // object 12
        int32_t key;
        bool expectGlyph;  // some glyph, when `glyph` is -1
        int64_t glyph;     // the exact glyph, or -1
    };
    // A map stream holds two bytes per CID, high byte first: 00 00, 00 2A, 00 07 gives CID 1 the
    // glyph 0x2A. CID 3 would start at offset 6, just past the six bytes, and gets glyph 0. The
    // explicit length 6 is needed because the data begins with zero bytes.
    const Case cases[] = {
        {"Identity map: CID n is glyph n", kType0, {{11, Descendant("/CIDToGIDMap /Identity")}}, "", 36, true, 36},
        {"no map: CID n is glyph n", kType0, {{11, Descendant("")}}, "", 37, true, 37},
        {"map stream entry", kType0, {{11, Descendant("/CIDToGIDMap 12 0 R")}}, std::string("\0\0\0\x2A\0\x07", 6), 1,
         true, 0x2A},
        // Only the stream's own bytes count: past its end the glyph is 0.
        {"past the map's end", kType0, {{11, Descendant("/CIDToGIDMap 12 0 R")}}, std::string("\0\0\0\x2A\0\x07", 6), 3,
         false, 0},
        {"map of another kind", kType0, {{11, Descendant("/CIDToGIDMap /Other")}}, "", 5, false, 0},
        {".notdef draws nothing",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /.notdef] >> >>", {}, "",
         'A', false, 0},
        {"Type 1 by name", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", {}, "", 'B', true, -1},
        {"TrueType without Encoding", "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FontDescriptor 11 0 R >>",
         {{11, "<< /Type /FontDescriptor /FontName /Arial /Flags 32 >>"}}, "", 'C', true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontFixture f(c.dict, c.extra, c.stream);
        ASSERT_TRUE(f.font && f.font->face);
        // The simple fonts use the byte and the Type 0 fonts the key; here both carry the same
        // value.
        const uint32_t glyph = GlyphIndexForCode(*f.font, static_cast<uint8_t>(c.key), c.key);
        EXPECT_EQ(glyph != 0, c.expectGlyph);
        // With -1 the exact index is left open, because it depends on how the font file orders its
        // glyphs.
        if (c.glyph >= 0) {
            EXPECT_EQ(glyph, static_cast<uint32_t>(c.glyph));
        }
    }
}

TEST(GlyphRendering, CacheKeys)
{
    FontFixture f(kType0, {{11, Descendant("/CIDToGIDMap /Identity")}});
    ASSERT_TRUE(f.font);
    // The Type 0 font takes the first two bytes as one CID, 0x0102, and leaves 0x41 alone. The
    // simple font starts at that third byte and takes it as its key.
    const uint8_t code[] = {0x01, 0x02, 0x41};
    int32_t key = 0;
    // A Type 0 font keys by CID; a simple font by the first byte.
    EXPECT_TRUE(GlyphCacheKey(*f.font, code, 3, 2, &key));
    EXPECT_EQ(key, 0x0102);
    FontFixture simple("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    EXPECT_TRUE(GlyphCacheKey(*simple.font, code + 2, 1, 1, &key));
    EXPECT_EQ(key, 0x41);
    // With no bytes available there is no key to form, so the call reports false and the glyph
    // cannot be looked up.
    EXPECT_FALSE(GlyphCacheKey(*simple.font, code, 0, 1, &key));
}
