/*
 * Checks the hyperlink label, the Convert button and the drawn icons by what they show and do.
 * ScriptedDialogs stands in for the real opener: it records the addresses and messages, and its
 * openResult decides whether a link opens or fails. The icon test compares rendered pixels, so it
 * notices pictures that are empty or alike.
 */
#include "frontend/controls/DrawnControls.h"

#include "frontend/controls/Icons.h"
#include "frontend/controls/tests/ScriptedDialogs.h"

#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbox::testing {

namespace {

TEST(HyperLink, OpensItsAddressAndTurnsVisited) {
    // Declared before the link, which keeps a pointer to it, so it outlives the link.
    ScriptedDialogs dialogs;
    CHyperLink link("Share it");
    link.SetDialogs(&dialogs);
    link.SetUrl("https://example.org/share/");
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(dialogs.opened, std::vector<QString>{"https://example.org/share/"});
    EXPECT_TRUE(link.Visited());
    EXPECT_EQ(link.toolTip(), "https://example.org/share/");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(HyperLink, SizesItselfToItsText) {
    QWidget parent;
    parent.resize(400, 100);
    struct Case {
        Qt::Alignment align;
        int anchor;  // the edge or centre that stays: 0 left, 1 centre, 2 right
    } cases[] = {{Qt::AlignLeft | Qt::AlignTop, 0}, {Qt::AlignHCenter | Qt::AlignTop, 1}, {Qt::AlignRight | Qt::AlignTop, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        CHyperLink link("Share it", &parent);
        link.setAlignment(c.align);
        link.setGeometry(100, 10, 60, 40);
        // A longer text than the 60 pixel box was made for, so the width has to change and the
        // anchor can be checked.
        link.SetText("Weiterempfehlen und teilen");
        const int wanted = QFontMetrics(link.font()).horizontalAdvance(link.text());
        EXPECT_GE(link.width(), wanted);
        EXPECT_LE(link.width(), wanted + 4);
        EXPECT_EQ(link.height(), QFontMetrics(link.font()).height() + 2 * link.frameWidth());
        const int kept[] = {link.x(), link.geometry().center().x(), link.geometry().right()};
        // QRect edges are inclusive: a box at 100 that is 60 wide ends at 159, and its centre is
        // (100 + 159) / 2 = 129 in whole numbers.
        const int before[] = {100, 129, 159};
        EXPECT_NEAR(kept[c.anchor], before[c.anchor], 1);
    }
    // Off, the box stays as placed.
    CHyperLink fixed("Share it", &parent);
    fixed.setGeometry(10, 10, 60, 20);
    // Has to come before SetText, as adjusting is on by default and the new text would resize the
    // box.
    fixed.SetAdjustSize(false);
    fixed.SetText("Weiterempfehlen und teilen");
    EXPECT_EQ(fixed.geometry(), QRect(10, 10, 60, 20));
}

TEST(HyperLink, AnAddressWithNoOpenerTellsWhy) {
    ScriptedDialogs dialogs;
    // The opener's result 31 counts as a failure: the link stays unvisited, beeps once and shows
    // the message for that number.
    dialogs.openResult = 31;
    CHyperLink link("Learn More");
    link.SetDialogs(&dialogs);
    link.SetUrl("https://example.org/");
    link.Follow();
    EXPECT_FALSE(link.Visited());
    EXPECT_EQ(dialogs.beeps, 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");
    // A number without its own text still appears in the message.
    EXPECT_EQ(HyperlinkErrorText(99), "Unable to open hyperlink:\n\nUnknown Error (99) occurred.");
}

TEST(HyperLink, WithoutAnAddressItIsGreyedAndDoesNothing) {
    ScriptedDialogs dialogs;
    CHyperLink link("Learn More");
    link.SetDialogs(&dialogs);
    link.show();
    // No address was ever set, so the link is disabled from the start and the click reaches no
    // opener.
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_FALSE(link.isEnabled());
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ConvertButton, ShowsWaitingOverStopOverNormal) {
    CMyConvBtn button;
    button.SetCaptions("Converter", "Stop", "Waiting");
    EXPECT_EQ(button.text(), "Converter");
    button.SetStopLook(true);
    EXPECT_EQ(button.text(), "Stop");
    // Both looks are on now, and waiting wins. They are separate flags, so both must be cleared
    // before the normal caption returns.
    button.SetWaitingLook(true);
    EXPECT_EQ(button.text(), "Waiting");
    button.SetStopLook(false);
    button.SetWaitingLook(false);
    EXPECT_EQ(button.text(), "Converter");
}

TEST(ConvertButton, ShowsItsStopIconWhileRunning) {
    CMyConvBtn button;
    button.SetCaptions("Converter", "Stop", "Waiting");
    button.resize(140, 50);
    // A point inside the stop square and outside the start triangle, both drawn at 32,16.
    auto icon = [&] { return button.grab().toImage().pixelColor(43, 20).lightness(); };
    // With the icon at (32, 16), the sampled point is (11, 4) on the 16 grid. The square spans 3
    // to 13 both ways and covers it; the triangle's upper edge is at y = 6.2 there, so the face
    // shows through.
    EXPECT_LT(icon(), 150);  // the red face
    button.SetStopLook(true);
    EXPECT_GT(icon(), 240);
}

TEST(Icons, EveryPictureTheWindowUsesIsDrawnAndNoTwoAlike) {
    const int resources[] = {kProgramIcon,  kAddIcon,     kClearIcon,   kRemoveIcon,  kImageKindIcon,
                             kTextKindIcon, kHtmlKindIcon, kWordKindIcon, kConvertIcon, kConvertPressedIcon};
    // Has the same size and format as the converted pictures, so that comparing images compares
    // their pixels.
    QImage blank(16, 16, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    std::vector<QImage> drawn;
    for (int resource : resources) {
        SCOPED_TRACE(resource);
        const QImage image = DrawIcon(resource, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_NE(image, blank);
        // Each picture is compared with those drawn before it, which covers every pair once.
        for (const QImage& other : drawn) EXPECT_NE(image, other);
        drawn.push_back(image);
        EXPECT_FALSE(QuillboxIcon(resource).pixmap(14, 14).isNull());
    }
    // 154 falls between two used numbers, 153 and 155, and names no picture.
    EXPECT_TRUE(DrawIcon(154, 16).isNull());
}

}  // namespace

}  // namespace quillbox::testing
