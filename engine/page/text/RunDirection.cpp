#include "engine/page/text/RunDirection.h"

#include "engine/page/geometry/OrelMatrix.h"

#include <cmath>
#include <numbers>

namespace {

int Sign(double v)
{
    return (v > 0) - (v < 0);
}

}  // namespace

RunDirection DirectionOfRun(const OrelMatrix& m)
{
    RunDirection d;
    // A glyph mirrored left for right stands upright on its line, its advance running back
    // along it: the line runs against the advance.
    d.mirrored = m.a < 0 && m.d > 0 && m.a * m.d - m.b * m.c < 0;
    if (d.mirrored) {
        d.angle = 0.0 - std::atan2(-m.b, -m.a) * 180 / std::numbers::pi;
        if (d.angle < 0)
            d.angle += 360;
        if (d.angle >= 360)
            d.angle -= 360;
    } else if (m.a == 0 && m.b == 0) {
        d.angle = 90;
    } else {
        d.angle = -std::atan2(m.b, m.a) * 180 / std::numbers::pi;
        if (d.angle < 0)
            d.angle += 360;
        if (d.angle >= 360)
            d.angle -= 360;
    }
    if (d.angle == 0 || d.angle == 180)
        d.slanted = m.b != 0 || m.c != 0;
    else if (d.angle == 90 || d.angle == 270)
        d.slanted = m.a != 0 || m.d != 0;
    const bool axisAligned = m.a == 0 || m.b == 0 || m.c == 0 || m.d == 0;
    d.orientationMarker = axisAligned && Sign(m.a) * Sign(m.d) - Sign(m.b) * Sign(m.c) > 0 ? 0 : 1;
    return d;
}
