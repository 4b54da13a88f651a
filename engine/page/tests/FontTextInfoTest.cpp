// Font summaries: one per font dictionary, none for kinds without one; width statistics of
// simple, Type 3 and composite fonts; CID metrics from W, DW, W2 and DW2 with their CID caps;
// names, symbolic marks, glyph names and the space width.
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/tests/FontTestDoc.h"
#include "engine/page/text/GlyphNameTable.h"
#include "engine/page/text/SimpleTextString.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace font_test;

// Stored as object 11 wherever a case refers to it. Flags 32 is the PDF nonsymbolic bit; cases
// that need a symbolic font write their own descriptor with Flags 4. It names neither AvgWidth nor
// MaxWidth, so statistics checked against it come from the font's own widths.
const char* kDescriptor = "<< /Flags 32 /FontBBox [0 -200 1000 800] /Ascent 700 /CapHeight 650 >>";

// Builds font object 10 from `dict`, adds the objects in `more`, and summarises the font into a
// list of its own. A null `info` is a valid result here, since some tests expect no summary, so a
// test that reads fields must assert on it first.
struct Summary {
    explicit Summary(const std::string& dict, std::vector<std::pair<int, std::string>> more = {})
        : doc(FontDoc(dict, more)), font("F1", doc.Object(10)), cmaps("")
    {
        info = list.Add(font, cmaps);
    }

    // The order of these members matters: they are initialised as declared, and `font` is made
    // from an object of `doc`. Moving `font` above `doc` would read a document not yet built.
    TestDoc doc;
    OrelFont font;
    CMapCache cmaps;
    FontTextInfoList list;
    // Points at the entry inside `list`, as the comparison with Find in the first test shows, so
    // it is good for as long as this Summary lives.
    FontTextInfo* info = nullptr;
};

// The constructor has already added the font once, so both Add calls below are repeats. Null from
// Add therefore means "already listed" as well as "no summary for this kind", and Find is the way
// to reach the existing entry.
TEST(FontTextInfo, OneSummaryPerFontDictionary)
{
    Summary s("<< /Subtype /Type1 /BaseFont /Helvetica >>");
    ASSERT_NE(s.info, nullptr);
    EXPECT_EQ(s.list.Add(s.font, s.cmaps), nullptr);
    // Another font object of the same dictionary is the same font.
    OrelFont again("F2", s.doc.Object(10));
    EXPECT_EQ(s.list.Add(again, s.cmaps), nullptr);
    EXPECT_EQ(s.list.Find(s.doc.Object(10)), s.info);
}

// Each dictionary carries a usable name and descriptor, which leaves the Subtype as the reason for
// the refusal.
TEST(FontTextInfo, KindsWithoutSummary)
{
    struct Case {
        const char* name;
        std::string dict;
    };
    const Case cases[] = {
        {"CIDFont alone", "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor 11 0 R >>"},
        {"unknown subtype", "<< /Subtype /OpenType /BaseFont /X /FontDescriptor 11 0 R >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Summary s(c.dict, {{11, kDescriptor}});
        EXPECT_EQ(s.info, nullptr);
        // A null return alone would not show that the list stayed as it was; an empty head proves
        // that no half-made entry was left linked.
        EXPECT_EQ(s.list.Head(), nullptr);
    }
}

// FirstChar 1.5 is not an integer, so the one-entry Widths array can't be used. The summary is
// still made, and the standard metrics for the name Arial fill the table: "A", code 65, is 667
// wide there, though it lies outside the stated range.
TEST(FontTextInfo, WidthsThatFailGiveWayToTheStandardOnes)
{
    Summary s("<< /Subtype /TrueType /BaseFont /Arial /FontDescriptor 11 0 R /FirstChar 1.5 /LastChar 2 "
              "/Widths [1] >>",
              {{11, kDescriptor}});
    ASSERT_NE(s.info, nullptr);
    EXPECT_EQ(s.info->widths[65], 667);
}

// The widths 0, 250 and 500 belong to codes 32 to 34. The zero is left out, so the minimum is 250
// and the average (250 + 500) / 2 = 375; counting it would give 0 and 250.
TEST(FontTextInfo, SimpleWidthStatistics)
{
    struct Case {
        const char* name;
        std::string descriptorExtra;
        // A descriptor average of 75 gives way to the computed 375 while 80 is kept, so the
        // cut-off lies between them, with 80 on the kept side.
        double average;
        // The larger of the descriptor's MaxWidth and the widest entry wins: 400 loses to the 500
        // in Widths, and 900 beats it.
        double maximum;
    };
    const Case cases[] = {
        {"no descriptor averages", "", 375, 500},
        {"small average replaced", "/AvgWidth 75 /MaxWidth 400", 375, 500},
        {"average of 80 stays", "/AvgWidth 80 /MaxWidth 400", 80, 500},
        {"larger maximum stays", "/AvgWidth 80 /MaxWidth 900", 80, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Summary s("<< /Subtype /TrueType /BaseFont /X /FontDescriptor 11 0 R /FirstChar 32 /LastChar 34 "
                  "/Widths [0 250 500] >>",
                  {{11, "<< /Flags 32 /FontBBox [0 0 1 1] " + c.descriptorExtra + " >>"}});
        ASSERT_NE(s.info, nullptr);
        EXPECT_EQ(s.info->minimumWidth, 250);
        EXPECT_EQ(s.info->maximumWidth, c.maximum);
        EXPECT_EQ(s.info->averageWidth, c.average);
    }
}

// Three marks that look alike are set apart here. `symbol` follows the font's name, `nonsymbolic`
// follows the descriptor and encoding, and the glyph names go with the second: a subset of Symbol
// flagged 32 is marked as a symbol font yet names code 65 "A", while "Symbol,Bold" flagged 4 names
// it "Alpha".
TEST(FontTextInfo, SimpleFontMarksAndNames)
{
    struct Case {
        const char* name;
        std::string dict;
        // The name with its six-letter subset tag removed but its style kept: "ABCDEF+Symbol"
        // becomes "Symbol", while "Symbol,Bold" stays whole.
        const char* summaryName;
        bool symbol;
        int nonsymbolic;
        // In this table -1 goes with the rows whose `nonsymbolic` is 0; the others expect 2 or 3.
        int effective;
        const char* glyph65;
        // True for the two standard fonts given without a Widths array, whose widths have to come
        // from elsewhere.
        bool noWidths;
        bool subset;
    };
    // Begins with a space so that it can follow a name directly. It supplies the nonsymbolic
    // descriptor and a single width for code 0, enough for the font to count as having widths.
    const std::string desc = " /FontDescriptor 11 0 R /FirstChar 0 /LastChar 0 /Widths [500]";
    const Case cases[] = {
        {"standard font", "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", "Helvetica",
         false, 1, 2, "A", true, false},
        {"subset Symbol", "<< /Subtype /Type1 /BaseFont /ABCDEF+Symbol" + desc + " >>", "Symbol", true, 1, 3, "A",
         false, true},
        {"Symbol,Bold", "<< /Subtype /TrueType /BaseFont /Symbol,Bold /FontDescriptor 12 0 R /FirstChar 0 "
                        "/LastChar 0 /Widths [1] >>",
         "Symbol,Bold", true, 0, -1, "Alpha", false, false},
        {"SymbolMT", "<< /Subtype /TrueType /BaseFont /SymbolMT /FontDescriptor 12 0 R /FirstChar 0 /LastChar 0 "
                     "/Widths [1] >>",
         "SymbolMT", false, 0, -1, "A", false, false},
        {"Wingdings", "<< /Subtype /TrueType /BaseFont /Wingdings-Regular /FontDescriptor 12 0 R /FirstChar 0 "
                      "/LastChar 0 /Widths [1] >>",
         "Wingdings-Regular", true, 0, -1, "Alpha", false, false},
        {"ZapfDingbats", "<< /Subtype /Type1 /BaseFont /ZapfDingbats >>", "ZapfDingbats", false, 0, -1, "a10",
         true, false},
        {"dictionary encoding, flag 0x20", "<< /Subtype /Type1 /BaseFont /G /Encoding << /BaseEncoding /X >>" + desc +
                                               " >>",
         "G", false, 1, 3, "A", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both descriptors are present in each case, 11 nonsymbolic and 12 symbolic, and the
        // dictionary picks one by reference. Helvetica and ZapfDingbats refer to neither, so their
        // marks have to be found without a descriptor.
        Summary s(c.dict, {{11, kDescriptor}, {12, "<< /Flags 4 /FontBBox [0 0 1 1] >>"}});
        ASSERT_NE(s.info, nullptr);
        EXPECT_STREQ(s.info->name, c.summaryName);
        EXPECT_EQ(s.info->isSymbol, c.symbol);
        EXPECT_EQ(s.info->nonsymbolic, c.nonsymbolic);
        EXPECT_EQ(s.info->effectiveEncoding, c.effective);
        EXPECT_STREQ(s.info->glyphNames[65], c.glyph65);
        EXPECT_EQ((s.info->flags & FontTextInfo::kNoWidthsFlag) != 0, c.noWidths);
        // The symbolic bit must agree with `nonsymbolic` even for ZapfDingbats, which has no
        // descriptor to copy it from. Code that sets one of the two must keep the other in step.
        EXPECT_EQ((s.info->flags & 0x04) != 0, c.nonsymbolic == 0);
        EXPECT_EQ(s.info->hasSubsetTag, c.subset);
    }
}

// The space is looked up by glyph name rather than taken to be code 32. In the second case
// Differences put "A" at 32 and "space" at 40; 40 - 32 = 8 picks the ninth width, 333, and not the
// 111 at code 32.
TEST(FontTextInfo, SpaceWidth)
{
    struct Case {
        const char* name;
        std::string dict;
        // Zero is a marker, not an expected width: it stands for a font whose space has no usable
        // width and takes the average instead.
        int space;
    };
    const Case cases[] = {
        {"code 32", "<< /Subtype /Type1 /BaseFont /Times-Roman >>", 250},
        {"glyph named space elsewhere",
         "<< /Subtype /Type1 /BaseFont /G /FontDescriptor 11 0 R /Encoding << /Differences [32 /A 40 /space] >> "
         "/FirstChar 32 /LastChar 40 /Widths [111 0 0 0 0 0 0 0 333] >>",
         333},  // the first code whose name is "space", Differences applied
        {"nonsymbolic, space at 202", "<< /Subtype /TrueType /BaseFont /G /FontDescriptor 11 0 R /Encoding "
                                      "/MacRomanEncoding /FirstChar 32 /LastChar 32 /Widths [0] >>",
         0},
        {"Type 3", "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 32 /LastChar 33 "
                   "/Widths [450.7 300] >>",
         450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Summary s(c.dict, {{11, kDescriptor}});
        ASSERT_NE(s.info, nullptr);
        // The average is a floating-point value and the space width an integer, so the fallback
        // drops the fraction. The Type 3 case cuts its own width the same way, 450.7 to 450.
        if (c.space == 0)
            EXPECT_EQ(s.info->spaceWidth, static_cast<int>(s.info->averageWidth));
        else
            EXPECT_EQ(s.info->spaceWidth, c.space);
    }
}

// Type 3 widths are in the font's own glyph space and may be fractions, so the averages and maxima
// must not pass through integers. The tolerances allow for rounding in the sums.
TEST(FontTextInfo, Type3Statistics)
{
    Summary s("<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.002 0 0] /FontBBox [0 -10 500 700] /FirstChar 65 "
              "/LastChar 66 /Widths [0.5 0.7] >>");
    ASSERT_NE(s.info, nullptr);
    EXPECT_EQ(s.info->minimumWidth, 0);
    EXPECT_NEAR(s.info->averageWidth, 1.1, 1e-6);
    EXPECT_NEAR(s.info->maximumWidth, 0.7, 1e-9);
    EXPECT_EQ(s.info->type3Kind, 2);
    EXPECT_EQ(s.info->fontMatrix[3], 0.002);
    // The box is kept in glyph space as written: 700 and -10 are not multiplied by the matrix's
    // 0.002.
    EXPECT_EQ(s.info->boxTop, 700);
    EXPECT_EQ(s.info->boxBottom, -10);
    // The dictionary has no descriptor, so the symbolic bit is set by the summary itself.
    EXPECT_TRUE(s.info->flags & 0x04);

    // One code and a unit matrix give kind 1, where the font above, with two codes and a small
    // matrix, gives kind 2.
    Summary single("<< /Subtype /Type3 /FontMatrix [1 0 0 1 0 0] /FirstChar 7 /LastChar 7 /Widths [3] >>");
    ASSERT_NE(single.info, nullptr);
    EXPECT_EQ(single.info->type3Kind, 1);
}

// One set of W, DW, W2 and DW2 entries with the metrics it must yield. CIDMetrics values are
// written as width, vertical advance, origin x, origin y.
struct CIDCase {
    const char* name;
    std::string entries;
    // The largest CID the arrays name, capped at 65535. With no arrays it is 0, since the table
    // still holds an entry for CID 0.
    int highest;
    // A sample of CIDs rather than the whole table, picked to include ones that W or W2 name and
    // ones they leave to the defaults.
    std::vector<std::pair<int, CIDMetrics>> expected;
    CIDMetrics defaults;
    int minimum;
};

// Where W2 does not name a CID, its origin x is half its width in whole numbers: 600 gives 300,
// 250 gives 125, 5 gives 2 and 9 gives 4. A range such as [1 3 250] covers CIDs 1 to 3, both ends
// included. In the limit case the range from 65535 to 70000 keeps its first CID alone, and the
// list starting at 80000 is dropped. The string (x) stops the reading, so CID 7 is never reached
// and the table ends at 1.
TEST(FontTextInfo, CIDMetrics)
{
    const CIDCase cases[] = {
        {"no W, DW 1000", "/DW 1000", 0, {{0, {1000, 1000, 500, 700}}}, {1000, 1000, 500, 700}, 1000},
        {"no DW", "/W [2 [500 600]]", 3, {{0, {1000, 1000, 500, 700}}, {3, {600, 1000, 300, 700}}},
         {1000, 1000, 500, 700}, 500},
        {"range", "/DW 0 /W [1 3 250]", 3, {{0, {0, 1000, 0, 700}}, {2, {250, 1000, 125, 700}}}, {0, 1000, 0, 700},
         250},
        {"DW2", "/DW2 [880 -1000]", 0, {{0, {1000, -1000, 500, 880}}}, {1000, -1000, 500, 880}, 1000},
        {"W2 triples", "/W2 [1 [-900 100 800] 4 5 -800 10 20]", 5,
         {{1, {1000, -900, 100, 800}}, {4, {1000, -800, 10, 20}}, {2, {1000, 1000, 500, 700}}},
         {1000, 1000, 500, 700}, 1000},
        {"CIDs above the limit", "/W [65535 70000 5 80000 [1 2]]", 65535, {{65535, {5, 1000, 2, 700}}},
         {1000, 1000, 500, 700}, 5},
        {"bad entry ends the walk", "/W [1 [9] 4 (x) 7 [8]]", 1, {{1, {9, 1000, 4, 700}}}, {1000, 1000, 500, 700},
         9},
    };
    for (const CIDCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc = FontDoc("<< /Subtype /CIDFontType0 /BaseFont /X /FontDescriptor 11 0 R " + c.entries + " >>",
                              {{11, kDescriptor}});
        // The metrics are read from the dictionary whether or not the font kept its W.
        std::unique_ptr<OrelFont> font;
        // The constructor may refuse a dictionary with malformed entries, yet those are among the
        // cases to be read. The font is then built from a plain dictionary and pointed at the one
        // under test, so ReadCIDWidths sees the same entries by either route.
        try {
            font = std::make_unique<OrelFont>("F1", doc.Object(10));
        } catch (const OrelFont::InvalidFont&) {
            TestDoc plain = FontDoc("<< /Subtype /CIDFontType0 /BaseFont /X /FontDescriptor 11 0 R >>",
                                    {{11, kDescriptor}});
            font = std::make_unique<OrelFont>("F1", plain.Object(10));
            font->fontDict = doc.Object(10);
        }
        // Starts at a value no case expects, so a reader that forgot to set it would fail even the
        // cases whose highest CID is 0.
        int highest = -1;
        CIDMetrics defaults;
        std::vector<CIDMetrics> metrics = ReadCIDWidths(*font, highest, defaults);
        EXPECT_EQ(highest, c.highest);
        // The table has an entry for each CID from 0 to the highest, gaps included. This stops the
        // test before the loop below could index past a shorter table.
        ASSERT_EQ(metrics.size(), static_cast<std::size_t>(c.highest) + 1);
        for (const auto& [cid, m] : c.expected) {
            SCOPED_TRACE(cid);
            EXPECT_EQ(metrics[cid].width, m.width);
            EXPECT_EQ(metrics[cid].verticalAdvance, m.verticalAdvance);
            EXPECT_EQ(metrics[cid].originX, m.originX);
            EXPECT_EQ(metrics[cid].originY, m.originY);
        }
        EXPECT_EQ(defaults.width, c.defaults.width);
        EXPECT_EQ(defaults.verticalAdvance, c.defaults.verticalAdvance);
        EXPECT_EQ(defaults.originX, c.defaults.originX);
        EXPECT_EQ(defaults.originY, c.defaults.originY);
    }
}

// Here the values come from three places: the Type 0 dictionary gives the CMap and with it the
// writing direction, the descendant gives W, DW and W2, and the descendant's descriptor gives the
// flags and box.
TEST(FontTextInfo, CompositeFontSummary)
{
    Summary s("<< /Subtype /Type0 /BaseFont /ABCDEF+Ming-Identity-V /Encoding /UniCNS-UCS2-V "
              "/DescendantFonts [12 0 R] >>",
              {{11, "<< /Flags 4 /FontBBox [0 -200 1000 800] >>"},
               {12, "<< /Subtype /CIDFontType0 /BaseFont /ABCDEF+Ming /FontDescriptor 11 0 R /DW 1000 "
                    "/W [1 [500] 2 [0]] /W2 [1 [-600 250 880]] >>"}});
    ASSERT_NE(s.info, nullptr);
    // Neither the subset tag nor the "-Identity-V" ending of the Type 0 name is left.
    EXPECT_STREQ(s.info->name, "Ming");
    EXPECT_EQ(s.info->cmapId, 35);
    EXPECT_TRUE(s.info->vertical);
    EXPECT_EQ(s.info->highestCID, 2);
    // CID 2 has width 0, which is passed over as in simple fonts; it still counts towards the
    // highest CID above.
    EXPECT_EQ(s.info->minimumWidth, 500);
    EXPECT_EQ(s.info->CIDWidth(1), 500);
    // CID 9 lies past the table, which ends at 2, so CIDWidth answers with DW instead of reading
    // beyond it.
    EXPECT_EQ(s.info->CIDWidth(9), 1000);
    EXPECT_EQ(s.info->verticalMinimum, -600);
    // The -600 belongs to CID 1, the one CID that W2 names; the others keep the default advance of
    // 1000, which is the maximum.
    EXPECT_EQ(s.info->verticalMaximum, 1000);
    EXPECT_EQ(s.info->verticalAverage, 1000);
    EXPECT_EQ(s.info->spaceWidth, static_cast<int>(s.info->averageWidth));

    Summary identity("<< /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [12 0 R] >>",
                     {{11, kDescriptor}, {12, "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor 11 0 R >>"}});
    ASSERT_NE(identity.info, nullptr);
    EXPECT_EQ(identity.info->cmapId, 0);
    EXPECT_FALSE(identity.info->vertical);

    // A nonsymbolic descriptor has no CMap name at all.
    Summary nonsymbolic("<< /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [12 0 R] "
                        "/FontDescriptor 11 0 R >>",
                        {{11, kDescriptor}, {12, "<< /Subtype /CIDFontType2 /BaseFont /X /FontDescriptor 11 0 R >>"}});
    EXPECT_EQ(nonsymbolic.info, nullptr);  // a Type 0 font with a descriptor has no descendant
}

// The average glyph width of a composite font: over every CID of its width table, or, when its
// descriptor's CIDSet says which glyphs the subset holds and they are narrower, over those
// (.notdef left out), CIDs past the table taking the default width.
TEST(FontTextInfo, CompositeAverageWidth)
{
    // Writes a stream body whose data is hexadecimal text. The extra 1 in Length counts the ">"
    // that ends ASCIIHex data; without it the length would stop short of the terminator.
    const auto hex = [](const std::string& digits) {
        return "<< /Filter /ASCIIHexDecode /Length " + std::to_string(digits.size() + 1) + " >>\nstream\n" + digits +
               ">\nendstream";
    };
    struct Case {
        const char* name;
        std::string cidSet;  // the CIDSet object, none when empty
        std::string widths;
        double average;
    };
    // Names CIDs 1, 2, 3 and 899 in a table of 900 entries, so the 896 default widths of 1000
    // swamp the four real ones.
    const std::string sparse = "/W [1 [500 500 500] 899 [600]]";
    // A CIDSet holds one bit per CID, highest bit first. In the second case F0 marks CIDs 0 to 3,
    // the 222 zeros fill 111 bytes, and 10 in byte 112 marks 112 x 8 + 3 = 899. Without CID 0 that
    // is (3 x 500 + 600) / 4 = 525. A8 marks 0, 2 and 4, giving (500 + 1000) / 2 = 750. Averages
    // are rounded to the nearest whole number: 898100 / 900 is 997.9 and becomes 998.
    const Case cases[] = {
        // 3 x 500 + 600 + 896 x 1000 over 900 entries.
        {"no CIDSet", "", sparse, 998},
        {"CIDs 0 to 3 and 899", hex("F0" + std::string(222, '0') + "10"), sparse, 525},
        {"a held CID W does not name", hex("A8"), sparse, 750},                    // CIDs 2 and 4
        {"a held CID past the table", hex("0080"), "/DW 400 /W [1 [900 900]]", 400},  // CID 8
        // A default below the held glyphs' widths (12800 / 41) is kept.
        {"held glyphs wider", hex("60"), "/DW 300 /W [1 [500 600] 40 [300]]", 312},
        {"nothing held", hex("00"), sparse, 998},
        {"a CIDSet that does not decode", "<< /Filter /FlateDecode /Length 9 >>\nstream\nnot flate\nendstream",
         sparse, 998},
        {"a CIDSet that is no stream", "<FFFF>", sparse, 998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string descriptor = "<< /Flags 4 /FontBBox [0 -200 1000 800]";
        std::vector<std::pair<int, std::string>> objects;
        // The descriptor is left open until here because the CIDSet reference goes inside it. With
        // no CIDSet, neither the reference nor object 13 is written, so the case tests a missing
        // key and not a dangling one.
        if (!c.cidSet.empty()) {
            descriptor += " /CIDSet 13 0 R";
            objects.push_back({13, c.cidSet});
        }
        objects.push_back({11, descriptor + " >>"});
        objects.push_back({12, "<< /Subtype /CIDFontType0 /BaseFont /ABCDEF+Serif /FontDescriptor 11 0 R " +
                                   c.widths + " >>"});
        Summary s("<< /Subtype /Type0 /BaseFont /ABCDEF+Serif /Encoding /Identity-H /DescendantFonts [12 0 R] >>",
                  objects);
        ASSERT_NE(s.info, nullptr);
        EXPECT_EQ(s.info->averageWidth, c.average);
        // No code of these fonts is known to be a space, so its width is the average that was
        // chosen, and a wrong choice above would show here too.
        EXPECT_EQ(s.info->spaceWidth, static_cast<int>(c.average));
    }
}

// A font object is summarised once per document: a later page's list gets a copy of its own,
// which outlives the first page's, and the later page's CMap cache is asked for the CMap too.
TEST(FontTextInfo, LaterPagesCopyTheDocumentsSummary)
{
    TestDoc doc = FontDoc("<< /Subtype /Type0 /BaseFont /ABCDEF+Ming-Identity-V /Encoding /UniCNS-UCS2-V "
                          "/DescendantFonts [12 0 R] >>",
                          {{11, "<< /Flags 4 /FontBBox [0 -200 1000 800] >>"},
                           {12, "<< /Subtype /CIDFontType0 /BaseFont /ABCDEF+Ming /FontDescriptor 11 0 R /DW 1000 "
                                "/W [1 [500] 2 [0]] >>"}});
    // Holds the lists of pages 1 and 2 together until the test ends, so two copies that shared
    // storage would be freed twice.
    std::vector<std::unique_ptr<FontTextInfoList>> pages;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // Font, cache and list are new on each round, as they would be for a new page; `doc` is
        // what carries the summary from one round to the next.
        OrelFont font("F1", doc.Object(10));
        CMapCache cmaps("");
        auto list = std::make_unique<FontTextInfoList>();
        const FontTextInfo* info = list->Add(font, cmaps);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, "Ming");
        EXPECT_EQ(info->cmapId, 35);
        EXPECT_EQ(info->highestCID, 2);
        EXPECT_EQ(info->CIDWidth(1), 500);
        // The link belongs to the list and not to the font: a copy that kept the link of the
        // summary it was made from would lead into another list.
        EXPECT_EQ(info->next, nullptr);
        EXPECT_TRUE(CosObjEqual(info->fontDict, doc.Object(10)));
        pages.push_back(std::move(list));
        // The first page's list goes before the others are made.
        if (page == 0)
            pages.clear();
    }
}

// What a page works out of a font's codes goes to the document's summary when the page hands
// it back, never before: a later page knows those codes and reads them as the first page did,
// and a code no page showed is still worked out.
TEST(FontTextInfo, LaterPagesKnowTheCodesEarlierPagesHandedBack)
{
    TestDoc doc = FontDoc("<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 67 "
                          "/Widths [600 500 400] /FontDescriptor 11 0 R >>",
                          {{11, kDescriptor}});
    struct Case {
        const char* bytes;
        bool handBack;
        std::vector<bool> knownBefore;  // of A, B and C
    };
    // The rounds run in order on one document, and each depends on those before it. The first
    // learns A and B but keeps them, so the second starts with nothing known. The second hands
    // them back, so the third knows A and B and works out C. The third hands back C, and the
    // fourth knows all three.
    const Case cases[] = {
        {"AB", false, {false, false, false}},
        {"AB", true, {false, false, false}},
        {"ABC", true, {true, true, false}},
        {"CBA", false, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        OrelFont font("F1", doc.Object(10));
        CMapCache cmaps("");
        FontTextInfoList list(GlyphNameToUnicode);
        const FontTextInfo* info = list.Add(font, cmaps);
        ASSERT_NE(info, nullptr);
        // Copied before the string is decoded, because decoding works out the codes it meets and
        // would blur what came from earlier pages.
        std::vector<bool> known;
        for (uint8_t code : {'A', 'B', 'C'})
            known.push_back(info->codeReadings[0].codes[code].known);
        EXPECT_EQ(known, c.knownBefore);

        // The same text and widths are expected whether a code was already known or is worked out
        // now. The widths 600, 500 and 400 come from the dictionary; Helvetica's standard "A" is
        // 667, so a summary that fell back to the standard metrics would be noticed.
        const DecodedString d = DecodeSimpleTextString(c.bytes, false, *info, font);
        std::vector<int> widths;
        for (const GlyphMetrics& m : d.metrics)
            widths.push_back(m.width);
        const std::string bytes(c.bytes);
        EXPECT_EQ(d.text, std::u16string(bytes.begin(), bytes.end()));
        std::vector<int> expected;
        for (char b : bytes)
            expected.push_back(b == 'A' ? 600 : b == 'B' ? 500 : 400);
        EXPECT_EQ(widths, expected);
        // Comes last in the round, after the decoding has filled in the codes; handing back
        // earlier would pass on nothing new.
        if (c.handBack)
            list.HandBackLearned();
    }
}

// 196640 is 65536 + 131072 + 32: the all-caps, small-caps and nonsymbolic bits. There is no
// embedded program here to contradict the small-caps bit, so both marks stand.
TEST(FontTextInfo, CapsFlagsComeFromTheFontItself)
{
    Summary s("<< /Subtype /TrueType /BaseFont /X /FontDescriptor 11 0 R /FirstChar 0 /LastChar 0 /Widths [1] >>",
              {{11, "<< /Flags 196640 /FontBBox [0 0 1 1] >>"}});
    ASSERT_NE(s.info, nullptr);
    EXPECT_TRUE(s.info->allCaps);
    EXPECT_TRUE(s.info->smallCaps);
}

} // namespace

namespace {

// A file that can't be opened gives an empty string, not an error; callers test for that and skip,
// since the fonts are not part of the tests. Binary mode keeps the bytes unchanged on platforms
// that translate line ends.
std::string ReadFontFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Font 10 with descriptor 11, whose program is stream 12.
TestDoc ProgramDoc(const std::string& dict, const std::string& descriptor, const std::string& program)
{
    // Starts from the bare catalog and page tree because the program has to go in as a stream,
    // which the list taken by Objects does not offer. The descriptor passed in must itself refer
    // to object 12, under the key that suits the kind of program.
    testsupport::PdfBuilder builder = Objects({});
    builder.Object(10, dict);
    builder.Object(11, descriptor);
    builder.Stream(12, "", program);
    return TestDoc(builder);
}

// The counterpart of Summary for a font with an embedded program; the same member order is needed,
// `doc` before `font`.
struct ProgramSummary {
    ProgramSummary(const std::string& dict, const std::string& descriptor, const std::string& program)
        : doc(ProgramDoc(dict, descriptor, program)), font("F1", doc.Object(10)), cmaps("")
    {
        info = list.Add(font, cmaps);
    }

    TestDoc doc;
    OrelFont font;
    CMapCache cmaps;
    FontTextInfoList list;
    const FontTextInfo* info = nullptr;
};

// TeX's fonts are flagged symbolic and say nothing of serifs or pitch: their names tell the
// class, and a name that says nothing leaves it to the embedded program.
TEST(FontTextInfo, FaceClassFromNameOrProgram)
{
    // Closes the dictionary too, so each case supplies just its beginning up to the name. The two
    // widths differ, so a monospace answer can't have come from them.
    const std::string widths = " /FirstChar 65 /LastChar 66 /Widths [500 600] /FontDescriptor 11 0 R >>";
    const std::string descriptor = "<< /Flags 4 /FontBBox [0 -200 1000 800] >>";
    struct Case {
        const char* name;
        std::string dict;
        platform::FaceClass expected;
    };
    const Case cases[] = {
        {"Computer Modern roman", "<< /Subtype /Type1 /BaseFont /ABCDEF+CMR10" + widths, platform::FaceClass::kSerif},
        {"Computer Modern typewriter", "<< /Subtype /Type1 /BaseFont /CMTT10" + widths, platform::FaceClass::kMonospace},
        {"a name that tells nothing", "<< /Subtype /Type1 /BaseFont /F12" + widths, platform::FaceClass::kUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Summary s(c.dict, {{11, descriptor}});
        ASSERT_NE(s.info, nullptr);
        EXPECT_EQ(s.info->faceClass, c.expected);
    }
    const std::string program = ReadFontFile("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf");
    // Placed after the loop so that the name checks have already run on a machine without the
    // font.
    if (program.empty())
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    // Uses the name F12, which gave an unknown class above, so the monospace answer has to come
    // from the program.
    ProgramSummary s("<< /Subtype /TrueType /BaseFont /ABCDEF+F12" + widths,
                     "<< /Flags 4 /FontBBox [0 -200 1000 800] /FontFile2 12 0 R >>", program);
    ASSERT_NE(s.info, nullptr);
    EXPECT_EQ(s.info->faceClass, platform::FaceClass::kMonospace);
}

// Some makers flag every font small caps: a program whose lowercase letters rise above the
// x-height draws none.
TEST(FontTextInfo, SmallCapsFlagAnsweredByTheProgram)
{
    struct Case {
        const char* path;
        bool smallCaps;
    };
    const Case cases[] = {
        {"/usr/share/texmf/fonts/type1/public/lm/lmtt10.pfb", false},
        {"/usr/share/texmf/fonts/type1/public/lm/lmcsc10.pfb", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string program = ReadFontFile(c.path);
        if (program.empty())
            GTEST_SKIP() << "lmodern is not installed";
        // Both programs are embedded under the same name, widths and flags, which leaves the
        // letter shapes as the one difference. 131105 is 131072 + 32 + 1: small caps, nonsymbolic
        // and fixed pitch. The first program overrules the small-caps bit and the second confirms
        // it.
        ProgramSummary s("<< /Subtype /Type1 /BaseFont /ABCDEF+CMTT9 /FirstChar 97 /LastChar 98 "
                         "/Widths [525 525] /FontDescriptor 11 0 R >>",
                         "<< /Flags 131105 /FontBBox [0 -200 1000 800] /FontFile 12 0 R >>", program);
        ASSERT_NE(s.info, nullptr);
        EXPECT_EQ(s.info->smallCaps, c.smallCaps);
    }
}

} // namespace
