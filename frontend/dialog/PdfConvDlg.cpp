/*
 * Ties the Home and Setting pages to the settings, the language table and the conversion run. A
 * press of the convert button reaches OnConvert, which starts a run through StartRun or asks the
 * present one to stop. The run works on its own thread and reports through PostingSink, whose
 * queued calls change the widgets and end with FinishRun, where the thread is joined. Closing the
 * dialog and changing the list's texts are put off until then by flags. Settings travel through
 * the config file, which is read again before a run, so a change must be saved there to count.
 */
#include "frontend/dialog/PdfConvDlg.h"

#include "frontend/controls/Dialogs.h"
#include "frontend/controls/DragListCtrl.h"
#include "frontend/controls/DrawnControls.h"
#include "frontend/controls/Icons.h"
#include "frontend/converters/PdfConvMgr.h"
#include "frontend/pages/PageMain.h"
#include "frontend/pages/PageSetting.h"
#include "frontend/pages/PathDialogs.h"
#include "frontend/run/SettingsSnapshot.h"
#include "frontend/settings/ConvertedCounter.h"
#include "frontend/settings/LogFile.h"
#include "frontend/settings/SystemLanguageMap.h"
#include "frontend/settings/UserFiles.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "platform/http/FetchUrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace quillbox {

namespace {

// A plain function, so that it can be handed to both the converter manager and each run as their
// log callback.
void Log(const std::string& text) { LogFile::Instance().Write(text); }

QString Text(const LanguageTable& table, int language, int btnId) {
    return QString::fromStdString(table.Text(language, btnId));
}

}  // namespace

// Hands each effect of the worker's run to the dialog's thread, queued in the order made. It
// changes no widget itself.
class CPdfConvDlg::PostingSink : public RunSink {
public:
    explicit PostingSink(CPdfConvDlg* dialog) : dialog_(dialog) {}

    void ControlsEnabled(bool enabled) override {
        Post([enabled](CPdfConvDlg& d) { d.home_->SetRunControlsEnabled(enabled); });
    }
    void LinksCleared() override { Post([](CPdfConvDlg& d) { d.home_->MirrorAll(); }); }
    // The row is set before the timer starts, so that the first tick already writes to the right
    // cell.
    void StatusTimerStarted(int row) override {
        Post([row](CPdfConvDlg& d) {
            d.statusRow_ = row;
            d.home_->List().FollowRow(row);
            d.statusTimer_.start(d.options_.statusIntervalMs);
        });
    }
    void StatusTimerStopped() override { Post([](CPdfConvDlg& d) { d.statusTimer_.stop(); }); }
    // The text itself is not carried over: the row is copied from the model when the queued call
    // runs.
    void StatusText(int row, const std::string&) override { Post([row](CPdfConvDlg& d) { d.home_->MirrorRow(row); }); }
    // The target is captured by value, because the reference may be gone by the time the dialog's
    // thread gets to the call.
    void RowConverted(int row, const std::string&, const std::string& target) override {
        Post([row, target](CPdfConvDlg& d) {
            d.home_->MirrorRow(row);
            d.home_->List().SetCellLink(row, QString::fromStdString(target));
        });
    }
    void Counter(int total) override {
        Post([total](CPdfConvDlg& d) {
            d.counter_ = total;
            d.ShowConvertedCount();
        });
    }
    // The log line is written at once on the calling thread, while the tooltip waits its turn in
    // the dialog's queue. A row without an item in the status column gets no tooltip.
    void RowFinished(int row, RowOutcome outcome, const std::string& reason) override {
        // A warning was logged by the run and is shown by the row itself.
        if (reason.empty() || outcome == RowOutcome::Converted || outcome == RowOutcome::ConvertedWithWarning) return;
        std::optional<FileRow> file = dialog_->home_->Model().Row(row);
        Log((file ? file->path + ": " : std::string()) + reason);
        Post([row, reason](CPdfConvDlg& d) {
            if (QTableWidgetItem* status = d.home_->List().item(row, CDragListCtrl::kStatusColumn))
                status->setToolTip(QString::fromStdString(reason));
        });
    }
    void RunFinished(const RunCounts& counts) override {
        Post([counts](CPdfConvDlg& d) { d.FinishRun(counts); });
    }

private:
    // Takes a copy of the effect, since the caller has returned long before it runs. Qt drops
    // calls still queued for a receiver that is destroyed, so a late effect does not reach a dead
    // dialog.
    template <typename Effect>
    void Post(Effect effect) {
        CPdfConvDlg* dialog = dialog_;
        QMetaObject::invokeMethod(dialog, [dialog, effect] { effect(*dialog); }, Qt::QueuedConnection);
    }

    CPdfConvDlg* dialog_;
};

// Fills in the program's own places. The status interval, the news check and the empty fetcher
// keep the defaults of the struct.
CPdfConvDlg::Options CPdfConvDlg::Options::Program() {
    Options options;
    options.libraryFolder = platform::ExecutableDir();
    options.languageFile = LanguageFile();
    options.configFile = ConfigFile();
    options.profileFile = ProfileFile();
    options.updateFile = UpdateFile();
    options.webBase = WebBase();
    return options;
}

CPdfConvDlg::CPdfConvDlg(Dialogs& dialogs, QWidget* parent) : CPdfConvDlg(dialogs, Options::Program(), parent) {}

// The order matters: the language file and the config must be loaded before BuildControls, which
// lists the languages, and the controls must exist before any text is shown in them.
CPdfConvDlg::CPdfConvDlg(Dialogs& dialogs, Options options, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), options_(std::move(options)), sink_(std::make_unique<PostingSink>(this)) {
    setObjectName(QStringLiteral("102"));
    setWindowTitle(QStringLiteral("Quillbox v1.1"));
    setWindowIcon(QuillboxIcon(kProgramIcon));
    setFixedSize(772, 474);
    const int systemLanguage = MapSystemLanguage();
    // The defaults come first, so that settings_ is complete before the config file is applied to
    // it.
    settings_ = UserSettings::Defaults(systemLanguage);
    languages_.Load(options_.languageFile);
    settings_.LoadConfig(options_.configFile, systemLanguage);
    counter_ = ReadConvertedCount(options_.profileFile);
    BuildControls();
    // At start, so that the log tells at once whether Word conversions can work at all.
    home_->Manager().RegisterWordServer();
    // As a member the timer is destroyed before the QDialog base deletes its children, so having a
    // parent does not lead to a second deletion.
    statusTimer_.setParent(this);
    connect(&statusTimer_, &QTimer::timeout, this, &CPdfConvDlg::OnStatusTimer);

    ShowConvertedCount();
    ShowRunStatusTexts();
    ReloadSettings();
    // Languages count from 1 here and rows of the selection from 0: start language 3 selects row
    // 2. Without a usable start language the built-in English texts stay.
    const int start = languages_.StartLanguage(settings_.language);
    if (start > 0 && ApplyLanguage(start)) setting_->SelectLanguage(start - 1);
}

// Both threads are joined before any member goes, because the worker uses the pages, the run and
// the sink, and a std::thread destroyed while joinable ends the program. Stopping a run may take
// as long as its current file.
CPdfConvDlg::~CPdfConvDlg() {
    if (worker_.joinable()) {
        run_->RequestStop();
        worker_.join();
    }
    if (news_.joinable()) {
        platform::AbortFetches();
        news_.join();
    }
    WriteConvertedCount(options_.profileFile, counter_);
}

// The numeric object names are the keys by which ApplyLanguage finds the controls to translate. A
// renamed control keeps its old caption without any error.
void CPdfConvDlg::BuildControls() {
    tab_ = new CBaseTabCtrl(this);
    tab_->setObjectName(QStringLiteral("1000"));
    tab_->setGeometry(21, 21, 730, 430);
    tab_->layout()->setContentsMargins(1, 31, 1, 1);
    // The page receives the manager and owns it; the dialog reaches it through home_->Manager().
    home_ = new CPageMain(std::make_unique<PdfConvMgr>(options_.libraryFolder, Log), dialogs_);
    setting_ = new CPageSetting(dialogs_);
    tab_->AddPage(home_);
    tab_->AddPage(setting_);
    home_->SelectKind(OutputKind::Word);
    home_->SetRangeChoices(rangeChoices_);
    connect(home_, &CPageMain::ConvertRequested, this, &CPdfConvDlg::OnConvert);
    connect(home_, &CPageMain::OpenFolderRequested, this, &CPdfConvDlg::OpenOutputFolder);
    connect(setting_, &CPageSetting::LanguageChanged, this, &CPdfConvDlg::OnLanguageChanged);
    connect(setting_, &CPageSetting::ResetRequested, this, &CPdfConvDlg::ResetSettings);
    connect(setting_, &CPageSetting::SaveRequested, this, &CPdfConvDlg::SaveSettings);

    homeButton_ = new CMyButton(QStringLiteral("Home"), this);
    homeButton_->setObjectName(QStringLiteral("1031"));
    settingButton_ = new CMyButton(QStringLiteral("Setting"), this);
    settingButton_->setObjectName(QStringLiteral("1032"));
    for (CMyButton* button : {homeButton_, settingButton_}) button->SetTabStyle(true);
    connect(homeButton_, &QPushButton::clicked, this, &CPdfConvDlg::ShowHomePage);
    connect(settingButton_, &QPushButton::clicked, this, &CPdfConvDlg::ShowSettingPage);

    donate_ = new CLinkButton(QStringLiteral("Donate"), this);
    donate_->setObjectName(QStringLiteral("1020"));
    donate_->setGeometry(650, 451, 100, 20);
    const QString donatePage = QString::fromStdString(WebPage(options_.webBase, kDonatePage));
    // An empty address turns the button off, so a click has no empty page to open.
    donate_->setEnabled(!donatePage.isEmpty());
    connect(donate_, &QPushButton::clicked, this, [this, donatePage] { dialogs_.Open(donatePage); });

    QStringList names;
    for (const LanguageEntry& entry : languages_.Languages()) names << QString::fromStdString(entry.name);
    // The second argument is the extra entry that OnLanguageChanged treats as a request for the
    // help page and not as a language.
    setting_->SetLanguages(names, QStringLiteral("Help translate"));
    setting_->SelectLanguage(0);
    home_->ShareLink().SetUrl(QString::fromStdString(WebPage(options_.webBase, kSharePage)));
    home_->LearnMoreLink().SetUrl(QString::fromStdString(WebPage(options_.webBase, kHomePage)));

    pathSet_ = new CPathSet(dialogs_, this);
    pathOpen_ = new CPathOpen(this);
    // Comes last because it needs the tab frame and both tab buttons.
    ShowHomePage();
}

// The selected tab starts 2 pixels higher and is 2 taller, so both end at the same line: 18 + 33
// and 20 + 31 are both 51, just above the page area at 21 + 31 = 52.
void CPdfConvDlg::ShowHomePage() {
    settingButton_->SetSelectedLook(false);
    homeButton_->SetSelectedLook(true);
    homeButton_->setGeometry(21, 18, 98, 33);
    settingButton_->setGeometry(119, 20, 98, 31);
    homeButton_->raise();
    settingButton_->raise();
    tab_->ShowPage(0);
    update();
}

void CPdfConvDlg::ShowSettingPage() {
    homeButton_->SetSelectedLook(false);
    settingButton_->SetSelectedLook(true);
    settingButton_->setGeometry(119, 18, 98, 33);
    // Starts one pixel further right and is one narrower than when selected, so it still ends at
    // 119, where the Setting tab begins.
    homeButton_->setGeometry(22, 20, 97, 31);
    homeButton_->raise();
    settingButton_->raise();
    tab_->ShowPage(1);
    update();
    // The page shows what the config file holds each time it is opened, in place of what was last
    // left in its fields.
    ReloadSettings();
}

void CPdfConvDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(126, 126, 126));
    gradient.setColorAt(1, QColor(19, 19, 19));
    painter.fillRect(rect(), gradient);
}

// The number follows the label directly, so the label text must bring its own colon or space.
void CPdfConvDlg::ShowConvertedCount() { home_->TotalLabel().setText(totalLabel_ + QString::number(counter_)); }

// Reads the file again and shows the result on the Setting page. Callers that want the page's
// present values kept must call SaveSettings first.
void CPdfConvDlg::ReloadSettings() {
    settings_.LoadConfig(options_.configFile, MapSystemLanguage());
    setting_->Show(settings_);
}

// Takes the values from the Setting page, not from settings_, and makes settings_ match what was
// written.
void CPdfConvDlg::SaveSettings() {
    UserSettings values = setting_->Read();
    SaveConfig(options_.configFile, values);
    settings_ = values;
}

// Changes the page alone; the config file and settings_ stay as they are until SaveSettings.
void CPdfConvDlg::ResetSettings() { setting_->ShowDefaults(); }

// Returns false and changes nothing when the index is below 1 or the table cannot apply it.
// Otherwise it puts the table's texts into the controls and the stored strings, then passes them
// on to the list and the run's status texts.
bool CPdfConvDlg::ApplyLanguage(int index) {
    if (index < 1 || !languages_.CanApply(index)) return false;
    language_ = index;
    const LanguageTable& t = languages_;
    auto text = [&](int btnId) { return Text(t, index, btnId); };
    // The link type is tried first so that its own SetText is used. An id that is not found gives
    // a null control, which fails all three casts and is skipped.
    auto caption = [](QWidget* root, const char* id, const QString& value) {
        QWidget* control = root->findChild<QWidget*>(QString::fromLatin1(id));
        if (auto* link = qobject_cast<CHyperLink*>(control)) link->SetText(value);
        else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(value);
        else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(value);
    };
    struct Placed {
        int btnId;
        QWidget* root;
        const char* id;
    };
    // Ids repeat between roots: "1032" is the Setting tab button under the dialog and another
    // control under the Setting page. The root decides which is meant, and findChild prefers
    // direct children, so the dialog's own button is found before the page's control.
    const Placed placed[] = {
        {1, home_, "1007"},     {2, home_, "1008"},     {3, home_, "1009"},     {10, this, "1031"},
        {11, this, "1032"},     {13, home_, "1019"},    {14, home_, "1020"},    {15, home_, "1021"},
        {16, home_, "1022"},    {25, home_, "1043"},    {17, setting_, "1032"}, {18, setting_, "1033"},
        {19, setting_, "1034"}, {20, setting_, "1037"}, {21, setting_, "1035"}, {22, setting_, "1020"},
        {23, setting_, "1036"}, {26, setting_, "1038"}, {27, setting_, "1039"}, {28, setting_, "1040"},
        {29, setting_, "1047"}, {30, setting_, "1048"}, {31, setting_, "1049"}, {43, home_, "1052"},
        {44, home_, "1065"},
    };
    for (const Placed& entry : placed) caption(entry.root, entry.id, text(entry.btnId));
    home_->LayOutCaptions();

    QStringList titles;
    // Texts 5 to 9 are the five column titles, from left to right.
    for (int btnId = 5; btnId <= 9; ++btnId) titles << text(btnId);
    home_->SetColumnTitles(titles);
    setting_->SetBrowserTitle(text(32));
    converted_ = text(37);
    progress_ = text(38);
    totalLabel_ = text(42);
    ShowConvertedCount();
    home_->ConvertButton().SetCaptions(text(12), text(40), text(39));
    home_->ShareLink().SetUrl(QString::fromStdString(WebPage(options_.webBase, kSharePage)));
    home_->PageTexts().emptyList = text(24);
    emptyList_ = text(45);
    updateQuestion_ = text(46);
    CPathSet::Texts& pathSet = pathSet_->DialogTexts();
    pathSet.introduction = text(47);
    pathSet.label = text(18);
    pathSet.sourcePath = text(29);
    pathSet.desktop = text(30);
    pathSet.custom = text(31);
    pathSet.select = text(22);
    pathSet.ok = text(48);
    pathSet.unusableFolder = text(49);
    rangeChoices_ = {text(34), text(51)};
    home_->SetRangeChoices(rangeChoices_);
    error_ = text(52);
    CPathOpen::Texts& pathOpen = pathOpen_->DialogTexts();
    pathOpen.completed = text(50);
    pathOpen.openFiles = text(55);
    pathOpen.openFolder = text(56);
    pathOpen.ok = text(53);
    pathOpen.cancel = text(54);
    // Must follow the assignment of error_, which goes into the list's texts; ShowRunStatusTexts
    // likewise needs the new progress_.
    ApplyListTexts();
    ShowRunStatusTexts();
    update();
    return true;
}

// Until a language can be applied, the waiting text is the built-in English word.
void CPdfConvDlg::ShowRunStatusTexts() {
    const QString waiting = languages_.CanApply(language_) ? Text(languages_, language_, 39) : QStringLiteral("Waiting");
    home_->SetRunStatusTexts({progress_ + QStringLiteral("..."), waiting + QStringLiteral("...")});
}

void CPdfConvDlg::ApplyListTexts() {
    // The worker reads the list's texts: a run in progress gets them when it ends.
    if (Running()) {
        listTextsPending_ = true;
        return;
    }
    listTextsPending_ = false;
    // With no language chosen the model keeps the texts it was made with.
    if (language_ < 1) return;
    ListTexts texts;
    texts.needPassword = languages_.Text(language_, 33);
    texts.all = languages_.Text(language_, 34);
    texts.ready = languages_.Text(language_, 36);
    texts.placeholder = languages_.Text(language_, 41);
    texts.error = error_.toStdString();
    // The language table is not asked for this text, so the present one is carried over; SetTexts
    // would otherwise replace it with an empty string.
    texts.notApplicable = home_->Model().Texts().notApplicable;
    home_->Model().SetTexts(texts);
    // The status of the rows is worked out from the new texts first, then copied to the visible
    // list, and the columns are fitted to the result last.
    home_->Model().RefreshRowStatus();
    home_->MirrorAll();
    home_->FitColumns();
}

void CPdfConvDlg::OnLanguageChanged(int index) {
    if (index == setting_->LanguageCount()) {
        const std::string page = WebPage(options_.webBase, kTranslateHelpPage);
        if (!page.empty()) dialogs_.Open(QString::fromStdString(page));
        const int current = language_ > 0 ? language_ - 1 : 0;
        // Puts the selection back on the language in use: language 3 is row 2, and no language
        // gives row 0. It is queued so that the selection changes after the present signal has
        // been handled.
        QMetaObject::invokeMethod(this, [this, current] { setting_->SelectLanguage(current); }, Qt::QueuedConnection);
        return;
    }
    ApplyLanguage(index);
}

void CPdfConvDlg::OnConvert() {
    FileListModel& model = home_->Model();
    const bool hasFiles = !model.ShowsPlaceholder() && model.RowCount() > 0;
    // Asks for the folder only when a new run can follow: there must be files, and a press meant
    // as a stop must not bring up the dialog.
    if (settings_.askPath == 1 && hasFiles && !Running()) {
        pathSet_->Prepare();
        dialogs_.Run(*pathSet_);
        setting_->SelectSaveMode(pathSet_->Mode(), pathSet_->Folder());
        // StartRun reads the config file again, so the choice has to be saved now or the run would
        // not see it.
        SaveSettings();
    }
    if (home_->ConvertButton().StopLook()) {
        // Further presses while the stop is pending do nothing.
        if (stopping_ || !Running()) return;
        // The status timer builds its text from progress_, so the row being converted shows the
        // waiting word from the next tick on.
        if (languages_.CanApply(language_)) progress_ = Text(languages_, language_, 39);
        stopping_ = true;
        run_->RequestStop();
        home_->ConvertButton().SetWaitingLook(true);
        return;
    }
    StartRun();
}

void CPdfConvDlg::StartRun() {
    // Assigning to a std::thread that is still joinable ends the program. The join also makes sure
    // that nothing uses the old run_ when it is replaced below.
    if (worker_.joinable()) worker_.join();
    home_->ConvertButton().SetStopLook(true);
    if (languages_.CanApply(language_)) progress_ = Text(languages_, language_, 38);
    ReloadSettings();
    // The run gets its own copy of the settings, so changes made on the Setting page meanwhile do
    // not affect it.
    RunSettings snapshot = SnapshotSettings(settings_);
    run_ = std::make_unique<ConversionRun>(home_->Manager(), home_->Model(), *sink_, std::move(snapshot), Log);
    // Set before the thread starts, so Running() is true from the moment the worker exists.
    runEnded_ = false;
    // The worker gets a plain pointer to the run, which run_ keeps alive until after the next
    // join, and its own copy of the counter. New totals come back through the sink's Counter.
    worker_ = std::thread([run = run_.get(), counter = counter_]() mutable { run->Run(counter); });
}

// Reached through the sink's queue, so the effects posted earlier in the run have been applied by
// now.
void CPdfConvDlg::FinishRun(const RunCounts& counts) {
    if (worker_.joinable()) worker_.join();
    // Must come before ApplyListTexts and CloseAfterRun, which both depend on Running() being
    // false.
    runEnded_ = true;
    stopping_ = false;
    statusTimer_.stop();
    home_->ConvertButton().SetStopLook(false);
    home_->ConvertButton().SetWaitingLook(false);
    if (listTextsPending_) ApplyListTexts();
    // Emitted before the summary is shown, so listeners do not have to wait for the user to answer
    // it.
    emit RunEnded();
    if (CloseAfterRun()) return;
    const int listed = home_->Model().ShowsPlaceholder() ? 0 : home_->Model().RowCount();
    if (listed == 0) return;
    pathOpen_->Prepare(RunSummaryText(counts, listed, pathOpen_->DialogTexts().completed));
    // Choice 1 opens the converted files; any other choice that reaches the action opens the
    // folder.
    pathOpen_->SetAction([this](int choice) {
        if (choice == 1) OpenConvertedFiles();
        else OpenOutputFolder();
    });
    dialogs_.Run(*pathOpen_);
}

void CPdfConvDlg::OnStatusTimer() {
    // One step count for the whole program: it is not reset between rows or runs.
    static int step = 0;
    static const char* const kDots[] = {"", ".", "..", "..."};
    // No row has been started yet, so there is no cell to write to.
    if (statusRow_ < 0) return;
    // With progress_ "converting" the cell goes through "converting", "converting.",
    // "converting.." and "converting...", then starts over.
    home_->List().SetCellText(statusRow_, CDragListCtrl::kStatusColumn, progress_ + QString::fromLatin1(kDots[step]));
    step = (step + 1) % 4;
}

void CPdfConvDlg::OpenConvertedFiles() {
    // The namespace must be named, because the member function of the same name hides the free
    // one.
    quillbox::OpenConvertedFiles(home_->Model(), [this](const std::string& target) {
        return dialogs_.Open(QString::fromStdString(target));
    });
}

void CPdfConvDlg::OpenOutputFolder() {
    // The folder is worked out from the settings as saved now, which may differ from those the
    // last run used.
    ReloadSettings();
    quillbox::OpenOutputFolder(home_->Model(), SnapshotSettings(settings_), [this](const std::string& target) {
        return dialogs_.Open(QString::fromStdString(target));
    });
}

void CPdfConvDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again does not start a second check.
    if (!newsStarted_ && options_.checkNews) StartNews();
}

void CPdfConvDlg::StartNews() {
    newsStarted_ = true;
    QPointer<CPdfConvDlg> guarded(this);
    // The thread works on copies of the options and touches no member of the dialog. The result is
    // posted to the application object, which does not depend on the dialog being alive.
    news_ = std::thread([guarded, base = options_.webBase, file = options_.updateFile, fetch = options_.fetch] {
        const NewsResult result = NewsCheck(base, file, fetch).Run();
        // The pointer is read on the dialog's thread, where it can no longer be destroyed meanwhile.
        QMetaObject::invokeMethod(qApp, [guarded, result] {
            if (guarded) guarded->ShowNews(result);
        }, Qt::QueuedConnection);
    });
}

// The three parts are independent: a result may bring a headline, a link and an update question in
// any mix, and what it lacks leaves the controls as they were.
void CPdfConvDlg::ShowNews(const NewsResult& result) {
    if (!result.headline.empty()) home_->NewsLabel().setText(QString::fromStdString(result.headline));
    if (result.learnMoreSet) {
        home_->LearnMoreLink().SetText(QStringLiteral("Learn More"));
        home_->LayOutCaptions();
        home_->LearnMoreLink().SetUrl(QString::fromStdString(result.learnMoreTarget));
    }
    if (result.askUpdate && !result.downloadPage.empty()) {
        const QString page = QString::fromStdString(result.downloadPage);
        // The page is captured by value, as the result object may be gone when the answer comes.
        dialogs_.AskLater(this, updateQuestion_, [this, page] { dialogs_.Open(page); });
    }
}

// Calls QDialog::done directly, and close() then passes closeEvent because Running() is already
// false. The result true tells FinishRun to leave out the summary.
bool CPdfConvDlg::CloseAfterRun() {
    if (!closePending_) return false;
    closePending_ = false;
    QDialog::done(QDialog::Rejected);
    close();
    return true;
}

void CPdfConvDlg::closeEvent(QCloseEvent* event) {
    if (Running()) {
        // The worker uses the list, the converters and the log: end the current file first.
        closePending_ = true;
        // Also makes OnConvert ignore the convert button until the run has ended.
        stopping_ = true;
        run_->RequestStop();
        home_->ConvertButton().SetWaitingLook(true);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CPdfConvDlg::keyPressEvent(QKeyEvent* event) {
    // One stray Escape must not throw away a list of files (and their typed passwords).
    const FileListModel& model = home_->Model();
    // Escape with a modifier, or with an empty list, goes on to QDialog, which rejects the dialog
    // and so ends up in done().
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !model.ShowsPlaceholder() &&
        model.RowCount() > 0) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Accepting or rejecting a QDialog comes here without a close event, so a run has to be held off
// in this place as well as in closeEvent. FinishRun completes the closing later, with the result
// Rejected whatever was asked for.
void CPdfConvDlg::done(int result) {
    if (Running()) {
        closePending_ = true;
        stopping_ = true;
        run_->RequestStop();
        home_->ConvertButton().SetWaitingLook(true);
        return;
    }
    QDialog::done(result);
}

}  // namespace quillbox
