#pragma once
// PDF functions (sampled, exponential, stitching, calculator) and CFunctionCache, the small
// store of built functions, keyed by the identity of the object that defined them, through
// which every evaluation goes. A cache belongs to a Separation or DeviceN colour space (its
// tint transform) or to a stitching function (its sub-functions).
//
// Nothing here throws on a damaged function: one that cannot be built is not filed, and an
// evaluation that fails answers -1 with no results. Every evaluation overwrites the results
// of the function and of the cache; callers copy what they need. Building is bounded by the
// conversion's limits: nesting and number of stitching sub-functions, sample table size, the
// calculator's stack and block depth.
#include "htmlengine/reader/graphics/CalcTokenList.h"
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/objects/PdfObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace glean {

class CXrefContext;
class CColorSpace;

// What one top-level LoadFunction has spent; shared with the sub-functions it builds.
struct CFunctionBudget {
    int depth = 0;
    int built = 0;
};

class CPdfFunction {
public:
    virtual ~CPdfFunction() = default;
    // Answers the output count with the outputs in `results`, or -1. Reads the function's
    // inputCount inputs; those beyond `count` are 0.
    virtual int32_t Evaluate(const double* inputs, int32_t count);
    virtual bool Parse(const CPdfDictEntry* entries, const uint8_t* bytes, int32_t count);

    std::vector<double> domain;
    std::vector<double> range;
    int32_t generation = -1;
    int32_t objectNumber = -1;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
    std::vector<double> results;

protected:
    // Domain and Range; false for any other key.
    bool ParseCommon(const std::string& key, const CPdfObject* value);
};

class CSampledFunction : public CPdfFunction {
public:
    explicit CSampledFunction(std::size_t maxTableBytes) : maxTableBytes_(maxTableBytes) {}
    int32_t Evaluate(const double* inputs, int32_t count) override;
    bool Parse(const CPdfDictEntry* entries, const uint8_t* bytes, int32_t count) override;

    std::vector<int32_t> size;
    int64_t sampleCount = 1;
    std::vector<uint8_t> samples;
    std::vector<double> encode;
    std::vector<double> decode;
    int32_t bitsPerSample = 0;

private:
    std::size_t maxTableBytes_;
};

class CExponentialFunction : public CPdfFunction {
public:
    int32_t Evaluate(const double* inputs, int32_t count) override;
    bool Parse(const CPdfDictEntry* entries, const uint8_t* bytes, int32_t count) override;

    std::vector<double> c0;
    std::vector<double> c1;
    double exponent = 1.0;
};

class CFunctionCache {
public:
    struct AlternateMemo {
        const CPdfObject* first = nullptr; // first element of the ICCBased alternate seen last
        bool icc = false;
        uint32_t signature = 0;
        int32_t family = 0;
        int32_t componentCount = 0;
    };

    CFunctionCache() = default;
    CFunctionCache(const CFunctionCache&) = delete;
    CFunctionCache& operator=(const CFunctionCache&) = delete;

    // Builds the function that `candidate` (or the first element after it, in its array,
    // that is a dictionary or stream) leads to and files it; the element before the one used
    // becomes the preceding object.
    bool LoadFunction(const CPdfObject* candidate, CXrefContext& context);
    // As above within a budget; a function defined by a direct object is filed under
    // `directIdentity` (object number, generation -1) when that is not -1.
    bool LoadFunction(const CPdfObject* candidate, CXrefContext& context, CFunctionBudget& budget,
                      int32_t directIdentity = -1);
    // (-1, -1) selects the first function filed. Without a function the inputs up to the first
    // negative one pass through.
    int32_t Evaluate(int32_t objectNumber, int32_t generation, const double* inputs, int32_t count);
    // The tint transform at (c0, c1, c2, c3), then the alternate space given to `target`.
    int32_t EvaluateTint(double c0, double c1, double c2, double c3, CColorSpace& target);

    // "generation_objectNumber".
    static std::string Key(int32_t objectNumber, int32_t generation);

    AlternateMemo memo;
    CXrefContext* context = nullptr;
    std::unique_ptr<CPdfObject> preceding;
    std::map<std::string, std::unique_ptr<CPdfFunction>> functions;
    std::vector<double> results;
};

class CStitchingFunction : public CPdfFunction {
public:
    // `budget` is used while Parse runs, and forgotten then.
    CStitchingFunction(CXrefContext& context, CFunctionBudget& budget) : context_(context), budget_(&budget) {}
    int32_t Evaluate(const double* inputs, int32_t count) override;
    bool Parse(const CPdfDictEntry* entries, const uint8_t* bytes, int32_t count) override;

    std::vector<std::pair<int32_t, int32_t>> subFunctions; // object number, generation
    std::vector<double> bounds;
    std::vector<double> encode;
    int32_t functionCount = 0;
    CFunctionCache cache;

private:
    CXrefContext& context_;
    CFunctionBudget* budget_;
};

class CPostScriptFunction : public CPdfFunction {
public:
    explicit CPostScriptFunction(const CReaderLimits& limits) : limits_(limits) {}
    int32_t Evaluate(const double* inputs, int32_t count) override;
    bool Parse(const CPdfDictEntry* entries, const uint8_t* bytes, int32_t count) override;
    bool Tokenize();

    CalcTokenList tokens;
    std::vector<double> stack;
    std::string code;

private:
    bool Run(const CalcToken* from, int32_t depth);
    bool Push(double value);

    const CReaderLimits& limits_;
};

} // namespace glean
