// The news line and the update question, and the control map written for scripts.
#include "frontend/dialog/PdfConvDlg.h"

#include "frontend/controls/ControlMap.h"
#include "frontend/controls/DrawnControls.h"
#include "frontend/pages/PageMain.h"
#include "frontend/pages/tests/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdlib.h>

namespace quillbox::testing {

namespace {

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
            ++requests;
            if (url == "https://maker.example/news/index.html")
                return "<html><head></head>Version 2 is out||\"https://maker.example/v2\"<body></body></html>";
            if (url == "https://maker.example/update/quillbox.txt") return "1.0.6";
            return "";
        };
        return options;
    }

    ScratchFolder scratch;
    ScriptedDialogs dialogs;
    std::atomic<int> requests{0};
};

TEST_F(NewsFixture, TheHeadlineTheLinkAndTheUpdateQuestionOnce) {
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        CPdfConvDlg dialog(dialogs, Options());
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
    for (const char* line : {"\n1016 ", "\n1006 ", "\n1031 ", "\n1020 "}) EXPECT_NE(text.find(line), std::string::npos) << line;
    // The Setting page is hidden: its controls are not on the map yet.
    EXPECT_EQ(text.find("\n1044 "), std::string::npos);
}

}  // namespace

}  // namespace quillbox::testing
