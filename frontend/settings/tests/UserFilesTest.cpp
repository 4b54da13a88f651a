/*
 * Checks where the program's files lie when XDG_CONFIG_HOME and TMPDIR point into a scratch
 * folder, and that the folders are created on request.
 */
#include "frontend/settings/UserFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/Scratch.h"

TEST(UserFilesTest, WrittenFilesLieInTheUsersFolder)
{
    tide_test::ScratchDir dir;
    tide_test::ScopedEnv config("XDG_CONFIG_HOME", (dir / "cfg").string());
    tide_test::ScopedEnv tmp("TMPDIR", (dir / "tmp").string());
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::path user = dir / "cfg" / "quillbox";
    EXPECT_EQ(quillbox::UserDir(), user);
    // Nothing in the test made this folder; the UserDir() call above did.
    EXPECT_TRUE(std::filesystem::is_directory(user));
    EXPECT_EQ(quillbox::ConfigFile(), user / "config.xml");
    EXPECT_EQ(quillbox::UpdateFile(), user / "update.xml");
    EXPECT_EQ(quillbox::LogFileName(), user / "Log.qlx");
    EXPECT_EQ(quillbox::ProfileFile(), user / "profile.ini");
    EXPECT_EQ(quillbox::LanguageFile().filename(), "language.xml");
    EXPECT_TRUE(quillbox::LanguageFile().is_absolute());
    EXPECT_EQ(quillbox::TempDir(), dir / "tmp" / "QuillboxTMP");
    struct stat info {};
    ASSERT_EQ(stat((dir / "tmp" / "QuillboxTMP").c_str(), &info), 0);
    // The temporary folder must be open to its owner only, with no rights for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
