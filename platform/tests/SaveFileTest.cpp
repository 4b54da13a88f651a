// Saving a whole file or none: written beside the target and renamed over it.
#include "platform/file/SaveFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the bytes unconverted, so that CR LF pairs can be compared. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sorted because directory iteration has no fixed order.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test an empty folder of its own, named after the process id and the test, so that
// runs side by side do not meet and a listing shows just what the test left behind.
class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(::testing::TempDir()) /
                 ("save-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would otherwise add its files to
        // the listings.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // Comes before the removal because a test that ended while the folder was read-only would
        // leave entries that cannot be deleted.
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(SaveFileTest, WritesWholeFiles)
{
    struct Case {
        const char* name;
        std::string file;
        platform::LineEnds ends;
        std::string text;
        std::string saved;
    };
    // Line ends on both sides of the 64 KiB steps in which a long text is converted.
    std::string longText, longSaved;
    // Each pass adds 4 characters, 196,608 in all, which is three steps of 65,536. Every fifth
    // pass, from the first on, also puts two line feeds in a row.
    for (int i = 0; i < 3 * 65536 / 4; ++i) {
        longText += i % 5 ? "abc\n" : "\n\nd\n";
        longSaved += i % 5 ? "abc\r\n" : "\r\n\r\nd\r\n";
    }
    // The order matters: the first case creates a.rtf and the second replaces it with a shorter
    // text, of which nothing older may remain.
    const std::vector<Case> cases = {
        {"a new file with CR LF", "a.rtf", platform::LineEnds::kCrLf, "{\\rtf1\n\\par}\n", "{\\rtf1\r\n\\par}\r\n"},
        {"over an existing file", "a.rtf", platform::LineEnds::kAsGiven, "x\ny", "x\ny"},
        {"empty text", "b.txt", platform::LineEnds::kCrLf, "", ""},
        {"a long text with CR LF", "c.htm", platform::LineEnds::kCrLf, longText, longSaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(platform::SaveFile((folder / c.file).string(), c.text, c.ends));
        EXPECT_EQ(ReadFile(folder / c.file), c.saved);
    }
    // No temporary is left beside the targets.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"a.rtf", "b.txt", "c.htm"}));
}

TEST_F(SaveFileTest, FailureLeavesNoFile)
{
    fs::create_directories(folder / "taken.rtf");
    struct Case {
        const char* name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"no path", ""},
        {"a folder that does not exist", (folder / "missing" / "b.rtf").string()},
        {"a folder no one may write to", "/proc/saved.rtf"},
        // Written in full beside the target, then the rename fails.
        {"a folder stands under the name", (folder / "taken.rtf").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::SaveFile(c.path, "text\n", platform::LineEnds::kCrLf));
    }
    // Neither a target nor a temporary was left, and the folder standing under the wanted name is
    // still there.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"taken.rtf"}));
    EXPECT_TRUE(fs::is_empty(folder / "taken.rtf"));

    // A folder the process may not write to (the permission bits do not bind the superuser).
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_FALSE(platform::SaveFile((folder / "c.rtf").string(), "text\n", platform::LineEnds::kCrLf));
    }
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"taken.rtf"}));
}

TEST_F(SaveFileTest, WriteFailureRemovesTheTemporary)
{
    // A file-size limit makes the write itself fail part-way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
    // write return an error that the functions can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops, so the old value can be put back without privileges. The 100
    // bytes written below pass it after 4.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Both results are kept and checked after the limit is lifted, since it applies to every file
    // the process writes, including one that takes the test output.
    const bool saved = platform::SaveFile((folder / "big.rtf").string(), std::string(100, 'x'), platform::LineEnds::kAsGiven);
    const platform::NewFileResult fresh =
        platform::WriteNewFile((folder / "new.rtf").string(), std::string(100, 'x'), platform::LineEnds::kAsGiven);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(fresh, platform::NewFileResult::kFailed);
    EXPECT_TRUE(fs::is_empty(folder));
}

// A taken name answers kExists and keeps its first text, "a\r\n"; a missing folder answers
// kFailed, so a caller can tell the two apart.
TEST_F(SaveFileTest, NewFileOnlyWhenNoneExists)
{
    const std::string path = (folder / "n.rtf").string();
    EXPECT_EQ(platform::WriteNewFile(path, "a\n", platform::LineEnds::kCrLf), platform::NewFileResult::kWritten);
    EXPECT_EQ(platform::WriteNewFile(path, "b\n", platform::LineEnds::kCrLf), platform::NewFileResult::kExists);
    EXPECT_EQ(ReadFile(path), "a\r\n");
    EXPECT_EQ(platform::WriteNewFile((folder / "missing" / "n.rtf").string(), "a", platform::LineEnds::kAsGiven),
              platform::NewFileResult::kFailed);
}

} // namespace
