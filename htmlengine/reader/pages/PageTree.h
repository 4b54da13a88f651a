#pragma once
// The document's page tree: one CPdfPage per node, with Resources, MediaBox, CropBox and
// Rotate passed down from the nearest ancestor that has them, pages numbered in depth-first
// order. Contents are assembled when a page is asked for. The constructor throws
// C_PDF_Exception 1 without a Pages value and 2 when the root has no Count or a node resolves
// to an empty dictionary; a kid missing from the cross-reference data throws 1. A node met
// twice (a cycle) and nodes deeper than kMaxDepth are left out.
#include "htmlengine/reader/pages/Annotations.h"
#include "htmlengine/reader/pages/PageBase.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace glean {

class CPageTree;

class CPdfPage : public CPageBase {
public:
    // Assembles the content bytes once: the decoded streams of Contents joined by one space;
    // empty when any part fails to decode.
    void LoadContents();

    bool isPage = false;
    int32_t objNum = -1, genNum = -1;
    bool contentsPending = true;
    // Some of the contents did not decode: left out whole, or cut where the damage began.
    bool contentLeftOut = false;
    std::vector<uint8_t> content;
    int32_t contentLength = -1;
    std::unique_ptr<CPdfObject> contents; // the Contents copy
    std::unique_ptr<CPdfObject> annots;   // the Annots copy
    std::unique_ptr<CPdfAnnotList> annotList; // built when the page is loaded with its resources
    std::vector<std::unique_ptr<CPdfPage>> kids;
};

class CPageTree {
public:
    static constexpr int kMaxDepth = 256;

    CPageTree(const CPdfObject* pagesValue, CXrefContext& context, CResourceCaches* caches,
              CDocumentBase* document = nullptr);

    // The page of that number with its contents when asked, and with its annotations when
    // `loadResources`; null when the tree has none.
    CPdfPage* LoadPage(int32_t pageNumber, bool loadContents, bool loadResources);
    int32_t PageCount() const { return pageCount_; }
    // Drops the loaded resource set of every node; they are loaded again with their page.
    void PurgePageResources();
    const std::vector<std::unique_ptr<CPdfPage>>& TopNodes() const { return nodes_; }

private:
    struct Inherited {
        std::shared_ptr<CPdfObject> resources, mediaBox, cropBox, rotate;
    };
    std::unique_ptr<CPdfPage> BuildNode(const CPdfObject* kid, const Inherited& parent, int depth);
    void BuildKids(CPdfPage& node, const CPdfObject* kids, const Inherited& inherited, int depth);
    void SetPageBox(CPdfPage& page, const Inherited& values);
    std::shared_ptr<CPdfObject> ResolveShared(const CPdfObject* value);

    CXrefContext& context_;
    CResourceCaches* caches_;
    CDocumentBase* document_;
    std::unique_ptr<CPdfObject> root_;
    int32_t pageCount_ = 0;
    int32_t pageCounter_ = 0;
    std::vector<std::unique_ptr<CPdfPage>> nodes_;
    std::set<std::pair<int32_t, int32_t>> visited_;
};

// The integer rotation 0 to 359 of a Rotate value.
int32_t NormaliseRotation(int64_t rotate);

} // namespace glean
