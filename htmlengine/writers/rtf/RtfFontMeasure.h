#pragma once
// The natural widths of text items in the faces the document's fonts name, measured from the
// installed font file that a request by that name gets. One FreeType face stays loaded until a
// glyph of another face is measured; advance widths of codes below 256 are kept per face name
// and natural widths per item. A face that cannot be loaded measures nothing (width 0, so the
// item keeps its scale). Start() fails only when FreeType cannot start.
#include "platform/fonts/FontMatch.h"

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

    std::unique_ptr<platform::FontMatcher> matcher_;
    void* library_ = nullptr; // FT_Library
    void* face_ = nullptr;    // FT_Face
    std::string loadedName_;
    std::string loadedFamily_;
    bool loadFailed_ = false;
    std::map<std::string, std::array<double, 256>> cache_;
    std::map<std::string, platform::MatchedFontFile> matches_;
};

} // namespace glean
