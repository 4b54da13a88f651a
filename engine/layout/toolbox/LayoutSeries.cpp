#include "engine/layout/toolbox/LayoutSeries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

bool BubbleSortFloats(float* values, int count)
{
    // A stable sort gives the same order as the swaps below (equal values keep theirs) as long
    // as every value compares; with a NaN only the swaps say where it goes. Of equal values
    // only 0 and -0 can be told apart: a plain sort with the zeros put back in the order they
    // came in is that stable sort.
    if (count > 1 && std::none_of(values, values + count, [](float v) { return std::isnan(v); })) {
        int positiveZeros = 0, negativeZeros = 0;
        for (int i = 0; i < count; ++i)
            if (values[i] == 0)
                ++(std::signbit(values[i]) ? negativeZeros : positiveZeros);
        std::vector<char> zeroSigns;
        if (positiveZeros > 0 && negativeZeros > 0)
            for (int i = 0; i < count; ++i)
                if (values[i] == 0)
                    zeroSigns.push_back(std::signbit(values[i]) ? 1 : 0);
        std::sort(values, values + count);
        float* zero = std::lower_bound(values, values + count, 0.0f);
        for (char negative : zeroSigns)
            *zero++ = negative ? -0.0f : 0.0f;
        return true;
    }
    for (int end = count - 1; end > 0; --end)
        for (int i = 0; i < end; ++i)
            if (values[i + 1] < values[i])
                std::swap(values[i], values[i + 1]);
    return true;
}

bool BubbleSortWithPartner(int* keys, int* partners, int count)
{
    for (int end = count - 1; end > 0; --end)
        for (int i = 0; i < end; ++i)
            if (keys[i + 1] < keys[i]) {
                std::swap(keys[i], keys[i + 1]);
                std::swap(partners[i], partners[i + 1]);
            }
    return true;
}

int FindRatioJump(const float* values, int count, bool firstMatch, float ratio, int start, float minimum)
{
    if (count <= 1)
        return -1;
    int c = start < 0 ? 0 : start;
    while (c < count - 1 && values[c] <= 0)
        ++c;
    if (c >= count - 1)
        return -1;
    if (c == 0)
        c = 1;
    float best = values[c - 1] > 0 ? values[c] / values[c - 1] : values[c];
    int candidate = c - 1;
    if (firstMatch && best >= ratio)
        return c - 1;
    for (int k = c; k <= count - 2; ++k) {
        const float g = values[k + 1] / values[k];
        if (g > best) {
            best = g;
            candidate = k;
        }
        if (firstMatch && best >= ratio && values[k] >= minimum)
            return k;
    }
    return best >= 1.25f && values[candidate] >= minimum ? candidate : -1;
}

bool DropRareValues(float* values, int* count)
{
    const int n = *count;
    if (n <= 0)
        return true;
    // The run lengths in value order, then the same sorted, in one allocation: a run's start
    // is the sum of the lengths before it.
    std::vector<int> room(2 * static_cast<size_t>(n));
    int* const lengths = room.data();
    int runs = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && static_cast<int>(values[i]) == static_cast<int>(values[i - 1]))
            ++lengths[runs - 1];
        else
            lengths[runs++] = 1;
    }
    int* const sortedLengths = lengths + runs;
    std::copy(lengths, lengths + runs, sortedLengths);
    std::sort(sortedLengths, sortedLengths + runs);
    int sum = 0;
    int threshold = 0;
    for (int i = runs - 1; i >= 0 && sum * 10 < n * 9; --i) {
        sum += sortedLengths[i];
        threshold = sortedLengths[i];
    }
    int kept = 0;
    for (int r = 0, start = 0; r < runs; start += lengths[r++]) {
        if (lengths[r] < threshold)
            continue;
        for (int i = start; i < start + lengths[r]; ++i)
            if (values[i] >= 0)
                values[kept++] = values[i];
    }
    *count = kept;
    return true;
}
