#pragma once
// TextState: the text parameters of the interpreter, saved and restored by q and Q. The font is
// borrowed from the resources of the content that runs; copies share it. A plain copyable
// record; throws nothing.
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelRect.h"

class OrelFont;

class TextState {
public:
    // The box of one text line at the text matrix, mapped through `m`: a zero-width box from
    // half the font size below the baseline to the font size above it, truncated to integers.
    OrelRect LineBox(const OrelMatrix& m) const;

    OrelFont* font = nullptr;
    double characterSpacing = 0;
    double wordSpacing = 0;
    double horizontalScaling = 1;  // a fraction: Tz 50 gives 0.5
    double leading = 0;
    double rise = 0;
    double fontSize = 0;
    int renderMode = 0;
    OrelMatrix tm;
    OrelMatrix tlm;
};
