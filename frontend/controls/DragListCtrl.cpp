/*
 * Runs a table whose cells take their look and behaviour from sets keyed by (row, column), not
 * from the items themselves. A left press is looked up among the link cells first and the editable
 * cells second: a link opens its target, an editable cell gets the editor its column was given.
 * The delegate builds that editor, writes its text back to the model and reports only real changes
 * through CellEdited. PaintCell turns set membership into colour and font, so a set has to be
 * changed before the cell is painted.
 */
#include "frontend/controls/DragListCtrl.h"

#include "frontend/controls/Dialogs.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStyle>
#include <QUrl>

namespace quillbox {

namespace {

const QColor kVisitedColour(184, 114, 167);
const QColor kLinkColour(50, 55, 255);

// Longest path a dropped item keeps.
constexpr int kMaxDroppedPath = 260;

}  // namespace

CDragListCtrl::CDragListCtrl(QWidget* parent) : QTableWidget(parent) {
    setAcceptDrops(true);
    // Drags over the cells arrive at the viewport, which hands them to the handlers below, so it
    // has to accept drops as well.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Qt's own triggers (double click, F2, typing) are off, so an editor opens only by an explicit
    // call such as the one in BeginCellEdit.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // show the hand cursor over a link.
    setMouseTracking(true);
    verticalHeader()->hide();
    setItemDelegate(new CellEditorDelegate(this));
    CreateFonts();
    // The bar's own actions (dragging, arrows, page clicks, keys over it) are the user's.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { userScrolled_.start(); });
}

void CDragListCtrl::wheelEvent(QWheelEvent* event) {
    // A wheel turn counts as user scrolling even when the list is already at its end and does not
    // move.
    userScrolled_.start();
    QTableWidget::wheelEvent(event);
}

// A call refused here is dropped, not kept for later; the list catches up at the next call after
// the pause. After a wheel turn, a call 2999 ms later does nothing and one at 3000 ms scrolls.
void CDragListCtrl::FollowRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    if (verticalScrollBar()->isSliderDown()) return;
    // The timer is invalid until the user first scrolls, so the list follows from the start.
    if (userScrolled_.isValid() && userScrolled_.elapsed() < kUserScrollPauseMs) return;
    scrollTo(model()->index(row, 0), QAbstractItemView::EnsureVisible);
}

// Copies the table's font as it is now. After a font change this has to run again, and a cell
// keeps its old font until PaintCell next reaches it.
void CDragListCtrl::CreateFonts() {
    normalFont_ = font();
    linkFont_ = font();
    linkFont_.setUnderline(true);
}

int CDragListCtrl::SetColumnEditor(int kind, const QStringList& items, int column) {
    if (column < 0) return column;
    // Columns skipped by the growth get the default kNoEditor: setting column 5 first leaves 0 to
    // 4 without an editor. A second call for a column replaces its kind and choices.
    if (static_cast<int>(editors_.size()) <= column) editors_.resize(column + 1);
    editors_[column] = {kind, items};
    return column;
}

int CDragListCtrl::ColumnEditorKind(int column) const {
    return column >= 0 && column < static_cast<int>(editors_.size()) ? editors_[column].kind : kNoEditor;
}

QStringList CDragListCtrl::ColumnItems(int column) const {
    return column >= 0 && column < static_cast<int>(editors_.size()) ? editors_[column].items : QStringList();
}

void CDragListCtrl::EnableCellEdit(int row, int column) { editable_.insert({row, column}); }

void CDragListCtrl::DisableCellEdit(int row, int column) {
    if (column != -1) {
        editable_.erase({row, column});
        return;
    }
    // Keys in a std::set cannot be changed in place, so the renumbered set is built anew. Removing
    // row 2 from (1,3), (2,3), (4,3) leaves (1,3), (3,3). Call it once per removed row, or later
    // rows point at the wrong cells.
    std::set<Cell> kept;
    for (const Cell& cell : editable_) {
        if (cell.first < row) kept.insert(cell);
        else if (cell.first > row) kept.insert({cell.first - 1, cell.second});
    }
    editable_ = std::move(kept);
}

// The link is recorded even when the cell has no item yet; SetCellText then gives the new item its
// link look. Each call adds an entry to targets_, and LinkTarget answers with the earliest one for
// the row.
void CDragListCtrl::SetCellLink(int row, const QString& target) {
    links_.insert({row, kStatusColumn});
    targets_.emplace_back(row, target);
    PaintCell(row, kStatusColumn);
}

// Renumbers targets, links and visited cells together so that they keep naming the same rows.
// Nothing is repainted, because colour and font sit in the items and move with them.
void CDragListCtrl::RemoveRowLinks(int row) {
    std::vector<std::pair<int, QString>> targets;
    for (auto& [targetRow, target] : targets_) {
        if (targetRow < row) targets.emplace_back(targetRow, target);
        else if (targetRow > row) targets.emplace_back(targetRow - 1, target);
    }
    targets_ = std::move(targets);
    auto shift = [row](const std::set<Cell>& cells) {
        std::set<Cell> kept;
        for (const Cell& cell : cells) {
            if (cell.first < row) kept.insert(cell);
            else if (cell.first > row) kept.insert({cell.first - 1, cell.second});
        }
        return kept;
    };
    links_ = shift(links_);
    visited_ = shift(visited_);
}

void CDragListCtrl::ClearLinks() {
    // PaintCell gives the plain look only once the sets are empty, and by then they no longer name
    // the cells, so the cells are copied beforehand.
    std::set<Cell> painted = links_;
    painted.insert(visited_.begin(), visited_.end());
    links_.clear();
    visited_.clear();
    targets_.clear();
    for (const Cell& cell : painted) PaintCell(cell.first, cell.second);
}

void CDragListCtrl::MarkVisited(int row) {
    // Rows without a link are refused, which keeps visited_ within links_.
    if (!IsLinkCell(row, kStatusColumn)) return;
    visited_.insert({row, kStatusColumn});
    PaintCell(row, kStatusColumn);
}

QString CDragListCtrl::LinkTarget(int row) const {
    for (const auto& [targetRow, target] : targets_)
        if (targetRow == row) return target;
    return {};
}

std::vector<QString> CDragListCtrl::LinkTargets() const {
    std::vector<QString> targets;
    for (const auto& entry : targets_) targets.push_back(entry.second);
    return targets;
}

CDragListCtrl::Cell CDragListCtrl::HitTestCell(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return {-1, -1};
    return {index.row(), index.column()};
}

void CDragListCtrl::SetCellText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    QTableWidgetItem* cell = item(row, column);
    // A table cell has no item until one is set; setItem passes the new one to the table, which
    // owns it from then on.
    if (!cell) {
        cell = new QTableWidgetItem(text);
        setItem(row, column, cell);
    } else {
        cell->setText(text);
    }
    PaintCell(row, column);
}

// Does nothing when the Status cell has no item, so the cell's text has to be set before its
// warning.
void CDragListCtrl::SetCellWarning(int row, const QString& text) {
    QTableWidgetItem* cell = item(row, kStatusColumn);
    if (!cell) return;
    if (text.isEmpty()) {
        // Without the mark, the cell's tooltip was not put there by a warning and stays.
        if (!HasWarningMark(row)) return;
        cell->setIcon(QIcon());
        cell->setData(kMarkRole, QVariant());
        cell->setToolTip(QString());
        return;
    }
    cell->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    cell->setData(kMarkRole, QStringLiteral("warning"));
    cell->setToolTip(text);
}

bool CDragListCtrl::HasWarningMark(int row) const {
    const QTableWidgetItem* cell = item(row, kStatusColumn);
    return cell && cell->data(kMarkRole).toString() == QLatin1String("warning");
}

QString CDragListCtrl::CellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

// Visited is tested before link because a visited cell is still in links_; the other way round its
// colour would never show.
void CDragListCtrl::PaintCell(int row, int column) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) return;
    if (IsVisitedCell(row, column)) {
        cell->setForeground(kVisitedColour);
        cell->setFont(normalFont_);
    } else if (IsLinkCell(row, column)) {
        cell->setForeground(kLinkColour);
        cell->setFont(linkFont_);
    } else {
        cell->setForeground(QColor(Qt::black));
        cell->setFont(normalFont_);
    }
}

void CDragListCtrl::PaintLinkCells() {
    for (const Cell& cell : links_) PaintCell(cell.first, cell.second);
}

bool CDragListCtrl::BeginCellEdit(int row, int column, int kind) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
    // Hidden columns have width 0 and are refused here too; 5 pixels is the narrowest that opens.
    if (columnWidth(column) <= 4 || kind == kNoEditor) return false;
    if (!item(row, column)) setItem(row, column, new QTableWidgetItem());
    // The cell is brought into view first, so that the editor is laid over its final place.
    scrollTo(model()->index(row, column));
    const QModelIndex index = model()->index(row, column);
    setCurrentIndex(index);
    edit(index);
    // edit() returns nothing, so success is read from the view afterwards.
    return indexWidget(index) != nullptr || state() == QAbstractItemView::EditingState;
}

void CDragListCtrl::mousePressEvent(QMouseEvent* event) {
    const Cell cell = HitTestCell(event->position().toPoint());
    if (event->button() == Qt::LeftButton && IsLinkCell(cell.first, cell.second)) {
        // The cell turns visited whatever Open answers, and LinkOpened is emitted even when there
        // is no target or no Dialogs object.
        visited_.insert(cell);
        PaintCell(cell.first, cell.second);
        const QString target = LinkTarget(cell.first);
        if (dialogs_ && !target.isEmpty()) dialogs_->Open(target);
        viewport()->update();
        emit LinkOpened(cell.first);
        return;
    }
    // The base class takes the press first, so the row is already selected when the editor opens.
    QTableWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && IsCellEditable(cell.first, cell.second))
        BeginCellEdit(cell.first, cell.second, ColumnEditorKind(cell.second));
}

void CDragListCtrl::mouseMoveEvent(QMouseEvent* event) {
    const Cell cell = HitTestCell(event->position().toPoint());
    if (IsLinkCell(cell.first, cell.second)) viewport()->setCursor(Qt::PointingHandCursor);
    else viewport()->unsetCursor();
    QTableWidget::mouseMoveEvent(event);
}

// The base class judges a drag by the item model's own MIME types, so this handler and
// dragMoveEvent answer for themselves and take whatever carries URLs.
void CDragListCtrl::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    else event->ignore();
}

void CDragListCtrl::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    else event->ignore();
}

void CDragListCtrl::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Each URL is judged alone: two local files and a web link dropped together emit FileDropped
    // twice.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        // The length counts UTF-16 units: 260 passes, 261 is skipped without a log entry or
        // signal.
        if (path.size() > kMaxDroppedPath) continue;
        if (log_) log_("Drop File:" + path.toStdString());
        emit FileDropped(path);
    }
}

CListCellEdit::CListCellEdit(QWidget* parent, int row, int column, const QString& initial)
    : QLineEdit(parent), row_(row), column_(column), initial_(initial) {
    setText(initial);
    selectAll();
    // Typing widens the box to its text, as far as the list reaches.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int wanted = fontMetrics().horizontalAdvance(text) + 5;
        // x() is the box's left edge within its parent. At x 300 in a parent 500 wide the room is
        // 200: a box of 100 grows to 150 for text wanting 150, but only to 200 for text wanting
        // 250. Text that fits leaves the width alone.
        const int room = parentWidget() ? parentWidget()->width() - x() : wanted;
        if (wanted > width()) resize(std::min(wanted, room), height());
    });
}

CListCellCombo::CListCellCombo(QWidget* parent, int row, int column, const QString& initial,
                               const QStringList& items)
    : QComboBox(parent), row_(row), column_(column), initial_(initial) {
    setEditable(true);
    // Enter must not add what was typed to the list of choices.
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    const int match = findText(initial);
    if (match >= 0) setCurrentIndex(match);
    // Filling an empty combo selects its first choice, so the cell's own text is put back here
    // even when it matches none of them.
    setEditText(initial);
}

QWidget* CellEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    const QString text = index.data().toString();
    QWidget* editor = nullptr;
    switch (list_->ColumnEditorKind(index.column())) {
    case CDragListCtrl::kEditBox: editor = new CListCellEdit(parent, index.row(), index.column(), text); break;
    case CDragListCtrl::kComboBox:
        editor = new CListCellCombo(parent, index.row(), index.column(), text, list_->ColumnItems(index.column()));
        break;
    // Without an editor widget the view does not start editing.
    default: return nullptr;
    }
    editor->setFont(list_->font());
    editor->setObjectName(QStringLiteral("cellEditor"));
    return editor;
}

void CellEditorDelegate::setEditorData(QWidget* editor, const QModelIndex&) const {
    // The editors start with the cell's text; a later refresh must not overwrite typing.
    if (auto* line = qobject_cast<CListCellEdit*>(editor)) line->selectAll();
}

void CellEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QString text;
    QString initial;
    if (auto* line = qobject_cast<CListCellEdit*>(editor)) {
        text = line->text();
        initial = line->Initial();
    } else if (auto* combo = qobject_cast<CListCellCombo*>(editor)) {
        text = combo->currentText();
        initial = combo->Initial();
    } else {
        return;
    }
    model->setData(index, text);
    // Enter without a change stays silent. The signal comes after setData, so a listener that
    // calls CellText reads the new text.
    if (text != initial) list_->EmitCellEdited(index.row(), index.column());
}

void CellEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    // The combo reaches one pixel past the cell to the left and top, while the line is inset by 4
    // pixels on the left and 3 on the right.
    QRect area = option.rect;
    if (qobject_cast<CListCellCombo*>(editor)) {
        area.adjust(-1, -1, 0, 0);
    } else {
        area.adjust(4, 0, -3, 0);
    }
    // QRect::right() is the last pixel inside, hence the 1: in a parent 500 wide the editor ends
    // at 499 at most.
    if (editor->parentWidget()) area.setRight(std::min(area.right(), editor->parentWidget()->width() - 1));
    editor->setGeometry(area);
}

}  // namespace quillbox
