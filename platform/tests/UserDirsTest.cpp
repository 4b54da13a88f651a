/*
 * Checks where the per-user folders are placed and that asking for one also creates it. Each test
 * points the environment variables at a scratch folder first and calls the function afterwards, so
 * the real home is not involved. The config and desktop tests run tables of settings; the temp
 * folder test is one sequence in which later steps build on the folder made earlier.
 */
#include "platform/xdg/UserDirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testsupport/Scratch.h"

namespace fs = std::filesystem;
using tide_test::ScopedEnv;

TEST(UserDirsTest, ConfigFolderFollowsXdgConfigHomeAndIsMade)
{
    tide_test::ScratchDir dir;
    ScopedEnv home("HOME", dir.path().string());
    // Only the absolute path is taken as given; a relative, empty or unset value falls back to
    // .config under HOME.
    struct Case {
        std::optional<std::string> configHome;
        fs::path expected;
    } cases[] = {
        {(dir / "cfg").string(), dir / "cfg" / "quillbox"},
        {"relative/cfg", dir / ".config" / "quillbox"},
        {"", dir / ".config" / "quillbox"},
        {std::nullopt, dir / ".config" / "quillbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configHome.value_or("(unset)"));
        ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(platform::UserConfigDir("quillbox"), c.expected);
        // The rows share one scratch folder, so the last two find the fallback folder already made
        // by the row before them and check that an existing one is accepted.
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

TEST(UserDirsTest, DesktopComesFromUserDirsElseHomeAndIsMade)
{
    struct Case {
        const char* what;
        std::string userDirs; // "" for no file
        std::string expected; // relative to HOME unless absolute
    } cases[] = {
        {"no file", "", "Desktop"},
        {"home relative", "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Down\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "Schreibtisch"},
        {"indented", "  XDG_DESKTOP_DIR=\"$HOME/Bureau ici\"\n", "Bureau ici"},
        {"absolute", "XDG_DESKTOP_DIR=\"/ABS/desk\"\n", "/ABS/desk"},
        {"unquoted", "XDG_DESKTOP_DIR=$HOME/plain\n", "Desktop"},
        {"relative", "XDG_DESKTOP_DIR=\"desk\"\n", "Desktop"},
        {"other keys only", "XDG_DESKTOP_DIRS=\"$HOME/no\"\n", "Desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row keeps the user-dirs.dirs file or desktop folder of one row
        // from answering for the next.
        tide_test::ScratchDir dir;
        ScopedEnv home("HOME", dir.path().string());
        ScopedEnv config("XDG_CONFIG_HOME", (dir / "cfg").string());
        std::string text = c.userDirs;
        std::string expectedText = c.expected;
        // The scratch path is known only at run time, so the "/ABS" of the table is exchanged for
        // it here: "/ABS/desk" becomes "desk" inside the scratch folder, an absolute path the test
        // can have created.
        if (auto at = text.find("/ABS"); at != std::string::npos)
            text.replace(at, 4, dir.path().string());
        // rfind with position 0 matches only at the start, which makes this a prefix test.
        if (expectedText.rfind("/ABS", 0) == 0)
            expectedText.replace(0, 4, dir.path().string());
        // With no text the file is not written at all, so the "no file" row tests a missing file
        // and not an empty one.
        if (!text.empty())
            tide_test::WriteTextFile(dir / "cfg" / "user-dirs.dirs", text);
        // No row expects an empty text, so there is a first character to look at.
        fs::path expected = expectedText[0] == '/' ? fs::path(expectedText) : dir / expectedText;
        EXPECT_EQ(platform::DesktopDir(), expected);
        EXPECT_TRUE(fs::is_directory(expected));
    }
}

TEST(UserDirsTest, PrivateTempFolderIsOursAndClosed)
{
    tide_test::ScratchDir dir;
    ScopedEnv tmp("TMPDIR", dir.path().string());
    auto mode = [](const fs::path& p) {
        // Zeroed first, so a path that lstat cannot read shows mode 0 and fails the comparison
        // with 0700.
        struct stat info {};
        // lstat reports on a link itself and not on its target; the mask then drops the file type
        // and keeps the permission bits.
        lstat(p.c_str(), &info);
        return info.st_mode & 0777;
    };

    fs::path made = platform::PrivateTempDir("QuillboxTMP");
    EXPECT_EQ(made, dir / "QuillboxTMP");
    EXPECT_EQ(mode(made), 0700u);
    // Taken again as it is; an open one of ours is closed.
    fs::permissions(made, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    EXPECT_EQ(platform::PrivateTempDir("QuillboxTMP"), made);
    EXPECT_EQ(mode(made), 0700u);

    tide_test::WriteTextFile(dir / "AFile", "x");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "ALink");
    // Each of these is refused with an empty path: a plain file, a link even though its target is
    // a real folder, a name with a slash, and an empty name.
    for (const char* name : {"AFile", "ALink", "a/b", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::PrivateTempDir(name), fs::path());
    }
}
