#include "htmlengine/writers/rtf/RtfText.h"

#include "htmlengine/writers/rtf/RtfDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glean;

namespace {

TEST(RtfTextTest, Units)
{
    struct Case {
        char16_t unit;
        const char* rtf;
    };
    const Case cases[] = {
        {u'a', "a"},         {u'{', "\\{"},         {u'}', "\\}"},        {u'\\', "\\\\"},
        {0, "X"},            {0x00E9, "\xE9"},      {0x00FE, "\xFE"},     {0x00FF, "\\u255?"},
        {0x0093, "\\u147?"}, {0x20AC, "\\u8364?"},  {0xFFFD, "\\u-3?"},   {0x8000, "\\u-32768?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        std::string out;
        AppendRtfUnit(out, c.unit);
        EXPECT_EQ(out, c.rtf);
    }
}

TEST(RtfTextTest, PictureShape)
{
    CRtfDocument document(RtfDocumentOptions{true, false, 0, false});
    const size_t start = document.Position();
    AppendRtfPictureShape(document, RtfShapeBox{0, 1, 11900, 16820}, 0, -10000, 3, {}, "NO PIC IN BASIC RUN (1)!!!");
    EXPECT_EQ(document.Body().substr(start),
              "{\\shp\n{\\*\\shpinst\\shpleft0\\shptop1\\shpright11900\\shpbottom16820\\shpwr3\\shpfblwtxt0"
              "\\shpz-10000\\shplid3\n{\\sp{\\sn shapeType}{\\sv 75}}\n{\\sp{\\sn fBehindDocument}{\\sv 1}}"
              "\n{\\sp{\\sn pib}{\\sv {\\pict\\jpegblip\nNO PIC IN BASIC RUN (1)!!!}}}}}");
    const size_t second = document.Position();
    AppendRtfPictureShape(document, RtfShapeBox{}, 1, 0, 0, {0xff, 0xd8, 0x0a}, "unused");
    const std::string shape = document.Body().substr(second);
    EXPECT_NE(shape.find("\\shpfblwtxt1"), std::string::npos);
    EXPECT_NE(shape.find("jpegblip\nffd80a}}}}}"), std::string::npos);
}

TEST(RtfTextTest, RowDefinition)
{
    CRtfDocument document(RtfDocumentOptions{true, false, 0, false});
    const size_t start = document.Position();
    AppendRtfRowDefinition(document, 3);
    EXPECT_EQ(document.Body().substr(start), "\n{\\trowd\\trautofit1\\intbl"
                                             "\n\\cltxlrtb\\clftsWidth1\\cellx2880"
                                             "\n\\cltxlrtb\\clftsWidth1\\cellx5760"
                                             "\n\\cltxlrtb\\clftsWidth1\\cellx8640\n\\row}");
}

} // namespace
