#pragma once
// OrelShading: a smooth shading of a page's resources (type 1 function-based, 2 axial, 3 radial)
// with its factory CreateShading. A shading owns its colour space (never null) and its colour
// functions (at most eight); Clone copies all of them and leaves the name empty.
// CreateShading throws OrelShading::InvalidShading for a malformed shading dictionary and passes
// on Function::InvalidFunction and the reader's exceptions; it catches nothing.
// Evaluate writes the colour space's GetComponentCount() values.
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/function/Function.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/reader/CosInterface.h"

#include <string>
#include <vector>

// The colour functions of a shading: one function giving every component, or one function per
// component. Owns the functions.
class ShadingFunctions {
public:
    static constexpr int kMaxFunctions = 8;

    ShadingFunctions() = default;
    ShadingFunctions(const ShadingFunctions& other);
    ShadingFunctions& operator=(const ShadingFunctions&) = delete;
    ~ShadingFunctions();

    // Takes ownership; at most kMaxFunctions.
    void Add(Function* function);
    int Count() const { return count_; }
    const Function& At(int index) const { return *functions_[index]; }
    // Function i applied to `inputs` (count values) writes from component i on; `out` gets
    // `components` values, zero where no function wrote.
    void Apply(const double* inputs, int count, double* out, int components) const;

private:
    Function* functions_[kMaxFunctions] = {};
    int count_ = 0;
};

class OrelShading {
public:
    class Exception : public OrelException {};
    class InvalidShading : public Exception {
    public:
        explicit InvalidShading(const std::string& text);
        const char* What() const override { return message_.c_str(); }

    private:
        std::string message_;
    };

    virtual ~OrelShading();
    // A new, independent deep copy with an empty name; the caller owns it.
    virtual OrelShading* Clone() const = 0;

    int shadingType = 0;
    OrelColorSpace* colorSpace = nullptr;  // owned
    // One value per component of the colour space when "Background" was given.
    std::vector<double> background;
    bool hasBackground = false;
    double bbox[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 as given
    bool hasBBox = false;
    std::string name;

    OrelShading& operator=(const OrelShading&) = delete;

protected:
    OrelShading() = default;
    OrelShading(const OrelShading& other);

    int ComponentCount() const { return colorSpace ? colorSpace->GetComponentCount() : 0; }
};

class OrelFunctionShading : public OrelShading {
public:
    OrelShading* Clone() const override { return new OrelFunctionShading(*this); }
    void Evaluate(double x, double y, double* out) const;

    double xmin = 0, ymin = 0, xmax = 1, ymax = 1;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    ShadingFunctions functions;
};

class OrelAxialShading : public OrelShading {
public:
    OrelShading* Clone() const override { return new OrelAxialShading(*this); }
    void Evaluate(double t, double* out) const;

    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double t0 = 0, t1 = 1;
    ShadingFunctions functions;
    bool extendStart = false, extendEnd = false;
};

class OrelRadialShading : public OrelShading {
public:
    OrelShading* Clone() const override { return new OrelRadialShading(*this); }
    void Evaluate(double t, double* out) const;

    double x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
    double t0 = 0, t1 = 1;
    ShadingFunctions functions;
    bool extendStart = false, extendEnd = false;
};

// Null for anything but a dictionary (the stream shadings 4 to 7 included) and for a shading
// whose functions cannot be evaluated. The caller owns the result.
OrelShading* CreateShading(CosObjRef shadingObject);
