/*
 * Checks how a drawn object becomes a picture in the HTML: a small vector group is rendered to
 * JPEG or PNG bytes, kept in memory or saved to a folder, and linked by an IMG tag with its
 * position rules and DIV. The tests compare the markup as exact text and read the pixel size back
 * out of the encoded bytes. The settings object carries state between calls: the pictures kept so
 * far, the rule budget and the write failure flag.
 */
#include "engine/html/HtmlLeaves.h"

#include "engine/page/model/CEDOCPath.h"
#include "platform/file/SaveFile.h"
#include "platform/text/TextCodec.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace html;

namespace {

// A group of one red box, `width` by `height` points.
std::unique_ptr<CEDOCPath> BoxGroup(float width, float height)
{
    auto group = std::make_unique<CEDOCPath>();
    group->kind = CEDOCPath::kGeneralPath;
    group->segmentStyle = 0x80000;
    group->left = 100, group->right = 100 + width, group->bottom = 200, group->top = 200 + height;
    auto* box = new CEDOCPath;
    box->kind = CEDOCPath::kFilledBox;
    box->paintFlags = CEDOCPath::kFillNonZero;
    box->fillColor = 0x0000FF;
    // The box fills just the left half; the expected picture sizes follow the group's full
    // rectangle.
    box->left = 100, box->right = 100 + width / 2, box->bottom = 200, box->top = 200 + height;
    group->subPaths = new CEDOCObList(10);
    group->subPaths->AddTail(box);
    return group;
}

// No picture folder is set, so pictures collect in memoryPictures unless a test names a folder.
HTML4ConversionSettings ReportSettings()
{
    HTML4ConversionSettings settings;
    settings.baseName = u"report";
    settings.encodedBaseName = u"report";
    // Counted from zero: 2 appears as 3 in file names and in #page_3.
    settings.currentPage = 2;
    return settings;
}

// Width and height from a PNG's header or a JPEG's frame header; -1 when neither is found.
std::pair<int, int> PictureSize(const std::vector<unsigned char>& b)
{
    auto be16 = [&](size_t at) { return b[at] << 8 | b[at + 1]; };
    // PNG holds width and height as four big-endian bytes at 16 and 20; reading the low two is
    // enough below 65536 pixels.
    if (b.size() > 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return {be16(18), be16(22)};
    if (b.size() > 4 && b[0] == 0xFF && b[1] == 0xD8)
        for (size_t at = 2; at + 9 < b.size();) {
            if (b[at] != 0xFF)
                break;
            // Baseline and progressive frame headers store the height before the width, hence the
            // swapped offsets.
            if (b[at + 1] == 0xC0 || b[at + 1] == 0xC2)
                return {be16(at + 7), be16(at + 5)};
            // A segment's length counts its own two bytes but not the two marker bytes.
            at += 2 + be16(at + 2);
        }
    return {-1, -1};
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(HtmlPictures, NamesCountPicturesOfThePageTogether)
{
    HTML4ConversionSettings settings = ReportSettings();
    settings.pictureLinkPrefix = u"report_images/";
    const auto group = BoxGroup(30, 15);
    TextSink sink;
    // The order is left, right, top, bottom: 50 - 10 is the width 40, and 40 - 20 the height 20.
    const CPXRect rect(10, 50, 40, 20);
    // The last flag swaps the id for an inline size; the one before it marks an inline picture,
    // with "xi" in the name, an "inl_" id and no newline. The number passed goes into the id,
    // while the file number keeps counting, so the third call yields file 3 with id 1.
    WritePictureTag(*group, u"", sink, rect, 75, settings, 1, false, true);
    WritePictureTag(*group, u"", sink, rect, 75, settings, 2, false, false);
    WritePictureTag(*group, u"", sink, rect, 75, settings, 1, true, false);
    EXPECT_EQ(sink, "<IMG src=\"report_images/report3x1.jpg\" style=\"width:40px;height:20px;\">\n"
                    "<IMG src=\"report_images/report3x2.jpg\" id=\"img2\">\n"
                    "<IMG src=\"report_images/report3xi3.jpg\" id=\"inl_img1\">");
    ASSERT_EQ(settings.memoryPictures.size(), 3u);
    // The link prefix belongs to the src value, not to the stored name.
    EXPECT_EQ(settings.memoryPictures[1].name, u"report3x2.jpg");
    EXPECT_EQ(settings.memoryPictures[2].name, u"report3xi3.jpg");
}

TEST(HtmlPictures, RenderedPictureDecodesAtTheResolution)
{
    const auto group = BoxGroup(75, 30); // 100 x 40 px at 96 dpi
    struct Case {
        int png;
        float resolution;
        std::pair<int, int> size;
    };
    // Scale is resolution / 72, so at 144 dpi 75 x 30 points double to 150 x 60 pixels.
    for (const Case& c : {Case{0, 96, {100, 40}}, Case{1, 96, {100, 40}}, Case{1, 144, {150, 60}}}) {
        SCOPED_TRACE(c.png);
        HTML4ConversionSettings settings;
        settings.pngPictures = c.png;
        const std::vector<unsigned char> bytes = RenderObjectPicture(*group, 75, c.resolution / 72, settings);
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(bytes[0], c.png ? 0x89 : 0xFF);
        EXPECT_EQ(PictureSize(bytes), c.size);
    }
}

TEST(HtmlPictures, HugeObjectIsDrawnSmaller)
{
    const auto group = BoxGroup(3e4f, 3e3f); // 40000 x 4000 px at 96 dpi
    HTML4ConversionSettings settings;
    // 160 million pixels must shrink to 40000, about 63 times per side, giving roughly 632 x 63.
    // The lower bound below catches a picture shrunk much further than needed.
    settings.pictureMaxPixels = 40000;
    const auto [width, height] = PictureSize(RenderObjectPicture(*group, 75, 96.0f / 72, settings));
    EXPECT_GT(width, 0);
    EXPECT_LE(int64_t(width) * height, 40000);
    EXPECT_GT(int64_t(width) * height, 30000);
}

TEST(HtmlPictures, LowPictureBoxGetsItsHeightAsLineHeight)
{
    HTML4ConversionSettings settings = ReportSettings();
    CPXPage page(nullptr);
    page.root.SetRect({0, 800, 1000, 0});
    auto picture = std::make_unique<CPXImage>();
    const auto group = BoxGroup(30, 7);
    picture->source = group.get();
    // Tops are measured up from the page bottom: 1000 - 900 gives top:100px, and 900 - 891 the
    // height 9.
    picture->SetRect({20, 60, 900, 891});
    page.pictures.push_back(std::move(picture));
    auto empty = std::make_unique<CPXImage>(); // no members: not written
    page.pictures.push_back(std::move(empty));

    TextSink rules;
    WritePictureStyles(page, settings, rules);
    EXPECT_EQ(rules, "#page_3 #dimg1 {position:absolute;top:100px;left:20px;z-index:-1;width:40px;height:9px;"
                     "font-size: 1px;line-height:9px;}\n#page_3 #dimg1 #img1 {width:40px;height:9px;}\n\n");
    // The picture's two rules are taken from the budget; the empty one costs nothing.
    EXPECT_EQ(settings.ruleBudget, 4092);
    TextSink divs;
    WritePictureDivs(page, settings, divs);
    EXPECT_EQ(divs, "<DIV id=\"dimg1\">\n<IMG src=\"report3x1.jpg\" id=\"img1\">\n</DIV>\n\n");
}

TEST(HtmlPictures, FilesGoIntoTheFolderUnderUtf8Names)
{
    tide_test::ScratchDir dir;
    HTML4ConversionSettings settings = ReportSettings();
    settings.baseName = u"r\u00e9p ort";
    // The link uses the encoded name, the file on disk the plain one, so both must be set
    // together.
    settings.encodedBaseName = CURLEncode::Encode(settings.baseName);
    settings.pictureFolder = platform::Utf8ToUtf16(dir.path().string() + "/");
    const auto group = BoxGroup(30, 15);
    TextSink sink;
    WritePictureTag(*group, u"", sink, CPXRect(0, 40, 20, 0), 75, settings, 1, false, false);
    EXPECT_EQ(sink, "<IMG src=\"r%C3%A9p%20ort3x1.jpg\" id=\"img1\">\n");
    EXPECT_FALSE(settings.pictureWriteFailed);
    EXPECT_TRUE(settings.memoryPictures.empty());
    EXPECT_EQ(PictureSize(ReadBytes(dir / "r\xc3\xa9p ort3x1.jpg")), std::make_pair(40, 20));
}

TEST(HtmlPictures, PictureThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    tide_test::ScratchDir dir;
    tide_test::WriteTextFile(dir / "plain", "a file, not a folder");
    const auto group = BoxGroup(30, 15);
    struct Case {
        std::string folder;
        int64_t failAfter;
    };
    // The first folder is really a file, so nothing can be created in it; the second exists, but
    // writing breaks off partway.
    for (const Case& c : {Case{(dir / "plain").string() + "/", -1}, Case{(dir / "out").string() + "/", 100}}) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directory(dir / "out");
        HTML4ConversionSettings settings = ReportSettings();
        settings.pictureFolder = platform::Utf8ToUtf16(c.folder);
        platform::FailWritesAfterForTesting(c.failAfter);
        TextSink sink;
        WritePictureTag(*group, u"", sink, CPXRect(0, 40, 20, 0), 75, settings, 1, false, false);
        // The write limit outlives the call, so it is lifted before the checks and later tests.
        platform::FailWritesAfterForTesting(-1);
        EXPECT_TRUE(settings.pictureWriteFailed);
        // A file begun before the failure must be gone again.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
    }
}

// Separators such as / and ? are encoded too, so this suits a single name, not a whole URL. A
// surrogate pair becomes one four-byte sequence.
TEST(HtmlPictures, UrlEncodingTakesUtf8Bytes)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"a b", u"a%20b"},
        {u"\u4e2d", u"%E4%B8%AD"},
        {u"~", u"%7E"},
        {u"Az09-._", u"Az09-._"},
        {u"a&b=c?d#e/f%", u"a%26b%3Dc%3Fd%23e%2Ff%25"},
        {u"\U0001F600", u"%F0%9F%98%80"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(CURLEncode::Encode(text), encoded);
}
