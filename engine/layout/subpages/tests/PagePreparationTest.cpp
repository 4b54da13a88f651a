/*
 * Runs the steps that prepare a page's objects before it is cut: turning runs of rule characters
 * into lines, marking clusters of small pictures, marking crossed rules, and trimming overlapping
 * boxes apart. Each test builds objects with the factory, calls one method of a fresh zones object
 * and compares the marks or boxes it leaves behind. Boxes are given as left, top, right, bottom,
 * with y growing upwards. The steps are tested apart from each other, so no result here depends on
 * an earlier step.
 */
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCPage.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using layout_test::ModelFactory;

// Prints the rules in list order, so the order in which they are made is part of what a test
// expects. A rule that is neither horizontal nor vertical shows as "?". The stream position is 0
// until something is written, which keeps a space from leading the text.
std::string Rules(const CEDOCObList& rules)
{
    std::ostringstream out;
    for (ListPosition p = rules.GetHeadPosition(); p;) {
        const auto* r = static_cast<const CEDOCPath*>(rules.GetNextValue(p));
        out << (out.tellp() > 0 ? " " : "") << (r->IsHorizontalLine() ? 'H' : r->IsVerticalLine() ? 'V' : '?') << '('
            << r->x1 << ',' << r->y1 << ' ' << r->x2 << ',' << r->y2 << " m" << r->mark << ')';
    }
    return out.str();
}

TEST(MakeRulesFromText, RunsOfRuleCharactersBecomeLines)
{
    struct Case {
        const char* name;
        std::function<void(ModelFactory&, CEDOCObList&)> build;
        const char* rules;
    };
    // 10-point phrases, 5 points a character.
    auto add = [](ModelFactory& f, CEDOCObList& l, const std::u16string& text, float left, float bottom) {
        l.AddTail(f.Phrase(text, left, bottom));
    };
    // A rule runs through the middle of its characters. In the first case the plus signs and ten
    // hyphens cover 100 to 160, and the rule lies at 200 + 10 / 2 = 205. The left vertical lies at
    // 100 + 5 / 2 = 102.5 and goes from the top of the upper plus, 210, to the bottom of the lower
    // bar, 176. Hyphen runs 15 points apart (125 to 140) stay two rules, while runs 5 points apart
    // (125 to 130) join into one.
    const Case cases[] = {
        {"a table of plus signs, hyphens and bars",
         [&](ModelFactory& f, CEDOCObList& l) {
             for (float y : {200.0f, 164.0f}) {
                 add(f, l, u"+", 100, y);
                 add(f, l, u"----------", 105, y);
                 add(f, l, u"+", 155, y);
             }
             for (float y : {188.0f, 176.0f}) {
                 add(f, l, u"|", 100, y);
                 add(f, l, u"|", 155, y);
             }
         },
         "H(100,205 160,205 m3) H(100,169 160,169 m3) V(102.5,210 102.5,176 m3) V(157.5,210 157.5,176 m3)"},
        {"a pair of hyphens in running text",
         [&](ModelFactory& f, CEDOCObList& l) {
             add(f, l, u"word", 100, 100);
             add(f, l, u"--", 125, 100);
         },
         ""},
        {"two hyphen runs far apart on one line",
         [&](ModelFactory& f, CEDOCObList& l) {
             add(f, l, u"-----", 100, 100);
             add(f, l, u"-----", 140, 100);
         },
         "H(100,105 125,105 m3) H(140,105 165,105 m3)"},
        {"two hyphen runs close together",
         [&](ModelFactory& f, CEDOCObList& l) {
             add(f, l, u"-----", 100, 100);
             add(f, l, u"-------", 130, 100);
         },
         "H(100,105 165,105 m3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCObList phrases(10), rules(10);
        c.build(f, phrases);
        BWSZones zones;
        zones.MakeRulesFromText(phrases, rules);
        EXPECT_EQ(Rules(rules), c.rules);
        // The rules made by the call belong to the caller; the phrases stay with the factory.
        while (!rules.IsEmpty())
            delete rules.RemoveHead();
    }
}

TEST(MarkDrawingClusters, TouchingSmallPicturesFormADrawing)
{
    struct Case {
        const char* name;
        std::vector<CEDOCRect> images;
        // The expected marks, in the order of the images.
        std::vector<int> marks;
    };
    // The heights in the names are those of the pair: two tiles of 15 make 30 and are marked, two
    // of 10 make 20 and are not. A gap of 115.5 - 115 = 0.5 still counts as touching. In the last
    // case the boxes meet at y = 100, yet the large picture keeps the pair from being a drawing.
    const Case cases[] = {
        {"a single small image", {CEDOCRect(100, 140, 150, 100)}, {0}},
        {"two touching tiles 30 high", {CEDOCRect(100, 130, 150, 115), CEDOCRect(100, 115, 150, 100)}, {11, 11}},
        {"two tiles within a point of each other",
         {CEDOCRect(100, 130, 150, 115.5f), CEDOCRect(100, 115, 150, 100)},
         {11, 11}},
        {"two touching tiles 20 high", {CEDOCRect(100, 120, 150, 110), CEDOCRect(100, 110, 150, 100)}, {0, 0}},
        {"two tiles far apart", {CEDOCRect(100, 130, 150, 115), CEDOCRect(300, 115, 350, 100)}, {0, 0}},
        {"a large picture beside a tile", {CEDOCRect(0, 700, 600, 100), CEDOCRect(100, 100, 150, 60)}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCPage page;
        page.pageRect = CEDOCRect(0, 792, 612, 0);
        CEDOCObList images(10);
        for (const CEDOCRect& box : c.images)
            images.AddTail(f.Image(box));
        BWSZones().MarkDrawingClusters(images, page);
        size_t i = 0;
        // GetNextValue moves p inside the body, and i is stepped after it, so both stay on the
        // same image.
        for (ListPosition p = images.GetHeadPosition(); p; ++i)
            EXPECT_EQ(static_cast<CEDOCConstruct*>(images.GetNextValue(p))->mark, c.marks[i]);
    }
}

TEST(MarkCrossedRules, HorizontalRulesCrossedByTheirColour)
{
    struct Case {
        const char* name;
        uint32_t verticalColour;
        float verticalX;
        // The mark expected on the horizontal rule: 5 when crossed, 0 when not.
        int mark;
        bool backwards = false;  // both rules drawn against the usual direction
        float verticalBottom = 100;
    };
    // The horizontal rule runs from x = 100 to 200 at y = 150. A vertical at 200 still crosses it,
    // one at 210 does not. A vertical may stop up to half a point above: a bottom of 150.5 counts
    // and 150.6 does not. The direction of drawing must make no difference.
    const Case cases[] = {
        {"crossed in the middle", 0, 150, 5},
        {"crossed at its end", 0, 200, 5},
        {"crossed by another colour", 0xFF, 150, 0},
        {"vertical rule beyond its end", 0, 210, 0},
        {"both drawn backwards, crossed", 0, 150, 5, true},
        {"both drawn backwards, beyond its end", 0, 210, 0, true},
        {"vertical rule ending at its band", 0, 150, 5, false, 150.5f},
        {"vertical rule ending above its band", 0, 150, 0, false, 150.6f},
        {"drawn backwards, ending above its band", 0, 150, 0, true, 150.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCObList paths(10);
        CEDOCPath* h = c.backwards ? f.Rule(200, 150, 100, 150) : f.Rule(100, 150, 200, 150);
        CEDOCPath* v = c.backwards ? f.Rule(c.verticalX, c.verticalBottom, c.verticalX, 200)
                                   : f.Rule(c.verticalX, 200, c.verticalX, c.verticalBottom);
        v->strokeColor = c.verticalColour;
        // Starts with a mark other than 0, so the check below shows that the call clears the
        // vertical rule's mark in crossed and uncrossed cases alike.
        v->mark = 3;
        paths.AddTail(h), paths.AddTail(v);
        BWSZones().MarkCrossedRules(paths);
        EXPECT_EQ(h->mark, c.mark);
        EXPECT_EQ(v->mark, 0);
    }
}

std::string BoxText(const CEDOCRect& r)
{
    std::ostringstream out;
    out << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
    return out.str();
}

TEST(ResolveObjectOverlaps, OverlapsAreTrimmedApart)
{
    struct Case {
        const char* name;
        bool firstIsPhrase;
        CEDOCRect first;
        CEDOCRect second;  // always a picture
        const char* firstAfter;
        const char* secondAfter;
    };
    // A phrase keeps its box and the picture gives way: its right edge goes from 102 to 100. Two
    // pictures overlapping from 146 to 150 meet halfway at 148. Nothing is trimmed when the
    // overlap is too large a share, as 5 of a picture's 9 points, or when it is square, 10 by 10,
    // and so favours neither direction.
    const Case cases[] = {
        {"picture overlapping a phrase by a sliver on its left", true, CEDOCRect(100, 110, 150, 100),
         CEDOCRect(60, 130, 102, 90), "100,110,150,100", "60,130,100,90"},
        {"two pictures side by side share the overlap", false, CEDOCRect(100, 200, 150, 100),
         CEDOCRect(146, 200, 200, 100), "100,200,148,100", "148,200,200,100"},
        {"picture reaching into a phrase from above", true, CEDOCRect(100, 110, 150, 100),
         CEDOCRect(90, 140, 160, 108), "100,110,150,100", "90,140,160,110"},
        {"two pictures one above the other are left", false, CEDOCRect(100, 200, 150, 100),
         CEDOCRect(90, 240, 160, 196), "100,200,150,100", "90,240,160,196"},
        {"a share larger than half the picture", true, CEDOCRect(100, 110, 150, 100),
         CEDOCRect(96, 130, 105, 90), "100,110,150,100", "96,130,105,90"},
        {"as wide as tall", true, CEDOCRect(100, 110, 150, 100), CEDOCRect(60, 130, 110, 100), "100,110,150,100",
         "60,130,110,100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCObList objects(10), rules(10);
        // Both branches are cast to the shared base because a conditional expression needs one
        // type.
        CEDOCConstruct* a = c.firstIsPhrase ? static_cast<CEDOCConstruct*>(f.PhraseIn(u"text", c.first))
                                            : static_cast<CEDOCConstruct*>(f.Image(c.first));
        CEDOCConstruct* b = f.Image(c.second);
        objects.AddTail(a), objects.AddTail(b);
        BWSZones().ResolveObjectOverlaps(objects, rules);
        EXPECT_EQ(BoxText(*a), c.firstAfter);
        EXPECT_EQ(BoxText(*b), c.secondAfter);
    }
}

TEST(ResolveObjectOverlaps, FormFieldsShrinkToTheirBox)
{
    ModelFactory f;
    CEDOCObList objects(10), rules(10);
    // The field reaches 2 points past the box of rules on all four sides. It ends half a point
    // inside them, for example 100 + 0.5 on the left and 120 - 0.5 at the top.
    CEDOCFormField* field = f.FormField(1, CEDOCRect(98, 122, 202, 98));
    objects.AddTail(field);
    rules.AddTail(f.Rule(100, 120, 100, 100));
    rules.AddTail(f.Rule(200, 120, 200, 100));
    rules.AddTail(f.Rule(100, 120, 200, 120));
    rules.AddTail(f.Rule(100, 100, 200, 100));
    // A rule through the middle of the field changes nothing.
    rules.AddTail(f.Rule(150, 120, 150, 100));
    BWSZones().ResolveObjectOverlaps(objects, rules);
    EXPECT_EQ(BoxText(*field), "100.5,119.5,199.5,100.5");
}

} // namespace
