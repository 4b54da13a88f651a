#include "frontend/controls/DrawnControls.h"

#include "frontend/controls/tests/ScriptedDialogs.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillbox::testing {

namespace {

TEST(HyperLink, OpensItsAddressAndTurnsVisited) {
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

TEST(HyperLink, AnAddressWithNoOpenerTellsWhy) {
    ScriptedDialogs dialogs;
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
    EXPECT_EQ(HyperlinkErrorText(99), "Unable to open hyperlink:\n\nUnknown Error (99) occurred.");
}

TEST(HyperLink, WithoutAnAddressItIsGreyedAndDoesNothing) {
    ScriptedDialogs dialogs;
    CHyperLink link("Learn More");
    link.SetDialogs(&dialogs);
    link.show();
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
    button.SetWaitingLook(true);
    EXPECT_EQ(button.text(), "Waiting");
    button.SetStopLook(false);
    button.SetWaitingLook(false);
    EXPECT_EQ(button.text(), "Converter");
}

}  // namespace

}  // namespace quillbox::testing
