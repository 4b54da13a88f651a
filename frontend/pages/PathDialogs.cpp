/*
 * Runs the two dialogs around a conversion and words its result. Each constructor creates its
 * controls first and ends with Prepare, which copies the current texts into them and goes back to
 * the first choice; a text changed through DialogTexts appears at the next Prepare. Clicks go
 * through ChooseMode or Choose, which keep the member and the checked radio in step, and OK goes
 * through Confirm. CPathSet checks a custom folder before it closes, while CPathOpen hands the
 * choice to its action. RunSummaryText turns a run's counts into a message and touches no dialog.
 */
#include "frontend/pages/PathDialogs.h"

#include "frontend/controls/Dialogs.h"
#include "frontend/controls/DrawnControls.h"
#include "frontend/run/ConversionRun.h"
#include "platform/xdg/UserDirs.h"

#include <QApplication>
#include <QRadioButton>
#include <QStyle>

#include <filesystem>

namespace quillbox {

namespace {

// Hands the widget back with its own type so that creation and placing can be nested in addButton
// calls. The widget's parent remains its owner.
template <typename Widget>
Widget* PlaceOnDialog(Widget* widget, const char* id, int x, int y, int width, int height) {
    widget->setObjectName(QString::fromLatin1(id));
    widget->setGeometry(x, y, width, height);
    return widget;
}

// Both steps belong together: the Window role holds the colour, and the automatic fill makes the
// widget paint it.
void Paint(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
}

}  // namespace

CPathSet::CPathSet(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("158"));
    setWindowTitle(QStringLiteral("Quillbox"));
    setFixedSize(420, 230);
    Paint(this, QColor(240, 240, 240));
    introduction_ = PlaceOnDialog(new CMyEdit(QString(), this), "1061", 15, 10, 390, 50);
    introduction_->setWordWrap(true);
    modes_ = new QButtonGroup(this);
    const char* const ids[] = {"1056", "1057", "1058"};
    // The button ids are the values Mode returns, and ChooseMode and Prepare look the buttons up
    // by them.
    for (int mode = 1; mode <= 3; ++mode)
        modes_->addButton(PlaceOnDialog(new QRadioButton(this), ids[mode - 1], 15 + (mode - 1) * 130, 70, 125, 22), mode);
    connect(modes_, &QButtonGroup::idClicked, this, &CPathSet::ChooseMode);
    box_ = PlaceOnDialog(new QLineEdit(this), "1059", 15, 105, 290, 24);
    select_ = PlaceOnDialog(new QPushButton(this), "1060", 315, 105, 90, 24);
    // Cancelling gives an empty name and changes nothing. A chosen folder goes into the box as
    // well, because Confirm reads the folder from there again.
    connect(select_, &QPushButton::clicked, this, [this] {
        const QString chosen = dialogs_.ChooseFolder(this, QString());
        if (chosen.isEmpty()) return;
        box_->setText(chosen);
        folder_ = chosen;
    });
    label_ = PlaceOnDialog(new CMyEdit(QString(), this), "1055", 15, 140, 390, 22);
    ok_ = PlaceOnDialog(new QPushButton(this), "1035", 305, 190, 100, 28);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CPathSet::Confirm);
    Prepare();
}

// Going back to mode 1 also empties the box and disables it with its button. Folder keeps its
// earlier value until a folder is chosen or Confirm runs.
void CPathSet::Prepare() {
    introduction_->setText(texts_.introduction);
    label_->setText(texts_.label);
    modes_->button(1)->setText(texts_.sourcePath);
    modes_->button(2)->setText(texts_.desktop);
    modes_->button(3)->setText(texts_.custom);
    select_->setText(texts_.select);
    ok_->setText(texts_.ok);
    ChooseMode(1);
}

void CPathSet::ChooseMode(int mode) {
    // Other numbers are ignored and the current mode stays, so mode_ has a button in the group at
    // all times.
    if (mode < 1 || mode > 3) return;
    mode_ = mode;
    modes_->button(mode)->setChecked(true);
    box_->setEnabled(mode == 3);
    select_->setEnabled(mode == 3);
    // Custom leaves the text alone: after Desktop the user starts from the desktop path, after
    // Source path from an empty box.
    if (mode == 1) box_->clear();
    else if (mode == 2) box_->setText(QString::fromStdString(platform::DesktopDir().string()));
}

void CPathSet::SetFolderText(const QString& text) { box_->setText(text); }

// The box is taken over in every mode, so Folder is empty for Source path. Custom alone is
// checked, and each refusal returns before accept, leaving the dialog open for another try.
void CPathSet::Confirm() {
    folder_ = box_->text();
    if (mode_ == 3) {
        if (folder_.isEmpty()) {
            dialogs_.Message(this, texts_.unusableFolder, Dialogs::Icon::Exclamation);
            return;
        }
        // With an error code these calls report failure instead of throwing for it. The second
        // is_directory decides, not the result of create_directories, which tells whether
        // something was created. A path that names an ordinary file ends at the message.
        std::error_code error;
        const std::filesystem::path folder(folder_.toStdString());
        if (!std::filesystem::is_directory(folder, error)) {
            std::filesystem::create_directories(folder, error);
            if (!std::filesystem::is_directory(folder, error)) {
                dialogs_.Message(this, texts_.unusableFolder, Dialogs::Icon::Exclamation);
                return;
            }
        }
    }
    accept();
}

CPathOpen::CPathOpen(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("159"));
    setWindowTitle(QStringLiteral("Quillbox"));
    setFixedSize(400, 200);
    Paint(this, Qt::white);
    auto* icon = PlaceOnDialog(new QLabel(this), "1064", 15, 15, 32, 32);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    message_ = PlaceOnDialog(new CMyEdit(QString(), this), "1062", 60, 10, 325, 60);
    message_->setWordWrap(true);
    choices_ = new QButtonGroup(this);
    // The ids 1 and 2 are the numbers the action receives.
    choices_->addButton(PlaceOnDialog(new QRadioButton(this), "1061", 60, 80, 300, 22), 1);
    choices_->addButton(PlaceOnDialog(new QRadioButton(this), "1022", 60, 105, 300, 22), 2);
    connect(choices_, &QButtonGroup::idClicked, this, &CPathOpen::Choose);
    ok_ = PlaceOnDialog(new QPushButton(this), "1063", 180, 162, 100, 28);
    cancel_ = PlaceOnDialog(new QPushButton(this), "1035", 290, 162, 100, 28);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CPathOpen::Confirm);
    // Cancel closes through reject, so the action does not run.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    Prepare(texts_.completed);
}

// Resets the choice to the converted files, whatever was chosen at the last showing.
void CPathOpen::Prepare(const QString& message) {
    message_->setText(message);
    choices_->button(1)->setText(texts_.openFiles);
    choices_->button(2)->setText(texts_.openFolder);
    ok_->setText(texts_.ok);
    cancel_->setText(texts_.cancel);
    Choose(1);
}

void CPathOpen::Choose(int choice) {
    // Anything but 1 or 2 is ignored, so the action is not given a number without a radio.
    if (choice != 1 && choice != 2) return;
    choice_ = choice;
    choices_->button(choice)->setChecked(true);
}

QString CPathOpen::MessageText() const { return message_->text(); }

void CPathOpen::Confirm() {
    // The action is optional, and calling an empty std::function would throw. It runs before
    // accept, while the dialog is still open.
    if (action_) action_(choice_);
    accept();
}

// The warned files are counted among the converted ones. With 5 listed, 3 converted, 1 of them
// warned, and 1 failed, the text says 2 converted, 1 with warnings, 1 failed and 1 not converted.
QString RunSummaryText(const RunCounts& counts, int listed, const QString& completed) {
    // An empty list does not count as complete, although 0 converted equals 0 listed.
    const bool all = counts.converted == listed && listed > 0;
    if (all && counts.warned == 0) return completed;
    // Held at 0 when the counts exceed the listed rows: 2 listed, 1 converted and 2 failed would
    // give -1.
    const int notConverted = std::max(0, listed - counts.converted - counts.failed);
    if (counts.warned == 0)
        return QStringLiteral("Not every file was converted: %1 converted, %2 failed, %3 not converted.")
            .arg(counts.converted)
            .arg(counts.failed)
            .arg(notConverted);
    // Files converted with a warning are counted apart from those converted whole.
    const int whole = counts.converted - counts.warned;
    // Each arg call fills the lowest numbered marker left, so the calls must follow the order of
    // the numbers in the text.
    if (all)
        return QStringLiteral("Conversion completed: %1 converted, %2 with warnings.").arg(whole).arg(counts.warned);
    return QStringLiteral("Not every file was converted: %1 converted, %2 with warnings, %3 failed, %4 not converted.")
        .arg(whole)
        .arg(counts.warned)
        .arg(counts.failed)
        .arg(notConverted);
}

}  // namespace quillbox
