/*
 * Holds an inline image and undoes its filters. The data length is settled first from the
 * dictionary's numbers, because the reader needs it to know where the data stops in the content.
 * Later the filters run in their written order over a single buffer, each step replacing the
 * buffer with its output and taking its size from the page's allowance when one is given. Decode
 * parameters reach the steps through a rewritten dictionary holding just integers and booleans.
 * Decoding uses up the encoded data, so it can be done once per object; callers that need the
 * original work on a copy.
 */
#include "engine/page/image/OrelInlineImage.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/content/Tokenizer.h"
#include "engine/page/image/ImageSamples.h"
#include "engine/reader/CosDict.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/DecodeParms.h"
#include "engine/reader/filters/ASCII85Filter.h"
#include "engine/reader/filters/ASCIIHexFilter.h"
#include "engine/reader/filters/CCITTFaxDecode.h"
#include "engine/reader/filters/DCTFilter.h"
#include "engine/reader/filters/FlateFilter.h"
#include "engine/reader/filters/LZWDecode.h"
#include "engine/reader/filters/Predictors.h"
#include "engine/reader/filters/RunLengthFilter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>

namespace {

using Step = void (*)(OrelInlineImage& image, const CosDict* parms);

// One known filter. Both names are matched as prefixes, and the first matching row is used.
struct InlineFilter {
    const char* fullName;
    const char* abbreviation;
    Step step;
};

// Only the Flate and CCITT steps are handed the decode parameters; the others ignore them.
const InlineFilter kInlineFilters[] = {
    {"ASCII85Decode", "A85", [](OrelInlineImage& i, const CosDict*) { i.DecodeASCII85(); }},
    {"ASCIIHexDecode", "AHx", [](OrelInlineImage& i, const CosDict*) { i.DecodeASCIIHex(); }},
    {"FlateDecode", "Fl", [](OrelInlineImage& i, const CosDict* p) { i.DecodeFlate(p); }},
    {"LZWDecode", "LZW", [](OrelInlineImage& i, const CosDict*) { i.DecodeLZW(); }},
    {"RunLengthDecode", "RL", [](OrelInlineImage& i, const CosDict*) { i.DecodeRunLength(); }},
    {"CCITTFaxDecode", "CCF", [](OrelInlineImage& i, const CosDict* p) { i.DecodeCCITTFax(p); }},
    {"DCTDecode", "DCT", [](OrelInlineImage& i, const CosDict*) { i.DecodeDCT(); }},
};

bool HasPrefix(const std::string& name, const char* prefix)
{
    // A name shorter than the prefix compares unequal, so "Fl" fails against "FlateDecode" and
    // matches by its abbreviation.
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

const InlineFilter* FindInlineFilter(const std::string& name)
{
    for (const InlineFilter& filter : kInlineFilters)
        if (HasPrefix(name, filter.fullName) || HasPrefix(name, filter.abbreviation))
            return &filter;
    return nullptr;
}

// The decode parameters that the steps read (integers and booleans) as a dictionary of their
// own writing: the text comes straight from the content, and only what it names is passed on.
std::string CanonicalParms(const std::string& text)
{
    // An empty result means no parameters, and DecodeData then makes no dictionary. For "<</K
    // -1/Columns 1728>>" the result is "<< /K -1 /Columns 1728 >>".
    if (text.compare(0, 2, "<<") != 0)
        return std::string();
    std::string out = "<<";
    StringIterator it(text.data() + 2, text.data() + text.size());
    try {
        Tokenizer tokens(it);
        while (!tokens.AtEnd() && tokens.Current().kind == kTokenName) {
            const std::string key = tokens.Current().text;
            tokens.NextToken();
            if (tokens.AtEnd())
                break;
            const Token& value = tokens.Current();
            // Keys with characters other than letters and digits are dropped, so that nothing in a
            // key can change the structure of the text being written.
            const bool keyIsPlain = std::all_of(key.begin(), key.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            });
            if (keyIsPlain && value.kind == kTokenNumber)
                out += " /" + key + " " + std::to_string(SaturatedInt(value.number));
            else if (keyIsPlain && (value.text == "true" || value.text == "false"))
                out += " /" + key + " " + value.text;
            // A name in the value's place is not skipped; it stays current and the loop takes it
            // as the next key.
            if (value.kind != kTokenName)
                tokens.NextToken();
        }
    } catch (const OrelException&) {
        // The closing ">>" (or damage) ends the entries.
    }
    return out + " >>";
}

std::span<const char> Bytes(const std::vector<char>& data)
{
    return {data.data(), data.size()};
}

} // namespace

OrelInlineImage::InvalidParameterToDecode::InvalidParameterToDecode(int n)
    : message_("Image atribute decode parameter " + std::to_string(n) + " out of range")
{
}

// A deep copy, including the encoded data and a clone of the colour space. stepLimit_ is left out
// because DecodeData sets it before running a step.
OrelInlineImage::OrelInlineImage(const OrelInlineImage& other)
    : colorSpaceName(other.colorSpaceName), indexed(other.indexed), hival(other.hival),
      imageMask(other.imageMask), width(other.width), height(other.height),
      bitsPerComponent(other.bitsPerComponent), hasDecode(other.hasDecode), expectedSize(other.expectedSize),
      encodedLength(other.encodedLength), filters(other.filters), data(other.data),
      decodeParms(other.decodeParms), colorSpace_(other.colorSpace_ ? other.colorSpace_->Clone() : nullptr)
{
    std::copy(std::begin(other.decode), std::end(other.decode), std::begin(decode));
}

OrelInlineImage& OrelInlineImage::operator=(const OrelInlineImage& other)
{
    if (this == &other)
        return *this;
    // Whatever may throw happens while making the copy, before this object changes. After the swap
    // the copy holds the old colour space and frees it on leaving.
    OrelInlineImage copy(other);
    std::swap(colorSpace_, copy.colorSpace_);
    colorSpaceName = std::move(copy.colorSpaceName);
    indexed = copy.indexed;
    hival = copy.hival;
    imageMask = copy.imageMask;
    width = copy.width;
    height = copy.height;
    bitsPerComponent = copy.bitsPerComponent;
    std::copy(std::begin(copy.decode), std::end(copy.decode), std::begin(decode));
    hasDecode = copy.hasDecode;
    expectedSize = copy.expectedSize;
    encodedLength = copy.encodedLength;
    filters = std::move(copy.filters);
    data = std::move(copy.data);
    decodeParms = std::move(copy.decodeParms);
    return *this;
}

OrelInlineImage::~OrelInlineImage()
{
    delete colorSpace_;
}

// Takes ownership of `space`, which may be null. It must not be the pointer already held, since
// that one is deleted first.
void OrelInlineImage::SetColorSpace(OrelColorSpace* space)
{
    delete colorSpace_;
    colorSpace_ = space;
}

void OrelInlineImage::SetSizes(int components, const StringIterator& it)
{
    // Rounded up to whole bytes: 10 samples of 1 bit give (10 + 7) / 8 = 2. A total that is
    // negative or above the int range is recorded as -1.
    const int64_t rowBytes =
        (static_cast<int64_t>(bitsPerComponent) * components * width + 7) / 8;
    const int64_t size = static_cast<int64_t>(height) * rowBytes;
    expectedSize = size < 0 || size > INT_MAX || rowBytes < 0 || height < 0 ? -1 : static_cast<int>(size);
    if (filters.empty())
        encodedLength = expectedSize;
    else if (filters.size() == 1 && (filters[0] == "RL" || filters[0] == "RunLengthDecode"))
        encodedLength = MeasureRunLength(it, expectedSize);
    else
        encodedLength = 0;
}

// An image without filters passes, as there is nothing to decode.
bool OrelInlineImage::FiltersKnown() const
{
    return std::all_of(filters.begin(), filters.end(),
                       [](const std::string& name) { return FindInlineFilter(name) != nullptr; });
}

// Copies at most `length` bytes and leaves the rest of `out` as it was, so the caller decides what
// missing data looks like by filling the buffer beforehand.
void OrelInlineImage::DecodeData(char* out, int length, int64_t* allowance)
{
    std::unique_ptr<CosDict> parms;
    const std::string parmsText = CanonicalParms(decodeParms);
    if (!parmsText.empty()) {
        CosObjSource source;
        // The source points into parmsText, which therefore has to stay alive while the dictionary
        // is built.
        source.text = parmsText.data();
        source.length = static_cast<int>(parmsText.size());
        parms = std::make_unique<CosDict>(source);
    }
    for (const std::string& name : filters) {
        const InlineFilter* filter = FindInlineFilter(name);
        if (!filter)
            throw UnknownFilter(name);
        if (data.empty())
            break;
        // Worked out anew for each step because the allowance shrinks along the chain: if 1000
        // bytes are left and a step yields 300, the next may produce at most 700, or less if the
        // page limit is lower.
        stepLimit_ = PageLimitsInForce().maxImageBytes;
        if (allowance)
            stepLimit_ = std::min(stepLimit_, *allowance);
        // Steps that expand (CCITT, Flate, RunLength) can turn a few bytes into a great many;
        // a chain of them is paid for from the page's picture bytes, and a step that gave up
        // at its limit has done that much work.
        try {
            filter->step(*this, parms.get());
        } catch (...) {
            if (allowance)
                *allowance -= stepLimit_;
            throw;
        }
        if (allowance) {
            // An output larger than what is left ends the decoding before the subtraction, which
            // keeps the allowance from going negative here.
            if (static_cast<int64_t>(data.size()) > *allowance)
                throw std::runtime_error("Page images too large");
            *allowance -= static_cast<int64_t>(data.size());
        }
    }
    const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), data.size());
    if (count > 0)
        std::memcpy(out, data.data(), count);
}

void OrelInlineImage::DecodeASCII85()
{
    // Decoded into a separate vector and then swapped, because the input span looks into `data`.
    // If the decoder throws, the encoded bytes are still in place. The other steps follow the same
    // pattern.
    std::vector<char> decoded = cos_filters::DecodeASCII85(Bytes(data), stepLimit_);
    data.swap(decoded);
}

void OrelInlineImage::DecodeASCIIHex()
{
    std::vector<char> decoded = cos_filters::DecodeASCIIHex(Bytes(data), stepLimit_);
    data.swap(decoded);
}

void OrelInlineImage::DecodeRunLength()
{
    std::vector<char> decoded = cos_filters::DecodeRunLength(Bytes(data), stepLimit_);
    data.swap(decoded);
}

void OrelInlineImage::DecodeLZW()
{
    std::vector<char> decoded = cos_filters::DecodeLZW(Bytes(data), 1, stepLimit_);
    data.swap(decoded);
}

void OrelInlineImage::DecodeDCT()
{
    std::vector<char> decoded = cos_filters::DecodeDCT(Bytes(data), stepLimit_);
    data.swap(decoded);
}

void OrelInlineImage::DecodeFlate(const CosDict* parms)
{
    std::vector<char> inflated = InflateData(data.data(), static_cast<int>(data.size()));
    data.swap(inflated);
    PredictorParams params;
    // A predictor of 1 or less means the inflated bytes are already the samples, so the row layout
    // is read only beyond this point.
    params.predictor = IntegerParm(parms, "Predictor", 1);
    if (params.predictor <= 1)
        return;
    params.columns = IntegerParm(parms, "Columns", 1);
    params.colors = IntegerParm(parms, "Colors", 1);
    params.bitsPerComponent = IntegerParm(parms, "BitsPerComponent", 8);
    ApplyPredictor(data, params);
}

// `parms` is null when the image had no usable decode parameters.
void OrelInlineImage::DecodeCCITTFax(const CosDict* parms)
{
    const CCITTFaxParams params = ReadCCITTFaxParams(parms);
    std::vector<char> decoded = cos_filters::DecodeCCITTFax(Bytes(data), params, stepLimit_);
    data.swap(decoded);
}

// Finds how many bytes the encoded data occupies without decoding it. The iterator is a copy, so
// the caller's cursor does not move. For the bytes 2 a b c 254 x 128 the runs take 4 and 2 bytes
// and give 3 + 3 samples, and with the end marker the answer is 7.
int MeasureRunLength(StringIterator it, int expected)
{
    int64_t encoded = 0;
    int64_t decoded = 0;
    const char* p = it.cur;
    for (;;) {
        // Content that stops between two runs is accepted without an end marker.
        if (p >= it.end)
            return static_cast<int>(encoded);
        const auto length = static_cast<unsigned char>(*p);
        // Reaching the expected size stops the count just as the end marker 128 does, and the byte
        // found there is counted either way.
        if (length == 128 || decoded >= expected)
            return static_cast<int>(encoded + 1);
        // A length below 128 is followed by length + 1 literal bytes; one above 128 by a single
        // byte repeated 257 - length times. A run that reaches past the content throws.
        const int64_t step = length < 128 ? length + 2 : 2;
        if (it.end - p < step)
            throw std::runtime_error("unexpected end of stream");
        p += step;
        encoded += step;
        decoded += length < 128 ? length + 1 : 257 - length;
    }
}
