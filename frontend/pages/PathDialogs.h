#pragma once
// The two small dialogs of a run: CPathSet asks once where converted files go; CPathOpen offers,
// after a run, to open the converted files or their folder, and tells how the run went. Their
// texts come from the language; both are shown through the Dialogs object. GUI thread only.

#include <QButtonGroup>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace quillbox {

class CMyEdit;
class Dialogs;
struct RunCounts;

class CPathSet : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString introduction = QStringLiteral(
            "Please select where you want to save the converted file(s) by default. You can change it in the "
            "\"Settings\" tab later.");
        QString sourcePath = QStringLiteral("Source path");
        QString desktop = QStringLiteral("Desktop");
        QString custom = QStringLiteral("Custom");
        QString select = QStringLiteral("Select");
        QString ok = QStringLiteral("OK");
        QString label;
        QString unusableFolder = QStringLiteral("Please choose a folder that can be created.");
    };

    explicit CPathSet(Dialogs& dialogs, QWidget* parent = nullptr);

    Texts& DialogTexts() { return texts_; }
    // Source path selected and the texts put in place; called before each showing.
    void Prepare();
    int Mode() const { return mode_; }
    const QString& Folder() const { return folder_; }
    void ChooseMode(int mode);
    void SetFolderText(const QString& text);
    // OK: closes unless the custom folder is empty or cannot be made.
    void Confirm();

private:
    Dialogs& dialogs_;
    Texts texts_;
    CMyEdit* introduction_;
    CMyEdit* label_;
    QButtonGroup* modes_;
    QLineEdit* box_;
    QPushButton* select_;
    QPushButton* ok_;
    int mode_ = 1;
    QString folder_;
};

class CPathOpen : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString completed = QStringLiteral("Conversion completed.");
        QString openFiles = QStringLiteral("Open converted Files");
        QString openFolder = QStringLiteral("Open output file path");
        QString ok = QStringLiteral("OK");
        QString cancel = QStringLiteral("Cancel");
    };
    using Action = std::function<void(int choice)>;

    explicit CPathOpen(QWidget* parent = nullptr);

    Texts& DialogTexts() { return texts_; }
    // The first choice selected, the texts put in place and the run's message shown.
    void Prepare(const QString& message);
    // What OK does with the choice (1 the files, 2 the folder).
    void SetAction(Action action) { action_ = std::move(action); }
    int Choice() const { return choice_; }
    void Choose(int choice);
    QString MessageText() const;
    void Confirm();

private:
    Texts texts_;
    CMyEdit* message_;
    QButtonGroup* choices_;
    QPushButton* ok_;
    QPushButton* cancel_;
    Action action_;
    int choice_ = 1;
};

// CPathOpen's message: the completed text when every listed row converted without a warning,
// else the counts, those converted with a warning apart from those converted whole.
QString RunSummaryText(const RunCounts& counts, int listed, const QString& completed);

}  // namespace quillbox
