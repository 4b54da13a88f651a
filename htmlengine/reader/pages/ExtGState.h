#pragma once
// Graphics-state parameter dictionaries, read once per document and kept as read: nothing
// here applies them. Found again only by indirect identity; a direct dictionary is read
// each time it is asked for.
#include "htmlengine/reader/objects/PdfObject.h"

#include <array>
#include <memory>
#include <vector>

namespace glean {

class CXrefContext;

struct CExtGState {
    static constexpr std::array<const char*, 27> kKeys = {
        "Type", "LW", "LC",  "LJ", "ML",  "D",  "RI", "OP", "op", "OPM", "Font", "BG", "BG2", "UCR",
        "UCR2", "TR", "TR2", "HT", "FL",  "SM", "SA", "BM", "SMask", "CA", "ca", "AIS", "TK"};

    // The value of kKeys[i] (resolved dictionary's own node), null when absent.
    const CPdfObject* Value(const char* key) const;

    int32_t objectNumber = -1;
    int32_t generation = -1;
    std::array<const CPdfObject*, 27> values{};
    std::unique_ptr<CPdfObject> dictionary;
};

class CExtGStateCache {
public:
    explicit CExtGStateCache(CXrefContext& context) : context_(context) {}

    // The state that a resource dictionary's value names; null for none.
    CExtGState* Load(const CPdfObject* entryValue);
    void Clear() { states_.clear(); }
    std::size_t Size() const { return states_.size(); }

private:
    CXrefContext& context_;
    std::vector<std::unique_ptr<CExtGState>> states_;
};

} // namespace glean
