/*
 * Checks the RTF text that the shape writers produce by building small page objects in memory,
 * calling the writers and searching the returned strings for control words, properties and
 * balanced braces. Page boxes are in points with y growing upward, while shape positions are in
 * twips (20 to a point) counted downward from a reference top, so an expected vertical position is
 * (reference top - y) * 20. PictureGroup and LayerGroup build the input, Word and Count read the
 * output, and Tags shows which group holds which members after a merge. Each test builds its own
 * objects, which matters because merging moves members between groups and writing a layer adds to
 * the caller's list of finished objects.
 */
#include "engine/rtf/page/ShapeWriter.h"

#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "platform/text/RtfPictureText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace shape_writer_test {

// Builds a group with one filled rectangle as its only member. The top must be the larger y value:
// the member is inset by 2 points on each side, which means subtracting from t and adding to b.
std::unique_ptr<CEDOCPath> PictureGroup(float l, float t, float r, float b)
{
    auto group = std::make_unique<CEDOCPath>();
    group->segmentStyle = 0x80000;
    group->kind = CEDOCPath::kGeneralPath;
    // The group's colour acts as the picture's background. PictureShapes later changes it to black
    // to see the transparent colour follow.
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
    // The word goes into the pattern unescaped, so pass plain letters only. Digits must follow it
    // directly, which keeps "picw" from matching "picwgoal". The first occurrence wins, and a real
    // value of -1 looks the same as a missing word.
    if (!std::regex_search(rtf, m, std::regex("\\\\" + word + "(-?[0-9]+)")))
        return -1;
    return std::stol(m[1]);
}

// Counts matches by moving on one character after each hit, so overlapping matches count too. The
// brace checks rely on the test texts having no literal braces, since an escaped "\{" would be
// counted as well.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Writes the same 72 x 36 point group once floating and once inline, because the two state
// different goal sizes for the same box.
TEST(ShapeWriter, JpegPictureSize)
{
    auto group = PictureGroup(100, 536, 172, 500);  // 72 x 36 points
    std::string floating, inlined;
    ASSERT_TRUE(WriteJpegPictureData(floating, *group, 75, false, false));
    // The floating picture gets 72 * 4 / 3 = 96 by 48 pixels and a goal of 20 twips a pixel, 96 *
    // 20 = 1920 by 960. Searching backwards from position 0 can only match at the very start, so
    // this is a prefix test.
    EXPECT_EQ(floating.rfind("\\picw96\\pich48\\picwgoal1920\\pichgoal960\\picscalex100\\picscaley100\n", 0), 0u)
        << floating.substr(0, 80);
    ASSERT_TRUE(WriteJpegPictureData(inlined, *group, 75, false, true));
    // Inline, the goal is the true size of the box: 72 * 20 = 1440 by 36 * 20 = 720 twips.
    EXPECT_EQ(Word(inlined, "picwgoal"), 1440);
    EXPECT_EQ(Word(inlined, "pichgoal"), 720);
    // The hex of a JPEG: lower case, 128 digits a full line, closed by a line feed and "}}".
    const size_t start = inlined.find('\n') + 1;
    // Every JPEG begins with the bytes FF D8, so this shows that the data starts right after the
    // header's line feed.
    EXPECT_EQ(inlined.substr(start, 4), "ffd8");
    // 128 digits are 64 bytes, the same line length that HexDumpLines checks on the dump itself.
    EXPECT_EQ(inlined.find('\n', start) - start, 128u);
    EXPECT_EQ(inlined.substr(inlined.size() - 3), "\n}}");
    EXPECT_EQ(inlined.find_first_of("ABCDEF", start), std::string::npos);
}

// Runs one group through the floating and the inline writer under different settings. The JPEG
// must appear exactly once in every case, and the bitmap only as an addition to it.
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
        // The settings object is shared by all cases, so the flag is set anew on each pass.
        settings.dibResultPictures = c.dib;
        std::string out;
        if (c.inlined)
            ASSERT_TRUE(WriteInlinePicture(out, *group, settings)) << c.name;
        else
            ASSERT_TRUE(WritePictureShape(out, *group, page, c.imagesOnly, true, settings)) << c.name;
        EXPECT_EQ(Count(out, "\\dibitmap0"), c.dibitmaps) << c.name;
        // An unclosed group would swallow whatever follows it in the document, so the braces must
        // balance whichever branch wrote the picture.
        EXPECT_EQ(Count(out, "{"), Count(out, "}")) << c.name;
        EXPECT_EQ(Count(out, "\\jpegblip"), 1) << c.name;
        // Only a floating shape carries a position; an inline picture sits in the run of text. The
        // top is 842 - 536 = 306 points below the page's top, 306 * 20 = 6120 twips, and the left
        // is 100 * 20 = 2000.
        if (!c.inlined) {
            EXPECT_EQ(Word(out, "shptop"), 306 * 20) << c.name;
            EXPECT_EQ(Word(out, "shpleft"), 2000) << c.name;
            EXPECT_EQ(Word(out, "shpright"), 2000 + 1440) << c.name;
            EXPECT_EQ(Word(out, "shpbottom"), 306 * 20 + 720) << c.name;
        }
        // 72 pixels of 3 bytes make 216, already a multiple of 4, so the rows need no padding. The
        // data opens with 28000000, the bitmap header's size of 40 as a little-endian 32-bit
        // number.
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
    // All three refused calls share this string, so the single check after them proves that none
    // left even a partial group behind.
    std::string none;
    EXPECT_FALSE(WritePictureShape(none, *wide, page, false, true, settings));
    EXPECT_FALSE(WriteInlinePicture(none, *wide, settings));
    EXPECT_FALSE(WriteDibPictureData(none, *wide));
    EXPECT_EQ(none, "");

    // Images only: the background's complement shows through as transparent.
    std::string out;
    // The complement of black 0x000000 is 0xFFFFFF, written in decimal as 16777215.
    group->color = 0x000000;
    ASSERT_TRUE(WritePictureShape(out, *group, page, true, false, settings));
    EXPECT_NE(out.find("{\\sp{\\sn pictureTransparent}{\\sv 16777215}}"), std::string::npos);
    EXPECT_NE(out.find("\\shpbypara\\shpbxcolumn"), std::string::npos);
}

// Covers the shapes written as RTF drawing objects instead of pictures: a thin filled rule, an
// invisible one, a clipped line, and two shapes in one stream.
TEST(ShapeWriter, VectorShapes)
{
    // Measured from a reference whose left is 0 and top 800.
    auto rule = std::make_unique<CEDOCPath>();
    rule->paintFlags = CEDOCPath::kFillNonZero;
    rule->fillColor = 0;
    rule->strokeColor = kNoColor;
    // The rule lies 99.75 to 100.25 points below the reference, which is 1995 to 2005 twips.
    // Adding 5 on each side gives 1990 to 2010, so it ends up 20 twips high while its left and
    // right stay as they were.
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
    // A fresh stream, so that an empty result can only come from this one rectangle being skipped.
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
    // The clip ends at x = 60, halfway along the line from (10, 700) to (110, 600), so the line
    // stops at (60, 650). That puts the right edge at 60 * 20 = 1200 and the bottom at (800 - 650)
    // * 20 = 3000.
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
    // The clip now covers the whole line, so neither copy is cut.
    path->clipPath->Set(0, 800, 600, 0);
    two.PathObject(*path);
    two.PathObject(*path);
    const std::string t = two.Finish();
    // One such seam means exactly two shapes, with the first fully closed before the second
    // starts. Nesting them would break this even if the braces still balanced.
    EXPECT_EQ(Count(t, "}\n{\\shp{"), 1);
    EXPECT_EQ(Count(t, "{"), Count(t, "}"));
}

// A layer's group: kind 8 drawn as one picture, 16 as shapes; one stroked rectangle member
// filling its box, tagged by its stroke colour.
std::unique_ptr<CEDOCPath> LayerGroup(int kind, float l, float t, float r, float b, uint32_t background,
                                      uint32_t tag)
{
    auto group = std::make_unique<CEDOCPath>();
    group->segmentStyle = 0x80000;
    group->kind = kind;
    group->color = background;
    group->Set(l, t, r, b);
    group->subPaths = new CEDOCObList;
    auto* member = new CEDOCPath;
    member->kind = CEDOCPath::kRectangle;
    member->segmentStyle = CEDOCPath::kRectangleSegment;
    member->paintFlags = CEDOCPath::kStroke;
    // The stroke colour doubles as the member's identity: merging moves members between groups,
    // and Tags reads this value back to tell where each one went.
    member->strokeColor = tag;
    member->fillColor = kNoColor;
    member->Set(l, t, r, b);
    group->subPaths->AddTail(member);
    return group;
}

// The members' tags of every object left with members, objects parted by "|".
std::string Tags(const std::vector<CEDOCObject*>& objects)
{
    std::string out;
    for (const CEDOCObject* object : objects) {
        const auto* path = dynamic_cast<const CEDOCPath*>(object);
        // A group whose members were taken by another one stays in the layer with an empty list.
        // Skipping it lets the same function describe both the merged result and the original
        // layer.
        if (!path || !path->subPaths || path->subPaths->IsEmpty())
            continue;
        if (!out.empty())
            out += '|';
        out += path->kind == CEDOCPath::kGeneralPath ? "P:" : "S:";
        // The position moves on inside GetNextValue, and the loop ends when it becomes null. Tags
        // are joined without a separator, so "12" reads as members 1 and 2 only while tags stay
        // below 10.
        for (ListPosition p = path->subPaths->GetHeadPosition(); p;)
            out += std::to_string(static_cast<const CEDOCPath*>(path->subPaths->GetNextValue(p))->strokeColor);
    }
    return out;
}

// Each case lists a layer in drawing order and the grouping expected after the merge. In the
// first, a gap of 10 beside a picture 100 wide is within a third of that width, so the drawing
// joins; in the second the gap is 60 and it does not. In the last, drawing 1 is just as near to
// picture 3, but picture 2 stands between them in the order and keeps them apart.
TEST(ShapeWriter, MergingNearbyDrawings)
{
    constexpr int P = CEDOCPath::kGeneralPath, S = 16;
    constexpr uint32_t N = kNoColor;
    struct Group {
        int kind;
        float l, t, r, b;
        uint32_t background;
    };
    struct Case {
        const char* name;
        std::vector<Group> layer;  // tagged 1, 2, ... in order
        const char* expected;
    };
    const Case cases[] = {
        {"a picture takes in a drawing within a third of its width beside it, under its own members",
         {{S, 0, 100, 90, 0, N}, {P, 100, 100, 200, 0, N}}, "P:12"},
        {"too far beside it for the grown boxes to cross", {{S, 0, 100, 40, 0, N}, {P, 100, 100, 200, 0, N}},
         "S:1|P:2"},
        {"nor with another background", {{S, 0, 100, 90, 0, 0xFF}, {P, 100, 100, 200, 0, N}}, "S:1|P:2"},
        {"two drawings 3 points apart stay apart", {{S, 0, 100, 50, 0, N}, {S, 53, 100, 100, 0, N}}, "S:1|S:2"},
        {"two drawings whose boxes cross join, still as shapes", {{S, 0, 100, 50, 0, N}, {S, 40, 100, 100, 0, N}},
         "S:12"},
        {"a picture takes in the one it reaches and every one kept after it",
         {{S, 0, 100, 90, 0, N}, {S, 400, 100, 450, 0, N}, {P, 100, 100, 200, 0, N}}, "P:123"},
        {"two pictures, one with a background, end the search",
         {{S, 0, 100, 90, 0, N}, {P, 300, 100, 400, 0, 0xFF}, {P, 100, 100, 200, 0, N}}, "S:1|P:2|P:3"},
    };
    for (const Case& c : cases) {
        // The groups are owned here, and the layer only borrows them. This vector must outlive
        // both the layer and the merged list, which points at the same objects.
        std::vector<std::unique_ptr<CEDOCPath>> owned;
        std::vector<CEDOCObject*> layer;
        for (const Group& g : c.layer) {
            // The tag is worked out before the group is added, so the first group gets 1, the
            // second 2, and so on.
            owned.push_back(LayerGroup(g.kind, g.l, g.t, g.r, g.b, g.background, uint32_t(owned.size() + 1)));
            layer.push_back(owned.back().get());
        }
        const std::vector<CEDOCObject*> merged = MergeOverlappingVectorObjects(layer);
        EXPECT_EQ(Tags(merged), c.expected) << c.name;
        EXPECT_EQ(merged.size(), size_t(Count(c.expected, "|") + 1)) << c.name;  // only the kept ones
        // Every object has its members or none, and the kept ones hold the boxes they took in.
        EXPECT_EQ(Tags(layer), c.expected) << c.name;
    }
    // The boxes differ in height as well, so the joined box must take its top of 120 from one and
    // its bottom of 0 from the other.
    auto a = LayerGroup(S, 0, 100, 90, 0, N, 1), b = LayerGroup(P, 100, 120, 200, 10, N, 2);
    const std::vector<CEDOCObject*> pair = {a.get(), b.get()};
    const auto merged = MergeOverlappingVectorObjects(pair);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_TRUE(static_cast<CEDOCPath*>(merged[0])->IsEqual(CEDOCRect(0, 120, 200, 0)));
}

// A picture is written twice only if it overlaps something already written and also has a member
// reaching past its own box. The three cases drop one condition at a time and expect a single
// picture whenever either is missing.
TEST(ShapeWriter, FramePictureOverWrittenDrawings)
{
    ConversionSettings settings;
    const CEDOCRect area(0, 800, 595, 0);
    // A picture one of whose members reaches past the group's box.
    auto reaching = [] {
        auto group = LayerGroup(CEDOCPath::kGeneralPath, 100, 500, 200, 400, kNoColor, 0xFF);
        // The member starts at x = 90, 10 points left of its group's box, which stays at 100.
        static_cast<CEDOCPath*>(group->subPaths->GetHead())->Set(90, 500, 200, 400);
        return group;
    };
    // This box shares the area x 150 to 200, y 400 to 450 with the picture under test.
    auto written = LayerGroup(16, 150, 450, 300, 300, kNoColor, 1);
    struct Case {
        const char* name;
        bool overDone, reaches;
        int pictures;
    };
    for (const Case& c : {Case{"over a written drawing and reaching out: its images first", true, true, 2},
                          Case{"over nothing written", false, true, 1}, Case{"within its box", true, false, 1}}) {
        auto group = c.reaches ? reaching() : LayerGroup(CEDOCPath::kGeneralPath, 100, 500, 200, 400, kNoColor, 0xFF);
        std::vector<const CEDOCObject*> done;
        if (c.overDone)
            done.push_back(written.get());
        std::string out;
        WriteLayerShapes(out, {group.get()}, area, false, done, settings);
        EXPECT_EQ(Count(out, "\\jpegblip"), c.pictures) << c.name;
        if (c.pictures == 2) {
            // The images alone on black, black let through; then the whole on white, white let through.
            const size_t first = out.find("pictureTransparent}{\\sv 0}"), second = out.find("pictureTransparent}{\\sv 16777215}");
            EXPECT_NE(first, std::string::npos) << c.name;
            EXPECT_NE(second, std::string::npos) << c.name;
            EXPECT_LT(first, second) << c.name;
        } else {
            EXPECT_EQ(out.find("pictureTransparent"), std::string::npos) << c.name;
        }
        // The writer adds the group to the finished objects, so that later layers can tell what
        // they would be drawn over.
        EXPECT_EQ(done.back(), group.get()) << c.name;
    }
}

// Mirroring swaps the sides around the page width: a rule at 10 to 110 on a page of 600 goes to
// 600 - 110 = 490 and 600 - 10 = 590. Vertical positions are left alone.
TEST(ShapeWriter, RightToLeftLayersMirrored)
{
    // Analysed mirrored on a page 600 wide: the rule shows at 490..590, the frame from 400.
    ConversionSettings settings;
    for (bool page : {true, false}) {
        auto group = LayerGroup(16, 10, 500, 110, 400, kNoColor, 0x112233);
        const CEDOCRect area = page ? CEDOCRect(0, 800, 600, 0) : CEDOCRect(0, 800, 200, 0);
        std::vector<const CEDOCObject*> done;
        std::string out;
        WriteLayerShapes(out, {group.get()}, area, page, done, settings, 600.0f);
        // The frame's own area is mirrored too: 0 to 200 becomes 400 to 600. Seen from the frame,
        // the rule therefore starts at (490 - 400) * 20 = 1800 twips, while on the page it starts
        // at 490 * 20 = 9800.
        const long from = page ? 0 : 400;
        EXPECT_EQ(Word(out, "shpleft"), (490 - from) * 20) << page;
        EXPECT_EQ(Word(out, "shpright"), (590 - from) * 20) << page;
        EXPECT_EQ(Word(out, "shptop"), 300 * 20) << page;
    }
}

// Rotation is stored in 1/65536 of a degree and a negative angle is brought into a full turn
// first: 45 * 65536 = 2949120, while -45 becomes 315 and gives 315 * 65536 = 20643840.
TEST(ShapeWriter, RotatedText)
{
    struct Case {
        float angle;
        long rotation;
    };
    for (const Case& c : {Case{-45, 20643840}, Case{45, 2949120}, Case{-90, 17694720}}) {
        CEDOCPhrase phrase(1, c.angle, 0x0000FF, 0xFFFFFF, u"STAMP", 0, 0, nullptr, 20, CEDOCRect(100, 500, 200, 400), 1);
        auto* letter = new CEDOCLetter(1, c.angle, 0, 0xFFFFFF, 'S', nullptr, 20, CEDOCRect(100, 500, 200, 400), 2);
        // The baseline is the same in all the cases, so the rotation expected below has to follow
        // the given angle.
        letter->baselineStart = {100, 400};
        letter->baselineEnd = {160, 460};
        letter->corners[0] = {90, 410};
        phrase.letters.AddTail(letter);
        std::string out;
        // The text comes from the callback, which lets the caller decide how a phrase turns into
        // characters.
        WriteRotatedTextShape(out, phrase, 0, 842, [](std::string& text, const CEDOCPhrase&) { text += "STAMP"; });
        EXPECT_NE(out.find("{\\sp{\\sn rotation}{\\sv " + std::to_string(c.rotation) + "}}"), std::string::npos)
            << c.angle;
        EXPECT_NE(out.find("{\\sp{\\sn gtextUNICODE}{\\sv STAMP}}"), std::string::npos);
        // 255 is the phrase's colour 0x0000FF; the letter was built with 0.
        EXPECT_NE(out.find("{\\sp{\\sn fillColor}{\\sv 255}}"), std::string::npos);
        EXPECT_EQ(Count(out, "{"), Count(out, "}"));
    }
}

// The box is already given in twips as left, top, right and bottom, and must appear unchanged. The
// final flag chooses whether it is measured from the page or from the column and paragraph.
TEST(ShapeWriter, TextBoxShape)
{
    std::string onPage;
    WriteTextBoxShape(onPage, 2060, 2519, 2510, 2769, "\\pard\\plain\\ql{\\f2\\fs20 35}", true);
    EXPECT_NE(onPage.find("\\shpbxpage\\shpbypage"), std::string::npos) << onPage;
    std::string out;
    WriteTextBoxShape(out, 2060, 2519, 2510, 2769, "\\pard\\plain\\ql{\\f2\\fs20 35}", false);
    EXPECT_EQ(out.rfind("{\\shp{\\*\\shpinst\\shpleft2060\\shptop2519\\shpright2510\\shpbottom2769", 0), 0u) << out;
    // Across from the column's edge, down from its paragraph's top, in front of the text,
    // nothing wrapping round it.
    for (const char* word : {"\\shpbxcolumn\\shpbypara", "\\shpwr3", "\\shpfblwtxt0"})
        EXPECT_NE(out.find(word), std::string::npos) << word;
    // Shape type 202 is a text box. The zero insets have to be written out, because a reader fills
    // in margins of its own when they are absent and would shift the text.
    for (const auto& [name, value] : std::vector<std::pair<std::string, int>>{{"shapeType", 202},
                                                                             {"fFilled", 0},
                                                                             {"fLine", 0},
                                                                             {"dxTextLeft", 0},
                                                                             {"dxTextRight", 0},
                                                                             {"dyTextTop", 0},
                                                                             {"dyTextBottom", 0}})
        EXPECT_NE(out.find("{\\sp{\\sn " + name + "}{\\sv " + std::to_string(value) + "}}"), std::string::npos) << name;
    // The writer ends the paragraph itself, then closes the text, the shape instruction and the
    // shape with three braces.
    EXPECT_NE(out.find("{\\shptxt \\pard\\plain\\ql{\\f2\\fs20 35}\\par}}}"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "{"), Count(out, "}"));
}

// Level means within a small tolerance of a whole turn: 359.5 and -360 pass like 0, while 2 is
// already too far. Upside-down text at 180 is not level, nor is vertical writing even at angle 0.
// NaN must be refused too, although it compares false with every limit.
TEST(ShapeWriter, LevelPhrases)
{
    struct Case {
        float angle;
        int flags;
        bool level;
    };
    const Case cases[] = {{0, 0, true},           {0.5f, 0, true},  {-0.5f, 0, true}, {359.5f, 0, true},
                          {-360, 0, true},        {90, 0, false},   {-90, 0, false},  {270, 0, false},
                          {45, 0, false},         {2, 0, false},    {180, 0, false},
                          {0, CEDOCPhrase::kVerticalWriting, false}, {std::nanf(""), 0, false}};
    for (const Case& c : cases) {
        CEDOCPhrase phrase(1, c.angle, 0, 0xFFFFFF, u"12", 0, c.flags, nullptr, 10, CEDOCRect(100, 510, 110, 500), 1);
        EXPECT_EQ(IsLevelPhrase(phrase), c.level) << c.angle << " " << c.flags;
    }
}

// Phrases are grouped into lines by baseline and by the gap between them, then given top first and
// left to right. In "title" gaps of 3 at size 11 join, while in "gaps" a gap of 9 at size 10
// starts a new line. Phrases with only blanks are dropped, and so are those with a NaN position,
// which has no place in any order.
TEST(ShapeWriter, LabelLines)
{
    struct Label {
        const char16_t* text;
        float left, bottom, right, size;
    };
    struct Case {
        const char* name;
        std::vector<Label> labels;
        std::vector<std::u16string> lines;  // each line's texts, "|" between phrases
    };
    const Case cases[] = {
        // The words of a title a blank apart are one line, whatever order they come in.
        {"title", {{u"handled", 140, 700, 175, 11}, {u"Cargo", 110, 700, 137, 11}, {u"(kt)", 178, 700, 195, 11}},
         {u"Cargo|handled|(kt)"}},
        // An axis's numbers stand far apart on one baseline: one line each, left to right.
        {"x axis", {{u"2020", 160, 300, 180, 10}, {u"2019", 110, 300, 130, 10}, {u"2021", 210, 300, 230, 10}},
         {u"2019", u"2020", u"2021"}},
        // Stacked numbers of a y axis: one line each, top first.
        {"y axis", {{u"0", 100, 300, 105, 10}, {u"10", 95, 350, 105, 10}, {u"5", 100, 325, 105, 10}},
         {u"10", u"5", u"0"}},
        // A phrase a little off the baseline (a smaller face) still joins; blanks go.
        {"mixed sizes", {{u"North", 100, 500, 125, 10}, {u" ", 125, 500, 128, 10}, {u"quay", 128, 501, 145, 7}},
         {u"North|quay"}},
        // Overlapping boxes of one baseline join; a gap of more than a few blanks parts them.
        {"gaps", {{u"ab", 100, 400, 120, 10}, {u"cd", 118, 400, 130, 10}, {u"ef", 139, 400, 150, 10}},
         {u"ab|cd", u"ef"}},
        {"nothing", {{u"  ", 100, 400, 120, 10}}, {}},
        {"not finite", {{u"ab", std::nanf(""), 400, 120, 10}, {u"cd", 100, std::nanf(""), 120, 10}, {u"ef", 100, 400, 120, 10}},
         {u"ef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CEDOCPhrase>> owned;
        std::vector<const CEDOCPhrase*> phrases;
        for (const Label& label : c.labels) {
            owned.push_back(std::make_unique<CEDOCPhrase>(1, 0.0f, 0, 0xFFFFFF, label.text, 0, 0, nullptr, label.size,
                                                          CEDOCRect(label.left, label.bottom + label.size, label.right,
                                                                    label.bottom),
                                                          1));
            phrases.push_back(owned.back().get());
        }
        std::vector<std::u16string> lines;
        for (const auto& line : LabelLines(phrases)) {
            std::u16string text;
            for (const CEDOCPhrase* phrase : line)
                text += (text.empty() ? u"" : u"|") + std::u16string(phrase->text.GetData());
            lines.push_back(text);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// The dump remembers its column from one write to the next, so lines break every 64 bytes however
// the data is split into calls.
TEST(ShapeWriter, HexDumpLines)
{
    std::string out;
    platform::RtfHexDump dump(out);
    const uint8_t bytes[100] = {0xAB, 0x01};
    dump.Write(bytes, 40);
    dump.Write(bytes, 30);  // crosses the line end: 64 bytes, then 6 more on the next line
    EXPECT_EQ(out.substr(0, 4), "ab01");
    EXPECT_EQ(out.find('\n'), 128u);
    // 70 bytes give one full line of 128 digits, its line feed and 6 * 2 = 12 digits more, with no
    // line feed after the unfinished line.
    EXPECT_EQ(out.size(), 128u + 1 + 12);
    std::string property;
    platform::AppendShapeProperty(property, "shapeType", 75);
    EXPECT_EQ(property, "{\\sp{\\sn shapeType}{\\sv 75}}");
}

} // namespace shape_writer_test
