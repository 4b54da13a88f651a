/*
 * Builds the starting graphics state of a page and copies one state into another. The constructor
 * turns rotation, box corner and scales into the transform, then points both colour spaces at the
 * gray entry the state owns. CopyFrom carries the values over but redirects pointers to that
 * entry.
 */
#include "htmlengine/reader/render/GraphicsState.h"

namespace glean {

CGraphicsState::CGraphicsState(int32_t rotation, int32_t x0, int32_t y0, double s, double a, double b, double k)
{
    ownGray = std::make_unique<CColorSpaceEntry>();
    ownGray->colorSpace = std::make_unique<CColorSpace>(kDeviceGray);
    // The remainder keeps the sign of the rotation, so -100 gives -100, then 260, and the rounding
    // down below makes it 180.
    int32_t r = rotation % 360;
    if (r < 0)
        r += 360;
    r -= r % 90;
    const double sk = s * k;
    double e[6];
    switch (r) {
    case 180: e[0] = -sk, e[1] = 0, e[2] = 0, e[3] = sk, e[4] = s * (k * x0 + b), e[5] = -sk * y0; break;
    case 270: e[0] = 0, e[1] = -sk, e[2] = -sk, e[3] = 0, e[4] = s * (k * y0 + b), e[5] = s * (k * x0 + a); break;
    case 90: e[0] = 0, e[1] = sk, e[2] = sk, e[3] = 0, e[4] = -sk * y0, e[5] = -sk * x0; break;
    // Device y runs downward, hence the negative m22: the corner (x0, y0) lands at (0, s * a).
    default: e[0] = sk, e[1] = 0, e[2] = 0, e[3] = -sk, e[4] = -sk * x0, e[5] = s * (k * y0 + a); break;
    }
    for (int i = 0; i < 6; ++i)
        ctm[i] = static_cast<float>(e[i]);
    matrix.SetElements(ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]);
    strokeColorSpace = fillColorSpace = ownGray.get();
    strokeColor = fillColor = 0xFF000000u | ArgbOf(ownGray->DefaultColor());
}

CGraphicsState::~CGraphicsState()
{
    if (ownGray)
        ownGray->Release();
}

void CGraphicsState::CopyFrom(const CGraphicsState& other)
{
    for (int i = 0; i < 6; ++i)
        ctm[i] = other.ctm[i];
    charSpacing = other.charSpacing;
    wordSpacing = other.wordSpacing;
    horizontalScaling = other.horizontalScaling;
    leading = other.leading;
    font = other.font;
    fontSize = other.fontSize;
    renderMode = other.renderMode;
    rise = other.rise;
    fillColor = other.fillColor;
    // Only the other state's own entry is swapped; cached spaces are shared by pointer. The colour
    // is copied separately as ARGB, so the swap leaves it unchanged.
    fillColorSpace = other.fillColorSpace == other.ownGray.get() ? ownGray.get() : other.fillColorSpace;
    strokeColor = other.strokeColor;
    strokeColorSpace = other.strokeColorSpace == other.ownGray.get() ? ownGray.get() : other.strokeColorSpace;
    lineWidth = other.lineWidth;
    lineCap = other.lineCap;
    lineJoin = other.lineJoin;
    miterLimit = other.miterLimit;
    fillAlpha = other.fillAlpha;
    strokeAlpha = other.strokeAlpha;
    normalBlend = other.normalBlend;
    softMask = other.softMask;
}

} // namespace glean
