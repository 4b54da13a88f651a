/*
 * Reads XObjects into records owned by the document's cache and hands out plain pointers to them.
 * Load looks for the object's number and generation first, then makes a record, stores it and
 * fills it as an image or a form. Forms recurse: their resources load through CResourceSet, which
 * calls back into Load, so a record must be in the cache before it is filled, and the nesting is
 * counted. Pointers handed out stay valid until Clear.
 */
#include "htmlengine/reader/content/XObjectCache.h"

#include "htmlengine/reader/content/ContentParser.h"
#include "htmlengine/reader/content/ResourceSet.h"
#include "htmlengine/reader/jpx/JpxDecoder.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include <cstring>

namespace glean {

namespace {

// A Width or Height: a number, or a reference to one; 1 for anything else.
int32_t SideValue(CXrefContext& context, const CPdfObject* value)
{
    // A failed resolve also answers 1, so an odd side does not stop the rest of the image from
    // being read.
    if (!value) return 1;
    if (value->type == kPdfNumber) return PdfAtoi(value->Text());
    if (value->type != kPdfReference) return 1;
    try {
        auto resolved = context.Resolve(value);
        return resolved && resolved->type == kPdfNumber ? PdfAtoi(resolved->Text()) : 1;
    } catch (const C_PDF_Exception&) {
        return 1;
    }
}

} // namespace

CXObjectCache& CXObjectCache::Of(CConvDocument& document)
{
    // The cast relies on `xObjects` holding a CXObjectCache, which is what the line before the
    // return puts there.
    CResourceCaches& caches = document.Caches();
    if (!caches.xObjects) caches.xObjects = std::make_unique<CXObjectCache>(document);
    return static_cast<CXObjectCache&>(*caches.xObjects);
}

bool IsImageXObject(const CImageRecord& record)
{
    // The kind is not stored in the record but read from the stream's dictionary each time. A
    // record without a stream object answers false.
    const CPdfObject* subtype = record.streamObject ? DictLookup(record.streamObject.get(), "Subtype") : nullptr;
    return subtype && subtype->text == "Image";
}

CImageRecord* CXObjectCache::Load(const CPdfObject* entryValue, const std::shared_ptr<CPdfObject>& resources)
{
    if (!entryValue) return nullptr;
    // Only a reference has an identity to compare, and both number and generation must match. A
    // direct object skips the search and gets a new record at each call.
    if (entryValue->type == kPdfReference)
        for (const auto& record : records_)
            if (record->objectNumber == entryValue->objNum && record->generation == entryValue->genNum)
                return record.get();
    auto record = std::make_unique<CImageRecord>();
    if (entryValue->type == kPdfReference) {
        record->objectNumber = entryValue->objNum;
        record->generation = entryValue->genNum;
    }
    record->streamObject = document_.Context().Resolve(entryValue);
    const CPdfObject* subtype = DictLookup(record->streamObject.get(), "Subtype");
    if (!subtype) throw C_PDF_Exception(2);
    // In the cache before it is read, so that a form naming itself finds itself.
    CImageRecord* loaded = records_.emplace_back(std::move(record)).get();
    if (subtype->text == "Image") {
        LoadImage(*loaded, resources.get());
    } else if (subtype->text == "Form" && formDepth_ < kMaxFormDepth) {
        // Counts forms being read at this moment, not forms in the cache. The outermost starts at
        // 0, so 32 nested forms are interpreted and the 33rd keeps just its stream.
        ++formDepth_;
        try {
            LoadForm(*loaded, resources);
        } catch (...) {
            // The cache lives on after a failed form, so the count must be restored here too.
            // Otherwise each failure would lower the depth left for later forms.
            --formDepth_;
            throw;
        }
        --formDepth_;
    }
    return loaded;
}

// Ref, Metadata and PieceInfo, together or not, change nothing in how a form is read.
void CXObjectCache::LoadForm(CImageRecord& record, const std::shared_ptr<CPdfObject>& resources)
{
    CXrefContext& context = document_.Context();
    CPdfObject* stream = record.streamObject.get();
    if (const CPdfObject* own = DictLookup(stream, "Resources")) {
        record.resources = std::shared_ptr<CPdfObject>(context.Resolve(own));
        record.resourceSet = std::make_shared<CResourceSet>();
        record.resourceSet->Load(record.resources, document_);
    } else {
        // Shares the caller's dictionary and leaves `resourceSet` null, so a lookup one level down
        // finds nothing in this form.
        record.resources = resources;
    }
    // Fills at most `count` slots. An absent key or a short array leaves the remaining slots at
    // the record's initial values, and extra elements are ignored.
    auto readNumbers = [&](const char* key, double* out, int count) {
        const CPdfObject* value = DictLookup(stream, key);
        if (!value) return;
        std::unique_ptr<CPdfObject> array = context.Resolve(value);
        int i = 0;
        for (const CPdfObject* e = array ? array->child : nullptr; e && i < count; e = e->next)
            out[i++] = ObjectNumberValue(e);
    };
    readNumbers("BBox", record.bbox.data(), 4);
    readNumbers("Matrix", record.matrix.data(), 6);
    std::vector<uint8_t> data;
    // For a form `sampleBytes` holds the result of decoding its content, and `formRecords` stays
    // null unless that is positive.
    record.sampleBytes = DecodeStream(data, stream, context, false);
    if (record.sampleBytes > 0)
        record.formRecords.reset(
            ParseContentRecords(&document_, data.data(), static_cast<int32_t>(data.size()), record.resources));
}

namespace {

// Wraps the name in a temporary object so that it takes the same path as a name read from an
// image's ColorSpace entry. The object lives only for the call.
CColorSpaceEntry* DeviceSpace(CConvDocument& document, const char* name, const CPdfObject* resources)
{
    CPdfObject space;
    space.type = kPdfName;
    space.SetText(name, std::strlen(name));
    return document.Caches().GetColorSpace(&space, resources);
}

} // namespace

void CXObjectCache::LoadImage(CImageRecord& record, const CPdfObject* resources)
{
    CXrefContext& context = document_.Context();
    CPdfObject* stream = record.streamObject.get();
    record.width = SideValue(context, DictLookup(stream, "Width"));
    record.height = SideValue(context, DictLookup(stream, "Height"));
    if (const CPdfObject* decode = DictLookup(stream, "Decode")) {
        std::unique_ptr<CPdfObject> resolved = context.Resolve(decode);
        // Only the first character of the first element is looked at: [1 0] starts with '1' and
        // inverts, [0 1] does not.
        if (resolved && resolved->type == kPdfArray && resolved->child)
            record.decodeInverted = resolved->child->text[0] == '1';
    }
    const CPdfObject* mask = DictLookup(stream, "ImageMask");
    if (mask && mask->text == "true") {
        // A mask gets one bit and gray whatever its dictionary says about depth or colour space.
        record.bitsPerComponent = 1;
        record.imageMask = 1;
        record.colorSpace = &document_.Caches().defaultGray;
    } else {
        const CPdfObject* bits = DictLookup(stream, "BitsPerComponent");
        // -1 marks an absent depth, which the codestream step below may still fill in.
        record.bitsPerComponent = bits ? PdfAtoi(bits->Text()) : -1;
        if (const CPdfObject* space = DictLookup(stream, "ColorSpace"))
            record.colorSpace = document_.Caches().GetColorSpace(space, resources);
    }
    // A run whose writers draw no pictures leaves the samples undecoded (sampleBytes -1).
    if (!context.conversion.options.imageSamples)
        return;
    record.sampleBytes = DecodeStream(record.samples, stream, context, false);
    // A JPEG 2000 image may leave its sample depth and colour space to the codestream.
    if (!record.imageMask && (record.bitsPerComponent <= 0 || !record.colorSpace) && record.sampleBytes > 0) {
        std::vector<uint8_t> codestream;
        int components = 0, precision = 0;
        // The stream was decrypted in place by the decode above.
        if (JpxInputOf(codestream, stream, context, true) > 0 &&
            JpxSampleLayout(codestream, &components, &precision) && precision <= 16) {
            // Only gaps are filled, so values from the dictionary win. One component gives gray
            // and four give CMYK; with other counts the colour space stays null.
            if (record.bitsPerComponent <= 0)
                record.bitsPerComponent = precision;
            if (!record.colorSpace && components == 1)
                record.colorSpace = &document_.Caches().defaultGray;
            else if (!record.colorSpace && components == 4)
                record.colorSpace = DeviceSpace(document_, "DeviceCMYK", resources);
        }
    }
}

} // namespace glean
