/*
 * Checks the reading of stored zones and their use in page analysis on a one-page document built
 * in memory. LoadedPage builds the document, with optional extra page entries, and loads its page;
 * Stored wraps zone entries in the dictionaries the reader looks for. The first two tests call the
 * reader alone and inspect its rows, the last runs the whole detection and compares groups and
 * columns through Shape and SegmentCount.
 */
#include "engine/layout/segments/BSegment.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/zones/PageZones.h"
#include "engine/rtf/zones/StoredZones.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Two columns of three lines each under the page's top, left at x 72, right at x 330.
std::string TwoColumns()
{
    std::string text = "BT /F1 10 Tf ";
    const char* left[] = {"Harbour cranes lift the cargo", "onto the waiting trucks each", "morning before the tide."};
    const char* right[] = {"Pilots guide the vessels in", "through the narrow channel", "past the old lighthouse."};
    // Baselines are 700, 688 and 676. Left and right lines alternate in the stream, so its order
    // is not the order of reading column by column.
    for (int i = 0; i < 3; ++i) {
        text += "1 0 0 1 72 " + std::to_string(700 - 12 * i) + " Tm (" + left[i] + ") Tj ";
        text += "1 0 0 1 330 " + std::to_string(700 - 12 * i) + " Tm (" + right[i] + ") Tj ";
    }
    return text + "ET";
}

// Empty `entries` give an empty array, which the reader treats as a page without stored zones.
std::string Stored(const std::string& entries)
{
    return "/OrelPrivAnnots << /OrelC_Orel_Vellumkit [" + entries + "] >>";
}

// One loaded page of a document built here; the document stays open while it is used.
class LoadedPage {
public:
    // `pageEntries` goes into the page dictionary as it stands, so it must be whole key and value
    // pairs; an empty string adds none.
    explicit LoadedPage(const std::string& pageEntries)
    {
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                          "/Resources << /Font << /F1 5 0 R >> >> " +
                              pageEntries + " >>");
        builder.Stream(4, "", TwoColumns());
        builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        bytes_ = builder.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
        document_ = converter_.LoadPage(doc_, 0, settings, "", nullptr, u"", nullptr);
    }
    CEDOCPage& Page() { return *static_cast<CEDOCPage*>(document_->pages.GetHead()); }
    CosObjRef PageObject() const
    {
        CosObjRef page;
        CosDocGetPage(page, doc_, 0);
        return page;
    }
    ConversionSettings settings;

private:
    // Members are destroyed in reverse order: the loaded page model goes first, then the
    // converter, the open document and its bytes.
    std::string bytes_;
    CosDocRef doc_;
    PdfConverter converter_;
    std::unique_ptr<CEDOCDocument> document_;
};

struct ColumnBox {
    float left, right;
};

// One inner vector per zone group, with the left and right limits of its columns in order.
std::vector<std::vector<ColumnBox>> Shape(const PageZones& zones)
{
    std::vector<std::vector<ColumnBox>> shape;
    for (const CEDOCObGroupList* group : zones.groups) {
        shape.emplace_back();
        for (const CEDOCObGroup* column : group->groups)
            shape.back().push_back({column->bounds.left, column->bounds.right});
    }
    return shape;
}

int SegmentCount(const PageZones& zones)
{
    int count = 0;
    for (const CEDOCObGroupList* group : zones.groups)
        for (const CEDOCObGroup* column : group->groups)
            count += column->objects.GetCount();
    return count;
}

// The two boxes enclose the text of TwoColumns, whose lines start at x 72 and 330, and leave a gap
// from 300 to 320. Both have top 720 and bottom 660, so in sequence order the second opens a
// column beside the first instead of a new group.
const std::string kLeft = "<< /Rect [60 660 300 720] /ZoneType 0 /SeqID 1 >>";
const std::string kRight = "<< /Rect [320 660 560 720] /ZoneType 0 /SeqID 2 >>";

TEST(StoredZones, EntriesAreCheckedAndPlaced)
{
    struct Case {
        const char* what;
        std::string entries;
        int result;
        size_t columns; // of the first row, when read
    };
    // The second case is stored against its SeqID order, so it passes only if the entries are
    // sorted. The last overlaps because its top 700 lies above the first zone's bottom 660 while
    // its left 200 lies before that zone's right 300. Cases marked invalid fail while the entries
    // are read, before any placing.
    const Case cases[] = {
        {"nothing stored", "", kStoredZonesOk, 0},
        {"two columns, stored right first", kRight + kLeft, kStoredZonesOk, 2},
        {"an ignored zone over both", "<< /Rect [0 0 612 792] /ZoneType 2 >>" + kLeft + kRight, kStoredZonesOk, 2},
        {"an unknown type", kLeft + "<< /Rect [320 660 560 720] /ZoneType 7 >>", kStoredZonesInvalid, 0},
        {"a rectangle of five numbers", "<< /Rect [60 660 300 720 5] /ZoneType 0 >>", kStoredZonesInvalid, 0},
        {"no type", "<< /Rect [60 660 300 720] >>", kStoredZonesInvalid, 0},
        {"a null entry", "null", kStoredZonesInvalid, 0},
        {"a rectangle of names", "<< /Rect [/a /b /c /d] /ZoneType 0 >>", kStoredZonesInvalid, 0},
        {"overlapping zones", kLeft + "<< /Rect [200 600 400 700] /ZoneType 0 /SeqID 2 >>", kStoredZonesOverlap, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedPage loaded(Stored(c.entries));
        // Declared after the page, so it is destroyed before it, as PageZones requires.
        PageZones zones;
        EXPECT_EQ(LoadPrivateAnnotationZones(loaded.PageObject(), zones, false, loaded.Page()), c.result);
        if (c.result != kStoredZonesOk || c.columns == 0)
            continue;
        // A failed ASSERT leaves the whole test, so later cases do not run; a failed EXPECT goes
        // on to the next.
        ASSERT_EQ(zones.storedRows.GetCount(), 1);
        const auto* row = static_cast<const GivenZoneRow*>(zones.storedRows.GetHead());
        ASSERT_EQ(row->zones.GetCount(), static_cast<int>(c.columns));
        EXPECT_EQ(static_cast<const GivenZone*>(row->zones.GetHead())->rect.left, 60);
        EXPECT_EQ(static_cast<const GivenZone*>(row->zones.GetTail())->rect.left, 320);
    }
}

// The media box is 612 wide from 0, so the zone 60..300 mirrors to 612 - 300 = 312 and 612 - 60 =
// 552. The rectangle must come back with left below right although mirroring swaps the two.
TEST(StoredZones, ZonesMirrorWithARightToLeftPage)
{
    LoadedPage loaded(Stored(kLeft));
    PageZones zones;
    ASSERT_EQ(LoadPrivateAnnotationZones(loaded.PageObject(), zones, true, loaded.Page()), kStoredZonesOk);
    const auto* row = static_cast<const GivenZoneRow*>(zones.storedRows.GetHead());
    const CEDOCRect& rect = static_cast<const GivenZone*>(row->zones.GetHead())->rect;
    EXPECT_EQ(rect.left, 312);
    EXPECT_EQ(rect.right, 552);
}

TEST(DetectPageZones, StoredZonesAreUsedOnlyOnPagesThatCarryThem)
{
    // Without stored zones the page is analysed whether or not they are asked for.
    int analysed = 0;
    // The first round records the segment count with the default flags; the second, with stored
    // zones asked for, must reach the same count on a page that has none.
    for (const uint32_t flags : {kDefaultConversionFlags, kDefaultConversionFlags | kConvStoredZones}) {
        LoadedPage loaded("");
        loaded.settings.flags = flags;
        PageZones zones;
        ASSERT_EQ(LoadPrivateAnnotationZones(loaded.PageObject(), zones, false, loaded.Page()), kStoredZonesOk);
        EXPECT_FALSE(zones.stored);
        ASSERT_EQ(DetectPageZones(loaded.Page(), loaded.settings, false, 1, zones), 1);
        EXPECT_GT(SegmentCount(zones), 0);
        if (analysed) {
            EXPECT_EQ(SegmentCount(zones), analysed);
        }
        analysed = SegmentCount(zones);
    }

    // The right zone is stored first, so the expected left-to-right columns come from the sequence
    // numbers.
    LoadedPage loaded(Stored(kRight + kLeft));
    loaded.settings.flags |= kConvStoredZones;
    PageZones zones;
    // The reader fills the same PageZones that is then handed to the detection.
    ASSERT_EQ(LoadPrivateAnnotationZones(loaded.PageObject(), zones, false, loaded.Page()), kStoredZonesOk);
    ASSERT_EQ(DetectPageZones(loaded.Page(), loaded.settings, false, 1, zones), 1);
    const auto shape = Shape(zones);
    ASSERT_EQ(shape.size(), 1u);
    ASSERT_EQ(shape[0].size(), 2u);
    // The first column must end before the second begins, which shows both the order and that they
    // do not overlap.
    EXPECT_LT(shape[0][0].right, shape[0][1].left);
    EXPECT_GT(SegmentCount(zones), 1);
}

} // namespace
