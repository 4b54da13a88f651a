#pragma once
// Line metrics of the default sans face (the stand-in for "Arial"), the way the system's
// text metrics report them for a font of a given em height in pixels: the cell height
// (the OS/2 table's usWinAscent plus usWinDescent, each scaled and rounded) and the
// external leading. Throws nothing; false when no such face is installed or readable.
namespace platform {

struct SansLineMetrics {
    int height = 0;
    int externalLeading = 0;
};

bool MeasureSansLine(int emPixels, SansLineMetrics& metrics);

} // namespace platform
