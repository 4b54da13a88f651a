/*
 * Turns a shading dictionary into an object that maps a point or a gradient parameter to colour
 * components. CreateShading first reads the entries common to the three types, then lets the
 * reader for the given type fill in geometry and functions, and moves the common values in last.
 * Until then each part is held by a local owner, so leaving early frees it. Evaluate hands its one
 * or two inputs to ShadingFunctions::Apply, which gathers the outputs of all the functions into
 * one colour. Malformed entries throw InvalidShading, while a function that cannot be created
 * makes the result null.
 */
#include "engine/page/pattern/OrelShading.h"

#include "engine/page/color/ColorLimits.h"
#include "engine/page/pattern/PatternReading.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using function_limits::kMaxArity;
using pattern_reading::ReplaceNumbers;

// Add appends and raises count_ from zero, so the clones keep their order, which decides the
// component each one writes from. Sharing the pointers instead would make both destructors delete
// the same functions.
ShadingFunctions::ShadingFunctions(const ShadingFunctions& other)
{
    for (int i = 0; i < other.count_; ++i)
        Add(other.functions_[i]->Clone());
}

ShadingFunctions::~ShadingFunctions()
{
    for (int i = 0; i < count_; ++i)
        delete functions_[i];
}

void ShadingFunctions::Add(Function* function)
{
    // Ownership passes even when there is no room: a ninth function is deleted here, so a caller
    // must not touch the pointer after Add.
    if (count_ >= kMaxFunctions) {
        delete function;
        return;
    }
    functions_[count_++] = function;
}

void ShadingFunctions::Apply(const double* inputs, int count, double* out, int components) const
{
    // A function reads as many inputs as its Domain declares and writes up to eight outputs from
    // its own component on, so both sides get room for that whatever the shading gave.
    double in[kMaxArity] = {};
    // Inputs beyond kMaxArity are dropped and absent ones stay zero: a two-input function in an
    // axial shading gets t and 0.
    std::copy(inputs, inputs + std::min(count, kMaxArity), in);
    double values[kMaxFunctions + kMaxArity + color_limits::kMaxComponents] = {};
    // Later functions overwrite what earlier ones wrote beyond their own component. If function 0
    // writes three values and function 1 writes one, component 1 comes from function 1 and
    // component 2 still from function 0.
    for (int i = 0; i < count_; ++i)
        functions_[i]->Transform(in, values + i);
    std::copy(values, values + std::clamp(components, 0, color_limits::kMaxComponents), out);
}

OrelShading::InvalidShading::InvalidShading(const std::string& text) : message_("Error in OrelShading:" + text) {}

OrelShading::OrelShading(const OrelShading& other)
    : shadingType(other.shadingType),
      colorSpace(other.colorSpace ? other.colorSpace->Clone() : nullptr),
      background(other.background),
      hasBackground(other.hasBackground),
      hasBBox(other.hasBBox)
{
    // The base copy takes everything but the name; geometry and functions are copied by the
    // derived class's own copy constructor.
    std::copy(other.bbox, other.bbox + 4, bbox);
}

OrelShading::~OrelShading() { delete colorSpace; }

// The point goes to the functions as given. Neither matrix nor the xmin to ymax rectangle is
// applied here, so that is left to the caller.
void OrelFunctionShading::Evaluate(double x, double y, double* out) const
{
    double in[2] = {x, y};
    functions.Apply(in, 2, out, ComponentCount());
}

// t is not clamped to t0 and t1, and the extend flags are not consulted; the caller decides which
// t to ask for.
void OrelAxialShading::Evaluate(double t, double* out) const { functions.Apply(&t, 1, out, ComponentCount()); }

void OrelRadialShading::Evaluate(double t, double* out) const { functions.Apply(&t, 1, out, ComponentCount()); }

namespace {

// False when a function cannot be evaluated (the shading is then dropped).
bool ReadFunctions(CosObjRef dict, ShadingFunctions& functions)
{
    CosObjRef entry;
    CosDictGet(entry, dict, "Function");
    if (CosGetType(entry) != kCosTypeArray) {
        Function* function = CreateFunction(entry);
        if (!function)
            return false;
        functions.Add(function);
        return true;
    }
    // An empty array counts as success and leaves no functions, so Apply then yields zeros for
    // every component.
    int count = CosArrayGetCount(entry);
    // Checked before anything is built, so Add never has to drop a function from here: eight pass,
    // nine throw.
    if (count > ShadingFunctions::kMaxFunctions)
        throw OrelShading::InvalidShading("Invalid Function array in shading dictionary");
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, entry, i);
        Function* function = CreateFunction(element);
        // Functions added so far stay owned by `functions` and are freed with the shading the
        // caller gives up.
        if (!function)
            return false;
        functions.Add(function);
    }
    return true;
}

std::unique_ptr<OrelShading> ReadFunctionShading(CosObjRef dict)
{
    auto shading = std::make_unique<OrelFunctionShading>();
    double domain[4] = {0, 1, 0, 1};
    // The defaults survive a missing or misshapen Domain, and singly where an element is no
    // number. The array pairs its values by axis: 0 2 0 3 gives xmin 0, xmax 2, ymin 0 and ymax 3.
    ReplaceNumbers(dict, "Domain", 4, domain);
    shading->xmin = domain[0];
    shading->xmax = domain[1];
    shading->ymin = domain[2];
    shading->ymax = domain[3];
    ReplaceNumbers(dict, "Matrix", 6, shading->matrix);
    if (!ReadFunctions(dict, shading->functions))
        return nullptr;
    return shading;
}

// Coords (4 for axial, 6 for radial) and Domain of an axial or radial shading.
void ReadGradient(CosObjRef dict, int coordCount, double* coords, double& t0, double& t1)
{
    CosObjRef entry;
    CosDictGet(entry, dict, "Coords");
    // Coords has no default, so a wrong count throws, whereas a Domain of another shape just
    // leaves t0 and t1 as the caller had them.
    if (CosGetType(entry) != kCosTypeArray || CosArrayGetCount(entry) != coordCount)
        throw OrelShading::InvalidShading("Missing or invalid Coords in shading dictionary");
    for (int i = 0; i < coordCount; ++i) {
        CosObjRef element;
        CosArrayGet(element, entry, i);
        coords[i] = CosGetNumber(element);
    }
    CosObjRef domain;
    CosDictGet(domain, dict, "Domain");
    if (CosGetType(domain) == kCosTypeArray && CosArrayGetCount(domain) == 2) {
        CosObjRef element;
        CosArrayGet(element, domain, 0);
        t0 = CosGetNumber(element);
        CosArrayGet(element, domain, 1);
        t1 = CosGetNumber(element);
    }
}

// Leaves both flags untouched unless Extend is an array of two, so the caller's initial false
// stands as the default.
void ReadExtend(CosObjRef dict, bool& start, bool& end)
{
    CosObjRef extend;
    CosDictGet(extend, dict, "Extend");
    if (CosGetType(extend) != kCosTypeArray || CosArrayGetCount(extend) != 2)
        return;
    CosObjRef element;
    CosArrayGet(element, extend, 0);
    start = CosGetBool(element);
    CosArrayGet(element, extend, 1);
    end = CosGetBool(element);
}

std::unique_ptr<OrelShading> ReadAxialShading(CosObjRef dict)
{
    auto shading = std::make_unique<OrelAxialShading>();
    // Needs no initial values: ReadGradient either fills all four or throws.
    double coords[4];
    ReadGradient(dict, 4, coords, shading->t0, shading->t1);
    shading->x0 = coords[0];
    shading->y0 = coords[1];
    shading->x1 = coords[2];
    shading->y1 = coords[3];
    if (!ReadFunctions(dict, shading->functions))
        return nullptr;
    ReadExtend(dict, shading->extendStart, shading->extendEnd);
    return shading;
}

std::unique_ptr<OrelShading> ReadRadialShading(CosObjRef dict)
{
    auto shading = std::make_unique<OrelRadialShading>();
    double coords[6];
    ReadGradient(dict, 6, coords, shading->t0, shading->t1);
    // Each circle is centre, then radius: 10 20 0 10 20 50 gives two circles around (10, 20) with
    // radii 0 and 50.
    shading->x0 = coords[0];
    shading->y0 = coords[1];
    shading->r0 = coords[2];
    shading->x1 = coords[3];
    shading->y1 = coords[4];
    shading->r1 = coords[5];
    if (!ReadFunctions(dict, shading->functions))
        return nullptr;
    ReadExtend(dict, shading->extendStart, shading->extendEnd);
    return shading;
}

} // namespace

OrelShading* CreateShading(CosObjRef shadingObject)
{
    if (CosGetType(shadingObject) != kCosTypeDict)
        return nullptr;
    CosObjRef dict = shadingObject;

    CosObjRef typeObject;
    CosDictGet(typeObject, dict, "ShadingType");
    if (CosGetType(typeObject) == kCosTypeNone)
        throw OrelShading::InvalidShading("Invalid ShadingType in shading dictionary");
    int type = CosGetInt(typeObject);

    CosObjRef spaceObject;
    CosDictGet(spaceObject, dict, "ColorSpace");
    std::string spaceName;
    CosGetName(spaceName, spaceObject);
    // Held locally until the shading exists, so the throws below do not leak it.
    std::unique_ptr<OrelColorSpace> colorSpace(CreateColorSpace(spaceName, spaceObject));
    if (!colorSpace)
        throw OrelShading::InvalidShading("Bad color space in shading dictionary");

    std::vector<double> background;
    CosObjRef backgroundObject;
    CosDictGet(backgroundObject, dict, "Background");
    bool hasBackground = CosGetType(backgroundObject) == kCosTypeArray;
    if (hasBackground) {
        int count = CosArrayGetCount(backgroundObject);
        // The count must match exactly, so that background can be indexed by component: a space of
        // three components takes three values.
        if (count != colorSpace->GetComponentCount())
            throw OrelShading::InvalidShading("Bad Background in shading dictionary");
        for (int i = 0; i < count; ++i) {
            CosObjRef element;
            CosArrayGet(element, backgroundObject, i);
            background.push_back(CosGetNumber(element));
        }
    }

    double bbox[4] = {0, 0, 0, 0};
    CosObjRef bboxObject;
    CosDictGet(bboxObject, dict, "BBox");
    bool hasBBox = CosGetType(bboxObject) == kCosTypeArray;
    // A BBox that is no array is treated as absent; one that is an array but cannot be read as
    // four numbers throws.
    if (hasBBox && !OrelColorSpace::ReadNumbers(bboxObject, 4, bbox))
        throw OrelShading::InvalidShading("Bad BBox in shading dictionary");

    std::unique_ptr<OrelShading> shading;
    switch (type) {
    case 1: shading = ReadFunctionShading(dict); break;
    case 2: shading = ReadAxialShading(dict); break;
    case 3: shading = ReadRadialShading(dict); break;
    // Any other number in a plain dictionary throws here, unlike a non-dictionary object, which
    // returned null at the top.
    default: {
        char text[260];
        std::snprintf(text, sizeof text, "Unimplemented shading type %d", type);
        throw OrelShading::InvalidShading(text);
    }
    }
    if (!shading)
        return nullptr;
    shading->shadingType = type;
    // The shading's destructor deletes the colour space from here on, so the local owner must let
    // go of it.
    shading->colorSpace = colorSpace.release();
    shading->background = std::move(background);
    shading->hasBackground = hasBackground;
    std::copy(bbox, bbox + 4, shading->bbox);
    shading->hasBBox = hasBBox;
    return shading.release();
}
