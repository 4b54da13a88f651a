/*
 * Drives a CDragListCtrl in a shown window with mouse, key and drop events, then checks the cell
 * texts, the signals and the targets handed to the scripted dialogs. ListFixture builds a fresh
 * window and list for each test, and its helpers turn a row and column into a click, an open
 * editor or a drop. The tests cover the editable marks, the two cell editors, the link cells and
 * dropped files. They need a running QApplication.
 */
#include "frontend/controls/DragListCtrl.h"

#include "frontend/controls/tests/ScriptedDialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillbox::testing {

namespace {

// A shown list of `rows` rows and the five columns of the Home page, with a password box in the
// Status column and a combo of range choices in the range column, plus a line to move focus to.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        list = new CDragListCtrl(&window);
        other = new QLineEdit(&window);
        layout->addWidget(list);
        layout->addWidget(other);
        list->setColumnCount(5);
        // Five columns of 90 take 450 of the window's 600 pixels, so the cells the tests click are
        // in view.
        for (int column = 0; column < 5; ++column) list->setColumnWidth(column, 90);
        list->SetColumnEditor(CDragListCtrl::kComboBox, {"All", "e.g 1-4"}, 3);
        list->SetColumnEditor(CDragListCtrl::kEditBox, {}, 4);
        list->SetDialogs(&dialogs);
        AddRows(4);
        window.resize(600, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        // The editor tests move the keyboard focus, which needs an active window. A failure here
        // is fatal, so the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            // Counts on from the rows already there, so each text names its own cell: row 2,
            // column 4 holds "r2c4".
            const int row = list->rowCount();
            list->insertRow(row);
            for (int column = 0; column < 5; ++column)
                list->SetCellText(row, column, QString("r%1c%2").arg(row).arg(column));
        }
    }

    // The point is in viewport coordinates, which is why the mouse events go to the viewport and
    // not to the list itself.
    QPoint CellCentre(int row, int column) { return list->visualRect(list->model()->index(row, column)).center(); }

    void Click(int row, int column) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(row, column));
        QApplication::processEvents();
    }

    // Marks the cell editable, clicks it and looks for a child of the given editor type. The
    // result is null if no such editor opened, so callers assert on it before typing.
    template <typename Editor>
    Editor* OpenEditor(int row, int column) {
        list->EnableCellEdit(row, column);
        Click(row, column);
        return list->findChild<Editor*>();
    }

    void Drop(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
        QMimeData mime;
        mime.setUrls(urls);
        // Qt passes a drop to the widget that accepted the drag before it, so the enter event has
        // to come first. Both events are sent synchronously, so the mime data on the stack
        // outlives them.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
    }

    // Declared before the window, so it is destroyed after the window and the list, which holds a
    // pointer to it.
    ScriptedDialogs dialogs;
    QWidget window;
    CDragListCtrl* list = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(ListFixture, EditableMarksAreASetAndFollowRemovedRows) {
    // Marking twice and clearing once must leave the cell unmarked: marks are not counted.
    list->EnableCellEdit(1, 4);
    list->EnableCellEdit(1, 4);
    list->DisableCellEdit(1, 4);
    EXPECT_FALSE(list->IsCellEditable(1, 4));

    list->EnableCellEdit(0, 3);
    list->EnableCellEdit(1, 3);
    list->EnableCellEdit(1, 4);
    list->EnableCellEdit(2, 4);
    // Column -1 stands for the whole row: both marks of row 1 go and those below move up by one.
    // From (0,3), (1,3), (1,4) and (2,4), what remains is (0,3) and (1,4).
    list->DisableCellEdit(1, -1);
    EXPECT_TRUE(list->IsCellEditable(0, 3));
    EXPECT_TRUE(list->IsCellEditable(1, 4));  // row 2's mark, moved up
    EXPECT_FALSE(list->IsCellEditable(1, 3));
    EXPECT_FALSE(list->IsCellEditable(2, 4));
}

TEST_F(ListFixture, AClickOnACellThatIsNotEditableOpensNoEditor) {
    Click(1, 4);
    EXPECT_EQ(list->findChild<CListCellEdit*>(), nullptr);
    EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(ListFixture, EscapeLeavesTheTextAndSignalsNothing) {
    QSignalSpy edited(list, &CDragListCtrl::CellEdited);
    auto* editor = OpenEditor<CListCellEdit>(2, 4);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "r2c4");
    QTest::keyClicks(editor, "secret");
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(list->CellText(2, 4), "r2c4");
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(ListFixture, EnterCommitsAndSignalsOnce) {
    QSignalSpy edited(list, &CDragListCtrl::CellEdited);
    auto* editor = OpenEditor<CListCellEdit>(2, 4);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "secret");  // the whole text was selected: typing replaces it
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Moves the focus away after Enter has committed, since losing the focus could commit a second
    // time; the count of one below rules that out.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(list->CellText(2, 4), "secret");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 2);
    EXPECT_EQ(edited.at(0).at(1).toInt(), 4);
}

TEST_F(ListFixture, AnUnchangedTextSignalsNothing) {
    QSignalSpy edited(list, &CDragListCtrl::CellEdited);
    auto* editor = OpenEditor<CListCellEdit>(0, 4);
    ASSERT_NE(editor, nullptr);
    // Enter with the text untouched takes the commit path, yet must not report an edit.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(list->CellText(0, 4), "r0c4");
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(ListFixture, TheComboCommitsWhenItLosesTheFocus) {
    QSignalSpy edited(list, &CDragListCtrl::CellEdited);
    auto* combo = OpenEditor<CListCellCombo>(1, 3);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    // Selects the old text so that typing replaces it. "2-3" is not among the combo's two choices,
    // so this also shows that free text is kept.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "2-3");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(list->CellText(1, 3), "2-3");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 1);
    EXPECT_EQ(edited.at(0).at(1).toInt(), 3);
}

TEST_F(ListFixture, ATooNarrowColumnGetsNoEditor) {
    // Lifts the header's minimum section size, which could otherwise keep the column wider than
    // the 4 pixels asked for.
    list->horizontalHeader()->setMinimumSectionSize(0);
    list->setColumnWidth(4, 4);
    list->EnableCellEdit(0, 4);
    EXPECT_FALSE(list->BeginCellEdit(0, 4, CDragListCtrl::kEditBox));
    // Column 7 lies beyond the five columns, and the call must return false for it too.
    EXPECT_FALSE(list->BeginCellEdit(0, 7, CDragListCtrl::kEditBox));
}

TEST_F(ListFixture, AClickOnALinkOpensItWithoutSelectingTheRow) {
    // Only the row is given; the link lands in column 4, the last one.
    list->SetCellLink(1, "/out/one.rtf");
    const QColor linkColour = list->item(1, 4)->foreground().color();
    EXPECT_EQ(linkColour, QColor(50, 55, 255));
    EXPECT_TRUE(list->item(1, 4)->font().underline());

    // A move with no button held, sent straight to the viewport, so the real pointer plays no part
    // in the cursor check.
    QMouseEvent move(QEvent::MouseMove, CellCentre(1, 4), list->viewport()->mapToGlobal(CellCentre(1, 4)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(list->viewport()->cursor().shape(), Qt::PointingHandCursor);

    Click(1, 4);
    // The scripted opener returns 42 by default, which the list takes as success, so the link
    // turns to the visited colour.
    EXPECT_EQ(dialogs.opened, std::vector<QString>{"/out/one.rtf"});
    EXPECT_TRUE(list->IsVisitedCell(1, 4));
    EXPECT_EQ(list->item(1, 4)->foreground().color(), QColor(184, 114, 167));
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
}

TEST_F(ListFixture, LaterLinksKeepTheirTargetsWhenAMiddleRowGoes) {
    list->SetCellLink(0, "/out/a");
    list->SetCellLink(1, "/out/b");
    list->SetCellLink(2, "/out/c");
    list->SetCellLink(3, "/out/d");
    // Links are dropped by row before the row itself goes. The targets of rows 2 and 3 then answer
    // at rows 1 and 2, row 0 keeps its own, and row 3 has none.
    list->RemoveRowLinks(1);
    list->removeRow(1);
    Click(1, 4);
    Click(2, 4);
    Click(0, 4);
    EXPECT_EQ(dialogs.opened, (std::vector<QString>{"/out/c", "/out/d", "/out/a"}));
    EXPECT_FALSE(list->IsLinkCell(3, 4));

    list->ClearLinks();
    Click(1, 4);
    // Still three: the click after ClearLinks opened nothing.
    EXPECT_EQ(dialogs.opened.size(), 3u);
    EXPECT_EQ(list->item(1, 4)->foreground().color(), QColor(Qt::black));
}

TEST_F(ListFixture, DroppedFilesArriveInOrderAndAreLogged) {
    QSignalSpy dropped(list, &CDragListCtrl::FileDropped);
    std::vector<std::string> log;
    list->SetLog([&log](const std::string& text) { log.push_back(text); });
    QStringList paths;
    for (int i = 0; i < 10; ++i) paths << QString("/data/file%1.pdf").arg(i);
    Drop(paths);
    // Fatal on a wrong count, because the loop below indexes the recorded signals. Each path gets
    // its own signal, in the order of the drop.
    ASSERT_EQ(dropped.count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(dropped.at(i).at(0).toString(), paths[i]);
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[3], "Drop File:/data/file3.pdf");
}

}  // namespace

}  // namespace quillbox::testing
