#include "frontend/dialog/PdfConvDlg.h"

#include "frontend/controls/Dialogs.h"

namespace quillbox {

CPdfConvDlg::CPdfConvDlg(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("102"));
    setWindowTitle(QStringLiteral("Quillbox v1.1"));
    setFixedSize(772, 474);
}

CPdfConvDlg::~CPdfConvDlg() = default;

}  // namespace quillbox
