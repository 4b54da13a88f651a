#pragma once
// Text set at an angle gets no text item: only the page picture shows it. Its glyphs are kept
// here so that a plain-text reading of the page can still give it, put together into lines
// along their own baselines. Nothing throws except allocation failure.
#include <string>
#include <vector>

namespace glean {

// One glyph's characters at its origin, in page points with y downward; (dx, dy) is the unit
// direction of its baseline, `advance` the distance to the next glyph's origin and `size` the
// font's size on the page.
struct AngledGlyph {
    std::u16string text;
    double x = 0, y = 0;
    double dx = 1, dy = 0;
    double advance = 0;
    double size = 0;
};

// The glyphs as lines of text: glyphs of one direction and one baseline in order along it, a
// space where a gap is wider than a fifth of the size, and a new line where a gap is so wide
// that it parts two columns. Lines come in order of direction, then baseline, then position.
std::vector<std::u16string> AngledTextLines(const std::vector<AngledGlyph>& glyphs);

} // namespace glean
