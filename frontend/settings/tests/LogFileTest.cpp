/*
 * Checks the log's bytes on disk: a stamped head, the message cut to 315 bytes, then CR LF. A
 * fixed clock and the UTC time zone make the head a constant, so whole files can be compared.
 * Further tests cover appending, changing the file name, writing from several threads, files that
 * cannot be opened and the program-wide instance.
 */
#include "frontend/settings/LogFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "testsupport/Scratch.h"
#include "testsupport/TextFiles.h"

namespace fs = std::filesystem;
using quillbox::LogFile;

namespace {

// Local time is UTC for these tests, so that the stamps are known.
class LogFileTest : public ::testing::Test {
protected:
    // tz_ is constructed before this body runs, so tzset() already sees TZ=UTC.
    LogFileTest() : tz_("TZ", "UTC") { tzset(); }
    ~LogFileTest() override { tzset(); }
    static std::time_t Fixed() { return 1765812345; } // 2025-12-15 15:25:45 UTC
    tide_test::ScopedEnv tz_;
    tide_test::ScratchDir dir_;
};

const std::string kHead = "#-------------------2025-12-15 15:25:45-------------------#";

} // namespace

TEST_F(LogFileTest, EntriesHaveExactBytes)
{
    std::string euro = "\xE2\x82\xAC"; // three bytes
    // The euro sign fills bytes 313 to 315, counted from 0. A cut after 315 bytes would keep two
    // of its three, so all of it goes and 313 bytes remain.
    std::string cutMiddle = std::string(313, 'a') + euro + "tail"; // 315 falls inside the euro sign
    // Here the sign fills bytes 312 to 314 and the cut falls right behind it, so it stays.
    std::string cutAfter = std::string(312, 'a') + euro + "tail";  // the euro sign ends at 315
    struct Case {
        const char* what;
        std::string message;
        std::string written;
    } cases[] = {
        {"plain", "program start", "program start"},
        {"empty", "", ""},
        {"non-ASCII", "Input File: /home/\xC3\xA9t\xC3\xA9.pdf", "Input File: /home/\xC3\xA9t\xC3\xA9.pdf"},
        {"exactly 315", std::string(315, 'x'), std::string(315, 'x')},
        {"400 bytes", std::string(400, 'y'), std::string(315, 'y')},
        {"cut inside a character", cutMiddle, std::string(313, 'a')},
        {"cut after a character", cutAfter, std::string(312, 'a') + euro},
        {"ends at a NUL", std::string("before\0after", 12), "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path file = dir_ / (std::string(c.what) + ".qlx");
        {
            // The inner block destroys the log before the file is read. The second entry shows
            // that a cut message still gets its line end and that the next head follows directly.
            LogFile log(file, Fixed);
            log.Write(c.message);
            log.WriteText("second");
        }
        EXPECT_EQ(tide_test::ReadWholeFile(file), kHead + c.written + "\r\n" + kHead + "second\r\n");
    }
}

// An existing file is extended, not emptied, and after SetFileName the first file gets nothing
// more.
TEST_F(LogFileTest, AppendsToAnOldLogAndFollowsANewName)
{
    fs::path first = dir_ / "Log.qlx";
    tide_test::WriteTextFile(first, "old\r\n");
    LogFile log(first, Fixed);
    log.Write("one");
    log.SetFileName(dir_ / "other.qlx");
    log.Write("two");
    EXPECT_EQ(tide_test::ReadWholeFile(first), "old\r\n" + kHead + "one\r\n");
    EXPECT_EQ(tide_test::ReadWholeFile(dir_ / "other.qlx"), kHead + "two\r\n");
}

TEST_F(LogFileTest, FourThreadsNeverInterleave)
{
    fs::path file = dir_ / "Log.qlx";
    constexpr int kPerThread = 200;
    {
        LogFile log(file, Fixed);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                // Each thread has its own letter and length, from 100 to 220 letters, so a mixed
                // entry cannot match. The longest message stays below 315 bytes and is not cut.
                std::string message = "thread " + std::to_string(t) + " " + std::string(100 + 40 * t, char('a' + t));
                for (int i = 0; i < kPerThread; ++i)
                    log.Write(message);
            });
        for (auto& thread : threads)
            thread.join();
    }
    std::string text = tide_test::ReadWholeFile(file);
    std::regex entry("#-{19}2025-12-15 15:25:45-{19}#thread ([0-3]) ([a-d]+)\r\n");
    int count[4] = {};
    std::size_t consumed = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
        // Each match must start where the last one ended. The regex iterator would otherwise skip
        // over broken bytes without notice.
        ASSERT_EQ(static_cast<std::size_t>(it->position()), consumed) << "stray bytes before an entry";
        int t = std::stoi((*it)[1]);
        EXPECT_EQ((*it)[2].str(), std::string(100 + 40 * t, char('a' + t)));
        ++count[t];
        consumed += it->length();
    }
    // Catches stray bytes after the last match, which the loop cannot see.
    EXPECT_EQ(consumed, text.size());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(count[t], kPerThread);
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedDropsEntriesSilently)
{
    tide_test::WriteTextFile(dir_ / "plain", "x");
    fs::create_directories(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser writes into a read-only folder all the same; a folder that is a file stops
    // everyone.
    bool lockedStops = geteuid() != 0;
    // Three ways to fail: the parent is a plain file, the parent is not writable, or the parent
    // does not exist. Write must return normally in each case, and a missing folder is not
    // created.
    for (fs::path file : {dir_ / "plain" / "Log.qlx", dir_ / "locked" / "Log.qlx", dir_ / "none" / "Log.qlx"}) {
        SCOPED_TRACE(file.string());
        LogFile log(file, Fixed);
        log.Write("dropped");
        log.Write("dropped again");
        if (file.parent_path() != dir_ / "locked" || lockedStops) {
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

TEST_F(LogFileTest, TheProgramsLogLiesInTheUsersFolder)
{
    // Redirects the user's folder before Instance() is used here, so the entry is expected in the
    // scratch folder.
    tide_test::ScopedEnv config("XDG_CONFIG_HOME", (dir_ / "cfg").string());
    LogFile::Instance().WriteText("program start");
    std::string text = tide_test::ReadWholeFile(dir_ / "cfg" / "quillbox" / "Log.qlx");
    // The real clock stamps this entry, so only its end is known: 13 characters of text and CR LF
    // make 15 bytes.
    EXPECT_EQ(text.rfind("program start\r\n"), text.size() - 15) << text;
    EXPECT_EQ(&LogFile::Instance(), &LogFile::Instance());
}
