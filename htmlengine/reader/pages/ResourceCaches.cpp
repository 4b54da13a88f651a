#include "htmlengine/reader/pages/ResourceCaches.h"

namespace glean {

CResourceCaches::CResourceCaches(CXrefContext& context, CInstalledFonts& installed)
    : context_(context), installed_(installed), fonts_(std::make_unique<CFontCache>(context, installed))
{
}

bool CResourceCaches::Purge(bool force)
{
    if (!force) return false;
    fonts_.reset();
    fonts_ = std::make_unique<CFontCache>(context_, installed_);
    return true;
}

} // namespace glean
