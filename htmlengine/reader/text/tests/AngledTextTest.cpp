// Glyphs set at an angle put together into lines: by direction, baseline and position along it.
#include "htmlengine/reader/text/AngledText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace glean;

namespace {

// A word of one-unit glyphs at (x, y) along `degrees` (y downward, so positive turns clockwise),
// `advance` apart, size 10.
std::vector<AngledGlyph> Word(const std::u16string& text, double x, double y, double degrees, double advance = 6)
{
    // The constant is 180 / pi, so r is in radians and (dx, dy) has length one. At 90 degrees it
    // is about (0, 1), and the word runs down the page.
    const double r = degrees / 57.29577951307855, dx = std::cos(r), dy = std::sin(r);
    std::vector<AngledGlyph> glyphs;
    // Glyph i lies i advances along the direction: at -26.6 degrees the b of "ab" from (0, 0)
    // comes to about (5.4, -2.7), up and to the right.
    for (size_t i = 0; i < text.size(); ++i)
        glyphs.push_back({text.substr(i, 1), x + dx * advance * double(i), y + dy * advance * double(i), dx, dy,
                          advance, 10});
    return glyphs;
}

// Keeps the order of its parts, which stands for the drawing order, so a case can hand over "cd"
// before the "ab" that is read first.
std::vector<AngledGlyph> Join(std::initializer_list<std::vector<AngledGlyph>> parts)
{
    std::vector<AngledGlyph> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(AngledText, LinesAlongTheirBaselines)
{
    struct Case {
        const char* name;
        std::vector<AngledGlyph> glyphs;
        std::vector<std::u16string> lines;
    };
    // Along -26.6 degrees, the offset (10 sin r, 20 cos r) puts "low" about 18 units below the
    // baseline of "up" and starts it 4 units further back.
    const double r = 26.6 / 57.29577951307855;
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a gap of a fifth of the size is a space", Join({Word(u"ab", 0, 0, -26.6), Word(u"cd", 15, -7.5, -26.6)}),
         {u"ab cd"}},
        {"drawn backwards, read forwards", Join({Word(u"cd", 100, 0, 90), Word(u"ab", 100, -12, 90)}), {u"abcd"}},
        {"two baselines, upper first", Join({Word(u"low", 10 * std::sin(r), 20 * std::cos(r), -26.6),
                                             Word(u"up", 0, 0, -26.6)}),
         {u"up", u"low"}},
        {"a wide gap parts two columns", Join({Word(u"left", 0, 0, 45), Word(u"right", 80, 80, 45)}),
         {u"left", u"right"}},
        {"two directions stay apart", Join({Word(u"down", 50, 50, 90), Word(u"up", 60, 50, -90)}),
         {u"up", u"down"}},
        {"no direction is dropped", {{u"x", 0, 0, 0, 0, 5, 10}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AngledTextLines(c.glyphs), c.lines);
    }
}
