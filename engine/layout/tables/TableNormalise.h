#pragma once
// Border comparison and font fitting for the writers. The line height of the default sans
// face comes from the platform's font layer unless a test sets its own measure.
#include <functional>

class BRow;

// A single (not double) line separates the rows at some cell position; either may be null.
bool CompareRowBorders(const BRow* upper, const BRow* lower);
// The largest font size in half-points (24 down to 1) whose line is lower than `height`
// points; 0 when none is.
int FitFontSizeToHeight(float height);
// A measure answers the height plus external leading, in pixels, of the default sans face
// at the given em height in pixels (96 dots per inch). An empty measure restores the
// platform's.
void SetLineHeightMeasure(std::function<double(int emPixels)> measure);
