#pragma once
// The document's caches of loaded resources, shared by its pages: fonts by object identity,
// colour spaces (with the three device spaces made once), graphics-state dictionaries, and the
// memory monitor that decides when the other caches are emptied. Colour spaces survive every purge: display records of pages
// already read keep pointing at them. FatalInternalError 14 when FreeType cannot start.
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/graphics/ColorSpace.h"
#include "htmlengine/reader/pages/ExtGState.h"
#include "htmlengine/reader/pages/SystemMonitor.h"

#include <memory>

namespace glean {

class CPageTree;

// A cache of a layer above this one that a purge empties along with the font cache.
class CPurgeableCache {
public:
    virtual ~CPurgeableCache() = default;
    virtual void Clear() = 0;
};

class CResourceCaches {
public:
    static constexpr uint32_t kPurgeLoad = 81; // percent of physical memory in use

    CResourceCaches(CXrefContext& context, CInstalledFonts& installed);

    // Empties the font, ExtGState and XObject caches when forced or when the memory load is kPurgeLoad or more,
    // and has the page tree drop its pages' resource sets; answers whether it did.
    bool Purge(bool force);
    CFontCache& Fonts() { return *fonts_; }
    CColorSpaceCache& ColorSpaces() { return *colorSpaces_; }
    CExtGStateCache& ExtGStates() { return *extGStates_; }
    CSystemMonitor& Monitor() { return *monitor_; }
    void SetMonitor(std::unique_ptr<CSystemMonitor> monitor) { monitor_ = std::move(monitor); }

    // The colour space a content stream names by `value` (a name, or an inline image's array):
    // the device spaces and their abbreviations directly, other names through the
    // "ColorSpace" dictionary of `resources`; DeviceGray when nothing matches.
    CColorSpaceEntry* GetColorSpace(const CPdfObject* value, const CPdfObject* resources);

    CColorSpaceEntry defaultGray, defaultRgb, defaultCmyk;
    // The XObject cache, made by the content layer when it first reads an XObject.
    std::unique_ptr<CPurgeableCache> xObjects;
    // The document's page tree, whose loaded resource sets point into these caches.
    CPageTree* pageTree = nullptr;

private:
    CXrefContext& context_;
    CInstalledFonts& installed_;
    std::unique_ptr<CSystemMonitor> monitor_;
    std::unique_ptr<CColorSpaceCache> colorSpaces_;
    std::unique_ptr<CExtGStateCache> extGStates_;
    std::unique_ptr<CFontCache> fonts_;
};

} // namespace glean
