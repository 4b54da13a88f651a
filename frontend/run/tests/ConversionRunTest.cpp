/*
 * Drives whole conversion runs against fake converter libraries and compares what they leave: the
 * sink's effects in order, the model's rows, the counter, the log and the files on disk. A test
 * writes documents described by a property string, lists them in a model and hands manager, model,
 * sink and settings to a run. The fake libraries are steered through environment variables, which
 * belong to the whole process, so the fixture sets and clears them around each test. Tests with
 * several cases build a fresh list and sink per case, and remove old files where a leftover could
 * satisfy a later check.
 */
#include "frontend/run/ConversionRun.h"

#include "frontend/run/SettingsSnapshot.h"
#include "frontend/run/tests/RunFixtures.h"
#include "frontend/settings/LogFile.h"
#include "frontend/settings/UserSettings.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace quillbox;
using namespace quillbox::testing;

namespace {

// Every effect as one line, in order.
class RecordingSink : public RunSink {
public:
    std::vector<std::string> effects;
    std::vector<std::string> reasons;  // of the rows that did not convert
    // Called from inside the run, after the row's effect is recorded, so a test can stop the run
    // or add files between two rows.
    std::function<void(int)> onRowFinished;

    void ControlsEnabled(bool enabled) override { effects.push_back(enabled ? "enabled" : "disabled"); }
    void LinksCleared() override { effects.push_back("links cleared"); }
    void StatusTimerStarted(int row) override { effects.push_back("timer " + std::to_string(row)); }
    void StatusTimerStopped() override { effects.push_back("timer stopped"); }
    void StatusText(int row, const std::string& text) override {
        effects.push_back("status " + std::to_string(row) + " " + text);
    }
    void RowConverted(int row, const std::string& text, const std::string& target) override {
        effects.push_back("converted " + std::to_string(row) + " " + text + " " + target);
    }
    void Counter(int total) override { effects.push_back("counter " + std::to_string(total)); }
    void RowFinished(int row, RowOutcome outcome, const std::string& reason) override {
        // Skipped and not applicable rows add their reason too, so an index here equals the row
        // number just as long as no earlier row converted.
        if (outcome != RowOutcome::Converted) reasons.push_back(reason);
        effects.push_back("finished " + std::to_string(row) + " " + RowOutcomeName(outcome));
        if (onRowFinished) onRowFinished(row);
    }
    void RunFinished(const RunCounts& counts) override {
        // Order is converted, failed, skipped: one converted row alone reads "run 1/0/0".
        effects.push_back("run " + std::to_string(counts.converted) + "/" + std::to_string(counts.failed) + "/" +
                          std::to_string(counts.skipped));
    }
    // Compares whole lines, so "counter 1" is not found in "counter 10".
    bool Has(const std::string& effect) const { return std::find(effects.begin(), effects.end(), effect) != effects.end(); }
};

// Member order matters: model keeps a reference to manager and calls is built from scratch, so
// both must be declared after what they use. GoogleTest makes a new fixture for each test, so
// rows, log and counter do not carry over.
struct RunFixture : ::testing::Test {
    ScratchFolder scratch;
    LogLines log;
    PdfConvMgr manager{kFakeLibraries, {}};
    FileListModel model{manager};
    RecordingSink sink;
    RunSettings settings;
    int counter = 7;
    fs::path calls = scratch.path() / "calls.txt";

    void SetUp() override {
        // The fake libraries write the calls they receive to this file; tests read it to see which
        // pages, paths and passwords reached an export.
        setenv("FAKE_CONVERTER_CALLS", calls.c_str(), 1);
        unsetenv("FAKE_CONVERTER_FAIL");
    }
    void TearDown() override {
        unsetenv("FAKE_CONVERTER_CALLS");
        // Some tests return with a failure still set. Without this and the same call in SetUp, the
        // next test's conversions would fail as well.
        unsetenv("FAKE_CONVERTER_FAIL");
    }
    // The properties describe the document, as in "pages=2 password=pw" or "damaged"; an empty
    // text gives a plain one that converts. Files go below "in", where In() finds the outputs
    // written beside them.
    std::string Doc(const std::string& name, const std::string& properties) {
        return WriteDocument(scratch.path() / "in" / name, properties);
    }
    // Sets the kind before adding the files, as rows take their status from the kind in force. The
    // fixture's counter is passed by reference and keeps the new total afterwards.
    RunCounts Run(OutputKind kind, const std::vector<std::string>& files) {
        model.SetOutputKind(kind);
        model.AddChosen(files);
        ConversionRun run(manager, model, sink, settings, log.Function());
        return run.Run(counter);
    }
    // Only builds the path. In("") ends in a slash, because joining an empty name appends a
    // separator; the folder comparisons further down depend on that.
    std::string In(const std::string& name) const { return (scratch.path() / "in" / name).string(); }
};

}  // namespace

// Word format 2 gives .doc, while 0 and 3, which lie outside the two known formats, fall back to
// .rtf like 1. For images the output is a folder named after the document, hence no extension.
TEST_F(RunFixture, EachKindWritesNamesCountsAndLinks) {
    struct Case {
        OutputKind kind;
        int wordFormat;
        std::string output;
        std::string start, end;
    } cases[] = {
        {OutputKind::Word, 1, "a.rtf", "Pdf2Word start", "Pdf2Word converter over"},
        {OutputKind::Word, 2, "a.doc", "Pdf2Word start", "Pdf2Word converter over"},
        {OutputKind::Word, 0, "a.rtf", "Pdf2Word start", "Pdf2Word converter over"},
        {OutputKind::Word, 3, "a.rtf", "Pdf2Word start", "Pdf2Word converter over"},
        {OutputKind::Html, 1, "a.html", "Pdf2HTML start...", "Pdf2HTML End#"},
        {OutputKind::Text, 1, "a.txt", "Pdf2Txt start...", "Pdf2Txt End#"},
        {OutputKind::Image, 1, "a", "", "Pdf2IMG OpenPDF Over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // A list of its own per case keeps the document at row 0, which the expected effects name.
        FileListModel list(manager);
        list.SetOutputKind(c.kind);
        list.AddChosen({Doc("a.pdf", "pages=2")});
        RecordingSink recorded;
        LogLines lines;
        settings.wordFormat = c.wordFormat;
        int total = 3;
        ConversionRun run(manager, list, recorded, settings, lines.Function());
        const RunCounts counts = run.Run(total);
        const std::string target = In(c.output);
        EXPECT_EQ(counts.converted, 1);
        EXPECT_EQ(total, 4);
        EXPECT_TRUE(fs::exists(target));
        // The order for Word and images. For HTML and text the rotation below turns "counter 4",
        // "timer stopped", "converted" into "timer stopped", "converted", "counter 4".
        std::vector<std::string> expected = {"disabled", "links cleared", "timer 0", "counter 4", "timer stopped",
                                             "converted 0 a " + target, "finished 0 converted", "enabled", "run 1/0/0"};
        // HTML and text rows are linked before they are counted, Word and image rows after.
        if (c.kind == OutputKind::Html || c.kind == OutputKind::Text) std::rotate(&expected[3], &expected[4], &expected[6]);
        EXPECT_EQ(recorded.effects, expected);
        EXPECT_EQ(list.LinkTargets(), std::vector<std::string>{target});
        EXPECT_EQ(list.Row(0)->status, "a");
        // Image runs have no start entry to look for, just the closing one.
        if (!c.start.empty()) {
            EXPECT_TRUE(lines.Has(c.start));
        }
        EXPECT_TRUE(lines.Has(c.end));
        // Three Word cases write the same a.rtf, so a leftover would let the existence check pass
        // without a conversion. The image target is a folder, which needs remove_all.
        fs::remove_all(target);
    }
    // Documents opened for listing and for converting must all have been closed again.
    EXPECT_EQ(OpenHandles(), 0);
}

// Starting one below INT_MAX, the first conversion reaches the limit and the other two leave it
// there, though all three still count as converted in the run's result. A plain increment would
// overflow on the second file.
TEST_F(RunFixture, TheCounterStopsAtItsLargestValue) {
    counter = INT_MAX - 1;
    EXPECT_EQ(Run(OutputKind::Text, {Doc("a.pdf", ""), Doc("b.pdf", ""), Doc("c.pdf", "")}).converted, 3);
    EXPECT_EQ(counter, INT_MAX);
    EXPECT_TRUE(sink.Has("counter " + std::to_string(INT_MAX)));
    EXPECT_FALSE(sink.Has("counter " + std::to_string(INT_MIN)));
}

TEST_F(RunFixture, SkipsRowsThatDoNotOpenAndTellsUnreadableOnesApart) {
    // The locked document counts as skipped because a password could still open it; the damaged
    // one counts as failed. Both leave the run going, so the third row converts.
    const RunCounts counts =
        Run(OutputKind::Word, {Doc("locked.pdf", "pages=2 password=pw"), Doc("bad.pdf", "damaged"), Doc("ok.pdf", "")});
    EXPECT_EQ(counts.converted, 1);
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(model.Row(0)->status, "Need Password");
    EXPECT_TRUE(model.Row(1)->unreadable);
    EXPECT_EQ(model.Row(1)->status, "Error");
    EXPECT_TRUE(sink.Has("finished 0 skipped"));
    EXPECT_TRUE(sink.Has("finished 1 unreadable"));
    // A skipped row leaves nothing in the log between the run's entries.
    EXPECT_EQ(log.lines.front(), "Pdf2Word start");
    EXPECT_EQ(OpenHandles(), 0);
}

// A file the page renderer cannot open says why: gone, encrypted beyond the converters, damaged.
TEST_F(RunFixture, UnreadableRowsSayWhy) {
    // The file has to exist while it is listed, since the model adds no row for a file it cannot
    // read.
    const std::string gone = Doc("gone.pdf", "pages=1");
    model.SetOutputKind(OutputKind::Word);
    model.AddChosen({gone, Doc("aes.pdf", "damaged trailer << /Encrypt << /Filter /Standard /V 5 /R 6 >> >>"),
                     Doc("bad.pdf", "damaged")});
    // Damaged and unsupported documents still get a row; they fail later, in the run.
    ASSERT_EQ(model.RowCount(), 3);
    fs::remove(gone);  // after it was listed
    RecordingSink recorded;
    int total = 0;
    EXPECT_EQ(ConversionRun(manager, model, recorded, settings, log.Function()).Run(total).failed, 3);
    // No row converts here, so the reasons stand in row order and reasons[1] belongs to row 1.
    EXPECT_EQ(recorded.reasons,
              (std::vector<std::string>{"the file cannot be read: No such file or directory",
                                        "the file is a PDF document encrypted with AES-256, which the converters do "
                                        "not support",
                                        "the file cannot be read as a PDF document"}));
    EXPECT_EQ(model.Row(1)->unreadableReason, recorded.reasons[1]);
}

TEST_F(RunFixture, StopAfterTheFirstRowLeavesTheRestReady) {
    // Whatever an earlier run left in the later rows, a stopped run shows them as listed.
    const struct Case {
        const char* earlier;  // the earlier run's failing export, "" for none, "-" for no earlier run
        const char* left;     // what the earlier run left in row 1
    } cases[] = {{"-", "Ready"}, {"PDF_to_Text_VB6", "Error"}, {"", "b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earlier);
        FileListModel list(manager);
        list.SetOutputKind(OutputKind::Text);
        list.AddChosen({Doc("a.pdf", ""), Doc("b.pdf", ""), Doc("c.pdf", ""), Doc("locked.pdf", "password=pw"),
                        Doc("bad.pdf", "damaged")});
        if (std::string(c.earlier) != "-") {
            // An empty text sets no failure, so the earlier run succeeds and leaves row 1 showing
            // its output name, "b".
            if (*c.earlier) setenv("FAKE_CONVERTER_FAIL", c.earlier, 1);
            RecordingSink earlier;
            ConversionRun(manager, list, earlier, settings, log.Function()).Run(counter);
            // Cleared before the run under test, or its first row would fail too and nothing would
            // be converted.
            unsetenv("FAKE_CONVERTER_FAIL");
        }
        EXPECT_EQ(list.Row(1)->status, c.left);
        // A successful earlier run has written b.txt. Removing it makes the later check prove that
        // the stopped run did not reach row 1; removing a missing file does no harm.
        fs::remove(In("b.txt"));
        RecordingSink recorded;
        ConversionRun run(manager, list, recorded, settings, log.Function());
        // The request comes while row 0 is being reported, so that row stays converted and the run
        // ends before row 1.
        recorded.onRowFinished = [&](int) { run.RequestStop(); };
        const RunCounts counts = run.Run(counter);
        EXPECT_EQ(counts.converted, 1);
        // Rows 1 to 4 show their status as listed: two are ready, the locked one is "NA" because
        // text output takes no password rows, and the damaged one is "Error".
        const std::string shown[] = {"a", "Ready", "Ready", "NA", "Error"};
        for (int row = 0; row < 5; ++row) EXPECT_EQ(list.Row(row)->status, shown[row]) << row;
        // Links from a completed earlier run must be gone, leaving that of the row just converted.
        EXPECT_EQ(list.LinkTargets(), std::vector<std::string>{In("a.txt")});
        EXPECT_FALSE(fs::exists(In("b.txt")));
        EXPECT_FALSE(run.StopRequested());  // the flag is cleared for the next run
    }
}

TEST_F(RunFixture, FilesAddedDuringARunAreConvertedToo) {
    model.SetOutputKind(OutputKind::Text);
    model.AddChosen({Doc("a.pdf", "")});
    const std::string later = Doc("later.pdf", "");
    ConversionRun run(manager, model, sink, settings, log.Function());
    // The file is added after row 0 is reported, so the run must ask for the row count again
    // before it ends. The callback also enters the model, whose mutex is not recursive, so the run
    // cannot hold that mutex while it reports.
    sink.onRowFinished = [&](int row) {
        if (row == 0) model.AddDropped(later);
    };
    EXPECT_EQ(run.Run(counter).converted, 2);
    EXPECT_EQ(model.LinkTargets(), (std::vector<std::string>{In("a.txt"), In("later.txt")}));
}

// Each case names the export that is to fail. The row must end as "Error" without a link, the
// status timer must stop as it does after a success, and the total must stay at 0.
TEST_F(RunFixture, FailedConversionsShowTheErrorAndCountNothing) {
    struct Case {
        OutputKind kind;
        const char* fail;
        const char* logged;
    } cases[] = {
        {OutputKind::Word, "PDF2Word_ConvertFile", "Pdf2Word converter Error"},
        {OutputKind::Html, "PDF_to_HTML_VB6", "Pdf2HTML Error#"},
        {OutputKind::Text, "PDF_to_Text_VB6", "Pdf2Txt Error#"},
        {OutputKind::Text, "PDF_to_Text_VB6:nofile", "Pdf2Txt Error#"},
        {OutputKind::Image, "ExportIMG", "Pdf2IMG OpenPDF Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        // Stays set when the loop ends; the next case overwrites it and TearDown clears it.
        setenv("FAKE_CONVERTER_FAIL", c.fail, 1);
        // A picture or a text left by an earlier run must not make a failed conversion pass.
        WriteDocument(scratch.path() / "in" / "one" / "0001.jpg", "");
        WriteDocument(scratch.path() / "in" / "one.txt", "");
        FileListModel list(manager);
        list.SetOutputKind(c.kind);
        list.AddChosen({Doc("one.pdf", "pages=1")});
        RecordingSink recorded;
        LogLines lines;
        int total = 0;
        const RunCounts counts = ConversionRun(manager, list, recorded, settings, lines.Function()).Run(total);
        EXPECT_EQ(counts.failed, 1);
        EXPECT_EQ(total, 0);
        EXPECT_EQ(list.Row(0)->status, "Error");
        EXPECT_TRUE(list.LinkTargets().empty());
        EXPECT_TRUE(lines.Has(c.logged));
        EXPECT_TRUE(recorded.Has("timer stopped"));
        EXPECT_FALSE(recorded.Has("counter 1"));
    }
    EXPECT_EQ(OpenHandles(), 0);
}

TEST_F(RunFixture, FailedWordRowsNameTheEnginesReason) {
    model.SetOutputKind(OutputKind::Word);
    // The text after the colon is the result the fake export gives. In the first two cases the
    // error number is the code's last two hex digits, 0B giving 11 and 02 giving 2; 0x80070005
    // does not follow that pattern and is reported as error 3. Results without a known code get
    // the general sentence.
    struct Case {
        const char* fail;
        std::string reason;
    } cases[] = {
        {"PDF2Word_ConvertFile:0x8004020B",
         "the Word converter refused the file: the file is damaged or unreadable, or a page did not load (error 11)"},
        {"PDF2Word_ConvertFile:0x80040202",
         "the Word converter refused the file: the document forbids content extraction (error 2)"},
        {"PDF2Word_ConvertFile:0x80070005",
         "the Word converter refused the file: the password opens the document neither as user nor owner (error 3)"},
        {"PDF2Word_ConvertFile", "the Word converter failed"},  // E_FAIL carries no code
        {"PDF2Word_ConvertFile:sfalse", "the Word converter failed"},
        {"PDF2Word_Create", "the Word converter failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        setenv("FAKE_CONVERTER_FAIL", c.fail, 1);
        FileListModel list(manager);
        list.SetOutputKind(OutputKind::Word);
        list.AddChosen({Doc("one.pdf", "pages=1")});
        RecordingSink recorded;
        int total = 0;
        EXPECT_EQ(ConversionRun(manager, list, recorded, settings, log.Function()).Run(total).failed, 1);
        EXPECT_EQ(recorded.reasons, std::vector<std::string>{c.reason});
    }
}

TEST_F(RunFixture, PasswordRowsAreNotApplicableToHtmlAndText) {
    for (OutputKind kind : {OutputKind::Html, OutputKind::Text}) {
        FileListModel list(manager);
        // Listed and unlocked under Word first, so the row holds a working password when the kind
        // changes. Even then HTML and text must pass it over, counted as skipped and not as
        // failed.
        list.SetOutputKind(OutputKind::Word);
        list.AddChosen({Doc("locked.pdf", "pages=2 password=pw")});
        ASSERT_TRUE(list.EditPassword(0, "pw"));
        list.SetOutputKind(kind);
        RecordingSink recorded;
        int total = 0;
        const RunCounts counts = ConversionRun(manager, list, recorded, settings).Run(total);
        EXPECT_EQ(counts.converted, 0);
        EXPECT_EQ(counts.failed, 0);
        EXPECT_EQ(counts.skipped, 1);
        EXPECT_EQ(total, 0);
        EXPECT_EQ(list.Row(0)->status, "NA");
        EXPECT_TRUE(recorded.Has("finished 0 not applicable"));
    }
    // Neither export may have been called at all, not even with a result that was then thrown
    // away.
    EXPECT_EQ(ReadText(calls).find("PDF_to_"), std::string::npos);
}

TEST_F(RunFixture, WordPasswordReachesTheServerButNeverTheLog) {
    model.SetOutputKind(OutputKind::Word);
    model.AddChosen({Doc("locked.pdf", "pages=5 password=s3cret")});
    ASSERT_TRUE(model.EditPassword(0, "s3cret"));
    // The document has 5 pages, so the range 2-9 reaches the converter as 2 5.
    model.EditRange(0, "2-9");
    LogFile file(scratch.path() / "Log.qlx");
    auto write = [&](const std::string& text) { file.Write(text); };
    // The fixture's manager was made without a log function. This one writes to the same file as
    // the run, so a password leaked by either of them would show up there.
    PdfConvMgr logged(kFakeLibraries, write);
    ConversionRun(logged, model, sink, settings, write).Run(counter);
    EXPECT_NE(ReadText(calls).find("PDF2Word_ConvertFile " + In("locked.pdf") + " " + In("locked.rtf") + " s3cret 2 5"),
              std::string::npos);
    const std::string written = ReadText(scratch.path() / "Log.qlx");
    // The log may say that a password was set, but not which one.
    EXPECT_NE(written.find("#pwd is: <set>#\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Pdf2Word converter over"), std::string::npos);
    EXPECT_EQ(written.find("s3cret"), std::string::npos);
}

TEST_F(RunFixture, DesktopModeMakesAMissingDesktop) {
    // Both variables point into the scratch folder, so the Desktop is looked up there and the
    // user's own Desktop and directory settings stay out of the test.
    tide_test::ScopedEnv home("HOME", scratch.path().string());
    tide_test::ScopedEnv config("XDG_CONFIG_HOME", scratch / "config");
    UserSettings saved = UserSettings::Defaults(1);
    saved.savePathMode = 2;
    saved.wordFormat = 2;
    ASSERT_TRUE(SaveConfig(scratch.path() / "config.xml", saved));
    const RunSettings snapshot = SnapshotSettings(scratch.path() / "config.xml");
    EXPECT_EQ(snapshot.desktopFolder, scratch / "Desktop");
    // Taking the snapshot has already made the folder. Deleting it forces the run to make it again
    // before writing.
    fs::remove_all(scratch / "Desktop");
    model.SetOutputKind(OutputKind::Word);
    model.AddChosen({Doc("a.pdf", "")});
    ConversionRun(manager, model, sink, snapshot).Run(counter);
    // The .doc ending also shows that word format 2 survived being saved to and read back from
    // config.xml.
    EXPECT_EQ(model.LinkTargets(), std::vector<std::string>{scratch / "Desktop/a.doc"});
    EXPECT_TRUE(fs::exists(scratch / "Desktop/a.doc"));
}

TEST_F(RunFixture, ImagesCoverTheRangeAskedFor) {
    struct Case {
        const char* range;
        int pages;
        std::string exported;  // first and last page handed to the renderer
        // Last page minus first plus one, so 2-4 gives 3 pictures.
        int pictures;
    } cases[] = {{"1-3", 5, "1 3", 3}, {"All", 5, "1 5", 5}, {"2-4", 5, "2 4", 3},
                 {"All", 1, "1 1", 1}, {"e.g 1-4", 5, "1 4", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // The call file grows over a test, so an earlier case's line could otherwise satisfy the
        // search for this one.
        fs::remove(calls);
        FileListModel list(manager);
        list.SetOutputKind(OutputKind::Image);
        list.AddChosen({Doc("pics.pdf", "pages=" + std::to_string(c.pages))});
        list.EditRange(0, c.range);
        // The first edit enters the hint text itself, the second a real range; the run must use
        // the second, whatever the first left in the cell.
        if (std::string(c.range) == "e.g 1-4") list.EditRange(0, "1-4");
        RecordingSink recorded;
        int total = 0;
        ConversionRun(manager, list, recorded, settings).Run(total);
        EXPECT_NE(ReadText(calls).find(" 2 72 24 " + c.exported + " 0"), std::string::npos) << ReadText(calls);
        int written = 0;
        for (auto& entry : fs::directory_iterator(In("pics"))) written += entry.path().extension() == ".jpg";
        EXPECT_EQ(written, c.pictures);
        // The pictures are counted per folder: the five from "All" would otherwise be added to the
        // three from "2-4".
        fs::remove_all(In("pics"));
    }
    EXPECT_EQ(OpenHandles(), 0);
}

// Missing folders are created, nested ones included. A folder that cannot be written to fails its
// row with "Error". Each case runs for all four kinds, so every kind's way of writing output is
// covered.
TEST_F(RunFixture, OutputFoldersAreMadeOrTheRowFails) {
    struct Case {
        int mode;
        std::string folder;
        bool readOnly;
        bool converted;
    } cases[] = {
        {2, scratch / "Desktop", false, true},
        {3, scratch / "custom/deep", false, true},
        {3, scratch / "locked", true, false},
        {3, "", false, true},  // an empty custom folder means the source's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        RunSettings chosen;
        chosen.saveMode = c.mode;
        (c.mode == 2 ? chosen.desktopFolder : chosen.customFolder) = c.folder;
        if (c.readOnly) {
            fs::create_directories(c.folder);
            // Without the write permission the folder can be entered and read, but no file can be
            // created in it.
            fs::permissions(c.folder, fs::perms::owner_read | fs::perms::owner_exec);
        }
        for (OutputKind kind : {OutputKind::Word, OutputKind::Html, OutputKind::Text, OutputKind::Image}) {
            FileListModel list(manager);
            list.SetOutputKind(kind);
            list.AddChosen({Doc("f.pdf", "pages=1")});
            RecordingSink recorded;
            int total = 0;
            const RunCounts counts = ConversionRun(manager, list, recorded, chosen).Run(total);
            if (getuid() == 0 && c.readOnly) continue;  // root writes anywhere
            EXPECT_EQ(counts.converted, c.converted ? 1 : 0) << int(kind);
            EXPECT_EQ(list.Row(0)->status, c.converted ? "f" : "Error");
            if (c.converted) {
                // The slash added to the folder makes parent_path drop just that slash: "/x/out/"
                // gives "/x/out", which is compared with the folder holding the output.
                EXPECT_EQ(fs::path(list.Row(0)->linkTarget).parent_path(), fs::path(c.folder.empty() ? In("") : c.folder + "/").parent_path());
            }
        }
    }
}

// Three documents with the same base name go to one folder. The first keeps "same", the next two
// become "same (2)" and "same (3)", and the row's status shows the numbered name.
TEST_F(RunFixture, OutputsOfOneRunNeverOverwriteEachOther) {
    settings.saveMode = 3;
    settings.customFolder = scratch / "out";
    for (OutputKind kind : {OutputKind::Word, OutputKind::Image}) {
        // An image output is a folder, so its number ends the name instead of standing before an
        // extension.
        const std::string extension = kind == OutputKind::Word ? ".rtf" : "";
        FileListModel list(manager);
        list.SetOutputKind(kind);
        list.AddChosen({Doc("x/same.pdf", ""), Doc("y/same.pdf", ""), Doc("z/same.pdf", "")});
        RecordingSink recorded;
        int total = 0;
        ConversionRun(manager, list, recorded, settings).Run(total);
        const std::vector<std::string> expected = {settings.customFolder + "/same" + extension,
                                                   settings.customFolder + "/same (2)" + extension,
                                                   settings.customFolder + "/same (3)" + extension};
        EXPECT_EQ(list.LinkTargets(), expected);
        EXPECT_EQ(list.Row(1)->status, "same (2)");
        for (const std::string& path : expected) EXPECT_TRUE(fs::exists(path)) << path;
        // A second run overwrites what the first one wrote.
        ConversionRun(manager, list, recorded, settings).Run(total);
        // Names are kept apart within a run, not against files already on disk; otherwise the
        // second run would go on with "same (4)".
        EXPECT_EQ(list.LinkTargets(), expected);
    }
}

TEST_F(RunFixture, OpenActionsAfterARun) {
    Run(OutputKind::Word, {Doc("a.pdf", ""), Doc("b.pdf", "damaged")});
    struct Case {
        int mode;
        std::vector<std::string> opened;
    } cases[] = {{1, {In("")}}, {2, {"/desk"}}, {3, {"/custom"}}};
    std::vector<std::string> converted;
    // The callback records the target instead of opening it. The damaged row has no link, so just
    // a.rtf is passed on.
    OpenConvertedFiles(model, [&](const std::string& target) { converted.push_back(target); return 42; });
    EXPECT_EQ(converted, std::vector<std::string>{In("a.rtf")});
    for (const Case& c : cases) {
        RunSettings chosen;
        chosen.saveMode = c.mode;
        chosen.desktopFolder = "/desk";
        chosen.customFolder = "/custom";
        std::vector<std::string> opened;
        // Mode 1 opens the folder of the sources, given without a closing slash, while In("") has
        // one; the slash added here makes the two comparable. Modes 2 and 3 open the folder from
        // the settings, which need not exist for this test.
        OpenOutputFolder(model, chosen, [&](const std::string& target) { opened.push_back(target + (c.mode == 1 ? "/" : "")); return 42; });
        EXPECT_EQ(opened, c.opened);
    }
}
