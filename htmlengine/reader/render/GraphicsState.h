#pragma once
// The renderer's graphics state: the transform from user space to device pixels, the clip, the
// colour spaces and colours, the text and line state. A state owns a DeviceGray entry of its
// own; the other spaces and the font belong to the caches and outlive the page's drawing.
#include "htmlengine/reader/graphics/ColorSpace.h"
#include "platform/gp/Matrix.h"
#include "platform/gp/Region.h"

#include <cstdint>
#include <memory>

namespace glean {

struct CPdfFont;

class CGraphicsState {
public:
    // A state for a page of rotation `rotation` (turned into 0 to 359 and down to a multiple of
    // 90) whose box has its lower-left corner at (x0, y0): s and k are scale factors, a and b
    // the vertical and horizontal offsets.
    CGraphicsState(int32_t rotation, int32_t x0, int32_t y0, double s, double a, double b, double k);
    ~CGraphicsState();
    CGraphicsState(const CGraphicsState&) = delete;
    CGraphicsState& operator=(const CGraphicsState&) = delete;

    // The fields a save copies from `other` (all but the own gray entry, matrix and clip). A
    // space that was `other`'s own gray entry becomes this state's, so that restoring never
    // points into a state already destroyed.
    void CopyFrom(const CGraphicsState& other);

    std::unique_ptr<CColorSpaceEntry> ownGray;
    float ctm[6] = {1, 0, 0, 1, 0, 0}; // m11, m12, m21, m22, dx, dy
    gp::Matrix matrix;
    gp::Region clipRegion; // infinite
    CColorSpaceEntry* strokeColorSpace = nullptr;
    CColorSpaceEntry* fillColorSpace = nullptr;
    uint32_t strokeColor = 0xFF000000;
    uint32_t fillColor = 0xFF000000;
    double charSpacing = 0;
    double wordSpacing = 0;
    double horizontalScaling = 1.0;
    double leading = 0;
    CPdfFont* font = nullptr;
    double fontSize = -1.0;
    int32_t renderMode = 0;
    double rise = 0;
    double lineWidth = 1.0;
    int32_t lineCap = 0;
    int32_t lineJoin = 0;
    double miterLimit = 10.0;
    // Transparency of the graphics-state parameter sets: constant alphas, whether the blend
    // mode is Normal, whether a soft mask is in force.
    double fillAlpha = 1.0;
    double strokeAlpha = 1.0;
    bool normalBlend = true;
    bool softMask = false;

    // Whether a fill painted now covers what lies beneath it.
    bool FillIsOpaque() const { return fillAlpha >= 1.0 && normalBlend && !softMask; }
};

// 0xFF000000 | red << 16 | green << 8 | blue of a COLORREF.
inline uint32_t ArgbOf(COLORREF color)
{
    return 0xFF000000u | (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
}

// 0x00BBGGRR of an ARGB colour.
inline uint32_t ColorRefOfArgb(uint32_t argb)
{
    return (argb >> 16 & 0xFFu) | (argb & 0xFF00u) | (argb & 0xFFu) << 16;
}

} // namespace glean
