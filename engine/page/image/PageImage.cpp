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
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/jbig2/JBIG2Rasterizer.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A picture drawn again, on its page or a later one, gives the same answer to the one-colour
// test, and the test may decode all of it: the first answer for each image object is kept for
// the document with what it was tested under, up to kMostKeptTests images.
const char kOneColourTag = 0;
constexpr std::size_t kMostKeptTests = 4096;

struct OneColourAnswer {
    SampleImage samples;  // its colour space not kept: the object's dictionary gives the same
    int64_t dataLength = 0;
    bool oneColour = false;
    uint8_t value = 0;
};
using OneColourCache = std::map<CosObjPlace, OneColourAnswer>;

// Whether an answer found under `kept` holds for `samples`; a mask's answer also depends on
// the fill colour it is drawn in.
bool SameTest(const SampleImage& kept, const SampleImage& samples)
{
    auto sameArray = [](const auto& a, const auto& b) { return std::equal(std::begin(a), std::end(a), std::begin(b)); };
    return kept.rules == samples.rules && kept.width == samples.width && kept.height == samples.height &&
           kept.bits == samples.bits && kept.components == samples.components &&
           kept.imageMask == samples.imageMask && kept.indexed == samples.indexed && kept.hival == samples.hival &&
           kept.labRanges == samples.labRanges && kept.hasDecode == samples.hasDecode &&
           sameArray(kept.decode, samples.decode) && kept.maskBackground == samples.maskBackground &&
           (!samples.imageMask || sameArray(kept.fillRGB, samples.fillRGB));
}

// The document's kept answers with the key of `stream`; null when it has no place in a file,
// or when its pixels depend on the conversion (a JBIG2 picture is decoded only with a folder).
OneColourCache* OneColourCacheOf(CosObjRef stream, CosObjPlace& key)
{
    const auto* data = dynamic_cast<const CosStream*>(stream.Object());
    if (!data || IsJBIG2(*data) || !CosGetObjPlace(stream, key))
        return nullptr;
    CosDocRef doc;
    CosObjGetDoc(doc, stream);
    CosDocContext* context = doc.Context();
    return context ? &context->LayerCache<OneColourCache>(&kOneColourTag) : nullptr;
}

// An image XObject's pixels, decoded from its stream and converted when first read: text
// extraction reads none but the one-colour test's. That test of a placed picture is made when
// it is built, so that what converting throws for the picture drops it then, as converting all
// of it would. What the picture's parameters make the conversion refuse is found at once.
class SampledPixels final : public CEDOCPixelSource {
public:
    SampledPixels(const SampleImage& samples, CosObjRef stream, int64_t dataLength,
                  std::unique_ptr<OrelColorSpace> space, bool testNow)
        : space_(std::move(space)), samples_(samples), stream_(std::move(stream)), dataLength_(dataLength),
          width_(SampleRows(samples, {}).Width())
    {
        if (testNow) {
            CosObjPlace key;
            OneColourCache* cache = OneColourCacheOf(stream_, key);
            const auto kept = cache ? cache->find(key) : OneColourCache::iterator();
            const bool found = cache && kept != cache->end();
            if (found && kept->second.dataLength == dataLength_ && SameTest(kept->second.samples, samples_)) {
                oneColour_ = kept->second.oneColour;
                value_ = kept->second.value;
            } else {
                oneColour_ = !StartShowsTwoColours() && Rows().IsOneColour(&value_);
                if (cache && (found || cache->size() < kMostKeptTests)) {
                    OneColourAnswer& answer = (*cache)[key];
                    answer.samples = samples_;
                    answer.samples.colorSpace = nullptr;
                    answer.dataLength = dataLength_;
                    answer.oneColour = oneColour_;
                    answer.value = value_;
                }
            }
            tested_ = true;
        }
    }

    int Width() const { return width_; }
    int Height() const { return samples_.height; }

    std::vector<uint8_t> MakePixels() const override { return Rows().Pixels().bytes; }

    bool MakeRows(int firstRow, int rowCount, int64_t rowBytes, uint8_t* out) const override
    {
        const SampleRows& rows = Rows();
        if (firstRow < 0 || rowCount < 0 || int64_t(firstRow) + rowCount > rows.Height() ||
            rowBytes != int64_t(rows.Width()) * 3)
            return false;
        rows.Convert(firstRow, rowCount, out);
        return true;
    }

    bool MakeWordRows(int firstRow, int rowCount, int width, uint32_t* out) const override
    {
        const SampleRows& rows = Rows();
        if (firstRow < 0 || rowCount < 0 || int64_t(firstRow) + rowCount > rows.Height() || width != rows.Width())
            return false;
        rows.ConvertWords(firstRow, rowCount, out);
        return true;
    }

    bool IsOneColour(uint8_t* value) const override
    {
        if (!tested_)
            return Rows().IsOneColour(value);
        *value = value_;
        return oneColour_;
    }

private:
    // A large picture is seldom one colour: its first rows, decoded apart from the stream,
    // usually show a second colour, and the rest is then left undecoded. Rows of one colour at
    // the top (a scanned page's margin) widen the look, up to half the picture.
    bool StartShowsTwoColours() const
    {
        constexpr int64_t kFirstLookBytes = int64_t{64} << 10;
        auto* stream = dynamic_cast<CosStream*>(stream_.Object());
        const int64_t rowBytes = SampleRowBytes(samples_.width, samples_.bits, samples_.components);
        if (!stream || rowBytes <= 0)
            return false;
        for (int64_t rows = std::max<int64_t>(1, kFirstLookBytes / rowBytes); 2 * rows <= samples_.height;
             rows *= 8) {
            const size_t wanted = static_cast<size_t>(rowBytes * rows);
            std::vector<char> start = stream->DecodeStart(static_cast<int64_t>(wanted));
            // Fewer bytes than the rows hold (data shorter than the dictionary says): only the
            // whole data tells.
            if (start.size() < wanted)
                return false;
            SampleImage look = samples_;
            look.height = static_cast<int>(rows);
            const auto* bytes = reinterpret_cast<const uint8_t*>(start.data());
            uint8_t value = 0;
            if (!SampleRows(look, bytes, wanted).IsOneColour(&value))
                return true;
        }
        return false;
    }

    // The samples: the stream's decoded data up to the promised length, read in place (the
    // stream is held, and every image of the XObject shares it); bytes past the data read as 0xFF.
    const SampleRows& Rows() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!rows_) {
            if (auto* stream = dynamic_cast<CosStream*>(stream_.Object()); stream && !stream->IsDecoded())
                stream->expectedDecodedSize = dataLength_;
            int length = 0;
            const char* data = CosGetStreamData(stream_, &length);
            const auto* bytes = reinterpret_cast<const uint8_t*>(data);
            const size_t have = data ? std::min(static_cast<size_t>(dataLength_), static_cast<size_t>(length)) : 0;
            rows_.emplace(samples_, bytes, have);
        }
        return *rows_;
    }

    std::unique_ptr<OrelColorSpace> space_;  // the rows borrow it
    SampleImage samples_;
    CosObjRef stream_;
    int64_t dataLength_ = 0;
    int width_ = 0;
    mutable std::mutex lock_;
    mutable std::optional<SampleRows> rows_;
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
        AddCoveringRegion(bounds, context, &placement);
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

    std::unique_ptr<OrelColorSpace> space(samples.colorSpace ? samples.colorSpace->Clone() : nullptr);
    samples.colorSpace = space.get();
    auto source = std::make_shared<SampledPixels>(samples, xobject.GetStream(), dataLength, std::move(space),
                                                  maskDepth == 0);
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
