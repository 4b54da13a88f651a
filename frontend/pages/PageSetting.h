#pragma once
// CPageSetting: the Setting page. It shows a UserSettings record in its controls and reads one
// back from them; the language choice, Default and Save are only announced (signals) to the main
// dialog, which reads and writes config.xml. GUI thread only.

#include "frontend/settings/UserSettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace quillbox {

class Dialogs;

class CPageSetting : public QWidget {
    Q_OBJECT
public:
    explicit CPageSetting(Dialogs& dialogs, QWidget* parent = nullptr);

    // Languages in file order; "Help translate" is added last.
    void SetLanguages(const QStringList& names, const QString& helpTranslate);
    int LanguageCount() const;  // with "Help translate"
    // Selects a language by its 0-based index without announcing it.
    void SelectLanguage(int index);
    int SelectedLanguage() const;

    // Shows a record as config.xml gave it.
    void Show(const UserSettings& settings);
    // Shows the defaults, the prefix box emptied.
    void ShowDefaults();
    // What Save writes: the controls' values.
    UserSettings Read() const;

    int SaveMode() const { return saveMode_; }
    QString CustomFolder() const { return folder_->text(); }
    void SelectSaveMode(int mode, const QString& folder);
    void SetBrowserTitle(const QString& title) { browserTitle_ = title; }

signals:
    void LanguageChanged(int index);  // combo index + 1
    void ResetRequested();
    void SaveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnSaveMode(int mode);

    Dialogs& dialogs_;
    QComboBox* language_;
    QButtonGroup* modes_;
    QButtonGroup* formats_;
    QButtonGroup* wordFormats_;
    QLineEdit* folder_;
    QPushButton* select_;
    QComboBox* resolution_;
    QComboBox* depth_;
    QLineEdit* prefix_;
    QString browserTitle_;
    int saveMode_ = 1;
    int wordFormat_ = 1;
};

}  // namespace quillbox
