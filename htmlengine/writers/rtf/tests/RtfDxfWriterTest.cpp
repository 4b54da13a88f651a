/*
 * Runs the whole writer on pages from a fake source and checks the resulting RTF, the saved file
 * and the page statistics. Each test adds pages made of text runs, optionally gives a font list,
 * and then either takes the text from WriteBody or runs a CRtfDxfWriter itself to see its result,
 * path and failure reason. The cases cover pages without text, cancelling, saving, pages full of
 * overlapping text, and how lines become paragraphs.
 */
#include "htmlengine/writers/rtf/RtfDxfWriter.h"
#include "htmlengine/writers/rtf/tests/RtfWriterFixture.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace glean;
using glean::testing::FakePageSource;
using glean::testing::Fonts;
using glean::testing::TextRun;
using glean::testing::WriteBody;

namespace {

using tide_test::CountOf;

namespace fs = std::filesystem;

// A paragraph of `lines` full lines of running text, 14 points apart.
std::vector<TextRun> Paragraph(int lines, float top = 100, double size = 10.0, float right = 540)
{
    // Lines lie size * 1.4 apart, so the step grows with the type: 14 points at size 10 and 33.6
    // at size 24.
    std::vector<TextRun> runs;
    const std::u16string line = u"Harbour ledger vessel market summary orchard column quay river tariff winter copper";
    for (int i = 0; i < lines; ++i)
        runs.push_back({line, 72, right, top + static_cast<float>(size * 1.4) * static_cast<float>(i), size});
    return runs;
}

fs::path DxfScratchFolder()
{
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("rtfdxf-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The folder is emptied before use, so files from an earlier run cannot satisfy a check.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(RtfDxfWriterTest, PagesWithoutText)
{
    FakePageSource source;
    source.Add({});
    // The first page keeps the default box of 612 x 792 points. This one is turned, so its sides
    // swap to 15840 x 12240 twips. The next would need 40000 x 60000 twips, and both sides stop at
    // 31680.
    source.Add({}).box = {612, 792, 90};
    source.Add({}).box = {2000, 3000, 0};
    const std::string text = WriteBody(source, nullptr);
    EXPECT_EQ(text.rfind("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\n{\\f1000000 Times New Roman;}\n}{\\colortbl;\n}", 0), 0u)
        << text.substr(0, 200);
    EXPECT_NE(text.find("\\paperw12240\\paperh15840\\pard\\sb0\\sl-240{\\bkmkstart Pg1}{\\bkmkend Pg1}\\par\\pard\\sect"),
              std::string::npos);
    EXPECT_NE(text.find("\\landscape\\paperw15840\\paperh12240\\pard\\sb0\\sl-240{\\bkmkstart Pg2}"), std::string::npos);
    EXPECT_NE(text.find("\\paperw31680\\paperh31680\\pard\\sb0\\sl-240{\\bkmkstart Pg3}"), std::string::npos);
    // No section (and so no blank page) follows the last page.
    EXPECT_EQ(text.substr(text.size() - 11), "\\par\\pard}\n");
    size_t breaks = 0;
    for (size_t at = text.find("\\sect\\sectd"); at != std::string::npos; at = text.find("\\sect\\sectd", at + 1)) ++breaks;
    EXPECT_EQ(breaks, 2u);
}

TEST(RtfDxfWriterTest, FontsListedUntilTheFirstMissingId)
{
    FakePageSource source;
    source.Add(Paragraph(2));
    // The first entry gets id 2 and the second id 3; with nothing at id 4 the list ends there.
    auto fonts = Fonts({{"Arial", 10.0}, {"Odd{Name};\\x", 12.0}});
    const std::string text = WriteBody(source, fonts.get());
    EXPECT_EQ(text.rfind("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\n{\\f2 Arial;}\n{\\f3 OddNamex;}\n{\\f1000000 Times New "
                         "Roman;}\n}{\\colortbl;\n\\red0\\green0\\blue0;\n\\red0\\green0\\blue0;\n}",
                         0),
              0u)
        << text.substr(0, 200);
}

TEST(RtfDxfWriterTest, CancelEndsAfterThePage)
{
    FakePageSource source;
    for (int i = 0; i < 3; ++i) source.Add(Paragraph(2));
    std::atomic<bool> cancel{false};
    // The flag is raised while page 1 is being read, yet that page is still written in full.
    // Cancelling takes effect before page 2, so the output is a shorter document, not a broken
    // one.
    source.onTextPage = [&](int32_t n) {
        if (n == 1) cancel = true;
    };
    auto fonts = Fonts({{"Arial", 10.0}});
    RtfDxfParameters parameters;
    parameters.cancel = &cancel;
    const std::string text = WriteBody(source, fonts.get(), parameters);
    EXPECT_EQ(CountOf(text, "\\paperw"), 1u);
    EXPECT_EQ(CountOf(text, "{\\bkmkstart Pg1}"), 1u);
    EXPECT_EQ(CountOf(text, "{\\bkmkstart Pg2}"), 0u);
}

TEST(RtfDxfWriterTest, SavedOrNothing)
{
    const fs::path dir = DxfScratchFolder();
    FakePageSource source;
    source.Add(Paragraph(2));
    auto fonts = Fonts({{"Arial", 10.0}});
    struct Case {
        const char* name;
        fs::path output;
        bool randomName;
        bool written;
    };
    // With a random name, only the folder of the output path is kept and the file is named by two
    // numbers joined by an underscore. A failed run leaves no file and gives a reason in
    // Failure().
    const std::vector<Case> cases = {
        {"plain", dir / "a.rtf", false, true},
        {"missing folder", dir / "none" / "a.rtf", false, false},
        {"random name", dir / "b.rtf", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtfDxfParameters parameters;
        parameters.randomName = c.randomName;
        CRtfDxfWriter writer(source, fonts.get(), c.output.string(), parameters);
        EXPECT_EQ(writer.Run(), c.written) << writer.Failure();
        if (!c.written) {
            EXPECT_FALSE(fs::exists(c.output));
            EXPECT_FALSE(writer.Failure().empty());
            continue;
        }
        const fs::path saved = writer.SavedPath();
        EXPECT_EQ(saved.parent_path(), dir);
        if (c.randomName) {
            EXPECT_TRUE(std::regex_match(saved.filename().string(), std::regex(R"(\d+_\d+\.rtf)")));
        }
        std::ifstream in(saved, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Line feeds reach the file as CR LF.
        EXPECT_EQ(bytes.str().rfind("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\r\n{\\f2 Arial;}", 0), 0u);
    }
}

TEST(RtfDxfWriterTest, OverlappingTextLeftOut)
{
    // 300 pairs of items drawn over each other.
    std::vector<TextRun> runs;
    // The boxes share their left and right edges and each lies only 2 points below the one before,
    // so neighbours overlap.
    for (int i = 0; i < 300; ++i) {
        const float bottom = 60.0f + 2.0f * static_cast<float>(i % 300);
        runs.push_back({u"over", 72, 300, bottom});
    }
    std::vector<CTextItem*> items;
    auto page = glean::testing::MakeTextPage(runs, &items);
    EXPECT_GT(CRtfDxfWriter::CountOverlaps(page->firstItem, 200), 200);
    EXPECT_EQ(CRtfDxfWriter::CountOverlaps(page->firstItem, 5), 6); // counting stops above the limit

    FakePageSource source;
    source.Add(runs);
    source.Add(Paragraph(2));
    auto fonts = Fonts({{"Arial", 10.0}});
    CRtfDxfWriter writer(source, fonts.get(), "", {});
    ASSERT_TRUE(writer.Run());
    // Page numbers count from 1. The skipped page still writes its paper size, hence two \paperw
    // below, but neither its text nor its page mark.
    EXPECT_EQ(writer.Statistics().overlapSkipped, std::vector<int32_t>{1});
    const std::string& text = writer.Text();
    EXPECT_EQ(CountOf(text, "\\paperw"), 2u);
    EXPECT_EQ(CountOf(text, "over"), 0u);
    EXPECT_EQ(CountOf(text, "bkmkstart Pg1"), 0u);
    EXPECT_EQ(CountOf(text, "bkmkstart Pg2"), 1u);
}

// Frame blocks: alignment, hard breaks and blocks cut short.
TEST(RtfDxfWriterTest, FrameBlocks)
{
    // These entries get ids 2 and 3. The large runs are switched to 3 so that their font agrees
    // with their height of 24 points.
    auto fonts = Fonts({{"Arial", 10.0}, {"Arial", 24.0}});
    struct Case {
        const char* name;
        std::vector<TextRun> runs;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    std::vector<TextRun> large = Paragraph(3, 100, 24.0);
    for (TextRun& r : large) r.font = 3;
    std::vector<TextRun> reaching = Paragraph(3);
    // Only the first line is shortened, to 400, so the second reaches 140 points further right and
    // has to start a new paragraph.
    reaching[0].right = 400;
    std::vector<TextRun> single = Paragraph(1);
    const std::vector<Case> cases = {
        {"one line is never justified", single, {"\\ql "}, {"\\qj ", "\\qr "}},
        {"several full lines are justified", Paragraph(4), {"\\qj ", "\\ri1280"}, {"\\ql "}},
        {"large type breaks every line but the last", large, {"copper \\line \\up0"}, {"copper \\line \\par"}},
        {"a second line reaching further right starts a new paragraph", reaching, {"copper \\par\\pard\\q"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePageSource source;
        source.Add(c.runs);
        const std::string text = WriteBody(source, fonts.get());
        for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
        for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
        // Each run starts with these words, so the count shows that no line was lost or written
        // twice.
        EXPECT_EQ(CountOf(text, "Harbour ledger"), c.runs.size());
    }
}

} // namespace
