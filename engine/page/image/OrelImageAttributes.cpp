#include "engine/page/image/OrelImageAttributes.h"

#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/image/ImageSamples.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/jbig2/JBIG2Rasterizer.h"

#include <memory>

namespace {

CosObjRef Get(CosObjRef dict, const char* key)
{
    CosObjRef value;
    CosDictGet(value, dict, key);
    return value;
}

CosObjRef Element(CosObjRef array, int index)
{
    CosObjRef value;
    CosArrayGet(value, array, index);
    return value;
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
    width = CosGetInt(Get(dict, "Width"));
    height = CosGetInt(Get(dict, "Height"));
    bitsPerComponent = CosGetInt(Get(dict, "BitsPerComponent"));
    if (bitsPerComponent == 0)
        bitsPerComponent = 1;
    imageMask = CosGetBool(Get(dict, "ImageMask"));

    std::unique_ptr<OrelColorSpace> space;
    CosObjRef spaceObject = Get(dict, "ColorSpace");
    std::string name;
    if (CosGetType(spaceObject) == kCosTypeName)
        CosGetName(name, spaceObject);
    if (CosGetType(spaceObject) != kCosTypeNone)
        space.reset(CreateColorSpace(name, spaceObject));
    colorSpaceName = space ? ColorSpaceFamilyName(space->GetMode()) : name;

    CosObjRef decodeArray = Get(dict, "Decode");
    const int decodeType = CosGetType(decodeArray);
    if (decodeType != kCosTypeNone) {
        hasDecode = true;
        const int count = decodeType == kCosTypeArray ? CosArrayGetCount(decodeArray) : 0;
        for (int i = 0; i < count && i < kDecodeValues; ++i)
            decode[i] = static_cast<float>(CosGetNumber(Element(decodeArray, i)));
    }

    auto* stream = dynamic_cast<CosStream*>(imageStream.Object());
    if (stream && context && !context->rasteriserFolder.empty() && IsJBIG2(*stream)) {
        LoadJBIG2Bitmap(*stream, context->rasteriserFolder.c_str());
        width = stream->imageWidth;
        height = stream->imageHeight;
        dataLength = SaturatedInt(static_cast<int64_t>(height) * ((static_cast<int64_t>(width) + 7) / 8));
    } else {
        int length = 0;
        CosGetStreamData(imageStream, &length);
        dataLength = length;
        if (stream && stream->imageWidth > 0 && stream->imageHeight > 0) {
            // The JPX decoder tells the real size and gives one byte per component.
            width = stream->imageWidth;
            height = stream->imageHeight;
            bitsPerComponent = 8;
        }
        if (!space && stream && !stream->colorText.empty()) {
            space.reset(CreateColorSpace(stream->colorText, CosObjRef()));
            if (space)
                colorSpaceName = ColorSpaceFamilyName(space->GetMode());
        }
    }

    if (CosGetType(spaceObject) == kCosTypeArray) {
        CosObjRef family = Element(spaceObject, 0);
        std::string familyName;
        if (CosGetType(family) == kCosTypeName)
            CosGetName(familyName, family);
        if (familyName == "Indexed") {
            indexed = true;
            hival = SaturatedInt(CosGetNumber(Element(spaceObject, 2)));
        }
    }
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

OrelImageAttributes* OrelXObject::GetImageAttributes(OrelImageAttributes* out, ExtractionContext* context)
{
    *out = OrelImageAttributes(stream_, context);
    return out;
}
