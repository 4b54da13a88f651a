/*
 * Answers a renderer's requests for one document: pages, display lists, text, and the fonts,
 * images, forms and graphics states that content refers to by name. GetDisplayList comes first, as
 * it sets the page resources that names are looked up in. EnterForm and EnterGlyphProcedure then
 * push the resources of nested content on a stack, and LeaveForm pops them. Results are remembered
 * by the address of resources, records or fonts, so the maps must be emptied when those go, on a
 * page change or in Purge. Damaged entries end in the lookups as null or false, and drawing goes
 * on.
 */
#include "htmlengine/reader/render/DocumentRenderSource.h"

#include "htmlengine/reader/content/Type3Font.h"
#include "htmlengine/reader/content/XObjectCache.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/text/TextPage.h"

namespace glean {

// The parser gets the document's address, so the document must outlive this object.
CDocumentRenderSource::CDocumentRenderSource(CConvDocument& document) : document_(document), parser_(&document) {}

CDocumentRenderSource::~CDocumentRenderSource() = default;

// Copies the geometry once and hands out the same page from then on. A page that does not exist is
// not remembered, so asking again goes back to the document.
CRenderPage* CDocumentRenderSource::LoadPage(int32_t pageNumber)
{
    auto found = pages_.find(pageNumber);
    if (found != pages_.end())
        return found->second.get();
    CPdfPage* source = document_.LoadPage(pageNumber, false);
    if (!source)
        return nullptr;
    auto page = std::make_unique<CRenderPage>();
    page->pageNumber = pageNumber;
    page->height = source->height;
    page->width = source->width;
    page->rotation = source->rotation;
    page->originX = source->originX;
    page->originY = source->originY;
    return (pages_[pageNumber] = std::move(page)).get();
}

CDisplayList* CDocumentRenderSource::GetDisplayList(int32_t pageNumber)
{
    // Page numbers start at 1, and the parser takes them unsigned: -1 would turn into 4294967295.
    if (pageNumber < 1)
        return nullptr;
    CDisplayList* list = parser_.GetPage(static_cast<uint32_t>(pageNumber));
    // Holding a share keeps the resources alive while names are looked up in them. Without a list
    // there are none, and lookups find nothing instead of using the previous page's.
    pageResources_ = list && parser_.page ? parser_.page->resources : nullptr;
    // Forms still open from an earlier page, for instance after drawing was broken off, must not
    // shadow the new page's names.
    formResources_.clear();
    // Resources of another page may now sit where this page's were.
    fonts_.clear();
    extGStates_.clear();
    return list;
}

void CDocumentRenderSource::ReleasePage(int32_t pageNumber)
{
    if (pageNumber >= 1)
        parser_.ReleasePage(static_cast<uint32_t>(pageNumber));
}

// Gives the resources of the innermost open form or glyph procedure, or the page's when none is
// open. An entry on the stack can be null, and the page's are not tried in its place here.
const CPdfObject* CDocumentRenderSource::CurrentResources() const
{
    return formResources_.empty() ? pageResources_.get() : formResources_.back().get();
}

// Finds a name in one category of one resource dictionary, following references for the dictionary
// and for the category. The entry itself is not followed: a reference stays one, so the caches can
// still identify the object by its number. Errors from resolving pass on to the caller.
std::unique_ptr<CPdfObject> CDocumentRenderSource::EntryIn(const CPdfObject* resources, const char* category,
                                                           const std::string& name)
{
    if (!resources)
        return nullptr;
    std::unique_ptr<CPdfObject> resolved;
    if (resources->type == kPdfReference) {
        resolved = document_.Context().Resolve(resources);
        resources = resolved.get();
    }
    const CPdfObject* group = resources ? DictLookup(resources, category) : nullptr;
    std::unique_ptr<CPdfObject> groupResolved = group ? document_.Context().Resolve(group) : nullptr;
    const CPdfObject* entry = groupResolved ? DictLookup(groupResolved.get(), name.c_str()) : nullptr;
    // A copy is needed because the dictionaries resolved above, which may own the entry, are
    // destroyed on return.
    return entry ? std::unique_ptr<CPdfObject>((new CPdfObject)->CopyFrom(entry, false)) : nullptr;
}

std::unique_ptr<CPdfObject> CDocumentRenderSource::ResourceEntry(const char* category, const std::string& name)
{
    return EntryIn(CurrentResources(), category, name);
}

// Searches from the innermost resources outwards and ends with the page's. Scope receives the
// dictionary that held the name, and stays as it was when nothing is found.
std::unique_ptr<CPdfObject> CDocumentRenderSource::ScopedEntry(const char* category, const std::string& name,
                                                               std::shared_ptr<CPdfObject>* scope)
{
    // Forms whose own resources leave out what the page holds are common: they were written
    // expecting the page's resources to stand behind theirs.
    const CPdfObject* tried = nullptr;
    // A form without resources of its own pushes those around it again, so neighbours on the stack
    // are often the same. Comparing with the last one tried avoids a second search: with the stack
    // [P] over page resources P, P is read once.
    auto attempt = [&](const std::shared_ptr<CPdfObject>& resources) -> std::unique_ptr<CPdfObject> {
        if (!resources || resources.get() == tried)
            return nullptr;
        tried = resources.get();
        std::unique_ptr<CPdfObject> entry;
        try {
            entry = EntryIn(resources.get(), category, name);
        } catch (const C_PDF_Exception&) {
            return nullptr; // damaged resources answer nothing; the outer ones still may
        }
        if (entry)
            *scope = resources;
        return entry;
    };
    for (auto it = formResources_.rbegin(); it != formResources_.rend(); ++it)
        if (std::unique_ptr<CPdfObject> entry = attempt(*it))
            return entry;
    return attempt(pageResources_);
}

// The last resort for a font that no resources in scope define. The first match wins, in the order
// of the dictionaries, with forms ahead of Type 3 fonts.
std::unique_ptr<CPdfObject> CDocumentRenderSource::NestedFontEntry(const std::string& name)
{
    const CPdfObject* resources = CurrentResources();
    if (!resources)
        return nullptr;
    std::unique_ptr<CPdfObject> resolved = document_.Context().Resolve(resources);
    // One level down: the resources of the forms named here, then those of the Type 3 fonts.
    for (const char* category : {"XObject", "Font"}) {
        const CPdfObject* group = resolved ? DictLookup(resolved.get(), category) : nullptr;
        std::unique_ptr<CPdfObject> groupResolved = group ? document_.Context().Resolve(group) : nullptr;
        for (const CPdfDictEntry* e = groupResolved ? groupResolved->entries : nullptr; e; e = e->next) {
            try {
                std::unique_ptr<CPdfObject> holder = e->value ? document_.Context().Resolve(e->value) : nullptr;
                if (!holder)
                    continue;
                // Tells the Font round from the XObject one. Only Type 3 fonts draw their glyphs
                // with content streams, so only they have resources worth searching.
                if (category[0] == 'F') {
                    const CPdfObject* subtype = DictLookup(holder.get(), "Subtype");
                    if (!subtype || subtype->text != "Type3")
                        continue;
                }
                // A holder without Resources passes null, which finds nothing. The entry is a copy
                // and survives the holder.
                if (std::unique_ptr<CPdfObject> entry = EntryIn(DictLookup(holder.get(), "Resources"), "Font", name))
                    return entry;
            } catch (const C_PDF_Exception&) {
                // A damaged XObject or font is passed over; the others are still searched.
            }
        }
    }
    return nullptr;
}

// Asks the caches with the current resources only. They answer gray for a name they cannot find,
// so null here means damage, not absence.
CColorSpaceEntry* CDocumentRenderSource::FindColorSpace(const std::string& name)
{
    CPdfObject value;
    value.type = kPdfName;
    value.SetText(name.data(), name.size());
    try {
        return document_.Caches().GetColorSpace(&value, CurrentResources());
    } catch (const C_PDF_Exception&) {
        // A damaged colour space spoils only the colours drawn with it.
        return nullptr;
    }
}

// Tells only whether the name is defined; the dictionary behind a reference is not read, so
// ReadExtGState can still fail for the same name.
bool CDocumentRenderSource::FindExtGState(const std::string& name)
{
    try {
        return ResourceEntry("ExtGState", name) != nullptr;
    } catch (const C_PDF_Exception&) {
        return false;
    }
}

// Writes params only when it returns true. They are then replaced as a whole, and keys that the
// dictionary lacks take their default values instead of keeping what the caller passed in.
bool CDocumentRenderSource::ReadExtGState(const std::string& name, ExtGStateParams& params)
{
    // The name alone is not enough: GS0 in a form may be another state than GS0 on the page.
    const auto key = std::make_pair(CurrentResources(), name);
    if (auto found = extGStates_.find(key); found != extGStates_.end()) {
        if (found->second)
            params = *found->second;
        // An empty value records an earlier failure, which is answered without reading the entry
        // again.
        return found->second.has_value();
    }
    std::optional<ExtGStateParams> read;
    try {
        std::unique_ptr<CPdfObject> entry = ResourceEntry("ExtGState", name);
        std::unique_ptr<CPdfObject> set = entry ? document_.Context().Resolve(entry.get()) : nullptr;
        if (set) {
            read.emplace();
            // Values may be written in place or as references; resolving here lets the checks
            // below see the real type. Values of an unexpected type are ignored.
            auto value = [&](const char* key) -> std::unique_ptr<CPdfObject> {
                const CPdfObject* v = DictLookup(set.get(), key);
                return v ? document_.Context().Resolve(v) : nullptr;
            };
            // The two keys differ only in case: ca is the alpha of fills, CA that of strokes.
            if (auto ca = value("ca"); ca && ca->type == kPdfNumber)
                read->fillAlpha = ObjectNumberValue(ca.get());
            if (auto ca = value("CA"); ca && ca->type == kPdfNumber)
                read->strokeAlpha = ObjectNumberValue(ca.get());
            if (auto bm = value("BM")) {
                // An array names modes to try in turn; the first is the one this reader knows.
                const CPdfObject* mode = bm->type == kPdfArray ? bm->child : bm.get();
                if (mode && mode->type == kPdfName)
                    read->normalBlend = mode->text == "Normal" || mode->text == "Compatible";
            }
            // Only the name None means no mask; every other value that is present counts as one.
            if (auto mask = value("SMask"))
                read->softMask = !(mask->type == kPdfName && mask->text == "None");
        }
    } catch (const C_PDF_Exception&) {
        // Drops what was read before the error, so a state is never applied in part, such as its
        // alpha without its blend mode.
        read.reset();
    }
    extGStates_[key] = read;
    if (read)
        params = *read;
    return read.has_value();
}

// Answers null for images too, as both kinds share the XObject category; FindImage takes those.
// The result stays valid until Purge, since the map holds each form by pointer and its growth does
// not move them.
const RenderForm* CDocumentRenderSource::FindForm(const std::string& name)
{
    CImageRecord* record = nullptr;
    try {
        std::shared_ptr<CPdfObject> resources;
        std::unique_ptr<CPdfObject> entry = ScopedEntry("XObject", name, &resources);
        if (!entry)
            return nullptr;
        record = CXObjectCache::Of(document_).Load(entry.get(), resources);
    } catch (const C_PDF_Exception&) {
        // An XObject that cannot be read draws nothing; the page goes on.
        return nullptr;
    }
    if (!record || IsImageXObject(*record) || !record->formRecords)
        return nullptr;
    // Keyed by the cache's record and not by name, so the matrix and resources are copied only the
    // first time a record is met.
    std::unique_ptr<Form>& form = forms_[record];
    if (!form) {
        form = std::make_unique<Form>();
        for (size_t i = 0; i < 6; ++i)
            form->render.matrix[i] = static_cast<float>(record->matrix[i]);
        // Borrowed from the record, which belongs to the XObject cache; this is why Purge has to
        // drop the forms with it.
        form->render.records = record->formRecords.get();
        form->resources = record->resources;
    }
    return &form->render;
}

void CDocumentRenderSource::Notice(const std::string& message)
{
    document_.File().Conversion().Notice(message);
}

// Remembers failures as well as fonts, so a missing font is reported once for each name and
// resources on a page, not for every piece of text shown with it.
CPdfFont* CDocumentRenderSource::FindFont(const std::string& name)
{
    const auto key = std::make_pair(CurrentResources(), name);
    if (auto found = fonts_.find(key); found != fonts_.end())
        return found->second;
    CPdfFont* font = nullptr;
    bool defined = false;
    try {
        std::shared_ptr<CPdfObject> scope;
        std::unique_ptr<CPdfObject> entry = ScopedEntry("Font", name, &scope);
        // Searched only when all resources in scope lack the name, so a regular definition is
        // preferred to one found inside a form or font.
        if (!entry)
            entry = NestedFontEntry(name);
        defined = entry != nullptr;
        if (entry) {
            font = document_.Caches().Fonts().LoadFont(entry.get());
            // Type 3 glyph procedures may use names from where the text is shown, so these are the
            // current resources and not the scope in which the font was found.
            std::shared_ptr<CPdfObject> resources = formResources_.empty() ? pageResources_ : formResources_.back();
            if (font)
                LoadType3Font(*font, document_, resources);
        }
    } catch (const C_PDF_Exception&) {
        // A font that cannot be read shows nothing; the page goes on.
        font = nullptr;
    }
    // The flag separates the two causes: a name found nowhere gives, say, "page 3: font /F1 is
    // defined nowhere", while an entry that failed to load gives "cannot be read".
    if (!font)
        Notice("page " + std::to_string(parser_.page ? parser_.page->pageNumber : 0) + ": font /" + name +
            (defined ? " cannot be read" : " is defined nowhere") + "; the text shown with it is left out");
    fonts_[key] = font;
    return font;
}

// Results are not remembered here; repeated draws go through the XObject cache. A form under this
// name answers null.
const CImageRecord* CDocumentRenderSource::FindImage(const std::string& name)
{
    try {
        std::shared_ptr<CPdfObject> resources;
        std::unique_ptr<CPdfObject> entry = ScopedEntry("XObject", name, &resources);
        if (!entry)
            return nullptr;
        CImageRecord* record = CXObjectCache::Of(document_).Load(entry.get(), resources);
        return record && IsImageXObject(*record) ? record : nullptr;
    } catch (const C_PDF_Exception&) {
        return nullptr;
    }
}

const CImageRecord* CDocumentRenderSource::SoftMaskOf(const CImageRecord& image)
{
    const CPdfObject* mask = image.streamObject ? DictLookup(image.streamObject.get(), "SMask") : nullptr;
    // A stream in a PDF is always an indirect object, so a mask that is not a reference cannot be
    // an image.
    if (!mask || mask->type != kPdfReference)
        return nullptr;
    try {
        std::shared_ptr<CPdfObject> resources = formResources_.empty() ? pageResources_ : formResources_.back();
        CImageRecord* record = CXObjectCache::Of(document_).Load(mask, resources);
        // An image that names itself as its mask is turned down, as is a mask that is no image or
        // has a negative sampleBytes.
        return record && record != &image && IsImageXObject(*record) && record->sampleBytes >= 0 ? record : nullptr;
    } catch (const C_PDF_Exception&) {
        return nullptr;
    }
}

// Uses the same stack as forms, so names in the procedure are looked up in the font's resources
// first and then outwards.
void CDocumentRenderSource::EnterGlyphProcedure(const CPdfFont& font)
{
    std::shared_ptr<CPdfObject> resources = formResources_.empty() ? pageResources_ : formResources_.back();
    auto found = glyphResources_.find(&font);
    if (found == glyphResources_.end()) {
        std::shared_ptr<CPdfObject> own;
        try {
            if (const CPdfObject* value = font.fontDict ? DictLookup(font.fontDict.get(), "Resources") : nullptr)
                own = document_.Context().Resolve(value);
        } catch (const C_PDF_Exception&) {
            // The procedure's names are then looked up where the text was shown.
        }
        // Null is stored as well, so a font without resources is examined once. The resources that
        // stand in are chosen on each call instead, because they depend on where the text is
        // shown.
        found = glyphResources_.emplace(&font, std::move(own)).first;
    }
    formResources_.push_back(found->second ? found->second : resources);
}

CTextPage* CDocumentRenderSource::TextPage(int32_t pageNumber)
{
    // The slot is created even when the page does not exist; it stays empty, and the next call
    // tries again.
    std::unique_ptr<CTextPage>& text = textPages_[pageNumber];
    if (!text) {
        CRenderPage* page = LoadPage(pageNumber);
        if (!page)
            return nullptr;
        // The text page gets the address of the render page, which stays put because pages_ holds
        // it by pointer and nothing here removes it.
        text = std::make_unique<CTextPage>(&document_, uint8_t{0}, std::array<double, 5>{1.0, 1.0, 1.0, 1.0, 1.0}, page,
                                           document_.File().Conversion().options.text);
    }
    return text.get();
}

// Frees the text alone; the render page stays, and a later TextPage call builds the text anew.
void CDocumentRenderSource::ReleaseTextPage(int32_t pageNumber)
{
    textPages_.erase(pageNumber);
}

// Starts from the surrounding resources and replaces them if the form has its own. Something is
// pushed in every case, even null, so that each LeaveForm removes exactly what its EnterForm
// added.
void CDocumentRenderSource::EnterForm(const RenderForm& render)
{
    std::shared_ptr<CPdfObject> resources = CurrentResources() ? formResources_.empty() ? pageResources_
                                                                                       : formResources_.back()
                                                               : nullptr;
    // The form is recognised by its address, so it must be the very object that FindForm returned;
    // a copy would be treated as a form without resources.
    for (const auto& [record, form] : forms_)
        if (&form->render == &render && form->resources)
            resources = form->resources;
    formResources_.push_back(std::move(resources));
}

void CDocumentRenderSource::LeaveForm()
{
    // GetDisplayList empties the stack, so a LeaveForm that arrives after it finds nothing to pop.
    if (!formResources_.empty())
        formResources_.pop_back();
}

// Not forced, so the caches go only when the memory load is high enough; otherwise everything here
// is kept. After true, fonts, images and forms obtained earlier must be looked up again.
bool CDocumentRenderSource::Purge()
{
    if (!document_.PurgeCaches(false))
        return false;
    // The XObject cache held the forms' records, the font cache the fonts.
    forms_.clear();
    fonts_.clear();
    extGStates_.clear();
    glyphResources_.clear();
    return true;
}

} // namespace glean
