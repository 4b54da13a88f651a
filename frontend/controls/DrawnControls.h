#pragma once
// Quillbox's drawn controls: the hyperlink label, the owner-drawn buttons (grey, the red Convert
// button and the Donate link button), the label that never shows a caret, and the tab frame that
// holds the pages. Each is a small subclass that adds only its look and its action. GUI thread only.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

class QPainter;

namespace quillbox {

class Dialogs;

// The message for a hyperlink that could not be opened, from the opener's result.
QString HyperlinkErrorText(int result);

// A page's thin black frame, its top edge left open from `gapFrom` to `gapTo`, under the selected
// tab button, so that the button and its page read as one.
void DrawPageFrame(QPainter& painter, const QRect& page, int gapFrom, int gapTo);
// The shading along a page's left edge (`left` pixels wide) and under its top edge (`top` high).
void DrawPageStrips(QPainter& painter, const QRect& page, int left, int top);

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    CHyperLink(const QString& text, QWidget* parent = nullptr);

    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // Sets the caption and, while adjust-size is on, resizes the link to it.
    void SetText(const QString& text);
    void SetAdjustSize(bool on);
    // The box becomes the text's width in the link font: kept at its left edge, its centre with
    // AlignHCenter or its right edge with AlignRight; the height becomes the text's, unless the
    // text is centred vertically in the box.
    void ResizeToText();
    // An empty address shows the link greyed, and a click does nothing.
    void SetUrl(const QString& url);
    const QString& Url() const { return url_; }
    void SetColours(const QColor& link, const QColor& visited, const QColor& hover);
    bool Visited() const { return visited_; }
    bool Over() const { return over_; }
    // Opens the address: marks the link visited, or tells why it could not.
    void Follow();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Recolour();

    QString url_;
    QColor link_{0, 0, 238};
    QColor visitedColour_{85, 26, 139};
    QColor hover_;
    bool visited_ = false;
    bool over_ = false;
    bool adjustSize_ = true;
    Dialogs* dialogs_ = nullptr;
};

// The grey buttons: Add, Remove, Clear, Open Folder and the two tab buttons.
class CMyButton : public QPushButton {
    Q_OBJECT
public:
    explicit CMyButton(const QString& caption = {}, QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    void SetLeftStrip(bool on) { leftStrip_ = on; update(); }
    void SetRightStrip(bool on) { rightStrip_ = on; update(); }
    void SetCaptionShown(bool on) { captionShown_ = on; update(); }
    void SetHoverEffect(bool on) { hoverEffect_ = on; }
    void SetTabStyle(bool on) { tabStyle_ = on; update(); }
    void SetSelectedLook(bool on) { selected_ = on; update(); }
    bool SelectedLook() const { return selected_; }
    void SetIconOffset(int offset) { iconOffset_ = offset; }
    bool Underlined() const { return underlined_; }
    // Where the icon and the caption are drawn; the caption never starts on the icon.
    QRect IconRect() const;
    QRect CaptionRect() const;
    // The narrowest width that shows the caption whole, clear of the icon.
    int CaptionWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool leftStrip_ = false;
    bool rightStrip_ = false;
    bool captionShown_ = true;
    bool hoverEffect_ = true;
    bool tabStyle_ = false;
    bool selected_ = false;
    bool underlined_ = false;
    int iconOffset_ = 0;
};

// The red Convert button, which also shows Stop and Waiting.
class CMyConvBtn : public QPushButton {
    Q_OBJECT
public:
    explicit CMyConvBtn(QWidget* parent = nullptr);

    void SetCaptions(const QString& normal, const QString& stop, const QString& waiting);
    void SetNormalCaption(const QString& caption) { normal_ = caption; Recaption(); }
    void SetStopCaption(const QString& caption) { stop_ = caption; Recaption(); }
    void SetWaitingCaption(const QString& caption) { waiting_ = caption; Recaption(); }
    void SetStopLook(bool on) { stopLook_ = on; Recaption(); }
    void SetWaitingLook(bool on) { waitingLook_ = on; Recaption(); }
    bool StopLook() const { return stopLook_; }
    bool WaitingLook() const { return waitingLook_; }
    // The caption shown now: waiting, else stop, else normal.
    QString Caption() const;
    // Where the icon and the caption are drawn: the caption is narrowed, if need be, to fit
    // between the icon and the right edge.
    QRect IconRect() const { return QRect(32, 16, 16, 16); }
    QRect CaptionRect() const;
    QFont CaptionFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Recaption();

    QString normal_, stop_, waiting_;
    bool stopLook_ = false;
    bool waitingLook_ = false;
    bool over_ = false;
};

// The Donate button: an underlined caption and nothing else.
class CLinkButton : public QPushButton {
    Q_OBJECT
public:
    explicit CLinkButton(const QString& caption = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label in one colour.
class CMyEdit : public QLabel {
    Q_OBJECT
public:
    explicit CMyEdit(const QString& text = {}, QWidget* parent = nullptr);
    void SetTextColour(const QColor& colour);
};

// The frame the pages sit in; it has no tabs of its own.
class CBaseTabCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CBaseTabCtrl(QWidget* parent = nullptr);
    int AddPage(QWidget* page);
    void ShowPage(int index);
    int CurrentPage() const;
    QStackedWidget* Pages() const { return pages_; }

private:
    QStackedWidget* pages_;
};

}  // namespace quillbox
