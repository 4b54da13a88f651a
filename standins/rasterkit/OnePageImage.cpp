/*
 * Opens a PDF and walks from its root through the first page's resources to an image XObject, then
 * returns the image's size, its JBIG2 data and any globals. Take checks the type at each step of
 * the walk, so a file of another shape ends in std::runtime_error.
 */
#include "standins/rasterkit/OnePageImage.h"

#include "engine/reader/CosArray.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "platform/text/TextCodec.h"

#include <cstring>
#include <stdexcept>

namespace rasterkit {
namespace {

// The type is checked while object still owns the value, so a throw frees it; release comes only
// after. A null object fails the cast and throws too.
template <class T>
std::unique_ptr<T> Take(CosObjOwner object)
{
    if (!dynamic_cast<T*>(object.get()))
        throw std::runtime_error("not a one-page image file");
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

// The first value of the XObject dictionary that is an image stream.
bool FindImage(CosObjOwner, CosObjOwner value, void* user)
{
    auto* stream = CosAs<CosStream>(value);
    if (!stream)
        return true;
    CosObjOwner subtype = stream->Dict().Get("Subtype", true);
    auto* name = CosAs<CosName>(subtype);
    if (!name || std::strcmp(name->GetName(), "Image") != 0)
        return true;
    *static_cast<CosObjOwner*>(user) = std::move(value);
    return false;
}

bool IsJBIG2Name(const CosObj* object)
{
    auto* name = dynamic_cast<const CosName*>(object);
    return name && std::strcmp(name->GetName(), "JBIG2Decode") == 0;
}

// Missing, non-integer, zero and negative entries all throw, so callers get a size of at least 1.
int IntegerEntry(const CosDict& dict, const char* key)
{
    CosObjOwner value = dict.Get(key, true);
    auto* integer = CosAs<CosInteger>(value);
    if (!integer || integer->GetValue() <= 0)
        throw std::runtime_error("not a one-page image file");
    return integer->GetValue();
}

} // namespace

OnePageImage ReadOnePageImage(const std::string& pdfPath)
{
    std::u16string path = platform::Utf8ToUtf16(pdfPath);
    CosDoc doc(path.c_str(), "");
    auto root = Take<CosDict>(doc.GetRoot());
    auto pages = Take<CosDict>(root->Get("Pages", true));
    auto kids = Take<CosArray>(pages->Get("Kids", true));
    auto page = Take<CosDict>(kids->Get(0, true));
    auto resources = Take<CosDict>(page->Get("Resources", true));
    auto xobjects = Take<CosDict>(resources->Get("XObject", true));
    CosObjOwner found;
    // If the dictionary holds no image, found stays empty and Take throws on the next line.
    xobjects->Enumerate(FindImage, &found, true);
    auto image = Take<CosStream>(std::move(found));

    OnePageImage result;
    result.width = IntegerEntry(image->Dict(), "Width");
    result.height = IntegerEntry(image->Dict(), "Height");

    CosObjOwner filter = image->Dict().Get("Filter", true);
    CosObjOwner parms = image->Dict().Get("DecodeParms", true);
    // A filter may be a bare name or an array of one; the array form is unwrapped, and its
    // parameters with it, so the checks below see one shape.
    if (auto* array = CosAs<CosArray>(filter)) {
        if (array->GetCount() != 1)
            throw std::runtime_error("JBIG2Decode is not the only filter");
        filter = array->Get(0, true);
        if (auto* parmsArray = CosAs<CosArray>(parms))
            parms = parmsArray->Get(0, true);
    }
    if (!IsJBIG2Name(filter.get()))
        throw std::runtime_error("JBIG2Decode is not the only filter");
    result.data = image->Data();
    if (auto* parmsDict = CosAs<CosDict>(parms)) {
        CosObjOwner globals = parmsDict->Get("JBIG2Globals", true);
        // Globals are optional: without them the vector stays empty, which DecodeJBIG2Page takes
        // as none.
        if (auto* globalsStream = CosAs<CosStream>(globals)) {
            const char* bytes = globalsStream->GetDecodedData();
            if (bytes)
                result.globals.assign(bytes, bytes + globalsStream->GetDecodedSize());
        }
    }
    return result;
}

} // namespace rasterkit
