/*
 * Gives the natural width of a text item by summing, glyph by glyph, the advance in em fractions
 * times the font size. MeasureItemWidth asks Advance, and Advance asks Load only when its per-name
 * table has no answer. One face is held at a time, so a change of name replaces it.
 */
#include "htmlengine/writers/rtf/RtfFontMeasure.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/text/TextItem.h"

namespace glean {

CFontMeasure::CFontMeasure() = default;

CFontMeasure::~CFontMeasure() = default;

bool CFontMeasure::Start()
{
    return true;
}

bool CFontMeasure::Load(const std::string& faceName)
{
    // A repeated name gets the last outcome back, failure included, so a missing face is not
    // matched again on each glyph.
    if (faceName == loadedName_) return !loadFailed_;
    loadedName_ = faceName;
    face_ = platform::MatchFaceByName(faceName);
    loadedFamily_ = face_ ? face_->Family() : std::string();
    loadFailed_ = !face_;
    return !loadFailed_;
}

double CFontMeasure::Advance(const std::string& faceName, char16_t code)
{
    std::array<double, 256>* cached = nullptr;
    if (code < 256) {
        auto [it, inserted] = cache_.try_emplace(faceName);
        if (inserted) it->second.fill(0.0);
        cached = &it->second;
        // Zero means not measured yet, so a glyph with no width is looked up again each time.
        if ((*cached)[code] != 0.0) return (*cached)[code];
    }
    if (!Load(faceName)) return 0.0;
    int units = 0;
    if (!face_->UnscaledAdvance(code, units)) return 0.0;
    const double advance = static_cast<double>(units) / face_->UnitsPerEm();
    if (cached) (*cached)[code] = advance;
    return advance;
}

double CFontMeasure::MeasureItemWidth(CTextItem& item, const CFontList* fonts)
{
    if (item.naturalWidth != 0.0) return item.naturalWidth;
    int32_t n = item.count;
    if (n > 0 && item.text[static_cast<size_t>(n - 1)] == u' ') --n;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const CFontListEntry* entry =
            fonts ? fonts->FindById(item.fontIds[static_cast<size_t>(i)]) : nullptr;
        if (!entry) continue;
        sum += Advance(entry->faceName, item.text[static_cast<size_t>(i)]) * entry->size;
    }
    item.naturalWidth = sum;
    return sum;
}

} // namespace glean
