#include "engine/rtf/page/PageWriter.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/layout/segments/BTextSegment.h"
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

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// One loaded letter page of Helvetica text.
class LoadedPage {
public:
    // `annotations`: dictionaries of the page's annotations, numbered from 6.
    explicit LoadedPage(const std::string& content, const std::vector<std::string>& annotations = {},
                        const std::string& mediaBox = "[0 0 612 792]")
    {
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        std::string annots;
        for (size_t i = 0; i < annotations.size(); ++i) {
            builder.Object(static_cast<int>(6 + i), annotations[i]);
            annots += std::to_string(6 + i) + " 0 R ";
        }
        builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Contents 4 0 R "
                          "/Resources << /Font << /F1 5 0 R >> >>" +
                              (annots.empty() ? std::string() : " /Annots [" + annots + "]") + " >>");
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

// The RTF WritePage writes for a prepared page, with fonts, colours and lists of its own,
// freed after it.
std::string WrittenPage(LoadedPage& loaded, PageZones& zones, PageContext& context)
{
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
    for (CEDOCObList* list : {&fonts, &colours, &lists})
        while (!list->IsEmpty())
            delete list->RemoveHead();
    return rtf;
}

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

    const std::string rtf = WrittenPage(loaded, zones, context);
    ASSERT_NE(rtf.find("17"), std::string::npos);
    // Every line of the page stands between the top margin and the bottom one.
    const int body = static_cast<int>((792 - context.topMargin - (792 - context.bottomBound)) * 20);
    EXPECT_LE(ExactHeights(rtf), body + 20) << rtf;
}

// Text in faces that give it no height leaves segments as flat as their baselines: each line
// stands on its segment's bottom, so the flow ends where the page's lowest line does and does
// not run one line lower with every column it fills.
TEST(WritePage, FlatLinesEndOnTheirBaselines)
{
    std::string content = "BT /F1 9 Tf";
    for (int i = 0; i < 16; ++i)
        content += " 1 0 0 1 72 " + std::to_string(700 - 40 * i) + " Tm (Lighthouse " + std::to_string(i) + ") Tj";
    content += " ET";
    LoadedPage loaded(content);
    PageContext context;
    PageZones zones;
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
    const std::vector<BSegment*> segments = Segments(zones);
    ASSERT_GE(segments.size(), 2u);
    float lowest = segments.front()->bottom;
    for (BSegment* segment : segments) {
        segment->top = segment->bottom;
        lowest = std::min(lowest, segment->bottom);
    }

    const std::string rtf = WrittenPage(loaded, zones, context);
    ASSERT_NE(rtf.find("Lighthouse 15"), std::string::npos);
    const int band = static_cast<int>((792 - context.topMargin - lowest) * 20);
    EXPECT_LE(ExactHeights(rtf), band + 20) << rtf;
    EXPECT_GE(ExactHeights(rtf), band - 20) << rtf;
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

        const std::string rtf = WrittenPage(loaded, zones, context);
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
    const std::string rtf = WrittenPage(loaded, zones, context);
    const size_t row = rtf.rfind("\\row");
    ASSERT_NE(row, std::string::npos) << rtf;
    ASSERT_NE(rtf.find("cltxbtlr"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\sl-1\\slmult0\\fs1\\par", row), std::string::npos) << rtf.substr(row);
}

// A reader joins tables that no paragraph parts into one, whose rows then all take one row's
// indent: the rows of the lower table, set in under the upper one's right-hand columns, moved
// out to the upper one's edge, or the other way round. A table set in from the table it
// touches follows a hairline paragraph; one at the same indent stays joined to it.
TEST(WritePage, ATableSetInFromTheTableItTouchesStandsApart)
{
    auto ruledTable = [](float left, float top, const std::vector<float>& columns, int rows) {
        const float right = columns.back();
        std::string g = "0.5 w ";
        for (int r = 0; r <= rows; ++r)
            g += std::to_string(left) + " " + std::to_string(top - 16.0f * r) + " m " + std::to_string(right) + " " +
                 std::to_string(top - 16.0f * r) + " l S ";
        for (float x : columns)
            g += std::to_string(x) + " " + std::to_string(top) + " m " + std::to_string(x) + " " +
                 std::to_string(top - 16.0f * rows) + " l S ";
        g += "BT /F1 10 Tf ";
        const char* words[] = {"Harwich", "Dover", "Grain", "Timber", "North", "South", "Ships", "Berth", "Tonnes"};
        for (int r = 0; r < rows; ++r)
            for (size_t c = 0; c + 1 < columns.size(); ++c)
                g += "1 0 0 1 " + std::to_string(columns[c] + 4) + " " + std::to_string(top - 16.0f * r - 12) +
                     " Tm (" + words[(r * 3 + c) % 9] + ") Tj ";
        return g + "ET ";
    };
    for (const float lowerLeft : {200.0f, 72.0f}) {
        SCOPED_TRACE(lowerLeft);
        // The two tables come from two pages, so that no analysis joins them: the lower one is
        // set below the upper one in its column, touching it.
        LoadedPage upperPage(ruledTable(72, 700, {72, 200, 370, 540}, 3));
        LoadedPage lowerPage(ruledTable(lowerLeft, 652, {lowerLeft, 370, 540}, 3));
        PageContext upperContext, lowerContext;
        PageZones lowerZones;
        ASSERT_EQ(PreparePage(lowerPage.Page(), lowerPage.settings, lowerContext, lowerZones, false, nullptr), 1);
        PageZones upperZones;
        ASSERT_EQ(PreparePage(upperPage.Page(), upperPage.settings, upperContext, upperZones, false, nullptr), 1);
        ASSERT_EQ(Segments(upperZones).size(), 1u);
        ASSERT_EQ(Segments(lowerZones).size(), 1u);
        BSegment* lower = Segments(lowerZones).front();
        ASSERT_EQ(lower->GetKind(), kSegmentTable);
        ASSERT_EQ(Segments(upperZones).front()->GetKind(), kSegmentTable);
        ASSERT_GE(lower->top + 0.05f, Segments(upperZones).front()->bottom);
        for (CEDOCObGroupList* group : lowerZones.groups)
            for (CEDOCObGroup* column : group->groups)
                column->objects.RemoveAll();
        upperZones.groups.front()->groups.front()->objects.AddTail(lower);

        const std::string rtf = WrittenPage(upperPage, upperZones, upperContext);
        const size_t lastRow = rtf.find("\\row", rtf.find("Tonnes"));
        const size_t next = rtf.find("\\trowd", lastRow);
        ASSERT_NE(next, std::string::npos) << rtf;
        const std::string between = rtf.substr(lastRow, next - lastRow);
        EXPECT_EQ(between.find("\\trowd") == std::string::npos && between.find("\\par") != std::string::npos,
                  lowerLeft != 72.0f)
            << between;
    }
}

// A section whose last paragraph is a table row is closed by a reader after the table, which
// then stands below everything the page has left. A column that holds nothing but drawings
// writes no paragraph: a table ending the column before it still ends the section, which
// takes the hairline paragraph after it.
TEST(WritePage, AColumnOfDrawingsAfterATableStillEndsTheSectionOnAHairline)
{
    std::string content = "BT /F1 10 Tf ";
    const char* cells[3][3] = {{"Port", "Ships", "Tonnes"}, {"Harwich", "412", "9310"}, {"Dover", "388", "8720"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            content += "1 0 0 1 " + std::to_string(72 + 80 * c) + " " + std::to_string(720 - 14 * r) + " Tm (" +
                       cells[r][c] + ") Tj ";
    content += "ET";
    LoadedPage loaded(content);
    PageContext context;
    PageZones zones;
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
    const std::vector<BSegment*> segments = Segments(zones);
    ASSERT_EQ(segments.size(), 1u);
    ASSERT_EQ(segments.front()->GetKind(), kSegmentTable);
    CEDOCObGroupList& group = *zones.groups.front();
    ASSERT_EQ(group.groups.size(), 1u);
    group.groups.front()->bounds.right = 320;
    // A second column beside the table, holding one segment of drawings only.
    auto* drawings = new BTextSegment(segments.front()->Record(), 400, 540, segments.front()->top,
                                      segments.front()->bottom);
    drawings->kind = kSegmentGraphic;
    auto* column = new CEDOCObGroup();
    column->bounds = CEDOCRect(400, group.bounds.top, 540, group.bounds.bottom);
    column->objects.AddTail(drawings);
    group.groups.push_back(column);

    const std::string rtf = WrittenPage(loaded, zones, context);
    const size_t lastColumn = rtf.rfind("\\column");
    ASSERT_NE(lastColumn, std::string::npos) << rtf;
    ASSERT_NE(rtf.rfind("\\row", lastColumn), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\sl-1\\slmult0\\fs1\\par", lastColumn), std::string::npos) << rtf.substr(lastColumn);
}

// A column of numbers set to their widths on the page takes room from the gap to the next
// column: a reader's wider face would wrap each number onto lines of its own and run the
// column over the page's foot. The columns keep their places (the widths and gaps add up to
// what they did), and each number keeps its indent from the column's left.
TEST(WritePage, ANarrowColumnTakesRoomFromTheGapBesideIt)
{
    // Numbers on a pitch of their own beside the paragraph's lines.
    std::string content = "BT /F1 6 Tf ";
    for (int i = 0; i < 20; ++i)
        content += "1 0 0 1 72 " + std::to_string(720 - 19 * i) + " Tm (" + std::to_string(101 + i) + ") Tj ";
    content += "/F1 10 Tf ";
    for (int i = 0; i < 30; ++i)
        content += "1 0 0 1 130 " + std::to_string(716 - 12 * i) +
                   " Tm (Harbour cranes lift the cargo onto the waiting trucks at dawn and) Tj ";
    content += "ET";
    LoadedPage loaded(content);
    PageContext context;
    PageZones zones;
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
    const std::string rtf = WrittenPage(loaded, zones, context);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(rtf, m, std::regex(R"(\\cols2\\colno1\\colw(\d+)\\colsx(\d+)\\colsr\d+\\colno2\\colw(\d+))")))
        << rtf;
    const int numbers = std::stoi(m[1]), gap = std::stoi(m[2]);
    // The second column stands at 130 points, 58 from the first.
    EXPECT_EQ(numbers + gap, 58 * 20) << m[0];
    // The numbers (10 points wide) took half of the gap of 48 points.
    EXPECT_NEAR(numbers, 10 * 20 + 24 * 20, 40) << m[0];
    EXPECT_NE(rtf.find("\\li0\\sl-86\\slmult0 \\ql{\\f1\\fs10 104}"), std::string::npos) << rtf;
}

// A reader drops a column break whose next paragraph opens with a link: the second column's
// text then runs on down the first, and the page overflows onto another. A hairline paragraph
// takes the break.
TEST(WritePage, AColumnOpeningWithALinkTakesItsBreakOnAHairline)
{
    std::string content = "BT /F1 10 Tf ";
    for (int i = 0; i < 30; ++i) {
        content += "1 0 0 1 72 " + std::to_string(716 - 12 * i) + " Tm (Harbour cranes lift cargo onto trucks) Tj ";
        content += "1 0 0 1 330 " + std::to_string(716 - 12 * i) + " Tm (" +
                   (i == 0 ? std::string("245, 246, 247") : std::string("Pilots guide the vessels past it")) + ") Tj ";
    }
    content += "ET";
    LoadedPage loaded(content, {"<< /Type /Annot /Subtype /Link /Rect [329 713 350 726] /Border [0 0 0] "
                                "/A << /S /URI /URI (http://example.com/) >> >>"});
    PageContext context;
    PageZones zones;
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
    const std::string rtf = WrittenPage(loaded, zones, context);
    const size_t columnBreak = rtf.find("\\column");
    ASSERT_NE(columnBreak, std::string::npos) << rtf;
    const size_t field = rtf.find("\\field", columnBreak);
    ASSERT_NE(field, std::string::npos) << rtf.substr(columnBreak);
    const size_t hairline = rtf.find("\\sl-1\\slmult0\\fs1\\par", columnBreak);
    EXPECT_LT(hairline, field) << rtf.substr(columnBreak);
    EXPECT_FALSE(FlowOpensWithField(rtf, columnBreak)) << rtf.substr(columnBreak);
}

// What opens a flow: a field before any text, picture or paragraph end.
TEST(FlowOpensWithField, LooksPastGroupsPropertiesAndDestinationsOnly)
{
    const struct {
        const char* rtf;
        bool field;
    } cases[] = {
        {"\n{\n{\\pard\\plain \\li590\\sl-187\\slmult0 \\ql{\\f6\\cf4 \\fs13 \n{\\field {\\*\\fldinst x}}", true},
        {"{\\pard\\plain {\\*\\bkmkstart b1}{\\*\\bkmkend b1}{\\field", true},
        {"{\\pard\\sl-41\\slmult0\\par{\\field", false},
        {"{\\pard\\plain \\ql{\\fs20 x{\\field", false},
        {"{\\pard\\plain \\ql{\\fs20 \\'95{\\field", false},
        {"{\\pard\\plain \\ql{\\fs20 \\u8727 ?{\\field", false},
        {"{\\trowd\\cellx100{\\field", false},
        {"{\\pard\\plain ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlowOpensWithField(c.rtf, 0), c.field) << c.rtf;
}

// A positioned block's text has its frame to itself: an empty block drawn around it (a boxed
// figure's frame) and the block itself are no obstacles to it. Squeezed between them, its two
// lines were fitted into a frame a word wide, which a reader wraps down past the page's foot.
TEST(WritePage, APositionedBlockInsideAnotherKeepsItsLinesWidth)
{
    const std::string content = "BT /F1 10 Tf 1 0 0 1 72 700 Tm (These are all much simpler than the previous ones) Tj "
                                "1 0 0 1 72 688 Tm (they select a new size but leave the rest alone.) Tj ET";
    LoadedPage loaded(content);
    PageContext context;
    PageZones zones;
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
    std::vector<BSegment*> segments = Segments(zones);
    ASSERT_EQ(segments.size(), 1u);
    BSegment* text = segments.front();
    const float width = text->Width();
    ASSERT_GT(width, 200);
    // The text leaves the flow for a positioned block, inside an empty one drawn round it.
    CEDOCObGroup* column = zones.groups.front()->groups.front();
    column->objects.RemoveAll();
    zones.positioned.AddTail(new BTextSegment(text->Record(), 60, 400, 720, 600));
    zones.positioned.AddTail(text);

    const std::string rtf = WrittenPage(loaded, zones, context);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(rtf, m, std::regex(R"(\\absw(\d+)\\absh(\d+)[^{}]*\{[^{}]*These)"))) << rtf;
    EXPECT_GT(std::stoi(m[1]), static_cast<int>(width * 20 * 0.9f)) << m[0];
    EXPECT_LT(std::stoi(m[2]), 30 * 20) << m[0];
}

// A poster wider than the largest page RTF holds: its page is written cut down to that width.
// Columns side by side would then be squeezed by a reader to a share of their widths, their
// words broken letter by letter; they follow one another instead. A line standing further in
// than the written page reaches keeps its width, moved in towards the margin.
TEST(WritePage, APageWiderThanRtfHoldsKeepsItsColumnsAndLinesWhole)
{
    std::string content = "BT /F1 24 Tf ";
    for (int i = 0; i < 20; ++i) {
        const std::string y = std::to_string(1900 - 30 * i);
        content += "1 0 0 1 100 " + y + " Tm (Harbour cranes lift the cargo onto the waiting trucks at dawn) Tj ";
        content += "1 0 0 1 1500 " + y + " Tm (Pilots guide the vessels past the shoals and into the harbour) Tj ";
        content += "1 0 0 1 2900 " + y + " Tm (Gulls circle the fishing boats as their nets come up full) Tj ";
    }
    content += "1 0 0 1 3300 200 Tm (Tideway) Tj ET";
    LoadedPage loaded(content, {}, "[0 0 3800 2000]");
    PageContext context;
    PageZones zones;
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
    const std::string rtf = WrittenPage(loaded, zones, context);
    ASSERT_NE(rtf.find("\\pgwsxn31680"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\cols"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\column"), std::string::npos) << rtf;
    for (const char* words : {"Harbour cranes", "Pilots guide", "Gulls circle", "Tideway"})
        EXPECT_NE(rtf.find(words), std::string::npos) << words;
    // Every line keeps at least its own width on the written page.
    static const std::regex indent(R"(\\[lr]i(\d+))");
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), indent); it != std::sregex_iterator(); ++it)
        EXPECT_LT(std::stoi((*it)[1]) + 20 * 100, 31680) << (*it)[0];
}

// Columns that fit the written width of such a page once its margins and the gaps between
// them narrow stand side by side, each at its own width, instead of following one another.
TEST(WritePage, ColumnsThatFitOnceMarginsAndGapsNarrowStandSideBySide)
{
    std::string content = "BT /F1 24 Tf ";
    for (int i = 0; i < 20; ++i) {
        const std::string y = std::to_string(1900 - 30 * i);
        content += "1 0 0 1 60 " + y + " Tm (Harbour cranes lift the cargo at dawn) Tj ";
        content += "1 0 0 1 640 " + y + " Tm (Pilots guide the vessels past shoals) Tj ";
        content += "1 0 0 1 1220 " + y + " Tm (Gulls circle the boats as nets rise) Tj ";
    }
    content += "ET";
    LoadedPage loaded(content, {}, "[0 0 1800 2000]");
    PageContext context;
    PageZones zones;
    ASSERT_EQ(PreparePage(loaded.Page(), loaded.settings, context, zones, false, nullptr), 1);
    const std::string rtf = WrittenPage(loaded, zones, context);
    ASSERT_NE(rtf.find("\\pgwsxn31680"), std::string::npos) << rtf;
    ASSERT_NE(rtf.find("\\cols3"), std::string::npos) << rtf;
    size_t breaks = 0;
    for (size_t at = rtf.find("\\column\n"); at != std::string::npos; at = rtf.find("\\column\n", at + 1))
        ++breaks;
    EXPECT_EQ(breaks, 2u);
    static const std::regex word(R"(\\(marglsxn|margrsxn|colsx|colw)(\d+))");
    int total = 0;
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), word); it != std::sregex_iterator(); ++it) {
        const int value = std::stoi((*it)[2]);
        total += value;
        // A gap narrower than on the page, but still a gap.
        if ((*it)[1] == "colsx") {
            EXPECT_GT(value, 0);
            EXPECT_LT(value, 140 * 20);
        }
    }
    EXPECT_LE(total, 31680);
    EXPECT_GT(total, 31680 - 60);
}
