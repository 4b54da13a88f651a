#pragma once
// CPdfConvDlg: Quillbox's main dialog. It owns the tab frame with the Home and Setting pages, the
// tab buttons, the language table and the settings; it answers the pages' requests. Modal
// dialogs and message boxes go through the Dialogs object it is given. GUI thread only.

#include <QDialog>

namespace quillbox {

class Dialogs;

class CPdfConvDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPdfConvDlg(Dialogs& dialogs, QWidget* parent = nullptr);
    ~CPdfConvDlg() override;

private:
    Dialogs& dialogs_;
};

}  // namespace quillbox
