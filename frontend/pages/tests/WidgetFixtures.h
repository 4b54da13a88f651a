#pragma once
// Shared by the page and dialog tests: documents the stand-in converters open, typing into a
// list cell through its editor, and waiting for the event loop.

#include "frontend/controls/DragListCtrl.h"
#include "frontend/controls/tests/ScriptedDialogs.h"
#include "frontend/run/tests/RunFixtures.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox::testing {

// Types `text` into the cell's editor and presses Enter.
inline void TypeIntoCell(CDragListCtrl& list, int row, int column, const QString& text) {
    ASSERT_TRUE(list.IsCellEditable(row, column)) << row << "," << column;
    ASSERT_TRUE(list.BeginCellEdit(row, column, list.ColumnEditorKind(column)));
    QWidget* editor = list.findChild<CListCellEdit*>();
    if (!editor) {
        auto* combo = list.findChild<CListCellCombo*>();
        ASSERT_NE(combo, nullptr);
        editor = combo->lineEdit();
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
}

// Keeps a picture of `widget` for a person to look at, in the folder the build names.
inline void KeepPicture(QWidget& widget, const std::string& name) {
    fs::create_directories(QUILLBOX_PICTURES_DIR);
    widget.grab().save(QString::fromStdString((fs::path(QUILLBOX_PICTURES_DIR) / (name + ".png")).string()));
}

// Runs the event loop until `done` holds, at most `ms` milliseconds.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    return QTest::qWaitFor(done, ms);
}

inline std::vector<QString> ColumnTexts(const CDragListCtrl& list, int column) {
    std::vector<QString> texts;
    for (int row = 0; row < list.rowCount(); ++row) texts.push_back(list.CellText(row, column));
    return texts;
}

}  // namespace quillbox::testing
