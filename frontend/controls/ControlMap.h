#pragma once
// A hook for scripts that drive the real window: when QUILLBOX_CONTROL_MAP names a file, every
// time a page or dialog is shown its controls' ids and screen rectangles are appended to it, as
// "shown <id>" and then one "<control id> <x> <y> <width> <height>" line per visible control. A
// label's line goes on with its text, and a table's visible cells follow it as
// "<table id>:<row>:<column> <x> <y> <width> <height> <text>"; texts show line breaks as "\n".
// After a one-line label's line and each cell's, "<id>:text <x> <y> <width> <height>" gives the box
// its whole text needs there, margins included: wider than the control's box, it is cut or elided.
// Line edits are never written: one may hold a password. Without the variable nothing is
// installed; the hook changes nothing else.

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace quillbox {

class ControlMapHook : public QObject {
    Q_OBJECT
public:
    explicit ControlMapHook(QString file) : file_(std::move(file)) {}
    void Write(QWidget* shown) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString file_;
};

// Installs the hook on the application when the environment asks for it; null otherwise.
std::unique_ptr<ControlMapHook> InstallControlMapHook();

}  // namespace quillbox
