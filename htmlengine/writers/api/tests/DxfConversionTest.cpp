/*
 * Turns small generated PDFs, and one corpus file, into DXF through glean::ConvertPdfDocument and
 * checks the drawings by reading them back as pairs of group code and value. The fixture gives a
 * test an empty folder, Convert runs the driver on a PDF written there, and Entities parses the
 * result, so the checks compare entities and not bytes. The request names drawing.dxf, but the
 * output is looked for page by page as drawing_1.dxf, drawing_2.dxf and so on.
 */
#include "htmlengine/writers/api/ConversionDriver.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Three connected red segments 2 points wide, a lone blue segment, a triangle filled with
// (51, 102, 153) and a line of text.
const char* kDrawing = "q 1 0 0 RG 2 w 100 700 m 200 700 l 200 600 l 100 600 l S Q\n"
                       "q 0 0 1 RG 1 w 300 700 m 400 650 l S Q\n"
                       "q 0.2 0.4 0.6 rg 100 400 m 200 400 l 150 300 l h f Q\n"
                       "BT /F1 12 Tf 72 200 Td (A line of text) Tj ET";

// Page i is object 3 + 2i and its content 4 + 2i, so two pages take objects 3 to 6. The shared
// font sits at 99, which keeps the numbers distinct up to 48 pages.
std::string DrawingPdf(int pages)
{
    testsupport::PdfBuilder pdf;
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        pdf.Object(3 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(4 + 2 * i) +
                                  " 0 R /Resources << /Font << /F1 99 0 R >> >> >>");
        pdf.Stream(4 + 2 * i, "", kDrawing);
    }
    pdf.Object(99, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdf.Build();
}

// The value of a group 0 pair with the pairs that follow it. A multimap, because a code may
// repeat: a polyline has one group 10 for each vertex.
struct Entity {
    std::string type;
    std::multimap<int, std::string> groups;
    std::vector<std::string> All(int code) const
    {
        std::vector<std::string> values;
        // Equal keys keep their order of insertion, so the values come back in file order.
        auto [from, to] = groups.equal_range(code);
        for (auto i = from; i != to; ++i) values.push_back(i->second);
        return values;
    }
    // With no value or several, returns a text such as "<0 values>", so a failed comparison shows
    // the count. Passing that text to std::stoi would throw.
    std::string One(int code) const
    {
        const auto values = All(code);
        return values.size() == 1 ? values[0] : "<" + std::to_string(values.size()) + " values>";
    }
};

// The entities of a drawing file (CR LF lines).
std::vector<Entity> Entities(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<Entity> entities;
    std::string code, value;
    bool inEntities = false;
    auto line = [&](std::string& text) {
        if (!std::getline(in, text)) return false;
        // The file is read as binary, so the CR of each line end is still there.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        return true;
    };
    // Lines are taken in twos, code then value. std::stoi skips padding before a code, while a
    // value keeps its leading spaces.
    while (line(code) && line(value)) {
        const int group = std::stoi(code);
        // The naming pair itself falls through to the code below and is dropped there, since no
        // entity has been opened yet.
        if (group == 2 && value == "ENTITIES") inEntities = true;
        // Cleared before the check below, so that ENDSEC is not stored as an entity.
        if (group == 0 && value == "ENDSEC") inEntities = false;
        if (!inEntities) continue;
        if (group == 0)
            entities.push_back({value, {}});
        else if (!entities.empty())
            entities.back().groups.emplace(group, value);
    }
    return entities;
}

class DxfConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) /
              ("gleandxf-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    std::vector<std::string> OutputFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir / "out")) names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting lets the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The request passed along is what asks for a drawing: the same output kind without one gives
    // RTF. It is a by-value copy, so the caller's request stays as it was.
    bool Convert(const std::string& pdf, glean::RtfDxfRequest request, glean::ConversionReport* report = nullptr)
    {
        return glean::ConvertPdfDocument((dir / "out" / "drawing.dxf").string(), "", pdf, glean::kOutputRtfDxf, false,
                                         report, nullptr, &request);
    }
    fs::path dir;
};

TEST_F(DxfConversionTest, SegmentsTriangleAndText)
{
    const std::string pdf = Write("in.pdf", DrawingPdf(1));
    struct Case {
        int32_t version;
        bool trueColour;
    };
    // Version 2 is expected to carry colours and a page background, version 1 neither.
    for (const Case& c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.version);
        // Emptied for each version, so the file list below cannot show the previous round's page.
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        glean::RtfDxfRequest request;
        request.dxfVersion = c.version;
        ASSERT_TRUE(Convert(pdf, request));
        ASSERT_EQ(OutputFiles(), std::vector<std::string>{"drawing_1.dxf"});

        // Holds pointers into the entities vector, which must therefore outlive the map and not
        // grow.
        std::map<std::string, std::vector<const Entity*>> byType;
        const auto entities = Entities(dir / "out" / "drawing_1.dxf");
        for (const Entity& e : entities) byType[e.type].push_back(&e);
        ASSERT_EQ(byType["LWPOLYLINE"].size(), 2u);
        // Three connected segments share their inner ends, which makes 4 vertices; the lone blue
        // one has 2. Group 43 repeats the line widths of the content, 2 and 1.
        EXPECT_EQ(byType["LWPOLYLINE"][0]->All(10).size(), 4u);
        EXPECT_EQ(byType["LWPOLYLINE"][0]->One(43), "2.00");
        EXPECT_EQ(byType["LWPOLYLINE"][1]->All(10).size(), 2u);
        EXPECT_EQ(byType["LWPOLYLINE"][1]->One(43), "1.00");
        ASSERT_EQ(byType["MTEXT"].size(), 1u);
        EXPECT_NE(byType["MTEXT"][0]->One(1).find(";A line of text}"), std::string::npos);

        std::vector<const Entity*> fills, backgrounds;
        // The page background is a hatch too, told from the drawn fill by its layer, B.
        for (const Entity* e : byType["HATCH"]) (e->One(8) == "B" ? backgrounds : fills).push_back(e);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0]->One(93), "3");
        EXPECT_EQ(fills[0]->All(72).size(), 3u);
        EXPECT_EQ(backgrounds.size(), c.trueColour ? 1u : 0u);
        if (c.trueColour) {
            // The padding belongs to the value, as Entities strips nothing but the CR.
            EXPECT_EQ(fills[0]->One(420), "    3368601"); // 51 * 65536 + 102 * 256 + 153
            // Pure red is 255 * 65536 = 16711680; the blue line below is plain 255.
            EXPECT_EQ(byType["LWPOLYLINE"][0]->One(420), "16711680");
            EXPECT_EQ(byType["LWPOLYLINE"][0]->One(62), "1");
            EXPECT_EQ(byType["LWPOLYLINE"][1]->One(420), "255");
        } else {
            for (const Entity& e : entities) {
                EXPECT_TRUE(e.All(62).empty()) << e.type;
                EXPECT_TRUE(e.All(420).empty()) << e.type;
            }
        }
    }
}

TEST_F(DxfConversionTest, PagesContinueHandles)
{
    glean::RtfDxfRequest request;
    request.dxfVersion = 2;
    ASSERT_TRUE(Convert(Write("in.pdf", DrawingPdf(2)), request));
    ASSERT_EQ(OutputFiles(), (std::vector<std::string>{"drawing_1.dxf", "drawing_2.dxf"}));
    const auto first = Entities(dir / "out" / "drawing_1.dxf");
    const auto second = Entities(dir / "out" / "drawing_2.dxf");
    // front() and back() need at least one entity, so an empty page must stop the test here.
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.front().One(5), "101");
    // Handles run on across the files of one conversion: the second page starts one above the last
    // handle of the first.
    EXPECT_EQ(std::stoi(second.front().One(5)), std::stoi(first.back().One(5)) + 1);
}

TEST_F(DxfConversionTest, MissingTemplateWritesNoPage)
{
    glean::RtfDxfRequest request;
    request.dxfVersion = 2;
    // This folder is never created. The out folder does exist, so an empty listing below means
    // that neither page was written.
    request.dxfTemplateFolder = (dir / "no-templates/").string();
    glean::ConversionReport report;
    EXPECT_FALSE(Convert(Write("in.pdf", DrawingPdf(2)), request, &report));
    EXPECT_FALSE(report.failure.empty());
    EXPECT_TRUE(OutputFiles().empty());
}

} // namespace

// A page turned by its /Rotate (page 1, whose text the renderer turns upright) and a page of
// landscape box (page 2) are drawn on landscape paper; an upright page on portrait paper.
TEST_F(DxfConversionTest, PagesKeepTheirPaper)
{
    const fs::path pdf = fs::path(TIDE_CORPUS_DIR) / "pdf" / "rotated.pdf";
    if (!fs::exists(pdf)) GTEST_SKIP() << "no corpus";
    glean::RtfDxfRequest request;
    request.dxfVersion = 2;
    ASSERT_TRUE(Convert(pdf.string(), request));
    // Width and height in points for pages 1 to 4; page 3 is the upright one.
    const std::pair<double, double> papers[] = {{841, 595}, {841, 595}, {595, 841}, {841, 595}};
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        // The paper is measured as the largest x (codes 10 and 11) and y (codes 20 and 21) of the
        // hatch on layer B. Without such a hatch both stay 0 and the comparison fails.
        double width = 0, height = 0;
        for (const Entity& e : Entities(dir / "out" / ("drawing_" + std::to_string(page) + ".dxf"))) {
            if (e.type != "HATCH" || e.One(8) != "B") continue;
            for (int code : {10, 11})
                for (const std::string& x : e.All(code)) width = std::max(width, std::stod(x));
            for (int code : {20, 21})
                for (const std::string& y : e.All(code)) height = std::max(height, std::stod(y));
        }
        EXPECT_EQ(std::make_pair(width, height), papers[page - 1]);
    }
}
