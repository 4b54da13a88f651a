/*
 * Builds the setting controls at fixed positions and carries values between them and a
 * UserSettings record. Show and ShowDefaults fill the controls, Read collects them, and both
 * fillers go through SelectSaveMode so that the folder box and its button agree with the chosen
 * mode. The radio groups use the stored codes as button ids, so a code maps to its button without
 * a table. The save mode and the word format are also held in members, which have to be set
 * together with their radios. The language combo is filled and selected apart from the record.
 */
#include "frontend/pages/PageSetting.h"

#include "frontend/controls/Dialogs.h"
#include "frontend/controls/DrawnControls.h"
#include "frontend/settings/XmlValues.h"
#include "platform/xdg/UserDirs.h"

#include <QRadioButton>
#include <QPainter>

namespace quillbox {

namespace {

// Returns the widget it was given, with its own type, so that creating, placing and storing a
// control fit in one expression. Ownership is not touched: the parent passed to the widget's
// constructor deletes it.
template <typename Widget>
Widget* PlaceOnSetting(Widget* widget, const char* id, int x, int y, int width, int height) {
    widget->setObjectName(QString::fromLatin1(id));
    widget->setGeometry(x, y, width, height);
    return widget;
}

}  // namespace

CPageSetting::CPageSetting(Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("108"));
    // A child widget does not fill its own background by default; without this the Window colour
    // set below would not be painted.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(colours);

    PlaceOnSetting(new CMyEdit(QStringLiteral("Language"), this), "1032", 30, 40, 120, 22);
    language_ = PlaceOnSetting(new QComboBox(this), "1013", 160, 40, 200, 24);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // SelectLanguage and SetLanguages stay silent. The number sent is 1-based: the first language
    // gives 1, and with three languages the "Help translate" entry gives 4.
    connect(language_, &QComboBox::activated, this, [this](int index) { emit LanguageChanged(index + 1); });

    PlaceOnSetting(new CMyEdit(QStringLiteral("Save Path"), this), "1033", 30, 80, 120, 22);
    modes_ = new QButtonGroup(this);
    const char* const modeIds[] = {"1047", "1048", "1049"};
    const char* const modeNames[] = {"Source path", "Desktop", "Custom"};
    // The mode is the button id and, less one, the index into both arrays. Mode 3 takes "Custom"
    // and x = 160 + 2 * 130 = 420.
    for (int mode = 1; mode <= 3; ++mode) {
        auto* radio = PlaceOnSetting(new QRadioButton(QString::fromLatin1(modeNames[mode - 1]), this), modeIds[mode - 1],
                            160 + (mode - 1) * 130, 80, 125, 22);
        modes_->addButton(radio, mode);
    }
    // idClicked answers clicks and not setChecked, so SelectSaveMode can check a radio without
    // being called again through OnSaveMode.
    connect(modes_, &QButtonGroup::idClicked, this, &CPageSetting::OnSaveMode);
    folder_ = PlaceOnSetting(new QLineEdit(this), "1019", 160, 108, 390, 24);
    select_ = PlaceOnSetting(new QPushButton(QStringLiteral("Select"), this), "1020", 560, 108, 90, 24);
    // An empty result leaves the box as it was. The button is enabled in Custom mode alone, so a
    // chosen folder does not overwrite the text of the other modes.
    connect(select_, &QPushButton::clicked, this, [this] {
        const QString chosen = dialogs_.ChooseFolder(this, browserTitle_);
        if (!chosen.isEmpty()) folder_->setText(chosen);
    });

    PlaceOnSetting(new CMyEdit(QStringLiteral("Image Format"), this), "1034", 30, 150, 120, 22);
    formats_ = new QButtonGroup(this);
    const char* const formatIds[] = {"1024", "1022", "1023", "1025", "1026", "1027", "1030"};
    const char* const formatNames[] = {".bmp", ".jpg", ".tif", ".png", ".gif", ".pcx", ".tga"};
    // The position in the arrays fixes the code that Read stores: code 4 is ".png" at x = 160 + 3
    // * 70 = 370. Reordering the names would change what existing records mean.
    for (int code = 1; code <= 7; ++code) {
        auto* radio = PlaceOnSetting(new QRadioButton(QString::fromLatin1(formatNames[code - 1]), this), formatIds[code - 1],
                            160 + (code - 1) * 70, 150, 65, 22);
        formats_->addButton(radio, code);
    }
    PlaceOnSetting(new CMyEdit(QString(), this), "1038", 160, 180, 90, 22);
    resolution_ = PlaceOnSetting(new QComboBox(this), "1044", 255, 180, 70, 24);
    // Editable, so that a value outside the list, such as 150, can be typed and can be shown from
    // a record.
    resolution_->setEditable(true);
    resolution_->addItems({"72", "96"});
    PlaceOnSetting(new CMyEdit(QString(), this), "1039", 340, 180, 90, 22);
    depth_ = PlaceOnSetting(new QComboBox(this), "1045", 435, 180, 70, 24);
    depth_->setEditable(true);
    depth_->addItems({"24", "8", "1"});
    PlaceOnSetting(new CMyEdit(QString(), this), "1040", 160, 212, 90, 22);
    prefix_ = PlaceOnSetting(new QLineEdit(this), "1046", 255, 212, 150, 24);

    PlaceOnSetting(new CMyEdit(QStringLiteral("Word Format"), this), "1037", 30, 250, 120, 22);
    wordFormats_ = new QButtonGroup(this);
    wordFormats_->addButton(PlaceOnSetting(new QRadioButton(QStringLiteral(".rtf"), this), "1029", 160, 250, 65, 22), 1);
    wordFormats_->addButton(PlaceOnSetting(new QRadioButton(QStringLiteral(".doc"), this), "1028", 230, 250, 65, 22), 2);
    // Runs on clicks alone; code that checks one of these radios itself must set wordFormat_ too,
    // as Show and ShowDefaults do.
    connect(wordFormats_, &QButtonGroup::idClicked, this, [this](int format) { wordFormat_ = format; });

    auto* reset = PlaceOnSetting(new QPushButton(QStringLiteral("Default"), this), "1035", 440, 300, 100, 26);
    auto* save = PlaceOnSetting(new QPushButton(QStringLiteral("Save"), this), "1036", 550, 300, 100, 26);
    connect(reset, &QPushButton::clicked, this, &CPageSetting::ResetRequested);
    connect(save, &QPushButton::clicked, this, &CPageSetting::SaveRequested);
    // Has to come last, as it uses the groups, boxes and combos created above. It also gives each
    // radio group its first checked button.
    ShowDefaults();
}

// Replaces the whole list, which loses the earlier selection: the first entry becomes current.
// Call SelectLanguage afterwards to restore another one.
void CPageSetting::SetLanguages(const QStringList& names, const QString& helpTranslate) {
    language_->clear();
    language_->addItems(names);
    language_->addItem(helpTranslate);
}

int CPageSetting::LanguageCount() const { return language_->count(); }

void CPageSetting::SelectLanguage(int index) { language_->setCurrentIndex(index); }

int CPageSetting::SelectedLanguage() const { return language_->currentIndex(); }

// For Custom the text already in the box is handed back, so it survives the switch. Coming from
// Desktop, the desktop path is therefore the starting text; coming from Source path, the box is
// empty.
void CPageSetting::OnSaveMode(int mode) { SelectSaveMode(mode, mode == 3 ? folder_->text() : QString()); }

void CPageSetting::SelectSaveMode(int mode, const QString& folder) {
    // A mode outside 1 to 3 becomes Source path. The group has no button for such an id, and the
    // pointer used below would be null.
    if (mode < 1 || mode > 3) mode = 1;
    saveMode_ = mode;
    modes_->button(mode)->setChecked(true);
    folder_->setEnabled(mode == 3);
    select_->setEnabled(mode == 3);
    // The box is rewritten in each mode, so a custom folder is not remembered once another mode
    // has been selected.
    if (mode == 1) folder_->clear();
    else if (mode == 2) folder_->setText(QString::fromStdString(platform::DesktopDir().string()));
    else folder_->setText(folder);
}

// The record's language is not applied here; SelectLanguage does that.
void CPageSetting::Show(const UserSettings& settings) {
    SelectSaveMode(settings.savePathMode, QString::fromStdString(settings.customPath));
    // A code without a button, such as 0, must leave no format checked. An exclusive group refuses
    // to uncheck its checked button, so exclusivity is lifted for that moment. Read then finds no
    // checked id and stores 0.
    if (QAbstractButton* format = formats_->button(settings.imageFormat)) format->setChecked(true);
    else if (formats_->checkedButton()) {
        formats_->setExclusive(false);
        formats_->checkedButton()->setChecked(false);
        formats_->setExclusive(true);
    }
    resolution_->setEditText(QString::number(settings.resolution));
    depth_->setEditText(QString::number(settings.colourDepth));
    // Shown like every other value, or the next Save would write the saved prefix away.
    prefix_->setText(QString::fromStdString(settings.prefix));
    // The record's number is kept as it is, while the radio shows ".doc" for anything but 1. A
    // record holding 7 thus reads back as 7 until the user clicks a format.
    wordFormat_ = settings.wordFormat;
    wordFormats_->button(settings.wordFormat == 1 ? 1 : 2)->setChecked(true);
}

// Source path, ".jpg", 72, 24, no prefix and ".rtf". The language keeps its selection.
void CPageSetting::ShowDefaults() {
    SelectSaveMode(1, QString());
    formats_->button(2)->setChecked(true);
    resolution_->setCurrentIndex(0);
    depth_->setCurrentIndex(0);
    prefix_->clear();
    wordFormat_ = 1;
    wordFormats_->button(1)->setChecked(true);
}

// Takes what the controls hold at this moment, saved or not. With an empty language combo the
// index is -1 and the language becomes 0.
UserSettings CPageSetting::Read() const {
    UserSettings settings;
    settings.language = language_->currentIndex() + 1;
    settings.savePathMode = saveMode_;
    // The box is read in every mode: Source path gives an empty path and Desktop gives the desktop
    // folder.
    settings.customPath = folder_->text().toStdString();
    // checkedId is -1 when no format is checked; the record uses 0 for that.
    settings.imageFormat = formats_->checkedId() > 0 ? formats_->checkedId() : 0;
    settings.resolution = ScanInt(resolution_->currentText().toUtf8().constData(), 0);
    settings.colourDepth = ScanInt(depth_->currentText().toUtf8().constData(), 0);
    settings.prefix = prefix_->text().toStdString();
    settings.wordFormat = wordFormat_;
    // Written as 0 whatever the record last shown held.
    settings.askPath = 0;
    return settings;
}

void CPageSetting::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Under the Setting tab button.
    DrawPageFrame(painter, rect(), 99, 195);
}

}  // namespace quillbox
