/*
 * Checks the DXF page writer by parsing its output back into group-code pairs and entities, then
 * comparing single groups with literal expected strings, padding included. Most drawing tests take
 * one path: load the templates of a version, construct the drawing, call BeginPage for the page
 * size, queue records with SetPaths, emit them with WritePaths, and read Body or PageText. Path
 * coordinates run at 20 units per point and y is flipped against the page height, so every
 * expected position depends on the BeginPage call before it. Handles start at 101 and run on
 * across the pages of one drawing, while the body is emptied for each page.
 */
#include "htmlengine/writers/rtf/DxfDrawing.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/text/TextItem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace glean;

namespace {

struct Pair {
    int code;
    std::string value;
};

// The body as group-code pairs; the code line may carry blanks, the value is kept as written.
std::vector<Pair> Pairs(const std::string& text)
{
    // std::stoi skips leading blanks, so "  8" reads as 8, and it throws on a code line that holds
    // no number, which fails the test. A last code line without a value line is dropped, because
    // both reads must succeed.
    std::vector<Pair> pairs;
    std::istringstream in(text);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) pairs.push_back({std::stoi(code), value});
    return pairs;
}

struct Entity {
    std::string type;
    std::vector<Pair> groups;
    std::vector<std::string> All(int code) const
    {
        std::vector<std::string> values;
        for (const Pair& p : groups)
            if (p.code == code) values.push_back(p.value);
        return values;
    }
    // Answers the value only when the group occurs exactly once. A missing or repeated group gives
    // a text such as "<0 values>" or "<2 values>", so the failed comparison also shows how many
    // there were.
    std::string One(int code) const
    {
        const auto values = All(code);
        return values.size() == 1 ? values[0] : "<" + std::to_string(values.size()) + " values>";
    }
};

// Starts a new entity at each group 0 and hangs the following pairs on it. Pairs ahead of the
// first group 0 are dropped, since they belong to no entity.
std::vector<Entity> Entities(const std::string& text)
{
    std::vector<Entity> entities;
    for (const Pair& p : Pairs(text)) {
        if (p.code == 0)
            entities.push_back({p.value, {}});
        else if (!entities.empty())
            entities.back().groups.push_back(p);
    }
    return entities;
}

DxfTemplates Templates(int32_t version)
{
    DxfTemplates templates;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so can't
    // be used in a function that returns one.
    EXPECT_TRUE(LoadDxfTemplates(DxfTemplateFolder(), version, templates));
    return templates;
}

// Builds an item with one font id per UTF-16 unit. The text gets a closing zero that `count`
// leaves out, so "Hello" stores six units with a count of 5. Rotation and natural width are left
// for the caller to set.
std::unique_ptr<CTextItem> TextItem(std::u16string text, float left, float top, float right, float bottom, int32_t fontId)
{
    auto item = std::make_unique<CTextItem>(left, bottom, right, top, 0);
    item->text.assign(text.begin(), text.end());
    item->text.push_back(0);
    item->count = static_cast<int32_t>(text.size());
    item->fontIds.assign(text.size(), fontId);
    item->left = left;
    item->top = top;
    item->textRight = right;
    item->bottom = bottom;
    return item;
}

// The lookup holds a reference to the caller's map, so the map must outlive it. It uses find, not
// operator[], so that an unknown id answers null instead of adding an empty entry.
FontLookup LookupOf(std::map<int, CFontListEntry>& entries)
{
    return [&entries](int id) -> const CFontListEntry* {
        auto found = entries.find(id);
        return found == entries.end() ? nullptr : &found->second;
    };
}

// Takes the two points as x, y pairs, but the record stores both x values before both y values.
// The 0 after the width marks a plain segment; the fill records in the tests below carry 1, 2 or 3
// there. The default width 12700 comes out as 1.00.
VectorPathRecord Segment(int x0, int y0, int x1, int y1, int colour, int width = 12700, int order = 1)
{
    return {x0, x1, y0, y1, width, 0, colour, order};
}

TEST(DxfDrawingTest, ColourIndex)
{
    struct Case {
        const char* name;
        uint32_t colour; // red in the low byte
        int32_t index;
    };
    // With red in the low byte, 0x0000FF is red (1) and 0xFF0000 is blue (5). "dark red" and "hue
    // 30" have the same strongest channel, 165, and share the last digit 2; only the hue moves the
    // index from 12 to 32.
    const std::vector<Case> cases = {
        {"black", 0x000000, 18},          {"red", 0x0000FF, 1},          {"grey 128", 0x808080, 8},
        {"white", 0xFFFFFF, 7},           {"blue", 0xFF0000, 5},         {"grey 192", 0xC0C0C0, 9},
        {"dark red", 0x0000A5, 12},       {"pale red", 0x8080FF, 11},    {"grey 51", 0x333333, 250},
        {"hue 30", 0x0052A5, 32},         {"settled figure", 0x5368A6, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AciFromRgb(c.colour), c.index);
    }
}

TEST(DxfDrawingTest, PageFileNames)
{
    struct Case {
        std::string path;
        int32_t page;
        std::string name;
    };
    const std::string longStem(300, 'a');
    // The page number goes before the extension, which starts at the last dot of the file name:
    // "a.b.dxf" gives "a.b_7.dxf". A dot in a folder name or at the start of the file name begins
    // no extension. A 300-character stem is cut to 247 characters with ".dxf" and to 250 without
    // an extension.
    const std::vector<Case> cases = {
        {"out/tm.dxf", 1, "out/tm_1.dxf"},
        {"out/tm.dxf", 2, "out/tm_2.dxf"},
        {"out/tm", 2, "out/tm_2"},
        {"../out/tm", 1, "../out/tm_1"},
        {"dir.d/tm", 3, "dir.d/tm_3"},
        {"dir/.hidden", 1, "dir/.hidden_1"},
        {"a.b.dxf", 7, "a.b_7.dxf"},
        {longStem + ".dxf", 1, std::string(247, 'a') + "_1.dxf"},
        {longStem, 1, std::string(250, 'a') + "_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DxfPageFileName(c.path, c.page), c.name);
    }
}

TEST(DxfDrawingTest, Templates)
{
    struct Case {
        int32_t version;
        const char* release;
        bool trueColour;
    };
    for (const Case& c : std::vector<Case>{{1, "AC1015", false}, {2, "AC1018", true}, {3, "AC1015", false}, {4, "AC1018", true}}) {
        SCOPED_TRACE(c.version);
        DxfTemplates templates;
        ASSERT_TRUE(LoadDxfTemplates(DxfTemplateFolder(), c.version, templates));
        EXPECT_NE(templates.header.find(std::string("$ACADVER\n  1\n") + c.release + "\n"), std::string::npos);
        // Templates are held with bare LF line ends, which the LF searches in this test and in the
        // seed test rely on. The CR is only expected in saved files.
        EXPECT_EQ(templates.header.find('\r'), std::string::npos);
        EXPECT_EQ(DxfTrueColour(c.version), c.trueColour);
        EXPECT_NE(templates.footer.find("\n  0\nEOF\n"), std::string::npos);
    }
    DxfTemplates missing;
    EXPECT_FALSE(LoadDxfTemplates("/nonexistent/", 2, missing));
}

// Three connected segments of one colour and width, a lone segment, a filled triangle.
TEST(DxfDrawingTest, PolylinesAndHatch)
{
    // The last four records are one fill: the kind 1 record opens it and holds the point count 3
    // in its colour field, then two kind 2 records and a closing kind 3 record each give a corner
    // in their first x and first y. The corner (1000, 1000) becomes 50.000, 750.000 on the page
    // 800 high.
    const std::vector<VectorPathRecord> records = {
        Segment(0, 0, 2000, 0, 0x0000FF),
        Segment(2000, 0, 2000, 2000, 0x0000FF),
        Segment(2000, 2000, 0, 2000, 0x0000FF),
        Segment(4000, 4000, 6000, 4000, 0x00FF00, 25400),
        {0, 2000, 0, 2000, 0, 1, 3, 2},
        {1000, 0, 1000, 0, 0, 2, 0x336699, 2},
        {3000, 0, 1000, 0, 0, 2, 0x336699, 2},
        {2000, 0, 3000, 0, 0, 3, 0x336699, 2},
    };
    for (int32_t version : {2, 1}) {
        SCOPED_TRACE(version);
        CDxfDrawing drawing(version, Templates(version));
        drawing.BeginPage(600, 800);
        drawing.SetPaths(records);
        // -1 sets no order limit, so everything queued is written and HasPaths turns false.
        drawing.WritePaths(-1);
        EXPECT_FALSE(drawing.HasPaths());
        const auto entities = Entities(drawing.Body());
        ASSERT_EQ(entities.size(), 3u);
        const bool tc = version == 2;

        EXPECT_EQ(entities[0].type, "LWPOLYLINE");
        EXPECT_EQ(entities[0].One(5), "101");
        EXPECT_EQ(entities[0].One(8), "P");
        // Three joined segments share their inner points, which leaves 4 vertices. The blanks are
        // part of the expected value, as Pairs keeps values as written.
        EXPECT_EQ(entities[0].One(90), "     4");
        EXPECT_EQ(entities[0].One(43), "1.00");
        EXPECT_EQ(entities[0].All(10), (std::vector<std::string>{"0.000", "100.000", "100.000", "0.000"}));
        EXPECT_EQ(entities[0].All(20), (std::vector<std::string>{"800.000", "800.000", "700.000", "700.000"}));
        // Index and true colour are written only for version 2. 0x0000FF has red in its low byte,
        // while group 420 has red in the high one, hence 0xFF0000 = 16711680.
        EXPECT_EQ(entities[0].All(62), tc ? std::vector<std::string>{"1"} : std::vector<std::string>{});
        EXPECT_EQ(entities[0].All(420), tc ? std::vector<std::string>{"16711680"} : std::vector<std::string>{});

        EXPECT_EQ(entities[1].type, "LWPOLYLINE");
        EXPECT_EQ(entities[1].One(5), "102");
        EXPECT_EQ(entities[1].One(90), "     2");
        EXPECT_EQ(entities[1].One(43), "2.00");
        EXPECT_EQ(entities[1].All(10), (std::vector<std::string>{"200.000", "300.000"}));
        EXPECT_EQ(entities[1].All(420), tc ? std::vector<std::string>{"65280"} : std::vector<std::string>{});

        EXPECT_EQ(entities[2].type, "HATCH");
        EXPECT_EQ(entities[2].One(5), "103");
        EXPECT_EQ(entities[2].One(8), "H");
        EXPECT_EQ(entities[2].One(93), "3");
        EXPECT_EQ(entities[2].All(72).size(), 3u);
        // The leading "0.0" is a group 10 of the hatch itself, ahead of the edges; the other three
        // are edge starts. Group 11 holds the edge ends, the same corners moved on by one, so that
        // the last edge returns to 50.000 and closes the outline.
        EXPECT_EQ(entities[2].All(10), (std::vector<std::string>{"0.0", "50.000", "150.000", "100.000"}));
        EXPECT_EQ(entities[2].All(11), (std::vector<std::string>{"150.000", "100.000", "50.000"}));
        EXPECT_EQ(entities[2].All(21), (std::vector<std::string>{"750.000", "650.000", "750.000"}));
        // Fill colour 0x336699 with red low is red 0x99, green 0x66, blue 0x33.
        EXPECT_EQ(entities[2].All(420), tc ? std::vector<std::string>{"   10053171"} : std::vector<std::string>{});
        EXPECT_EQ(entities[2].All(62), tc ? std::vector<std::string>{"  0"} : std::vector<std::string>{});
        EXPECT_EQ(drawing.NextHandle(), 104);
    }
}

TEST(DxfDrawingTest, SegmentJoining)
{
    struct Case {
        const char* name;
        std::vector<VectorPathRecord> records;
        std::vector<std::string> counts; // group 90 of each polyline
    };
    // Segments join only if the next one starts exactly where the last ended and colour, width and
    // order all agree. Each case after the first breaks one of these; in "gap" a single unit, 21
    // against 20, is enough.
    const std::vector<Case> cases = {
        {"connected", {Segment(0, 0, 20, 0, 1), Segment(20, 0, 40, 0, 1)}, {"     3"}},
        {"gap", {Segment(0, 0, 20, 0, 1), Segment(21, 0, 40, 0, 1)}, {"     2", "     2"}},
        {"other colour", {Segment(0, 0, 20, 0, 1), Segment(20, 0, 40, 0, 2)}, {"     2", "     2"}},
        {"other width", {Segment(0, 0, 20, 0, 1, 100), Segment(20, 0, 40, 0, 1, 200)}, {"     2", "     2"}},
        {"other order", {Segment(0, 0, 20, 0, 1, 100, 1), Segment(20, 0, 40, 0, 1, 100, 2)}, {"     2", "     2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDxfDrawing drawing(2, Templates(2));
        drawing.BeginPage(100, 100);
        drawing.SetPaths(c.records);
        drawing.WritePaths(-1);
        std::vector<std::string> counts;
        for (const Entity& e : Entities(drawing.Body())) counts.push_back(e.One(90));
        EXPECT_EQ(counts, c.counts);
    }

    // A run of 1,500 segments keeps its first 1,000 points.
    std::vector<VectorPathRecord> longRun;
    for (int i = 0; i < 1500; ++i) longRun.push_back(Segment(i, 0, i + 1, 0, 1));
    CDxfDrawing drawing(1, Templates(1));
    drawing.BeginPage(100, 100);
    drawing.SetPaths(longRun);
    drawing.WritePaths(-1);
    const auto entities = Entities(drawing.Body());
    // All 1,500 segments would need 1,501 points. One entity shows that the points past the limit
    // don't start a second polyline.
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].All(10).size(), 1000u);
}

TEST(DxfDrawingTest, PathsBelowOrderLimit)
{
    CDxfDrawing drawing(1, Templates(1));
    drawing.BeginPage(100, 100);
    drawing.SetPaths({Segment(0, 0, 20, 0, 1, 100, 3), Segment(0, 0, 20, 0, 1, 100, 5), Segment(0, 0, 20, 0, 1, 100, 9)});
    // The limit is exclusive: of orders 3, 5 and 9 only 3 is written, and the others stay queued.
    // The call with -1 then adds those two to the same body, which makes three.
    drawing.WritePaths(5);
    EXPECT_EQ(Entities(drawing.Body()).size(), 1u);
    EXPECT_TRUE(drawing.HasPaths());
    drawing.WritePaths(-1);
    EXPECT_EQ(Entities(drawing.Body()).size(), 3u);
    EXPECT_FALSE(drawing.HasPaths());
}

TEST(DxfDrawingTest, MText)
{
    std::map<int, CFontListEntry> entries;
    entries[2].faceName = "Arial Bold Italic";
    // Font colours have red in the high byte, the reverse of the path records, so this value is
    // red and passes into group 420 unchanged.
    entries[2].colour = 0xFF0000; // red in bits 16 to 23
    entries[3].faceName = "Odd{Face};|\\";
    entries[4].faceName = "Bold Face";
    struct Case {
        const char* name;
        std::u16string text;
        int32_t fontId;
        int32_t version;
        int32_t rotation;
        std::map<int, std::string> groups;
    };
    // Id 9 has no entry in the map, so its text is written without the braces and the font prefix.
    // For the item 12 high at top 88 on a page 800 high, the insertion lies 1 below the top: 800 -
    // 88 - 1 = 711. The turned item takes its y from the bottom instead: 800 - 100 = 700.
    const std::vector<Case> cases = {
        {"plain", u"Hello", 2, 2, 0,
         {{8, "T"}, {62, "1"}, {420, "16711680"}, {10, "72.0"}, {20, "711.0"}, {40, "8.9"}, {71, "     1"},
          {1, "{\\fArial|b0|i1|c0|p18;Hello}"}}},
        {"no true colour", u"Hello", 2, 1, 0, {{1, "{\\fArial|b0|i1|c0|p18;Hello}"}}},
        {"no font", u"Hello", 9, 2, 0, {{1, "Hello"}}},
        {"face cleaned", u"x", 3, 1, 0, {{1, "{\\fOddFace|b0|i0|c0|p18;x}"}}},
        {"bold at the start stays", u"x", 4, 1, 0, {{1, "{\\fBold Face|b0|i0|c0|p18;x}"}}},
        {"escapes", u"a\\b{c}d", 9, 1, 0, {{1, "a\\\\b\\{c\\}d"}}},
        {"code units", u"\u4E2D\u00E9\u0085\u00FF\t\n", 9, 1, 0, {{1, "\\U+4E2D\xE9\\U+0085\\U+00FF\\U+0009\\U+000A"}}},
        {"turned", u"up", 9, 1, 90, {{50, "90.0"}, {10, "61.0"}, {20, "700.0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDxfDrawing drawing(c.version, Templates(c.version));
        drawing.BeginPage(600, 800);
        auto item = TextItem(c.text, 72, 88, 120, 100, c.fontId);
        item->rotation = c.rotation;
        drawing.WriteItemText(*item, LookupOf(entries));
        const auto entities = Entities(drawing.Body());
        ASSERT_EQ(entities.size(), 1u);
        EXPECT_EQ(entities[0].type, "MTEXT");
        EXPECT_EQ(entities[0].One(5), "101");
        for (const auto& [code, value] : c.groups) {
            SCOPED_TRACE(code);
            EXPECT_EQ(entities[0].One(code), value);
        }
        // Without true colour both colour groups must be absent, not just group 420.
        if (c.version != 2) {
            EXPECT_TRUE(entities[0].All(62).empty());
            EXPECT_TRUE(entities[0].All(420).empty());
        }
        if (c.rotation == 0) {
            EXPECT_TRUE(entities[0].All(50).empty());
        }
    }
}

TEST(DxfDrawingTest, MTextPlacement)
{
    struct Case {
        const char* name;
        float top, bottom;
        double naturalWidth;
        double shift;
        std::string x, y, height;
    };
    // h = 23: character height 17, insertion 2 below the top.
    const std::vector<Case> cases = {
        {"plain", 77, 100, 0, 0, "72.0", "721.0", "17.0"},
        {"marked", 77, 100, 0, 7, "65.0", "721.0", "17.0"},
        {"narrowed", 77, 100, 96, 0, "72.0", "715.8", "8.5"},
        {"natural width too small", 77, 100, 4, 0, "72.0", "721.0", "17.0"},
        {"wider than natural", 77, 100, 24, 0, "72.0", "721.0", "17.0"},
        {"capped", 1600, 1700, 0, 0, "72.0", "-784.0", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDxfDrawing drawing(1, Templates(1));
        drawing.BeginPage(600, 800);
        auto item = TextItem(u"text", 72, c.top, 120, c.bottom, 0);
        item->naturalWidth = c.naturalWidth;
        drawing.WriteItemText(*item, {}, c.shift);
        const auto entities = Entities(drawing.Body());
        ASSERT_EQ(entities.size(), 1u);
        EXPECT_EQ(entities[0].One(10), c.x);
        EXPECT_EQ(entities[0].One(20), c.y);
        EXPECT_EQ(entities[0].One(40), c.height);
    }
}

TEST(DxfDrawingTest, PageDrawing)
{
    CDxfDrawing drawing(2, Templates(2));
    drawing.BeginPage(595, 842);
    drawing.WriteBackground();
    drawing.SetPaths({Segment(0, 0, 20, 0, 1)});
    drawing.WritePaths(-1);
    // Taken as a copy before the next BeginPage, which empties the body. The handle is kept as
    // well, to show that page 2 carries on the numbering rather than starting again at 101.
    const std::string page1 = drawing.PageText();
    const int32_t afterPage1 = drawing.NextHandle();

    drawing.BeginPage(612, 792);
    EXPECT_TRUE(drawing.Body().empty());
    drawing.WriteBackground();
    const std::string page2 = drawing.PageText();

    const auto background = Entities(drawing.Body());
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0].type, "HATCH");
    EXPECT_EQ(background[0].One(5), std::to_string(afterPage1));
    EXPECT_EQ(background[0].One(8), "B");
    EXPECT_EQ(background[0].One(62), "  255");
    EXPECT_EQ(background[0].One(93), "4");
    EXPECT_EQ(background[0].All(11), (std::vector<std::string>{"0.000", "612.000", "612.000", "0.000"}));
    EXPECT_EQ(background[0].All(21), (std::vector<std::string>{"792.000", "792.000", "0.000", "0.000"}));

    struct Case {
        const char* name;
        const std::string& text;
        std::string seed, centreX, centreY, viewHeight;
    };
    // The seed is one above the next free handle: page 1 uses 101 and 102, so the next is 103 and
    // the seed 104. The view is centred on half the page size cut to a whole number, 595 giving
    // 297.000, and is 100 higher than the page, 842 giving 942.000.
    const std::vector<Case> cases = {
        {"page 1", page1, "     104", "297.000", "421.000", "942.000"},
        {"page 2", page2, "     105", "306.000", "396.000", "892.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pairs = Pairs(c.text);
        std::map<int, std::string> viewport;
        std::string seed;
        bool inViewport = false;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // The variable's name and its value are two successive pairs, so the seed is read from
            // the pair after the name.
            if (pairs[i].code == 9 && pairs[i].value == "$HANDSEED") seed = pairs[i + 1].value;
            // Each group 0 switches the collection on or off, so only groups of a VPORT record
            // reach the map and the codes 12, 22 and 40 of other records can't overwrite them.
            if (pairs[i].code == 0) inViewport = pairs[i].value == "VPORT";
            if (inViewport) viewport[pairs[i].code] = pairs[i].value;
        }
        EXPECT_EQ(seed, c.seed);
        EXPECT_EQ(viewport[12], c.centreX);
        EXPECT_EQ(viewport[22], c.centreY);
        EXPECT_EQ(viewport[40], c.viewHeight);
        EXPECT_EQ(pairs.back().value, "EOF");
    }
}

TEST(DxfDrawingTest, SeedThatDoesNotFitEndsTheDrawing)
{
    DxfTemplates templates = Templates(1);
    const std::size_t at = templates.header.find("$HANDSEED\n  5\n     100\n");
    ASSERT_NE(at, std::string::npos);
    // Narrows the seed field from eight characters to three, so that it overflows after some 900
    // handles. 23 is the length of the text searched for above, including its three line ends.
    templates.header.replace(at, 23, "$HANDSEED\n  5\n100\n");
    CDxfDrawing drawing(1, templates);
    drawing.BeginPage(100, 100);
    // Neither the points nor the orders of these segments allow joining, so 897 polylines use the
    // handles 101 to 997. The next is 998 and the seed 999 just fits the three characters; one
    // more path makes it 1000, and PageText throws.
    std::vector<VectorPathRecord> segments(897, Segment(0, 0, 1, 1, 1));
    for (std::size_t i = 0; i < segments.size(); ++i) segments[i].drawingOrder = static_cast<int32_t>(i);
    drawing.SetPaths(segments);
    drawing.WritePaths(-1);
    EXPECT_EQ(drawing.NextHandle(), 998);
    EXPECT_NE(drawing.PageText().find("$HANDSEED\n  5\n999\n"), std::string::npos);
    drawing.SetPaths({Segment(0, 0, 1, 1, 1)});
    drawing.WritePaths(-1);
    EXPECT_THROW(drawing.PageText(), DxfHandleOverflow);
}

// A page of every entity kind saved as "<name>_<page>.dxf" with CR LF line ends; with
// TIDE_DXF_FIXTURE_DIR set the drawings stay there for outside readers.
TEST(DxfDrawingTest, SavesPageFiles)
{
    const char* keep = std::getenv("TIDE_DXF_FIXTURE_DIR");
    // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to
    // a literal.
    char made[] = "/tmp/dxfpageXXXXXX";
    const std::string folder = keep ? std::string(keep) + "/" : std::string(mkdtemp(made)) + "/";
    std::map<int, CFontListEntry> entries;
    entries[2].faceName = "Liberation Sans";
    entries[2].colour = 0x0000FF;
    for (int32_t version : {2, 1}) {
        SCOPED_TRACE(version);
        CDxfDrawing drawing(version, Templates(version));
        // The version is part of the name, so the second pass doesn't overwrite the drawings of
        // the first when they are kept.
        const std::string base = folder + "fixture-v" + std::to_string(version) + ".dxf";
        for (int32_t page = 1; page <= 2; ++page) {
            drawing.BeginPage(612, 792);
            if (drawing.TrueColour()) drawing.WriteBackground();
            drawing.SetPaths({Segment(0, 0, 2000, 0, 0x0000FF), Segment(2000, 0, 2000, 2000, 0x0000FF),
                              Segment(2000, 2000, 0, 2000, 0x0000FF), Segment(4000, 4000, 6000, 4000, 0x00FF00),
                              {0, 0, 0, 0, 0, 1, 3, 2}, {1000, 0, 1000, 0, 0, 2, 0x336699, 2},
                              {3000, 0, 1000, 0, 0, 2, 0x336699, 2}, {2000, 0, 3000, 0, 0, 3, 0x336699, 2}});
            drawing.WritePaths(-1);
            auto item = TextItem(u"Page text {1} \u00e9 \u4e2d", 72, 88, 200, 100, 2);
            drawing.WriteItemText(*item, LookupOf(entries));
            ASSERT_TRUE(drawing.SavePage(base, page));
        }
        for (int32_t page = 1; page <= 2; ++page) {
            // Opened in binary mode so that the CR LF pairs reach the checks untranslated.
            std::ifstream in(DxfPageFileName(base, page), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(text.find("\r\n  0\r\nEOF\r\n"), std::string::npos);
            // Two LFs in a row would mean a line end saved without its CR.
            EXPECT_EQ(text.find("\n\n"), std::string::npos);
            if (!keep) ::unlink(DxfPageFileName(base, page).c_str());
        }
    }
    // A folder that doesn't exist makes SavePage answer false rather than throw.
    EXPECT_FALSE(CDxfDrawing(1, Templates(1)).SavePage("/nonexistent/folder/x.dxf", 1));
    // rmdir removes only an empty folder, so it relies on the unlink calls above having removed
    // all four drawings.
    if (!keep) ::rmdir(folder.c_str());
}

} // namespace
