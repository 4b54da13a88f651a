/*
 * Puts real Qt windows and the desktop's opener behind the Dialogs interface. Message,
 * ChooseFiles, ChooseFolder and Run hold the caller until the user answers, while AskLater returns
 * at once and delivers its answer through a callback.
 */
#include "frontend/controls/Dialogs.h"

#include "platform/shell/Shell.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace quillbox {

void DesktopDialogs::Message(QWidget* parent, const QString& text, Icon icon) {
    QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::Information,
                    QStringLiteral("Quillbox"), text, QMessageBox::Ok, parent);
    box.exec();
}

void DesktopDialogs::AskLater(QWidget* parent, const QString& text, std::function<void()> onOk) {
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Quillbox"), text,
                                QMessageBox::Ok | QMessageBox::Cancel, parent);
    // The box must outlive this call, so it lives on the heap and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    // The box is also the connection's context: if its parent is destroyed first, the box and the
    // callback go with it and onOk does not run.
    QObject::connect(box, &QMessageBox::finished, box, [onOk = std::move(onOk)](int result) {
        if (result == QMessageBox::Ok && onOk) onOk();
    });
    box->show();
}

QStringList DesktopDialogs::ChooseFiles(QWidget* parent, const QString& filter) {
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString DesktopDialogs::ChooseFolder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

int DesktopDialogs::Run(QDialog& dialog) { return dialog.exec(); }

int DesktopDialogs::Open(const QString& target) { return platform::Shell::Open(target.toStdString()); }

void DesktopDialogs::Beep() { QApplication::beep(); }

}  // namespace quillbox
