#include "htmlengine/reader/content/ResourceSet.h"

#include "htmlengine/reader/content/Type3Font.h"
#include "htmlengine/reader/content/XObjectCache.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"

namespace glean {

void CResourceSet::Load(const std::shared_ptr<CPdfObject>& resources, CConvDocument& document)
{
    entries.clear();
    caches = &document.Caches();
    if (!resources) return;
    CXrefContext& context = document.Context();
    std::unique_ptr<CPdfObject> dictionary = context.Resolve(resources.get());
    auto each = [&](const char* category, auto&& load) {
        const CPdfObject* value = DictLookup(dictionary.get(), category);
        if (!value) return;
        std::unique_ptr<CPdfObject> names = context.Resolve(value);
        for (const CPdfDictEntry* e = names ? names->entries : nullptr; e; e = e->next)
            if (e->key && e->value) load(e->key->text, e->value);
    };
    each("Font", [&](const std::string& name, const CPdfObject* value) {
        CPdfFont* font = caches->Fonts().LoadFont(value);
        if (!font) return;
        LoadType3Font(*font, document, resources);
        entries.push_back({name, false, true, font});
    });
    each("XObject", [&](const std::string& name, const CPdfObject* value) {
        if (CImageRecord* record = CXObjectCache::Of(document).Load(value, resources))
            entries.push_back({name, true, false, record});
    });
    each("ColorSpace", [&](const std::string& name, const CPdfObject* value) {
        if (CColorSpaceEntry* space = caches->ColorSpaces().Get(value, nullptr))
            entries.push_back({name, false, false, space});
    });
    each("ExtGState", [&](const std::string& name, const CPdfObject* value) {
        if (CExtGState* state = caches->ExtGStates().Load(value)) entries.push_back({name, false, false, state});
    });
}

CResourceValue CResourceSet::FindResource(const std::string& name, bool mapDeviceNames, bool noDeeper,
                                          bool xObjectOnly) const
{
    if (mapDeviceNames && caches) {
        if (name == "DeviceGray" || name == "G" || name == "Pattern") return &caches->defaultGray;
        if (name == "DeviceRGB" || name == "RGB") return &caches->defaultRgb;
        if (name == "DeviceCMYK" || name == "CMYK") return &caches->defaultCmyk;
    }
    for (const CResourceEntry& entry : entries)
        if ((!xObjectOnly || entry.isXObject) && entry.name == name) return entry.value;
    if (mapDeviceNames && caches) return &caches->defaultGray;
    if (noDeeper) return std::monostate{};
    for (const CResourceEntry& entry : entries) {
        if (!entry.isXObject) continue;
        const CImageRecord* record = std::get<CImageRecord*>(entry.value);
        if (!record->resourceSet) continue;
        CResourceValue found = record->resourceSet->FindResource(name, false, true, false);
        if (!std::holds_alternative<std::monostate>(found)) return found;
    }
    ReportFatalError(16);
}

} // namespace glean
