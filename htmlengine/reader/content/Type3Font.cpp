/*
 * Interprets each glyph procedure of a Type 3 font into a chain of records and hangs the result on
 * the font. The font's own resources are loaded first, then each CharProcs stream is decoded and
 * parsed with the dictionary in force. Later calls return the stored result, whichever resources
 * they pass.
 */
#include "htmlengine/reader/content/Type3Font.h"

#include "htmlengine/reader/content/ContentParser.h"
#include "htmlengine/reader/content/ResourceSet.h"
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

namespace glean {

CType3Font* LoadType3Font(CPdfFont& font, CConvDocument& document, const std::shared_ptr<CPdfObject>& resources)
{
    if (font.kind != kFontType3 || !font.fontDict) return nullptr;
    if (font.type3Glyphs) return static_cast<CType3Font*>(font.type3Glyphs.get());
    auto type3 = std::make_shared<CType3Font>();
    font.type3Glyphs = type3; // set first: a procedure that shows its own font finds it
    CXrefContext& context = document.Context();
    std::shared_ptr<CPdfObject> own;
    if (const CPdfObject* value = DictLookup(font.fontDict.get(), "Resources")) {
        own = context.Resolve(value);
        type3->resourceSet = std::make_shared<CResourceSet>();
        try {
            type3->resourceSet->Load(own, document);
        } catch (const C_PDF_Exception&) {
            // Unreadable resources leave the procedures only the names that did load.
        }
    }
    // The choice is made on the dictionary, not on how much of it loaded: an own dictionary that
    // was only partly readable still replaces the caller's.
    const std::shared_ptr<CPdfObject>& inForce = own ? own : resources;
    const CPdfObject* procs = DictLookup(font.fontDict.get(), "CharProcs");
    std::unique_ptr<CPdfObject> names = procs ? context.Resolve(procs) : nullptr;
    for (const CPdfDictEntry* e = names ? names->entries : nullptr; e; e = e->next) {
        if (!e->key || !e->value) continue;
        CType3Glyph glyph;
        glyph.name = e->key->text;
        std::unique_ptr<CPdfObject> stream = context.Resolve(e->value);
        std::vector<uint8_t> data;
        if (stream && stream->type == kPdfStream && DecodeStream(data, stream.get(), context, false) > 0)
            glyph.records.reset(
                ParseContentRecords(&document, data.data(), static_cast<int32_t>(data.size()), inForce));
        // Added even when decoding gave nothing, so the name stays listed with null records.
        type3->glyphs.push_back(std::move(glyph));
    }
    return type3.get();
}

} // namespace glean
