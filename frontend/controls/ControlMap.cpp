#include "frontend/controls/ControlMap.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace quillbox {

namespace {

// The main dialog, the two pages and the two small dialogs.
bool IsMapped(const QObject* object) {
    static const QStringList kIds = {"102", "103", "108", "158", "159"};
    return object->isWidgetType() && kIds.contains(object->objectName());
}

bool IsControlId(const QString& name) {
    bool number = false;
    name.toInt(&number);
    return number;
}

QString MapText(QString text) {
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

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

// The cells a person could click now: those inside the table's visible area.
void WriteCells(QTextStream& out, const QTableWidget& table) {
    const QRect visible = table.viewport()->rect();
    const int margins = 2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem* item = table.item(row, column);
            const QRect cell = item ? table.visualItemRect(item).intersected(visible) : QRect();
            if (cell.isEmpty()) continue;
            const QString id = table.objectName() + QStringLiteral(":%1:%2").arg(row).arg(column);
            const QPoint at = table.viewport()->mapToGlobal(cell.topLeft());
            WriteRect(out, id, at, cell.size());
            out << ' ' << MapText(item->text()) << "\n";
            const QVariant font = item->data(Qt::FontRole);
            WriteTextBox(out, id, at, font.isValid() ? font.value<QFont>() : table.font(), item->text(), margins);
        }
}

}  // namespace

void ControlMapHook::Write(QWidget* shown) const {
    QFile file(file_);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&file);
    out << "shown " << shown->objectName() << "\n";
    for (QWidget* control : shown->findChildren<QWidget*>()) {
        if (!IsControlId(control->objectName()) || !control->isVisibleTo(shown)) continue;
        WriteRect(out, control->objectName(), control->mapToGlobal(QPoint(0, 0)), control->size());
        auto* label = qobject_cast<QLabel*>(control);
        if (label) out << ' ' << MapText(label->text());
        out << "\n";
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
        QTimer::singleShot(50, this, [this, shown = QPointer<QWidget>(shown)] {
            if (shown && shown->isVisible()) Write(shown);
        });
    }
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<ControlMapHook> InstallControlMapHook() {
    const char* file = std::getenv("QUILLBOX_CONTROL_MAP");
    if (!file || !*file || !qApp) return nullptr;
    auto hook = std::make_unique<ControlMapHook>(QString::fromLocal8Bit(file));
    qApp->installEventFilter(hook.get());
    return hook;
}

}  // namespace quillbox
