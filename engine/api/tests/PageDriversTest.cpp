#include "engine/api/HtmlDrivers.h"
#include "engine/api/PageDrivers.h"
#include "engine/api/tests/HelveticaPages.h"
#include "engine/api/ZoneRecords.h"
#include "engine/rtf/words/WordDictionary.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "testsupport/CorpusFiles.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tideconv;

namespace {

namespace fs = std::filesystem;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

CPIPRODUCTINFO Info()
{
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    return info;
}

// HTML in plain mode (flags 0x1) with the given picture resolution.
CPIHTML4OPTIONS HtmlOptions(int resolution)
{
    CPIHTML4OPTIONS options{};
    options.cbSize = CPI_HTML4OPTIONS_SIZE;
    options.flags = 0x1;
    options.jpegQuality = 75;
    options.resolution = resolution;
    return options;
}

// Two columns of three lines each under the page's top, left at x 72, right at x 330.
std::string TwoColumns()
{
    std::string text = "BT /F1 10 Tf ";
    const char* left[] = {"Harbour cranes lift the cargo", "onto the waiting trucks each", "morning before the tide."};
    const char* right[] = {"Pilots guide the vessels in", "through the narrow channel", "past the old lighthouse."};
    for (int i = 0; i < 3; ++i) {
        text += "1 0 0 1 72 " + std::to_string(700 - 12 * i) + " Tm (" + left[i] + ") Tj ";
        text += "1 0 0 1 330 " + std::to_string(700 - 12 * i) + " Tm (" + right[i] + ") Tj ";
    }
    return text + "ET";
}

// A one-page document whose page dictionary stores `entries` as its zones.
std::string StoredZonesPdf(const std::string& entries)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R >> >> /OrelPrivAnnots << /OrelC_Orel_Vellumkit [" +
                          entries + "] >> >>");
    builder.Stream(4, "", TwoColumns());
    builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return builder.Build();
}

// A ruled grid of 4 rows and 3 columns whose top left corner is at (72, top), a word per cell.
std::string RuledGrid(int top, const std::string& tag)
{
    std::string content = "0.5 w ";
    for (int row = 0; row <= 4; ++row)
        content += "72 " + std::to_string(top - 20 * row) + " m 312 " + std::to_string(top - 20 * row) + " l S ";
    for (int column = 0; column <= 3; ++column)
        content += std::to_string(72 + 80 * column) + " " + std::to_string(top) + " m " +
                   std::to_string(72 + 80 * column) + " " + std::to_string(top - 80) + " l S ";
    content += "BT /F1 10 Tf ";
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            content += "1 0 0 1 " + std::to_string(78 + 80 * column) + " " + std::to_string(top - 14 - 20 * row) +
                       " Tm (" + tag + std::to_string(row) + std::to_string(column) + ") Tj ";
    return content + "ET ";
}

// Letter pages of the given contents, /F1 Helvetica.
std::string PagesPdf(const std::vector<std::string>& contents)
{
    std::vector<HelveticaPage> pages;
    for (const std::string& c : contents)
        pages.push_back({612, 792, c});
    return HelveticaPagesPdf(pages);
}

class PageDriversTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tideconv-drivers-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::u16string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return Wide((folder_ / name).string());
    }
    std::vector<CPIZONE> Zones(const std::u16string& pdf, uint32_t flags, int& result, int first = -1, int last = -1)
    {
        CPIRTFOPTIONS options{};
        options.cbSize = CPI_RTFOPTIONS_SIZE;
        options.jpegQuality = 75;
        options.flags = flags;
        CPIZONE* zones = nullptr;
        int count = -1;
        result = CollectPageZones(pdf.c_str(), nullptr, nullptr, first, last, nullptr, options, info_, &zones, &count);
        std::vector<CPIZONE> records(zones, zones + count);
        if (!zones) {
            EXPECT_EQ(count, 0);
        }
        std::free(zones);
        return records;
    }
    // The text conversion's file, or "" when it left none.
    std::string Text(const std::u16string& pdf, uint32_t flags, int& result)
    {
        CPIRTFOPTIONS options{};
        options.cbSize = CPI_RTFOPTIONS_SIZE;
        options.jpegQuality = 75;
        options.flags = flags;
        const fs::path out = folder_ / "out.txt";
        fs::remove(out);
        result = ConvertToText(pdf.c_str(), Wide(out.string()).c_str(), nullptr, nullptr, -1, -1, nullptr, options, info_);
        return fs::exists(out) ? tide_test::ReadWholeFile(out) : std::string();
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    CPIPRODUCTINFO info_ = Info();
};

const std::string kLeft = "<< /Rect [60 660 300 720] /ZoneType 0 /SeqID 1 >>";
const std::string kRight = "<< /Rect [320 660 560 720] /ZoneType 0 /SeqID 2 >>";
constexpr uint32_t kStoredZonesOption = 0x2000;
const std::string kColumnsText = "Harbour cranes lift the cargo onto the waiting trucks each morning before the tide.\n"
                                 "Pilots guide the vessels in through the narrow channel past the old lighthouse.\n";

TEST_F(PageDriversTest, StoredZonesComeBackInTheirOrder)
{
    struct Case {
        const char* what;
        std::string entries;
        int result;
        size_t records;
        size_t boxes; // of them positioned text boxes, each as it was stored
    };
    const std::string box = "<< /Rect [60 500 300 560] /ZoneType 5 >>";
    const std::string boxOverText = "<< /Rect [340 670 500 712] /ZoneType 5 >>";
    const Case cases[] = {
        {"two columns, stored right first", kRight + kLeft, CPI_OK, 2, 0},
        {"an ignored zone over both", "<< /Rect [0 0 612 792] /ZoneType 2 >>" + kLeft + kRight, CPI_OK, 2, 0},
        {"an unknown type", kLeft + "<< /Rect [320 660 560 720] /ZoneType 7 >>", CPI_ERR_STORED_ZONE_INVALID, 0, 0},
        {"a rectangle of five numbers", kLeft + "<< /Rect [320 660 560 720 5] /ZoneType 0 >>",
         CPI_ERR_STORED_ZONE_INVALID, 0, 0},
        {"overlapping zones", kLeft + "<< /Rect [200 600 400 700] /ZoneType 0 /SeqID 2 >>",
         CPI_ERR_STORED_ZONES_OVERLAP, 0, 0},
        {"a list zone over text that makes no list", "<< /Rect [60 660 300 720] /ZoneType 3 /SeqID 1 >>" + kRight,
         CPI_ERR_STORED_ZONE_INVALID, 0, 0},
        {"a text box over nothing", kLeft + kRight + box, CPI_OK, 3, 1},
        {"a text box over a column", kLeft + boxOverText, CPI_OK, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string pdf = Write("stored.pdf", StoredZonesPdf(c.entries));
        int result = 0;
        const std::vector<CPIZONE> zones = Zones(pdf, kStoredZonesOption, result);
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(zones.size(), c.records);
        std::vector<CPIZONE> text, boxes;
        for (const CPIZONE& zone : zones)
            (zone.type == 5 ? boxes : text).push_back(zone);
        ASSERT_EQ(boxes.size(), c.boxes);
        for (const CPIZONE& z : text)
            EXPECT_EQ(z.type, 0);
        if (text.size() == 2) {
            EXPECT_LT(text[0].x1, text[1].x0);
        }
        const std::string stored = c.entries.find(boxOverText) != std::string::npos ? boxOverText : box;
        for (const CPIZONE& z : boxes)
            EXPECT_EQ("<< /Rect [" + std::to_string(static_cast<int>(z.x0)) + " " + std::to_string(static_cast<int>(z.y1)) +
                          " " + std::to_string(static_cast<int>(z.x1)) + " " + std::to_string(static_cast<int>(z.y0)) +
                          "] /ZoneType 5 >>",
                      stored);
        // The text follows the stored zones; a refused zone leaves no file.
        EXPECT_EQ(Text(pdf, kStoredZonesOption, result), c.result == CPI_OK ? kColumnsText : "");
        EXPECT_EQ(result, c.result);
    }
    // A page that stores nothing is analysed as without the option.
    int result = 0;
    EXPECT_EQ(Text(Write("stored.pdf", StoredZonesPdf("")), kStoredZonesOption, result), kColumnsText);
    EXPECT_EQ(result, CPI_OK);
}

TEST_F(PageDriversTest, ZonesOfTheCorpus)
{
    const std::string twoColumn = testsupport::CorpusPdf("two-column.pdf");
    const std::string tableRuled = testsupport::CorpusPdf("table-ruled.pdf");
    if (!fs::exists(twoColumn) || !fs::exists(tableRuled))
        GTEST_SKIP() << "no corpus";
    int result = 0;
    // The title first, then the left column wholly before the right one; nothing crosses the
    // gutter; only paragraphs and headings.
    const std::vector<CPIZONE> columns = Zones(Wide(twoColumn), 0, result);
    EXPECT_EQ(result, CPI_OK);
    ASSERT_GT(columns.size(), 3u);
    EXPECT_GT(columns[0].y0, columns[1].y0);
    const float gutter = 306;
    bool right = false;
    for (size_t i = 1; i < columns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(columns[i].x1 < gutter || columns[i].x0 > gutter);
        if (columns[i].x0 > gutter)
            right = true;
        else {
            EXPECT_FALSE(right);
        }
        EXPECT_TRUE(columns[i].type == 0 || columns[i].type == 4);
    }
    EXPECT_TRUE(right);
    // A ruled table, then one without rules.
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page);
        const std::vector<CPIZONE> zones = Zones(Wide(tableRuled), 0, result, page, page);
        EXPECT_EQ(result, CPI_OK);
        int tables = 0;
        for (const CPIZONE& zone : zones) {
            EXPECT_EQ(zone.page, page);
            if (zone.type == 1) {
                ++tables;
                EXPECT_EQ(zone.flags, page == 0 ? 0x1 : 0);
            }
        }
        EXPECT_EQ(tables, 1);
    }
}

TEST(ZoneRecords, StackedItemTextMergesIntoOneRecord)
{
    struct Case {
        const char* what;
        int kind;
        CEDOCRect second;
        std::vector<int> types;
        std::vector<int> flags;
        float firstRight, firstBottom; // of the first record
    };
    const Case cases[] = {
        {"item text overlapping", kSegmentStandalone, CEDOCRect(110, 680, 300, 660), {4}, {0}, 300, 660},
        {"item text side by side", kSegmentStandalone, CEDOCRect(310, 680, 400, 660), {4, 4}, {0, 0}, 200, 700},
        {"paragraphs", kSegmentText, CEDOCRect(110, 680, 300, 660), {0, 0}, {0, 0}, 200, 700},
        {"contents", kSegmentContents, CEDOCRect(110, 680, 300, 660), {4, 4}, {0x2, 0x2}, 200, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageAnalysisRecord record;
        auto* group = new CEDOCObGroupList();
        group->bounds = CEDOCRect(50, 720, 500, 600);
        auto* column = new CEDOCObGroup();
        column->bounds = group->bounds;
        for (const CEDOCRect& box : {CEDOCRect(100, 720, 200, 700), c.second}) {
            auto* segment = new BTextSegment(record, box.left, box.right, box.top, box.bottom);
            segment->kind = c.kind;
            segment->ownsObjects = 1;
            segment->AddPhrase(new CEDOCPhrase(1, 0, 0, 0xFFFFFF, u"word", 1, 0, nullptr, 10, box, 1));
            column->objects.AddTail(segment);
        }
        group->groups.push_back(column);
        std::list<CEDOCObGroupList*> groups{group};
        std::vector<CPIZONE> records;
        AppendSegmentZoneRecords(groups, records, 3);
        std::vector<int> types, flags;
        for (const CPIZONE& zone : records) {
            types.push_back(zone.type);
            flags.push_back(zone.flags);
            EXPECT_EQ(zone.page, 3);
        }
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(flags, c.flags);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].x1, c.firstRight);
        EXPECT_EQ(records[0].y1, c.firstBottom);
        delete group;
    }
}

TEST_F(PageDriversTest, TablesAreNumberedOverTheDocument)
{
    const std::u16string pdf =
        Write("grids.pdf", PagesPdf({RuledGrid(700, "a") + RuledGrid(400, "b"), "BT /F1 10 Tf 72 700 Td (Only words here.) Tj ET",
                                     RuledGrid(600, "c")}));
    const std::u16string out = Wide((folder_ / "grids.csv").string());
    ASSERT_EQ(ConvertTablesToCSV(pdf.c_str(), out.c_str(), nullptr, nullptr, -1, -1, nullptr, info_), CPI_OK);
    const std::string text = tide_test::ReadWholeFile(folder_ / "grids.csv");
    std::vector<std::string> headers;
    for (size_t at = text.find("*****"); at != std::string::npos; at = text.find("*****", text.find("\r\n", at)))
        headers.push_back(text.substr(at, text.find("\r\n", at) - at));
    EXPECT_EQ(headers, (std::vector<std::string>{"***** Table 1 (Page 1) *****", "***** Table 2 (Page 1) *****",
                                                 "***** Table 3 (Page 3) *****"}));
    EXPECT_NE(text.find("a00,a01,a02\r\n"), std::string::npos);
    EXPECT_NE(text.find("c30,c31,c32\r\n\r\n\r\n\r\n\r\n\r\n"), std::string::npos);
}

// The running header of a manual's index pages, its title and page number apart, is no table.
TEST_F(PageDriversTest, CsvReadsNoRunningHeaderAsATable)
{
    const std::string manual = TIDE_DEBIAN_CORPUS_DIR "/pdf/bash-doc/usr/share/doc/bash/bashref.pdf";
    if (!fs::exists(manual))
        GTEST_SKIP() << "no " << manual;
    const std::u16string out = Wide((folder_ / "index.csv").string());
    for (int page : {189, 192, 195}) {
        SCOPED_TRACE(page + 1);
        ASSERT_EQ(ConvertTablesToCSV(Wide(manual).c_str(), out.c_str(), nullptr, nullptr, page, page, nullptr, info_),
                  CPI_OK);
        EXPECT_EQ(tide_test::ReadWholeFile(folder_ / "index.csv").find("Appendix D"), std::string::npos);
    }
    fs::remove(folder_ / "index.csv");
}

// A gallery of generated tables: a table of number columns set flush on both sides is one table,
// not columns of justified text cut apart. A heading and code lines above a table, set in fonts
// that resolve to one installed face with the table's, stay text.
TEST_F(PageDriversTest, CsvOfATableGallery)
{
    const std::string gallery = TIDE_DEBIAN_CORPUS_DIR "/pdf/r-cran-xtable/usr/share/doc/r-cran-xtable/xtableGallery.pdf";
    if (!fs::exists(gallery))
        GTEST_SKIP() << "no " << gallery;
    const std::u16string out = Wide((folder_ / "gallery.csv").string());
    ASSERT_EQ(ConvertTablesToCSV(Wide(gallery).c_str(), out.c_str(), nullptr, nullptr, 7, 7, nullptr, info_), CPI_OK);
    std::string text = tide_test::ReadWholeFile(folder_ / "gallery.csv");
    EXPECT_NE(text.find("\r\n0,3,0,0,0,0,12,0\r\n,4,0,0,0,2,0,0\r\n"), std::string::npos) << text;

    ASSERT_EQ(ConvertTablesToCSV(Wide(gallery).c_str(), out.c_str(), nullptr, nullptr, 1, 1, nullptr, info_), CPI_OK);
    text = tide_test::ReadWholeFile(folder_ / "gallery.csv");
    EXPECT_EQ(text.rfind("***** Table 1 (Page 2) *****\r\n\r\n,grade,sex,disadvg,ethnicty,tlimth\r\n", 0), 0u)
        << text;
    EXPECT_EQ(text.find("Data frame"), std::string::npos);
    fs::remove(folder_ / "gallery.csv");
}

TEST_F(PageDriversTest, TablesAsCsv)
{
    const std::string tableRuled = testsupport::CorpusPdf("table-ruled.pdf");
    const std::string charts = testsupport::CorpusPdf("layout-charts.pdf");
    if (!fs::exists(tableRuled) || !fs::exists(charts))
        GTEST_SKIP() << "no corpus";
    const std::u16string out = Wide((folder_ / "tables.csv").string());
    // Numbered over the document, CR LF line ends, five after each table.
    ASSERT_EQ(ConvertTablesToCSV(Wide(tableRuled).c_str(), out.c_str(), nullptr, nullptr, -1, -1, nullptr, info_),
              CPI_OK);
    const std::string text = tide_test::ReadWholeFile(folder_ / "tables.csv");
    EXPECT_EQ(text.rfind("***** Table 1 (Page 1) *****\r\n\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n\r\n\r\n\r\n\r\n***** Table 2 (Page 2) *****\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 12), "\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(tide_test::CountOf(text, "\n"), tide_test::CountOf(text, "\r\n"));

    // No tables: an empty file.
    ASSERT_EQ(ConvertTablesToCSV(Wide(charts).c_str(), out.c_str(), nullptr, nullptr, -1, -1, nullptr, info_), CPI_OK);
    EXPECT_EQ(fs::file_size(folder_ / "tables.csv"), 0u);
    fs::remove(folder_ / "tables.csv");

    // A stop before page 2 keeps page 1's table as a whole file.
    CPIMONITOR monitor{CPI_MONITOR_SIZE, [](int page, int, void*) { return page == 2 ? 0 : 1; }, 0};
    ASSERT_EQ(ConvertTablesToCSV(Wide(tableRuled).c_str(), out.c_str(), &monitor, nullptr, -1, -1, nullptr, info_),
              CPI_CANCELLED);
    const std::string stopped = tide_test::ReadWholeFile(folder_ / "tables.csv");
    EXPECT_EQ(tide_test::CountOf(stopped, "***** Table"), 1u);
    EXPECT_EQ(stopped, text.substr(0, stopped.size()));
    fs::remove(folder_ / "tables.csv");

    // Outputs that cannot be written: 5, and nothing left, not even a temporary file.
    const std::u16string missing = Wide((folder_ / "missing" / "tables.csv").string());
    EXPECT_EQ(ConvertTablesToCSV(Wide(tableRuled).c_str(), missing.c_str(), nullptr, nullptr, -1, -1, nullptr, info_),
              CPI_ERR_OUTPUT);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int full = ConvertTablesToCSV(Wide(tableRuled).c_str(), out.c_str(), nullptr, nullptr, -1, -1, nullptr, info_);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full, CPI_ERR_OUTPUT);
    EXPECT_TRUE(Entries().empty());
}

// A table without rules between its rows whose rows are bands of two lines, the cells of one line
// set in the middle of their band (a sign and a version beside names wrapped at a hyphen, a name
// beside codepoints of two lines): a band reads as one row. Rows beside a label centred on them,
// each group apart, stay rows.
TEST_F(PageDriversTest, TextReadsABandOfLinesAsOneRow)
{
    struct Word {
        double x, dy;
        int size;
        std::string text;
    };
    // The header at the top between two rules, then each band's words placed by their offset
    // under its top line, the next band `pitch` lower (or `single` under a band of one line),
    // and a rule under the last.
    const auto page = [](const std::vector<std::pair<double, std::string>>& header,
                         const std::vector<std::vector<Word>>& bands, double pitch, double single) {
        std::string content = "0.8 w 60 774 m 540 774 l S 0.5 w 60 754 m 540 754 l S BT ";
        char place[96];
        for (const auto& [x, text] : header) {
            std::snprintf(place, sizeof place, "/F1 9 Tf 1 0 0 1 %.1f 760 Tm ", x);
            content += place + ("(" + text + ") Tj ");
        }
        double y = 736;
        for (const auto& band : bands) {
            bool lines = false;
            for (const Word& word : band) {
                std::snprintf(place, sizeof place, "/F1 %d Tf 1 0 0 1 %.1f %.1f Tm ", word.size, word.x, y - word.dy);
                content += place + ("(" + word.text + ") Tj ");
                lines = lines || word.dy > 5;
            }
            y -= lines ? pitch : single;
        }
        std::snprintf(place, sizeof place, "ET 60 %.1f m 540 %.1f l S", y + 10, y + 10);
        return content + place;
    };
    std::vector<std::vector<Word>> names, codepoints, groups;
    const char* const name[][6] = {
        {"A", "man-with-white-cane-", "dark-skin-tone", "Man with white cane:", "dark skin tone", "1F468 1F3FF"},
        {"B", "woman-with-white-cane-", "light-skin-tone", "Woman with white cane:", "light skin tone", "1F469 1F3FB"},
        {"C", "man-in-motorized-", "wheelchair-dark-skin-tone", "Man in motorized", "wheelchair: dark skin tone",
         "1F468 1F3FF"},
        {"D", "woman-in-motorized-", "wheelchair-medium-skin-tone", "Woman in motorized", "wheelchair: medium skin tone",
         "1F469 1F3FD"}};
    std::string expectedNames = "Sign\tFullname\tDescription\tCodepoints\tVersion\n";
    for (const auto& n : name) {
        names.push_back({{100, 0, 7, n[1]}, {100, 9, 7, n[2]}, {230, 0, 8, n[3]}, {230, 9, 8, n[4]}, {390, 0, 7, n[5]},
                         {390, 9, 7, "200D 1F9AF"}, {480, 4.5, 7, "E12.0"}, {62, 4.5, 9, n[0]}});
        expectedNames += std::string(n[0]) + "\t" + n[1] + n[2] + "\t" + n[3] + " " + n[4] + "\t" + n[5] +
                         " 200D 1F9AF\tE12.0\n";
    }
    const char* const code[][4] = {{"grinning", "1F600", "", "E1.0"},  {"in-clouds", "1F636 200D", "1F32B FE0F", "E13.1"},
                                   {"smirking", "1F60F", "", "E0.6"},  {"unamused", "1F612", "", "E0.6"},
                                   {"exhaling", "1F62E 200D", "1F4A8 FE0F", "E13.1"}, {"lying", "1F925", "", "E3.0"},
                                   {"relieved", "1F60C", "", "E0.6"},  {"pensive", "1F614", "", "E0.6"}};
    std::string expectedCodes = "Mark\tFullname\tDescription\tCodepoints\tVersion\n";
    for (const auto& c : code) {
        const double middle = *c[2] ? 4.8 : 0;
        std::vector<Word> band = {{62, middle, 9, "*"},   {100, middle, 7, std::string(c[0]) + "-face"},
                                  {230, middle, 8, std::string(c[0]) + " face"}, {390, 0, 7, c[1]},
                                  {480, middle, 7, c[3]}};
        if (*c[2])
            band.push_back({390, 9.6, 7, c[2]});
        codepoints.push_back(band);
        expectedCodes += std::string("*\t") + c[0] + "-face\t" + c[0] + " face\t" + c[1] + (*c[2] ? " " : "") + c[2] +
                         "\t" + c[3] + "\n";
    }
    std::string expectedGroups = "Region\tHarbour\tLantern\tVillage\tTotal\n";
    for (const char* label : {"N", "S", "E", "W"}) {
        groups.push_back({{100, 0, 7, "meadow 12"}, {100, 9, 7, "orchard 18"}, {230, 0, 8, "copper 15"},
                          {230, 9, 8, "timber 21"}, {390, 0, 7, "canal 17"}, {390, 9, 7, "ledger 23"},
                          {480, 4.5, 7, "106"}, {62, 4.5, 9, label}});
        expectedGroups += std::string(label) + "\tmeadow 12\tcopper 15\tcanal 17\t106\n\torchard 18\ttimber 21\tledger 23\t\n";
    }
    const struct {
        const char* name;
        std::string content, table;
    } cases[] = {
        {"names wrapped at a hyphen beside a sign and a version centred on them",
         page({{60, "Sign"}, {100, "Fullname"}, {230, "Description"}, {390, "Codepoints"}, {480, "Version"}}, names, 24, 24),
         expectedNames},
        {"codepoints of two lines beside cells of one line centred on them",
         page({{60, "Mark"}, {100, "Fullname"}, {230, "Description"}, {390, "Codepoints"}, {480, "Version"}}, codepoints, 24,
              14.4),
         expectedCodes},
        {"rows beside a label centred on them stay rows",
         page({{60, "Region"}, {100, "Harbour"}, {230, "Lantern"}, {390, "Village"}, {480, "Total"}}, groups, 24, 24),
         expectedGroups},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string pdf = Write("bands.pdf", HelveticaPagesPdf({{595, 842, c.content}}));
        int result = 0;
        EXPECT_EQ(Text(pdf, 0, result), c.table);
        EXPECT_EQ(result, CPI_OK);
    }
}

// Signs drawn at one place read in the order drawn: a colour emoji face's skin tone drawn over
// its hand reads after it, in a line of text and in a column of such signs.
TEST_F(PageDriversTest, TextReadsASkinToneAfterItsHand)
{
    // /F2 shows A as a pinched hand (U+1F90C), B as a light skin tone (U+1F3FB), C as a wide W and
    // D as a narrow i.
    const auto pdf = [](const std::string& content) {
        return HelveticaAndSecondFontPdf(
            content,
            "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Signs /FirstChar 65 /LastChar 68 "
            "/Widths [1000 990 900 300] /ToUnicode 7 0 R /FontDescriptor << /Type /FontDescriptor "
            "/FontName /ABCDEF+Signs /Flags 4 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
            "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>",
            "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Signs def "
            "1 begincodespacerange <00> <FF> endcodespacerange 4 beginbfchar <41> <D83EDD0C> "
            "<42> <D83CDFFB> <43> <0057> <44> <0069> endbfchar endcmap CMapName currentdict "
            "/CMap defineresource pop end end");
    };
    struct Case {
        const char* name;
        std::string content, expected;
    };
    const std::string hand = "\xF0\x9F\xA4\x8C", tone = "\xF0\x9F\x8F\xBB";
    const Case cases[] = {
        {"a tone over its hand", "BT /F1 10 Tf 1 0 0 1 72 700 Tm (Pinched:) Tj /F2 10 Tf 1 0 0 1 120 700 Tm (A) Tj "
                                 "1 0 0 1 120 700 Tm (B) Tj /F1 10 Tf 1 0 0 1 140 700 Tm (light) Tj ET",
         "Pinched: " + hand + tone + " light\n"},
        {"a column of them",
         "BT /F2 10 Tf 1 0 0 1 72 700 Tm (A) Tj 1 0 0 1 72 700 Tm (B) Tj 1 0 0 1 72 680 Tm (A) Tj "
         "1 0 0 1 72 680 Tm (B) Tj 1 0 0 1 72 660 Tm (A) Tj 1 0 0 1 72 660 Tm (B) Tj ET",
         hand + tone + "\n" + hand + tone + "\n" + hand + tone + "\n"},
        {"signs that continue nothing", "BT /F2 10 Tf 1 0 0 1 72 700 Tm (D) Tj 1 0 0 1 72 700 Tm (C) Tj ET", "iW\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string file = Write("stacked.pdf", pdf(c.content));
        int result = 0;
        EXPECT_EQ(Text(file, 0, result), c.expected);
        EXPECT_EQ(result, CPI_OK);
    }
}

// A paragraph's lines are joined as the RTF line join does: a hyphen goes only when the word
// list knows the joined word; any other hyphen after a letter or digit stays, without a space.
TEST_F(PageDriversTest, TextJoinsBrokenWordsTheListKnows)
{
    const char* lines[] = {"Harbour cranes lift the heavy inter-", "national cargo onto the trucks from 1990-",
                           "2000 and the pilots guide the vessels co-", "operate with the old lighthouse keepers."};
    std::string content = "BT /F1 10 Tf ";
    for (int i = 0; i < 4; ++i)
        content += "1 0 0 1 72 " + std::to_string(700 - 12 * i) + " Tm (" + lines[i] + ") Tj ";
    const std::u16string pdf = Write("broken.pdf", PagesPdf({content + "ET"}));
    // A word list of one word, in the form the list keeps its words.
    std::ofstream(folder_ / "english.dic") << DictionaryStem("international") << "\n";
    const std::u16string data = Wide(folder_.string());
    std::copy(data.begin(), data.end(), info_.dataFolder);
    struct Case {
        uint32_t flags;
        const char* text;
    };
    const Case cases[] = {
        {0x20, "Harbour cranes lift the heavy international cargo onto the trucks from 1990-2000 and the pilots "
               "guide the vessels co-operate with the old lighthouse keepers.\n"},
        {0, "Harbour cranes lift the heavy inter-national cargo onto the trucks from 1990-2000 and the pilots "
            "guide the vessels co-operate with the old lighthouse keepers.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        int result = 0;
        EXPECT_EQ(Text(pdf, c.flags, result), c.text);
        EXPECT_EQ(result, CPI_OK);
    }
}

// A note set beside a tall sign inside a list: the sign, twice the text's size, stands between
// the note's first two lines and is taken for the marker of the second, so a list starts there
// whose box reaches up beside the note's first line. That line reads before the rest of the
// note, in the text and in the HTML, and is never glued to the list's last item.
TEST_F(PageDriversTest, TextAboveAListItsTallMarkerReachesStaysAboveIt)
{
    struct Line {
        double x, y, size;
        const char* text;
    };
    const Line lines[] = {
        {104.7, 739, 12, "\\267"},
        {114.9, 739, 12, "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Nam aliquet quis"},
        {114.9, 721.7, 12, "lectus elementum fermentum."},
        {173.9, 689.9, 12, "Fusce aliquet augue sapien, non efficitur mi ornare sed. Morbi dic-"},
        {128.0, 677.5, 24.8, "\\267"},
        {173.9, 672.6, 12, "tum felis. Pellentesque tortor lacus, semper et neque vitae, egestas"},
        {173.9, 655.2, 12, "commodo nisl."},
        {104.7, 622, 12, "\\267"},
        {114.9, 622, 12, "Last and finally"},
        {103.0, 596.6, 12, "It may contain other environments too, but in that case, you should prefer the"},
        {85.0, 579.2, 12, "environment API (see Section 3.2):"},
    };
    std::string content;
    for (const Line& line : lines) {
        char head[64];
        std::snprintf(head, sizeof head, "BT /F1 %.1f Tf %.1f %.1f Td (", line.size, line.x, line.y);
        content += head + std::string(line.text) + ") Tj ET ";
    }
    const std::u16string pdf = Write("note.pdf", PagesPdf({content}));

    int result = 0;
    const std::string text = Text(pdf, 0, result);
    EXPECT_EQ(result, CPI_OK);
    const CPIHTML4OPTIONS htmlOptions = HtmlOptions(96);
    const fs::path htmlPath = folder_ / "note.html";
    EXPECT_EQ(ConvertToHTML4File(pdf.c_str(), Wide(htmlPath.string()).c_str(), nullptr, nullptr, -1, -1, nullptr,
                                 htmlOptions, info_),
              CPI_OK);
    const std::string html = fs::exists(htmlPath) ? tide_test::ReadWholeFile(htmlPath) : std::string();
    for (const std::string* out : {&text, &html}) {
        SCOPED_TRACE(*out);
        const char* order[] = {"fermentum", "Fusce", "dic", "tum", "egestas", "commodo", "Last", "finally", "contain"};
        size_t at = 0;
        for (const char* word : order) {
            const size_t found = out->find(word, at);
            ASSERT_NE(found, std::string::npos) << word;
            at = found + 1;
        }
        EXPECT_EQ(out->find("finallyFusce"), std::string::npos);
    }
}

// The text export, the RTF and the HTML of a document, as a reader sees their words: markup and
// RTF groups set no space.
std::vector<std::string> ReadByEveryWriter(const std::u16string& pdf, const fs::path& folder, const CPIPRODUCTINFO& info)
{
    CPIRTFOPTIONS rtfOptions{};
    rtfOptions.cbSize = CPI_RTFOPTIONS_SIZE;
    rtfOptions.jpegQuality = 75;
    const fs::path textPath = folder / "every.txt";
    const fs::path rtfPath = folder / "every.rtf";
    EXPECT_EQ(ConvertToText(pdf.c_str(), Wide(textPath.string()).c_str(), nullptr, nullptr, -1, -1, nullptr, rtfOptions,
                            info),
              CPI_OK);
    EXPECT_EQ(ConvertToRTF(pdf.c_str(), Wide(rtfPath.string()).c_str(), nullptr, nullptr, -1, -1, nullptr, rtfOptions,
                           info),
              CPI_OK);
    const CPIHTML4OPTIONS htmlOptions = HtmlOptions(96);
    const fs::path htmlPath = folder / "every.html";
    EXPECT_EQ(ConvertToHTML4File(pdf.c_str(), Wide(htmlPath.string()).c_str(), nullptr, nullptr, -1, -1, nullptr,
                                 htmlOptions, info),
              CPI_OK);
    const auto shown = [](const fs::path& path, bool rtf) {
        const std::string out = fs::exists(path) ? tide_test::ReadWholeFile(path) : std::string();
        std::string words;
        bool inTag = false;
        for (size_t i = 0; i < out.size(); ++i) {
            const char c = out[i];
            if (rtf && c == '\\' && i + 1 < out.size() && std::isalpha(static_cast<unsigned char>(out[i + 1]))) {
                // A control word and the blank that ends it.
                while (i + 1 < out.size() && (std::isalnum(static_cast<unsigned char>(out[i + 1])) || out[i + 1] == '-'))
                    ++i;
                if (i + 1 < out.size() && out[i + 1] == ' ')
                    ++i;
            } else if (!rtf && (c == '<' || c == '>')) {
                inTag = c == '<';
            } else if (!inTag && !(rtf && (c == '{' || c == '}'))) {
                words += c;
            }
        }
        return words;
    };
    return {shown(textPath, false), shown(rtfPath, true), shown(htmlPath, false)};
}

// A glyph of a face of wide glyphs set in a line (a map's county after its name) keeps the word
// gap after it that the text's face sets, narrower than a quarter of the glyph's size or letter:
// every writer reads the gap by the word after it.
TEST_F(PageDriversTest, AWordGapAfterAGlyphOfAWideFaceIsASpaceInEveryWriter)
{
    const std::string shapes =
        "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Shapes /FirstChar 65 /LastChar 66 /Widths [1200 1200] "
        "/FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+Shapes /Flags 4 /FontBBox [0 -200 1200 900] "
        "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 900 /StemV 80 /AvgWidth 1200 >> >>";
    // Words set 2 pt apart by position, as a justified line sets them; "Iasi" ends at 121.80, the
    // 12 pt glyph stands 3 pt after it and "se" 2 pt after the glyph.
    const std::string content = "BT /F1 10 Tf 1 0 0 1 72 700 Tm [(Judetul) -200 (Iasi)] TJ /F2 10 Tf 1 0 0 1 124.8 700 "
                                "Tm (A) Tj /F1 10 Tf 1 0 0 1 138.8 700 Tm [(se) -200 (invecineaza) -200 (cu)] TJ ET";
    for (const std::string& out :
         ReadByEveryWriter(Write("county.pdf", HelveticaAndSecondFontPdf(content, shapes)), folder_, info_)) {
        SCOPED_TRACE(out);
        EXPECT_NE(out.find("Judetul Iasi A se invecineaza cu"), std::string::npos);
    }
}

// A glyph of the text's size raised over the end of a word (a wide tilde over "Du") is read apart
// from the word by every writer, not as its last letter.
TEST_F(PageDriversTest, AnAccentDrawnOverAWordIsReadApartFromItInEveryWriter)
{
    // "Du" spans 103.13 to 115.91; the tilde stands over it, 2 pt up.
    const std::string content = "BT /F1 10 Tf 1 0 0 1 72 700 Tm (for the Du) Tj /F2 10 Tf 1 0 0 1 108 702 Tm (~) Tj "
                                "/F1 10 Tf 1 0 0 1 119 700 Tm (almost every point) Tj ET";
    const std::string times = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>";
    for (const std::string& out :
         ReadByEveryWriter(Write("accent.pdf", HelveticaAndSecondFontPdf(content, times)), folder_, info_)) {
        SCOPED_TRACE(out);
        EXPECT_NE(out.find("the Du ~ almost"), std::string::npos);
    }
}

// An edition's line number, small in the margin every few lines, stays in the text export where
// the page sets it, at the start of its line: plain text has no margin to put it in.
TEST_F(PageDriversTest, TextKeepsAnEditionsLineNumberWithItsLine)
{
    const char* lines[] = {"The keepers walk along the quay at night and count",
                           "the lanterns that the wind has blown out", "before the tide comes in over the old stones",
                           "where the boats of the town lie waiting", "for the morning and the fish the sea gives"};
    std::string content;
    for (int i = 0; i < 5; ++i) {
        const std::string y = std::to_string(700 - 12 * i);
        if (i == 3)
            content += "BT /F1 7 Tf 1 0 0 1 72 " + y + " Tm (5) Tj ET ";
        content += "BT /F1 10 Tf 1 0 0 1 90 " + y + " Tm (" + lines[i] + ") Tj ET ";
    }
    int result = 0;
    const std::string text = Text(Write("edition.pdf", PagesPdf({content})), 0, result);
    EXPECT_EQ(result, CPI_OK);
    EXPECT_NE(text.find("5 where the boats"), std::string::npos) << text;
}

// A symbolic font's code 12 under a name nothing knows comes through as U+000C: the text keeps
// one form feed, the page break, so the pages stay apart.
TEST_F(PageDriversTest, TextHasFormFeedsOnlyBetweenPages)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    const char* contents[] = {"BT /F1 10 Tf 72 700 Td (Harbour cranes) Tj /F2 10 Tf 0 -12 Td (\\014\\014) Tj ET",
                              "BT /F1 10 Tf 72 700 Td (Pilots) Tj ET"};
    for (int page : {3, 5}) {
        builder.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                                 std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 10 0 R /F2 11 0 R >> >> >>");
        builder.Stream(page + 1, "", contents[page / 5]);
    }
    builder.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.Object(11, "<< /Type /Font /Subtype /Type1 /BaseFont /LINE10 /FirstChar 12 /LastChar 12 /Widths [500] "
                       "/Encoding << /Differences [12 /a12] >> /FontDescriptor 12 0 R >>");
    builder.Object(12, "<< /Type /FontDescriptor /FontName /LINE10 /Flags 4 /FontBBox [0 0 500 500] >>");
    int result = 0;
    const std::string text = Text(Write("form-feed-glyph.pdf", builder.Build()), 0, result);
    EXPECT_EQ(result, CPI_OK);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;
    EXPECT_LT(text.find("Harbour cranes"), text.find('\f'));
    EXPECT_LT(text.find('\f'), text.find("Pilots"));
}

// A page whose content stream does not decode is left empty: the pages around it convert in
// every export, which warns with 36 instead of losing the document.
TEST_F(PageDriversTest, UndecodableContentStreamWarnsAndKeepsTheOtherPages)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>");
    const char* words[] = {"Harbour cranes", "", "Pilots guide"};
    for (int page : {3, 5, 7}) {
        builder.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                                 std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 10 0 R >> >> >>");
        if (page == 5)
            builder.Stream(page + 1, "/Filter /LZWDecode", std::string(1, '\0'));
        else
            builder.Stream(page + 1, "", "BT /F1 10 Tf 72 700 Td (" + std::string(words[(page - 3) / 2]) + ") Tj ET");
    }
    builder.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const std::u16string pdf = Write("damaged-middle.pdf", builder.Build());

    int result = 0;
    const std::string text = Text(pdf, 0, result);
    EXPECT_EQ(result, CPI_OK_WITH_WARNING);
    EXPECT_EQ(text, "Harbour cranes\n\f\fPilots guide\n");

    CPIRTFOPTIONS rtfOptions{};
    rtfOptions.cbSize = CPI_RTFOPTIONS_SIZE;
    rtfOptions.jpegQuality = 75;
    const fs::path rtf = folder_ / "out.rtf";
    EXPECT_EQ(ConvertToRTF(pdf.c_str(), Wide(rtf.string()).c_str(), nullptr, nullptr, -1, -1, nullptr, rtfOptions, info_),
              CPI_OK_WITH_WARNING);
    ASSERT_TRUE(fs::exists(rtf));
    EXPECT_NE(tide_test::ReadWholeFile(rtf).find("Pilots guide"), std::string::npos);

    const CPIHTML4OPTIONS htmlOptions = HtmlOptions(48);
    const fs::path html = folder_ / "out.html";
    EXPECT_EQ(ConvertToHTML4File(pdf.c_str(), Wide(html.string()).c_str(), nullptr, nullptr, -1, -1, nullptr,
                                 htmlOptions, info_),
              CPI_OK_WITH_WARNING);
    ASSERT_TRUE(fs::exists(html));
    EXPECT_NE(tide_test::ReadWholeFile(html).find("Pilots guide"), std::string::npos);

    const fs::path csv = folder_ / "out.csv";
    EXPECT_EQ(ConvertTablesToCSV(pdf.c_str(), Wide(csv.string()).c_str(), nullptr, nullptr, -1, -1, nullptr, info_),
              CPI_OK_WITH_WARNING);
    EXPECT_TRUE(fs::exists(csv));
}

// Content streams whose Length is missing, 0 or short of "endstream" give their text.
TEST_F(PageDriversTest, ContentStreamsWithAWrongLengthGiveTheirText)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 5 0 R 6 0 R] "
                      "/Resources << /Font << /F1 10 0 R >> >> >>");
    builder.Object(4, "<< >>\nstream\nBT /F1 10 Tf 72 700 Td (Harbour cranes) Tj ET\nendstream");
    builder.Object(5, "<< /Length 0 >>\nstream\nBT /F1 10 Tf 72 680 Td (Pilots guide) Tj ET\nendstream");
    builder.Object(6, "<< /Length 7 >>\nstream\nBT /F1 10 Tf 72 660 Td (Tide tables) Tj ET\nendstream");
    builder.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    int result = 0;
    EXPECT_EQ(Text(Write("lengths.pdf", builder.Build()), 0, result), "Harbour cranes\nPilots guide\nTide tables\n");
    EXPECT_EQ(result, CPI_OK);
}

} // namespace
