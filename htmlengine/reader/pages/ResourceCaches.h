#pragma once
// The document's caches of loaded resources. Fonts are cached here by object identity; the
// colour-space, graphics-state and XObject caches join when the content interpreter that uses
// them is built. FatalInternalError 14 when FreeType cannot start.
#include "htmlengine/reader/fonts/PdfFont.h"

#include <memory>

namespace glean {

class CResourceCaches {
public:
    CResourceCaches(CXrefContext& context, CInstalledFonts& installed);

    // Frees the font cache and starts an empty one when `force` is set; answers whether it did.
    bool Purge(bool force);
    CFontCache& Fonts() { return *fonts_; }

private:
    CXrefContext& context_;
    CInstalledFonts& installed_;
    std::unique_ptr<CFontCache> fonts_;
};

} // namespace glean
