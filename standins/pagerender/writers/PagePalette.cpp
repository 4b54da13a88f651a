/*
 * Builds a palette from a page's pixels and maps colours to its entries. The constructor collects
 * distinct colours in `exact_`; when a 257th turns up it drops them and lets MedianCut read the
 * raster again from the start. MedianCut counts pixels in 15-bit bins, splits the used bins into
 * at most 256 boxes, averages each box into a colour and fills `binIndex_`. IndexOf tells the two
 * modes apart by whether `binIndex_` is empty, so only MedianCut may fill it.
 */
#include "standins/pagerender/writers/PagePalette.h"

#include <algorithm>
#include <array>

namespace pagerender {

namespace {

constexpr int kBins = 1 << 15;

// Keeps the top five bits of each component, red highest: 0xFF8040 gives 31, 16 and 8, which is
// bin 31 * 1024 + 16 * 32 + 8 = 32264.
int BinOf(uint32_t rgb)
{
    return int((rgb >> 9) & 0x7C00) | int((rgb >> 6) & 0x03E0) | int((rgb >> 3) & 0x001F);
}

const uint8_t* RowOf(const RgbRaster& raster, int y)
{
    return raster.data + static_cast<std::ptrdiff_t>(y) * raster.stride;
}

// A box of bins: per component (0 red, 1 green, 2 blue) the lowest and highest 5-bit value.
struct Box {
    std::array<int, 3> low{};
    std::array<int, 3> high{};
    uint64_t population = 0;
};

// The inverse of BinOf for one component: bin 32264 with c = 1 is shifted by 5 and masked to 16.
int Component(int bin, int c)
{
    return (bin >> (10 - 5 * c)) & 31;
}

} // namespace

PagePalette::PagePalette(const RgbRaster& raster)
{
    // PixelAt answers 24-bit values, so this start value equals no pixel and the first one is
    // always looked up. After that, runs of one colour skip the hash lookup.
    uint32_t last = 0xFFFFFFFF;
    for (int y = 0; y < raster.height; ++y) {
        const uint8_t* row = RowOf(raster, y);
        for (int x = 0; x < raster.width; ++x) {
            const uint32_t rgb = PixelAt(raster, row, x);
            if (rgb == last) continue;
            last = rgb;
            if (exact_.count(rgb)) continue;
            // Reached only with a colour not yet in the map, so exactly 256 colours still stay
            // exact.
            if (exact_.size() == 256) {
                exact_.clear();
                MedianCut(raster);
                return;
            }
            // The index is the colour's position in `colours_`, so the two must grow together; it
            // is at most 255 here and fits the byte.
            exact_.emplace(rgb, static_cast<uint8_t>(colours_.size()));
            colours_.push_back(rgb);
        }
    }
}

// A colour that the page did not contain may answer 0, in exact mode because it is not found, in
// bin mode because unused bins keep their initial 0.
uint8_t PagePalette::IndexOf(uint32_t rgb) const
{
    if (binIndex_.empty()) {
        auto found = exact_.find(rgb & 0xFFFFFF);
        return found == exact_.end() ? 0 : found->second;
    }
    return binIndex_[static_cast<std::size_t>(BinOf(rgb))];
}

void PagePalette::MedianCut(const RgbRaster& raster)
{
    std::vector<uint64_t> counts(kBins, 0);
    std::vector<std::array<uint64_t, 3>> sums(kBins, {0, 0, 0});
    for (int y = 0; y < raster.height; ++y) {
        const uint8_t* row = RowOf(raster, y);
        for (int x = 0; x < raster.width; ++x) {
            const uint32_t rgb = PixelAt(raster, row, x);
            const int bin = BinOf(rgb);
            ++counts[std::size_t(bin)];
            // The sums keep all eight bits of each component, so box and bin averages are finer
            // than the 5-bit bins.
            sums[std::size_t(bin)][0] += rgb >> 16;
            sums[std::size_t(bin)][1] += (rgb >> 8) & 0xFF;
            sums[std::size_t(bin)][2] += rgb & 0xFF;
        }
    }
    std::vector<int> used;
    for (int bin = 0; bin < kBins; ++bin)
        if (counts[std::size_t(bin)]) used.push_back(bin);

    // Boxes own contiguous runs of `used`, kept sorted along the axis a box was last cut on.
    struct Span {
        Box box;
        std::size_t begin, end;
    };
    // Recomputes a span's bounds and pixel count from its bins. The bounds start inverted, so the
    // first bin sets both.
    auto fit = [&](Span& span) {
        span.box.low = {31, 31, 31};
        span.box.high = {0, 0, 0};
        span.box.population = 0;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            for (int c = 0; c < 3; ++c) {
                span.box.low[std::size_t(c)] = std::min(span.box.low[std::size_t(c)], Component(used[i], c));
                span.box.high[std::size_t(c)] = std::max(span.box.high[std::size_t(c)], Component(used[i], c));
            }
            span.box.population += counts[std::size_t(used[i])];
        }
    };
    std::vector<Span> spans{{Box{}, 0, used.size()}};
    fit(spans[0]);
    while (spans.size() < 256) {
        // The most populous box that still holds two bins.
        Span* widest = nullptr;
        for (Span& span : spans)
            if (span.end - span.begin > 1 && (!widest || span.box.population > widest->box.population)) widest = &span;
        // Every box is down to one bin. A page with 300 colours that fall into 40 bins ends here
        // with 40 entries.
        if (!widest) break;
        // Cuts along the component with the widest range; on a tie the earlier one wins, red
        // before green before blue.
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (widest->box.high[std::size_t(c)] - widest->box.low[std::size_t(c)] >
                widest->box.high[std::size_t(axis)] - widest->box.low[std::size_t(axis)])
                axis = c;
        // Sorts only this box's part of `used`, so the ranges of the other spans stay valid.
        std::sort(used.begin() + std::ptrdiff_t(widest->begin), used.begin() + std::ptrdiff_t(widest->end),
                  [&](int a, int b) { return Component(a, axis) < Component(b, axis); });
        // Cuts where about half of the pixels, not of the bins, lie below. Bins with 3, 3 and 6
        // pixels have half = 6 and split into {3, 3} and {6}. The loop stops before the last bin,
        // so the upper part is never empty.
        uint64_t half = widest->box.population / 2, seen = 0;
        std::size_t cut = widest->begin;
        while (cut < widest->end - 1 && seen + counts[std::size_t(used[cut])] <= half) seen += counts[std::size_t(used[cut++])];
        // A first bin holding more than half is taken alone, so the lower part is not empty
        // either: 10, 1, 1 splits into {10} and {1, 1}.
        if (cut == widest->begin) ++cut;
        Span upper{Box{}, cut, widest->end};
        // `widest` points into `spans`, so it must be shortened and refitted before push_back,
        // which may move the elements.
        widest->end = cut;
        fit(*widest);
        fit(upper);
        spans.push_back(upper);
    }

    colours_.clear();
    binIndex_.assign(kBins, 0);
    for (const Span& span : spans) {
        std::array<uint64_t, 3> total{0, 0, 0};
        uint64_t n = 0;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            for (std::size_t c = 0; c < 3; ++c) total[c] += sums[std::size_t(used[i])][c];
            n += counts[std::size_t(used[i])];
        }
        uint32_t colour = 0;
        // Adding n / 2 rounds to nearest: a total of 10 over 4 pixels gives 3.
        for (std::size_t c = 0; c < 3; ++c) colour = colour << 8 | uint32_t(n ? (total[c] + n / 2) / n : 0);
        colours_.push_back(colour);
    }
    // Each bin goes to the entry nearest its own mean, which is not always its box's.
    for (int bin : used) {
        const uint64_t n = counts[std::size_t(bin)];
        int mean[3];
        // Bins in `used` hold at least one pixel, so n is not zero.
        for (std::size_t c = 0; c < 3; ++c) mean[c] = int((sums[std::size_t(bin)][c] + n / 2) / n);
        int best = 0;
        long bestDistance = -1;
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            const int dr = mean[0] - int(colours_[i] >> 16), dg = mean[1] - int((colours_[i] >> 8) & 0xFF),
                      db = mean[2] - int(colours_[i] & 0xFF);
            const long distance = long(dr) * dr + long(dg) * dg + long(db) * db;
            // The strict comparison keeps the earlier entry when two are equally near.
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = int(i);
            }
        }
        binIndex_[std::size_t(bin)] = static_cast<uint8_t>(best);
    }
}

} // namespace pagerender
