// quillbox: the desktop program. It logs its start, shows the main dialog until it is closed and
// logs its end; it takes no command line of its own.
#include "frontend/controls/ControlMap.h"
#include "frontend/controls/Dialogs.h"
#include "frontend/dialog/PdfConvDlg.h"
#include "frontend/settings/LogFile.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const auto controlMap = quillbox::InstallControlMapHook();
    quillbox::LogFile::Instance().Write("program start");
    int status = 0;
    {
        quillbox::DesktopDialogs dialogs;
        quillbox::CPdfConvDlg dialog(dialogs);
        dialog.show();
        status = application.exec();
    }
    quillbox::LogFile::Instance().Write("program end");
    return status;
}
