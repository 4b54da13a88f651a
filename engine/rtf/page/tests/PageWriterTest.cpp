#include "engine/rtf/page/PageWriter.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PageContext.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/pageprep/PagePreparation.h"
#include "engine/rtf/zones/PageZones.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// One loaded letter page of Helvetica text.
class LoadedPage {
public:
    explicit LoadedPage(const std::string& content)
    {
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                          "/Resources << /Font << /F1 5 0 R >> >> >>");
        builder.Stream(4, "", content);
        builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        bytes_ = builder.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
        document_ = converter_.LoadPage(doc_, 0, settings, "", nullptr, u"", nullptr);
        settings.flags |= kConvPreparePage;
    }
    CEDOCPage& Page() { return *static_cast<CEDOCPage*>(document_->pages.GetHead()); }
    ConversionSettings settings;

private:
    std::string bytes_;
    CosDocRef doc_;
    PdfConverter converter_;
    std::unique_ptr<CEDOCDocument> document_;
};

// Twips of every exact line height of the RTF: what the page's flow takes from top to bottom
// when every paragraph is one line.
int ExactHeights(const std::string& rtf)
{
    static const std::regex exact(R"(\\sl-(\d+)\\slmult0)");
    int sum = 0;
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), exact); it != std::sregex_iterator(); ++it)
        sum += std::stoi((*it)[1]);
    return sum;
}

// The segments of the page's columns, in the order they are written.
std::vector<BSegment*> Segments(PageZones& zones)
{
    std::vector<BSegment*> segments;
    for (CEDOCObGroupList* group : zones.groups)
        for (CEDOCObGroup* column : group->groups)
            for (ListPosition p = column->objects.GetHeadPosition(); p;)
                if (auto* segment = dynamic_cast<BSegment*>(column->objects.GetNextValue(p)))
                    segments.push_back(segment);
    return segments;
}

} // namespace

// A segment that begins above where the one written before it ended follows it all the same:
// the space below gives that back, so the page's last line stays on the page.
TEST(WritePage, ASegmentBeginningAboveThePreviousEndTakesItsHeightFromTheSpaceBelow)
{
    const std::string content = "BT /F1 10 Tf 1 0 0 1 72 700 Tm (Harbour cranes lift the cargo onto the trucks.) Tj "
                                "1 0 0 1 72 500 Tm (Pilots guide the vessels past the lighthouse.) Tj "
                                "1 0 0 1 300 60 Tm (17) Tj ET";
    LoadedPage loaded(content);
    PageContext context;
    PageZones zones;
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
    // The column lists the lower block of text first, as the analysis may where a block lies
    // beside or inside another.
    CEDOCObGroup* column = zones.groups.front()->groups.front();
    ASSERT_GE(column->objects.GetCount(), 2);
    CEDOCObject* first = column->objects.RemoveHead();
    column->objects.InsertAfter(column->objects.GetHeadPosition(), first);
    const std::vector<BSegment*> segments = Segments(zones);
    ASSERT_GE(segments.size(), 3u);
    ASSERT_GT(segments[1]->top, segments[0]->bottom);

    CEDOCObList fonts, colours, lists;
    RtfPageInput input;
    input.page = &loaded.Page();
    input.settings = &loaded.settings;
    input.fonts = &fonts;
    input.colours = &colours;
    input.lists = &lists;
    input.zones = &zones;
    input.context = &context;
    std::string rtf;
    WritePage(rtf, input);
    ASSERT_NE(rtf.find("17"), std::string::npos);
    // Every line of the page stands between the top margin and the bottom one.
    const int body = static_cast<int>((792 - context.topMargin - (792 - context.bottomBound)) * 20);
    EXPECT_LE(ExactHeights(rtf), body + 20) << rtf;
}

// A reader that meets a table first after a page break lays the table out on the page before
// and loses the break; a hairline paragraph opens such a page. The document's first page has
// no break before it and needs none.
TEST(WritePage, ATableOpeningAPageAfterABreakFollowsAHairline)
{
    std::string content = "BT /F1 10 Tf ";
    const char* cells[3][3] = {{"Port", "Ships", "Tonnes"}, {"Harwich", "412", "9310"}, {"Dover", "388", "8720"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            content += "1 0 0 1 " + std::to_string(72 + 160 * c) + " " + std::to_string(720 - 14 * r) + " Tm (" +
                       cells[r][c] + ") Tj ";
    content += "1 0 0 1 72 600 Tm (Pilots guide the vessels past the lighthouse at dawn.) Tj ET";
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page);
        LoadedPage loaded(content);
        loaded.settings.firstPage = 0;
        loaded.settings.currentPage = page;
        loaded.settings.lastPage = 1;
        PageContext context;
        PageZones zones;
        ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
        const std::vector<BSegment*> segments = Segments(zones);
        ASSERT_FALSE(segments.empty());
        ASSERT_EQ(segments.front()->GetKind(), kSegmentTable);

        CEDOCObList fonts, colours, lists;
        RtfPageInput input;
        input.page = &loaded.Page();
        input.settings = &loaded.settings;
        input.fonts = &fonts;
        input.colours = &colours;
        input.lists = &lists;
        input.zones = &zones;
        input.context = &context;
        std::string rtf;
        WritePage(rtf, input);
        const size_t table = rtf.find("\\trowd");
        ASSERT_NE(table, std::string::npos) << rtf;
        const bool hairline = rtf.rfind("\\sl-1\\slmult0\\fs1\\par", table) != std::string::npos;
        EXPECT_EQ(hairline, page == 1) << rtf;
    }
}

// Turned text is written as a one-cell row; a section ending in it is closed by a reader after
// the row, which then goes to the next page and takes the page's next section with it.
TEST(WritePage, ASectionEndingInTurnedTextEndsWithAHairline)
{
    const std::string content = "BT /F1 10 Tf 1 0 0 1 72 700 Tm (Harbour cranes lift the cargo onto the trucks.) Tj "
                                "0 1 -1 0 300 400 Tm (Tonnes per hour) Tj ET";
    LoadedPage loaded(content);
    PageContext context;
    PageZones zones;
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
    CEDOCObList fonts, colours, lists;
    RtfPageInput input;
    input.page = &loaded.Page();
    input.settings = &loaded.settings;
    input.fonts = &fonts;
    input.colours = &colours;
    input.lists = &lists;
    input.zones = &zones;
    input.context = &context;
    std::string rtf;
    WritePage(rtf, input);
    const size_t row = rtf.rfind("\\row");
    ASSERT_NE(row, std::string::npos) << rtf;
    ASSERT_NE(rtf.find("cltxbtlr"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\sl-1\\slmult0\\fs1\\par", row), std::string::npos) << rtf.substr(row);
}
