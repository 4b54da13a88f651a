/*
 * Drives a real Home page with fake converter libraries and scripted dialogs, and reads the
 * results back from the list's cells and the model's rows. The fixture builds a fresh page for
 * each test; documents are small files written to a scratch folder, with a property text giving
 * pages, password or damage. Files enter through the list's drop signal or the Add dialog, and
 * typed corrections go through the cells. The last test also renders the Setting page to compare
 * the two frames.
 */
#include "frontend/pages/PageMain.h"

#include "frontend/pages/PageSetting.h"

#include "frontend/controls/DrawnControls.h"
#include "frontend/converters/PdfConvMgr.h"
#include "frontend/pages/tests/WidgetFixtures.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidgetItem>

#include <gtest/gtest.h>

namespace quillbox::testing {

namespace {

// Shared start of the tests: a shown page of 730 by 400 with Word selected and no files. The pixel
// positions in the frame test depend on that size.
class HomeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<CPageMain>(std::make_unique<PdfConvMgr>(kFakeLibraries, nullptr), dialogs);
        page->SelectKind(OutputKind::Word);
        page->resize(730, 400);
        page->show();
    }
    // The properties decide how the file opens: "pages=4 password=open" gives a document of four
    // pages that stays closed until "open" is typed.
    std::string Doc(const std::string& name, const std::string& properties) {
        return WriteDocument(scratch.path() / name, properties);
    }
    // Raises the list's own signal, so the page's handler is tested without a real drag and drop.
    void Drop(const std::string& path) { emit page->List().FileDropped(QString::fromStdString(path)); }
    CDragListCtrl& List() { return page->List(); }

    ScratchFolder scratch;
    ScriptedDialogs dialogs;
    // Declared last and so destroyed first: the page holds a reference to the dialogs, and its
    // documents lie in the scratch folder.
    std::unique_ptr<CPageMain> page;
};

// The cases build on each other, and rowsAfter is the total so far. The folder has the right
// ending but is no file, and the second drop of "one.pdf" is a duplicate.
TEST_F(HomeFixture, DropsTakeOnlyNewFilesEndingInLowerCasePdf) {
    const std::string first = Doc("one.pdf", "pages=3");
    const std::string upper = Doc("TWO.PDF", "pages=1");
    fs::create_directories(scratch.path() / "folder.pdf");
    struct Case {
        std::string path;
        int rowsAfter;
    } cases[] = {
        {first, 1},
        {upper, 1},
        {(scratch.path() / "folder.pdf").string(), 1},
        {first, 1},
        {Doc("three.pdf", "pages=2"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Drop(c.path);
        EXPECT_EQ(List().rowCount(), c.rowsAfter);
        // The model is counted too, because the placeholder also makes one row in an empty list;
        // the list's count alone could not tell it from a file.
        EXPECT_EQ(page->Model().RowCount(), c.rowsAfter);
    }
    EXPECT_EQ(ColumnTexts(List(), 0), (std::vector<QString>{"one", "three"}));
    EXPECT_EQ(ColumnTexts(List(), 2), (std::vector<QString>{"3", "2"}));
}

// An empty list still has one row, the placeholder. It must give way to the first real files,
// return after Clear and not be editable like a file's row.
TEST_F(HomeFixture, ThePlaceholderGoesAndComesBack) {
    ASSERT_EQ(List().rowCount(), 1);
    EXPECT_EQ(List().CellText(0, 0), "You can drop files here");
    // Two files from one showing of the Add dialog. "b.PDF" is taken here, although a drop with an
    // upper-case ending is refused.
    dialogs.files.push_back({QString::fromStdString(Doc("a.pdf", "pages=1")),
                             QString::fromStdString(Doc("b.PDF", "pages=1"))});
    page->AddFiles();
    EXPECT_EQ(ColumnTexts(List(), 0), (std::vector<QString>{"a", "b"}));
    page->ClearAll();
    ASSERT_EQ(List().rowCount(), 1);
    EXPECT_EQ(List().CellText(0, 0), "You can drop files here");
    EXPECT_FALSE(List().IsCellEditable(0, 3));

    // With the placeholder as the one row, Convert must report that there is nothing to convert.
    page->Convert();
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"no file added!"});
}

// A file that cannot be opened still gets a row. Its status gives no reason, so the tooltip has
// to, and the cell must not take a password.
TEST_F(HomeFixture, ADamagedFileShowsTheErrorWithItsReason) {
    Drop(Doc("broken.pdf", "damaged"));
    EXPECT_EQ(List().CellText(0, 4), "Error");
    EXPECT_EQ(List().item(0, 4)->toolTip(), "the file cannot be read as a PDF document");
    EXPECT_FALSE(List().IsCellEditable(0, 4));
}

TEST_F(HomeFixture, AWrongThenARightPassword) {
    Drop(Doc("locked.pdf", "pages=4 password=open"));
    EXPECT_EQ(List().CellText(0, 4), "Need Password");
    // The page count stays blank until the document has been opened with its password.
    EXPECT_EQ(List().CellText(0, 2), "");
    TypeIntoCell(List(), 0, 4, "wrong");
    EXPECT_EQ(List().CellText(0, 4), "Need Password");
    // A refused password must not be stored in the row, where a later run would find it.
    EXPECT_FALSE(page->Model().Row(0)->password);
    TypeIntoCell(List(), 0, 4, "open");
    EXPECT_EQ(List().CellText(0, 4), "Ready");
    EXPECT_EQ(List().CellText(0, 2), "4");
    // Once the right password is in, the status cell closes again.
    EXPECT_FALSE(List().IsCellEditable(0, 4));
    EXPECT_EQ(page->Model().Row(0)->password, "open");
}

// With ten pages, "3-200" is cut to the last page and "7-3" has its end raised to its start. "5"
// has no dash and "-4" has no first page, so both fall back to "All". "5" follows the valid "2-3",
// which shows that a refused text resets the range and does not keep the old one.
TEST_F(HomeFixture, TypedRangesAreCorrectedInTheCell) {
    Drop(Doc("ten.pdf", "pages=10"));
    struct Case {
        QString typed;
        QString shown;
    } cases[] = {{"3-200", "3-10"}, {"7-3", "7-7"}, {"2-3", "2-3"}, {"5", "All"}, {"-4", "All"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TypeIntoCell(List(), 0, 3, c.typed);
        EXPECT_EQ(List().CellText(0, 3), c.shown);
    }
}

// Text and Html take no ranges, and a locked file cannot be used with them, so its status turns to
// "NA". The order matters: Word comes after Html to show that ranges and the password request
// return.
TEST_F(HomeFixture, OutputKindSwitchesRedoRangesAndStatus) {
    Drop(Doc("plain.pdf", "pages=2"));
    Drop(Doc("locked.pdf", "pages=2 password=pw"));
    struct Case {
        OutputKind kind;
        std::vector<QString> ranges;
        std::vector<QString> status;
        bool rangeEditable;
    } cases[] = {
        {OutputKind::Text, {"NA", "NA"}, {"Ready", "NA"}, false},
        {OutputKind::Html, {"NA", "NA"}, {"Ready", "NA"}, false},
        {OutputKind::Word, {"All", "All"}, {"Ready", "Need Password"}, true},
        {OutputKind::Image, {"All", "All"}, {"Ready", "Need Password"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        page->SelectKind(c.kind);
        EXPECT_EQ(ColumnTexts(List(), 3), c.ranges);
        EXPECT_EQ(ColumnTexts(List(), 4), c.status);
        EXPECT_EQ(List().IsCellEditable(0, 3), c.rangeEditable);
        // The same flag serves the locked row's status cell, since a password can be typed for
        // just those kinds that take ranges.
        EXPECT_EQ(List().IsCellEditable(1, 4), c.rangeEditable);
    }
}

// The last row carries a password and a range of its own, so a removal that shifted the names but
// not the rest would show. It moves from row 2 to row 1.
TEST_F(HomeFixture, RemovingAMiddleRowKeepsLaterRowsWhole) {
    Drop(Doc("a.pdf", "pages=1"));
    Drop(Doc("b.pdf", "pages=1"));
    Drop(Doc("c.pdf", "pages=3 password=c"));
    TypeIntoCell(List(), 2, 4, "c");
    TypeIntoCell(List(), 2, 3, "2-3");
    List().selectRow(1);
    page->RemoveSelected();
    EXPECT_EQ(ColumnTexts(List(), 0), (std::vector<QString>{"a", "c"}));
    EXPECT_EQ(List().CellText(1, 3), "2-3");
    EXPECT_EQ(page->Model().Row(1)->password, "c");
    EXPECT_TRUE(List().IsCellEditable(1, 3));
    // Row 2 no longer exists; no editable state may stay behind under its old number.
    EXPECT_FALSE(List().IsCellEditable(2, 3));
}

// Qt can set the header of a selected column in bold, which is wider, so the titles are measured
// in bold and a row is selected first.
TEST_F(HomeFixture, EveryColumnHoldsItsTitleWholeInBold) {
    Drop(Doc("a.pdf", "pages=3"));
    List().selectRow(0);
    QHeaderView* header = List().horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    // Run once for the default titles and once for longer ones. Each column must be wide enough,
    // yet their sum may not exceed the list's inner width, so widening one column without limit
    // fails too.
    auto check = [&] {
        int total = 0;
        for (int column = 0; column < List().columnCount(); ++column) {
            const QString title = List().horizontalHeaderItem(column)->text();
            QStyleOptionHeader option;
            option.initFrom(header);
            option.text = title;
            option.fontMetrics = QFontMetrics(bold);
            // The style is asked for the width because it adds its own margins to the text;
            // measuring the text alone would give too little.
            const int need = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
            EXPECT_GE(List().columnWidth(column), need) << title.toStdString();
            total += List().columnWidth(column);
        }
        // And the columns still fit the list beside a scroll bar.
        EXPECT_LE(total, List().width() - 2 * List().frameWidth());
    };
    check();
    // A language's titles are fitted as well.
    page->SetColumnTitles({"Nom du fichier", "Taille", "Nombre de pages", "Pages sélectionnées", "Statut"});
    check();
}

// Both rows are converted and linked, but the second one has a warning text as well. Comparing
// them shows that the mark and the icon come from the warning and not from the link.
TEST_F(HomeFixture, AConvertedRowWithAWarningShowsItsMarkAndWhy) {
    Drop(Doc("a.pdf", "pages=3"));
    Drop(Doc("b.pdf", "pages=3"));
    page->Model().SetLink(0, "a", "/out/a.rtf");
    page->Model().SetLink(1, "b", "/out/b.rtf", "content that did not decode was left out (warning 36)");
    // The model was changed directly, so the list shows nothing of it until the rows are mirrored;
    // the same holds after ResetForRun below.
    page->MirrorAll();
    EXPECT_TRUE(List().IsLinkCell(1, 4));
    EXPECT_FALSE(List().HasWarningMark(0));
    EXPECT_TRUE(List().HasWarningMark(1));
    EXPECT_FALSE(List().item(1, 4)->icon().isNull());
    EXPECT_TRUE(List().item(0, 4)->icon().isNull());
    EXPECT_EQ(List().item(1, 4)->toolTip(), "content that did not decode was left out (warning 36)");
    // The next run starts every row afresh.
    page->Model().ResetForRun();
    page->MirrorAll();
    EXPECT_FALSE(List().HasWarningMark(1));
    EXPECT_TRUE(List().item(1, 4)->icon().isNull());
    EXPECT_EQ(List().item(1, 4)->toolTip(), "");
}

// Each page leaves its top edge open under its own tab button. The Home page is open at 50 and 96
// and closed from 98 on; the Setting page is open at 150 and closed at 50 and 196.
TEST_F(HomeFixture, PagesDrawTheirFramesOpenUnderTheirTabButtons) {
    const QImage home = page->grab().toImage();
    CPageSetting settingPage(dialogs);
    settingPage.resize(730, 400);
    // grab renders a widget that has not been shown, so the Setting page needs no show call.
    const QImage setting = settingPage.grab().toImage();
    auto black = [](const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); };
    const struct Case {
        const char* page;
        const QImage& image;
        int x;
        bool edge;  // whether the top edge runs there
    } cases[] = {{"home", home, 50, false},       {"home", home, 96, false},       {"home", home, 98, true},
                 {"home", home, 700, true},       {"setting", setting, 50, true},  {"setting", setting, 150, false},
                 {"setting", setting, 196, true}, {"setting", setting, 700, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.x));
        EXPECT_EQ(black(c.image, c.x, 0), c.edge);
        // The other three edges have no gap. In a page of 730 by 400 the last column is 729 and
        // the last row is 399.
        EXPECT_TRUE(black(c.image, 0, 200) && black(c.image, 729, 200) && black(c.image, c.x, 399));
    }
    // The Home page's strips shade it from its left and top edges inward.
    EXPECT_LT(home.pixelColor(2, 200).lightness(), home.pixelColor(20, 200).lightness());
    EXPECT_LT(home.pixelColor(300, 2).lightness(), home.pixelColor(300, 20).lightness());
}

}  // namespace

}  // namespace quillbox::testing
