/*
 * Checks how a locale name is picked from three environment variables and how such a name is split
 * into language and territory. The first test sets the variables anew for each row; the second
 * passes its names straight in and needs no environment.
 */
#include "platform/syslang/SystemLanguage.h"

#include <gtest/gtest.h>

#include "testsupport/Scratch.h"

using tide_test::ScopedEnv;

TEST(SystemLanguageTest, LcAllThenLcMessagesThenLang)
{
    using Opt = std::optional<std::string>;
    struct Case {
        Opt all, messages, lang;
        std::string expected;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR", "it_IT", "de_DE.UTF-8"},
        {"", "fr_FR", "it_IT", "fr_FR"},
        {std::nullopt, std::nullopt, "it_IT", "it_IT"},
        {std::nullopt, "", "", ""},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // An empty variable is passed over just like an unset one, so "", "fr_FR", "it_IT" gives
        // "fr_FR". The three objects last to the end of the iteration, which covers the call
        // below.
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(platform::SystemLocaleName(), c.expected);
    }
}

TEST(SystemLanguageTest, SplitsLanguageAndTerritory)
{
    struct Case {
        const char* name;
        const char* language;
        const char* territory;
    } cases[] = {
        {"zh_CN.UTF-8", "zh", "CN"}, {"zh_tw", "zh", "TW"},      {"sr_RS@latin", "sr", "RS"},
        {"de_DE.UTF-8", "de", "DE"}, {"pt", "pt", ""},            {"C", "", ""},
        {"C.UTF-8", "", ""},         {"POSIX", "", ""},           {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What follows the dot or the "@" is dropped and the territory comes back in capitals, so
        // "zh_tw" gives "zh" and "TW".
        auto parts = platform::SplitLocaleName(c.name);
        EXPECT_EQ(parts.language, c.language);
        EXPECT_EQ(parts.territory, c.territory);
    }
}
