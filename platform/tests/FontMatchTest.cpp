#include "platform/fonts/FontMatch.h"
#include "platform/tests/PinnedFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Face names as documents write them reach the installed family, weight and slant they mean.
TEST(FontMatch, FaceNamesAsDocumentsWriteThem)
{
    testfonts::PinTestFonts();
    if (!testfonts::PinnedFontsInstalled()) GTEST_SKIP() << "the pinned font packages are not installed";
    struct Case {
        const char* faceName;
        const char* family;
        const char* fileEnd;
    };
    const std::vector<Case> cases = {
        {"Arial", "Liberation Sans", "LiberationSans-Regular.ttf"},
        {"Arial Bold", "Liberation Sans", "LiberationSans-Bold.ttf"},
        {"Arial,BoldItalic", "Liberation Sans", "LiberationSans-BoldItalic.ttf"},
        {"TimesNewRoman-Italic", "Liberation Serif", "LiberationSerif-Italic.ttf"},
        {"Times New Roman Bold Italic", "Liberation Serif", "LiberationSerif-BoldItalic.ttf"},
        {"Courier New", "Liberation Mono", "LiberationMono-Regular.ttf"},
    };
    platform::FontMatcher matcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faceName);
        platform::MatchedFontFile match;
        ASSERT_TRUE(matcher.Match(c.faceName, match));
        EXPECT_EQ(match.family, c.family);
        EXPECT_TRUE(match.file.ends_with(c.fileEnd)) << match.file;
    }
    // An unknown name still gets a font, as a request by name always does.
    platform::MatchedFontFile match;
    EXPECT_TRUE(matcher.Match("NoSuchFace-Bold", match));
    EXPECT_FALSE(match.file.empty());
}

} // namespace
