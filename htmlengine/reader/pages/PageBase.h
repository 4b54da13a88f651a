#pragma once
// What every page of a document carries: its number, page box, rotation and caption, and the
// resources through which it finds its fonts. Throws nothing except what resolving throws.
#include "htmlengine/reader/objects/PdfObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace glean {

class CXrefContext;
class CResourceCaches;
class CResourceSet;
struct CPdfFont;

class CPageBase {
public:
    virtual ~CPageBase() = default;

    // "2 of 7", five blanks, "8.26x11.7 in": the page size in inches, upright.
    void SetPageCaption(int32_t pageCount);
    // The record of the font the page's resources name `name`, loaded through the document's
    // font cache; null when the page has no such font.
    CPdfFont* LoadFont(const char* name);

    int32_t pageNumber = -1;
    int32_t height = 0;
    int32_t width = 0;
    int32_t rotation = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    std::string caption;
    // The page's resource dictionary, shared with the node it was inherited from; null when
    // none. Colour spaces, graphics states and XObjects are looked up here by the caches that
    // the content interpreter brings.
    std::shared_ptr<CPdfObject> resources;
    // Those resources loaded through the caches, made by the content layer when the page is
    // interpreted; a purge drops it, since its entries point into the emptied caches.
    std::shared_ptr<CResourceSet> resourceSet;
    CResourceCaches* caches = nullptr;
    CXrefContext* context = nullptr;
};

// The caption text of SetPageCaption.
std::string PageCaption(int32_t pageNumber, int32_t pageCount, int32_t width, int32_t height, int32_t rotation);

} // namespace glean
