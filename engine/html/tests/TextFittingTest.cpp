#include "engine/html/HtmlLine.h"
#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/TextFitting.h"

#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCPage.h"

#include <gtest/gtest.h>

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

TEST(TextFitting, TextThatCannotFitSharesTheHeightEqually)
{
    ModelFactory factory;
    CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, 0, "Liberation Serif");
    Owned<CPXPhraseBase> objects;
    // Words with blank runs between them: a line may break before each word.
    for (int i = 0; i < 12; ++i) {
        objects.push_back(ModelPhrase(factory.Phrase(u"word", 0, 0, 12, font), i * 40));
        objects.push_back(ModelPhrase(factory.Phrase(u" ", 0, 0, 12, font), i * 40 + 30));
    }
    FitRequest request;
    request.rect = {0, 30, 100, 90};
    request.page = request.rect;
    request.alignment = 1;
    request.allowedLines = 1;
    FitTextBox(objects, request);
    // Every size went as low as it could; the lines then share the 10 px the box has.
    for (const auto& object : objects) {
        EXPECT_EQ(static_cast<const CPXPhrase&>(*object).fontSize, 1);
        EXPECT_LE(object->Height(), request.rect.Height());
    }
    EXPECT_LE(request.rect.Height(), 10);
    EXPECT_EQ(request.rect.top, 100);
    EXPECT_EQ(request.paddingTop, 0);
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
