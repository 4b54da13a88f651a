/*
 * Paints Quillbox's own links, buttons and page decorations, while the Qt base classes keep
 * handling clicks, focus and signals. State changes set a flag and then ask for a repaint or, for
 * the link, a new palette; the paint code only reads those flags. The buttons place icon and
 * caption through shared rectangle helpers that measure with the same font that paints, so a
 * change to one of these must be carried through to the others. CHyperLink also acts: it opens its
 * address through Dialogs and turns a failure code into a message.
 */
#include "frontend/controls/DrawnControls.h"

#include "frontend/controls/Dialogs.h"
#include "frontend/controls/Icons.h"

#include <QApplication>
#include <algorithm>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

namespace quillbox {

namespace {

// Fills `area` with a vertical gradient from `top` to `bottom`.
void Gradient(QPainter& painter, const QRect& area, const QColor& top, const QColor& bottom) {
    // The colours span exactly the area's height, so a one-pixel-wide area gives a shaded vertical
    // line, which the button edges use.
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(area, gradient);
}

// Room left between a caption and an icon or a button's edge.
constexpr int kCaptionGap = 4;

// 16 pixels high and about 7 wide: the Convert caption then clears the icon beside it.
QFont CaptionFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(16);
    const int average = QFontMetrics(font).averageCharWidth();
    // An average of 10 gives a stretch of 700 / 10 = 70 percent; an average of 16 would give 43
    // and is held at 50. Fonts averaging 7 or less keep their width.
    if (average > 7) font.setStretch(std::max(50, 700 / average));
    return font;
}

}  // namespace

// Matches the code exactly and otherwise puts the number into the text: 2 reports a missing file,
// 1 gives "Unknown Error (1) occurred."
QString HyperlinkErrorText(int result) {
    struct Entry {
        int result;
        const char* text;
    };
    static const Entry kTexts[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
    };
    QString text = QStringLiteral("Unable to open hyperlink:\n\n");
    for (const Entry& entry : kTexts)
        if (entry.result == result) return text + QString::fromUtf8(entry.text);
    return text + QStringLiteral("Unknown Error (%1) occurred.").arg(result);
}

// Draws three sides whole and leaves the top open between the x positions gapFrom and gapTo. On a
// page from 0 to 99, a gap of 20 to 40 draws 0 to 20 and 40 to 99. A gap that starts at or before
// the left edge drops the left piece, and one that reaches the right edge drops the right piece.
// The clamps keep both pieces on the page when the gap lies beyond it.
void DrawPageFrame(QPainter& painter, const QRect& page, int gapFrom, int gapTo) {
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    const int left = page.left(), right = page.right(), top = page.top(), bottom = page.bottom();
    painter.drawLine(left, top, left, bottom);
    painter.drawLine(left, bottom, right, bottom);
    painter.drawLine(right, top, right, bottom);
    if (gapFrom > left) painter.drawLine(left, top, std::min(gapFrom, right), top);
    if (gapTo < right) painter.drawLine(std::max(gapTo, left), top, right, top);
    painter.restore();
}

// Shades a strip down the left side and one along the top, each fading inwards from the darker
// edge colour. The corner belongs to the left strip: on a page 200 wide with `left` 10, the top
// strip starts 10 pixels in and is 190 wide.
void DrawPageStrips(QPainter& painter, const QRect& page, int left, int top) {
    const QColor edge(214, 214, 218), face(240, 240, 240);
    QLinearGradient across(page.left(), 0, page.left() + left, 0);
    across.setColorAt(0, edge);
    across.setColorAt(1, face);
    painter.fillRect(QRect(page.left(), page.top(), left, page.height()), across);
    QLinearGradient down(0, page.top(), 0, page.top() + top);
    down.setColorAt(0, edge);
    down.setColorAt(1, face);
    painter.fillRect(QRect(page.left() + left, page.top(), page.width() - left, top), down);
}

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
    hover_ = QApplication::palette().color(QPalette::Highlight);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    setFont(linkFont);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
    // An empty address disables the link and greys it, so a new link does nothing until it gets a
    // real one.
    SetUrl({});
}

void CHyperLink::SetText(const QString& text) {
    setText(text);
    ResizeToText();
}

void CHyperLink::SetAdjustSize(bool on) {
    adjustSize_ = on;
    ResizeToText();
}

void CHyperLink::ResizeToText() {
    if (!adjustSize_) return;
    const QFontMetrics metrics(font());
    const int frame = 2 * (frameWidth() + margin());
    // A negative indent means Qt chooses it, so only a positive one adds to the width.
    const int width = metrics.horizontalAdvance(text()) + frame + (indent() > 0 ? indent() : 0);
    const QRect box = geometry();
    const Qt::Alignment align = alignment();
    // The side named by the alignment stays in place. A box at x 100, 80 wide, whose text needs 40
    // ends up at 100 when left-aligned, at 179 + 1 - 40 = 140 when right-aligned and at 139 + 1 -
    // 20 = 120 when centred.
    const int x = align & Qt::AlignHCenter ? box.center().x() + 1 - width / 2
                  : align & Qt::AlignRight  ? box.right() + 1 - width
                                            : box.left();
    // Vertically centred text keeps the box's height, since shrinking it from the bottom would
    // move the text up.
    const int height = align & Qt::AlignVCenter ? box.height() : metrics.height() + frame;
    setGeometry(x, box.top(), width, height);
}

void CHyperLink::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) ResizeToText();
}

void CHyperLink::showEvent(QShowEvent* event) {
    // The caption may have been set through QLabel, which does not resize.
    ResizeToText();
    QLabel::showEvent(event);
}

void CHyperLink::SetUrl(const QString& url) {
    url_ = url;
    setToolTip(url);
    // Has to come before Recolour, which reads isEnabled().
    setEnabled(!url.isEmpty());
    Recolour();
}

void CHyperLink::SetColours(const QColor& link, const QColor& visited, const QColor& hover) {
    link_ = link;
    visitedColour_ = visited;
    hover_ = hover;
    Recolour();
}

void CHyperLink::Recolour() {
    QPalette colours = palette();
    // Disabled wins over hover, hover over visited, and visited over the plain link colour.
    const QColor colour = !isEnabled() ? QColor(Qt::gray) : over_ ? hover_ : visited_ ? visitedColour_ : link_;
    colours.setColor(QPalette::WindowText, colour);
    // The call above sets the colour for all palette groups, so the disabled grey must follow it.
    // It also covers a link that is disabled through its parent, when Recolour does not run.
    colours.setColor(QPalette::Disabled, QPalette::WindowText, QColor(Qt::gray));
    setPalette(colours);
}

// Only a result above 32 counts as opened: 33 marks the link visited, 32 beeps and shows the
// error. Without an address or a Dialogs object nothing happens.
void CHyperLink::Follow() {
    if (url_.isEmpty() || !dialogs_) return;
    const int result = dialogs_->Open(url_);
    if (result > 32) {
        visited_ = true;
        Recolour();
        return;
    }
    dialogs_->Beep();
    dialogs_->Message(this, HyperlinkErrorText(result), Dialogs::Icon::Exclamation);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Acting on release, and only inside the label, lets the user back out by dragging off the
    // link before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Follow();
    QLabel::mouseReleaseEvent(event);
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    over_ = true;
    Recolour();
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    over_ = false;
    Recolour();
    QLabel::leaveEvent(event);
}

CMyButton::CMyButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setAttribute(Qt::WA_Hover);
}

void CMyButton::SetCaption(const QString& caption) {
    setText(caption);
    update();
}

void CMyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect face = rect();
    // An odd height gives its spare row to the lower half: 25 splits into 12 and 13, leaving no
    // gap.
    const int half = face.height() / 2;
    const QRect topHalf(face.left(), face.top(), face.width(), half);
    const QRect bottomHalf(face.left(), face.top() + half, face.width(), face.height() - half);
    // A button held down looks the same as a selected one. When it has neither the tab style nor
    // the hover effect, it falls through to the ordinary two-part face.
    const bool selected = selected_ || isDown();
    if (selected && tabStyle_) {
        // The black stays visible only as a one-pixel frame, because the two gradients cover
        // everything inside it.
        painter.fillRect(face, Qt::black);
        const QRect inner = face.adjusted(1, 1, -1, -1);
        const int innerHalf = inner.height() / 2;
        Gradient(painter, QRect(inner.left(), inner.top(), inner.width(), innerHalf), QColor(251, 251, 251),
                 QColor(244, 244, 244));
        Gradient(painter, QRect(inner.left(), inner.top() + innerHalf, inner.width(), inner.height() - innerHalf),
                 QColor(225, 225, 225), QColor(245, 245, 245));
    } else if (selected && hoverEffect_) {
        painter.fillRect(face, QColor(241, 242, 244));
    } else if (tabStyle_) {
        Gradient(painter, face, QColor(242, 242, 242), QColor(168, 168, 168));
        painter.setPen(QColor(102, 102, 102));
        // A one-pixel outline extends one pixel beyond its rectangle at the right and bottom, so
        // the rectangle is made smaller to stay on the button.
        painter.drawRect(face.adjusted(0, 0, -1, -1));
    } else {
        Gradient(painter, topHalf, QColor(249, 249, 251), QColor(228, 224, 231));
        Gradient(painter, bottomHalf, QColor(213, 218, 222), QColor(192, 189, 197));
    }
    // The edge strips go over the finished face; drawn earlier, they would be covered by it.
    if (rightStrip_)
        Gradient(painter, QRect(face.right(), face.top(), 1, face.height()), QColor(215, 216, 218),
                 QColor(184, 180, 187));
    if (leftStrip_)
        Gradient(painter, QRect(face.left(), face.top(), 1, face.height()), QColor(247, 247, 249),
                 QColor(214, 212, 219));
    const QRect iconBox = IconRect();
    if (!iconBox.isNull()) painter.drawPixmap(iconBox.topLeft(), icon().pixmap(iconBox.size()));
    if (!captionShown_) return;
    QFont captionFont = tabStyle_ ? CaptionFont(font()) : font();
    captionFont.setUnderline(!tabStyle_ && underlined_);
    painter.setFont(captionFont);
    painter.setPen(tabStyle_ ? QColor(1, 1, 5) : QColor(105, 162, 192));
    painter.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

// An empty rectangle means no icon, and callers test for it with isNull(); tabs never show one. A
// larger iconOffset_ moves the icon left: 5 puts it at x 7.
QRect CMyButton::IconRect() const {
    if (tabStyle_ || icon().isNull()) return {};
    return QRect(12 - iconOffset_, 4, 14, 14);
}

QRect CMyButton::CaptionRect() const {
    const int textWidth = QFontMetrics(tabStyle_ ? CaptionFont(font()) : font()).horizontalAdvance(text());
    // Centred in the face, shifted 7 pixels right unless the button is a tab.
    int left = (width() - textWidth) / 2 + (tabStyle_ ? 0 : 7);
    const QRect iconBox = IconRect();
    // With offset 0 the icon covers x 12 to 25, so the caption starts at 30 or later. Text 60 wide
    // on a button 100 wide would start at 20 + 7 = 27 and is pushed to 30.
    if (!iconBox.isNull()) left = std::max(left, iconBox.right() + 1 + kCaptionGap);
    return QRect(left, 0, textWidth, height());
}

int CMyButton::CaptionWidth() const {
    const int textWidth = QFontMetrics(tabStyle_ ? CaptionFont(font()) : font()).horizontalAdvance(text());
    if (tabStyle_) return textWidth + 2 * kCaptionGap;
    // Centred 7 pixels right of the middle: the caption clears the icon on the left and the edge
    // on the right.
    const QRect iconBox = IconRect();
    const int fromLeft = iconBox.isNull() ? kCaptionGap : iconBox.right() + 1 + kCaptionGap;
    // Solves CaptionRect for the button's width, once for the left side and once for the right,
    // and takes the larger. Text of 60 with an icon ending at 25 has fromLeft 30 and needs max(60
    // + 46, 60 + 22) = 106; at that width CaptionRect starts the text at exactly 30. Without an
    // icon the right side decides, at 82.
    return std::max(textWidth + 2 * (fromLeft - 7), textWidth + 2 * (kCaptionGap + 7));
}

void CMyButton::enterEvent(QEnterEvent* event) {
    if (!tabStyle_ && hoverEffect_) {
        underlined_ = true;
        update();
    }
    QPushButton::enterEvent(event);
}

void CMyButton::leaveEvent(QEvent* event) {
    // Cleared without looking at the style flags, so the underline cannot stick if the hover
    // effect is turned off while the mouse is over the button.
    underlined_ = false;
    update();
    QPushButton::leaveEvent(event);
}

CMyConvBtn::CMyConvBtn(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_Hover); }

void CMyConvBtn::SetCaptions(const QString& normal, const QString& stop, const QString& waiting) {
    normal_ = normal;
    stop_ = stop;
    waiting_ = waiting;
    Recaption();
}

// Waiting wins when both looks are set.
QString CMyConvBtn::Caption() const { return waitingLook_ ? waiting_ : stopLook_ ? stop_ : normal_; }

void CMyConvBtn::Recaption() {
    // The shown caption is the button's text, so that the language, the tests and the script read it.
    setText(Caption());
    update();
}

void CMyConvBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect face = rect();
    // The stop look draws the button as pressed for as long as it lasts. The waiting look changes
    // the caption but not the face.
    const bool pressedLook = isDown() || stopLook_;
    const QColor light = over_ && !pressedLook ? QColor(221, 0, 0) : QColor(204, 0, 0);
    const QColor dark(103, 0, 0);
    // Swapping the two ends of the gradient makes the face look sunken; the edge strips below run
    // the opposite way so that they stand out from it.
    if (pressedLook) Gradient(painter, face, dark, light);
    else Gradient(painter, face, light, dark);
    const QRect left(face.left(), face.top(), 1, face.height());
    const QRect right(face.right(), face.top(), 1, face.height());
    if (pressedLook) {
        Gradient(painter, left, light, dark);
        Gradient(painter, right, light, dark);
    } else {
        Gradient(painter, left, dark, light);
        Gradient(painter, right, dark, light);
    }
    painter.drawPixmap(IconRect().topLeft(), DrawIcon(pressedLook ? kConvertPressedIcon : kConvertIcon, 16));
    painter.setFont(CaptionFont());
    painter.setPen(Qt::white);
    painter.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Caption());
}

QFont CMyConvBtn::CaptionFont() const {
    // The qualified name reaches the free function above; a bare CaptionFont would find this
    // method, which takes no argument.
    QFont font = quillbox::CaptionFont(this->font());
    // A caption too long for the room right of the icon is narrowed until it fits.
    const int room = width() - (IconRect().right() + 1) - 2 * kCaptionGap;
    const int textWidth = QFontMetrics(font).horizontalAdvance(Caption());
    if (room > 0 && textWidth > room) {
        // A stretch of 0 means none was set and stands for 100 percent.
        const int stretch = font.stretch() > 0 ? font.stretch() : 100;
        // Starts from the proportional guess and steps down, since real text widths do not shrink
        // exactly with the stretch. At stretch 70 with room for 90 and text of 100 it tries 63,
        // 61, 59 and so on, and stops at the first that fits; it tries nothing below 50.
        for (int narrower = stretch * room / textWidth; narrower >= 50; narrower -= 2) {
            font.setStretch(narrower);
            if (QFontMetrics(font).horizontalAdvance(Caption()) <= room) break;
        }
    }
    return font;
}

QRect CMyConvBtn::CaptionRect() const {
    const int textWidth = QFontMetrics(CaptionFont()).horizontalAdvance(Caption());
    // Centred 12 pixels right of the middle, but never on the icon.
    const int left = std::max((width() - textWidth) / 2 + 12, IconRect().right() + 1 + kCaptionGap);
    return QRect(left, 0, textWidth, height());
}

void CMyConvBtn::enterEvent(QEnterEvent* event) {
    over_ = true;
    update();
    QPushButton::enterEvent(event);
}

void CMyConvBtn::leaveEvent(QEvent* event) {
    over_ = false;
    update();
    QPushButton::leaveEvent(event);
}

CLinkButton::CLinkButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

// Draws nothing but the text, so the background behind the button shows through and a press does
// not change its look.
void CLinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont captionFont = font();
    captionFont.setUnderline(true);
    painter.setFont(captionFont);
    painter.setPen(isEnabled() ? QColor(210, 210, 210) : QColor(Qt::gray));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

CMyEdit::CMyEdit(const QString& text, QWidget* parent) : QLabel(text, parent) {
    SetTextColour(Qt::black);
}

void CMyEdit::SetTextColour(const QColor& colour) {
    QPalette colours = palette();
    // Sets the colour for every palette group, so a disabled label keeps it too.
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
}

CBaseTabCtrl::CBaseTabCtrl(QWidget* parent) : QFrame(parent), pages_(new QStackedWidget(this)) {
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(pages_);
}

// The stack takes ownership of the page. The index returned is the one ShowPage expects, and the
// first page added is shown at once.
int CBaseTabCtrl::AddPage(QWidget* page) { return pages_->addWidget(page); }

// An index that names no page leaves the current one showing.
void CBaseTabCtrl::ShowPage(int index) { pages_->setCurrentIndex(index); }

// Answers -1 while there are no pages.
int CBaseTabCtrl::CurrentPage() const { return pages_->currentIndex(); }

}  // namespace quillbox
