/*
 * Checks how rules along a form field's edges turn into the borders of that field. Each case
 * builds a fresh sheet with one field, runs RulesToFieldBorders once, and compares both results:
 * the paths still in the list and the field's box with its four borders. The second test calls the
 * single-rule functions directly, to pin that a question or a refusal leaves the boxes unchanged.
 */
#include "engine/layout/graphics/FieldBorders.h"
#include "engine/layout/graphics/tests/PathSheet.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using graphics_test::PathSheet;

// Colours are in hex, widths and styles in decimal, so a black 1-point border reads 0/1/0. The
// left side comes first, as the cases with a rule on the left edge alone show.
std::string FieldText(const CEDOCFormField* f)
{
    std::ostringstream out;
    out << '(' << f->left << ',' << f->top << ',' << f->right << ',' << f->bottom << ')';
    for (const CEDOCBorder& b : f->borders)
        out << ' ' << std::hex << b.color << std::dec << '/' << b.width << '/' << b.style;
    return out.str();
}

// A field of 100 x 20 at (100, 120) - (200, 100).
struct BorderCase {
    const char* name;
    std::function<void(PathSheet&, CEDOCFormField*)> build;
    const char* paths;  // what is left of the rules
    const char* field;
};

constexpr const char* kUntouched = "(100,120,200,100) 80000000/0/0 80000000/0/0 80000000/0/0 80000000/0/0";

// Each rule is 1 wide, so the one at x = 99.5 covers 99 to 100: its inner side lies on the field's
// edge and its outer side becomes the new left, 99.
void Frame(PathSheet& s)
{
    // 1-point rules just outside each edge, ending 1 point beyond each corner.
    s.Add(s.f.Rule(99.5f, 121.5f, 99.5f, 98.5f));
    s.Add(s.f.Rule(98.5f, 120.5f, 201.5f, 120.5f));
    s.Add(s.f.Rule(200.5f, 121.5f, 200.5f, 98.5f));
    s.Add(s.f.Rule(98.5f, 99.5f, 201.5f, 99.5f));
}

TEST(RulesToFieldBorders, FramesBecomeBorders)
{
    const BorderCase cases[] = {
        {"four rules around the field", [](PathSheet& s, CEDOCFormField*) { Frame(s); }, "",
         "(99,121,201,99) 0/1/0 0/1/0 0/1/0 0/1/0"},
        {"bottom rule continues into a table",
         [](PathSheet& s, CEDOCFormField*) {
             s.Add(s.f.Rule(99.5f, 121.5f, 99.5f, 98.5f));
             s.Add(s.f.Rule(98.5f, 120.5f, 201.5f, 120.5f));
             s.Add(s.f.Rule(200.5f, 121.5f, 200.5f, 98.5f));
             // Ends 100 points beyond the field's right edge, at an upright rule. One side that
             // runs on is enough for all four rules to stay.
             s.Add(s.f.Rule(98.5f, 99.5f, 300, 99.5f));
             s.Add(s.f.Rule(300, 121.5f, 300, 80));
         },
         // The side rules touch the table rule, and the top rule touches them in turn.
         "R(99.5,121.5 99.5,98.5 1) R(98.5,120.5 201.5,120.5 1) R(200.5,121.5 200.5,98.5 1) R(98.5,99.5 300,99.5 1) "
         "R(300,121.5 300,80 1)",
         kUntouched},
        {"rule 2 points left of the edge", [](PathSheet& s, CEDOCFormField*) { s.Add(s.f.Rule(97.5f, 120, 97.5f, 100)); },
         "R(97.5,120 97.5,100 1)", kUntouched},
        {"rule 1 point inside the left edge",
         [](PathSheet& s, CEDOCFormField*) { s.Add(s.f.Rule(101, 120, 101, 100)); }, "",
         "(100.5,120,200,100) 0/1/0 80000000/0/0 80000000/0/0 80000000/0/0"},
        {"grey then black on one side takes black",
         [](PathSheet& s, CEDOCFormField*) {
             // Both rules leave the list, and black wins in either order.
             s.Add(s.f.Rule(99.5f, 120, 99.5f, 100))->strokeColor = 0x808080;
             s.Add(s.f.Rule(99.5f, 120, 99.5f, 100));
         },
         "", "(99,120,200,100) 0/1/0 80000000/0/0 80000000/0/0 80000000/0/0"},
        {"black then grey keeps black",
         [](PathSheet& s, CEDOCFormField*) {
             s.Add(s.f.Rule(99.5f, 120, 99.5f, 100));
             s.Add(s.f.Rule(99.5f, 120, 99.5f, 100))->strokeColor = 0x808080;
         },
         "", "(99,120,200,100) 0/1/0 80000000/0/0 80000000/0/0 80000000/0/0"},
        {"no rules around the field", [](PathSheet& s, CEDOCFormField*) { s.Add(s.f.Rule(0, 10, 50, 10)); },
         "R(0,10 50,10 1)", kUntouched},
        {"rule inside a field with a background is consumed",
         [](PathSheet& s, CEDOCFormField* f) {
             // Without a background the same rule moves the left edge to 100.5, half its width
             // short of 101; with one, the field keeps its box and borders.
             f->backgroundColor = 0xFFFFFF;
             s.Add(s.f.Rule(101, 120, 101, 100));
         },
         "", kUntouched},
    };
    for (const BorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        PathSheet s;
        CEDOCFormField* field = s.f.FormField(CEDOCFormField::kTextField, CEDOCRect(100, 120, 200, 100));
        c.build(s, field);
        CEDOCObList fields;
        fields.AddTail(field);
        RulesToFieldBorders(s.page.paths, fields);
        // The factory still owns the field, so the list gives it up before going out of scope.
        fields.RemoveAll();
        EXPECT_EQ(s.Text(), c.paths);
        EXPECT_EQ(FieldText(field), c.field);
    }
}

TEST(IsFieldEdgeRule, TurnsBackToWhereItBegan)
{
    PathSheet s;
    CEDOCFormField* field = s.f.FormField(CEDOCFormField::kTextField, CEDOCRect(100, 120, 200, 100));
    CEDOCPath* bottom = s.f.Rule(98.5f, 99.5f, 201.5f, 99.5f);
    CEDOCPath* far = s.f.Rule(0, 10, 50, 10);
    EXPECT_TRUE(IsFieldEdgeRule(field, bottom));
    EXPECT_FALSE(IsFieldEdgeRule(field, far));
    // A yes changes nothing on the field; taking the rule is a separate call.
    EXPECT_TRUE(field->IsEqual(CEDOCRect(100, 120, 200, 100)));
    EXPECT_TRUE(bottom->IsEqual(CEDOCRect(98.5f, 100, 201.5f, 99)));
    EXPECT_FALSE(TakeRuleAsFieldBorder(field, far));
    EXPECT_TRUE(far->IsEqual(CEDOCRect(0, 10.5f, 50, 9.5f)));
}

} // namespace
