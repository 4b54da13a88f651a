/*
 * Checks which targets Shell::Open hands to the system's opener and which it turns down, without
 * starting a real application. A script named xdg-open, placed first on PATH, writes down the
 * arguments it receives. The cases compare both the answer of Open and that record, where an empty
 * record means that the opener did not run.
 */
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testsupport/Scratch.h"
#include "testsupport/TextFiles.h"

namespace fs = std::filesystem;
using platform::Shell;

namespace {

// A recording opener first on PATH: it writes its argument count and arguments, one a line.
class RecordingOpener {
public:
    RecordingOpener()
        : path_(dir_.path().string() + ":" + (getenv("PATH") ? getenv("PATH") : "")),
          pathEnv_("PATH", path_), recordEnv_("SHELL_TEST_RECORD", (dir_ / "record").string())
    {
        tide_test::WriteTextFile(dir_ / "xdg-open",
                                 "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$SHELL_TEST_RECORD\"\n");
        // Without the execute permission the script would be passed over in the search along PATH.
        fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    }
    // Removes the record after reading it, so that one case's record is not taken for the next
    // one's. The error code lets the removal pass when the opener never ran and there is no file.
    std::string TakeRecord()
    {
        std::string text = tide_test::ReadWholeFile(dir_ / "record");
        std::error_code ec;
        fs::remove(dir_ / "record", ec);
        return text;
    }
    fs::path Dir() const { return dir_.path(); }

private:
    // Declared first because the members below are built from its path, and members are
    // initialised in the order of declaration.
    tide_test::ScratchDir dir_;
    std::string path_;
    tide_test::ScopedEnv pathEnv_;
    tide_test::ScopedEnv recordEnv_;
};

} // namespace

TEST(ShellTest, StartsTheOpenerWithTheTargetAloneOrNothing)
{
    RecordingOpener opener;
    tide_test::ScratchDir targets;
    tide_test::WriteTextFile(targets / "a file.pdf", "x");
    tide_test::WriteTextFile(targets / "-rf", "x");
    fs::create_directories(targets / "out folder");

    std::string file = (targets / "a file.pdf").string();
    std::string folder = (targets / "out folder").string();
    // 24 + 2048 = 2072 characters, otherwise a plain address, so it is turned down for its length.
    std::string longUrl = "https://example.invalid/" + std::string(2048, 'a');
    struct Case {
        std::string target;
        int answer;
        std::string record; // "" when the opener must not run
    } cases[] = {
        {file, Shell::kStarted, "1\n" + file + "\n"},
        {folder, Shell::kStarted, "1\n" + folder + "\n"},
        {"https://example.invalid/a?b=c&d=e f", Shell::kStarted, "1\nhttps://example.invalid/a?b=c&d=e f\n"},
        {"HTTP://example.invalid/", Shell::kStarted, "1\nHTTP://example.invalid/\n"},
        {(targets / "missing.pdf").string(), Shell::kMissingTarget, ""},
        {"", Shell::kMissingTarget, ""},
        {"file:///etc/passwd", Shell::kNoOpener, ""},
        {"javascript:alert(1)", Shell::kNoOpener, ""},
        {"https://example.invalid/\nsecond", Shell::kNoOpener, ""},
        {"https://example.invalid/\x7f", Shell::kNoOpener, ""},
        {longUrl, Shell::kNoOpener, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.substr(0, 80));
        EXPECT_EQ(Shell::Open(c.target, true), c.answer);
        // Read as soon as Open returns, so the script must have finished by then.
        EXPECT_EQ(opener.TakeRecord(), c.record);
    }

    // A file named like an option reaches the opener as an absolute path, never as "-rf".
    fs::path old = fs::current_path();
    // The relative name is resolved against the current folder, so the process moves there for
    // this one call and back before the results are checked.
    fs::current_path(targets.path());
    int answer = Shell::Open("-rf", true);
    fs::current_path(old);
    EXPECT_EQ(answer, Shell::kStarted);
    EXPECT_EQ(opener.TakeRecord(), "1\n" + (targets / "-rf").string() + "\n");
}

TEST(ShellTest, NoOpenerOnPathAnswers31)
{
    // With just an empty folder on PATH, even a good address and an existing folder get kNoOpener.
    tide_test::ScratchDir empty;
    tide_test::ScopedEnv path("PATH", empty.path().string());
    EXPECT_EQ(Shell::Open("https://example.invalid/", true), Shell::kNoOpener);
    EXPECT_EQ(Shell::Open(empty.path().string(), true), Shell::kNoOpener);
}
