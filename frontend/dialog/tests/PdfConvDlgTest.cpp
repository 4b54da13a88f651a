/*
 * Checks the main window around the conversion itself: its start, the Setting page, languages,
 * captions and the path dialog. The tests write configuration, language or document files into a
 * scratch folder, open the window on them, and then work its controls, looked up by numeric id, or
 * emit the signals of its pages. Results are read back from the controls, from the saved files, or
 * from the scripted dialogs, which record messages and opened addresses instead of showing them.
 * Files must be in place before Make(), because the window takes them up when it starts.
 */
#include "frontend/dialog/PdfConvDlg.h"

#include "frontend/controls/DrawnControls.h"
#include "frontend/pages/PageMain.h"
#include "frontend/pages/PageSetting.h"
#include "frontend/pages/PathDialogs.h"
#include "frontend/pages/tests/WidgetFixtures.h"
#include "frontend/settings/ConvertedCounter.h"
#include "frontend/settings/UserSettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace quillbox::testing {

namespace {

// Unlike a run fixture it writes no configuration of its own, so a test without SaveSettings()
// starts from the defaults. Make() has a form that takes changed options, for tests that need a
// web address or another language file.
class DialogFixture : public ::testing::Test {
protected:
    CPdfConvDlg::Options Options() {
        CPdfConvDlg::Options options;
        options.libraryFolder = kFakeLibraries;
        options.languageFile = scratch / "language.xml";
        options.configFile = scratch / "config.xml";
        options.profileFile = scratch / "profile.ini";
        options.updateFile = scratch / "update.xml";
        options.statusIntervalMs = 5;
        options.checkNews = false;
        return options;
    }
    void Make(CPdfConvDlg::Options options) {
        dialog = std::make_unique<CPdfConvDlg>(dialogs, std::move(options));
        dialog->show();
    }
    void Make() { Make(Options()); }
    std::string Doc(const std::string& name, const std::string& properties) {
        return WriteDocument(scratch.path() / "in" / name, properties);
    }
    void Drop(const std::string& path) { emit dialog->Home().List().FileDropped(QString::fromStdString(path)); }
    CDragListCtrl& List() { return dialog->Home().List(); }
    // Ids are object names and are not unique in the window: 1020 and 1032 occur both on the
    // dialog and on the Setting page. findChild searches all levels and prefers the nearest match,
    // so the root decides which control is meant. It gives null when the name or the widget type
    // does not fit.
    template <typename Widget = QWidget>
    Widget* Control(QWidget* root, const char* id) {
        return root->findChild<Widget*>(QString::fromLatin1(id));
    }
    // A failed ASSERT leaves this helper but not the calling test, which then goes on to its own
    // checks.
    void SaveSettings(const UserSettings& settings) { ASSERT_TRUE(SaveConfig(scratch / "config.xml", settings)); }
    // Presses Convert and waits for the run's end.
    void ConvertAndWait() {
        QSignalSpy ended(dialog.get(), &CPdfConvDlg::RunEnded);
        dialog->Home().ConvertButton().click();
        ASSERT_TRUE(WaitFor([&] { return ended.count() > 0; }));
    }

    ScratchFolder scratch;
    ScriptedDialogs dialogs;
    std::unique_ptr<CPdfConvDlg> dialog;
};

TEST_F(DialogFixture, OpensAtItsSizeOnTheHomePage) {
    Make();
    // Size and visibility are settled only once the window system has shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_EQ(dialog->size(), QSize(772, 474));
    EXPECT_EQ(dialog->windowTitle(), "Quillbox v1.1");
    EXPECT_TRUE(dialog->Home().isVisible());
    EXPECT_FALSE(dialog->Setting().isVisible());
    // No web address: the maker's links and Donate do nothing.
    EXPECT_FALSE(dialog->Home().ShareLink().isEnabled());
    EXPECT_FALSE(Control<QPushButton>(dialog.get(), "1020")->isEnabled());
}

TEST_F(DialogFixture, TheSettingTabShowsConfigAndSaveWritesIt) {
    // The saved values differ from the defaults, 96 against a resolution of 72 for instance, so a
    // page that ignored the file could not pass.
    UserSettings saved = UserSettings::Defaults(1);
    saved.savePathMode = 3;
    saved.customPath = scratch / "out";
    saved.imageFormat = 4;
    saved.resolution = 96;
    saved.colourDepth = 8;
    saved.wordFormat = 2;
    SaveSettings(saved);
    Make();
    Control<QPushButton>(dialog.get(), "1032")->click();
    CPageSetting& page = dialog->Setting();
    ASSERT_TRUE(page.isVisible());
    // The radios stand for the saved numbers: path mode 3 is 1049, with modes 1 and 2 on 1047 and
    // 1048. Image format 4 is 1025, and format 6, saved further down, is 1027.
    EXPECT_TRUE(Control<QRadioButton>(&page, "1049")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&page, "1019")->text().toStdString(), saved.customPath);
    EXPECT_TRUE(Control<QLineEdit>(&page, "1019")->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(&page, "1025")->isChecked());
    EXPECT_EQ(Control<QComboBox>(&page, "1044")->currentText(), "96");
    EXPECT_EQ(Control<QComboBox>(&page, "1045")->currentText(), "8");
    EXPECT_TRUE(Control<QRadioButton>(&page, "1028")->isChecked());
    KeepPicture(*dialog, "setting-page");

    // The mode radios.
    Control<QRadioButton>(&page, "1047")->click();
    // Mode 1 needs no folder, so the box is emptied and locked; mode 2 fills in a folder of its
    // own, but the button beside it stays disabled.
    EXPECT_EQ(Control<QLineEdit>(&page, "1019")->text(), "");
    EXPECT_FALSE(Control<QLineEdit>(&page, "1019")->isEnabled());
    Control<QRadioButton>(&page, "1048")->click();
    EXPECT_FALSE(Control<QLineEdit>(&page, "1019")->text().isEmpty());
    EXPECT_FALSE(Control<QPushButton>(&page, "1020")->isEnabled());

    // Default shows the defaults and writes nothing.
    const std::string before = ReadText(scratch / "config.xml");
    Control<QPushButton>(&page, "1035")->click();
    EXPECT_TRUE(Control<QRadioButton>(&page, "1022")->isChecked());
    EXPECT_EQ(Control<QComboBox>(&page, "1044")->currentText(), "72");
    EXPECT_EQ(ReadText(scratch / "config.xml"), before);

    // Save writes what the controls show.
    Control<QRadioButton>(&page, "1027")->click();
    Control<QLineEdit>(&page, "1046")->setText("pic");
    Control<QPushButton>(&page, "1036")->click();
    UserSettings written;
    ASSERT_TRUE(written.LoadConfig(scratch / "config.xml", 1));
    EXPECT_EQ(written.imageFormat, 6);
    EXPECT_EQ(written.prefix, "pic");
    // The mode clicked last was 2, so the 1 here comes from pressing Default. The format and the
    // prefix were changed after that and are saved as set.
    EXPECT_EQ(written.savePathMode, 1);
    EXPECT_EQ(written.askPath, 0);
}

// Save writes what the box shows, so a saved prefix that was not loaded into the box would be
// wiped by the next Save, even one meant for another setting.
TEST_F(DialogFixture, TheSavedPrefixIsShownAndSavedAgain) {
    UserSettings saved = UserSettings::Defaults(1);
    saved.prefix = "scan-";
    SaveSettings(saved);
    Make();
    Control<QPushButton>(dialog.get(), "1032")->click();
    CPageSetting& page = dialog->Setting();
    EXPECT_EQ(Control<QLineEdit>(&page, "1046")->text(), "scan-");
    // Save without touching the box keeps the prefix.
    Control<QPushButton>(&page, "1036")->click();
    UserSettings written;
    ASSERT_TRUE(written.LoadConfig(scratch / "config.xml", 1));
    EXPECT_EQ(written.prefix, "scan-");
}

TEST_F(DialogFixture, TheWordServerIsRegisteredAtStart) {
    const fs::path calls = scratch.path() / "calls.txt";
    // Must be set before the window is made, since the registration happens while it starts.
    setenv("FAKE_CONVERTER_CALLS", calls.c_str(), 1);
    Make();
    unsetenv("FAKE_CONVERTER_CALLS");
    // The whole file is compared, so a second registration or any other recorded call would fail
    // the test as well.
    EXPECT_EQ(ReadText(calls), "DllRegisterServer\n");
}

TEST_F(DialogFixture, EscapeKeepsTheWindowWhileFilesAreListed) {
    Make();
    // The key press is meant for a window that is already on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    Drop(Doc("a.pdf", "pages=1"));
    ASSERT_EQ(List().CellText(0, 4), "Ready");
    // Escape would normally reject a dialog. Here it must neither close the window nor drop the
    // row, as the list would be lost with it.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(List().CellText(0, 0), "a");
    // With the list empty again, Escape closes as in any dialog.
    Control<QPushButton>(&dialog->Home(), "1009")->click();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
}

// The English statuses, built in or from the shipped language file, fit their column whole, also
// once the list is long enough for a scroll bar.
TEST_F(DialogFixture, TheEnglishStatusesAreShownWhole) {
    const fs::path shipped = fs::path(QUILLBOX_PROGRAM_DIR) / "language.xml";
    for (const fs::path& languageFile : {scratch.path() / "none.xml", shipped}) {
        SCOPED_TRACE(languageFile.string());
        if (!fs::exists(languageFile)) continue;
        auto options = Options();
        options.languageFile = languageFile;
        Make(options);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Twenty rows are more than fit, which brings up the vertical scroll bar. It takes width
        // from the viewport, so the columns are measured in their tightest state.
        for (int file = 0; file < 20; ++file) Drop(Doc("f" + std::to_string(file) + ".pdf", "pages=1"));
        ASSERT_EQ(List().rowCount(), 20);
        ASSERT_TRUE(WaitFor([&] { return List().verticalScrollBar()->isVisible(); }));
        // Qt's item views keep this margin on both sides of a cell's text, so the room is the
        // column width less twice the margin: a width of 100 and a margin of 3 would leave 94.
        const int margin = List().style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &List()) + 1;
        const int textRoom = List().columnWidth(4) - 2 * margin;
        // The right edge of the status column must lie inside the viewport; otherwise a wide
        // enough column could still be cut off.
        EXPECT_LE(List().columnViewportPosition(4) + List().columnWidth(4), List().viewport()->width());
        for (const char* status : {"Need Password", "Ready", "NA", "Error", "converting...", "Waiting..."}) {
            List().SetCellText(0, 4, QString::fromLatin1(status));
            // Measured with the font stored on the item itself, which may differ from the font of
            // the list.
            const QFont font = List().item(0, 4)->data(Qt::FontRole).value<QFont>();
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(QString::fromLatin1(status)), textRoom) << status;
        }
        dialog.reset();
    }
}

// Two languages whose every text names its BtnID and language.
void WriteLanguages(const fs::path& file) {
    std::ofstream out(file);
    out << "<Languages>";
    for (int language = 1; language <= 2; ++language) {
        out << "<Language Index=\"" << language << "\" text=\"L" << language << "\">";
        for (int id = 1; id <= 56; ++id) out << "<Item BtnID=\"" << id << "\">L" << language << "-" << id << "</Item>";
        out << "</Language>";
    }
    out << "</Languages>";
}

TEST_F(DialogFixture, ALanguageIsAppliedByControlId) {
    WriteLanguages(scratch / "language.xml");
    Make();
    ASSERT_EQ(dialog->CurrentLanguage(), 1);
    // Sent as the page's signal, the way a choice in the language box reaches the window.
    // Languages are counted from 1 here.
    emit dialog->Setting().LanguageChanged(2);
    // Each entry pairs a control with the language item it must show. The root is part of the key:
    // 1032 shows item 11 on the dialog and item 17 on the Setting page.
    struct Case {
        const char* root;  // the dialog, the Home page or the Setting page
        const char* id;
        int btnId;
    } cases[] = {
        {"102", "1031", 10}, {"102", "1032", 11}, {"103", "1007", 1},  {"103", "1008", 2},  {"103", "1009", 3},
        {"103", "1019", 13}, {"103", "1022", 16}, {"103", "1043", 25}, {"103", "1052", 43}, {"103", "1065", 44},
        {"103", "1006", 12}, {"108", "1032", 17}, {"108", "1037", 20}, {"108", "1035", 21}, {"108", "1020", 22},
        {"108", "1036", 23}, {"108", "1038", 26}, {"108", "1040", 28}, {"108", "1047", 29}, {"108", "1049", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + "/" + c.id);
        QWidget* root = std::string(c.root) == "102"   ? static_cast<QWidget*>(dialog.get())
                        : std::string(c.root) == "103" ? static_cast<QWidget*>(&dialog->Home())
                                                       : static_cast<QWidget*>(&dialog->Setting());
        QWidget* control = Control(root, c.id);
        ASSERT_NE(control, nullptr);
        // The table may name only buttons and labels; another kind of widget would give a null
        // pointer in the second branch.
        const QString shown = qobject_cast<QAbstractButton*>(control) ? qobject_cast<QAbstractButton*>(control)->text()
                                                                       : qobject_cast<QLabel*>(control)->text();
        EXPECT_EQ(shown, QString("L2-%1").arg(c.btnId));
    }
    EXPECT_EQ(List().horizontalHeaderItem(2)->text(), "L2-7");
    // No file was added, so the first row holds the hint of the empty list, and that is translated
    // too.
    EXPECT_EQ(List().CellText(0, 0), "L2-41");
    // Item 42 followed directly by the total, which is 0: "L2-42" and "0" read as L2-420.
    EXPECT_EQ(dialog->Home().TotalLabel().text(), "L2-420");
}

// Captions as long as a German translation's: the links and buttons make room for them.
TEST_F(DialogFixture, LongerCaptionsFitTheirLinksAndButtons) {
    // Keys are the item numbers from the language file. The two escaped bytes are a u with two
    // dots in UTF-8; the g after them is no hex digit, so it ends the escape.
    const std::map<int, std::string> longer = {{1, "Hinzuf\xC3\xBCgen"}, {2, "Entfernen"}, {3, "Alle entfernen"},
                                               {12, "Konvertieren"}, {44, "Weiterempfehlen"}};
    {
        std::ofstream out(scratch / "language.xml");
        out << "<Languages><Language Index=\"1\" text=\"Deutsch\">";
        for (int id = 1; id <= 56; ++id) {
            const auto found = longer.find(id);
            // Items without a long caption get a short one such as T13, so only the chosen
            // controls are put under strain.
            out << "<Item BtnID=\"" << id << "\">" << (found != longer.end() ? found->second : "T" + std::to_string(id))
                << "</Item>";
        }
        out << "</Language></Languages>";
    }
    Make();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_EQ(dialog->CurrentLanguage(), 1);
    CPageMain& home = dialog->Home();
    KeepPicture(*dialog, "longer-captions");

    CHyperLink& share = home.ShareLink();
    CHyperLink& learnMore = home.LearnMoreLink();
    EXPECT_EQ(share.text(), "Weiterempfehlen");
    EXPECT_GE(share.width(), QFontMetrics(share.font()).horizontalAdvance(share.text()));
    EXPECT_GE(learnMore.width(), QFontMetrics(learnMore.font()).horizontalAdvance(learnMore.text()));
    // A longer first link must push the second along rather than run into it, and the second must
    // still end inside the page.
    EXPECT_FALSE(share.geometry().intersects(learnMore.geometry()));
    EXPECT_TRUE(home.rect().contains(learnMore.geometry()));

    // The first free pixel after the previous button. QRect::right() is the last pixel inside, so
    // a button at 10 with a width of 90 gives 99 and the next may start at 100.
    int right = 0;
    for (const char* id : {"1007", "1008", "1009", "1010"}) {
        SCOPED_TRACE(id);
        auto* button = Control<CMyButton>(&home, id);
        ASSERT_NE(button, nullptr);
        const QRect caption = button->CaptionRect();
        EXPECT_TRUE(button->rect().contains(caption)) << caption.x() << "+" << caption.width();
        EXPECT_FALSE(caption.intersects(button->IconRect()));
        EXPECT_GE(button->x(), right);
        right = button->geometry().right() + 1;
    }
    // Buttons that have grown must not reach past the right edge of the list.
    EXPECT_LE(right, List().geometry().right() + 1);

    CMyConvBtn& convert = home.ConvertButton();
    EXPECT_EQ(convert.Caption(), "Konvertieren");
    EXPECT_TRUE(convert.rect().contains(convert.CaptionRect()));
    // Icon and caption share the button, so fitting inside it is not enough: the two must not
    // overlap either.
    EXPECT_FALSE(convert.CaptionRect().intersects(convert.IconRect()));
}

// The entry after the last language is no language but opens a web page. The box must then go back
// to the language in use.
TEST_F(DialogFixture, HelpTranslateFallsBackToTheCurrentLanguage) {
    WriteLanguages(scratch / "language.xml");
    auto options = Options();
    options.webBase = "https://maker.example";
    Make(options);
    emit dialog->Setting().LanguageChanged(2);
    // The box counts from 0 and the signal from 1, so position 2 and signal 3 both mean the third
    // entry, after the two languages. Setting the box first matches what a click would leave
    // behind.
    dialog->Setting().SelectLanguage(2);
    emit dialog->Setting().LanguageChanged(3);  // "Help translate", the last item
    QApplication::processEvents();
    EXPECT_EQ(dialogs.opened, std::vector<QString>{"https://maker.example/help-us-translate/"});
    // Position 1 is language 2, the one chosen before the help entry.
    EXPECT_EQ(dialog->Setting().SelectedLanguage(), 1);
    EXPECT_EQ(dialog->CurrentLanguage(), 2);
}

// Confirm() checks the folder before it closes the dialog: an empty one brings a message and keeps
// the dialog open, a missing one is created.
TEST_F(DialogFixture, PathSetRefusesAnEmptyCustomFolderAndMakesAMissingOne) {
    Make();
    CPathSet& pathSet = dialog->PathSet();
    pathSet.Prepare();
    // Shown without running it as a modal dialog, so the test can press Confirm() twice and look
    // at the dialog in between.
    pathSet.show();
    pathSet.ChooseMode(3);
    pathSet.Confirm();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(pathSet.isVisible());
    // Neither new nor out exists yet, so both levels have to be made.
    const fs::path missing = scratch.path() / "new" / "out";
    pathSet.SetFolderText(QString::fromStdString(missing.string()));
    pathSet.Confirm();
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_FALSE(pathSet.isVisible());
    EXPECT_EQ(pathSet.Folder().toStdString(), missing.string());
    // Still the one message from the refusal: making the missing folder asks and reports nothing.
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

}  // namespace

}  // namespace quillbox::testing
