/*
 * Writes a text map of a shown window's controls for scripts to read. The hook's event filter,
 * installed on the application, sees the Show event of a mapped window and, after a short delay,
 * calls Write, which appends to the file a line for each control with a numeric name. Labels and
 * tables get further lines through the helpers, and WriteCells calls WriteHeader before the cells.
 * Positions are global screen coordinates, and everything is cut to what the table's visible area
 * shows.
 */
#include "frontend/controls/ControlMap.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include "frontend/controls/DragListCtrl.h"

#include <algorithm>
#include <cstdlib>

namespace quillbox {

namespace {

// The main dialog, the two pages and the two small dialogs.
bool IsMapped(const QObject* object) {
    // The widget test comes first, so the event filter can cast an accepted object to QWidget
    // without checking again.
    static const QStringList kIds = {"102", "103", "108", "158", "159"};
    return object->isWidgetType() && kIds.contains(object->objectName());
}

// Only whether the whole name parses as an integer matters. Unnamed children and those with other
// names stay out of the map.
bool IsControlId(const QString& name) {
    bool number = false;
    name.toInt(&number);
    return number;
}

QString MapText(QString text) {
    // Backslashes are doubled first. In the other order, the backslash written for a line break
    // would itself be doubled, and a reader could not tell it from a literal backslash followed by
    // n.
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// Leaves the line open, so that the caller can add a text before ending it.
void WriteRect(QTextStream& out, const QString& id, const QPoint& at, const QSize& size) {
    out << id << ' ' << at.x() << ' ' << at.y() << ' ' << size.width() << ' ' << size.height();
}

// The box the whole text needs where the control draws it, margins included: a text wider than
// its control's box is shown cut or elided.
void WriteTextBox(QTextStream& out, const QString& id, const QPoint& at, const QFont& font, const QString& text,
                  int margins) {
    const QFontMetrics metrics(font);
    WriteRect(out, id + QStringLiteral(":text"), at, QSize(metrics.horizontalAdvance(text) + margins, metrics.height()));
    out << "\n";
}

// The header's sections, each with the box its title needs in bold, as a header draws the titles
// of a selection's columns.
void WriteHeader(QTextStream& out, const QTableWidget& table) {
    const QHeaderView* header = table.horizontalHeader();
    if (!header || !header->isVisibleTo(&table)) return;
    QFont bold = header->font();
    bold.setBold(true);
    for (int column = 0; column < table.columnCount(); ++column) {
        const QTableWidgetItem* title = table.horizontalHeaderItem(column);
        const int x = header->sectionViewportPosition(column);
        // Cut to the header's own rectangle, so a section scrolled partly out of view gives only
        // its visible part and one wholly outside is skipped as empty.
        const QRect section = QRect(x, 0, header->sectionSize(column), header->height()).intersected(header->rect());
        if (!title || section.isEmpty()) continue;
        const QString id = table.objectName() + QStringLiteral(":header:%1").arg(column);
        const QPoint at = header->mapToGlobal(section.topLeft());
        WriteRect(out, id, at, section.size());
        out << ' ' << MapText(title->text()) << "\n";
        // The style works out the size from this option, so its own padding around a title is
        // counted. The bold metrics are set after initFrom, which would otherwise overwrite them
        // with the header's.
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = title->text();
        option.fontMetrics = QFontMetrics(bold);
        option.section = column;
        const QSize need = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
        WriteRect(out, id + QStringLiteral(":text"), at, need);
        out << "\n";
    }
}

// The cells a person could click now: those inside the table's visible area. A cell with a mark
// or a tooltip gives them on lines of their own: "<cell>:mark" with the icon's box and the mark's
// name, "<cell>:tip" with the cell's box and the tooltip.
void WriteCells(QTextStream& out, const QTableWidget& table) {
    const QRect visible = table.viewport()->rect();
    // Room on both sides of a cell's text: with a focus frame margin of 2 it is 2 * (2 + 1) = 6.
    const int margins = 2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
    WriteRect(out, table.objectName() + QStringLiteral(":visible"), table.viewport()->mapToGlobal(visible.topLeft()),
              visible.size());
    out << "\n";
    WriteHeader(out, table);
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem* item = table.item(row, column);
            // A position without an item gives an empty rectangle and is skipped, like a cell
            // scrolled out of view.
            const QRect cell = item ? table.visualItemRect(item).intersected(visible) : QRect();
            if (cell.isEmpty()) continue;
            const QString id = table.objectName() + QStringLiteral(":%1:%2").arg(row).arg(column);
            const QPoint at = table.viewport()->mapToGlobal(cell.topLeft());
            WriteRect(out, id, at, cell.size());
            out << ' ' << MapText(item->text()) << "\n";
            const QVariant font = item->data(Qt::FontRole);
            // An icon stands before the text and takes its room.
            const bool icon = !item->icon().isNull();
            // A table whose icon size was never set reports an invalid one; the style's small icon
            // size then stands in.
            const QSize iconSize = table.iconSize().isValid()
                                       ? table.iconSize()
                                       : QSize(table.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &table),
                                               table.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &table));
            // A cell with its own font is measured in that font, otherwise in the table's. With
            // margins of 6 and an icon 16 wide, the text's width grows by 6 + 16 + 6 = 28.
            WriteTextBox(out, id, at, font.isValid() ? font.value<QFont>() : table.font(), item->text(),
                         margins + (icon ? iconSize.width() + margins : 0));
            if (icon) {
                // The mark is centred in the visible part of the cell: an icon 16 high in a cell
                // 30 high starts (30 - 16) / 2 = 7 below its top. Its height is limited to the
                // cell's, so the offset is not negative.
                const int side = std::min(iconSize.height(), cell.height());
                WriteRect(out, id + QStringLiteral(":mark"), at + QPoint(margins / 2, (cell.height() - side) / 2),
                          QSize(std::min(iconSize.width(), cell.width()), side));
                out << ' ' << MapText(item->data(CDragListCtrl::kMarkRole).toString()) << "\n";
            }
            if (!item->toolTip().isEmpty()) {
                WriteRect(out, id + QStringLiteral(":tip"), at, cell.size());
                out << ' ' << MapText(item->toolTip()) << "\n";
            }
        }
}

}  // namespace

void ControlMapHook::Write(QWidget* shown) const {
    QFile file(file_);
    // Append keeps the maps of windows shown earlier. When the file cannot be opened, this window
    // is left out without a message.
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&file);
    out << "shown " << shown->objectName() << "\n";
    for (QWidget* control : shown->findChildren<QWidget*>()) {
        // The search goes through children at all depths. Visibility is asked relative to the
        // shown window, so a control hidden itself or inside a hidden parent is left out.
        if (!IsControlId(control->objectName()) || !control->isVisibleTo(shown)) continue;
        WriteRect(out, control->objectName(), control->mapToGlobal(QPoint(0, 0)), control->size());
        auto* label = qobject_cast<QLabel*>(control);
        if (label) out << ' ' << MapText(label->text());
        out << "\n";
        // Only a label on a single line has one width that can be compared with its box; a wrapped
        // or multi-line one gets no text box.
        if (label && !label->wordWrap() && !label->text().contains(QLatin1Char('\n')))
            WriteTextBox(out, control->objectName(), control->mapToGlobal(label->contentsRect().topLeft()),
                         label->font(), label->text(), 2 * label->margin());
        if (auto* table = qobject_cast<QTableWidget*>(control)) WriteCells(out, *table);
    }
}

bool ControlMapHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && IsMapped(watched)) {
        // Written once the window has its place on the screen.
        QWidget* shown = static_cast<QWidget*>(watched);
        // The window may be closed or destroyed within the 50 ms: the QPointer is then null or
        // isVisible false, and nothing is written. With the hook as context, the call is dropped
        // if the hook goes first.
        QTimer::singleShot(50, this, [this, shown = QPointer<QWidget>(shown)] {
            if (shown && shown->isVisible()) Write(shown);
        });
    }
    // The base class returns false, so the event still reaches the window.
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<ControlMapHook> InstallControlMapHook() {
    const char* file = std::getenv("QUILLBOX_CONTROL_MAP");
    if (!file || !*file || !qApp) return nullptr;
    auto hook = std::make_unique<ControlMapHook>(QString::fromLocal8Bit(file));
    // The application does not own the hook. Destroying it ends the filtering, so the caller must
    // hold the returned pointer for as long as windows are to be recorded.
    qApp->installEventFilter(hook.get());
    return hook;
}

}  // namespace quillbox
