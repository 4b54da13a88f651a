/*
 * Flattens one resource dictionary into a list of named entries and answers lookups against it.
 * Load walks four categories, asks the document's caches for each value and keeps plain pointers
 * that the set does not own. Loading nests, because a form or a Type 3 font met on the way loads a
 * set of its own, and FindResource later searches those sets one level down. OfPage stores the
 * finished set on the page, so the dictionary is walked once until that set is dropped.
 */
#include "htmlengine/reader/content/ResourceSet.h"

#include "htmlengine/reader/content/Type3Font.h"
#include "htmlengine/reader/content/XObjectCache.h"
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"

namespace glean {

void CResourceSet::Load(const std::shared_ptr<CPdfObject>& resources, CConvDocument& document)
{
    entries.clear();
    // Set ahead of the null check, so a page without resources still answers the device names in
    // FindResource.
    caches = &document.Caches();
    if (!resources) return;
    CXrefContext& context = document.Context();
    std::unique_ptr<CPdfObject> dictionary = context.Resolve(resources.get());
    // A category may itself be a reference, so it is resolved first, and a failure there skips
    // just that category. The keys and values handed to `load` belong to `names` and last no
    // longer than the loop.
    auto each = [&](const char* category, auto&& load) {
        const CPdfObject* value = DictLookup(dictionary.get(), category);
        if (!value) return;
        std::unique_ptr<CPdfObject> names;
        try {
            names = context.Resolve(value);
        } catch (const C_PDF_Exception&) {
            return;
        }
        for (const CPdfDictEntry* e = names ? names->entries : nullptr; e; e = e->next) {
            if (!e->key || !e->value) continue;
            try {
                load(e->key->text, e->value);
            } catch (const C_PDF_Exception&) {
                // A damaged resource spoils only itself.
            }
        }
    };
    each("Font", [&](const std::string& name, const CPdfObject* value) {
        CPdfFont* font = caches->Fonts().LoadFont(value);
        if (!font) return;
        // Fonts of other kinds return from this at once. `resources` is passed along for a font
        // that has no dictionary of its own.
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

CResourceSet& CResourceSet::OfPage(CPageBase& page, CConvDocument& document)
{
    if (!page.resourceSet) {
        auto set = std::make_shared<CResourceSet>();
        try {
            set->Load(page.resources, document);
        } catch (const C_PDF_Exception&) {
            // Resources that cannot be read leave the page with what was loaded of them.
        }
        // A set whose loading broke off is stored too, so later calls reuse it instead of meeting
        // the same failure again.
        page.resourceSet = std::move(set);
    }
    return *page.resourceSet;
}

CResourceValue CResourceSet::FindResource(const std::string& name, bool mapDeviceNames, bool noDeeper,
                                          bool xObjectOnly) const
{
    // Tested before the entries, so a resource that happens to be called G or RGB is hidden from a
    // caller that maps device names.
    if (mapDeviceNames && caches) {
        if (name == "DeviceGray" || name == "G" || name == "Pattern") return &caches->defaultGray;
        if (name == "DeviceRGB" || name == "RGB") return &caches->defaultRgb;
        if (name == "DeviceCMYK" || name == "CMYK") return &caches->defaultCmyk;
    }
    // The first match wins, and fonts were entered before XObjects: with F1 in both categories the
    // font answers, unless `xObjectOnly` skips it.
    for (const CResourceEntry& entry : entries)
        if ((!xObjectOnly || entry.isXObject) && entry.name == name) return entry.value;
    if (mapDeviceNames && caches) return &caches->defaultGray;
    if (noDeeper) return std::monostate{};
    // The inner call passes `noDeeper`, which ends the search after one level. Without it a form
    // that lists itself among its own XObjects would recurse without end.
    auto nested = [&](const CResourceSet* set) {
        return set ? set->FindResource(name, false, true, false) : CResourceValue{};
    };
    for (const CResourceEntry& entry : entries) {
        if (!entry.isXObject) continue;
        // The unchecked kind of `get` would throw on a mismatch, so `isXObject` has to be set
        // together with a CImageRecord pointer, as Load does.
        CResourceValue found = nested(std::get<CImageRecord*>(entry.value)->resourceSet.get());
        if (!std::holds_alternative<std::monostate>(found)) return found;
    }
    for (const CResourceEntry& entry : entries) {
        if (!entry.isFont) continue;
        const CPdfFont* font = std::get<CPdfFont*>(entry.value);
        // `type3Glyphs` does not carry its type, so the cast is made only after the kind has been
        // checked.
        const auto* type3 =
            font->kind == kFontType3 ? static_cast<const CType3Font*>(font->type3Glyphs.get()) : nullptr;
        CResourceValue found = nested(type3 ? type3->resourceSet.get() : nullptr);
        if (!std::holds_alternative<std::monostate>(found)) return found;
    }
    return std::monostate{}; // defined nowhere: the operator that names it draws nothing
}

} // namespace glean
