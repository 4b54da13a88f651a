/*
 * Checks loading and saving of config.xml against whole UserSettings records. Handwritten files
 * show that settings are found by position and what missing or unusable values become. Saved files
 * are then loaded again to check the length limit and the escaping. Loading gets a system language
 * that differs from the languages in the files, so a fallback to it shows.
 */
#include "frontend/settings/UserSettings.h"

#include <gtest/gtest.h>

#include "testsupport/Scratch.h"
#include "testsupport/TextFiles.h"

using quillbox::UserSettings;

namespace {

constexpr int kSystem = 7;

// Builds a record with its fields in the order PrintTo prints them, so a case can be compared with
// a failure message.
UserSettings Settings(int language, std::string path, std::string prefix, int mode, int format, int res, int depth,
                      int word, int ask)
{
    UserSettings s;
    s.language = language;
    s.customPath = std::move(path);
    s.prefix = std::move(prefix);
    s.savePathMode = mode;
    s.imageFormat = format;
    s.resolution = res;
    s.colourDepth = depth;
    s.wordFormat = word;
    s.askPath = ask;
    return s;
}

} // namespace

namespace quillbox {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of
// UserSettings.
void PrintTo(const UserSettings& s, std::ostream* os)
{
    *os << "{" << s.language << ", \"" << s.customPath << "\", \"" << s.prefix << "\", " << s.savePathMode << ", "
        << s.imageFormat << ", " << s.resolution << ", " << s.colourDepth << ", " << s.wordFormat << ", " << s.askPath
        << "}";
}
} // namespace quillbox

TEST(UserSettingsTest, ReadsByPosition)
{
    UserSettings defaults = UserSettings::Defaults(kSystem);
    // Differs from the defaults in each field, so a failed load that resets even one of them is
    // noticed.
    UserSettings sentinel = Settings(3, "/kept", "kept", 3, 5, 96, 8, 2, 0);
    const std::string full =
        "<config><UserDefine><Language ID=\"4\"/><Path PathSet=\"3\" Path=\"/out\"/><ImageFormat set=\"4\"/>"
        "<Res set=\"96\"/><bit set=\"8\"/><Prefix set=\"pre\"/><Doc set=\"2\"/><Help set=\"0\"/></UserDefine></config>";
    // In "right names, other order" the values land by position: <Path> has no ID, so the language
    // is the system's 7; <Res> comes third and makes the image format 96; <Doc> comes sixth and
    // makes the prefix "2". "pre" is no Word format and gives 1. An element without its attribute
    // gives 0 or "", whereas an absent element keeps the reset value, such as resolution 72. An
    // absent Help gives 1, one without a value 0.
    struct Case {
        const char* what;
        const char* text; // nullptr: no file
        bool loaded;
        UserSettings expected;
    } cases[] = {
        {"as written", full.c_str(), true, Settings(4, "/out", "pre", 3, 4, 96, 8, 2, 0)},
        {"other names, same order",
         "<a><b><x ID=\"4\"/><y PathSet=\"3\" Path=\"/out\"/><z set=\"4\"/><z set=\"96\"/><z set=\"8\"/>"
         "<z set=\"pre\"/><z set=\"2\"/><z set=\"0\"/></b></a>",
         true, Settings(4, "/out", "pre", 3, 4, 96, 8, 2, 0)},
        {"right names, other order",
         "<config><UserDefine><Path PathSet=\"3\" Path=\"/out\"/><Language ID=\"4\"/><Res set=\"96\"/>"
         "<ImageFormat set=\"4\"/><bit set=\"8\"/><Doc set=\"2\"/><Prefix set=\"pre\"/><Help set=\"0\"/></UserDefine></config>",
         true, Settings(kSystem, "", "2", 0, 96, 4, 8, 1, 0)},
        {"no Help asks",
         "<config><UserDefine><Language ID=\"4\"/><Path PathSet=\"2\" Path=\"\"/><ImageFormat set=\"1\"/>"
         "<Res set=\"72\"/><bit set=\"1\"/><Prefix set=\"\"/><Doc set=\"1\"/></UserDefine></config>",
         true, Settings(4, "", "", 2, 1, 72, 1, 1, 1)},
        {"Help without set", "<c><u><l ID=\"2\"/><p/><i/><r/><b/><x/><d/><h/></u></c>", true,
         Settings(2, "", "", 0, 0, 0, 0, 1, 0)},
        {"unknown Word format is the default",
         "<c><u><l ID=\"2\"/><p/><i/><r/><b/><x/><d set=\"3\"/><h/></u></c>", true,
         Settings(2, "", "", 0, 0, 0, 0, 1, 0)},
        {"short file keeps reset values",
         "<config><UserDefine><Language ID=\"5\"/><Path PathSet=\"3\" Path=\"/p\"/><ImageFormat set=\"6\"/></UserDefine></config>",
         true, Settings(5, "/p", "", 3, 6, 72, 24, 1, 1)},
        {"language only", "<c><u><l ID=\"0\"/></u></c>", true, Settings(kSystem, "", "", 1, 2, 72, 24, 1, 1)},
        {"language not a number", "<c><u><l ID=\"abc\"/></u></c>", true, Settings(kSystem, "", "", 1, 2, 72, 24, 1, 1)},
        {"no setting elements", "<config><UserDefine/></config>", false, sentinel},
        {"no group", "<config/>", false, sentinel},
        {"damaged XML", "<config><UserDefine><Language ID=\"4\"></config>", false, sentinel},
        {"empty file", "", false, sentinel},
        {"missing file", nullptr, false, sentinel},
    };
    tide_test::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = dir / "config.xml";
        // Clears the file of the previous case, so that "missing file" really has none.
        std::filesystem::remove(file);
        if (c.text)
            tide_test::WriteTextFile(file, c.text);
        // Each case starts from the sentinel, which is also the expected result where loading
        // fails.
        UserSettings record = sentinel;
        EXPECT_EQ(record.LoadConfig(file, kSystem), c.loaded);
        EXPECT_EQ(record, c.expected);
    }
    EXPECT_EQ(defaults, Settings(kSystem, "", "", 1, 2, 72, 24, 1, 1));
}

TEST(UserSettingsTest, LongTextsReadAsEmpty)
{
    tide_test::ScratchDir dir;
    auto file = dir / "config.xml";
    // A text must have fewer than 1024 characters: 1023 are kept, and 1024 make the whole text
    // read as "".
    std::string fits(1023, 'p'), over(1024, 'p');
    std::string wide;
    for (int i = 0; i < 1023; ++i)
        wide += "\xC3\xA9"; // 1023 characters in 2046 bytes
    // `wide` is longer than `over` in bytes and is still kept, so the limit has to count
    // characters. SaveConfig writes the long text without failing; it is dropped on loading.
    for (const auto& [text, kept] : {std::pair{fits, true}, {over, false}, {wide, true}}) {
        UserSettings values = UserSettings::Defaults(1);
        values.customPath = text;
        values.prefix = text;
        ASSERT_TRUE(quillbox::SaveConfig(file, values));
        UserSettings read;
        ASSERT_TRUE(read.LoadConfig(file, 1));
        EXPECT_EQ(read.customPath, kept ? text : "");
        EXPECT_EQ(read.prefix, kept ? text : "");
    }
}

TEST(UserSettingsTest, SaveThenLoadRoundTrips)
{
    tide_test::ScratchDir dir;
    auto file = dir / "config.xml";
    // Markup characters, quotes, non-ASCII text and a tab must come back unchanged from the
    // attributes. The prefix literal is split because "\xA9f" would be read as one longer hex
    // escape.
    UserSettings values[] = {
        Settings(2, "/home/u/A & B \"quoted\" 'single' <x>", "pr\xC3\xA9" "fixe & \xE4\xB8\xAD", 3, 7, 96, 1, 2, 1),
        Settings(1, "", "", 1, 2, 72, 24, 1, 0),
        Settings(20, "/tmp/t\ttab", "p", 2, 1, 72, 8, 1, 1),
    };
    for (const UserSettings& v : values) {
        SCOPED_TRACE(v.customPath);
        ASSERT_TRUE(quillbox::SaveConfig(file, v));
        UserSettings read;
        // The system language 9 is in none of the records, so a language that was not read back
        // would show.
        ASSERT_TRUE(read.LoadConfig(file, 9));
        UserSettings expected = v;
        expected.askPath = 0; // a save answers the output-folder question
        EXPECT_EQ(read, expected);
    }
    std::string text = tide_test::ReadWholeFile(file);
    // rfind with position 0 tests only the start of the text.
    EXPECT_EQ(text.rfind("<config>", 0), 0u) << "no XML declaration comes first";
    EXPECT_NE(text.find("<Help set=\"0\"/>"), std::string::npos);
}
