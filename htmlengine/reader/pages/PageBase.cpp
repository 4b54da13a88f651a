/*
 * Composes a page's caption from its size in points and looks up its fonts by resource name. The
 * font search goes from the page's resources through their Font dictionary to the shared font
 * cache.
 */
#include "htmlengine/reader/pages/PageBase.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/XrefContext.h"
#include "htmlengine/reader/pages/ResourceCaches.h"

#include <cstdio>
#include <cstring>

namespace glean {

namespace {

// Three significant digits in the general form, without a trailing point.
std::string Inches(int32_t points)
{
    char text[32];
    // 72 points make an inch: 595 gives 8.26, 842 gives 11.7, and 612 gives 8.5 since %g drops
    // trailing zeros.
    std::snprintf(text, sizeof text, "%.3g", points / 72.0);
    std::string s = text;
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

std::string PageCaption(int32_t pageNumber, int32_t pageCount, int32_t width, int32_t height, int32_t rotation)
{
    // A quarter turn swaps the sides: 612 by 792 at rotation 90 reads "11x8.5 in".
    bool turned = rotation == 90 || rotation == 270;
    return std::to_string(pageNumber) + " of " + std::to_string(pageCount) + "     " +
           Inches(turned ? height : width) + "x" + Inches(turned ? width : height) + " in";
}

void CPageBase::SetPageCaption(int32_t pageCount)
{
    caption = PageCaption(pageNumber, pageCount, width, height, rotation);
}

CPdfFont* CPageBase::LoadFont(const char* name)
{
    if (!resources || !caches || !context || !name) return nullptr;
    CPdfObject* fontValue = DictLookup(resources.get(), "Font");
    if (!fontValue) return nullptr;
    // Owns the resolved dictionary that value points into, so it must last until the font cache
    // has been called.
    std::unique_ptr<CPdfObject> fonts;
    try {
        fonts = context->Resolve(fontValue);
    } catch (const C_PDF_Exception&) {
        return nullptr;
    }
    if (fonts->type != kPdfDictionary) return nullptr;
    CPdfObject* value = DictLookup(fonts.get(), name);
    if (!value) return nullptr;
    return caches->Fonts().LoadFont(value);
}

} // namespace glean
