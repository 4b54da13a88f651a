#pragma once
// The document's image XObjects, read and decoded once and shared by every page that names
// them. An XObject is found again only by its indirect identity; a direct one (which no
// valid file has) is read each time and kept like the others until the next purge.
#include "htmlengine/reader/content/ImageRecord.h"
#include "htmlengine/reader/pages/ResourceCaches.h"

#include <memory>
#include <vector>

namespace glean {

class CConvDocument;

class CXObjectCache : public CPurgeableCache {
public:
    explicit CXObjectCache(CConvDocument& document) : document_(document) {}

    // The document's cache, made on first use.
    static CXObjectCache& Of(CConvDocument& document);

    // The record of the XObject that `entryValue` (a resource dictionary's value) names;
    // images come with their decoded samples (sampleBytes -1 when decoding failed), forms
    // with their content interpreted, other subtypes with their stream only. `resources`
    // (those of the content that names it) resolve a colour-space name and stand for a
    // form's own when it has none. Throws C_PDF_Exception 2 for an XObject without Subtype.
    CImageRecord* Load(const CPdfObject* entryValue, const std::shared_ptr<CPdfObject>& resources);
    void Clear() override { records_.clear(); }
    std::size_t Size() const { return records_.size(); }

private:
    void LoadImage(CImageRecord& record, const CPdfObject* resources);
    void LoadForm(CImageRecord& record, const std::shared_ptr<CPdfObject>& resources);

    // Forms whose resources hold forms are read this deep; deeper ones keep only their stream.
    static constexpr int kMaxFormDepth = 32;

    CConvDocument& document_;
    std::vector<std::unique_ptr<CImageRecord>> records_;
    int formDepth_ = 0;
};

// Whether a record holds an image (not a form or another subtype).
bool IsImageXObject(const CImageRecord& record);

} // namespace glean
