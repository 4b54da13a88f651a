#pragma once
// OrelImageAttributes: the dictionary of one image XObject, read once per painting: colour
// space (owned, cloned on copy), image-mask flag, size, bits per component, data length and
// Decode array. The data length is the one the size promises; only a JPX image (whose decoder
// tells its real size and colours) is decoded here, and a JBIG2 image rasterised when the
// context names a rasteriser folder, so the constructor passes on their exceptions
// (CosStream::UnknownFilter, decoder errors, the JBIG2 road's std::runtime_error).
// InvalidParameterToDecode is thrown by the sample conversion for a Decode pair past the
// fourth component.
#include "engine/page/geometry/OrelException.h"
#include "engine/reader/CosHandles.h"

#include <string>

class ExtractionContext;
class OrelColorSpace;

class OrelImageAttributes {
public:
    class Exception : public OrelException {};
    class InvalidParameterToDecode : public Exception {
    public:
        explicit InvalidParameterToDecode(int n);
        const char* What() const override { return message_.c_str(); }

    private:
        std::string message_;
    };

    static constexpr int kDecodeValues = 8;

    OrelImageAttributes() = default;
    // `context` may be null: no JBIG2 rasterising then.
    OrelImageAttributes(CosObjRef imageStream, ExtractionContext* context);
    OrelImageAttributes(const OrelImageAttributes& other);
    OrelImageAttributes& operator=(const OrelImageAttributes& other);
    virtual ~OrelImageAttributes();

    const OrelColorSpace* ColorSpace() const { return colorSpace_; }

    std::string colorSpaceName;
    bool indexed = false;
    int hival = 0;
    bool imageMask = false;
    int width = 0;
    int height = 0;
    int bitsPerComponent = 0;
    int dataLength = 0;
    double decode[kDecodeValues] = {};
    bool hasDecode = false;

private:
    OrelColorSpace* colorSpace_ = nullptr;
};
