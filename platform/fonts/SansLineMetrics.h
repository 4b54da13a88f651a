#pragma once
// Line metrics of the default sans face (the stand-in for "Arial"), the way the system's
// text metrics report them for a font of a given em height in pixels: the cell height
// (ascent plus descent from the face's Windows metrics, each rounded) and the external
// leading. Throws nothing; false when no such face is installed or readable.
namespace platform {

struct SansLineMetrics {
    int height = 0;
    int externalLeading = 0;
};

bool MeasureSansLine(int emPixels, SansLineMetrics& metrics);

} // namespace platform
