#include "engine/rtf/page/ShapeWriter.h"

#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "platform/text/RtfPictureText.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace shape_writer_test {

std::unique_ptr<CEDOCPath> PictureGroup(float l, float t, float r, float b)
{
    auto group = std::make_unique<CEDOCPath>();
    group->segmentStyle = 0x80000;
    group->kind = CEDOCPath::kGeneralPath;
    group->color = 0xFFFFFF;
    group->Set(l, t, r, b);
    group->subPaths = new CEDOCObList;
    auto* fill = new CEDOCPath;
    fill->segmentStyle = CEDOCPath::kRectangleSegment;
    fill->paintFlags = CEDOCPath::kFillNonZero;
    fill->fillColor = 0x0000FF;
    fill->Set(l + 2, t - 2, r - 2, b + 2);
    group->subPaths->AddTail(fill);
    return group;
}

// The number after a control word, or -1 when it is absent.
long Word(const std::string& rtf, const std::string& word)
{
    std::smatch m;
    if (!std::regex_search(rtf, m, std::regex("\\\\" + word + "(-?[0-9]+)")))
        return -1;
    return std::stol(m[1]);
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ShapeWriter, JpegPictureSize)
{
    auto group = PictureGroup(100, 536, 172, 500);  // 72 x 36 points
    std::string floating, inlined;
    ASSERT_TRUE(WriteJpegPictureData(floating, *group, 75, false, false));
    EXPECT_EQ(floating.rfind("\\picw96\\pich48\\picwgoal1920\\pichgoal960\\picscalex100\\picscaley100\n", 0), 0u)
        << floating.substr(0, 80);
    ASSERT_TRUE(WriteJpegPictureData(inlined, *group, 75, false, true));
    EXPECT_EQ(Word(inlined, "picwgoal"), 1440);
    EXPECT_EQ(Word(inlined, "pichgoal"), 720);
    // The hex of a JPEG: lower case, 128 digits a full line, closed by a line feed and "}}".
    const size_t start = inlined.find('\n') + 1;
    EXPECT_EQ(inlined.substr(start, 4), "ffd8");
    EXPECT_EQ(inlined.find('\n', start) - start, 128u);
    EXPECT_EQ(inlined.substr(inlined.size() - 3), "\n}}");
    EXPECT_EQ(inlined.find_first_of("ABCDEF", start), std::string::npos);
}

TEST(ShapeWriter, PictureShapes)
{
    ConversionSettings settings;
    auto group = PictureGroup(100, 536, 172, 500);
    const CEDOCRect page(0, 842, 595, 0);
    struct Case {
        const char* name;
        bool dib, imagesOnly, inlined;
        int dibitmaps;
    };
    const Case cases[] = {
        {"a frame without result picture", false, false, false, 0},
        {"a frame with its bitmap result", true, false, false, 1},
        {"an images-only frame takes no result", true, true, false, 0},
        {"an inline picture with its bitmap result", true, false, true, 1},
    };
    for (const Case& c : cases) {
        settings.dibResultPictures = c.dib;
        std::string out;
        if (c.inlined)
            ASSERT_TRUE(WriteInlinePicture(out, *group, settings)) << c.name;
        else
            ASSERT_TRUE(WritePictureShape(out, *group, page, c.imagesOnly, true, settings)) << c.name;
        EXPECT_EQ(Count(out, "\\dibitmap0"), c.dibitmaps) << c.name;
        EXPECT_EQ(Count(out, "{"), Count(out, "}")) << c.name;
        EXPECT_EQ(Count(out, "\\jpegblip"), 1) << c.name;
        if (!c.inlined) {
            EXPECT_EQ(Word(out, "shptop"), 306 * 20) << c.name;
            EXPECT_EQ(Word(out, "shpleft"), 2000) << c.name;
            EXPECT_EQ(Word(out, "shpright"), 2000 + 1440) << c.name;
            EXPECT_EQ(Word(out, "shpbottom"), 306 * 20 + 720) << c.name;
        }
        if (c.dibitmaps) {
            // Drawn at a pixel a point: 72 x 36 pixels, 24 bits, rows of 216 bytes.
            EXPECT_NE(out.find("\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes216\\picw72\\pich36\\picwgoal1440"
                               "\\pichgoal720\\picscalex100\\picscaley100\n28000000"),
                      std::string::npos)
                << c.name;
        }
    }
    // A drawing too wide for any picture leaves no picture group behind, nor a result picture.
    auto wide = PictureGroup(0, 20, 40000, 0);
    settings.dibResultPictures = true;
    std::string none;
    EXPECT_FALSE(WritePictureShape(none, *wide, page, false, true, settings));
    EXPECT_FALSE(WriteInlinePicture(none, *wide, settings));
    EXPECT_FALSE(WriteDibPictureData(none, *wide));
    EXPECT_EQ(none, "");

    // Images only: the background's complement shows through as transparent.
    std::string out;
    group->color = 0x000000;
    ASSERT_TRUE(WritePictureShape(out, *group, page, true, false, settings));
    EXPECT_NE(out.find("{\\sp{\\sn pictureTransparent}{\\sv 16777215}}"), std::string::npos);
    EXPECT_NE(out.find("\\shpbypara\\shpbxcolumn"), std::string::npos);
}

TEST(ShapeWriter, VectorShapes)
{
    // Measured from a reference whose left is 0 and top 800.
    auto rule = std::make_unique<CEDOCPath>();
    rule->paintFlags = CEDOCPath::kFillNonZero;
    rule->fillColor = 0;
    rule->strokeColor = kNoColor;
    rule->Set(10, 700.25f, 110, 699.75f);  // 0.5 points high
    ShapeStream shapes(0, 800, false);
    shapes.Rectangle(*rule);
    const std::string r = shapes.Finish();
    // 10 twips high, widened by 5 above and below around the same middle.
    EXPECT_EQ(Word(r, "shptop"), 1995 - 5);
    EXPECT_EQ(Word(r, "shpbottom"), 2005 + 5);
    EXPECT_EQ(Word(r, "shpleft"), 200);
    EXPECT_EQ(Word(r, "shpright"), 2200);
    EXPECT_NE(r.find("{\\sp{\\sn fFilled}{\\sv 1}}"), std::string::npos);
    EXPECT_EQ(r.substr(r.size() - 2), "}\n");
    EXPECT_EQ(Count(r, "{"), Count(r, "}"));

    // White on nothing shows nothing and writes nothing.
    rule->fillColor = 0xFFFFFF;
    ShapeStream invisible(0, 800, false);
    invisible.Rectangle(*rule);
    EXPECT_EQ(invisible.Finish(), "");

    // A line whose end lies outside its path's clip is cut at the clip's edge, its height in
    // proportion.
    auto path = std::make_unique<CEDOCPath>();
    path->paintFlags = CEDOCPath::kStroke;
    path->segmentStyle = CEDOCPath::kLine;
    path->x1 = 10, path->y1 = 700, path->x2 = 110, path->y2 = 600;
    path->Set(10, 700, 110, 600);
    path->lineWidth = 1;
    path->strokeColor = 0x123456;
    path->clipPath = new CEDOCPath;
    path->clipPath->Set(0, 800, 60, 500);
    ShapeStream lines(0, 800, true);
    lines.PathObject(*path);
    const std::string l = lines.Finish();
    EXPECT_EQ(Word(l, "shpleft"), 200);
    EXPECT_EQ(Word(l, "shptop"), 2000);
    EXPECT_EQ(Word(l, "shpright"), 1200);
    EXPECT_EQ(Word(l, "shpbottom"), 3000);
    EXPECT_NE(l.find("\\shpbxcolumn\\shpbypara"), std::string::npos);
    EXPECT_NE(l.find("{\\sp{\\sn lineWidth}{\\sv 12700}}"), std::string::npos);
    EXPECT_NE(l.find("{\\sp{\\sn lineColor}{\\sv 1193046}}"), std::string::npos);

    // Two shapes in one stream: the second opens once the first is closed.
    ShapeStream two(0, 800, false);
    path->clipPath->Set(0, 800, 600, 0);
    two.PathObject(*path);
    two.PathObject(*path);
    const std::string t = two.Finish();
    EXPECT_EQ(Count(t, "}\n{\\shp{"), 1);
    EXPECT_EQ(Count(t, "{"), Count(t, "}"));
}

TEST(ShapeWriter, RotatedText)
{
    struct Case {
        float angle;
        long rotation;
    };
    for (const Case& c : {Case{-45, 20643840}, Case{45, 2949120}, Case{-90, 17694720}}) {
        CEDOCPhrase phrase(1, c.angle, 0x0000FF, 0xFFFFFF, u"STAMP", 0, 0, nullptr, 20, CEDOCRect(100, 500, 200, 400), 1);
        auto* letter = new CEDOCLetter(1, c.angle, 0, 0xFFFFFF, 'S', nullptr, 20, CEDOCRect(100, 500, 200, 400), 2);
        letter->baselineStart = {100, 400};
        letter->baselineEnd = {160, 460};
        letter->corners[0] = {90, 410};
        phrase.letters.AddTail(letter);
        std::string out;
        WriteRotatedTextShape(out, phrase, 0, 842, [](std::string& text, const CEDOCPhrase&) { text += "STAMP"; });
        EXPECT_NE(out.find("{\\sp{\\sn rotation}{\\sv " + std::to_string(c.rotation) + "}}"), std::string::npos)
            << c.angle;
        EXPECT_NE(out.find("{\\sp{\\sn gtextUNICODE}{\\sv STAMP}}"), std::string::npos);
        EXPECT_NE(out.find("{\\sp{\\sn fillColor}{\\sv 255}}"), std::string::npos);
        EXPECT_EQ(Count(out, "{"), Count(out, "}"));
    }
}

TEST(ShapeWriter, HexDumpLines)
{
    std::string out;
    platform::RtfHexDump dump(out);
    const uint8_t bytes[100] = {0xAB, 0x01};
    dump.Write(bytes, 40);
    dump.Write(bytes, 30);  // crosses the line end: 64 bytes, then 6 more on the next line
    EXPECT_EQ(out.substr(0, 4), "ab01");
    EXPECT_EQ(out.find('\n'), 128u);
    EXPECT_EQ(out.size(), 128u + 1 + 12);
    std::string property;
    platform::AppendShapeProperty(property, "shapeType", 75);
    EXPECT_EQ(property, "{\\sp{\\sn shapeType}{\\sv 75}}");
}

} // namespace shape_writer_test
