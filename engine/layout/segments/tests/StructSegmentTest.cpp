/*
 * Checks how a block of lines becomes a table, a list or plain text, and what happens to its
 * objects on the way. A typical test lays out phrases with a kit builder, wraps the lines in a
 * segment through SegmentOf, runs some of the segment's steps and compares counts, kinds and
 * heights. Building comes before finalising, splitting or resolving, since those steps work on the
 * structure that was built. Page objects belong to the factory unless a test releases them, while
 * lines belong to the segment that holds them. Several tests end with CheckSegments, whose empty
 * answer means that it has nothing to report.
 */
#include "engine/layout/segments/BStructSegment.h"

#include "engine/layout/configuration/KeywordConfig.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/tests/kit/ColumnarText.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/layout/tests/kit/OwnershipChecker.h"
#include "engine/layout/tests/kit/TextBlocks.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace layout_test;

namespace {

// One anchor for each cell of the rows below, whose cells are parted by a bar:
// "Rent|1,200.00|1,150.00" has its label at 72 and its amounts at 250 and 350.
const std::vector<ColumnAnchor> kColumns = {{72, 'L'}, {250, 'R'}, {350, 'R'}};

// Moves the lines into a new segment, which the caller has to delete or hand on. The pointers move
// without copying, so `lines` is emptied here; otherwise two lists would hold the same lines.
BStructSegment* SegmentOf(PageAnalysisRecord& record, CEDOCObList& lines, int mode = 1)
{
    auto* segment = new BStructSegment(record, mode);
    segment->lines.AddTailList(lines);
    lines.RemoveAll();
    CEDOCRect bounds;
    // Adding to the list goes past the segment, so its rectangle is set by hand to the union of
    // the lines. The qualified call copies the rectangle part alone.
    UnionLineBounds(segment->lines, bounds);
    segment->CEDOCRect::CopyFrom(bounds);
    return segment;
}

// What a block becomes: a list when one is found, else a table unless its rows read as text.
std::string Decide(std::unique_ptr<BStructSegment>& segment, CEDOCPage& page, std::unique_ptr<BTextSegment>& text)
{
    // The list is tried first, and a segment that got a structure goes no further. A numbered
    // block is therefore not offered to BuildTable, even where its items would line up in columns.
    segment->BuildList(0, false);
    if (segment->GetStructure())
        return "list";
    const int answer = segment->BuildTable(true, nullptr, page);
    // BuildTable answers 0 for a table and 1 for a block that reads as text; other answers count
    // as rejected. In the text case `text` is filled, which tells the caller which of the two
    // segments to inspect.
    if (answer == 1) {
        CEDOCObList none;
        text.reset(segment->ConvertToTextSegment(page, none, *segment));
        return "text";
    }
    return answer == 0 ? "table" : "rejected";
}

} // namespace

// Runs the same decision over three kinds of block, and over one of them at an angle. The table
// block becomes text at 3 degrees, stays a table at 0.5, and stays one at 3 degrees when
// levelSkewedLines is off, so the angle and the switch must both be there before the answer
// changes.
TEST(StructSegment, ChoosesTableListOrText)
{
    struct Case {
        const char* name;
        int block; // 0 table, 1 list, 2 prose
        const char* expected;
        int kind;
        float angle = 0;          // the phrases' angle, as on a page turned by that much
        bool levelSkewed = true;  // the levelled-lines addition
    };
    const Case cases[] = {
        {"columns of amounts", 0, "table", kSegmentTable},
        {"numbered items", 1, "list", kSegmentList},
        {"running prose", 2, "text", kSegmentText},
        {"columns of lines set at a skew", 0, "text", kSegmentText, 3.0f},
        {"a skew under a degree", 0, "table", kSegmentTable, 0.5f},
        {"at a skew with levelled lines off", 0, "table", kSegmentTable, 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        record.additions.levelSkewedLines = c.levelSkewed;
        CEDOCPage page;
        CEDOCObList lines;
        std::unique_ptr<ColumnarText> columns;
        TextBlockBuilder block(factory);
        if (c.block == 0) {
            columns = std::make_unique<ColumnarText>(factory, kColumns);
            columns->Rows({"Rent|1,200.00|1,150.00", "Power|310.50|298.20", "Water|88.10|79.95",
                           "Phone|45.00|45.00", "Total|1,643.60|1,573.15"});
            // The segment owns copies of the lines; the objects stay the factory's.
            for (ListPosition p = columns->Lines().GetHeadPosition(); p;) {
                auto* line = new BHybridLine(*static_cast<BHybridLine*>(columns->Lines().GetNextValue(p)));
                // The angle is written to the phrases themselves, which the copied line shares
                // with the builder's line. Their coordinates stay level, so the angle is all that
                // the turn changes.
                for (ListPosition q = line->objects.GetHeadPosition(); q;)
                    if (CEDOCPhrase* phrase = AsPhrase(line->objects.GetNextValue(q)))
                        phrase->angle = c.angle;
                lines.AddTail(line);
            }
        } else if (c.block == 1) {
            block.Item(u"1.", 72, 90, u"Bring the signed form");
            block.Item(u"2.", 72, 90, u"Bring two photographs");
            block.Item(u"3.", 72, 90, u"Bring the fee in cash");
            block.TakeLines(lines);
        } else {
            block.Paragraph(5, 72, 300, 200);
            block.TakeLines(lines);
        }
        std::unique_ptr<BStructSegment> segment(SegmentOf(record, lines));
        std::unique_ptr<BTextSegment> text;
        EXPECT_EQ(Decide(segment, page, text), c.expected);
        if (text) {
            EXPECT_EQ(text->GetKind(), c.kind);
            EXPECT_GT(text->GetObjectCount(), 0);
            // Both segments go into the check: the conversion should have left each object in one
            // of them and not in both.
            CEDOCObList segments;
            segments.AddTail(text.get());
            segments.AddTail(segment.get());
            EXPECT_EQ(CheckSegments(segments, &page), "");
        } else {
            // GetKind can answer differently once a segment is final, as KindOfRejectedTable
            // shows, so the flag is raised just for this question. Finalise itself has not run,
            // and the flag is taken back before the check and the destructor look at the segment.
            segment->finalised = 1;
            EXPECT_EQ(segment->GetKind(), c.kind);
            segment->finalised = 0;
            CEDOCObList segments;
            segments.AddTail(segment.get());
            EXPECT_EQ(CheckSegments(segments, &page), "");
        }
    }
}

TEST(StructSegment, FinaliseHandsTheObjectsToTheList)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    TextBlockBuilder block(factory);
    block.Item(u"1.", 72, 90, u"Bring the signed form");
    block.Item(u"2.", 72, 90, u"Bring two photographs");
    CEDOCObList lines;
    block.TakeLines(lines);
    // The list deletes its page objects once final.
    for (ListPosition p = factory.Objects().GetHeadPosition(); p;)
        factory.Release(factory.Objects().GetNextValue(p));
    std::unique_ptr<BStructSegment> segment(SegmentOf(record, lines));
    segment->BuildList(0, false);
    ASSERT_NE(segment->GetStructure(), nullptr);
    auto* list = static_cast<BList*>(segment->GetStructure());
    list->PruneLevels();
    list->AssignLineMarkers();
    segment->Finalise(page);
    // Before Finalise the two lines sat in the segment; now the list holds both and the segment
    // none. Code that walks segment->lines of a final list finds nothing.
    EXPECT_TRUE(segment->lines.IsEmpty());
    EXPECT_EQ(list->lines.GetCount(), 2);
    EXPECT_EQ(segment->GetKind(), kSegmentList);
    CEDOCObList segments;
    segments.AddTail(segment.get());
    EXPECT_EQ(CheckSegments(segments, &page), "");
}

// Walks the kinds a segment reports when its table came to nothing. With graphics, a final segment
// of mode 1 still counts as a table, while one of mode 2, or one not yet final, is a graphic.
// Without graphics, the unfinished segment of mode 2 is nothing.
TEST(StructSegment, KindOfRejectedTable)
{
    struct Case {
        int mode;
        bool finalised;
        bool graphics;
        int kind;
    };
    for (const Case& c : {Case{1, true, true, kSegmentTable}, Case{2, true, true, kSegmentGraphic},
                          Case{1, false, true, kSegmentGraphic}, Case{2, false, false, kSegmentNothing}}) {
        // Packs the three inputs into one number for the trace: mode 1, final, with graphics reads
        // 111, and mode 2 with neither reads 200.
        SCOPED_TRACE(c.mode * 100 + c.finalised * 10 + c.graphics);
        ModelFactory factory;
        PageAnalysisRecord record;
        BStructSegment segment(record, c.mode);
        segment.Set(72, 712, 300, 600);
        // A table that nothing was built into reports status 2, the state this test is about, and
        // the assertion guards that premise. The segment gets the pointer; the test does not
        // delete it.
        segment.structure = new BTable();
        ASSERT_EQ(segment.structure->GetStatus(), 2);
        if (c.graphics) {
            CEDOCImage* image = factory.Image(CEDOCRect(100, 700, 150, 650));
            // The image leaves the factory's ownership here, so someone else has to delete it. The
            // test does so below for the segment that is not final and leaves the final ones
            // alone.
            factory.Release(image);
            segment.graphics.AddTail(image);
        }
        segment.finalised = c.finalised;
        EXPECT_EQ(segment.GetKind(), c.kind);
        if (c.graphics && !c.finalised)
            delete segment.graphics.RemoveHead();
    }
}

TEST(StructSegment, AdoptGraphics)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    TextBlockBuilder block(factory);
    block.Line(u"caption words", 100);
    CEDOCObList lines;
    block.TakeLines(lines);
    std::unique_ptr<BStructSegment> segment(SegmentOf(record, lines));
    // Widens the segment from the caption's bounds to 228 by 112. The order is left, top, right,
    // bottom, with y growing upwards.
    segment->Set(72, 712, 300, 600);
    struct Case {
        const char* name;
        CEDOCObject* object;
        bool adopted;
    };
    // Rules and the filled box behind the caption stay out, while an image and a small frame
    // inside are adopted. The last image is 120 wide and reaches 20 of that into the segment, from
    // 280 to 300, so a sixth of its area lies inside.
    const Case cases[] = {
        {"a horizontal rule", factory.Rule(80, 650, 290, 650), false},
        {"a vertical rule", factory.Rule(200, 700, 200, 610), false},
        {"a filled box around the caption", factory.Box(CEDOCRect(90, 711, 250, 690), true), false},
        {"an image inside", factory.Image(CEDOCRect(100, 680, 150, 620)), true},
        {"a small frame inside", factory.Box(CEDOCRect(200, 680, 250, 620)), true},
        {"an image mostly outside", factory.Image(CEDOCRect(280, 680, 400, 620)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The segment is reused, so each case starts from an empty list; what an earlier case
        // adopted would otherwise be counted again.
        segment->ClearGraphics();
        CEDOCObList objects;
        objects.AddTail(c.object);
        segment->AdoptGraphics(objects);
        EXPECT_EQ(segment->graphics.GetCount(), c.adopted ? 1 : 0);
    }
    // Unlike the image in the test above, these objects were not released from the factory, so the
    // segment lets go of them before it is destroyed.
    segment->ClearGraphics();
}

TEST(StructSegment, SplitAtYKeepsEveryObjectOnce)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    TextBlockBuilder block(factory);
    block.Item(u"1.", 72, 90, u"Bring the signed form");
    block.Item(u"2.", 72, 90, u"Bring two photographs");
    block.Item(u"3.", 72, 90, u"Bring the fee in cash");
    block.Item(u"4.", 72, 90, u"Bring a pen");
    CEDOCObList lines;
    block.TakeLines(lines);
    std::unique_ptr<BStructSegment> segment(SegmentOf(record, lines));
    segment->BuildList(0, false);
    ASSERT_NE(segment->GetStructure(), nullptr);
    const int objects = segment->GetObjectCount();
    // The cut at 686 falls between the second and third items, which leaves two lines on each
    // side. The lower part comes back as a new segment that the caller owns, numbered next after
    // this one because both take their ids from the same record.
    std::unique_ptr<BStructSegment> lower(segment->SplitAtY(686, page));
    EXPECT_EQ(segment->GetObjectCount() + lower->GetObjectCount(), objects);
    EXPECT_EQ(segment->lines.GetCount(), 2);
    EXPECT_EQ(lower->lines.GetCount(), 2);
    EXPECT_EQ(lower->id, segment->id + 1);
    CEDOCObList segments;
    segments.AddTail(segment.get());
    segments.AddTail(lower.get());
    EXPECT_EQ(CheckSegments(segments, &page), "");
}

// The table is cut at a second financial header only with a configuration that names one: the
// analysis reads the configuration its caller hands it.
TEST(StructSegment, ResolveStructureReadsTheCallersKeywords)
{
    // The process id in the name keeps test processes that run at the same time from writing each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() / ("resolve-" + std::to_string(::getpid()) + ".xml");
    // The stream is a temporary: it is destroyed at the end of the statement, which flushes and
    // closes the file before it is loaded.
    std::ofstream(path) << R"(<Root><FinancialHeaders><FinancialHeader name="Years">
        <Value value="20##"/></FinancialHeader></FinancialHeaders></Root>)";
    const std::shared_ptr<const KeywordConfig> years = LoadKeywordConfigFile(path.string());
    // Removed before the assertion, so that a failed load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(years);
    // The same six rows are resolved twice. Without keywords the block stays whole with 6 lines;
    // with them it is cut at the second row of years, the one that starts with Company, and 3
    // lines stay here.
    for (const KeywordConfig* keywords : {static_cast<const KeywordConfig*>(nullptr), years.get()}) {
        SCOPED_TRACE(keywords ? "keywords" : "none");
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        ColumnarText columns(factory, kColumns);
        columns.Rows({"Group|2019|2020", "Revenue|1,200|1,100", "Cost|(800)|(750)", "Company|2019|2020",
                      "Revenue|900|800", "Cost|(600)|(500)"});
        CEDOCObList lines;
        for (ListPosition p = columns.Lines().GetHeadPosition(); p;)
            lines.AddTail(new BHybridLine(*static_cast<BHybridLine*>(columns.Lines().GetNextValue(p))));
        // A plain pointer, because the segment goes into `structures` and is deleted from there,
        // together with whatever ResolveStructure adds.
        auto* segment = SegmentOf(record, lines);
        ASSERT_EQ(segment->BuildTable(false, nullptr, page), 0);
        CEDOCObList texts, structures;
        structures.AddTail(segment);
        segment->ResolveStructure(texts, structures, *segment, nullptr, page, keywords);
        EXPECT_EQ(segment->lines.GetCount(), keywords ? 3 : 6);
        CEDOCObList all;
        all.AddTailList(structures);
        all.AddTailList(texts);
        while (!all.IsEmpty())
            delete all.RemoveHead();
    }
}

TEST(StructSegment, ResolveStructureSplitsOffTheRest)
{
    ModelFactory factory;
    PageAnalysisRecord record;
    CEDOCPage page;
    ColumnarText columns(factory, kColumns);
    columns.Rows({"Rent|1,200.00|1,150.00", "Power|310.50|298.20", "Water|88.10|79.95", "Phone|45.00|45.00"});
    columns.Text("The figures above are taken from the yearly statement of the household and", 72, 20);
    columns.Text("they include every payment made during the year, with the taxes that apply.", 72);
    CEDOCObList lines;
    for (ListPosition p = columns.Lines().GetHeadPosition(); p;)
        lines.AddTail(new BHybridLine(*static_cast<BHybridLine*>(columns.Lines().GetNextValue(p))));
    auto* segment = SegmentOf(record, lines);
    ASSERT_EQ(segment->BuildTable(false, nullptr, page), 0);
    const int objects = segment->GetObjectCount();
    CEDOCObList texts, structures;
    structures.AddTail(segment);
    // Six lines go in; the four rows of amounts stay and the two lines of prose leave. The objects
    // of all resulting segments are added up below and compared with the count taken before this
    // call.
    const int status = segment->ResolveStructure(texts, structures, *segment, nullptr, page);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(segment->lines.GetCount(), 4);
    // The prose after the table reads as text and becomes a text segment.
    EXPECT_EQ(texts.GetCount(), 1);
    EXPECT_EQ(structures.GetCount(), 1);
    int total = 0;
    CEDOCObList all;
    all.AddTailList(structures);
    all.AddTailList(texts);
    for (ListPosition p = all.GetHeadPosition(); p;)
        total += static_cast<BSegment*>(all.GetNextValue(p))->GetObjectCount();
    EXPECT_EQ(total, objects);
    EXPECT_EQ(CheckSegments(all, &page), "");
    while (!all.IsEmpty())
        delete all.RemoveHead();
}

// Counts, sizes and sparseness walk the objects in place; they must see exactly what the
// collected lists hold: every type in the lines, the leaders with the phrases, and, once
// final, the structure's lines.
TEST(StructSegment, MeasuresAgreeWithTheCollectedObjects)
{
    struct Case {
        const char* name;
        bool list;      // numbered items made into a final list, else loose mixed lines
        float width;    // the segment's width: a wide one is sparse
    };
    const Case cases[] = {
        {"mixed lines", false, 300},
        {"mixed lines in a wide box", false, 3000},
        {"a final list", true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        CEDOCObList lines;
        TextBlockBuilder block(factory);
        if (c.list) {
            block.Item(u"1.", 72, 90, u"Bring the signed form");
            block.Item(u"2.", 72, 90, u"Bring two photographs");
            block.TakeLines(lines);
            for (ListPosition p = factory.Objects().GetHeadPosition(); p;)
                factory.Release(factory.Objects().GetNextValue(p));
        } else {
            // Seven objects on two lines: a phrase, a field and an image on the first; two
            // phrases, a rule and a leader on the second. The leader sits in the line's own
            // `leaders` list, so a walk over `objects` alone would miss it, and with it the
            // smallest size, 7.
            auto* one = new BHybridLine(factory.Phrase(u"Name", 72, 700, 9));
            one->AddObject(factory.FormField(1, CEDOCRect(120, 712, 250, 698)));
            one->AddObject(factory.Image(CEDOCRect(260, 712, 280, 700)));
            auto* two = new BHybridLine(factory.Phrase(u"Total", 72, 680, 12));
            two->AddObject(factory.Rule(120, 682, 250, 682));
            two->AddObject(factory.Phrase(u"12.00", 260, 680, 11));
            two->leaders.AddTail(factory.Phrase(u"....", 110, 680, 7));
            lines.AddTail(one);
            lines.AddTail(two);
        }
        std::unique_ptr<BStructSegment> segment(SegmentOf(record, lines));
        if (c.list) {
            segment->BuildList(0, false);
            ASSERT_NE(segment->GetStructure(), nullptr);
            auto* list = static_cast<BList*>(segment->GetStructure());
            list->PruneLevels();
            list->AssignLineMarkers();
            segment->Finalise(page);
            ASSERT_TRUE(segment->lines.IsEmpty());
        }
        segment->right = segment->left + c.width;

        CEDOCObList all, phrases, texts;
        // One list given for all four kinds gathers everything. A null leaves a kind out: the
        // second call asks for phrases alone, the third for phrases and form fields, whose area is
        // what sparseness weighs.
        segment->CollectObjectsByType(&all, &all, &all, &all);
        segment->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        segment->CollectObjectsByType(&texts, nullptr, nullptr, &texts);
        ASSERT_GT(phrases.GetCount(), 0);
        EXPECT_EQ(segment->GetObjectCount(), all.GetCount());
        float smallest = 0, largest = 0, area = 0;
        for (ListPosition p = phrases.GetHeadPosition(); p;) {
            const float size = AsPhrase(phrases.GetNextValue(p))->size;
            // Zero stands for no size seen yet, so the first phrase sets `smallest` instead of
            // losing to the starting value.
            smallest = smallest <= 0 ? size : std::min(smallest, size);
            largest = std::max(largest, size);
        }
        for (ListPosition p = texts.GetHeadPosition(); p;)
            area += AsConstruct(texts.GetNextValue(p))->Area();
        EXPECT_EQ(segment->GetMinFontSize(), smallest);
        EXPECT_EQ(segment->GetMaxFontSize(), largest);
        EXPECT_EQ(segment->IsSparse(), area / segment->Area() < 0.1f);
        if (!c.list) {
            EXPECT_EQ(all.GetCount(), 7);
            EXPECT_EQ(phrases.GetCount(), 4);
            EXPECT_EQ(segment->GetMinFontSize(), 7);
            // The same objects fill a tenth or more of the box 300 wide and less than that of the
            // one 3000 wide, so the answer turns on the width alone.
            EXPECT_EQ(segment->IsSparse(), c.width > 1000);
        }
    }
}

TEST(StructSegment, AbsorbedTextGoesAmongTheLinesAtItsHeight)
{
    // A table's rows are built from its lines in turn: a text taken in above the table, or
    // between its rows (a grid of tall glyphs with a row of labels under each), must not read
    // after the rows below it.
    struct Case {
        const char* name;
        float textTop;
        float textPitch;
    };
    // The table's rows start at 700 and go down by 28: 700, 672, 644. The last case starts at 693
    // with the same step, so its rows land at 693 and 665, and the merged order has to be 700,
    // 693, 672, 665, 644.
    const Case cases[] = {
        {"rows above the table", 756, 14},
        {"rows below the table", 616, 14},
        {"rows between the table's rows", 693, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory factory;
        PageAnalysisRecord record;
        CEDOCPage page;
        ColumnarText table(factory, kColumns, 700, 28);
        table.Rows({"Rent|1,200.00|1,150.00", "Power|310.50|298.20", "Water|88.10|79.95"});
        ColumnarText more(factory, kColumns, c.textTop, c.textPitch);
        more.Rows({"Gas|61.00|58.00", "Tax|12.00|11.00"});
        CEDOCObList lines;
        for (ListPosition p = table.Lines().GetHeadPosition(); p;)
            lines.AddTail(new BHybridLine(*static_cast<BHybridLine*>(table.Lines().GetNextValue(p))));
        std::unique_ptr<BStructSegment> segment(SegmentOf(record, lines));
        auto* text = new BTextSegment(record);
        for (ListPosition p = more.Lines().GetHeadPosition(); p;)
            text->lines.AddTail(new BHybridLine(*static_cast<BHybridLine*>(more.Lines().GetNextValue(p))));
        CEDOCRect bounds;
        UnionLineBounds(text->lines, bounds);
        text->CEDOCRect::CopyFrom(bounds);
        // The text segment is handed over: the test neither uses nor deletes it afterwards.
        // Appending its lines at the end would do for the rows below the table but not for the
        // other two cases.
        segment->AbsorbTextSegment(text);
        ASSERT_EQ(segment->lines.GetCount(), 5);
        // Starts above any height used here, so the first line passes; each later one has to be
        // strictly lower than the one before.
        float above = 1e9f;
        for (ListPosition p = segment->lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BHybridLine*>(segment->lines.GetNextValue(p));
            EXPECT_LT(line->GetTop(), above);
            above = line->GetTop();
        }
        segment->BuildTable(false, nullptr, page);
        // The structure could be missing or of another type, which the cast turns into null for
        // the assertion to catch. Five lines then have to give five rows, with no two run
        // together.
        auto* built = dynamic_cast<BTable*>(segment->structure);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->GetRowCount(), 5);
        for (ListPosition p = built->rows.GetHeadPosition(); p;) {
            const auto* row = static_cast<const BRow*>(built->rows.GetNextValue(p));
            EXPECT_GE(row->GetTop(), row->GetBottom());
        }
    }
}
