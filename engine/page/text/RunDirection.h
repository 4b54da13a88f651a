#pragma once
// RunDirection: the direction of a text run from the matrix that takes its text space to the
// page (text matrix, a Type 3 font's matrix, CTM and appearance matrix, multiplied in that
// order): the angle in degrees in [0, 360), whether the run is slanted, and its orientation
// marker. Plain data and a pure function; throws nothing.
class OrelMatrix;

struct RunDirection {
    double angle = 0;
    bool slanted = false;
    int orientationMarker = 0;  // 0: axis-aligned and not mirrored
    // Mirrored left for right and upright on the page: the glyphs advance leftwards, each
    // box reaching left of its origin.
    bool mirrored = false;
};

RunDirection DirectionOfRun(const OrelMatrix& m);
