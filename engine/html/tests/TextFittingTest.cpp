#include "engine/html/HtmlLine.h"
#include "engine/html/HtmlMeasure.h"
#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/StyleCollection.h"
#include "engine/html/TextFitting.h"

#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

#include <array>

using namespace html;
using layout_test::ModelFactory;

namespace {

std::u16string FittedText(const CPXPhraseBase& object)
{
    const CEDOCString& text = static_cast<const CPXPhrase&>(object).source->text;
    return {text.GetBuffer(), static_cast<size_t>(text.GetLength())};
}

std::unique_ptr<CPXPhrase> ModelPhrase(CEDOCPhrase* source, int left)
{
    auto phrase = std::make_unique<CPXPhrase>();
    phrase->source = source;
    phrase->fontSize = 16;
    phrase->SetRect({left, left + 40, 100, 84});
    return phrase;
}

} // namespace

TEST(TextFitting, HyphenatedWordsStayTogetherUnlessTheyEndInASpace)
{
    struct Case {
        std::vector<const char16_t*> runs;
        std::vector<const char16_t*> pieces;
        std::vector<int> tags;
    };
    constexpr int kOpen = CPXPhraseBase::kNoBreakBefore, kClose = CPXPhraseBase::kNoBreakAfter;
    const Case cases[] = {
        // Split after the hyphen so a line may end there, and kept on one line by the marks.
        {{u"well-known", u" "}, {u"well-", u"known", u" "}, {kOpen, kClose, 0}},
        {{u"well-known "}, {u"well-", u"known "}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs.size());
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        Owned<CPXPhraseBase> objects;
        int left = 0;
        for (const char16_t* run : c.runs) {
            objects.push_back(ModelPhrase(factory.Phrase(run, 0, 0, 12, font), left));
            left += 40;
        }
        FitRequest request;
        request.rect = {0, 400, 100, 80};
        request.page = request.rect;
        request.alignment = 1;
        FitTextBox(objects, request);
        ASSERT_EQ(objects.size(), c.pieces.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(FittedText(*objects[i]), c.pieces[i]);
            EXPECT_EQ(objects[i]->tags, c.tags[i]);
        }
    }
}

TEST(TextFitting, LinesBreakWhereTheKernedTextNoLongerFits)
{
    // "Ferry. Tory. To Tally." at 13 px is 108.84 px wide as a browser kerns it ("y.", " T",
    // "To"), 109.55 px kerned word by word and 114.80 px unkerned: in 109 px it keeps one line
    // and its size only when the pairs across the phrases count too.
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    Owned<CPXPhraseBase> objects;
    int left = 0;
    for (const char16_t* run : {u"Ferry.", u" ", u"Tory.", u" ", u"To", u" ", u"Tally."}) {
        objects.push_back(ModelPhrase(factory.Phrase(run, 0, 0, 10, font), left));
        static_cast<CPXPhrase&>(*objects.back()).fontSize = 13;
        left += 10;
    }
    FitRequest request;
    request.rect = {0, 109, 100, 80};
    request.page = request.rect;
    request.alignment = 1;
    FitTextBox(objects, request);
    for (const auto& object : objects)
        EXPECT_EQ(static_cast<const CPXPhrase&>(*object).fontSize, 13);
}

TEST(TextFitting, ACellOfSeveralLinesEndsThemWhereTheyWereSet)
{
    // Too wide for one line of the cell: a cell writes the fitted line ends and may wrap, and
    // so does a text box, whose height is its own; a paragraph leaves its lines to the browser;
    // a cell of one line is held on it.
    struct Case {
        bool cell;
        bool box;
        int width;
        size_t lines;
    };
    const Case cases[] = {{true, false, 100, 2}, {false, false, 100, 2}, {false, true, 100, 2}, {true, false, 400, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell << " " << c.box << " " << c.width);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        Owned<CPXPhraseBase> objects;
        int left = 0;
        for (const char16_t* run : {u"Harbour ", u"cranes ", u"lift ", u"cargo"}) {
            objects.push_back(ModelPhrase(factory.Phrase(run, 0, 0, 10, font), left));
            static_cast<CPXPhrase&>(*objects.back()).fontSize = 13;
            left += 10;
        }
        CPXCell cell;
        FitRequest request;
        request.rect = {0, c.width, 100, 60};
        request.page = request.rect;
        request.alignment = 1;
        request.allowedLines = 2;
        request.tableCell = c.cell;
        request.keepLineEnds = c.box;
        request.slot = &cell;
        FitTextBox(objects, request);
        ASSERT_EQ(cell.fittedLines.size(), c.lines);
        std::u16string firstLine;
        bool broken = false;
        for (const auto& object : objects) {
            if (!broken)
                firstLine += FittedText(*object);
            EXPECT_TRUE(!broken || !(object->tags & CPXPhraseBase::kLineBreakAfter));
            broken = broken || (object->tags & CPXPhraseBase::kLineBreakAfter);
        }
        EXPECT_EQ(broken, (c.cell || c.box) && c.lines > 1);
        if (broken) {
            EXPECT_EQ(firstLine, cell.fittedLines[0].text);
        }
        cell.SetRect(request.rect);
        cell.content = request.rect;
        EXPECT_EQ(ParaPropsOfCell(cell).noWrap, c.lines == 1);
    }
}

// A word wider than its cell even at the smallest size it may take is let break inside the cell,
// which then grows downward: held whole on its line it would widen its column and the table
// past its page. A word that fits keeps its line whole.
TEST(TextFitting, AWordWiderThanItsCellBreaksInsideIt)
{
    struct Case {
        const char16_t* word;
        int width;
        bool overflows;
    };
    const Case cases[] = {{u"\\SetItemCounterRepresentation", 60, true}, {u"list-of-values", 60, true},
                          {u"list-of-values", 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Mono");
        Owned<CPXPhraseBase> objects;
        objects.push_back(ModelPhrase(factory.Phrase(c.word, 0, 0, 10, font), 0));
        static_cast<CPXPhrase&>(*objects.back()).fontSize = 13;
        CPXCell cell;
        FitRequest request;
        request.rect = {0, c.width, 100, 84};
        request.page = request.rect;
        request.alignment = 1;
        request.tableCell = true;
        request.slot = &cell;
        FitTextBox(objects, request);
        for (const auto& object : objects) {
            EXPECT_GE(static_cast<const CPXPhrase&>(*object).fontSize, 10);
            if (c.overflows) {
                EXPECT_EQ(object->tags & (CPXPhraseBase::kNoBreakBefore | CPXPhraseBase::kNoBreakAfter), 0);
            }
        }
        EXPECT_EQ(cell.overflows, c.overflows);
        cell.SetRect(request.rect);
        cell.content = request.rect;
        const CHTMLParaProps props = ParaPropsOfCell(cell);
        EXPECT_EQ(props.noWrap, !c.overflows);
        EXPECT_EQ(props.breakWords, c.overflows);
    }
}

TEST(TextFitting, ASingleLineReachesItsLimitsUnlessCentred)
{
    struct Case {
        int alignment;
        bool reachesRight;
    };
    const Case cases[] = {{1, true}, {0, true}, {8, true}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        CEDOCObList sources(10);
        CEDOCPhrase* phrase = factory.Phrase(u"Short", 100, 500, 12, font);
        sources.AddTail(phrase);
        CEDOCPage page;
        HtmlStyleSheet sheet;
        Owned<CPXPhraseBase> phrases;
        LineRequest request;
        request.rect = {0, 600, 1000, 0};
        request.alignment = c.alignment;
        request.fit = true;
        BuildHtmlLine({&page, &sheet}, sources, phrases, request);
        EXPECT_EQ(request.rect.left, ToPixels(100));
        EXPECT_EQ(request.rect.right, c.reachesRight ? 600 : ToPixels(phrase->right));
    }
}

// A text that does not fit its box shrinks no further than a size that can still be read: 70 %
// of its size on the page, and not under 6 px unless the page sets it smaller. It then wraps
// and its box grows downward; its lines stay as high as their text, not printed over each other.
TEST(TextFitting, TextThatCannotFitKeepsAReadableSizeAndGrowsItsBox)
{
    struct Case {
        float points;  // the size on the page
        int smallest;  // px
    };
    const Case cases[] = {{12, 12}, {6, 6}, {3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        Owned<CPXPhraseBase> objects;
        const int size = static_cast<int>(c.points * 96 / 72 + 0.5f);
        // Words with blank runs between them: a line may break before each word.
        for (int i = 0; i < 12; ++i) {
            for (const char16_t* text : {u"word", u" "}) {
                auto phrase = ModelPhrase(factory.Phrase(text, 0, 0, c.points, font), i * 40);
                phrase->fontSize = size;
                objects.push_back(std::move(phrase));
            }
        }
        FitRequest request;
        request.rect = {0, 30, 100, 90};
        request.page = request.rect;
        request.alignment = 1;
        request.allowedLines = 1;
        FitTextBox(objects, request);
        int lowest = 1000;
        for (const auto& object : objects) {
            const auto& phrase = static_cast<const CPXPhrase&>(*object);
            EXPECT_GE(phrase.fontSize, c.smallest);
            EXPECT_LE(phrase.fontSize, size);
            lowest = std::min(lowest, object->Height());
        }
        // Twelve words do not stand on one line of 30 px: the box grew to hold every line.
        EXPECT_EQ(request.rect.top, 100);
        EXPECT_GT(request.rect.Height(), 2 * lowest);
        EXPECT_GE(lowest, c.smallest - 3);
    }
}

TEST(TextFitting, NothingToFitLeavesAnEmptyBox)
{
    Owned<CPXPhraseBase> objects;
    FitRequest request;
    request.rect = {10, 20, 30, 5};
    FitTextBox(objects, request);
    EXPECT_TRUE(request.rect.IsEmpty());
}

TEST(TextFitting, LinesAvoidObstaclesOnTheWiderSide)
{
    struct Case {
        CPXRect obstacle;
        int width;
    };
    const Case cases[] = {
        {{0, 50, 100, 80}, 150},    // covers the left end
        {{150, 300, 100, 80}, 150}, // covers the right end
        {{40, 60, 100, 80}, 140},   // inside: the wider right side
        {{0, 200, 60, 40}, 200},    // outside the band
        {{0, 300, 100, 80}, 0},     // covers it all
    };
    for (const Case& c : cases) {
        const std::vector<CPXRect> obstacles{c.obstacle};
        EXPECT_EQ(FreeLineWidth(0, 200, 95, 85, &obstacles), c.width);
    }
}

TEST(TextFitting, LinesAreAsHighAsThePageShowsTheirText)
{
    // The phrase's box reaches from its baseline up to the font's ascent (1 em here); the font's
    // own descent goes below it, whatever the measuring face's extents are.
    struct Case {
        float descent;
        int height; // px at 16 px
    };
    const Case cases[] = {{0.2f, 19}, {0.3f, 21}, {0.5f, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descent);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 2, 3, CEDOCFont::kTrueType, 0, "Liberation Serif");
        font->descent = c.descent;
        CEDOCObList sources(10);
        sources.AddTail(factory.Phrase(u"Word", 100, 500, 12, font));
        CEDOCPage page;
        HtmlStyleSheet sheet;
        Owned<CPXPhraseBase> phrases;
        LineRequest request;
        request.rect = {0, 600, 1000, 0};
        request.alignment = 1;
        BuildHtmlLine({&page, &sheet}, sources, phrases, request);
        EXPECT_EQ(request.rect.top, ToPixels(512));
        EXPECT_EQ(request.rect.bottom, ToPixels(500 - 12 * c.descent));

        Owned<CPXPhraseBase> objects;
        objects.push_back(ModelPhrase(factory.Phrase(u"Word", 0, 0, 12, font), 0));
        FitRequest fit;
        fit.rect = {0, 200, 100, 60};
        fit.page = fit.rect;
        fit.alignment = 1;
        FitTextBox(objects, fit);
        EXPECT_EQ(objects[0]->Height(), c.height);
        EXPECT_EQ(fit.rect.Height(), c.height);
    }
    // Never much lower than the face the browser draws (17 px for Liberation Serif at 16 px):
    // its glyphs would stand out of the line.
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    font->descent = 0.1f;
    Owned<CPXPhraseBase> objects;
    objects.push_back(ModelPhrase(factory.PhraseIn(u"Word", {0, 5, 40, 0}, 12, font), 0));
    FitRequest fit;
    fit.rect = {0, 200, 100, 60};
    fit.page = fit.rect;
    fit.alignment = 1;
    FitTextBox(objects, fit);
    EXPECT_EQ(objects[0]->Height(), 14);
}

// Two lines in a box lower than they are set: each line keeps the height it was set in and the
// box grows downward, so no line is drawn over another.
TEST(TextFitting, LinesTallerThanTheirBoxKeepTheirHeight)
{
    for (int bottom : {80, 99}) {
        SCOPED_TRACE(bottom);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        Owned<CPXPhraseBase> objects;
        for (const char16_t* text : {u"first", u" ", u"second"})
            objects.push_back(ModelPhrase(factory.Phrase(text, 0, 0, 12, font), 0));
        objects.front()->tags |= CPXPhraseBase::kLineBreakAfter;
        FitRequest request;
        request.rect = {0, 200, 100, bottom};
        request.page = request.rect;
        request.alignment = 1;
        request.allowedLines = 2;
        request.tableCell = true;
        FitTextBox(objects, request);
        int lowest = 1000, total = 0;
        for (const auto& object : objects)
            if (FittedText(*object) != u" ") {
                lowest = std::min(lowest, object->Height());
                total += object->Height();
            }
        EXPECT_GE(lowest, 14);
        EXPECT_EQ(request.rect.top, 100);
        EXPECT_LE(request.rect.bottom, 100 - total);
    }
}

TEST(TextFitting, TextShrinkingToFitKeepsTheEdgesItHad)
{
    // Too wide for its two lines even in the grown box: the growth is given back and the
    // shrinking fits the text where it was, not higher up either.
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    Owned<CPXPhraseBase> objects;
    for (int i = 0; i < 6; ++i) {
        objects.push_back(ModelPhrase(factory.Phrase(u"word", 0, 0, 12, font), i * 40));
        objects.push_back(ModelPhrase(factory.Phrase(u" ", 0, 0, 12, font), i * 40 + 30));
    }
    FitRequest request;
    request.rect = {0, 100, 100, 52};
    request.page = {0, 400, 200, 0};
    request.alignment = 1;
    request.allowedLines = 2;
    FitTextBox(objects, request);
    EXPECT_LT(static_cast<const CPXPhrase&>(*objects[0]).fontSize, 16);
    EXPECT_EQ(request.rect.left, 0);
    EXPECT_EQ(request.rect.right, 100);
    EXPECT_EQ(request.rect.top, 100);
    EXPECT_GE(request.rect.bottom, 52 - 5);
}

TEST(TextFitting, LinesArePlacedByTheirAlignment)
{
    // Two lines 60 and 40 px wide, 18 and 16 px high, in a box from 100 to 300 px, the first
    // indented by 10 px.
    struct Case {
        int alignment;
        CPXRect first, second;
    };
    const Case cases[] = {
        {1, {110, 170, 500, 482}, {100, 140, 482, 466}},  // left
        {4, {175, 235, 500, 482}, {180, 220, 482, 466}},  // centred in what the indent leaves
        {2, {240, 300, 500, 482}, {260, 300, 482, 466}},  // right
        {8, {110, 300, 500, 482}, {100, 140, 482, 466}},  // justified: the last line keeps its width
        {9, {110, 300, 500, 482}, {100, 140, 482, 466}},  // justify wins over left, as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        const std::vector<CPXRect> boxes = LineBoxes({60, 40}, {18, 16}, {100, 300, 510, 400}, 500, 10, c.alignment);
        auto edges = [](const CPXRect& r) { return std::array<int, 4>{r.left, r.right, r.top, r.bottom}; };
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(edges(boxes[0]), edges(c.first));
        EXPECT_EQ(edges(boxes[1]), edges(c.second));
    }
}

// A list line pushed down by the text above it may find its marker left above (or below) the
// room it was given: the marker comes into that room with its line, and keeps its size, rather
// than being cut to nothing (whose box would then throw the flow after it off the page).
TEST(TextFitting, AMarkerOutsideItsLineRoomComesIntoIt)
{
    struct Case {
        int markerTop;
        int expectedTop;
    };
    const Case cases[] = {{130, 100}, {100, 100}, {96, 96}, {60, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markerTop);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        Owned<CPXPhraseBase> objects;
        objects.push_back(ModelPhrase(factory.Phrase(u"text of the line", 0, 0, 9, font), 40));
        static_cast<CPXPhrase&>(*objects.back()).fontSize = 12;
        CPXPhrase marker;
        marker.source = factory.Phrase(u"484", 0, 0, 7, font);
        marker.fontSize = 9;
        marker.SetRect({10, 30, c.markerTop, c.markerTop - 14});
        FitRequest request;
        request.rect = {40, 400, 90, 80};
        request.page = {0, 400, 100, 80};
        request.marker = &marker;
        request.alignment = 1;
        FitTextBox(objects, request);
        EXPECT_EQ(marker.top, c.expectedTop);
        EXPECT_EQ(marker.fontSize, 9);
        EXPECT_FALSE(marker.IsEmpty());
        EXPECT_GT(marker.bottom, 70);
    }
}

// A browser sets an element's lines from its top and draws a raised mark above its line and a
// lowered one below it: the element keeps what a mark on its first line reaches above that
// line as its top padding (as high as its face is drawn, though the page shows a lower mark,
// as an asterisk), and what one on its last line reaches below it as its bottom padding, or
// the mark stands out of its box (and a page or box that hides its overflow cuts it), on one
// line or more.
TEST(TextFitting, AShiftedMarkOnAnOuterLineKeepsItsRoomInTheBox)
{
    struct Case {
        bool twoLines;
        int shift;
        bool lowMark; // the page shows the mark far lower than its face
    };
    const Case cases[] = {{false, 9, false}, {true, 9, false}, {false, 9, true}, {false, -4, false}, {true, -4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.twoLines << " " << c.shift << " " << c.lowMark);
        ModelFactory factory;
        CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
        Owned<CPXPhraseBase> objects;
        if (c.twoLines && c.shift < 0) {
            objects.push_back(ModelPhrase(factory.Phrase(u"above", 0, 0, 12, font), 0));
            objects.back()->tags |= CPXPhraseBase::kLineBreakAfter;
        }
        objects.push_back(ModelPhrase(factory.Phrase(u"Comments", 0, 0, 12, font), 0));
        const CPXPhraseBase* plain = objects.back().get();
        CEDOCPhrase* source = c.lowMark ? factory.PhraseIn(u"*", {0, 3, 5, 0}, 8, font) : factory.Phrase(u"7", 0, 0, 8, font);
        objects.push_back(ModelPhrase(source, 60));
        auto& mark = static_cast<CPXPhrase&>(*objects.back());
        mark.fontSize = 11;
        mark.baselineShift = c.shift;
        if (c.twoLines && c.shift > 0) {
            objects.back()->tags |= CPXPhraseBase::kLineBreakAfter;
            objects.push_back(ModelPhrase(factory.Phrase(u"below", 0, 0, 12, font), 0));
        }
        FitRequest request;
        request.rect = {0, 400, 100, 40};
        request.page = request.rect;
        request.alignment = 1;
        request.allowedLines = c.twoLines ? 2 : 1;
        FitTextBox(objects, request);
        if (c.shift > 0) {
            const TextMeasure face = MeasureText(u"*", CAdjustPhrase::CEDOCLOGFONT::Make(*source, 11));
            if (c.lowMark) {
                ASSERT_LT(mark.Height(), face.ascent + face.descent);
            }
            const int reach = std::max(mark.Height(), face.ascent + face.descent) + c.shift - plain->Height();
            ASSERT_GT(reach, 0);
            EXPECT_EQ(request.paddingTop, reach);
            EXPECT_EQ(request.paddingBottom, 0);
        } else {
            EXPECT_EQ(request.paddingTop, 0);
            EXPECT_EQ(request.paddingBottom, -c.shift);
        }
        EXPECT_EQ(request.rect.top, 100);
    }
}
