#pragma once
// OrelPattern: a pattern of a page's resources, tiling (PatternType 1, kept complete but
// painted as nothing) or shading (PatternType 2), with the factory CreatePattern. A shading
// pattern owns its shading; a tiling pattern holds counted handles to its resources and its
// content stream. Clone gives an independent copy.
// CreatePattern throws OrelPattern::InvalidPattern for a malformed tiling pattern and passes on
// what CreateShading throws; it catches nothing.
#include "engine/page/geometry/OrelException.h"
#include "engine/reader/CosInterface.h"

#include <string>

class OrelShading;

class OrelPattern {
public:
    class Exception : public OrelException {};
    class InvalidPattern : public Exception {
    public:
        explicit InvalidPattern(const std::string& text);
        const char* What() const override { return message_.c_str(); }

    private:
        std::string message_;
    };

    virtual ~OrelPattern() = default;
    virtual OrelPattern* Clone() const = 0;

    std::string name;  // the resource key, set by the resource loader
    int patternType = 0;

    OrelPattern& operator=(const OrelPattern&) = delete;

protected:
    explicit OrelPattern(int type) : patternType(type) {}
    OrelPattern(const OrelPattern&) = default;
};

class OrelTilingPattern : public OrelPattern {
public:
    // Reads the pattern stream's dictionary; throws OrelPattern::InvalidPattern.
    OrelTilingPattern(CosObjRef dict, CosObjRef stream);

    // Keeps the name, unlike the other clones.
    OrelPattern* Clone() const override { return new OrelTilingPattern(*this); }

    int paintType = 0;
    int tilingType = 0;
    double bbox[4] = {0, 0, 1, 1};  // x0, y0, x1, y1
    double xStep = 0;
    double yStep = 0;
    CosObjRef resources;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    CosObjRef content;

private:
    OrelTilingPattern(const OrelTilingPattern&) = default;
};

class OrelShadingPattern : public OrelPattern {
public:
    // Takes ownership of `shading`, which is not null.
    OrelShadingPattern(OrelShading* shading, const double* matrix);
    OrelShadingPattern(const OrelShadingPattern&) = delete;
    ~OrelShadingPattern() override;

    // A copy with its own shading and an empty name.
    OrelPattern* Clone() const override;

    OrelShading* shading;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
};

// Null for an object that is no pattern, a PatternType other than 1 or 2, a tiling pattern that
// is not a stream, and a shading pattern without a usable shading. The caller owns the result.
OrelPattern* CreatePattern(CosObjRef patternObject);
OrelShadingPattern* CreateShadingPattern(CosObjRef patternDictionary);
