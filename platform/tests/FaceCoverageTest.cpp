/*
 * Two decisions are tested: how a single character is written, given whether the face covers it,
 * and which other face, if any, a whole text should take. The first depends on its two arguments
 * alone. The second depends on the installed fonts, so its tests use a fixture that pins the font
 * configuration. An empty name from CoveringFace means that the requested face stays.
 */
#include "platform/fonts/FaceCoverage.h"
#include "platform/tests/PinnedFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using platform::CharacterWriting;
using platform::LogicalFontRequest;

LogicalFontRequest Request(const char* face, int pitchAndFamily = 0x12)
{
    LogicalFontRequest request;
    request.face = face;
    request.height = -16;
    request.pitchAndFamily = pitchAndFamily;
    return request;
}

class FaceCoverage : public testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running at all.
    void SetUp() override
    {
        testfonts::PinTestFonts();
        if (!testfonts::PinnedFontsInstalled())
            GTEST_SKIP() << "the pinned font packages are not installed";
    }
};

// This suite has a name of its own because googletest does not allow TEST and TEST_F in one suite;
// it also needs no fonts.
TEST(FaceCoverageWriting, EveryCharacterOfThePageIsWrittenButWhatIsNoText)
{
    struct Case {
        char32_t c;
        bool covered;
        CharacterWriting expected;
    };
    // Coverage decides for two kinds only: the ligature U+FB03 falls back to its letters, and
    // private-use codes to a blank. Ordinary scripts stay themselves even when uncovered.
    const Case cases[] = {
        {U'A', true, CharacterWriting::kItself},
        // A script no face here holds is still the page's text.
        {0x1200, false, CharacterWriting::kItself},
        {0x0915, false, CharacterWriting::kItself},
        {0x1D44E, false, CharacterWriting::kItself},
        {0xFB03, false, CharacterWriting::kLetters},
        {0xFB03, true, CharacterWriting::kItself},
        {0xE000, false, CharacterWriting::kBlank},
        {0xF061, true, CharacterWriting::kItself},
        {0xFFFF, false, CharacterWriting::kBlank},
        {0xD801, false, CharacterWriting::kBlank},
        {0x0007, false, CharacterWriting::kBlank},
        {U'\t', true, CharacterWriting::kItself},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(platform::HowToWrite(c.c, c.covered), c.expected);
    }
}

TEST_F(FaceCoverage, TheOwnFaceStaysWhereItShowsTheText)
{
    EXPECT_EQ(platform::CoveringFace(Request("Times New Roman"), U"Plain text, \u00e9t\u00e9 \u0416\u0436"), "");
    // Ligatures show as their letters and private-use codes as blanks: neither asks for a face.
    EXPECT_EQ(platform::CoveringFace(Request("Arial", 0x22), U"a\uFB03ne \uE000"), "");
    // The second character is an ideograph, yet a request for Symbol still keeps its own face.
    EXPECT_EQ(platform::CoveringFace(Request("Symbol", 0x52), U"\uF061\u4E2D"), "");
}

TEST_F(FaceCoverage, AScriptTheFaceLacksTakesTheFaceThatHasIt)
{
    const std::string conf = testfonts::CjkTestFontsConf();
    if (conf.empty())
        GTEST_SKIP() << "the CJK face is not installed";
    // Without a face for the script the own face stays: the text is written all the same.
    EXPECT_EQ(platform::CoveringFace(Request("Times New Roman"), U"\u4E2D\u6587 A"), "");
    // The variable changes after CoveringFace has already answered once, so the answer must follow
    // the configuration now in force. Both names are fetched before the pinned file is set again.
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    // Two ideographs against one Latin letter move the text to the other face; below, one
    // ideograph among eight Latin letters does not.
    const std::string face = platform::CoveringFace(Request("Times New Roman"), U"\u4E2D\u6587 A");
    // A Latin word with one ideograph keeps its face.
    const std::string latin = platform::CoveringFace(Request("Times New Roman"), U"Word \u4E2D word");
    setenv("FONTCONFIG_FILE", testfonts::PinTestFonts().c_str(), 1);
    EXPECT_EQ(face, "WenQuanYi Micro Hei");
    EXPECT_EQ(latin, "");
}

} // namespace
