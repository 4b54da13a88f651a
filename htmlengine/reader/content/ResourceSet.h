#pragma once
// One resource dictionary loaded: its fonts, XObjects, colour spaces and graphics states,
// each read through the document's caches, in one chain in that order. Names are looked up
// here, then one level down in the sets of forms (and of Type 3 fonts); a name found nowhere
// is fatal internal error 16, except that colour-space names fall back to DeviceGray.
#include "htmlengine/reader/objects/PdfObject.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace glean {

class CConvDocument;
class CPageBase;
class CResourceCaches;
struct CColorSpaceEntry;
struct CExtGState;
struct CImageRecord;
struct CPdfFont;

using CResourceValue = std::variant<std::monostate, CPdfFont*, CImageRecord*, CColorSpaceEntry*, CExtGState*>;

struct CResourceEntry {
    std::string name;
    bool isXObject = false;
    bool isFont = false;
    CResourceValue value;
};

class CResourceSet {
public:
    // Reads `resources` (a dictionary or a reference to one) through `document`'s caches. A
    // resource that cannot be read leaves no entry; the others are loaded all the same.
    void Load(const std::shared_ptr<CPdfObject>& resources, CConvDocument& document);

    // The value named `name`: device colour-space names (and Pattern) give the stock spaces
    // when `mapDeviceNames`, as does any name found nowhere; with `xObjectOnly` only
    // XObjects match; with `noDeeper` a miss answers monostate instead of looking in nested
    // sets, which answer monostate when they do not hold it either.
    CResourceValue FindResource(const std::string& name, bool mapDeviceNames, bool noDeeper, bool xObjectOnly) const;

    // The page's loaded set, loaded now when the page has none (a purge drops them).
    static CResourceSet& OfPage(CPageBase& page, CConvDocument& document);

    std::vector<CResourceEntry> entries;
    CResourceCaches* caches = nullptr;
};

} // namespace glean
