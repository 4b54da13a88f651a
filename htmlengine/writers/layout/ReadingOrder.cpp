#include "htmlengine/writers/layout/ReadingOrder.h"

#include <algorithm>
#include <map>
#include <vector>

namespace glean {

namespace {

// Pages with more units than this keep the chain's row order: the cuts cost a sort per region.
constexpr std::size_t kMaxUnits = 2000;
// A column must be at least this many font sizes wide: list markers and line numbers beside
// their lines are no column of their own.
constexpr double kMinColumnEms = 4.0;
// The gutter between two columns is at least this many font sizes wide.
constexpr double kMinGutterEms = 0.5;

// What is read as one piece: a block, or all blocks of one table band in their row order. A
// picture between column sections takes part in the cuts but writes nothing.
struct Unit {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double size = 0;     // font size of its first block; 0 for a picture
    std::size_t first = 0; // chain position of its first block
    bool boxed = false;
    std::vector<CTextItem*> blocks;
};

bool VisibleText(const CTextItem& b) { return b.live == 1 && b.isPicture == 0; }

void Widen(Unit& u, const CTextItem& b)
{
    const float x0 = std::min(b.left, b.textRight), x1 = std::max(b.left, b.textRight);
    const float y0 = std::min(b.top, b.bottom), y1 = std::max(b.top, b.bottom);
    if (!u.boxed) {
        u.x0 = x0, u.y0 = y0, u.x1 = x1, u.y1 = y1;
        u.boxed = true;
    } else {
        u.x0 = std::min(u.x0, x0), u.y0 = std::min(u.y0, y0);
        u.x1 = std::max(u.x1, x1), u.y1 = std::max(u.y1, y1);
    }
}

struct Cut {
    double gap = -1; // none while negative
    std::size_t at = 0; // the parts are sorted[0, at) and sorted[at, end)
    bool vertical = false;
};

double MedianSize(const std::vector<Unit>& units, const std::vector<std::size_t>& region)
{
    std::vector<double> sizes;
    for (std::size_t i : region)
        if (units[i].size > 0) sizes.push_back(units[i].size);
    if (sizes.empty()) return 10.0;
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    return sizes[sizes.size() / 2];
}

// The widest gap of the region's projection on one axis: after sorting by the start edge, a
// gap opens where a unit starts beyond every earlier unit's end. Vertical gaps count only
// between parts wide enough to be columns.
Cut WidestGap(const std::vector<Unit>& units, std::vector<std::size_t>& sorted, bool vertical, double em)
{
    const auto lo = [&](std::size_t i) { return vertical ? units[i].x0 : units[i].y0; };
    const auto hi = [&](std::size_t i) { return vertical ? units[i].x1 : units[i].y1; };
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return lo(a) < lo(b); });
    // The far end of the right part from each position on.
    std::vector<float> tailEnd(sorted.size());
    float end = -1e30f;
    for (std::size_t k = sorted.size(); k-- > 0;) tailEnd[k] = end = std::max(end, hi(sorted[k]));
    Cut best;
    best.vertical = vertical;
    const float start = lo(sorted.front());
    float reach = hi(sorted.front());
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        const float next = lo(sorted[k]);
        if (next > reach) {
            const double gap = next - reach;
            const bool columns = !vertical || (gap >= kMinGutterEms * em && reach - start >= kMinColumnEms * em &&
                                               tailEnd[k] - next >= kMinColumnEms * em);
            if (columns && gap > best.gap) best.gap = gap, best.at = k;
        }
        reach = std::max(reach, hi(sorted[k]));
    }
    return best;
}

} // namespace

CTextItem* OrderBlocksForReading(CTextPage& page)
{
    std::vector<CTextItem*> chain;
    for (CTextItem* b = page.secondChain; b; b = b->next) chain.push_back(b);

    std::vector<Unit> units;
    std::map<int32_t, std::size_t> tableBands;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        CTextItem* b = chain[k];
        if (!VisibleText(*b)) continue;
        std::size_t u = units.size();
        if (!b->fullRow && !b->proseColumn) {
            const auto [at, added] = tableBands.emplace(b->bandNumber, units.size());
            u = at->second;
            if (added) units.emplace_back();
        } else {
            units.emplace_back();
        }
        Unit& unit = units[u];
        if (unit.blocks.empty()) unit.first = k, unit.size = std::max(b->avgFontSize, 0.1);
        Widen(unit, *b);
        unit.blocks.push_back(b);
    }
    if (units.size() < 2 || units.size() > kMaxUnits) return page.secondChain;
    // A picture behind text (a scanned page, a background) separates nothing.
    const std::size_t textUnits = units.size();
    for (std::size_t k = 0; k < chain.size(); ++k) {
        const CTextItem& b = *chain[k];
        if (b.live != 1 || !b.isPicture) continue;
        Unit picture;
        Widen(picture, b);
        picture.first = k;
        bool behindText = false;
        for (std::size_t i = 0; i < textUnits && !behindText; ++i)
            for (const CTextItem* t : units[i].blocks) {
                const float cx = (t->left + t->textRight) / 2, cy = (t->top + t->bottom) / 2;
                if (cx > picture.x0 && cx < picture.x1 && cy > picture.y0 && cy < picture.y1) {
                    behindText = true;
                    break;
                }
            }
        if (!behindText) units.push_back(std::move(picture));
    }

    // Cut the page at the widest gap, across or down, and read the parts in turn: top before
    // bottom, left before right. A region without a gap keeps the chain's order.
    std::vector<CTextItem*> ordered;
    std::vector<std::vector<std::size_t>> regions(1);
    for (std::size_t i = 0; i < units.size(); ++i) regions[0].push_back(i);
    while (!regions.empty()) {
        std::vector<std::size_t> region = std::move(regions.back());
        regions.pop_back();
        Cut cut;
        if (region.size() > 1) {
            const double em = MedianSize(units, region);
            std::vector<std::size_t> across = region, down = region;
            const Cut h = WidestGap(units, across, false, em);
            const Cut v = WidestGap(units, down, true, em);
            if (v.gap >= 0 && v.gap >= h.gap) {
                cut = v;
                region = std::move(down);
            } else if (h.gap >= 0) {
                cut = h;
                region = std::move(across);
            }
        }
        if (cut.gap < 0) {
            std::sort(region.begin(), region.end(),
                      [&](std::size_t a, std::size_t b) { return units[a].first < units[b].first; });
            for (std::size_t i : region) ordered.insert(ordered.end(), units[i].blocks.begin(), units[i].blocks.end());
            continue;
        }
        const auto at = region.begin() + static_cast<std::ptrdiff_t>(cut.at);
        regions.emplace_back(at, region.end());
        regions.emplace_back(region.begin(), at);
    }

    std::vector<CTextItem*> relinked;
    for (CTextItem* b : chain)
        if (b->live == 1 && b->isPicture) relinked.push_back(b);
    relinked.insert(relinked.end(), ordered.begin(), ordered.end());
    for (CTextItem* b : chain)
        if (b->live != 1) relinked.push_back(b);
    CTextItem* previous = nullptr;
    for (CTextItem* b : relinked) {
        b->prevLinked = previous;
        if (previous) previous->next = b;
        previous = b;
    }
    previous->next = nullptr;
    page.secondChain = relinked.front();
    return page.secondChain;
}

} // namespace glean
