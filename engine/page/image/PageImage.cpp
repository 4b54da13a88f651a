#include "engine/page/image/PageImage.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/content/GraphicsState.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/page/image/ImageLimits.h"
#include "engine/page/image/ImagePlacement.h"
#include "engine/page/image/ImageSamples.h"
#include "engine/page/image/OrelImageAttributes.h"
#include "engine/page/image/XObjectNodes.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/paint/ClipState.h"
#include "engine/page/resources/OrelXObject.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An image XObject's pixels, converted from its samples when first read. The one-colour test
// a placed picture needs is made when it is built, so that what converting throws for the
// picture's parameters drops it then, as converting all of it would.
class SampledPixels final : public CEDOCPixelSource {
public:
    SampledPixels(const SampleImage& samples, std::vector<uint8_t> buffer, std::unique_ptr<OrelColorSpace> space,
                  bool testNow)
        : space_(std::move(space)), rows_(samples, std::move(buffer))
    {
        if (testNow) {
            oneColour_ = rows_.IsOneColour(&value_);
            tested_ = true;
        }
    }

    int Width() const { return rows_.Width(); }
    int Height() const { return rows_.Height(); }

    std::vector<uint8_t> MakePixels() const override { return rows_.Pixels().bytes; }

    bool IsOneColour(uint8_t* value) const override
    {
        if (!tested_)
            return rows_.IsOneColour(value);
        *value = value_;
        return oneColour_;
    }

private:
    std::unique_ptr<OrelColorSpace> space_;  // the rows borrow it
    SampleRows rows_;
    bool tested_ = false;
    bool oneColour_ = false;
    uint8_t value_ = 0;
};

// White against a light fill colour, black against a dark one.
uint32_t MaskBackground(const double* fill)
{
    double distance = 0;
    for (int c = 0; c < 3; ++c)
        distance += (1 - fill[c]) * (1 - fill[c]);
    return distance < 0.75 ? 0x000000u : 0xFFFFFFu;
}

// The mask image built from `mask`; null when it has no usable colour space.
CEDOCImage* BuildMaskImage(OrelXObject* mask, const OrelMatrix& placement, const OrelColorSpace* fillSpace,
                           const double* fillRGB, ExtractionContext& context, int maskDepth)
{
    XObjectNode node;
    node.xobject = mask;
    auto image = std::make_unique<CEDOCImage>();
    image->name = mask->GetXObjectName().c_str();
    node.image = image.get();
    BuildPageImage(node, placement, fillSpace, fillRGB, context, maskDepth);
    if (!node.image) {
        image.release();  // BuildPageImage deleted it
        return nullptr;
    }
    return image.release();
}

} // namespace

int PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState& state)
{
    if (xobject.GetSubtype() == "Form") {
        xobject.RunContents(&context);
        return 0;
    }
    if (xobject.GetSubtype() != "Image")
        return 0;
    if (!TakeImageCount(context))
        return 0;
    StartClipState(context);
    const OrelMatrix placement = PlacementMatrix(state.ctm, context);
    const CEDOCRect bounds = PlacementBounds(placement);
    bool masked = false;
    if (context.options & kOptionPageImages) {
        // XObjects are built when content first names them; each gets its node then.
        XObjectNode* node = context.xobjectNodes.Find(&xobject);
        if (!node)
            node = context.xobjectNodes.Push(&xobject);
        CEDOCImage* image = NewPageImage(*node, placement, state.fillColorSpace.get(), state.fillRGB, context);
        if (!image) {
            context.status |= kStatusImageNotMade;
        } else {
            masked = image->maskImage != nullptr;
            // A flat picture becomes a path and the image is deleted: the node must not keep it.
            if (!PlaceOnPage(image, placement, bounds, context, state.clipReset != 0))
                node->image = nullptr;
        }
    }
    if (!(context.options & kOptionNoPathsNoRegions) && !masked)
        AddCoveringRegion(bounds, context);
    return 0;
}

CEDOCImage* NewPageImage(XObjectNode& node, const OrelMatrix& placement, const OrelColorSpace* fillSpace,
                         const double* fillRGB, ExtractionContext& context)
{
    auto* image = new CEDOCImage;
    node.image = image;
    try {
        image->name = node.xobject->GetXObjectName().c_str();
        BuildPageImage(node, placement, fillSpace, fillRGB, context);
    } catch (...) {
        const PageFailure failure = CurrentPageFailure();
        if (failure.kind == PageFailureKind::kUnknownFilter && failure.detail == "JBIG2Decode")
            context.status |= kStatusJBIG2Unknown;
        // BuildPageImage may have deleted it already (no colour space) before a later throw.
        delete node.image;
        node.image = nullptr;
    }
    return node.image;
}

void BuildPageImage(XObjectNode& node, const OrelMatrix& placement, const OrelColorSpace* fillSpace,
                    const double* fillRGB, ExtractionContext& context, int maskDepth)
{
    CEDOCImage* image = node.image;
    OrelXObject& xobject = *node.xobject;
    OrelImageAttributes attributes;
    xobject.GetImageAttributes(&attributes, &context);
    image->Set(0, 0, static_cast<float>(attributes.width), static_cast<float>(attributes.height));
    image->colorModel = 1;

    SampleImage samples;
    samples.rules = SampleImage::kXObject;
    samples.width = attributes.width;
    samples.height = attributes.height;
    samples.bits = attributes.bitsPerComponent;
    samples.imageMask = attributes.imageMask;
    samples.indexed = attributes.indexed;
    samples.hival = attributes.hival;
    samples.labRanges = attributes.colorSpaceName == "Lab";
    samples.hasDecode = attributes.hasDecode;
    for (int i = 0; i < OrelImageAttributes::kDecodeValues; ++i)
        samples.decode[i] = attributes.decode[i];
    for (int c = 0; c < 3; ++c)
        samples.fillRGB[c] = fillRGB[c];
    if (!attributes.imageMask) {
        const OrelColorSpace* space = attributes.ColorSpace();
        const int n = space ? space->GetComponentCount() : 0;
        if (n == 0) {
            delete image;
            node.image = nullptr;
            return;
        }
        samples.colorSpace = space;
        samples.components = n;
    } else {
        image->maskFlag = 1;
        samples.components = 1;
        if (attributes.bitsPerComponent == 1) {
            image->maskBackground = MaskBackground(fillRGB);
            samples.maskBackground = image->maskBackground;
        }
    }

    const int64_t rowBytes = SampleRowBytes(samples.width, samples.bits, samples.components);
    const int64_t dataLength =
        attributes.imageMask ? rowBytes * std::max(attributes.height, 0) : attributes.dataLength;
    const int64_t pixelBytes = ConvertedBytes(samples.width, samples.height, samples.bits, samples.components);
    if (!image_limits::FitsImageBuffer(dataLength) || !image_limits::FitsImageBuffer(pixelBytes))
        throw std::runtime_error("Image too large");
    ChargeImageBytes(context, dataLength + pixelBytes);
    // Samples past the decoded data read as 0xFF; only that tail is filled, not the whole buffer.
    const std::string_view data = xobject.GetData();
    const size_t wanted = static_cast<size_t>(dataLength);
    const size_t have = std::min(wanted, data.size());
    std::vector<uint8_t> buffer;
    buffer.reserve(wanted);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    buffer.assign(bytes, bytes + have);
    buffer.resize(wanted, 0xFF);

    std::unique_ptr<OrelColorSpace> space(samples.colorSpace ? samples.colorSpace->Clone() : nullptr);
    samples.colorSpace = space.get();
    auto source = std::make_shared<SampledPixels>(samples, std::move(buffer), std::move(space), maskDepth == 0);
    image->width = source->Width();
    image->height = source->Height();
    image->bitsPerComponent = 8;
    image->rowAlignment = 8;
    image->SetPixelSource(std::move(source));

    if (maskDepth >= PageLimitsInForce().maxMaskDepth)
        return;
    if (OrelXObject* smask = xobject.GetSMask()) {
        image->maskImage = BuildMaskImage(smask, placement, fillSpace, fillRGB, context, maskDepth + 1);
    } else if (OrelXObject* mask = xobject.GetMask()) {
        const double white[3] = {1, 1, 1};
        image->maskImage = BuildMaskImage(mask, placement, fillSpace, white, context, maskDepth + 1);
    }
}
