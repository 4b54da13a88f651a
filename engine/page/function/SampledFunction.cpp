/*
 * Loads a grid of samples and evaluates it by interpolating between the grid points around the
 * input. The constructor validates the dictionary, checks the sample count against the stream
 * length and the build's allowance, and only then has ReadSamples unpack the data. Transform maps
 * each input through domain_ and encode_ to a grid position, blends the surrounding samples, and
 * maps the result through decode_ into the range.
 */
#include "engine/page/function/SampledFunction.h"
#include "engine/page/limits/PageLimits.h"

#include <cmath>

using function_limits::kMaxArity;

namespace {

// Products of sizes stop growing here: far above any count a stream can back, far below overflow.
constexpr uint64_t kCountCeiling = uint64_t{1} << 40;

} // namespace

SampledFunction::SampledFunction(CosObjRef functionObject, CosObjRef dict, FunctionBuild& build)
{
    Init(dict);
    // The range is the default for Decode and the limit for every output.
    if (!hasRange_)
        Fail("Type 0 function is missing range");
    if (CosGetType(functionObject) != kCosTypeStream)
        Fail("Type 0 function isn't a stream");
    int length = 0;
    const char* data = CosGetStreamData(functionObject, &length);

    CosObjRef size;
    CosDictGet(size, dict, "Size");
    if (CosGetType(size) != kCosTypeArray || CosArrayGetCount(size) != inputs_)
        Fail("Function has missing or invalid size array");
    for (int i = 0; i < inputs_; ++i) {
        CosObjRef element;
        CosArrayGet(element, size, i);
        // An empty grid would leave nothing to interpolate between.
        if (CosGetType(element) != kCosTypeInteger || CosGetInt(element) < 1)
            Fail("Illegal value in function size array");
        size_[i] = CosGetInt(element);
    }

    CosObjRef bitsObject;
    CosDictGet(bitsObject, dict, "BitsPerSample");
    int bits = CosGetInt(bitsObject);
    // Samples are read through a 32-bit accumulator.
    if (CosGetType(bitsObject) != kCosTypeInteger || bits < 1 || bits > 32)
        Fail("Function has missing or invalid BitsPerSample");
    // Maps the largest raw sample to 1, so 8-bit samples are multiplied by 1/255.
    double scale = 1.0 / (std::ldexp(1.0, bits) - 1.0);

    CosObjRef encode;
    CosDictGet(encode, dict, "Encode");
    // An array of the wrong length counts as absent and gets the default, which spreads the domain
    // over the whole grid. A bad element in an array of the right length is an error.
    if (CosGetType(encode) == kCosTypeArray && CosArrayGetCount(encode) == 2 * inputs_) {
        for (int i = 0; i < inputs_; ++i)
            if (!NumberAt(encode, 2 * i, encode_[i][0]) || !NumberAt(encode, 2 * i + 1, encode_[i][1]))
                Fail("Illegal value in function encode array");
    } else {
        for (int i = 0; i < inputs_; ++i) {
            encode_[i][0] = 0;
            encode_[i][1] = size_[i] - 1;
        }
    }

    CosObjRef decode;
    CosDictGet(decode, dict, "Decode");
    if (CosGetType(decode) == kCosTypeArray && CosArrayGetCount(decode) == 2 * outputs_) {
        for (int j = 0; j < outputs_; ++j)
            if (!NumberAt(decode, 2 * j, decode_[j][0]) || !NumberAt(decode, 2 * j + 1, decode_[j][1]))
                Fail("Illegal value in function decode array");
    } else {
        for (int j = 0; j < outputs_; ++j) {
            decode_[j][0] = range_[j][0];
            decode_[j][1] = range_[j][1];
        }
    }

    uint64_t count = static_cast<uint64_t>(outputs_);
    for (int i = 0; i < inputs_ && count < kCountCeiling; ++i)
        count *= static_cast<uint64_t>(size_[i]);
    if (count > kCountCeiling)
        count = kCountCeiling;
    // Rounds up to whole bytes: 3 samples of 12 bits are 36 bits and need 5 bytes. ReadSamples has
    // no bounds checks and relies on this test.
    uint64_t needed = (count * static_cast<uint64_t>(bits) + 7) / 8;
    if (needed > static_cast<uint64_t>(length))
        Fail("There are not enough sample bytes to decode");
    // build.samples adds up over the functions built with the same FunctionBuild, so they draw on
    // one allowance. The test comes before samples_ is allocated.
    if (static_cast<int64_t>(count) > PageLimitsInForce().maxSamplesPerBuild - build.samples)
        Fail("Sampled function has too many samples");
    build.samples += static_cast<int64_t>(count);

    ReadSamples(reinterpret_cast<const unsigned char*>(data), bits, scale, static_cast<int64_t>(count));
    ok_ = true;
}

void SampledFunction::ReadSamples(const unsigned char* data, int bits, double scale, int64_t count)
{
    samples_.resize(static_cast<size_t>(count));
    size_t at = 0;
    switch (bits) {
    case 8:
        for (auto& sample : samples_)
            sample = data[at++] * scale;
        return;
    case 16:
        for (auto& sample : samples_) {
            sample = ((data[at] << 8) | data[at + 1]) * scale;
            at += 2;
        }
        return;
    case 32:
        for (auto& sample : samples_) {
            // Each byte is widened to unsigned before shifting, so a set top bit does not become a
            // sign.
            uint32_t value = (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
                             (uint32_t{data[at + 2]} << 8) | data[at + 3];
            sample = value * scale;
            at += 4;
        }
        return;
    default:
        break;
    }
    // Other widths run on as one bit stream, without realigning at byte boundaries.
    uint64_t accumulator = 0;
    // Counts the bits read but not yet used. With 12-bit samples and bytes AB CD EF, two bytes are
    // read and ABC is taken, leaving 4 bits, and one more byte then completes DEF. Bits already
    // used stay above held and are removed by the mask.
    int held = 0;
    uint64_t mask = (uint64_t{1} << bits) - 1;
    for (auto& sample : samples_) {
        while (held < bits) {
            accumulator = (accumulator << 8) | data[at++];
            held += 8;
        }
        held -= bits;
        sample = static_cast<double>((accumulator >> held) & mask) * scale;
    }
}

Function* SampledFunction::Clone() const { return new SampledFunction(*this); }

void SampledFunction::Transform(const double* in, double* out) const
{
    int low[kMaxArity], high[kMaxArity];
    double fraction[kMaxArity];
    size_t stride[kMaxArity];
    size_t step = static_cast<size_t>(outputs_);
    for (int i = 0; i < inputs_; ++i) {
        double width = domain_[i][1] - domain_[i][0];
        // With domain 0 to 1 and encode 0 to 3, an input of 0.5 lands at 1.5, halfway between
        // samples 1 and 2.
        double x = (in[i] - domain_[i][0]) / width * (encode_[i][1] - encode_[i][0]) + encode_[i][0];
        // A zero-width domain gives no number; it lands on the first sample.
        x = Clip(x, 0, size_[i] - 1);
        // Clipping has kept x within the grid, so both neighbours exist. On a whole number they
        // coincide and the fraction is 0, so the last sample needs no special case.
        low[i] = static_cast<int>(std::floor(x));
        high[i] = static_cast<int>(std::ceil(x));
        fraction[i] = x - low[i];
        // Outputs vary fastest in samples_, then the first input: 3 outputs on a 4 by 5 grid give
        // strides 3 and 12.
        stride[i] = step;
        step *= static_cast<size_t>(size_[i]);
    }

    // Bit i of a corner number selects the high or low neighbour for input i, so 2 inputs have 4
    // corners.
    int corners = 1 << inputs_;
    double value[1 << kMaxArity];
    for (int j = 0; j < outputs_; ++j) {
        for (int c = 0; c < corners; ++c) {
            size_t index = static_cast<size_t>(j);
            for (int i = 0; i < inputs_; ++i)
                index += static_cast<size_t>((c >> i) & 1 ? high[i] : low[i]) * stride[i];
            value[c] = samples_[index];
        }
        // Each pass blends pairs that differ in input i alone and halves the list until value[0]
        // remains. Working in place is possible because slot t is written after 2t and 2t + 1 are
        // read, and no later pair needs it.
        for (int i = 0, remaining = corners; i < inputs_; ++i, remaining /= 2)
            for (int t = 0; t < remaining / 2; ++t)
                value[t] = (1 - fraction[i]) * value[2 * t] + fraction[i] * value[2 * t + 1];
        // Stretches 0..1 over the decode interval: 0.5 with decode -1 to 1 gives 0.
        double s = value[0] * (decode_[j][1] - decode_[j][0]) + decode_[j][0];
        out[j] = Clip(s, range_[j][0], range_[j][1]);
    }
}
