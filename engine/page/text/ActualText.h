#pragma once
// The replacement text of a marked-content span (ActualText) as it overwrites the decoded text
// of shown strings: its bytes as UTF-16 units, then those units laid over the strings' units
// position by position. Pure functions; throw only std::bad_alloc.
#include "platform/text/SpanText.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// `byteOrderMark`: the text was seen with a byte-order mark already, so its bytes are big-endian
// units (an odd last byte is dropped). Otherwise a leading FE FF marks big-endian units (an odd
// last byte is padded with 0), and without it each byte is one unit. A unit 0 becomes a space.
std::u16string ActualTextUnits(const std::string& bytes, bool byteOrderMark);

// Overwrites the units of `texts`, string after string, until `units` are used up; units below
// U+0020 become spaces. The strings keep their lengths, so glyph records stay aligned.
void ApplyActualText(const std::u16string& units, std::vector<std::u16string>& texts);


// Lays the open span's text over the units of `texts` (with their codes and glyph records),
// going on from where its earlier strings left: a unit that takes both halves of a pair shares
// its width and code with the second half.
template <class DecodedStrings>
void ApplySpanText(platform::SpanText& span, DecodedStrings& strings)
{
    for (auto& s : strings) {
        const std::size_t count = std::min({s.text.size(), s.codes.size(), s.metrics.size()});
        decltype(s.text) text;
        decltype(s.codes) codes;
        decltype(s.metrics) metrics;
        for (std::size_t i = 0; i < count; ++i) {
            const std::u16string units = span.Take(1);
            auto record = s.metrics[i];
            if (units.size() > 1)
                record.width /= static_cast<int>(units.size());
            text += units;
            codes.insert(codes.end(), units.size(), s.codes[i]);
            metrics.insert(metrics.end(), units.size(), record);
        }
        s.text = std::move(text);
        s.codes = std::move(codes);
        s.metrics = std::move(metrics);
    }
}
