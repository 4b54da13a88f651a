/*
 * Turns the dictionary of an image XObject into plain values that painting can use without going
 * back to the document objects. Size, depth, colour space and Decode are read first. The stream's
 * filter then decides whether those values stand: a rasterised JBIG2 image or a decoded JPX image
 * overrides them with what its decoder found, and other images get a data length calculated from
 * the dictionary alone. The object owns its colour space, so copying clones it and assignment
 * replaces it.
 */
#include "engine/page/image/OrelImageAttributes.h"

#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/image/ImageSamples.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosArray.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/jbig2/JBIG2Rasterizer.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

CosObjRef Element(CosObjRef array, int index)
{
    CosObjRef value;
    CosArrayGet(value, array, index);
    return value;
}

// Whether "Filter" names `filter`, alone or in an array.
bool NamesFilter(CosStream& stream, const char* filter)
{
    CosObjOwner value = stream.Dict().Get("Filter", true);
    if (auto* name = CosAs<CosName>(value))
        return std::strcmp(name->GetName(), filter) == 0;
    // A Filter that is neither a name nor an array counts as no filter at all.
    auto* array = CosAs<CosArray>(value);
    const int count = array ? array->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        CosObjOwner element = array->Get(i, true);
        auto* name = CosAs<CosName>(element);
        if (name && std::strcmp(name->GetName(), filter) == 0)
            return true;
    }
    return false;
}

// Rows of packed samples times the height; 0 when the parameters make no image (building it
// refuses them then), saturated at the int range.
int ExpectedDataLength(int width, int height, int bits, int components)
{
    if (width <= 0 || height <= 0 || components <= 0 || (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16))
        return 0;
    const int64_t rowBytes = SampleRowBytes(width, bits, components);
    // Multiplied as double because the product of two large sizes may not fit 64 bits. A 1-bit
    // image 10 wide and 3 high has rows of 2 bytes and gives 6.
    const double total = static_cast<double>(rowBytes) * height;
    return SaturatedInt(total);
}

} // namespace

OrelImageAttributes::InvalidParameterToDecode::InvalidParameterToDecode(int n)
    : message_("Image atribute decode parameter " + std::to_string(n) + " out of range")
{
}

OrelImageAttributes::OrelImageAttributes(CosObjRef imageStream, ExtractionContext* context)
{
    CosObjRef dict;
    CosStreamGetDict(dict, imageStream);
    width = CosGetInt(CosDictValue(dict, "Width"));
    height = CosGetInt(CosDictValue(dict, "Height"));
    bitsPerComponent = CosGetInt(CosDictValue(dict, "BitsPerComponent"));
    // A depth of 0 is taken as 1, which also suits image masks; a JPX image gets its real depth
    // further down.
    if (bitsPerComponent == 0)
        bitsPerComponent = 1;
    imageMask = CosGetBool(CosDictValue(dict, "ImageMask"));

    // Held by a smart pointer until the last line, because the destructor does not run when a
    // constructor throws, and the decoders below may throw.
    std::unique_ptr<OrelColorSpace> space;
    CosObjRef spaceObject = CosDictValue(dict, "ColorSpace");
    std::string name;
    // Only a plain name is passed as text; for an array the name stays empty and the space is made
    // from the object.
    if (CosGetType(spaceObject) == kCosTypeName)
        CosGetName(name, spaceObject);
    if (CosGetType(spaceObject) != kCosTypeNone)
        space.reset(CreateColorSpace(name, spaceObject));
    // When no space could be made, the name as written is kept.
    colorSpaceName = space ? ColorSpaceFamilyName(space->GetMode()) : name;

    CosObjRef decodeArray = CosDictValue(dict, "Decode");
    const int decodeType = CosGetType(decodeArray);
    if (decodeType != kCosTypeNone) {
        // A Decode that is present but not an array still sets the flag and leaves the values at
        // zero. Entries past kDecodeValues are ignored, and a short array leaves the rest zero.
        hasDecode = true;
        const int count = decodeType == kCosTypeArray ? CosArrayGetCount(decodeArray) : 0;
        for (int i = 0; i < count && i < kDecodeValues; ++i)
            decode[i] = static_cast<float>(CosGetNumber(Element(decodeArray, i)));
    }

    auto* stream = dynamic_cast<CosStream*>(imageStream.Object());
    // Without a context or a rasteriser folder, a JBIG2 image takes the last branch and is sized
    // from its dictionary.
    if (stream && context && !context->rasteriserFolder.empty() && IsJBIG2(*stream)) {
        LoadJBIG2Bitmap(*stream, context->rasteriserFolder.c_str());
        // These are filled in by the rasterising, so they can be read only after it. The length is
        // that of 1-bit rows in whole bytes: 10 x 3 pixels give 2 x 3 = 6.
        width = stream->imageWidth;
        height = stream->imageHeight;
        dataLength = SaturatedInt(static_cast<int64_t>(height) * ((static_cast<int64_t>(width) + 7) / 8));
    } else if (stream && NamesFilter(*stream, "JPXDecode")) {
        // Only the JPX decoder tells the real size and colours.
        int length = 0;
        // Called for its effect as much as for the length: decoding sets the size and colour text
        // read below. The dictionary's size stays if the decoder reports none.
        CosGetStreamData(imageStream, &length);
        dataLength = length;
        if (stream->imageWidth > 0 && stream->imageHeight > 0) {
            // The JPX decoder tells the real size and gives one byte per component.
            width = stream->imageWidth;
            height = stream->imageHeight;
            bitsPerComponent = 8;
        }
        // The decoder's colours serve only as a fallback; a space from the dictionary wins.
        if (!space && !stream->colorText.empty()) {
            space.reset(CreateColorSpace(stream->colorText, CosObjRef()));
            if (space)
                colorSpaceName = ColorSpaceFamilyName(space->GetMode());
        }
    } else {
        // The length the dictionary promises: the data is decoded only when pixels are read.
        const int components = imageMask ? 1 : space ? space->GetComponentCount() : 0;
        dataLength = ExpectedDataLength(width, height, bitsPerComponent, components);
    }

    if (CosGetType(spaceObject) == kCosTypeArray) {
        CosObjRef family = Element(spaceObject, 0);
        std::string familyName;
        if (CosGetType(family) == kCosTypeName)
            CosGetName(familyName, family);
        if (familyName == "Indexed") {
            indexed = true;
            // The array is [/Indexed base hival table], so hival is the entry at index 2.
            hival = SaturatedInt(CosGetNumber(Element(spaceObject, 2)));
        }
    }
    // Ownership moves to the member last, when nothing that could throw remains.
    colorSpace_ = space.release();
}

OrelImageAttributes::OrelImageAttributes(const OrelImageAttributes& other)
    : colorSpaceName(other.colorSpaceName), indexed(other.indexed), hival(other.hival),
      imageMask(other.imageMask), width(other.width), height(other.height),
      bitsPerComponent(other.bitsPerComponent), dataLength(other.dataLength), hasDecode(other.hasDecode),
      colorSpace_(other.colorSpace_ ? other.colorSpace_->Clone() : nullptr)
{
    for (int i = 0; i < kDecodeValues; ++i)
        decode[i] = other.decode[i];
}

OrelImageAttributes& OrelImageAttributes::operator=(const OrelImageAttributes& other)
{
    if (this == &other)
        return *this;
    // Cloned before the old space is deleted, so a Clone that throws leaves this object as it was.
    OrelColorSpace* space = other.colorSpace_ ? other.colorSpace_->Clone() : nullptr;
    delete colorSpace_;
    colorSpace_ = space;
    colorSpaceName = other.colorSpaceName;
    indexed = other.indexed;
    hival = other.hival;
    imageMask = other.imageMask;
    width = other.width;
    height = other.height;
    bitsPerComponent = other.bitsPerComponent;
    dataLength = other.dataLength;
    hasDecode = other.hasDecode;
    for (int i = 0; i < kDecodeValues; ++i)
        decode[i] = other.decode[i];
    return *this;
}

OrelImageAttributes::~OrelImageAttributes()
{
    delete colorSpace_;
}

// The attributes are built completely before being assigned, so an exception from the stream
// leaves *out untouched. The returned pointer is `out` itself, and the caller keeps owning it.
OrelImageAttributes* OrelXObject::GetImageAttributes(OrelImageAttributes* out, ExtractionContext* context)
{
    *out = OrelImageAttributes(stream_, context);
    return out;
}
