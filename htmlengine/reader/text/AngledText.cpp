/*
 * Turns loose glyphs drawn at arbitrary angles into lines of text. Each usable glyph is given its
 * direction and its position along and across its baseline; sorting by direction, then across,
 * then along brings the glyphs of a line together in reading order. Gaps between neighbours then
 * decide where a space goes in and where a line is split.
 */
#include "htmlengine/reader/text/AngledText.h"

#include <algorithm>
#include <cmath>

namespace glean {

namespace {

constexpr double kAngleTolerance = 0.035;  // radians, about two degrees
constexpr double kBaselineTolerance = 0.35; // of the font size
constexpr double kSpaceGap = 0.2;           // of the font size
constexpr double kColumnGap = 4.0;          // of the font size

struct Placed {
    // Points into the caller's vector, so a Placed is good only while that vector stays unchanged.
    const AngledGlyph* glyph;
    double angle; // of the baseline
    double along; // position along the baseline
    double across; // the baseline's offset
};

// Spaces the content drew at either end say nothing; a line of nothing else is left out.
void Keep(std::vector<std::u16string>& lines, const std::u16string& line)
{
    const size_t first = line.find_first_not_of(u' ');
    if (first != std::u16string::npos)
        lines.push_back(line.substr(first, line.find_last_not_of(u' ') - first + 1));
}

} // namespace

std::vector<std::u16string> AngledTextLines(const std::vector<AngledGlyph>& glyphs)
{
    std::vector<Placed> placed;
    placed.reserve(glyphs.size());
    for (const AngledGlyph& g : glyphs) {
        const double length = std::hypot(g.dx, g.dy);
        // Written as !(length > 0) so that NaN is dropped along with zero; a NaN would break the
        // ordering the sorts rely on.
        if (g.text.empty() || !(length > 0) || !std::isfinite(g.x) || !std::isfinite(g.y))
            continue;
        const double dx = g.dx / length, dy = g.dy / length;
        // Projects the point on the unit direction and on its normal. For text running along +y, a
        // glyph at (100, 50) gets along 50 and across -100, and its neighbours on that baseline
        // share the -100.
        placed.push_back({&g, std::atan2(dy, dx), g.x * dx + g.y * dy, g.y * dx - g.x * dy});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.angle < b.angle; });

    std::vector<std::u16string> lines;
    for (size_t start = 0; start < placed.size();) {
        // One direction: neighbours within the tolerance chain together.
        size_t end = start + 1;
        // Each angle is compared with the one before, not with the first: 0, 0.03 and 0.06 form
        // one group although its ends are further apart than the tolerance.
        while (end < placed.size() && placed[end].angle - placed[end - 1].angle < kAngleTolerance)
            ++end;
        std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(start),
                         placed.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Placed& a, const Placed& b) { return a.across < b.across; });
        for (size_t first = start; first < end;) {
            size_t last = first + 1;
            // Chains in the same way by baseline offset. At size 10 the next glyph may lie up to
            // 3.5 away; sizes below 1 count as 1 so that the tolerance can't shrink to nothing.
            while (last < end && placed[last].across - placed[last - 1].across <
                                     kBaselineTolerance * std::max(placed[last].glyph->size, 1.0))
                ++last;
            std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(first),
                             placed.begin() + static_cast<std::ptrdiff_t>(last),
                             [](const Placed& a, const Placed& b) { return a.along < b.along; });
            std::u16string line;
            double reach = 0;
            for (size_t i = first; i < last; ++i) {
                const AngledGlyph& g = *placed[i].glyph;
                const double size = std::max(g.size, 1.0);
                if (!line.empty()) {
                    // At size 10 a gap over 2 adds a space, unless one is already there on either
                    // side, and a gap over 40 ends the line, as between columns.
                    const double gap = placed[i].along - reach;
                    if (gap > kColumnGap * size) {
                        Keep(lines, line);
                        line.clear();
                    } else if (gap > kSpaceGap * size && line.back() != u' ' && g.text.front() != u' ') {
                        line += u' ';
                    }
                }
                // Read before the text is added: the first glyph of a line sets `reach` afresh, so
                // nothing carries over from the column before.
                const bool starts = line.empty();
                line += g.text;
                const double end = placed[i].along + g.advance;
                // Keeps the furthest end so far, so a narrow glyph drawn over a wide one does not
                // pull it back and open a false gap.
                reach = starts ? end : std::max(reach, end);
            }
            Keep(lines, line);
            first = last;
        }
        start = end;
    }
    return lines;
}

} // namespace glean
