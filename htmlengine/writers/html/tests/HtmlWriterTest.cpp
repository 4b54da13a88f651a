/*
 * Runs the HTML writer against a fake page source and checks what it leaves on disk. Hand-made
 * boxes, text pages and vector records go in through the source, Write() produces the document and
 * its picture folder, and the tests compare markup, file lists and file contents. The fake also
 * records how it was called, which lets the tests check picture sizes and flags. Tests built on
 * the fixture share nothing but the pattern of a scratch directory that is emptied before and
 * removed after the test. The CSS and size helpers are checked on their own, without a source.
 */
#include "htmlengine/writers/html/HtmlWriter.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/writers/html/HtmlText.h"
#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "platform/file/SaveFile.h"
#include "platform/gp/Targets.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <utility>

using namespace glean;
using glean::testing::TextRun;

namespace {

using tide_test::ReadWholeFile;

// Pages of a fixed box with hand-made text pages; pictures are left white.
class FakeSource : public CHtmlPageSource {
public:
    bool PageBox(int32_t n, HtmlPageBox& box) override
    {
        // Page numbers start at 1, so page n sits at index n - 1. Outside that range the box is
        // left untouched and only the result tells the caller.
        if (n < 1 || n > static_cast<int32_t>(boxes.size())) return false;
        box = boxes[static_cast<size_t>(n - 1)];
        return true;
    }
    CTextPage* TextPage(int32_t n) override
    {
        auto it = pages.find(n);
        // The map keeps ownership; the pointer handed out is valid as long as the source holds the
        // page. A page without an entry stands for one that has no text.
        return it == pages.end() ? nullptr : it->second.get();
    }
    void DrawPicture(int32_t, gp::RasterTarget& raster, double, double, double, bool skipImages,
                     bool collectVectors) override
    {
        // The call is recorded before the possible throw, so a failing draw still leaves its size
        // and flags behind.
        collected = collectVectors;
        pictures.emplace_back(raster.Width(), raster.Height());
        skippedImages = skipImages;
        // An int is thrown on purpose of the case: it does not derive from std::exception, so
        // cleanup that caught only that type would miss it.
        if (failOnDraw) throw 29;
    }
    std::vector<HtmlPageBox> boxes;
    std::map<int32_t, std::unique_ptr<CTextPage>> pages;
    std::vector<std::pair<int, int>> pictures;
    // Starts as true so that a later false proves the writer really called DrawPicture with that
    // value.
    bool skippedImages = true;
    bool failOnDraw = false;
    bool collected = false;
    std::map<int32_t, std::vector<VectorPathRecord>> vectors;
    // Hands the records over and leaves an empty list, so a second call for the same page yields
    // nothing. A page without records gets an empty entry from the map.
    std::vector<VectorPathRecord> TakeVectorPaths(int32_t n) override { return std::exchange(vectors[n], {}); }
};

class HtmlWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's files.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("html-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed may have left a directory of the same name, and old output would
        // make the existence checks below pass or fail wrongly.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST(HtmlTextTest, FontCss)
{
    struct Case {
        const char* face;
        const char* family;
        const char* style;
    };
    // A known face loses its style suffix and is written bare, while others are quoted. The last
    // case shows that quotes, braces and angle brackets are dropped from the name, since they
    // would end the CSS string or rule early.
    const std::vector<Case> cases = {
        {"Arial,Bold", "Arial,serif", "normal"},
        {"TimesNewRoman,Italic", "Times,serif", "italic"},
        {"Helvetica-Oblique", "\"Helvetica-Oblique\",serif", "oblique"},
        {"Odd\"}<Name", "\"OddName\",serif", "normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(FontFamilyCss(c.face), c.family);
        EXPECT_EQ(FontStyleCss(c.face), c.style);
    }
}

TEST(HtmlTextTest, PictureSizes)
{
    struct Case {
        int32_t width, height, pictureWidth, pictureHeight;
    };
    // The longer side is scaled to about 1000 and fractions are cut off: 612 / 792 * 1000 = 772.7
    // gives 772. An empty page falls back to 1000 x 1000, and 10 / 14400 * 1000 = 0.7 is raised to
    // 1 so that a picture has at least one pixel each way.
    for (const Case& c : {Case{595, 842, 706, 999}, Case{612, 792, 772, 1000}, Case{792, 612, 1000, 772},
                        Case{0, 0, 1000, 1000}, Case{14400, 10, 1000, 1}}) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(CHtmlWriter::PictureSize(c.width, c.height), std::make_pair(c.pictureWidth, c.pictureHeight));
    }
    // The folder name is relative: directory and extension go, and a name without an extension
    // works the same way.
    EXPECT_EQ(CHtmlWriter::PictureFolderName("/out/report.html"), "report_files");
    EXPECT_EQ(CHtmlWriter::PictureFolderName("report"), "report_files");
}

// Two pages of 612 x 792 points with text on both: boxes at 0 and 812, rules at 802 and 1614,
// one picture each in report_files, escaped text and one class per font.
TEST_F(HtmlWriterTest, TwoPages)
{
    FakeSource source;
    source.boxes = {{612, 792, 0}, {612, 792, 0}};
    source.pages[1] = glean::testing::MakeTextPage({{u"a<b & c>", 72, 200, 100}});
    // The list at the end gives the two letters different fonts, 2 and 3, so that one block has to
    // be split into two spans.
    source.pages[2] = glean::testing::MakeTextPage({{u"xy", 72, 90, 100, 10, false, 0, {2, 3}}});
    CFontList fonts;
    CHtmlWriter writer(source, &fonts, dir / "report.html");
    ASSERT_TRUE(writer.Write());
    const std::string html = ReadWholeFile(dir / "report.html");
    EXPECT_NE(html.find("<div style=\"position:absolute;left:0px;top:0px;width:612px;height:792px;overflow:hidden\">"
                        "\r\n<div style=\"position:absolute;left:0px;top:0px\">\r\n"
                        "<img src=\"report_files/image001.jpg\" width=612 height=792></div>\r\n"),
              std::string::npos);
    // Pages are stacked with 20 points between them, 792 + 20 = 812, and the rule stands in the
    // middle of that gap at 792 + 10 = 802. For the second page it is 812 + 792 + 10 = 1614.
    EXPECT_NE(html.find("top:812px;width:612px;height:792px"), std::string::npos);
    EXPECT_NE(html.find("<div style=\"position:absolute;top:802px;width:612px\"><HR></div>"), std::string::npos);
    EXPECT_NE(html.find("<div style=\"position:absolute;top:1614px;width:612px\"><HR></div>"), std::string::npos);
    EXPECT_NE(html.find("<div style=\"position:absolute;left:72.00px;top:90.00px\" class=\"cls_002\">"
                        "a&lt;b &amp; c&gt;</div>\r\n"),
              std::string::npos);
    // With two fonts in one block, the classes stand on the inner spans, one span per font.
    EXPECT_NE(html.find(">\r\n<span class=\"cls_002\">x</span>\r\n<span class=\"cls_003\">y</span>\r\n</div>"),
              std::string::npos);
    // A doubled carriage return would mean that line ends already written as CR LF were translated
    // once more on the way to disk.
    EXPECT_EQ(html.find("\r\r"), std::string::npos);
    // The tail is 7 + 2 + 7 + 2 = 18 characters, so this also shows that nothing follows the
    // closing tag.
    EXPECT_EQ(html.substr(html.size() - 18), "</body>\r\n</html>\r\n");
    // The raster is larger than the place it fills: 772 x 1000 pixels are shown at 612 x 792.
    EXPECT_EQ(source.pictures, (std::vector<std::pair<int, int>>{{772, 1000}, {772, 1000}}));
    EXPECT_FALSE(source.skippedImages);
    EXPECT_TRUE(std::filesystem::exists(dir / "report_files/image001.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "report_files/image002.jpg"));
    // The list is compared to the letter, blanks included. The document appears with its full
    // path, the pictures relative to it.
    EXPECT_EQ(ReadWholeFile(dir / "report_files/filelist.xml"),
              "<output_files> <output_file> " + (dir / "report.html").string() +
                  "</output_file>\r\n<output_file>report_files/image001.jpg</output_file> \r\n"
                  "<output_file>report_files/image002.jpg</output_file> \r\n</output_files> \r\n");
}

// A page without blocks keeps its place; a sideways page is laid out turned.
TEST_F(HtmlWriterTest, EmptyAndSidewaysPages)
{
    FakeSource source;
    // Only the third page gets text; the second is turned by 90 degrees.
    source.boxes = {{612, 792, 0}, {612, 792, 90}, {612, 792, 0}};
    source.pages[3] = glean::testing::MakeTextPage({{u"end", 72, 100, 100}});
    CHtmlWriter writer(source, nullptr, dir / "doc.html");
    ASSERT_TRUE(writer.Write());
    const std::string html = ReadWholeFile(dir / "doc.html");
    // Turned, the second page is 792 wide and 612 high, so the third starts at 812 + 612 + 20 =
    // 1444.
    EXPECT_NE(html.find("top:812px;width:792px;height:612px"), std::string::npos);
    EXPECT_NE(html.find("top:1444px;width:612px;height:792px"), std::string::npos);
    // The first and last match coincide, so there is no second rule although the document has
    // three pages.
    EXPECT_EQ(html.find("<HR>"), html.rfind("<HR>"));
    EXPECT_EQ(source.pictures[1], std::make_pair(1000, 772));
}

// Side-by-side prose columns are written one after the other, each top to bottom, at the
// places where they stand.
TEST_F(HtmlWriterTest, ColumnsInReadingOrder)
{
    // The title runs from 150 to 450 and so reaches over both columns, which span 72 to 290 and
    // 320 to 540.
    std::vector<TextRun> runs = {{u"the title over both columns", 150, 450, 70, 18}};
    // Left and right lines are added in turn, row by row. Output in plain input order would mix
    // the columns, so the test passes only if the writer reorders them.
    for (int k = 0; k < 10; ++k) {
        const float bottom = 100.0f + 14.0f * static_cast<float>(k);
        std::u16string letter(1, static_cast<char16_t>(u'a' + k));
        runs.push_back({u"left line " + letter, 72, 290, bottom});
        runs.push_back({u"right line " + letter, 320, 540, bottom});
    }
    FakeSource source;
    source.boxes = {{612, 792, 0}};
    source.pages[1] = glean::testing::MakeTextPage(runs);
    CHtmlWriter writer(source, nullptr, dir / "columns.html");
    ASSERT_TRUE(writer.Write());
    const std::string& body = writer.Body();
    size_t last = body.find("the title over both columns");
    ASSERT_NE(last, std::string::npos);
    // The search position moves on with each line found. This demands the title first, then all
    // left lines from a to j, then all right lines.
    for (const char* side : {"left", "right"})
        for (int k = 0; k < 10; ++k) {
            const std::string line = std::string(side) + " line " + static_cast<char>('a' + k);
            const size_t at = body.find(line);
            ASSERT_NE(at, std::string::npos) << line;
            EXPECT_GT(at, last) << line;
            last = at;
        }
    EXPECT_NE(body.find("<div style=\"position:absolute;left:320.00px;top:90.00px\" class=\"cls_002\">right line a"),
              std::string::npos);
}

TEST_F(HtmlWriterTest, FontClassRules)
{
    FakeSource source;
    source.boxes = {{612, 792, 0}};
    source.pages[1] = glean::testing::MakeTextPage({{u"one", 72, 100, 100}, {u"two", 72, 100, 200}});
    CFontList fonts;
    CHtmlWriter writer(source, &fonts, dir / "f.html");
    ASSERT_TRUE(writer.Write());
    // No entry 2 in an empty font list: the class is used without rules.
    EXPECT_EQ(writer.Head().find("cls_002{"), std::string::npos);
    EXPECT_EQ(writer.Body().find("class=\"cls_002\">one") != std::string::npos, true);
}

TEST_F(HtmlWriterTest, FailuresLeaveNothing)
{
    struct Case {
        const char* name;
        std::filesystem::path output;
        bool failOnDraw;
    };
    const std::vector<Case> cases = {
        {"folder cannot be written", dir / "missing" / "out.html", false},
        {"damaged page", dir / "out.html", true},
    };
    // The two cases fail in different ways: a missing parent folder makes Write() return false,
    // while a throwing page lets the exception pass through to the caller. Neither may leave a
    // document or picture folder behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource source;
        source.boxes = {{612, 792, 0}, {612, 792, 0}};
        source.failOnDraw = c.failOnDraw;
        CHtmlWriter writer(source, nullptr, c.output);
        if (c.failOnDraw)
            EXPECT_ANY_THROW(writer.Write());
        else
            EXPECT_FALSE(writer.Write());
        EXPECT_FALSE(std::filesystem::exists(c.output));
        EXPECT_FALSE(std::filesystem::exists(c.output.parent_path() / "out_files"));
    }
}

// A failed conversion removes only what it wrote itself: a file or folder that stood under the
// output's name before is left as it was.
TEST_F(HtmlWriterTest, FailureKeepsWhatWasThere)
{
    struct Case {
        const char* name;
        bool folder;  // the output's name is taken by a folder, else by an older file
    };
    for (const Case& c : {Case{"a folder under the output's name", true}, Case{"writes that fail", false}}) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path output = dir / (c.folder ? "taken.html" : "older.html");
        if (c.folder) {
            // A folder cannot be opened as a file, so writing fails here without any injected
            // error.
            std::filesystem::create_directory(output);
        } else {
            std::ofstream(output, std::ios::binary) << "older";
        }
        FakeSource source;
        source.boxes = {{612, 792, 0}};
        CHtmlWriter writer(source, nullptr, output);
        if (!c.folder)
            platform::FailWritesAfterForTesting(0);
        // The result is kept in a variable so that the injected failure can be switched off before
        // the file is read back and before other tests write.
        const bool written = writer.Write();
        platform::FailWritesAfterForTesting(-1);
        EXPECT_FALSE(written);
        if (c.folder)
            EXPECT_TRUE(std::filesystem::is_directory(output));
        else
            EXPECT_EQ(ReadWholeFile(output.string()), "older");
    }
}

} // namespace

// Vector records as a script block after the page picture: polygons, upright boxes and thin
// segments as rectangles, other segments as lines, colours red first; the library is copied
// beside the pictures and loaded by the head. Without the library the option does nothing.
TEST_F(HtmlWriterTest, VectorScript)
{
    // A segment is one record of kind 0 that carries its colour in value.
    auto segment = [](int x0, int y0, int x1, int y1, int width, int color) {
        VectorPathRecord r;
        r.startX = x0, r.startY = y0, r.endX = x1, r.endY = y1, r.lineWidth = width, r.kind = 0, r.value = color;
        return r;
    };
    // A polygon is a header of kind 1 holding the number of points, followed by one record per
    // point. Points have kind 2, except the last with kind 3, and each repeats the colour.
    auto polygon = [](std::vector<std::pair<int, int>> points, int color) {
        std::vector<VectorPathRecord> records(1);
        records[0].kind = 1;
        records[0].value = static_cast<int32_t>(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            VectorPathRecord v;
            v.startX = v.endX = points[i].first, v.startY = v.endY = points[i].second;
            v.kind = i + 1 == points.size() ? 3 : 2;
            v.value = color;
            records.push_back(v);
        }
        return records;
    };
    std::vector<VectorPathRecord> records;
    for (const auto& part : {polygon({{200, 200}, {2000, 400}, {1000, 2000}}, 0x0000FF),
                             polygon({{200, 200}, {2000, 200}, {2000, 1000}, {200, 1000}}, 0x00FF00),
                             std::vector<VectorPathRecord>{segment(200, 200, 2000, 2000, 25400, 0xFF0000),
                                                           segment(200, 4000, 2000, 4000, 38100, 0x123456)}})
        records.insert(records.end(), part.begin(), part.end());
    const std::filesystem::path library = dir / "linework.js";
    std::ofstream(library) << "function jsGraphics() {}\n";

    FakeSource source;
    source.boxes = {{612, 792, 0}};
    source.vectors[1] = records;
    HtmlWriterOptions options;
    options.vectorGraphics = true;
    options.drawingLibrary = library;
    CHtmlWriter writer(source, nullptr, dir / "out" / "v.html", options);
    // Write() does not create the parent folder itself, as the missing folder case above shows, so
    // it has to exist by now.
    std::filesystem::create_directories(dir / "out");
    ASSERT_TRUE(writer.Write());
    EXPECT_TRUE(source.collected);
    const std::string html = ReadWholeFile(dir / "out" / "v.html");
    // The library must load before the line that creates the jsGraphics object, and its path is
    // relative to the document.
    EXPECT_NE(html.find("--></style>\r\n<script type=\"text/javascript\" src=\"v_files/linework.js\"></script>\r\n"
                        "<script>var jg=new jsGraphics();</script>\r\n</head>"),
              std::string::npos)
        << html;
    // Twenty record units make one pixel, so 200 becomes 10. Box sizes count both end pixels: 100
    // - 10 + 1 = 91. A width of 25400 gives stroke 2.00, or 12700 per point; the 38100 line is 3
    // thick and, centred on y = 200, starts at 199. The low byte is red, so 0x123456 turns into
    // #563412.
    EXPECT_NE(html.find("width=612 height=792></div>\r\n<script type=\"text/javascript\">\r\n"
                        "jg.setColor(\"#ff0000\");\r\njg.fillPolygon(new Array(10,100,50),new Array(10,20,100));\r\n"
                        "jg.setColor(\"#00ff00\");\r\njg.fillRect(10,10,91,41);\r\n"
                        "jg.setColor(\"#0000ff\");\r\njg.setStroke(2.00);\r\njg.drawLine(10,10,100,100);\r\n"
                        "jg.setColor(\"#563412\");\r\njg.fillRect(10,199,91,3);\r\n"
                        "jg.paint();\r\n</script>\r\n"),
              std::string::npos)
        << html;
    EXPECT_EQ(ReadWholeFile(dir / "out" / "v_files" / "linework.js"), "function jsGraphics() {}\n");

    // The same records with a library path that does not exist: the document is still written, but
    // vectors are not even collected and no script tag appears.
    FakeSource without;
    without.boxes = {{612, 792, 0}};
    without.vectors[1] = records;
    options.drawingLibrary = dir / "missing.js";
    CHtmlWriter plain(without, nullptr, dir / "out" / "p.html", options);
    ASSERT_TRUE(plain.Write());
    EXPECT_FALSE(without.collected);
    EXPECT_EQ(ReadWholeFile(dir / "out" / "p.html").find("<script"), std::string::npos);
}
