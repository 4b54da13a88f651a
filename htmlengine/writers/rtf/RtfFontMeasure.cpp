#include "htmlengine/writers/rtf/RtfFontMeasure.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/text/TextItem.h"
#include "platform/fonts/FontMatch.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace glean {

namespace {

FT_Library Library(void* p) { return static_cast<FT_Library>(p); }
FT_Face Face(void* p) { return static_cast<FT_Face>(p); }

} // namespace

CFontMeasure::CFontMeasure() = default;

CFontMeasure::~CFontMeasure()
{
    if (face_) FT_Done_Face(Face(face_));
    if (library_) FT_Done_FreeType(Library(library_));
}

bool CFontMeasure::Start()
{
    if (library_) return true;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    library_ = library;
    return true;
}

bool CFontMeasure::Load(const std::string& faceName)
{
    if (faceName == loadedName_) return !loadFailed_;
    if (face_) FT_Done_Face(Face(face_));
    face_ = nullptr;
    loadedName_ = faceName;
    loadedFamily_.clear();
    loadFailed_ = true;
    if (!library_) return false;
    // Each name is asked of the font configuration once.
    auto known = matches_.find(faceName);
    if (known == matches_.end()) {
        if (!matcher_) matcher_ = std::make_unique<platform::FontMatcher>();
        platform::MatchedFontFile found;
        if (!matcher_->Match(faceName, found)) found.file.clear();
        known = matches_.emplace(faceName, std::move(found)).first;
    }
    const platform::MatchedFontFile& match = known->second;
    if (match.file.empty()) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(Library(library_), match.file.c_str(), match.index, &face) != 0) {
        // A collection whose index went astray still measures with its first face.
        if (match.index == 0 || FT_New_Face(Library(library_), match.file.c_str(), 0, &face) != 0) return false;
    }
    if (face->units_per_EM == 0) {
        FT_Done_Face(face);
        return false;
    }
    face_ = face;
    loadedFamily_ = match.family;
    loadFailed_ = false;
    return true;
}

double CFontMeasure::Advance(const std::string& faceName, char16_t code)
{
    std::array<double, 256>* cached = nullptr;
    if (code < 256) {
        auto [it, inserted] = cache_.try_emplace(faceName);
        if (inserted) it->second.fill(0.0);
        cached = &it->second;
        if ((*cached)[code] != 0.0) return (*cached)[code];
    }
    if (!Load(faceName)) return 0.0;
    FT_Face face = Face(face_);
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0) {
        // Symbol fonts keep their codes in the private area of a symbol character map.
        for (int i = 0; i < face->num_charmaps && glyph == 0; ++i) {
            FT_CharMap map = face->charmaps[i];
            if (map->platform_id != 3 || map->encoding_id != 0) continue;
            if (FT_Set_Charmap(face, map) != 0) continue;
            for (FT_ULong c : {FT_ULong(code), FT_ULong(code) + 0xF000, FT_ULong(code) + 0xF100, FT_ULong(code) + 0xF200})
                if ((glyph = FT_Get_Char_Index(face, c)) != 0) break;
        }
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return 0.0;
    const double advance = static_cast<double>(face->glyph->metrics.horiAdvance) / face->units_per_EM;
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
