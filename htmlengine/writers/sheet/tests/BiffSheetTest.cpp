/*
 * Checks the sheet's byte stream by cutting it into records and comparing ids and payloads with
 * literal bytes. The tests fill a sheet through its cell, format and font calls, then ask for the
 * stream. They cover the empty frame, the cell payloads, the sharing of formatting between cells,
 * and what happens when the font, format or XF tables are full.
 */
#include "htmlengine/writers/sheet/BiffSheet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace glean {
namespace {

struct Record {
    uint16_t id;
    std::vector<uint8_t> data;
};

// Each record is a two-byte id, a two-byte payload length, both low byte first, and the payload. A
// length running past the end fails the expectation, while the clamp keeps the copy inside the
// buffer and the step then ends the loop. One to three leftover bytes are ignored.
std::vector<Record> Records(const std::vector<uint8_t>& s)
{
    std::vector<Record> out;
    for (std::size_t i = 0; i + 4 <= s.size();) {
        const uint16_t id = static_cast<uint16_t>(s[i] | (s[i + 1] << 8));
        const std::size_t n = static_cast<std::size_t>(s[i + 2] | (s[i + 3] << 8));
        EXPECT_LE(i + 4 + n, s.size());
        out.push_back({id, std::vector<uint8_t>(s.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                                s.begin() + static_cast<std::ptrdiff_t>(std::min(s.size(), i + 4 + n)))});
        i += 4 + n;
    }
    return out;
}

std::vector<uint16_t> Ids(const std::vector<Record>& records)
{
    std::vector<uint16_t> ids;
    for (const Record& r : records) ids.push_back(r.id);
    return ids;
}

// The result points into the caller's vector, so the records must be kept in a local while it is
// used. Null when no record has the id.
const Record* First(const std::vector<Record>& records, uint16_t id)
{
    for (const Record& r : records)
        if (r.id == id) return &r;
    return nullptr;
}

TEST(BiffSheetTest, EmptySheetIsTheFixedFrame)
{
    CBiffSheet sheet;
    const auto stream = sheet.Stream();
    // Stops the test here if the stream is too short, since the next check reads eight bytes.
    ASSERT_GE(stream.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 8),
              (std::vector<uint8_t>{0x09, 0x00, 0x04, 0x00, 0x02, 0x00, 0x10, 0x00}));
    const auto records = Records(stream);
    // The order counts as well as the set. Even an empty sheet carries four font records (0x31),
    // one format (0x1E) and one XF (0x43).
    EXPECT_EQ(Ids(records), (std::vector<uint16_t>{0x09, 0x0F, 0x31, 0x31, 0x31, 0x31, 0x1E, 0x43, 0x3D, 0x3E, 0x0A}));
    // 0xC8 is 200 twentieths of a point, so 10 points; then two attribute bytes and the name with
    // its length in front.
    EXPECT_EQ(records[2].data, (std::vector<uint8_t>{0xC8, 0x00, 0x00, 0x00, 5, 'A', 'r', 'i', 'a', 'l'}));
    EXPECT_EQ(records[6].data, (std::vector<uint8_t>{7, 'G', 'e', 'n', 'e', 'r', 'a', 'l'}));
    EXPECT_EQ(records[7].data, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(records.back().data.empty());
}

TEST(BiffSheetTest, CellRecords)
{
    struct Case {
        const char* name;
        bool text;
        double value;
        std::u16string label;
        std::vector<uint8_t> data;
    };
    // Row 1 and column 2 take two bytes each, then come three attribute bytes. A label continues
    // with a length byte and one byte per character, a number with its eight-byte double, low byte
    // first. The euro sign becomes 0x80, its Windows-1252 code; the CJK letter has none there and
    // becomes a question mark.
    const Case cases[] = {
        {"ABC", true, 0, u"ABC", {1, 0, 2, 0, 0, 0, 0, 3, 'A', 'B', 'C'}},
        {"1234.5", false, 1234.5, u"", {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x4A, 0x93, 0x40}},
        {"euro and a CJK letter", true, 0, u"\u20AC5 \u4E2D", {1, 0, 2, 0, 0, 0, 0, 4, 0x80, '5', ' ', '?'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBiffSheet sheet;
        CBiffCell& cell = sheet.GetCell(1, 2);
        if (c.text) {
            cell.SetText(c.label);
        } else {
            cell.kind = kBiffNumber;
            cell.value = c.value;
        }
        const auto records = Records(sheet.Stream());
        const Record* r = First(records, c.text ? 0x0004 : 0x0003);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->data, c.data);
        EXPECT_EQ(First(records, 0x0044), nullptr); // default XF: no IXFE
    }
}

TEST(BiffSheetTest, SharedXfAndRowHeight)
{
    CBiffSheet sheet;
    // Both cells get the same format and font, so they must end up sharing one XF.
    for (int col : {0, 1}) {
        sheet.GetCell(0, col).kind = kBiffNumber;
        sheet.SetCellFormat(0, col, "#,##0");
        sheet.SetCellFont(0, col, "Times", 240, 1, 0x112233);
    }
    sheet.GetCell(1, 0).SetText(u"small");
    sheet.SetCellFont(1, 0, "Times", 220, 0, 0);
    const auto records = Records(sheet.Stream());
    int fonts = 0, xfs = 0, ixfes = 0;
    std::vector<Record> rows;
    for (const Record& r : records) {
        if (r.id == 0x31) ++fonts;
        if (r.id == 0x43) ++xfs;
        if (r.id == 0x44) {
            ++ixfes;
            // The payload is the XF number in two bytes: 1 and 2 are the two pairs beyond the
            // default.
            EXPECT_TRUE(r.data == (std::vector<uint8_t>{1, 0}) || r.data == (std::vector<uint8_t>{2, 0}));
        }
        if (r.id == 0x08) rows.push_back(r);
    }
    // The four standing fonts plus Times at 240 and Times at 220.
    EXPECT_EQ(fonts, 6);
    EXPECT_EQ(xfs, 3); // XF 0, the shared pair, the second row's font
    EXPECT_EQ(ixfes, 3);
    const auto& xf1 = records[static_cast<std::size_t>(std::find_if(records.begin(), records.end(), [](const Record& r) {
                                                            return r.id == 0x43 && r.data[0] != 0;
                                                        }) - records.begin())];
    // Font 5, format 1. Added fonts start at table index 4, but BIFF leaves font index 4 unused,
    // so the record holds one more.
    EXPECT_EQ(xf1.data, (std::vector<uint8_t>{5, 0, 1, 0}));
    // Only the 12-point row gets a ROW record: height 240 + 40.
    ASSERT_EQ(rows.size(), 1u);
    // Row 0, first column 0, the column after the last one (2), then the height 0x0118, which is
    // 280.
    EXPECT_EQ(rows[0].data, (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0x18, 0x01, 0, 0, 0, 0, 0}));
    const Record* number = First(records, 0x03);
    ASSERT_NE(number, nullptr);
    // The low six bits of this attribute byte hold the XF number; 63 says that the number stands
    // in the IXFE record instead.
    EXPECT_EQ(number->data[4], 0x3F);
}

TEST(BiffSheetTest, FullTablesFallBackToDefaults)
{
    CBiffSheet sheet;
    for (int i = 0; i < 300; ++i) {
        sheet.GetCell(i, 0).kind = kBiffNumber;
        // The number at the end makes every format differ. The longest, at i = 249, has 2 + 250 +
        // 3 = 255 characters, which still fits a one-byte length.
        sheet.SetCellFormat(i, 0, "0." + std::string(static_cast<std::size_t>(i % 250 + 1), '0') + std::to_string(i));
        sheet.SetCellFont(i, 0, "F" + std::to_string(i), 200, 0, 0);
    }
    EXPECT_EQ(sheet.Formats().size(), 255u);
    EXPECT_EQ(sheet.Fonts().size(), 255u);
    // The last cell asked for a format and a font after both tables had filled, so it keeps the
    // defaults.
    EXPECT_EQ(sheet.GetCell(299, 0).format, 0);
    EXPECT_EQ(sheet.GetCell(299, 0).font, 0);
    // Four standing fonts come first, so the eleventh added font has index 4 + 10.
    EXPECT_EQ(sheet.GetCell(10, 0).font, 14);
    const auto records = Records(sheet.Stream());
    for (const Record& r : records) {
        if (r.id == 0x43 && r.data[0] != 0) {
            EXPECT_LE(r.data[0], 255);
        }
    }
}

TEST(BiffSheetTest, XfPairsBeyondTheLimitKeepTheDefault)
{
    CBiffSheet sheet;
    // 250 formats x 40 fonts exceed the 8191 numbered pairs.
    for (int f = 0; f < 250; ++f) sheet.SetCellFormat(0, 0, "0" + std::string(static_cast<std::size_t>(f), '#'));
    // These calls only fill the tables, all through one cell; the loops below then set the indexes
    // directly to form each pair.
    for (int n = 0; n < 40; ++n) sheet.SetCellFont(0, 0, "F" + std::to_string(n), 200, 0, 0);
    for (int r = 0; r < 250; ++r)
        for (int c = 0; c < 40; ++c) {
            CBiffCell& cell = sheet.GetCell(r, c);
            cell.kind = kBiffNumber;
            // Format 0 is the default and fonts 0 to 3 are the standing ones, so the added entries
            // start at 1 and 4.
            cell.format = r + 1;
            cell.font = 4 + c;
        }
    const auto records = Records(sheet.Stream());
    int xfs = 0;
    for (const Record& r : records) xfs += r.id == 0x43;
    // XF 0 and the 8191 numbered pairs. Of the 10000 combinations, 1809 get no number of their
    // own.
    EXPECT_EQ(xfs, 8192);
    EXPECT_EQ(sheet.GetCell(249, 39).xf, 0);
    EXPECT_EQ(sheet.GetCell(0, 0).xf, 1);
}

} // namespace
} // namespace glean
