#pragma once
// CPageMain: the Home page. It shows the rows of its FileListModel in the file list, adds files
// from the Add dialog and from drops, removes and clears rows, switches the output kind, and
// turns typed ranges and passwords into the model's corrections. It owns the converter manager
// the model opens documents with. Convert and Open Folder are only announced (signals) to the
// main dialog. GUI thread only; the model may be changed by a run's worker meanwhile, and the
// page shows a row again when asked (MirrorRow).

#include "frontend/run/FileListModel.h"

#include <QRadioButton>
#include <QWidget>

#include <memory>

namespace quillbox {

class CDragListCtrl;
class CHyperLink;
class CMyButton;
class CMyConvBtn;
class CMyEdit;
class Dialogs;
class PdfConvMgr;

class CPageMain : public QWidget {
    Q_OBJECT
public:
    // The texts of the page that the language may replace (the list's own are in the model).
    struct Texts {
        QString emptyList = QStringLiteral("no file added!");
    };

    CPageMain(std::unique_ptr<PdfConvMgr> manager, Dialogs& dialogs, QWidget* parent = nullptr);
    ~CPageMain() override;

    FileListModel& Model() { return *model_; }
    PdfConvMgr& Manager() { return *manager_; }
    CDragListCtrl& List() { return *list_; }
    CMyConvBtn& ConvertButton() { return *convert_; }
    CHyperLink& ShareLink() { return *share_; }
    CHyperLink& LearnMoreLink() { return *learnMore_; }
    CMyEdit& TotalLabel() { return *total_; }
    CMyEdit& NewsLabel() { return *news_; }
    Texts& PageTexts() { return texts_; }

    // The output kind, as its radio shows it.
    void SelectKind(OutputKind kind);
    // A run disables the kind radios and Add, Remove, Clear and Open Folder.
    void SetRunControlsEnabled(bool enabled);
    // Shows the model's rows again: all of them, or one.
    void MirrorAll();
    void MirrorRow(int row);
    void SetColumnTitles(const QStringList& titles);
    // The statuses a run writes (the progress texts with their dots) besides the model's: the
    // Status column is made wide enough for all of them.
    void SetRunStatusTexts(const QStringList& texts);
    // Lays the columns out again for the statuses' current texts.
    void FitColumns();
    // Sizes and places the buttons under the list and the two links for their captions.
    void LayOutCaptions();
    void SetRangeChoices(const QStringList& choices);

    void AddFiles();  // the Add button
    void RemoveSelected();
    void ClearAll();
    void Convert();

signals:
    void ConvertRequested();
    void OpenFolderRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnFileDropped(const QString& path);
    void OnCellEdited(int row, int column);
    void OnKindToggled(OutputKind kind, bool checked);
    void ShowRow(int row, const FileRow& file);
    // The width that shows the column's title whole in bold.
    int TitleWidth(int column) const;

    QStringList runStatuses_;
    std::unique_ptr<PdfConvMgr> manager_;
    std::unique_ptr<FileListModel> model_;
    Dialogs& dialogs_;
    Texts texts_;
    CDragListCtrl* list_;
    QRadioButton* word_;
    QRadioButton* image_;
    QRadioButton* text_;
    QRadioButton* html_;
    CMyConvBtn* convert_;
    CMyButton* add_;
    CMyButton* remove_;
    CMyButton* clear_;
    CMyButton* openFolder_;
    CMyButton* spare_;
    CMyEdit* total_;
    CMyEdit* news_;
    CHyperLink* share_;
    CHyperLink* learnMore_;
};

}  // namespace quillbox
