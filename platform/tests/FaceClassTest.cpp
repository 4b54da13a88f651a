/*
 * Fonts are sorted into serif, sans, monospace or unknown by two separate routes: from the font's
 * name alone, and from the bytes of the font program. The name table needs no files and fixes the
 * answers for TeX fonts, common families and names that tell nothing. The program test reads three
 * Liberation fonts from the system folder and is skipped when one of them cannot be read.
 */
#include "platform/fonts/FaceClass.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using platform::FaceClass;

TEST(FaceClass, NamesOfTheEmbeddedFamilies)
{
    struct Case {
        const char* name;
        FaceClass expected;
    };
    // Several rows hold names that one simple search would get wrong. DejaVuSansMono contains both
    // Sans and Mono and must be monospace, while MonotypeSorts begins with Mono and must stay
    // unknown. Six capitals and a plus sign are the tag of a font subset, so
    // XYZABC+SourceCodePro-Regular is judged by what follows the plus. CMSS10 and CMSY10 differ by
    // one letter, yet only the first has a class.
    const Case cases[] = {
        {"ABCDEF+CMR10", FaceClass::kSerif},
        {"CMTI12", FaceClass::kSerif},
        {"CMBX10", FaceClass::kSerif},
        {"LMRoman10-Regular", FaceClass::kSerif},
        {"NimbusRomNo9L-Regu", FaceClass::kSerif},
        {"Times-Roman", FaceClass::kSerif},
        {"TeXGyreTermes-Regular", FaceClass::kSerif},
        {"TeXGyrePagella-Bold", FaceClass::kSerif},
        {"TeXGyreSchola-Italic", FaceClass::kSerif},
        {"TeXGyreBonum-Regular", FaceClass::kSerif},
        {"Palatino-Roman", FaceClass::kSerif},
        {"Georgia", FaceClass::kSerif},
        {"SFRM1000", FaceClass::kSerif},
        {"HAOVEG+OldStandard-Regular", FaceClass::kSerif},
        {"NewCM10-Book", FaceClass::kSerif},
        {"NewCMMono10-Book", FaceClass::kMonospace},
        {"NewCMSans10-Book", FaceClass::kSans},
        {"CMTT10", FaceClass::kMonospace},
        {"CMSLTT10", FaceClass::kMonospace},
        {"LMMono10-Regular", FaceClass::kMonospace},
        {"NimbusMonL-Regu", FaceClass::kMonospace},
        {"NimbusMonoPS-Regular", FaceClass::kMonospace},
        {"Courier-Bold", FaceClass::kMonospace},
        {"DejaVuSansMono", FaceClass::kMonospace},
        {"XYZABC+SourceCodePro-Regular", FaceClass::kMonospace},
        {"ABCDEF+rtxr", FaceClass::kSerif},
        {"txtt", FaceClass::kMonospace},
        {"txss", FaceClass::kSans},
        {"txsy", FaceClass::kUnknown},
        {"CMSS10", FaceClass::kSans},
        {"LMSans10-Regular", FaceClass::kSans},
        {"Helvetica", FaceClass::kSans},
        {"ArialMT", FaceClass::kSans},
        {"NimbusSanL-Regu", FaceClass::kSans},
        {"DejaVuSans", FaceClass::kSans},
        // Neither a TeX cut nor a family it knows.
        {"CMSY10", FaceClass::kUnknown},
        {"MonotypeSorts", FaceClass::kUnknown},
        {"F1", FaceClass::kUnknown},
        {"", FaceClass::kUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::FaceClassOfName(c.name), c.expected);
    }
}

// A file that cannot be opened gives an empty vector rather than an error, and the skip below
// relies on that.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FaceClass, ProgramsTellTheirOwnClass)
{
    const std::string folder = "/usr/share/fonts/truetype/liberation2/";
    const std::vector<uint8_t> mono = ReadFile(folder + "LiberationMono-Regular.ttf");
    const std::vector<uint8_t> serif = ReadFile(folder + "LiberationSerif-Regular.ttf");
    const std::vector<uint8_t> sans = ReadFile(folder + "LiberationSans-Regular.ttf");
    // One missing font skips the whole test, including the checks on junk and empty input, which
    // need no font.
    if (mono.empty() || serif.empty() || sans.empty())
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    EXPECT_EQ(platform::FaceClassOfProgram(mono), FaceClass::kMonospace);
    EXPECT_EQ(platform::FaceClassOfProgram(serif), FaceClass::kSerif);
    EXPECT_EQ(platform::FaceClassOfProgram(sans), FaceClass::kSans);
    // 64 equal bytes are long enough to be looked at but hold no font; they and the empty program
    // both answer unknown instead of failing.
    const std::vector<uint8_t> junk(64, 0x41);
    EXPECT_EQ(platform::FaceClassOfProgram(junk), FaceClass::kUnknown);
    EXPECT_EQ(platform::FaceClassOfProgram({}), FaceClass::kUnknown);
}

} // namespace
