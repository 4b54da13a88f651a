#include "engine/page/content/TextState.h"

OrelRect TextState::LineBox(const OrelMatrix& m) const
{
    OrelMatrix M;
    tm.Multiply(m, M);
    const double s = fontSize;
    // The casts truncate toward zero on purpose: text showing compares these boxes as integers.
    const double left = static_cast<int>(M.e);
    const double top = static_cast<int>(M.d * s + M.f + 0.9);
    const double bottom = static_cast<int>(M.f - M.d * s * 0.5);
    return OrelRect(left, top, left, bottom);
}
