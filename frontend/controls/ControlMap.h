#pragma once
// A hook for scripts that drive the real window: when QUILLBOX_CONTROL_MAP names a file, every
// time a page or dialog is shown its controls' ids and screen rectangles are appended to it, as
// "shown <id>" and then one "<control id> <x> <y> <width> <height>" line per visible control. A
// label's line goes on with its text, and a table's visible cells follow it as
// "<table id>:<row>:<column> <x> <y> <width> <height> <text>"; texts show line breaks as "\n".
// After a one-line label's line and each cell's, "<id>:text <x> <y> <width> <height>" gives the box
// its whole text needs there, margins (and a cell's icon) included: wider than the control's box,
// it is cut or elided. A cell with an icon adds "<cell>:mark <x> <y> <width> <height> <name>", one
// with a tooltip "<cell>:tip <x> <y> <width> <height> <tooltip>". A table gives first its visible
// area, "<table id>:visible <x> <y> <width> <height>", and its header's sections,
// "<table id>:header:<column> <x> <y> <width> <height> <title>", each followed by its ":text" line
// with the box the title needs in bold (the titles of a selection's columns are bold).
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
