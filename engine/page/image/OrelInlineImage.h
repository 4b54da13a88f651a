#pragma once
// OrelInlineImage: one inline image (BI ... ID ... EI) between reading and painting: the same
// attributes as an image XObject, the filter names, the raw decode-parameter text and the data,
// which the inline filter chain decodes in place. Owns its colour space (cloned on copy) and
// its data. The filter steps throw what the reader's decoders throw (std::runtime_error,
// LZWDecode::BadStream, CCITTFaxDecode::BadStream, CosStream::UnknownPredictor) and
// UnknownFilter for a name no step decodes; the sample conversion throws
// InvalidParameterToDecode for a Decode pair past the fourth component.
#include "engine/page/content/StringIterator.h"
#include "engine/page/limits/PageLimits.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/image/ImageLimits.h"

#include <cstdint>
#include <string>
#include <vector>

class CosDict;
class OrelColorSpace;

class OrelInlineImage {
public:
    class Exception : public OrelException {};
    class InvalidParameterToDecode : public Exception {
    public:
        explicit InvalidParameterToDecode(int n);
        const char* What() const override { return message_.c_str(); }

    private:
        std::string message_;
    };
    // A filter that no inline step decodes: the image cannot be read.
    class UnknownFilter : public Exception {
    public:
        explicit UnknownFilter(const std::string& name) : message_("Unknown inline image filter " + name) {}
        const char* What() const override { return message_.c_str(); }

    private:
        std::string message_;
    };

    static constexpr int kDecodeValues = 8;

    OrelInlineImage() = default;
    OrelInlineImage(const OrelInlineImage& other);
    OrelInlineImage& operator=(const OrelInlineImage& other);
    virtual ~OrelInlineImage();

    // Takes ownership of `space` (may be null), deleting the one held.
    void SetColorSpace(OrelColorSpace* space);
    const OrelColorSpace* ColorSpace() const { return colorSpace_; }

    // Expected size height x ((bits x components x width + 7) / 8), computed wide: -1 when it
    // is negative or overflows an int. The encoded length: the expected size without a filter,
    // MeasureRunLength from `data` (the first data byte) for a lone RunLength filter, 0
    // otherwise (the end marker finds it).
    void SetSizes(int components, const StringIterator& data);
    // Whether every filter name is one the chain decodes.
    bool FiltersKnown() const;
    // Runs the filter chain on the data, then copies min(length, decoded size) bytes to out.
    // With an allowance, every step's output is taken from it, and a step that would pass it
    // throws std::runtime_error.
    void DecodeData(char* out, int length, int64_t* allowance = nullptr);

    void DecodeASCII85();
    void DecodeASCIIHex();
    void DecodeRunLength();
    void DecodeLZW();
    void DecodeDCT();
    void DecodeFlate(const CosDict* parms);
    void DecodeCCITTFax(const CosDict* parms);

    std::string colorSpaceName = "DeviceGray";
    bool indexed = false;
    int hival = 0;
    bool imageMask = false;
    int width = 0;
    int height = 0;
    int bitsPerComponent = 0;
    double decode[kDecodeValues] = {};
    bool hasDecode = false;
    int expectedSize = 0;
    int encodedLength = 0;
    std::vector<std::string> filters;
    std::vector<char> data;
    std::string decodeParms;

private:
    OrelColorSpace* colorSpace_ = nullptr;
    // The most one filter step may put out.
    int64_t stepLimit_ = PageLimitsInForce().maxImageBytes;
};

// The encoded bytes a RunLength encoding from the cursor on needs to give `expected` decoded bytes,
// the byte that stopped the walk included unless the data ended. Throws std::runtime_error
// "unexpected end of stream" when a copy or repeat runs past the end.
int MeasureRunLength(StringIterator it, int expected);
