// Runs through the window over the stand-in converters.
#include "frontend/dialog/PdfConvDlg.h"

#include "frontend/controls/DrawnControls.h"
#include "frontend/pages/PageMain.h"
#include "frontend/pages/PageSetting.h"
#include "frontend/pages/PathDialogs.h"
#include "frontend/pages/tests/WidgetFixtures.h"
#include "frontend/settings/ConvertedCounter.h"
#include "frontend/settings/LogFile.h"
#include "frontend/settings/UserSettings.h"

#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdlib.h>

namespace quillbox::testing {

namespace {

class RunWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UserSettings settings = UserSettings::Defaults(1);
        // Mode 3 takes the output folder from customPath. Doc() writes its input below in, so
        // results in out can be told from their sources by place.
        settings.savePathMode = 3;
        settings.customPath = scratch / "out";
        SaveConfig(scratch / "config.xml", settings);
    }
    void TearDown() override {
        unsetenv("FAKE_CONVERTER_GATE");
        unsetenv("FAKE_CONVERTER_GATE_ONCE");
    }

    // Can be called again after dialog.reset(): the new window then reads the files that the
    // previous one left in the scratch folder, as a restart of the program would.
    void Make() {
        CPdfConvDlg::Options options;
        options.libraryFolder = kFakeLibraries;
        options.languageFile = scratch / "language.xml";
        options.configFile = scratch / "config.xml";
        options.profileFile = scratch / "profile.ini";
        options.updateFile = scratch / "update.xml";
        options.statusIntervalMs = 5;
        options.checkNews = false;
        dialog = std::make_unique<CPdfConvDlg>(dialogs, options);
        dialog->show();
    }
    std::string Doc(const std::string& name, const std::string& properties) {
        return WriteDocument(scratch.path() / "in" / name, properties);
    }
    // Emits the list's own signal, so the path reaches whatever is connected to a real drop,
    // without any simulated mouse events.
    void Drop(const std::string& path) { emit dialog->Home().List().FileDropped(QString::fromStdString(path)); }
    CDragListCtrl& List() { return dialog->Home().List(); }
    // Conversions wait until Open() is called.
    void CloseGate() { setenv("FAKE_CONVERTER_GATE", (scratch / "gate").c_str(), 1); }
    // The temporary stream closes at the end of the statement, so the file is fully written when
    // the call returns.
    void OpenGate() { std::ofstream(scratch / "gate") << "open"; }
    CMyConvBtn& Convert() { return dialog->Home().ConvertButton(); }
    // Answers CPathOpen: records its message, then takes `choice` and OK.
    void AnswerPathOpen(int choice) {
        // The script runs later, when the dialog appears, so choice is captured by value. Message
        // and picture are taken before Confirm() ends the dialog. The cast holds only if the next
        // scripted dialog is a CPathOpen, so answers must be queued in the order in which the
        // dialogs will appear.
        dialogs.scripts.push_back([this, choice](QDialog& shown) {
            auto& pathOpen = static_cast<CPathOpen&>(shown);
            pathOpenMessages.push_back(pathOpen.MessageText());
            KeepPicture(pathOpen, "path-open");
            pathOpen.Choose(choice);
            pathOpen.Confirm();
        });
    }
    // The spy must be created before Convert is pressed, or a run that ends at once would go
    // unseen and the wait would fail.
    bool WaitRunEnd(QSignalSpy& ended) { return WaitFor([&] { return ended.count() > 0; }); }

    // Members are destroyed in reverse order, so the window goes first, while the scripted dialogs
    // and the scratch folder still exist.
    ScratchFolder scratch;
    ScriptedDialogs dialogs;
    std::unique_ptr<CPdfConvDlg> dialog;
    std::vector<QString> pathOpenMessages;
};

TEST_F(RunWindowFixture, ARunAnimatesLinksCountsAndOffersTheResults) {
    Make();
    dialog->Home().SelectKind(OutputKind::Text);
    Drop(Doc("a.pdf", "pages=1"));
    Drop(Doc("b.pdf", "pages=2"));
    // The password keeps this file from being converted, yet it is no failure: its row ends as NA
    // and the summary counts it under "not converted".
    Drop(Doc("locked.pdf", "pages=2 password=x"));
    AnswerPathOpen(2);
    // Closed before the click, so the first file is still converting when the button text and the
    // animation are checked.
    CloseGate();
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    EXPECT_EQ(Convert().text(), "Stop");
    // The animation walks through its dots while the first file converts.
    std::set<QString> seen;
    // Polls until both the three-dot and the one-dot text have been seen. A status that stood
    // still could satisfy one of them but not both.
    ASSERT_TRUE(WaitFor([&] {
        seen.insert(List().CellText(0, 4));
        return seen.count("converting...") && seen.count("converting.");
    }));
    EXPECT_FALSE(dialog->Home().findChild<QWidget*>("1007")->isEnabled());
    OpenGate();
    ASSERT_TRUE(WaitRunEnd(ended));
    EXPECT_EQ(Convert().text(), "Converter");
    EXPECT_TRUE(dialog->Home().findChild<QWidget*>("1007")->isEnabled());
    // A converted row shows its output name without the extension; the locked one shows NA.
    EXPECT_EQ(ColumnTexts(List(), 4), (std::vector<QString>{"a", "b", "NA"}));
    EXPECT_TRUE(List().IsLinkCell(0, 4));
    EXPECT_EQ(List().LinkTarget(1).toStdString(), (scratch.path() / "out" / "b.txt").string());
    EXPECT_EQ(dialog->Counter(), 2);
    EXPECT_EQ(dialog->Home().TotalLabel().text(), "Total files you have converted with Quillbox:2");
    // 159 is the result dialog. The path dialog, 158, does not appear because SetUp saved a
    // folder.
    EXPECT_EQ(dialogs.ranDialogs, std::vector<std::string>{"159"});
    // Fatal, since the next line reads the first element.
    ASSERT_EQ(pathOpenMessages.size(), 1u);
    EXPECT_EQ(pathOpenMessages[0], "Not every file was converted: 2 converted, 0 failed, 1 not converted.");
    // Choice 2 opens the output folder once, however many files were converted.
    EXPECT_EQ(dialogs.opened, std::vector<QString>{QString::fromStdString((scratch.path() / "out").string())});
    KeepPicture(*dialog, "home-after-run");
    // The total outlives the program, and the next start shows it.
    dialog.reset();
    // Read from the file itself while no window exists, so the number cannot come from the memory
    // of the old dialog.
    EXPECT_EQ(ReadConvertedCount(scratch / "profile.ini"), 2);
    Make();
    EXPECT_EQ(dialog->Home().TotalLabel().text(), "Total files you have converted with Quillbox:2");
}

// The same two rows are converted once for each output kind. A file with a warning still counts as
// converted for the link and the total, and is set apart only in the summary, the mark, the
// tooltip and the log.
TEST_F(RunWindowFixture, AWarningMarksTheLinkTellsWhyAndIsCountedApart) {
    struct Case {
        OutputKind kind;
        QString message;
    } cases[] = {
        {OutputKind::Word, "Conversion completed: 1 converted, 1 with warnings."},
        {OutputKind::Text, "Conversion completed: 1 converted, 1 with warnings."},
        {OutputKind::Html, "Conversion completed: 1 converted, 1 with warnings."},
        {OutputKind::Image, "Conversion completed: 1 converted, 1 with warnings."},
    };
    // Set before the window is made, so the lines of all the runs land in the scratch folder.
    LogFile::Instance().SetFileName(scratch / "Log.qlx");
    Make();
    Drop(Doc("whole.pdf", "pages=2"));
    Drop(Doc("left-out.pdf", "pages=3 warning"));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        dialog->Home().SelectKind(c.kind);
        // Emptied in each pass, so the size check below sees the message of this run alone.
        pathOpenMessages.clear();
        AnswerPathOpen(2);
        QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
        Convert().click();
        ASSERT_TRUE(WaitRunEnd(ended));
        ASSERT_EQ(pathOpenMessages.size(), 1u);
        EXPECT_EQ(pathOpenMessages[0], c.message);
        // Both are links; only the second carries the mark and the warning as its tooltip.
        EXPECT_EQ(ColumnTexts(List(), 4), (std::vector<QString>{"whole", "left-out"}));
        EXPECT_TRUE(List().IsLinkCell(1, 4));
        EXPECT_FALSE(List().HasWarningMark(0));
        EXPECT_TRUE(List().HasWarningMark(1));
        EXPECT_FALSE(List().item(1, 4)->icon().isNull());
        EXPECT_EQ(List().item(1, 4)->toolTip(), "content that did not decode was left out (warning 36)");
        EXPECT_EQ(List().item(0, 4)->toolTip(), "");
        // c refers into the array, so its distance from the start is the pass number; a copy in
        // the loop head would break this. Both files count in each pass, giving totals of 2, 4, 6
        // and 8.
        EXPECT_EQ(dialog->Counter(), 2 * (&c - cases + 1));
    }
    const std::string log = ReadText(scratch / "Log.qlx");
    const std::string line = (scratch.path() / "in" / "left-out.pdf").string() +
                             ": converted with a warning: content that did not decode was left out (warning 36)";
    size_t count = 0;
    // Searching again from at + 1 finds each further occurrence. Four passes with one warned file
    // each must leave exactly four lines.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(log.find((scratch.path() / "in" / "whole.pdf").string() + ": converted with a warning"), std::string::npos);
    // A later run that converts the file whole takes the mark away.
    WriteDocument(scratch.path() / "in" / "left-out.pdf", "pages=3");
    // The row still names the same path, so rewriting the document is enough and nothing is
    // dropped again.
    AnswerPathOpen(2);
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    ASSERT_TRUE(WaitRunEnd(ended));
    EXPECT_FALSE(List().HasWarningMark(1));
    EXPECT_EQ(List().item(1, 4)->toolTip(), "");
}

// Needs no window. Warned files are part of the converted ones, so the text shows converted minus
// warned: 3 with 1 warned reads "2 converted, 1 with warnings". What is left of the list is "not
// converted": 4 listed, 2 converted and 1 failed leave 1. An empty list does not count as
// completed.
TEST(RunSummary, FilesWithWarningsAreCountedApart) {
    struct Case {
        int converted, warned, failed, listed;
        const char* text;
    } cases[] = {
        {3, 0, 0, 3, "Conversion completed."},
        {3, 1, 0, 3, "Conversion completed: 2 converted, 1 with warnings."},
        {3, 3, 0, 3, "Conversion completed: 0 converted, 3 with warnings."},
        {2, 0, 1, 4, "Not every file was converted: 2 converted, 1 failed, 1 not converted."},
        {2, 1, 1, 4, "Not every file was converted: 1 converted, 1 with warnings, 1 failed, 1 not converted."},
        {0, 0, 0, 0, "Not every file was converted: 0 converted, 0 failed, 0 not converted."},
    };
    for (const Case& c : cases) {
        RunCounts counts;
        counts.converted = c.converted;
        counts.warned = c.warned;
        counts.failed = c.failed;
        // The sentence passed in appears unchanged when all files converted without warnings; with
        // warnings its full stop gives way to a colon and the counts.
        EXPECT_EQ(RunSummaryText(counts, c.listed, QStringLiteral("Conversion completed.")), QString(c.text));
    }
}

TEST_F(RunWindowFixture, TheRowUnderWayStaysInViewUnlessTheUserScrolls) {
    Make();
    dialog->Home().SelectKind(OutputKind::Text);
    // Enough rows that the list must scroll before row 20, which the check on the scroll bar
    // confirms.
    constexpr int kRows = 30;
    for (int i = 0; i < kRows; ++i) Drop(Doc("f" + std::to_string(100 + i) + ".pdf", "pages=1"));
    ASSERT_EQ(List().rowCount(), kRows);
    AnswerPathOpen(2);
    CloseGate();
    // With this set, one opening of the gate lets a single file through, so the test can stop at
    // each row in turn.
    setenv("FAKE_CONVERTER_GATE_ONCE", "1", 1);
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    // Both rectangles are in viewport coordinates. The whole status cell must lie inside, so a row
    // cut off at the edge does not count as in view.
    auto inView = [&](int row) {
        const QRect cell = List().visualItemRect(List().item(row, 4));
        return List().viewport()->rect().contains(cell);
    };
    // Matches the start of the text because the dots after it change. Gives -1 between two files,
    // when no row is converting, and the callers go on waiting.
    auto underWay = [&] {
        for (int row = 0; row < kRows; ++row)
            if (List().CellText(row, 4).startsWith("converting")) return row;
        return -1;
    };
    // Each file is let through one after the other; the row under way is always in view.
    for (int row = 0; row < 20; ++row) {
        ASSERT_TRUE(WaitFor([&] { return underWay() == row; })) << row;
        // Lets events already queued, such as a scroll or layout change, take effect before the
        // position is judged.
        QCoreApplication::processEvents();
        EXPECT_TRUE(inView(row)) << row;
        OpenGate();
    }
    EXPECT_GT(List().verticalScrollBar()->value(), 0);
    // The user scrolls back to the top: the list stays there while the run goes on.
    List().verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    // triggerAction emits actionTriggered, as a move by hand does; setValue would change the
    // position without that signal.
    ASSERT_EQ(List().verticalScrollBar()->value(), 0);
    // The rows now under way lie below the visible part, so finding them out of view shows that
    // the run did not pull the list down again.
    for (int row = 20; row < 23; ++row) {
        ASSERT_TRUE(WaitFor([&] { return underWay() == row; })) << row;
        QCoreApplication::processEvents();
        EXPECT_FALSE(inView(row)) << row;
        OpenGate();
    }
    EXPECT_EQ(List().verticalScrollBar()->value(), 0);
    // Rows 23 to 29 are still to come, and one opening serves one file, so the gate is opened
    // again at each poll until the run ends.
    ASSERT_TRUE(WaitFor([&] {
        OpenGate();
        return ended.count() > 0;
    }));
}

TEST_F(RunWindowFixture, AFullRunSaysCompletedAndChoiceOneOpensEachFile) {
    Make();
    dialog->Home().SelectKind(OutputKind::Image);
    Drop(Doc("a.pdf", "pages=3"));
    AnswerPathOpen(1);
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    ASSERT_TRUE(WaitRunEnd(ended));
    EXPECT_EQ(pathOpenMessages, std::vector<QString>{"Conversion completed."});
    // An image run makes a folder named after the document with one numbered picture per page, so
    // three pages reach 0003.jpg. The row's result is that folder, and choice 1 opens it.
    const std::string pictures = (scratch.path() / "out" / "a").string();
    EXPECT_TRUE(fs::exists(fs::path(pictures) / "0003.jpg"));
    EXPECT_EQ(dialogs.opened, std::vector<QString>{QString::fromStdString(pictures)});
    // Open Folder opens the output folder of the saved settings.
    dialog->Home().findChild<QPushButton*>("1010")->click();
    EXPECT_EQ(dialogs.opened.back().toStdString(), (scratch.path() / "out").string());
}

// The first press during a run asks for a stop: the file under way is finished, and the rows
// behind it return to Ready without being started.
TEST_F(RunWindowFixture, StopLetsTheCurrentFileFinishAndLeavesLaterRowsReady) {
    Make();
    dialog->Home().SelectKind(OutputKind::Html);
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) Drop(Doc(name, "pages=1"));
    AnswerPathOpen(1);
    CloseGate();
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    // Waits until the first file has really begun, so the stop falls in the middle of it and not
    // before the run has taken a row.
    ASSERT_TRUE(WaitFor([&] { return List().CellText(0, 4).startsWith("converting"); }));
    Convert().click();
    EXPECT_EQ(Convert().text(), "Waiting");
    Convert().click();  // a second press while stopping does nothing
    OpenGate();
    ASSERT_TRUE(WaitRunEnd(ended));
    EXPECT_EQ(ColumnTexts(List(), 4), (std::vector<QString>{"a", "Ready", "Ready"}));
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "b.html"));
    // The result dialog appears after a stopped run too, and the two untouched rows are counted as
    // not converted, not as failed.
    EXPECT_EQ(pathOpenMessages,
              std::vector<QString>{"Not every file was converted: 1 converted, 0 failed, 2 not converted."});
    EXPECT_EQ(Convert().text(), "Converter");
}

// Closing acts like a stop followed by a delayed close: a.txt is completed, b.pdf is never
// started, and no result dialog is shown.
TEST_F(RunWindowFixture, ClosingDuringARunWaitsForTheCurrentFile) {
    Make();
    dialog->Home().SelectKind(OutputKind::Text);
    for (const char* name : {"a.pdf", "b.pdf"}) Drop(Doc(name, "pages=1"));
    CloseGate();
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    ASSERT_TRUE(WaitFor([&] { return List().CellText(0, 4).startsWith("converting"); }));
    dialog->close();
    // reject() is the way Escape takes, and it does not pass through close() first, so both are
    // tried.
    dialog->reject();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    OpenGate();
    ASSERT_TRUE(WaitRunEnd(ended));
    // Waited for, as the window may still be visible at the moment RunEnded arrives.
    EXPECT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(fs::exists(scratch.path() / "out" / "a.txt"));
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "b.txt"));
    EXPECT_TRUE(dialogs.ranDialogs.empty());
}

TEST_F(RunWindowFixture, AnEmptyListShowsItsMessageAndNoResultDialog) {
    Make();
    // RunEnded comes even when there is nothing to convert, so code waiting for it does not hang.
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    ASSERT_TRUE(WaitRunEnd(ended));
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"no file added!"});
    EXPECT_TRUE(dialogs.ranDialogs.empty());
}

TEST_F(RunWindowFixture, AnOutputFolderThatCannotBeMadeFailsEveryRowWithItsName) {
    std::ofstream(scratch / "plainfile") << "not a folder";
    UserSettings settings = UserSettings::Defaults(1);
    settings.savePathMode = 3;
    // A folder cannot be made below a plain file, so creating the output folder is bound to fail.
    // The configuration from SetUp is overwritten before Make() reads it.
    settings.customPath = scratch / "plainfile/out";
    SaveConfig(scratch / "config.xml", settings);
    Make();
    dialog->Home().SelectKind(OutputKind::Word);
    Drop(Doc("a.pdf", "pages=1"));
    Drop(Doc("b.pdf", "pages=2"));
    TypeIntoCell(List(), 1, 3, "1-2");
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    ASSERT_TRUE(WaitRunEnd(ended));
    EXPECT_EQ(ColumnTexts(List(), 4), (std::vector<QString>{"Error", "Error"}));
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(List().item(row, 4)->toolTip().contains(QString::fromStdString(settings.customPath)))
            << List().item(row, 4)->toolTip().toStdString();
    // The typed page range survives the failure, so the user need not enter it again.
    EXPECT_EQ(List().CellText(1, 3), "1-2");
    // No result appears beside the source: a failed output folder is not replaced by the input's
    // own.
    EXPECT_FALSE(fs::exists(scratch.path() / "in" / "a.rtf"));
}

TEST_F(RunWindowFixture, TheFirstConvertAsksForTheFolderOnce) {
    fs::remove(scratch / "config.xml");
    Make();
    dialog->Home().SelectKind(OutputKind::Text);
    Drop(Doc("a.pdf", "pages=1"));
    const fs::path chosen = scratch.path() / "chosen";
    // The one script answers the path dialog, which comes before the conversion. It may capture
    // chosen by reference because it runs while the test is still in progress.
    dialogs.scripts.push_back([&](QDialog& shown) {
        auto& pathSet = static_cast<CPathSet&>(shown);
        pathSet.ChooseMode(3);
        pathSet.SetFolderText(QString::fromStdString(chosen.string()));
        KeepPicture(pathSet, "path-set");
        pathSet.Confirm();
    });
    for (int run = 0; run < 2; ++run) {
        QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
        Convert().click();
        ASSERT_TRUE(WaitRunEnd(ended));
    }
    EXPECT_TRUE(fs::exists(chosen / "a.txt"));
    // The path dialog 158 comes once, before the first run; each of the two runs ends with the
    // result dialog 159.
    EXPECT_EQ(dialogs.ranDialogs, (std::vector<std::string>{"158", "159", "159"}));
}

}  // namespace

}  // namespace quillbox::testing
