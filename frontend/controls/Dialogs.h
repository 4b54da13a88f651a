#pragma once
// Dialogs: every modal dialog, message box and hand-over to the desktop that Quillbox's window
// makes goes through one object, so that the program shows real ones and tests answer them from a
// script without ever blocking. Controls and pages reach it through a pointer their owner sets.

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace quillbox {

class Dialogs {
public:
    enum class Icon { Information, Exclamation };

    virtual ~Dialogs() = default;
    // A modal message box with one OK button.
    virtual void Message(QWidget* parent, const QString& text, Icon icon) = 0;
    // A message box with OK and Cancel that leaves the window usable; `onOk` runs when OK is chosen.
    virtual void AskLater(QWidget* parent, const QString& text, std::function<void()> onOk) = 0;
    // The file-open dialog, several files at once; empty when cancelled.
    virtual QStringList ChooseFiles(QWidget* parent, const QString& filter) = 0;
    // The folder browser (folders only); empty when cancelled.
    virtual QString ChooseFolder(QWidget* parent, const QString& title) = 0;
    // Shows `dialog` modally; its result code.
    virtual int Run(QDialog& dialog) = 0;
    // Hands a file, folder or web address to the desktop's opener; above 32 when it was started.
    virtual int Open(const QString& target) = 0;
    virtual void Beep() = 0;
};

// The real ones.
class DesktopDialogs : public Dialogs {
public:
    void Message(QWidget* parent, const QString& text, Icon icon) override;
    void AskLater(QWidget* parent, const QString& text, std::function<void()> onOk) override;
    QStringList ChooseFiles(QWidget* parent, const QString& filter) override;
    QString ChooseFolder(QWidget* parent, const QString& title) override;
    int Run(QDialog& dialog) override;
    int Open(const QString& target) override;
    void Beep() override;
};

}  // namespace quillbox
