/*
 * Writes pictures, text boxes, vector paths and tables into an RTF document and checks the emitted
 * groups against coordinates worked out by hand. Text and picture positions arrive in points and
 * leave as twips, while vector records already carry the output units. Many checks only search for
 * fragments, so Balanced tests separately that the groups close. Some writers also report through
 * a reference or a return value, such as the next shape id, the outline cursor or the last table
 * item, which lets a caller continue from there.
 */
#include "htmlengine/writers/rtf/RtfDrawing.h"

#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "platform/gp/Targets.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glean;
using glean::testing::TextRun;

namespace {

using tide_test::CountOf;

// Braces balance outside escapes.
bool Balanced(const std::string& text)
{
    // The character after a backslash is skipped, so \{ and \} do not count. Checking for a
    // negative depth on the way rejects }{, whose sum is zero but whose order is wrong.
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        if (depth < 0) return false;
    }
    return depth == 0;
}

std::string Body(const CRtfDocument& doc, size_t from) { return doc.Body().substr(from); }

// Width and height from a baseline JPEG's frame header.
std::pair<int, int> JpegSize(const std::vector<uint8_t>& jpeg)
{
    // After the marker FF C0 come two length bytes and one precision byte, then height and width,
    // high byte first: 03 04 gives 3 << 8 | 4 = 772. Comparing i + 8 with the size avoids an
    // unsigned underflow on short input, which gives 0 x 0.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
            return {jpeg[i + 7] << 8 | jpeg[i + 8], jpeg[i + 5] << 8 | jpeg[i + 6]};
    return {0, 0};
}

TEST(RtfDrawingTest, PagePicture)
{
    CRtfDocument doc({});
    const size_t from = doc.Position();
    // Right is 612 * 20 - 36 * 20 = 11520; the half point of 612.5 is lost before scaling. Bottom
    // is 792 * 20 - 720 = 15120. Without picture bytes, a text takes the place of the hex digits
    // and the braces still close.
    WritePagePictureShape(doc, {0xAB, 0x01}, 612.5, 792, 36, 7);
    EXPECT_EQ(Body(doc, from),
              "{\\shp\n{\\*\\shpinst\\shpleft0\\shptop0\\shpright11520\\shpbottom15120\\shpwr3\\shpfblwtxt1\\shpz-10000"
              "\\shplid7\n{\\sp{\\sn shapeType}{\\sv 75}}\n{\\sp{\\sn fBehindDocument}{\\sv 1}}\n{\\sp{\\sn pib}{\\sv "
              "{\\pict\\jpegblip\nab01}}}}}");
    const size_t empty = doc.Position();
    WritePagePictureShape(doc, {}, 612, 792, 0, 8);
    EXPECT_NE(Body(doc, empty).find("\nNO PIC IN BASIC RUN (1)!!!}}}}}"), std::string::npos);

    // 792 points high: zoom 1000 / 704 pixels; a margin of 36 points cuts 45 pixels at the left
    // and the top only.
    const PagePictureSize size = PagePictureSizeFor(612, 792);
    EXPECT_EQ(size.height, 1000);
    EXPECT_EQ(size.width, 772);
    EXPECT_EQ(PagePictureCut(36, size.zoom), 45);
    EXPECT_EQ(PagePictureCut(0.01, size.zoom), 0);
    gp::RasterTarget raster(size.width, size.height);
    raster.Clear(0xFFFFFF);
    EXPECT_EQ(JpegSize(EncodePagePicture(raster, 45)), std::make_pair(727, 955));
    EXPECT_EQ(JpegSize(EncodePagePicture(raster, 0)), std::make_pair(772, 1000));
}

TEST(RtfDrawingTest, PictureShapes)
{
    auto page = glean::testing::MakeTextPage({{u"", 100.5f, 200.25f, 300.0f, 50.0}});
    CTextItem& item = *page->firstItem;
    item.recordNumber = 42;
    // The run ends at 300 and is 50 high, so it starts at 250. Left is (100.5 - 36) * 20 = 1290,
    // top (250 - 36) * 20 = 4280 and the width 99.75 * 20 = 1995. The record number becomes the
    // stacking order, \shpz42.
    const RtfShapeBox box = PictureShapeBox(item, 36, 36, 3);
    EXPECT_EQ(box.left, 1290);
    EXPECT_EQ(box.top, 4280);
    EXPECT_EQ(box.right, 1290 + 1995);
    EXPECT_EQ(box.bottom, 4280 + 1000);
    EXPECT_EQ(box.order, 42);
    // An image above the top margin still starts at 1.
    EXPECT_EQ(PictureShapeBox(item, 0, 400, 3).top, 1);

    // Clip group 5 has two subpaths: two freeforms, each filled with the picture.
    const std::vector<ClipPathRecord> outline = {
        {9, 9, 4, 0, 1},     {0, 0, 4, 0, 1},     {100, 80, 5, 0, 3}, {0, 0, 5, 0, 3},  {50, 0, 5, 0, 3},
        {50, 40, 5, 0, 3},   {100, 80, 5, 1, 2},  {60, 40, 5, 1, 2},  {100, 40, 5, 1, 2},
    };
    struct Case {
        const char* name;
        int32_t outlineId;
        size_t shapes;
        size_t fills;
    };
    // An outline id that no record carries falls back to the plain, unclipped shape.
    for (const Case& c : std::vector<Case>{{"not clipped", -1, 1, 0}, {"unknown outline", 9, 1, 0}, {"two contours", 5, 2, 2}}) {
        SCOPED_TRACE(c.name);
        CRtfDocument doc({});
        const size_t from = doc.Position();
        size_t cursor = 0;
        WritePictureShape(doc, box, {0x01}, outline, c.outlineId, cursor);
        const std::string out = Body(doc, from);
        EXPECT_EQ(CountOf(out, "{\\shp\n{\\*\\shpinst\\shpleft1290\\shptop4280\\shpright3285\\shpbottom5280\\shpwr3"
                             "\\shpfblwtxt1\\shpz42\\shplid3"),
                  c.shapes);
        EXPECT_EQ(CountOf(out, "{\\sn fillBlip}{\\sv {\\pict\\jpegblip\n01}"), c.fills);
        EXPECT_TRUE(Balanced(out));
    }
    CRtfDocument doc({});
    size_t cursor = 0;
    WritePictureShape(doc, box, {}, outline, 5, cursor);
    const std::string out = doc.Body();
    // The 8 after the first number in pSegmentInfo counts the entries that follow it, and the 3 in
    // pVerticies counts the points.
    EXPECT_NE(out.find("{\\sp{\\sn geoRight}{\\sv 100}}{\\sp{\\sn geoBottom}{\\sv 80}}\n{\\sp{\\sn shapePath}{\\sv 4}}"
                       "\n{\\sp{\\sn pVerticies}{\\sv 8;3;(0,0);(50,0);(50,40)}}\n{\\sp{\\sn pSegmentInfo}{\\sv "
                       "2;8;16384;45824;1;45824;1;45824;24577;32768}}"),
              std::string::npos);
    EXPECT_EQ(CountOf(out, "NO PIC IN BASIC RUN (2)!!!"), 2u);
    // The cursor is left on the last record used, index 8, not one past it.
    EXPECT_EQ(cursor, outline.size() - 1);
}

TEST(RtfDrawingTest, TextBox)
{
    auto page = glean::testing::MakeTextPage({{u"Boxed", 100, 150, 200, 12.0}});
    // Top is (200 - 12 - 36) * 20 = 3040. Bottom is (200 - 36 + 10) * 20 = 3480, 10 points below
    // the lower edge of the run.
    const RtfTextBox box = TextBoxFor(*page->firstItem, 90, 36);
    EXPECT_EQ(box.left, 1860);
    EXPECT_EQ(box.top, 20 * (188 - 36));
    EXPECT_EQ(box.right, 20 * 145 + 1200);
    EXPECT_EQ(box.bottom, 20 * (200 - 36 + 10));
    EXPECT_EQ(box.lineSpacing, 177);
    CRtfDocument doc({});
    const size_t from = doc.Position();
    // The callback's output lands between the spacing words and the closing \par. It uses Append,
    // so Boxed follows \charscalex95 without a blank.
    WriteTextBox(doc, box, -3, 95, [&]() { doc.Append("Boxed"); });
    const std::string out = Body(doc, from);
    EXPECT_EQ(out.rfind("\n\n{\\shp {\\*\\shpinst\\shpleft1860\\shptop3040\\shpright4100\\shpbottom3480\\shpfhdr0"
                        "\\shpbxpage\\shpbypage\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz10001\\shplid10001\n{\\sp{\\sn shapeType}"
                        "{\\sv 202}}",
                        0),
              0u);
    EXPECT_NE(out.find("{\\shptxt\\pard\\plain \\qj\\sl177 \\li0\\ri0 \\expndtw-3\\charscalex95Boxed{\\par}}}}"),
              std::string::npos);
    EXPECT_TRUE(Balanced(out));
}

TEST(RtfDrawingTest, VectorShapes)
{
    const int32_t red = 0x0000FF;
    // A record holds both x values before both y values. Red is in the low byte here, so 0x0000FF
    // is written as line colour 255.
    auto seg = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t order) {
        return VectorPathRecord{x1, x2, y1, y2, 20, 0, red, order};
    };
    struct Case {
        const char* name;
        std::vector<VectorPathRecord> records;
        int32_t limit;
        bool pagePicture;
        int32_t shapes;
        size_t left;
        std::vector<std::string> expected;
    };
    // Points are relative to the shape's box: with left 50 and top 100, (200,300) becomes
    // (150,200). Segments join when one starts where the previous one ended and both have the same
    // order. In the sixth field, 0 marks a segment, 1 opens a polygon, 2 adds a vertex and 3 adds
    // the last one, whose seventh field is the fill colour, 0x00FF00 = 65280. A record whose order
    // equals the limit stays in the chain, unless page-picture mode is on; -1 sets no limit.
    const std::vector<Case> cases = {
        {"three connected segments, one freeform of four points",
         {seg(100, 100, 200, 100, 1), seg(200, 100, 200, 300, 1), seg(200, 300, 50, 300, 1)},
         -1,
         false,
         1,
         0,
         {"\\shpleft50\\shptop100\\shpright200\\shpbottom300", "{\\sv 8;4;(50,0);(150,0);(150,200);(0,200)}}",
          "{\\sv 2;9;16384;45824;1;45824;1;45824;1;45824;32768}}", "{\\sp{\\sn lineColor}{\\sv 255}}",
          "{\\sp{\\sn lineWidth}{\\sv 20}}"}},
        {"a lone segment is a line",
         {seg(10, 20, 30, 40, 1)},
         -1,
         false,
         1,
         0,
         {"\n{\\shp {\\*\\shpinst\\shpleft10\\shptop20\\shpright30\\shpbottom40",
          "{\\sp{\\sn shapeType}{\\sv 20}}{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn lineColor}{\\sv 255}}"
          "{\\sp{\\sn lineWidth}{\\sv 20}}\n}}"}},
        {"segments of other orders do not join",
         {seg(100, 100, 200, 100, 1), seg(200, 100, 200, 300, 2)},
         -1,
         false,
         2,
         0,
         {"{\\sv 20}}"}},
        {"a filled triangle",
         {{0, 100, 0, 80, 0, 1, 3, 5}, {10, 0, 70, 0, 0, 2, 0, 5}, {100, 0, 80, 0, 0, 2, 0, 5}, {0, 0, 80, 0, 0, 3, 0x00FF00, 5}},
         -1,
         false,
         1,
         0,
         {"{\\sv 8;3;(10,70);(100,80);(0,80)}}", "{\\sv 2;8;16384;45824;1;45824;1;45824;24577;32768}}",
          "{\\sp{\\sn fillColor}{\\sv 65280}}"}},
        {"the limit keeps later records",
         {seg(10, 20, 30, 40, 1), seg(10, 20, 30, 40, 5)},
         5,
         false,
         1,
         1,
         {}},
        {"page-picture mode takes every record",
         {seg(10, 20, 30, 40, 1), seg(10, 20, 30, 40, 5)},
         5,
         true,
         2,
         0,
         {}},
        {"a polygon without its last vertex is closed",
         {{0, 100, 0, 80, 0, 1, 3, 5}, {10, 0, 70, 0, 0, 2, 0, 5}},
         -1,
         false,
         1,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing removes the records it uses, so each case works on its own copy and c.left
        // counts what remains.
        std::deque<VectorPathRecord> chain(c.records.begin(), c.records.end());
        CRtfDocument doc({});
        const size_t from = doc.Position();
        int32_t id = 3;
        EXPECT_EQ(WriteVectorShapes(doc, chain, c.limit, c.pagePicture, id), c.shapes);
        EXPECT_EQ(id, 3 + c.shapes);
        EXPECT_EQ(chain.size(), c.left);
        const std::string out = Body(doc, from);
        for (const std::string& e : c.expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
        EXPECT_TRUE(Balanced(out));
    }
}

TEST(RtfDrawingTest, TableRows)
{
    std::vector<CTextItem*> items;
    auto page = glean::testing::MakeTextPage(
        {{u"one", 72, 100, 100}, {u"three", 300, 340, 100}, {u"next-", 72, 100, 114}, {u"other band", 72, 100, 130}},
        &items);
    // The first two items share row 1 and leave column 2 free, the third opens a new row in column
    // 2, and the fourth lies in band 5, where the writer has to stop.
    const int32_t columns[] = {1, 3, 2, 1};
    for (size_t k = 0; k < items.size(); ++k) {
        items[k]->columnNumber = columns[k];
        items[k]->rowNumber = k < 2 ? 1 : static_cast<int32_t>(k);
        items[k]->bandNumber = k < 3 ? 4 : 5;
    }
    CRtfDocument doc({});
    const size_t from = doc.Position();
    const CTextItem* last = WriteTableRows(doc, items[0], 4, 4, [&](const CTextItem& item) {
        // Narrowing UTF-16 units to char works because the test text is ASCII. This callback
        // removes the trailing hyphen, not the table writer.
        std::string text(item.text.begin(), item.text.begin() + item.count);
        if (!text.empty() && text.back() == '-') text.pop_back();
        doc.Append("{" + text + "}");
    });
    EXPECT_EQ(last, items[2]);
    // Four columns share 8640 twips, 2160 each. The definition is repeated after the cells of each
    // row. A column without an item still gets its \cell, or later cells would move left.
    const std::string definition = "\n{\\trowd\\trautofit1\\intbl\n\\cltxlrtb\\clftsWidth1\\cellx2160\n\\cltxlrtb"
                                   "\\clftsWidth1\\cellx4320\n\\cltxlrtb\\clftsWidth1\\cellx6480\n\\cltxlrtb"
                                   "\\clftsWidth1\\cellx8640\n\\row}";
    EXPECT_EQ(Body(doc, from), "\\par\\pard{\n\n\\trowd\\trautofit1\\intbl{one}\\cell\n{}\\cell{three}\\cell\n\\cell\n" +
                                   definition + "\n\n\\trowd\\trautofit1\\intbl\n{}\\cell{next}\\cell\n{}\\cell\n{}\\cell" +
                                   definition + "\n\n}");
}

} // namespace
