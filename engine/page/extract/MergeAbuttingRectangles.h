#pragma once
// MergeAbuttingRectangles: filled rectangles of one colour that touch side by side (same top
// and bottom) or one over the other (same left and right) become one path, so that a table
// cell shaded in pieces reads as one area. Works in place on the page's path list, bounded
// by the images painted around each rectangle and by other paths over it, and deletes the
// rectangles it merges away. Throws only std::bad_alloc.
class CEDOCPage;
class CEDOCPath;

// A filled rectangle without sub-paths (fill flags 256 or 512, style 0x40000).
bool IsMergeCandidate(const CEDOCPath& path);

void MergeAbuttingRectangles(CEDOCPage& page);
