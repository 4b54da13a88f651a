/*
 * Builds the Home page and keeps its table in step with the file list model. Adding, dropping,
 * removing, clearing, editing a cell or choosing an output kind changes model_ first; then
 * MirrorAll, or MirrorRow after a cell edit, copies the model's rows back into the table. Convert
 * does no conversion itself but emits ConvertRequested. Positions are fixed numbers, except that
 * FitColumns and LayOutCaptions measure texts and must run again when titles, statuses or captions
 * change.
 */
#include "frontend/pages/PageMain.h"

#include "frontend/controls/Dialogs.h"
#include "frontend/controls/DragListCtrl.h"
#include "frontend/controls/DrawnControls.h"
#include "frontend/controls/Icons.h"
#include "frontend/converters/PdfConvMgr.h"
#include "frontend/settings/LogFile.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

namespace quillbox {

namespace {

constexpr int kRangeColumn = 3;
constexpr int kStatusColumn = 4;
// The columns' widths as first laid out; the Status column may take more (FitColumns).
constexpr int kColumnWidths[] = {160, 65, 90, 100, 90};
// File Name gives up width to the Status column down to this.
constexpr int kNarrowestName = 100;

// Names and places a new widget and returns it with its own type, so creating and storing it fit
// in one expression. Ownership stays with the parent given to the widget's constructor.
template <typename Widget>
Widget* Place(Widget* widget, const char* id, int x, int y, int width, int height) {
    widget->setObjectName(QString::fromLatin1(id));
    widget->setGeometry(x, y, width, height);
    return widget;
}

void Log(const std::string& text) { LogFile::Instance().Write(text); }

}  // namespace

// model_ is built from *manager_, so manager_ has to be declared, and thereby initialised, before
// it; the model is then also destroyed first.
CPageMain::CPageMain(std::unique_ptr<PdfConvMgr> manager, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      manager_(std::move(manager)),
      model_(std::make_unique<FileListModel>(*manager_, Log)),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("103"));
    // A child widget doesn't paint its palette's window colour unless this is set.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(colours);

    list_ = Place(new CDragListCtrl(this), "1016", 25, 40, 530, 230);
    list_->SetDialogs(&dialogs_);
    list_->SetLog(Log);
    list_->setColumnCount(5);
    for (int column = 0; column < 5; ++column) list_->setColumnWidth(column, kColumnWidths[column]);
    // This already calls FitColumns, so the list and model_ must exist by now.
    SetColumnTitles({"File Name", "Size", "Tatal Pages", "Selected Pages", "Status"});
    list_->SetColumnEditor(CDragListCtrl::kComboBox, {"All", "e.g 1-4"}, kRangeColumn);
    list_->SetColumnEditor(CDragListCtrl::kEditBox, {}, kStatusColumn);
    connect(list_, &CDragListCtrl::FileDropped, this, &CPageMain::OnFileDropped);
    connect(list_, &CDragListCtrl::CellEdited, this, &CPageMain::OnCellEdited);
    // The table's links are rebuilt by each MirrorAll, so the model has to remember which were
    // opened.
    connect(list_, &CDragListCtrl::LinkOpened, this, [this](int row) { model_->MarkVisited(row); });

    Place(new CMyEdit(QStringLiteral("Output Format:"), this), "1043", 575, 40, 140, 20);
    struct KindRadio {
        QRadioButton** radio;
        const char* id;
        const char* label;
        const char* name;
        int icon;
        OutputKind kind;
    };
    // Each entry points at the member that receives its radio button, so one loop can create all
    // four. They stand 36 pixels apart from 70 to 178, and the last ends at 202, above the convert
    // button at 220.
    const KindRadio radios[] = {{&word_, "1002", "1019", "Word", kWordKindIcon, OutputKind::Word},
                                {&image_, "1003", "1020", "Image", kImageKindIcon, OutputKind::Image},
                                {&text_, "1005", "1021", "Text", kTextKindIcon, OutputKind::Text},
                                {&html_, "1004", "1022", "HTML", kHtmlKindIcon, OutputKind::Html}};
    int y = 70;
    for (const KindRadio& entry : radios) {
        // The kind's icon stands between the radio's mark and its label.
        *entry.radio = Place(new QRadioButton(this), entry.id, 580, y, 46, 24);
        (*entry.radio)->setIcon(QuillboxIcon(entry.icon));
        (*entry.radio)->setIconSize(QSize(20, 20));
        Place(new CMyEdit(QString::fromLatin1(entry.name), this), entry.label, 630, y, 85, 24);
        // The lambda outlives this table, so it captures a copy of the kind and not the loop's
        // reference.
        const OutputKind kind = entry.kind;
        connect(*entry.radio, &QRadioButton::toggled, this, [this, kind](bool on) { OnKindToggled(kind, on); });
        y += 36;
    }

    convert_ = Place(new CMyConvBtn(this), "1006", 575, 220, 140, 50);
    convert_->SetCaptions(QStringLiteral("Converter"), QStringLiteral("Stop"), QStringLiteral("Waiting"));
    connect(convert_, &QPushButton::clicked, this, &CPageMain::Convert);

    add_ = Place(new CMyButton(QStringLiteral("Add"), this), "1007", 25, 279, 100, 22);
    remove_ = Place(new CMyButton(QStringLiteral("Remove"), this), "1008", 125, 279, 100, 22);
    clear_ = Place(new CMyButton(QStringLiteral("Clear"), this), "1009", 225, 279, 100, 22);
    openFolder_ = Place(new CMyButton(QStringLiteral("Open Folder"), this), "1010", 325, 279, 100, 22);
    openFolder_->SetHoverEffect(false);
    spare_ = Place(new CMyButton(QString(), this), "1011", 425, 279, 108, 22);
    spare_->SetHoverEffect(false);
    spare_->SetCaptionShown(false);
    add_->setIcon(QuillboxIcon(kAddIcon));
    remove_->setIcon(QuillboxIcon(kRemoveIcon));
    clear_->setIcon(QuillboxIcon(kClearIcon));
    connect(add_, &QPushButton::clicked, this, &CPageMain::AddFiles);
    connect(remove_, &QPushButton::clicked, this, &CPageMain::RemoveSelected);
    connect(clear_, &QPushButton::clicked, this, &CPageMain::ClearAll);
    connect(openFolder_, &QPushButton::clicked, this, &CPageMain::OpenFolderRequested);

    total_ = Place(new CMyEdit(QString(), this), "1048", 25, 315, 530, 20);
    news_ = Place(new CMyEdit(QString(), this), "1049", 25, 340, 530, 20);
    auto* userCentre = Place(new CMyEdit(QStringLiteral("User center"), this), "1052", 575, 315, 140, 20);
    QFont bold = userCentre->font();
    bold.setBold(true);
    userCentre->setFont(bold);
    share_ = Place(new CHyperLink(QStringLiteral("Share it"), this), "1065", 575, 340, 60, 20);
    learnMore_ = Place(new CHyperLink(QStringLiteral("Learn More"), this), "1066", 640, 340, 80, 20);
    const QColor linkColour(53, 127, 221);
    const QColor hover = palette().color(QPalette::Highlight);
    for (CHyperLink* link : {share_, learnMore_}) {
        link->SetDialogs(&dialogs_);
        link->SetColours(linkColour, linkColour, hover);
    }
    // Comes last because LayOutCaptions uses the buttons and both links, which must all exist.
    MirrorAll();
    FitColumns();
    LayOutCaptions();
}

// Defaulted here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
CPageMain::~CPageMain() = default;

// Can be called again at any time: each position is worked out from fixed starting points and the
// present captions, not from where the widgets stand now.
void CPageMain::LayOutCaptions() {
    // The buttons under the list stand in one row, each at least as wide as its caption needs;
    // the spare button at the end gives up the width they take.
    constexpr int kRowRight = 533;
    int x = 25;
    for (CMyButton* button : {add_, remove_, clear_, openFolder_}) {
        const int width = std::max(100, button->CaptionWidth());
        button->setGeometry(x, 279, width, 22);
        x += width;
    }
    // With four buttons of 100 the row reaches 425 and the spare button gets 108. If one caption
    // needs 130, x is 455 and 78 are left. The width stops at 0 when the others pass 533.
    spare_->setGeometry(x, 279, std::max(0, kRowRight - x), 22);

    // The links size themselves to their texts; "Learn More" follows "Share it", on the next line
    // when the page has no room for it beside.
    share_->move(575, 340);
    share_->ResizeToText();
    // right() is the last pixel inside, so 1 is added before the gap of 10. A "Share it" 60 wide
    // ends at 634 and puts "Learn More" at 645; one 50 wide would give 635, so 640 applies.
    learnMore_->move(std::max(640, share_->geometry().right() + 1 + 10), 340);
    learnMore_->ResizeToText();
    // The link has to be sized before this test, since its right edge depends on its text. The
    // last 8 pixels of the page stay free.
    if (learnMore_->geometry().right() >= width() - 8) {
        learnMore_->move(575, share_->geometry().bottom() + 1 + 2);
        learnMore_->ResizeToText();
    }
}

bool CPageMain::event(QEvent* event) {
    // A child's new caption asks its parent for a new layout.
    if (event->type() == QEvent::LayoutRequest) LayOutCaptions();
    return QWidget::event(event);
}

void CPageMain::showEvent(QShowEvent* event) {
    // In the constructor the page need not have its final width yet, and the place of "Learn More"
    // depends on it.
    LayOutCaptions();
    QWidget::showEvent(event);
}

// These texts are not among the model's own, so they are kept here for each later FitColumns.
void CPageMain::SetRunStatusTexts(const QStringList& texts) {
    runStatuses_ = texts;
    FitColumns();
}

// Works out the Status column's need first, gives the three middle columns their widths, and lets
// File Name absorb the difference.
void CPageMain::FitColumns() {
    // Every status the list can show must fit whole: "Need Password" is the one a user must act on.
    const ListTexts& texts = model_->Texts();
    QStringList statuses = runStatuses_;
    for (const std::string* text : {&texts.needPassword, &texts.ready, &texts.notApplicable, &texts.error})
        statuses << QString::fromStdString(*text);
    const QFontMetrics metrics(list_->font());
    // The style's text margin on both sides of a cell, plus two pixels.
    const int margin = 2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1) + 2;
    int needed = std::max(kColumnWidths[kStatusColumn], TitleWidth(kStatusColumn));
    for (const QString& status : statuses) needed = std::max(needed, metrics.horizontalAdvance(status) + margin);

    // The room inside the frame, less a vertical scroll bar, which a longer list brings.
    const int room = list_->width() - 2 * list_->frameWidth() -
                     list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_->verticalScrollBar());
    int middle = 0;
    for (int column = 1; column < kStatusColumn; ++column) {
        const int width = std::max(kColumnWidths[column], TitleWidth(column));
        list_->setColumnWidth(column, width);
        middle += width;
    }
    // Where titles fit, with a room of 512 and 255 for the middle columns: a Status need of 90
    // leaves 167, so the name gets 160 and Status grows to 97. A need of 130 gives the name 127. A
    // need of 180 holds the name at 100 and Status still gets 180, so the columns together exceed
    // the room. The lower bound can't pass the upper one, as clamp requires.
    const int name = std::clamp(room - middle - needed, std::max(kNarrowestName, TitleWidth(0)),
                                std::max(kColumnWidths[0], TitleWidth(0)));
    list_->setColumnWidth(0, name);
    list_->setColumnWidth(kStatusColumn, std::max(needed, room - middle - name));
}

// Asks the style for the size of a header section, so its padding is counted along with the text.
// A column without a title gives 0.
int CPageMain::TitleWidth(int column) const {
    const QTableWidgetItem* title = list_->horizontalHeaderItem(column);
    if (!title) return 0;
    // A selected row turns the titles bold: each column holds its title whole in bold.
    const QHeaderView* header = list_->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    QStyleOptionHeader option;
    // initFrom also fills in the header's normal font metrics, so the bold ones have to be
    // assigned after it.
    option.initFrom(header);
    option.text = title->text();
    option.fontMetrics = QFontMetrics(bold);
    option.section = column;
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

void CPageMain::SetColumnTitles(const QStringList& titles) {
    list_->setHorizontalHeaderLabels(titles);
    FitColumns();
}

void CPageMain::SetRangeChoices(const QStringList& choices) {
    list_->SetColumnEditor(CDragListCtrl::kComboBox, choices, kRangeColumn);
}

// Checking the radio emits toggled, and OnKindToggled does the rest. Choosing the kind that is
// already checked emits nothing, and a kind without a radio is ignored.
void CPageMain::SelectKind(OutputKind kind) {
    QRadioButton* radio = kind == OutputKind::Word    ? word_
                          : kind == OutputKind::Image ? image_
                          : kind == OutputKind::Text  ? text_
                          : kind == OutputKind::Html  ? html_
                                                      : nullptr;
    if (radio) radio->setChecked(true);
}

void CPageMain::OnKindToggled(OutputKind kind, bool checked) {
    // A switch between radios fires toggled for the one going off as well; only the one going on
    // may set the model.
    if (!checked) return;
    model_->SetOutputKind(kind);
    MirrorAll();
}

// The convert button is left out on purpose: it also carries the "Stop" caption and must stay
// clickable during a run.
void CPageMain::SetRunControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{word_, image_, text_, html_, add_, remove_, clear_,
                                                            openFolder_})
        control->setEnabled(enabled);
}

// Writes all that the model says about one file into a table row, apart from its link, which
// MirrorAll sets.
void CPageMain::ShowRow(int row, const FileRow& file) {
    const QString texts[] = {QString::fromStdString(file.name), QString::fromStdString(file.sizeText),
                             QString::fromStdString(file.pageCount), QString::fromStdString(file.range),
                             QString::fromStdString(file.status)};
    for (int column = 0; column < 5; ++column) list_->SetCellText(row, column, texts[column]);
    // The tool tip is cleared for a readable file, or the row would keep the reason of a file
    // shown there earlier.
    if (QTableWidgetItem* status = list_->item(row, kStatusColumn))
        status->setToolTip(file.unreadable ? QString::fromStdString(file.unreadableReason) : QString());
    list_->SetCellWarning(row, QString::fromStdString(file.warning));
    // Both cells are locked first and then opened by the file's flags, so no permission is left
    // over from the row's previous content.
    list_->DisableCellEdit(row, kRangeColumn);
    list_->DisableCellEdit(row, kStatusColumn);
    if (file.rangeEditable) list_->EnableCellEdit(row, kRangeColumn);
    if (file.statusEditable) list_->EnableCellEdit(row, kStatusColumn);
}

// Rebuilds the whole table from the model, so it suits changes that add, remove or reorder rows.
// Links go first and are set anew below, because they are kept by row.
void CPageMain::MirrorAll() {
    list_->ClearLinks();
    // The placeholder takes a real table row that stands for no file, so handlers that use row
    // numbers, such as RemoveSelected, ask the model about it first.
    if (model_->ShowsPlaceholder()) {
        list_->ClearCellEdits();
        list_->setRowCount(1);
        list_->SetCellText(0, 0, QString::fromStdString(model_->Texts().placeholder));
        for (int column = 1; column < 5; ++column) list_->SetCellText(0, column, QString());
        list_->SetCellWarning(0, QString());
        return;
    }
    const std::vector<FileRow> rows = model_->Rows();
    // Marks of rows that are gone must not pass to rows that come later.
    for (int row = list_->rowCount() - 1; row >= static_cast<int>(rows.size()); --row) list_->DisableCellEdit(row, -1);
    list_->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        ShowRow(row, rows[row]);
        // The visited mark is set after the link it belongs to.
        if (!rows[row].linkTarget.empty()) {
            list_->SetCellLink(row, QString::fromStdString(rows[row].linkTarget));
            if (rows[row].visited) list_->MarkVisited(row);
        }
    }
}

// Refreshes one row and leaves links and other rows alone. A row unknown to the model or beyond
// the table is skipped.
void CPageMain::MirrorRow(int row) {
    const std::optional<FileRow> file = model_->Row(row);
    if (!file || row >= list_->rowCount()) return;
    ShowRow(row, *file);
}

void CPageMain::AddFiles() {
    const QStringList chosen = dialogs_.ChooseFiles(this, QStringLiteral("pdf file(*.pdf)"));
    std::vector<std::string> paths;
    for (const QString& path : chosen) paths.push_back(path.toStdString());
    if (model_->AddChosen(paths) > 0) MirrorAll();
}

void CPageMain::OnFileDropped(const QString& path) {
    if (model_->AddDropped(path.toStdString())) MirrorAll();
}

// Removes one file per click, the first of the selected rows. The final MirrorAll also brings the
// placeholder back if the model now shows it.
void CPageMain::RemoveSelected() {
    if (model_->ShowsPlaceholder() || model_->RowCount() == 0) return;
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    const int row = selected.first().row();
    // Edit marks and links must go while the number still means this file; after removeRow it
    // belongs to the next one.
    list_->DisableCellEdit(row, -1);
    list_->RemoveRowLinks(row);
    model_->Remove(row);
    list_->removeRow(row);
    MirrorAll();
}

void CPageMain::ClearAll() {
    model_->Clear();
    MirrorAll();
}

// The same signal goes out whatever the button's caption says, so its receiver has to tell a start
// from a stop.
void CPageMain::Convert() {
    if (model_->ShowsPlaceholder() || model_->RowCount() == 0)
        dialogs_.Message(this, texts_.emptyList, Dialogs::Icon::Information);
    emit ConvertRequested();
}

// Hands the typed text to the model and then overwrites the cell with the model's answer. A
// password typed into the Status cell is thus replaced by the file's status and doesn't stay
// visible.
void CPageMain::OnCellEdited(int row, int column) {
    const std::string typed = list_->CellText(row, column).toStdString();
    if (column == kRangeColumn) model_->EditRange(row, typed);
    else if (column == kStatusColumn) model_->EditPassword(row, typed);
    else return;
    MirrorRow(row);
}

void CPageMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The strips come first so that the frame is drawn over them.
    DrawPageStrips(painter, rect(), 12, 11);
    // The Home tab button sits over the first 97 pixels of the top edge.
    DrawPageFrame(painter, rect(), 0, 97);
}

}  // namespace quillbox
