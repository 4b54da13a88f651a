// Small capitals told by the glyphs of a font program, Type 1 and TrueType alike.
#include "platform/fonts/SmallCapitals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, because reading from the failed stream ends
// at once; the test takes that as a font that is not installed.
std::vector<uint8_t> ReadProgram(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SmallCapitals, ToldByTheHeightsOfTheLetters)
{
    struct Case {
        const char* path;
        // Holds three answers: true, false, or nullopt for no verdict, which is expected below for
        // bytes that are no font.
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"/usr/share/texmf/fonts/type1/public/lm/lmcsc10.pfb", true},
        {"/usr/share/texmf/fonts/type1/public/lm/lmtcsc10.pfb", true},
        {"/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb", false},
        {"/usr/share/texmf/fonts/type1/public/lm/lmtt10.pfb", false},
        {"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<uint8_t> program = ReadProgram(c.path);
        // GTEST_SKIP returns from the whole test body, so the rows and checks after this point run
        // only where the fonts up to here are installed.
        if (program.empty())
            GTEST_SKIP() << c.path << " is not installed";
        EXPECT_EQ(platform::ProgramDrawsSmallCapitals(program), c.expected);
    }
    // Bytes that form no font program, and no bytes at all, must give nullopt and not false.
    const std::vector<uint8_t> junk(64, 0x41);
    EXPECT_EQ(platform::ProgramDrawsSmallCapitals(junk), std::nullopt);
    EXPECT_EQ(platform::ProgramDrawsSmallCapitals({}), std::nullopt);
}

} // namespace
