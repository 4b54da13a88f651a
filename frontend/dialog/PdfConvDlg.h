#pragma once
// CPdfConvDlg: Quillbox's main dialog. It owns the tab frame with the Home and Setting pages, the
// tab buttons, the language table, the settings and the two small dialogs, answers the pages'
// requests and runs conversions: a run is the core's ConversionRun on one worker std::thread,
// whose visible effects are posted to this dialog's thread in the order the worker makes them.
// Escape closes it only while the list holds no file. Closing during a run stops it after the current file and closes when it has ended; the news
// thread is aborted and joined at destruction. Modal dialogs and message boxes go through the
// Dialogs object. GUI thread only, except where said.

#include "frontend/news/NewsCheck.h"
#include "frontend/run/ConversionRun.h"
#include "frontend/settings/LanguageTable.h"
#include "frontend/settings/UserSettings.h"

#include <QDialog>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <thread>

namespace quillbox {

class CBaseTabCtrl;
class CLinkButton;
class CMyButton;
class CPageMain;
class CPageSetting;
class CPathOpen;
class CPathSet;
class Dialogs;

class CPdfConvDlg : public QDialog {
    Q_OBJECT
public:
    // Where the dialog finds its libraries and files; the defaults are the program's.
    struct Options {
        std::filesystem::path libraryFolder;
        std::filesystem::path languageFile;
        std::filesystem::path configFile;
        std::filesystem::path profileFile;
        std::filesystem::path updateFile;
        std::string webBase;
        int statusIntervalMs = 400;
        bool checkNews = true;
        NewsCheck::Fetcher fetch;  // empty: the network
        static Options Program();
    };

    CPdfConvDlg(Dialogs& dialogs, Options options, QWidget* parent = nullptr);
    explicit CPdfConvDlg(Dialogs& dialogs, QWidget* parent = nullptr);
    ~CPdfConvDlg() override;

    CPageMain& Home() { return *home_; }
    CPageSetting& Setting() { return *setting_; }
    CPathSet& PathSet() { return *pathSet_; }
    CPathOpen& PathOpen() { return *pathOpen_; }
    const LanguageTable& Languages() const { return languages_; }
    const UserSettings& Settings() const { return settings_; }

    bool ApplyLanguage(int index);
    int CurrentLanguage() const { return language_; }
    void OnLanguageChanged(int index);
    void ReloadSettings();
    void SaveSettings();
    void ResetSettings();
    void ShowHomePage();
    void ShowSettingPage();

    // Starts a run, or asks the running one to stop.
    void OnConvert();
    bool Running() const { return worker_.joinable() && !runEnded_; }
    void OpenConvertedFiles();
    void OpenOutputFolder();
    int Counter() const { return counter_; }
    QString ProgressText() const { return progress_; }
    // The news check's result shown (on the GUI thread).
    void ShowNews(const NewsResult& result);

signals:
    void RunEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    void done(int result) override;

private:
    class PostingSink;
    void BuildControls();
    void ShowConvertedCount();
    void OnStatusTimer();
    void StartRun();
    void FinishRun(const RunCounts& counts);
    void StartNews();
    void ApplyListTexts();
    void ShowRunStatusTexts();
    bool CloseAfterRun();

    Dialogs& dialogs_;
    Options options_;
    LanguageTable languages_;
    UserSettings settings_;
    CBaseTabCtrl* tab_ = nullptr;
    CPageMain* home_ = nullptr;
    CPageSetting* setting_ = nullptr;
    CMyButton* homeButton_ = nullptr;
    CMyButton* settingButton_ = nullptr;
    CLinkButton* donate_ = nullptr;
    CPathSet* pathSet_ = nullptr;
    CPathOpen* pathOpen_ = nullptr;
    QTimer statusTimer_;
    int statusRow_ = -1;
    int language_ = 0;
    int counter_ = 0;

    // Display texts the language may replace.
    QString error_ = QStringLiteral("Error");
    QString progress_ = QStringLiteral("converting");
    QString totalLabel_ = QStringLiteral("Total files you have converted with Quillbox:");
    QString emptyList_ = QStringLiteral("no file added!");
    QString updateQuestion_ = QStringLiteral("new version,goto website?");
    QString converted_ = QStringLiteral("converted");
    QStringList rangeChoices_{QStringLiteral("All"), QStringLiteral("e.g 1-4")};

    std::unique_ptr<PostingSink> sink_;
    std::unique_ptr<ConversionRun> run_;
    std::thread worker_;
    bool runEnded_ = true;
    bool stopping_ = false;
    bool closePending_ = false;
    bool listTextsPending_ = false;
    std::thread news_;
    bool newsStarted_ = false;
};

}  // namespace quillbox
