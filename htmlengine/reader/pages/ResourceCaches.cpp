/*
 * Owns the document's resource caches, empties them under memory pressure and picks the colour
 * space for a content stream's operand. Purge and the page tree work together: once the caches are
 * emptied, the pages must drop the resource sets that point into them. GetColorSpace falls back to
 * a device space held as a member, so its result is never null.
 */
#include "htmlengine/reader/pages/ResourceCaches.h"

#include "htmlengine/reader/objects/XrefContext.h"
#include "htmlengine/reader/pages/PageTree.h"

#include <cstring>

namespace glean {

CResourceCaches::CResourceCaches(CXrefContext& context, CInstalledFonts& installed)
    : context_(context),
      installed_(installed),
      monitor_(std::make_unique<CSystemMonitor>()),
      colorSpaces_(std::make_unique<CColorSpaceCache>(context)),
      extGStates_(std::make_unique<CExtGStateCache>(context)),
      fonts_(std::make_unique<CFontCache>(context, installed))
{
    defaultGray.colorSpace = std::make_unique<CColorSpace>(kDeviceGray);
    defaultRgb.colorSpace = std::make_unique<CColorSpace>(kDeviceRgb);
    defaultCmyk.colorSpace = std::make_unique<CColorSpace>(kDeviceCmyk);
}

bool CResourceCaches::Purge(bool force)
{
    // Refreshed even when forced, so memoryLoad is current after each call.
    monitor_->Refresh();
    if (!force && monitor_->memoryLoad < kPurgeLoad) return false;
    // The cache object itself is replaced, so neither a reference from Fonts() nor a font it owned
    // may be kept across a purge.
    fonts_ = std::make_unique<CFontCache>(context_, installed_);
    extGStates_->Clear();
    if (xObjects) xObjects->Clear();
    if (pageTree) pageTree->PurgePageResources();
    return true;
}

CColorSpaceEntry* CResourceCaches::GetColorSpace(const CPdfObject* value, const CPdfObject* resources)
{
    if (!value) return &defaultGray;
    if (value->type == kPdfName) {
        const char* name = value->Text();
        if (!std::strcmp(name, "DeviceGray") || !std::strcmp(name, "G")) return &defaultGray;
        if (!std::strcmp(name, "DeviceRGB") || !std::strcmp(name, "RGB")) return &defaultRgb;
        if (!std::strcmp(name, "DeviceCMYK") || !std::strcmp(name, "CMYK")) return &defaultCmyk;
        const CPdfObject* spaces = resources ? DictLookup(resources, "ColorSpace") : nullptr;
        // Must outlive the lookup in Get, because entry points into this dictionary when
        // ColorSpace is indirect.
        std::unique_ptr<CPdfObject> resolved;
        if (spaces && spaces->type == kPdfReference) {
            resolved = context_.Resolve(spaces);
            spaces = resolved.get();
        }
        const CPdfObject* entry = spaces ? DictLookup(spaces, name) : nullptr;
        CColorSpaceEntry* found = entry ? colorSpaces_->Get(entry, nullptr) : nullptr;
        // An entry can exist without a colour space in it; that case also ends in DeviceGray, so
        // callers need not test for it.
        return found && found->colorSpace ? found : &defaultGray;
    }
    // An indirect space is found again by its identity; a direct one is read afresh.
    CColorSpaceEntry* found = value->type == kPdfReference ? colorSpaces_->Get(value, nullptr)
                                                           : colorSpaces_->Get(nullptr, value);
    return found && found->colorSpace ? found : &defaultGray;
}

} // namespace glean
