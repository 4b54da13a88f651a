/*
 * Checks the mapping from POSIX locale names to 1-based language positions, first with names
 * passed in and then with one taken from the environment.
 */
#include "frontend/settings/SystemLanguageMap.h"

#include <gtest/gtest.h>

#include "testsupport/Scratch.h"

TEST(SystemLanguageMapTest, LocaleNamesGivePositions)
{
    // Encoding and modifier suffixes do not change the result. Chinese depends on the region:
    // zh_CN gives 2, while zh_TW, zh_HK and plain zh give 3. Languages not in the map, "C" and ""
    // give 1.
    struct Case {
        const char* locale;
        int position;
    } cases[] = {
        {"zh_CN", 2},       {"zh_CN.UTF-8", 2}, {"zh_TW", 3},       {"zh_HK.UTF-8", 3}, {"zh", 3},
        {"sr_RS", 11},      {"sr_RS@latin", 11}, {"hr_HR.UTF-8", 11}, {"bs_BA", 11},     {"de_DE.UTF-8", 7},
        {"de_AT", 7},       {"cs_CZ", 17},      {"es_ES", 4},       {"fr_CA", 8},       {"it_IT", 6},
        {"ja_JP.UTF-8", 10}, {"ko_KR", 9},      {"nl_BE", 15},      {"pl_PL", 18},      {"pt_BR", 5},
        {"rm_CH", 16},      {"ru_RU", 12},      {"sk_SK", 19},      {"sv_SE", 13},      {"sl_SI", 20},
        {"vi_VN", 14},      {"en_US.UTF-8", 1}, {"fi_FI", 1},       {"C", 1},           {"C.UTF-8", 1},
        {"POSIX", 1},       {"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(quillbox::MapSystemLanguage(c.locale), c.position);
    }
}

TEST(SystemLanguageMapTest, ReadsTheEnvironment)
{
    // LC_MESSAGES must win over LANG: sv_SE gives 13, where de_DE would give 7.
    tide_test::ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", "sv_SE.UTF-8"), lang("LANG", "de_DE");
    EXPECT_EQ(quillbox::MapSystemLanguage(), 13);
}
