#pragma once
// The natural widths of text items in the faces the document's fonts name, measured from the
// installed font file that a request by that name gets (the font layer's faces, matched by
// name). Advance widths of codes below 256 are kept per face name and natural widths per item.
// A face that cannot be loaded measures nothing (width 0, so the item keeps its scale).
#include "platform/fonts/LogicalFont.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace glean {

class CFontList;
class CTextItem;

class CFontMeasure {
public:
    CFontMeasure();
    ~CFontMeasure();
    CFontMeasure(const CFontMeasure&) = delete;
    CFontMeasure& operator=(const CFontMeasure&) = delete;

    // Kept for the writers' start-up order; the font layer needs no start.
    bool Start();
    // The width in points of the item's glyphs (a final blank left out), cached in the item.
    double MeasureItemWidth(CTextItem& item, const CFontList* fonts);
    // The advance of `code` in em fractions in face `faceName`; 0 when it cannot be had.
    double Advance(const std::string& faceName, char16_t code);
    // The face name last asked for (whose face is loaded, if any), and the installed family
    // that answered it.
    const std::string& LoadedFace() const { return loadedName_; }
    const std::string& LoadedFamily() const { return loadedFamily_; }

private:
    bool Load(const std::string& faceName);

    std::shared_ptr<const platform::MatchedFace> face_;
    std::string loadedName_;
    std::string loadedFamily_;
    bool loadFailed_ = false;
    std::map<std::string, std::array<double, 256>> cache_;
};

} // namespace glean
