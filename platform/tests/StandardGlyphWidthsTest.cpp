/*
 * Checks a lookup of glyph widths by font name and glyph name against a table of expected answers,
 * among them pairs that must give none. A second query, whether a font name has widths at all, is
 * checked with one name that has them and one that does not.
 */
#include "platform/fonts/StandardGlyphWidths.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(StandardGlyphWidths, WidthsByGlyphName)
{
    struct Case {
        const char* font;
        const char* glyph;
        // An unknown pair expects nullopt, which stays distinct from a width of 0.
        std::optional<int> width;
    };
    const Case cases[] = {
        {"Helvetica", "A", 667},          {"Helvetica", "Eacute", 667},       {"Helvetica", "Euro", 556},
        {"Helvetica-Bold", "a", 556},     {"Times-Roman", "space", 250},      {"Times-Italic", "Lslash", 556},
        {"Courier-Oblique", "zcaron", 600}, {"Symbol", "alpha", 631},         {"ZapfDingbats", "a1", 974},
        // The standard fonts have no Cyrillic, emoji or numbered glyphs.
        {"Helvetica", "afii10018", std::nullopt}, {"Helvetica", "uni0411", std::nullopt},
        {"Times-Roman", "g123", std::nullopt},    {"Symbol", "A", std::nullopt},
        // Only the 14 names, exactly.
        {"Arial", "A", std::nullopt},     {"helvetica", "A", std::nullopt},   {"Helvetica-Light", "A", std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace carries both names because a width alone does not tell the row: 556 appears in
        // three of them.
        SCOPED_TRACE(std::string(c.font) + " " + c.glyph);
        EXPECT_EQ(platform::StandardGlyphWidth(c.font, c.glyph), c.width);
    }
    EXPECT_TRUE(platform::HasStandardGlyphWidths("ZapfDingbats"));
    EXPECT_FALSE(platform::HasStandardGlyphWidths("Arial"));
}

} // namespace
