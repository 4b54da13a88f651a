// Font loading from small documents: identity, encodings, widths, faces, and damaged entries.
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/streams/PdfDocument.h"

#include "platform/tests/PinnedFonts.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <string>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

// The set is built once, on the first call, and PinTestFonts runs before FromSystem so that the
// system is read only after pinning. The tests that load fonts here share this one object by
// reference, so a change made to it by one test, such as an exclusion, would carry over into the
// next.
CInstalledFonts& PinnedInstalled()
{
    static CInstalledFonts installed = [] {
        testfonts::PinTestFonts();
        return CInstalledFonts::FromSystem();
    }();
    return installed;
}

// A document whose object 10 is the font dictionary `font`, with `extra` objects.
struct FontDocument {
    // Members are destroyed in reverse order: the cache first, then the document, then the
    // conversion and the bytes whose address OpenMemory was given. Moving `bytes` or `conversion`
    // below `document` would end their life before that of the object built on them.
    std::string bytes;
    CConversionContext conversion;
    std::unique_ptr<CPdfDocument> document;
    std::unique_ptr<CFontCache> cache;

    // Objects 1 and 2 are a catalogue with an empty page tree, just enough to open the document;
    // the font is reached by its number, not through a page. `extra` uses other numbers, such as
    // 11 for a descriptor or a descendant font.
    explicit FontDocument(const std::string& font, const std::vector<std::pair<int, std::string>>& extra = {})
    {
        PdfBuilder pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Count 0 /Kids [] >>");
        pdf.Object(10, font);
        for (const auto& [number, body] : extra) pdf.Object(number, body);
        bytes = pdf.Build();
        document = CPdfDocument::OpenMemory(bytes.data(), bytes.size(), conversion);
        cache = std::make_unique<CFontCache>(document->Context(), PinnedInstalled());
    }
    // Passes a reference rather than a dictionary, so the cache has an object number by which to
    // know the font again. The number may also name an object the document lacks, as 99 does in
    // IdentityAndDamage. The tests use the returned pointer only while this fixture lives.
    CPdfFont* Load(int number = 10)
    {
        CPdfObject reference;
        reference.type = kPdfReference;
        reference.objNum = number;
        reference.genNum = 0;
        return cache->LoadFont(&reference);
    }
};

// Gives "-" for a code without a name, which keeps it apart from ".notdef", a real name that code
// 0 can carry. The cast keeps the low byte, so `code` has to lie in 0 to 255.
std::string Name(const CPdfFont& font, int code)
{
    const char* name = font.GlyphName(static_cast<uint8_t>(code));
    return name ? name : "-";
}

TEST(FontLoading, EncodingsAndFaces)
{
    struct Case {
        const char* name;
        std::string font;
        int kind;
        int encoding;
        const char* faceName;
    };
    // Object 11 is a descriptor with Flags 4, the symbolic bit. Only the two TrueType cases that
    // refer to it see that flag: Foo then gets no encoding, while Wingdings gets its own encoding
    // from its name. An absent Subtype leaves the font not loaded, but an empty one is taken as
    // TrueType.
    const Case cases[] = {
        {"standard 14 without Encoding", "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>", kFontType1,
         kEncodingStandard, "Times New Roman"},
        {"WinAnsi", "<< /Subtype /Type1 /BaseFont /Helvetica-BoldOblique /Encoding /WinAnsiEncoding >>", kFontType1,
         kEncodingWinAnsi, "Arial Bold Italic"},
        {"dingbats", "<< /Subtype /Type1 /BaseFont /ABCDEF+ZapfDingbats >>", kFontType1, kEncodingZapfDingbats,
         "Arial"},
        {"symbolic TrueType", "<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 11 0 R >>", kFontTrueType,
         kEncodingNone, "Arial"},
        {"Wingdings", "<< /Subtype /TrueType /BaseFont /Wingdings-Regular /FontDescriptor 11 0 R >>", kFontTrueType,
         kEncodingWingdings, "Wingdings"},
        {"no Subtype", "<< /Type /Font /BaseFont /Courier >>", kFontNotLoaded, kEncodingNone, "Courier New"},
        {"empty Subtype", "<< /Subtype / /BaseFont /Courier >>", kFontTrueType, kEncodingStandard, "Courier New"},
        {"CID subtype", "<< /Subtype /CIDFontType2 /BaseFont /Courier >>", kFontOther, kEncodingStandard,
         "Courier New"},
        {"no BaseFont", "<< /Subtype /Type1 >>", kFontType1, kEncodingStandard, "Times New Roman"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontDocument doc(c.font, {{11, "<< /Type /FontDescriptor /Flags 4 >>"}});
        CPdfFont* font = doc.Load();
        // Even the dictionary without a Subtype must give a font object, since its state is told
        // by `kind` and not by a null pointer.
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->kind, c.kind);
        EXPECT_EQ(font->encoding, c.encoding);
        // This is the installed face chosen for the font, not its BaseFont: Helvetica-BoldOblique
        // becomes Arial Bold Italic.
        EXPECT_EQ(font->faceName, c.faceName);
        // No case embeds a font program, so the face comes from outside the font and must not be
        // released with it.
        EXPECT_FALSE(font->ownsFace);
        // A font that was not loaded still has a face name, Courier New in that case, but nothing
        // is required of its face pointer.
        if (c.kind != kFontNotLoaded) {
            EXPECT_NE(font->face, nullptr);
        }
    }
}

TEST(FontLoading, GlyphNamesByCode)
{
    FontDocument winAnsi("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    CPdfFont* font = winAnsi.Load();
    // The WinAnsi table itself has no name for 127, as the CodeToName test shows, so the bullet is
    // supplied when the font is loaded. Code 1 below gets no such filling.
    for (int code : {127, 129, 141, 143, 144, 157}) EXPECT_EQ(Name(*font, code), "bullet") << code;
    EXPECT_EQ(Name(*font, 1), "-");
    EXPECT_EQ(Name(*font, 0), ".notdef");
    EXPECT_EQ(Name(*font, 65), "A");

    // An embedded TrueType font whose Encoding holds only Differences keeps no base encoding;
    // the other codes take their standard names. Codes past a byte name nothing.
    FontDocument differences("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 11 0 R"
                             " /Encoding << /Differences [65 /B /C 300 /D -2 /E /F /G] >> >>",
                             {{11, "<< /Flags 32 /FontFile2 12 0 R >>"}, {12, "<< /Length 3 >>\nstream\nxyz\nendstream"}});
    // A number in Differences sets the code for the next name, and each further name takes the
    // next code. So 65 gives B and 66 gives C, D falls on 300 and is dropped, and from -2 the
    // names E and F fall on -2 and -1, leaving G for code 0.
    font = differences.Load();
    EXPECT_EQ(font->encoding, kEncodingNone);
    EXPECT_EQ(Name(*font, 65), "B");
    EXPECT_EQ(Name(*font, 66), "C");
    EXPECT_EQ(Name(*font, 0), "G");
    EXPECT_EQ(Name(*font, 1), "-");
    EXPECT_EQ(Name(*font, 97), "a");
    // The program is damaged: the face comes from the installed serif face, not owned.
    EXPECT_NE(font->face, nullptr);
    // A font owns its face only when the face was opened from its own program; here "xyz" could
    // not be opened, so the shared installed face stands in.
    EXPECT_FALSE(font->ownsFace);
    // The flag records that the descriptor names a program, not that the program could be used, so
    // it stays true beside a substituted face.
    EXPECT_TRUE(font->descriptor->programPresent);
}

// "C" and four digits stand for a character only in Differences that name their glyphs so.
TEST(FontLoading, NumberedNamesOnlyWhereTheDifferencesUseThem)
{
    struct Case {
        const char* differences;
        bool byNumber;
    };
    // The answer holds for the whole font, not for single names. Ordinary names such as space or
    // Eacute beside a numbered one do not prevent it, as the first and third cases show, but C0065
    // among uni, u, afii and g names is not taken as a number.
    const Case cases[] = {
        {"[65 /C0066 /C0067 /space]", true},
        {"[65 /uni0411 /afii10018 /u1F600 /uni00410042 /Eacute /C0065 /g123]", false},
        {"[65 /Eacute /C0065]", true},
        {"[65 /A /B]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.differences);
        FontDocument doc(std::string("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences ") +
                         c.differences + " >> >>");
        const CPdfFont* font = doc.Load();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->namesByNumber, c.byNumber);
    }
}

TEST(FontLoading, Widths)
{
    // FirstChar -1 puts 100 on code -1, where it is dropped; 500.5 then falls on code 0, 600 on
    // code 1, and the reference to object 7 is followed to give 250 on code 2. Code 3 lies past
    // the array and keeps -1, the mark of an unknown width, which differs from a true width of 0.
    FontDocument simple("<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar -1 /Widths [100 500.5 600 7 0 R] >>",
                        {{7, "250"}});
    CPdfFont* font = simple.Load();
    EXPECT_EQ(font->widths[0], 500.5);
    EXPECT_EQ(font->widths[1], 600);
    EXPECT_EQ(font->widths[2], 250);
    EXPECT_EQ(font->widths[3], -1.0);

    // In W, "1 [500.7 600]" gives CIDs 1 and 2 their own widths, with 500.7 cut to 500, and "10 20
    // 250" covers 10 to 20 inclusive. CID 70000 is past the table, and the range 65535 to 70000 is
    // cut after its first CID; if it wrapped, CID 0 would become 9. The other CIDs take DW, 700.
    FontDocument cid("<< /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H /DescendantFonts 11 0 R >>",
                     {{11, "[12 0 R]"},
                      {12, "<< /Subtype /CIDFontType2 /BaseFont /Foo /DW 700 /W [1 [500.7 600] 10 20 250 70000 [1]"
                           " 65535 70000 9] >>"}});
    font = cid.Load();
    // The table has one entry for each two-byte CID. The check has to stop the test, because the
    // lines below index up to 65535.
    ASSERT_EQ(font->cidWidths.size(), 65536u);
    EXPECT_EQ(font->cidWidths[1], 500);
    EXPECT_EQ(font->cidWidths[2], 600);
    EXPECT_EQ(font->cidWidths[10], 250);
    EXPECT_EQ(font->cidWidths[20], 250);
    EXPECT_EQ(font->cidWidths[21], 700);
    EXPECT_EQ(font->cidWidths[65535], 9);
    EXPECT_EQ(font->cidWidths[0], 700); // CIDs past 65,535 are not wrapped onto low ones
    ASSERT_NE(font->encodingCMap, nullptr);
    int32_t consumed = 0;
    // The code 00 0A is CID 10 through Identity-H, whose width 250 is scaled by 1000 to 0.25. The
    // length is passed separately because the first byte is zero and would end a C string.
    EXPECT_DOUBLE_EQ(font->GetGlyphWidth(reinterpret_cast<const uint8_t*>("\x00\x0A"), 2, &consumed, true), 0.25);
    EXPECT_EQ(consumed, 2);

    // These lists break off or hold the wrong type: a name where a width, an array or a range end
    // belongs, a range without its width, and a name in place of the first CID. A malformed W
    // stops the load with an error, unlike a missing DescendantFonts, which is tolerated.
    for (const char* w : {"[1 /x]", "[1 2]", "[1 2 /x]", "[/x 1 2 3]"}) {
        SCOPED_TRACE(w);
        FontDocument bad("<< /Subtype /Type0 /BaseFont /Foo /DescendantFonts [12 0 R] >>",
                         {{12, std::string("<< /Subtype /CIDFontType2 /W ") + w + " >>"}});
        // Zero stands for "nothing thrown", so a load that succeeds also fails the comparison with
        // 20. The exception is caught by hand because its number is checked, not just its type.
        int number = 0;
        try {
            bad.Load();
        } catch (const FatalInternalError& e) {
            number = e.number;
        }
        EXPECT_EQ(number, 20);
    }
}

TEST(FontLoading, IdentityAndDamage)
{
    FontDocument doc("<< /Subtype /Type1 /BaseFont /Helvetica >>",
                     {{11, "<< /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H >>"},
                      {13, "<< /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor 14 0 R >>"},
                      {14, "<< /Type /FontDescriptor >>"}});
    CPdfFont* first = doc.Load();
    // The same object number must give the same font object, so whatever is stored in the font,
    // such as rendered glyphs, is found again on the next load.
    EXPECT_EQ(doc.Load(), first);
    // Two direct dictionaries never meet in the cache.
    CPdfObject direct;
    direct.type = kPdfDictionary;
    // The very same dictionary is passed twice and still gives two fonts, because without a
    // reference there is no object number to match.
    EXPECT_NE(doc.cache->LoadFont(&direct), doc.cache->LoadFont(&direct));
    // A Type 0 font without DescendantFonts, a missing object, a descriptor without Flags.
    CPdfFont* type0 = doc.Load(11);
    EXPECT_EQ(type0->kind, kFontType0);
    // Without descendants there is nowhere to read widths from, so the table stays empty rather
    // than being filled with a default; code that indexes it must check for that.
    EXPECT_TRUE(type0->cidWidths.empty());
    // A missing object gives a font marked as not loaded, never null here, so the result can be
    // read without a check.
    EXPECT_EQ(doc.Load(99)->kind, kFontNotLoaded);
    CPdfFont* noFlags = doc.Load(13);
    EXPECT_FALSE(noFlags->symbolic);
    EXPECT_EQ(noFlags->encoding, kEncodingStandard);
}

TEST(FontLoading, SubstituteDingbatsFace)
{
    FontDocument doc("<< /Subtype /Type1 /BaseFont /ZapfDingbats >>");
    CPdfFont* font = doc.Load();
    ASSERT_NE(font->face, nullptr);
    ASSERT_NE(font->face->charmap, nullptr);
    // FT_Get_Char_Index searches the charmap that is currently selected, so the look-ups below
    // depend on the Unicode one being active. It returns 0 for a character the face lacks.
    EXPECT_EQ(font->face->charmap->encoding, FT_ENCODING_UNICODE);
    // a1 keeps its code; a109 sits at the substitute code 8249.
    EXPECT_NE(FT_Get_Char_Index(font->face, 33), 0u);
    EXPECT_NE(FT_Get_Char_Index(font->face, 8249), 0u);
    EXPECT_EQ(Name(*font, 33), "a1");
    // The dictionary has no descriptor and so no Flags; the font counts as symbolic all the same.
    EXPECT_TRUE(font->symbolic);
}

TEST(FontLoading, SimpleGlyphIndex)
{
    FontDocument doc("<< /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [1 /a109 2 /nosuchglyph] >> >>",
                     {{11, "<< /Subtype /Type1 /BaseFont /ZapfDingbats >>"}});
    CPdfFont* times = doc.Load();
    // Both fonts come from one cache, and the first pointer is still used after the second load,
    // so loading a font must not move those already cached.
    CPdfFont* dingbats = doc.Load(11);
    struct Case {
        const char* name;
        CPdfFont* font;
        uint8_t code;
        bool found;
    };
    // Glyph 0 is FreeType's missing glyph, so "found" means a nonzero index. Code 2 has a name no
    // table knows, and the face has no glyph for the control code either, so both ways end at 0.
    const Case cases[] = {
        {"by name", times, 'A', true},
        {".notdef", times, 0, false},
        {"unknown name, code without glyph", times, 2, false},
        {"dingbat by name", dingbats, 33, true},
        {"dingbat at its substitute code", dingbats, 0xA8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SimpleGlyphIndex(*c.font, c.code) != 0, c.found);
    }
    // The look-up by name and the face's own character look-up must meet at the same glyph, which
    // a mere nonzero check would not show.
    EXPECT_EQ(SimpleGlyphIndex(*times, 'A'), FT_Get_Char_Index(times->face, 'A'));
}

TEST(FontLoading, MissingSubstituteFaceStopsTheConversion)
{
    FontDocument doc("<< /Subtype /Type1 /BaseFont /ZapfDingbats >>");
    // The folder has to be set before Load, since the substitute face is opened while the font
    // loads. Its absence ends in an exception and not in another installed face, unlike a damaged
    // embedded program, which falls back quietly.
    doc.cache->SetSubstituteFolder("/nonexistent-folder");
    EXPECT_THROW(doc.Load(), FatalInternalError);
}

} // namespace

// A CID font without a ToUnicode map: the codes of a Uni...-UCS2 encoding are their own text;
// other encodings take the CID's text from the collection's Unicode map.
TEST(FontLoading, CidTextWithoutToUnicode)
{
    struct Case {
        const char* name;
        const char* encoding;
        const char* ordering;
        std::string code;
        std::u16string text;
    };
    // The bytes 6E 2F are already U+6E2F under a UCS2 encoding. The two Japan1 cases reach the
    // same character by different ways: 82 A0 is first mapped to a CID by its encoding, while 03
    // 4B is the CID itself, 843. The explicit length 2 fixes how many bytes are taken.
    const Case cases[] = {
        {"UCS-2 encoding", "UniGB-UCS2-H", "GB1", "\x6E\x2F", u"\u6E2F"},
        {"Shift-JIS encoding", "90ms-RKSJ-H", "Japan1", "\x82\xA0", u"\u3042"},
        {"identity encoding of a known collection", "Identity-H", "Japan1", std::string("\x03\x4B", 2), u"\u3042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontDocument doc(std::string("<< /Type /Font /Subtype /Type0 /BaseFont /Song /Encoding /") + c.encoding +
                             " /DescendantFonts [11 0 R] >>",
                         {{11, std::string("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Song /CIDSystemInfo "
                                           "<< /Registry (Adobe) /Ordering (") +
                                   c.ordering + ") /Supplement 0 >> >>"}});
        CPdfFont* font = doc.Load();
        ASSERT_NE(font, nullptr);
        // CodeToUnicode is not told how large the buffer is, so a caller must provide
        // kCMapUnitBufferSize units.
        char16_t units[kCMapUnitBufferSize];
        int32_t consumed = 0, count = 0;
        font->CodeToUnicode(reinterpret_cast<const uint8_t*>(c.code.data()), static_cast<int32_t>(c.code.size()),
                            &consumed, units, &count);
        EXPECT_EQ(consumed, 2);
        // A negative count is raised to 0 first; cast to an unsigned size as it is, it would
        // become a huge length.
        EXPECT_EQ(std::u16string(units, static_cast<std::size_t>(std::max(count, 0))), c.text);
    }
}

// A Symbol font without its own program reads its codes through the Symbol encoding, as the
// characters they show.
// The names of a Symbol font that its Differences (or its own program) give read as characters
// too, not as the private-use codes of the Symbol list.
TEST(FontLoading, SymbolFontNamesGiveRealCharacters)
{
    // Differences starts at 97, so alpha, bullet and summation fall on 0x61, 0x62 and 0x63. They
    // override WinAnsiEncoding, which would read these codes as the letters a, b and c.
    FontDocument doc("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol"
                     " /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [97 /alpha /bullet /summation] >> >>");
    CPdfFont* font = doc.Load();
    ASSERT_NE(font, nullptr);
    // The test only means something under the Symbol face, so a different choice of face ends it
    // here.
    ASSERT_EQ(font->faceName, "Symbol");
    const std::pair<uint8_t, char16_t> expected[] = {{0x61, u'\u03B1'}, {0x62, u'\u2022'}, {0x63, u'\u2211'}};
    for (const auto& [code, unit] : expected) {
        char16_t units[kCMapUnitBufferSize];
        int32_t consumed = 0, count = 0;
        font->CodeToUnicode(&code, 1, &consumed, units, &count);
        // The buffer is not initialised, so the count must be known to be 1 before the first unit
        // is read.
        ASSERT_EQ(count, 1) << int(code);
        EXPECT_EQ(units[0], unit) << int(code);
    }
}

TEST(FontLoading, BuiltInSymbolEncodingGivesRealCharacters)
{
    FontDocument doc("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
    CPdfFont* font = doc.Load();
    ASSERT_NE(font, nullptr);
    // With neither an Encoding nor a descriptor, the encoding follows from the font's name alone.
    EXPECT_EQ(font->encoding, kEncodingSymbol);
    // Codes above 127 are included because they tell the encodings apart: 0xE5 is a summation sign
    // here but a letter with a ring in WinAnsi.
    const std::pair<uint8_t, char16_t> expected[] = {{0x61, u'\u03B1'}, {0x62, u'\u03B2'}, {0xE5, u'\u2211'},
                                                     {0xA3, u'\u2264'}, {0xAE, u'\u2192'}};
    for (const auto& [code, unit] : expected) {
        char16_t units[kCMapUnitBufferSize];
        int32_t consumed = 0, count = 0;
        font->CodeToUnicode(&code, 1, &consumed, units, &count);
        ASSERT_EQ(count, 1) << int(code);
        EXPECT_EQ(units[0], unit) << int(code);
    }
}
