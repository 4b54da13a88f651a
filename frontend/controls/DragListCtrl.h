#pragma once
// CDragListCtrl: the file list. A table that takes dropped files, opens one in-cell editor per
// editable cell (a CListCellEdit line or a CListCellCombo with the column's choices, made by one
// delegate) and keeps three sets of cells by (row, column): editable cells, link cells and visited
// link cells, with a link target per row. Link cells are marked by their item's colour and font;
// a click on one opens its target through the Dialogs object instead of selecting the row. The
// owner renumbers the sets when it removes a row (DisableCellEdit with column -1 and
// RemoveRowLinks). GUI thread only.

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillbox {

class Dialogs;

class CDragListCtrl : public QTableWidget {
    Q_OBJECT
public:
    enum EditorKind { kNoEditor = 0, kEditBox = 1, kComboBox = 2 };
    static constexpr int kStatusColumn = 4;
    // The name of a cell's mark ("warning"), beside the mark's icon.
    static constexpr int kMarkRole = Qt::UserRole + 1;
    using Cell = std::pair<int, int>;

    explicit CDragListCtrl(QWidget* parent = nullptr);

    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    // The editor of a column; `items` are a combo's choices. Answers the column.
    int SetColumnEditor(int kind, const QStringList& items, int column);
    int ColumnEditorKind(int column) const;
    QStringList ColumnItems(int column) const;

    void EnableCellEdit(int row, int column);
    // Column -1: every editable cell of the row goes and later rows' cells move up by one.
    void DisableCellEdit(int row, int column);
    void ClearCellEdits() { editable_.clear(); }
    bool IsCellEditable(int row, int column) const { return editable_.count({row, column}) != 0; }

    // The row's Status cell becomes a link to `target`.
    void SetCellLink(int row, const QString& target);
    // Forgets the row's link and moves later rows' links up by one.
    void RemoveRowLinks(int row);
    void ClearLinks();
    // The row's link cell shows as visited.
    void MarkVisited(int row);
    bool IsLinkCell(int row, int column) const { return links_.count({row, column}) != 0; }
    bool IsVisitedCell(int row, int column) const { return visited_.count({row, column}) != 0; }
    // The first target recorded for the row; empty when none.
    QString LinkTarget(int row) const;
    std::vector<QString> LinkTargets() const;

    // The cell under a point of the viewport; (-1, -1) when none.
    Cell HitTestCell(const QPoint& point) const;
    // Opens the column's editor on the cell; false when the column does not exist or is too narrow.
    bool BeginCellEdit(int row, int column, int kind);
    void CreateFonts();

    // Scrolls the row into view, unless the user is scrolling the list: while the scroll bar is
    // held, and for a pause after the user last scrolled, the list stays where the user put it.
    void FollowRow(int row);
    static constexpr int kUserScrollPauseMs = 3000;

    void SetCellText(int row, int column, const QString& text);
    // The row's Status cell shows the warning mark and the text as its tooltip; an empty text
    // takes the mark away (and the tooltip with it).
    void SetCellWarning(int row, const QString& text);
    bool HasWarningMark(int row) const;
    QString CellText(int row, int column) const;

signals:
    void FileDropped(const QString& path);
    void CellEdited(int row, int column);
    void LinkOpened(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class CellEditorDelegate;
    void PaintCell(int row, int column);
    void PaintLinkCells();
    void EmitCellEdited(int row, int column) { emit CellEdited(row, column); }

    struct ColumnEditor {
        int kind = kNoEditor;
        QStringList items;
    };
    std::vector<ColumnEditor> editors_;
    std::set<Cell> editable_;
    std::set<Cell> links_;
    std::set<Cell> visited_;
    std::vector<std::pair<int, QString>> targets_;
    QFont normalFont_;
    QFont linkFont_;
    Dialogs* dialogs_ = nullptr;
    QElapsedTimer userScrolled_;  // since the user last scrolled; invalid when never
    std::function<void(const std::string&)> log_;
};

// The text line that edits a password or any one-line cell.
class CListCellEdit : public QLineEdit {
    Q_OBJECT
public:
    CListCellEdit(QWidget* parent, int row, int column, const QString& initial);
    int Row() const { return row_; }
    int Column() const { return column_; }
    const QString& Initial() const { return initial_; }

private:
    int row_;
    int column_;
    QString initial_;
};

// The editable combo of the page-range column.
class CListCellCombo : public QComboBox {
    Q_OBJECT
public:
    CListCellCombo(QWidget* parent, int row, int column, const QString& initial, const QStringList& items);
    int Row() const { return row_; }
    int Column() const { return column_; }
    const QString& Initial() const { return initial_; }

private:
    int row_;
    int column_;
    QString initial_;
};

// Makes the column's editor; writes the text back on Enter or focus loss, and drops it on Escape.
class CellEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellEditorDelegate(CDragListCtrl* list) : QStyledItemDelegate(list), list_(list) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    CDragListCtrl* list_;
};

}  // namespace quillbox
