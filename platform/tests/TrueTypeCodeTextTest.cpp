// The text a symbolic TrueType program gives its one-byte codes: through its Unicode map read
// backwards, else its glyph names; nothing from a damaged or foreign program.
#include "platform/fonts/TrueTypeCodeText.h"
#include "platform/text/GlyphList.h"
#include "testsupport/TrueTypeProgram.h"

#include <gtest/gtest.h>

TEST(TrueTypeCodeText, UnicodeMapThenGlyphNames)
{
    testsupport::TrueTypeProgramSpec spec;
    // Codes 0x41..0x44 draw glyphs 1..4.
    spec.symbolMap = {{0xF041, 1}, {0xF042, 2}, {0xF043, 3}, {0xF044, 4}};
    // Glyph 1 is U+1000 (and a private-use copy), glyph 4 only private use.
    spec.unicodeMap = {{0x1000, 1}, {0xE000, 1}, {0xE001, 4}};
    spec.glyphNames = {".notdef", "ka", "uni1031", "zzglyph.alt", "u1D44E"};
    const platform::CodeTexts texts = platform::TrueTypeCodeTexts(testsupport::TrueTypeProgram(spec),
                                                                   &platform::TextGlyphListUnicode);
    EXPECT_TRUE(texts[0x41] == u"\u1000");
    EXPECT_TRUE(texts[0x42] == u"\u1031");
    EXPECT_TRUE(texts[0x43].empty());  // a name nobody knows
    EXPECT_TRUE(texts[0x44] == u"\U0001D44E");
    EXPECT_TRUE(texts[0x45].empty());
}

TEST(TrueTypeCodeText, DamagedOrForeignProgramsSayNothing)
{
    testsupport::TrueTypeProgramSpec spec;
    spec.symbolMap = {{0xF041, 1}};
    spec.unicodeMap = {{0x1000, 1}};
    const std::string program = testsupport::TrueTypeProgram(spec);
    for (std::size_t cut = 0; cut < program.size(); cut += 7) {
        const platform::CodeTexts texts =
            platform::TrueTypeCodeTexts(program.substr(0, cut), &platform::TextGlyphListUnicode);
        EXPECT_TRUE(texts[0x41].empty() || texts[0x41] == u"\u1000");
    }
    EXPECT_TRUE(platform::TrueTypeCodeTexts("%!PS-AdobeFont-1.0", &platform::TextGlyphListUnicode)[0x41].empty());
    EXPECT_TRUE(platform::TrueTypeCodeTexts(program, &platform::TextGlyphListUnicode)[0x41] == u"\u1000");
}
