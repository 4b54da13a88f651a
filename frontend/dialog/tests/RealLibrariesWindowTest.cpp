// The window over the real converter libraries of the program folder, with corpus documents.
#include "frontend/dialog/PdfConvDlg.h"

#include "frontend/controls/DrawnControls.h"
#include "frontend/converters/PdfConvMgr.h"
#include "frontend/pages/PageMain.h"
#include "frontend/pages/tests/WidgetFixtures.h"
#include "frontend/settings/UserFiles.h"
#include "frontend/settings/UserSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace quillbox::testing {

namespace {

// One test drops three corpus PDFs on the Home page's list and converts them in five runs: images,
// HTML, text and twice Word. The runs share the dialog, the list and the scratch folder, so their
// order matters: the password typed before the first run serves the later ones, and the last run's
// files are compared with text read after the fourth. Without the corpus or the program folder the
// test is skipped.
const fs::path kCorpus = fs::path(TIDE_CORPUS_DIR) / "pdf";

// Extension is compared with its dot and in exact case. A folder that can't be opened counts as 0,
// so a missing output folder shows up as a failed count rather than an exception.
int FilesIn(const fs::path& folder, const std::string& extension) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) count += entry.path().extension() == extension;
    return count;
}

TEST(RealLibrariesWindow, ImageHtmlTextAndWordRunsOverThreeCorpusFiles) {
    // The order here is the row order in the list: rows 0, 1 and 2 below mean these files.
    const char* names[] = {"two-column.pdf", "text-multipage.pdf", "enc-rc4-40.pdf"};
    for (const char* name : names)
        if (!fs::exists(kCorpus / name)) GTEST_SKIP() << "no corpus";
    if (!fs::exists(fs::path(QUILLBOX_PROGRAM_DIR) / LibraryFileName("pagerender.dll")))
        GTEST_SKIP() << "no program folder";
    // The converters keep process-wide caches; held loaded for the whole process, those stay
    // reachable when the dialog's manager lets the libraries go, and the leak checker stays quiet.
    for (const char* converter : {"gleanhtml.dll", "gleantext.dll", "pagerender.dll", "tidecom.dll"})
        dlopen((fs::path(QUILLBOX_PROGRAM_DIR) / LibraryFileName(converter)).c_str(), RTLD_NOW | RTLD_NODELETE);
    ScratchFolder scratch;
    // Output is looked for beside the sources, so the runs work on copies and leave the corpus
    // folder alone.
    for (const char* name : names) fs::copy_file(kCorpus / name, scratch.path() / name);
    UserSettings settings = UserSettings::Defaults(1);
    settings.imageFormat = 4;
    SaveConfig(scratch / "config.xml", settings);

    ScriptedDialogs dialogs;
    CPdfConvDlg::Options options;
    options.libraryFolder = QUILLBOX_PROGRAM_DIR;
    options.languageFile = scratch / "language.xml";
    options.configFile = scratch / "config.xml";
    options.profileFile = scratch / "profile.ini";
    options.updateFile = scratch / "update.xml";
    options.checkNews = false;
    CPdfConvDlg dialog(dialogs, options);
    dialog.show();
    CDragListCtrl& list = dialog.Home().List();
    // Emitting the list's own signal takes the path of a real drop from the page's slot onwards,
    // one file at a time.
    for (const char* name : names) emit list.FileDropped(QString::fromStdString((scratch.path() / name).string()));
    ASSERT_EQ(ColumnTexts(list, 4), (std::vector<QString>{"Ready", "Ready", "Need Password"}));
    TypeIntoCell(list, 2, 4, "rc4-40-user");
    TypeIntoCell(list, 1, 3, "2-3");
    EXPECT_EQ(list.CellText(2, 4), "Ready");
    // The page count is checked only after the password is typed; the image run later has to write
    // the same seven pages.
    EXPECT_EQ(list.CellText(2, 2), "7");

    auto run = [&](OutputKind kind) {
        dialog.Home().SelectKind(kind);
        // A change of output kind sets the rows up again, their ranges included.
        if (kind == OutputKind::Image || kind == OutputKind::Word) TypeIntoCell(list, 1, 3, "2-3");
        // A new spy for each run, made before the click, starts at zero and can't miss a run that
        // ends quickly.
        QSignalSpy ended(&dialog, &CPdfConvDlg::RunEnded);
        dialog.Home().ConvertButton().click();
        ASSERT_TRUE(WaitFor([&] { return ended.count() > 0; }, 600000));
    };
    run(OutputKind::Image);
    EXPECT_EQ(ColumnTexts(list, 4), (std::vector<QString>{"two-column", "text-multipage", "enc-rc4-40"}));
    EXPECT_EQ(FilesIn(scratch.path() / "text-multipage", ".png"), 2);
    EXPECT_TRUE(fs::exists(scratch.path() / "text-multipage" / "0002.png"));
    EXPECT_EQ(FilesIn(scratch.path() / "enc-rc4-40", ".png"), 7);

    for (OutputKind kind : {OutputKind::Html, OutputKind::Text}) {
        SCOPED_TRACE(static_cast<int>(kind));
        run(kind);
        // The encrypted file is not converted to HTML or text even though its password is known,
        // so its row reads "NA" and no file may appear.
        EXPECT_EQ(ColumnTexts(list, 4), (std::vector<QString>{"two-column", "text-multipage", "NA"}));
        const std::string extension = kind == OutputKind::Html ? ".html" : ".txt";
        EXPECT_TRUE(fs::exists(scratch.path() / ("two-column" + extension)));
        EXPECT_TRUE(fs::exists(scratch.path() / ("text-multipage" + extension)));
        EXPECT_FALSE(fs::exists(scratch.path() / ("enc-rc4-40" + extension)));
    }

    // Word: RTF of the whole two-column document, pages 2 and 3 of text-multipage, and all of the
    // encrypted document with its typed password; then the same under ".doc".
    run(OutputKind::Word);
    EXPECT_EQ(ColumnTexts(list, 4), (std::vector<QString>{"two-column", "text-multipage", "enc-rc4-40"}));
    const std::string pages = ReadText(scratch.path() / "text-multipage.rtf");
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" test.
    EXPECT_EQ(pages.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(pages.find("Archive meadow beacon"), std::string::npos);   // page 2
    EXPECT_NE(pages.find("column column orchard"), std::string::npos);   // page 3
    EXPECT_EQ(pages.find("Folio survey clerk"), std::string::npos);      // page 1
    EXPECT_EQ(pages.find("current valley river"), std::string::npos);    // page 4
    const std::string locked = ReadText(scratch.path() / "enc-rc4-40.rtf");
    // The two phrases that had to be absent from the page range are found in this whole document,
    // so their absence above comes from the range.
    EXPECT_NE(locked.find("Folio survey clerk"), std::string::npos);
    EXPECT_NE(locked.find("current valley river"), std::string::npos);
    EXPECT_TRUE(fs::exists(scratch.path() / "two-column.rtf"));

    settings.wordFormat = 2;
    // The dialog is already open here; the ".doc" targets below show that the changed file reaches
    // it by the next run.
    SaveConfig(scratch / "config.xml", settings);
    run(OutputKind::Word);
    EXPECT_EQ(ColumnTexts(list, 4), (std::vector<QString>{"two-column", "text-multipage", "enc-rc4-40"}));
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(list.LinkTarget(row).endsWith(".doc")) << list.LinkTarget(row).toStdString();
    // Only the file name differs between the two Word formats; the content has to match the RTF
    // exactly.
    EXPECT_EQ(ReadText(scratch.path() / "text-multipage.doc"), pages);
    // The typed password must not end up in the log.
    EXPECT_EQ(ReadText(LogFileName()).find("rc4-40-user"), std::string::npos);
}

}  // namespace

}  // namespace quillbox::testing
