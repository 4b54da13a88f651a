#include "frontend/controls/ControlMap.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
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

}  // namespace

void ControlMapHook::Write(QWidget* shown) const {
    QFile file(file_);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&file);
    out << "shown " << shown->objectName() << "\n";
    for (QWidget* control : shown->findChildren<QWidget*>()) {
        if (!IsControlId(control->objectName()) || !control->isVisibleTo(shown)) continue;
        const QPoint at = control->mapToGlobal(QPoint(0, 0));
        out << control->objectName() << ' ' << at.x() << ' ' << at.y() << ' ' << control->width() << ' '
            << control->height() << "\n";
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
