// The news line and the update question, and the control map written for scripts.
#include "frontend/dialog/PdfConvDlg.h"

#include "frontend/controls/ControlMap.h"
#include "frontend/controls/DrawnControls.h"
#include "frontend/pages/PageMain.h"
#include "frontend/pages/tests/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <stdlib.h>

namespace quillbox::testing {

namespace {

// Gives the window a web address and a fetch function that answers from memory, so no test touches
// the network. The function captures the fixture, which is why the dialogs are locals of the
// tests: they are gone before the counter is.
class NewsFixture : public ::testing::Test {
protected:
    CPdfConvDlg::Options Options() {
        CPdfConvDlg::Options options;
        options.libraryFolder = kFakeLibraries;
        options.languageFile = scratch / "language.xml";
        options.configFile = scratch / "config.xml";
        options.profileFile = scratch / "profile.ini";
        options.updateFile = scratch / "update.xml";
        options.webBase = "https://maker.example";
        options.fetch = [this](const std::string& url) -> std::string {
            // Counted before the address is looked at, so a request for an unexpected page shows
            // up in the total as well.
            ++requests;
            // The text between head and body holds the headline and, after the two bars, the
            // quoted link that replaces the start address.
            if (url == "https://maker.example/news/index.html")
                return "<html><head></head>Version 2 is out||\"https://maker.example/v2\"<body></body></html>";
            if (url == "https://maker.example/update/quillbox.txt") return "1.0.6";
            return "";
        };
        return options;
    }

    ScratchFolder scratch;
    ScriptedDialogs dialogs;
    // Atomic, so fetch may count on a different thread from the one that reads the total.
    std::atomic<int> requests{0};
};

// Both starts share the scratch folder and the scripted dialogs, while the window is made anew in
// each pass. The checks after the loop therefore cover both starts: one news request and one
// update request, both from the first.
TEST_F(NewsFixture, TheHeadlineTheLinkAndTheUpdateQuestionOnce) {
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        CPdfConvDlg dialog(dialogs, Options());
        // Checked before the window is shown: until news arrives, the link leads to the base
        // address with a slash added.
        EXPECT_EQ(dialog.Home().LearnMoreLink().Url(), "https://maker.example/");
        dialog.show();
        ASSERT_TRUE(WaitFor([&] { return dialog.Home().NewsLabel().text() == "Version 2 is out"; }));
        EXPECT_TRUE(WaitFor([&] { return dialog.Home().LearnMoreLink().Url() == "https://maker.example/v2"; }));
    }
    // The second start on the same day read the cache and asked nothing.
    EXPECT_EQ(requests.load(), 2);
    EXPECT_EQ(dialogs.questions, std::vector<QString>{"new version,goto website?"});
}

TEST_F(NewsFixture, TheControlMapNamesEachShownControl) {
    const fs::path map = scratch / "controls.txt";
    // The variable is needed only while the hook is installed, so it is removed at once and does
    // not reach other tests.
    setenv("QUILLBOX_CONTROL_MAP", map.c_str(), 1);
    std::unique_ptr<ControlMapHook> hook = InstallControlMapHook();
    unsetenv("QUILLBOX_CONTROL_MAP");
    ASSERT_NE(hook, nullptr);
    auto options = Options();
    options.checkNews = false;
    CPdfConvDlg dialog(dialogs, options);
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return ReadText(map).find("shown 102") != std::string::npos; }));
    const std::string text = ReadText(map);
    // The line break before and the space after the number make this match a control's own line,
    // not a longer number or a cell entry such as 1016:0:4.
    for (const char* line : {"\n1016 ", "\n1006 ", "\n1031 ", "\n1020 "}) EXPECT_NE(text.find(line), std::string::npos) << line;
    // The Setting page is hidden: its controls are not on the map yet.
    EXPECT_EQ(text.find("\n1044 "), std::string::npos);
    EXPECT_NE(text.find(" Total files you have converted with Quillbox:0\n"), std::string::npos);

    // A page shown again maps the list's cells, with their texts, where they are on the screen.
    emit dialog.Home().List().FileDropped(QString::fromStdString(WriteDocument(scratch / "a.pdf", "pages=3")));
    dialog.ShowSettingPage();
    dialog.ShowHomePage();
    ASSERT_TRUE(WaitFor([&] { return ReadText(map).find(" Ready\n") != std::string::npos; }));
    const std::string again = ReadText(map);
    // The map may hold several entries for this cell; the last one belongs to the newest showing.
    // If there were none, at + 1 would wrap to 0 and the scan below would fail on the wrong line.
    const size_t at = again.rfind("\n1016:0:4 ");
    const std::string line = again.substr(at + 1, again.find('\n', at + 1) - at - 1);
    int x = 0, y = 0, width = 0, height = 0;
    char shown[16] = {};
    // At most 15 characters are read, which leaves room for the closing zero in the 16 bytes.
    ASSERT_EQ(sscanf(line.c_str(), "1016:0:4 %d %d %d %d %15s", &x, &y, &width, &height, shown), 5) << line;
    EXPECT_STREQ(shown, "Ready");
    CDragListCtrl& list = dialog.Home().List();
    // The map gives screen coordinates. Taking the middle of the box back into the viewport and
    // asking which cell lies there proves that a script could click it.
    const QPoint centre = list.viewport()->mapFromGlobal(QPoint(x + width / 2, y + height / 2));
    EXPECT_EQ(list.HitTestCell(centre), CDragListCtrl::Cell(0, 4));
    // The box its whole text needs follows: narrower than the cell, as the text is shown whole.
    const size_t boxAt = again.find("\n1016:0:4:text ", at);
    ASSERT_NE(boxAt, std::string::npos);
    int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    ASSERT_EQ(sscanf(again.c_str() + boxAt + 1, "1016:0:4:text %d %d %d %d", &boxX, &boxY, &boxWidth, &boxHeight), 4);
    EXPECT_EQ(boxX, x);
    EXPECT_GT(boxWidth, QFontMetrics(list.font()).horizontalAdvance("Ready"));
    EXPECT_LE(boxWidth, width);

    // Each header section, with the box its title needs in bold, which the section holds.
    const char* titles[] = {"File Name", "Size", "Tatal Pages", "Selected Pages", "Status"};
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        const std::string id = "1016:header:" + std::to_string(column);
        const size_t sectionAt = again.rfind("\n" + id + " ");
        ASSERT_NE(sectionAt, std::string::npos);
        int sx = 0, sy = 0, sw = 0, sh = 0, nx = 0, ny = 0, nw = 0, nh = 0;
        ASSERT_EQ(sscanf(again.c_str() + sectionAt + 1 + id.size(), " %d %d %d %d", &sx, &sy, &sw, &sh), 4);
        EXPECT_NE(again.find(std::string(" ") + titles[column] + "\n", sectionAt), std::string::npos);
        const size_t needAt = again.find("\n" + id + ":text ", sectionAt);
        ASSERT_NE(needAt, std::string::npos);
        // Skips the line break, the id and the five characters of ":text". For column 0 the id has
        // 13 characters, so the scan starts 19 past needAt.
        ASSERT_EQ(sscanf(again.c_str() + needAt + 1 + id.size() + 5, " %d %d %d %d", &nx, &ny, &nw, &nh), 4);
        // The box is measured for bold type, so it must be wider than the title in the plain list
        // font.
        EXPECT_GT(nw, QFontMetrics(list.font()).horizontalAdvance(titles[column]));
        EXPECT_LE(nw, sw);
    }
    EXPECT_NE(again.find("\n1016:visible "), std::string::npos);

    // A warning's mark and tooltip on lines of their own.
    dialog.Home().Model().SetLink(0, "a", (scratch / "a.rtf"), "content that did not decode was left out (warning 36)");
    // The model was changed directly, so the list must be brought up to date before the page is
    // shown again, as showing it is what writes the new entries.
    dialog.Home().MirrorAll();
    dialog.ShowSettingPage();
    dialog.ShowHomePage();
    ASSERT_TRUE(WaitFor([&] { return ReadText(map).find("\n1016:0:4:tip ") != std::string::npos; }));
    const std::string marked = ReadText(map);
    EXPECT_NE(marked.find(" content that did not decode was left out (warning 36)\n"), std::string::npos);
    const size_t markAt = marked.find("\n1016:0:4:mark ");
    ASSERT_NE(markAt, std::string::npos);
    // Takes the last eight characters of the mark's line, the length of " warning" with its space.
    EXPECT_EQ(marked.substr(marked.find('\n', markAt + 1) - 8, 8), " warning");
}

}  // namespace

}  // namespace quillbox::testing
