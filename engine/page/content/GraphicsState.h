#pragma once
// GraphicsState: the graphics parameters of the interpreter, saved and restored by q and Q.
// The fill and stroke colour spaces are shared by the copies that q makes: a colour space is
// never changed once built, so sharing gives what a deep copy would, and the last holder
// deletes it. The fill pattern is borrowed from the resources. Throws nothing but
// std::bad_alloc.
#include "engine/page/geometry/OrelMatrix.h"

#include <memory>
#include <string>

class OrelColorSpace;
class OrelPattern;

class GraphicsState {
public:
    static constexpr int kMaxDashes = 10;

    OrelMatrix ctm;
    double fillRGB[3] = {0, 0, 0};
    double strokeRGB[3] = {0, 0, 0};
    std::string fillColorSpaceName = "DeviceGray";
    std::string strokeColorSpaceName = "DeviceGray";
    double flatness = 0;
    int lineCap = 0;
    double dashPhase = 0;
    int dashCount = 0;
    double dashArray[kMaxDashes] = {};
    int lineJoin = 0;
    double lineWidth = 0;
    double miterLimit = 0;
    std::shared_ptr<OrelColorSpace> fillColorSpace;
    std::shared_ptr<OrelColorSpace> strokeColorSpace;
    OrelPattern* fillPattern = nullptr;
    // Whether a fill hides what lies under it: not when the graphics-state parameters last
    // named make it translucent or blend it into what is below.
    bool opaqueFill = true;
    // Mirrors the current path's flag: set while no clip path is in force after a Q.
    unsigned char clipReset = 0;
};
