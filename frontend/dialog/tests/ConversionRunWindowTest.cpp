// Runs through the window over the stand-in converters.
#include "frontend/dialog/PdfConvDlg.h"

#include "frontend/controls/DrawnControls.h"
#include "frontend/pages/PageMain.h"
#include "frontend/pages/PageSetting.h"
#include "frontend/pages/PathDialogs.h"
#include "frontend/pages/tests/WidgetFixtures.h"
#include "frontend/settings/ConvertedCounter.h"
#include "frontend/settings/UserSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdlib.h>

namespace quillbox::testing {

namespace {

class RunWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UserSettings settings = UserSettings::Defaults(1);
        settings.savePathMode = 3;
        settings.customPath = scratch / "out";
        SaveConfig(scratch / "config.xml", settings);
    }
    void TearDown() override { unsetenv("FAKE_CONVERTER_GATE"); }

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
    void Drop(const std::string& path) { emit dialog->Home().List().FileDropped(QString::fromStdString(path)); }
    CDragListCtrl& List() { return dialog->Home().List(); }
    // Conversions wait until Open() is called.
    void CloseGate() { setenv("FAKE_CONVERTER_GATE", (scratch / "gate").c_str(), 1); }
    void OpenGate() { std::ofstream(scratch / "gate") << "open"; }
    CMyConvBtn& Convert() { return dialog->Home().ConvertButton(); }
    // Answers CPathOpen: records its message, then takes `choice` and OK.
    void AnswerPathOpen(int choice) {
        dialogs.scripts.push_back([this, choice](QDialog& shown) {
            auto& pathOpen = static_cast<CPathOpen&>(shown);
            pathOpenMessages.push_back(pathOpen.MessageText());
            KeepPicture(pathOpen, "path-open");
            pathOpen.Choose(choice);
            pathOpen.Confirm();
        });
    }
    bool WaitRunEnd(QSignalSpy& ended) { return WaitFor([&] { return ended.count() > 0; }); }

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
    Drop(Doc("locked.pdf", "pages=2 password=x"));
    AnswerPathOpen(2);
    CloseGate();
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    EXPECT_EQ(Convert().text(), "Stop");
    // The animation walks through its dots while the first file converts.
    std::set<QString> seen;
    ASSERT_TRUE(WaitFor([&] {
        seen.insert(List().CellText(0, 4));
        return seen.count("converting...") && seen.count("converting.");
    }));
    EXPECT_FALSE(dialog->Home().findChild<QWidget*>("1007")->isEnabled());
    OpenGate();
    ASSERT_TRUE(WaitRunEnd(ended));
    EXPECT_EQ(Convert().text(), "Converter");
    EXPECT_TRUE(dialog->Home().findChild<QWidget*>("1007")->isEnabled());
    EXPECT_EQ(ColumnTexts(List(), 4), (std::vector<QString>{"a", "b", "NA"}));
    EXPECT_TRUE(List().IsLinkCell(0, 4));
    EXPECT_EQ(List().LinkTarget(1).toStdString(), (scratch.path() / "out" / "b.txt").string());
    EXPECT_EQ(dialog->Counter(), 2);
    EXPECT_EQ(dialog->Home().TotalLabel().text(), "Total files you have converted with Quillbox:2");
    EXPECT_EQ(dialogs.ranDialogs, std::vector<std::string>{"159"});
    ASSERT_EQ(pathOpenMessages.size(), 1u);
    EXPECT_EQ(pathOpenMessages[0], "Not every file was converted: 2 converted, 0 failed, 1 not converted.");
    EXPECT_EQ(dialogs.opened, std::vector<QString>{QString::fromStdString((scratch.path() / "out").string())});
    KeepPicture(*dialog, "home-after-run");
    // The total outlives the program, and the next start shows it.
    dialog.reset();
    EXPECT_EQ(ReadConvertedCount(scratch / "profile.ini"), 2);
    Make();
    EXPECT_EQ(dialog->Home().TotalLabel().text(), "Total files you have converted with Quillbox:2");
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
    const std::string pictures = (scratch.path() / "out" / "a").string();
    EXPECT_TRUE(fs::exists(fs::path(pictures) / "0003.jpg"));
    EXPECT_EQ(dialogs.opened, std::vector<QString>{QString::fromStdString(pictures)});
    // Open Folder opens the output folder of the saved settings.
    dialog->Home().findChild<QPushButton*>("1010")->click();
    EXPECT_EQ(dialogs.opened.back().toStdString(), (scratch.path() / "out").string());
}

TEST_F(RunWindowFixture, StopLetsTheCurrentFileFinishAndLeavesLaterRowsReady) {
    Make();
    dialog->Home().SelectKind(OutputKind::Html);
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) Drop(Doc(name, "pages=1"));
    AnswerPathOpen(1);
    CloseGate();
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    ASSERT_TRUE(WaitFor([&] { return List().CellText(0, 4).startsWith("converting"); }));
    Convert().click();
    EXPECT_EQ(Convert().text(), "Waiting");
    Convert().click();  // a second press while stopping does nothing
    OpenGate();
    ASSERT_TRUE(WaitRunEnd(ended));
    EXPECT_EQ(ColumnTexts(List(), 4), (std::vector<QString>{"a", "Ready", "Ready"}));
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "b.html"));
    EXPECT_EQ(pathOpenMessages,
              std::vector<QString>{"Not every file was converted: 1 converted, 0 failed, 2 not converted."});
    EXPECT_EQ(Convert().text(), "Converter");
}

TEST_F(RunWindowFixture, ClosingDuringARunWaitsForTheCurrentFile) {
    Make();
    dialog->Home().SelectKind(OutputKind::Text);
    for (const char* name : {"a.pdf", "b.pdf"}) Drop(Doc(name, "pages=1"));
    CloseGate();
    QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
    Convert().click();
    ASSERT_TRUE(WaitFor([&] { return List().CellText(0, 4).startsWith("converting"); }));
    dialog->close();
    dialog->reject();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    OpenGate();
    ASSERT_TRUE(WaitRunEnd(ended));
    EXPECT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(fs::exists(scratch.path() / "out" / "a.txt"));
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "b.txt"));
    EXPECT_TRUE(dialogs.ranDialogs.empty());
}

TEST_F(RunWindowFixture, AnEmptyListShowsItsMessageAndNoResultDialog) {
    Make();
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
    EXPECT_EQ(List().CellText(1, 3), "1-2");
    EXPECT_FALSE(fs::exists(scratch.path() / "in" / "a.rtf"));
}

TEST_F(RunWindowFixture, TheFirstConvertAsksForTheFolderOnce) {
    fs::remove(scratch / "config.xml");
    Make();
    dialog->Home().SelectKind(OutputKind::Text);
    Drop(Doc("a.pdf", "pages=1"));
    const fs::path chosen = scratch.path() / "chosen";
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
    EXPECT_EQ(dialogs.ranDialogs, (std::vector<std::string>{"158", "159", "159"}));
}

}  // namespace

}  // namespace quillbox::testing
