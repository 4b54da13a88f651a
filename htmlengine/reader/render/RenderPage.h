#pragma once
// What the renderer needs of a page and what it leaves on it: the page box and rotation it
// draws with, the direction counters that decide a turn, and what drawing collects for the
// text side (four ruling tables, shape counts, opaque fills). Plain data.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glean {

// A run along its own axis (start <= end) at a position across it; page points from the
// top-left corner, y downward.
struct Ruling {
    double start = 0;
    double end = 0;
    double position = 0;
};

// A table of rulings that never grows past its capacity. Entries 0 to count - 1 are the
// table's; the storage grows as rulings come, since most pages have few.
struct RulingTable {
    static constexpr int32_t kCapacity = 1000;
    std::vector<Ruling> entries;
    int32_t count = 0;
    bool Append(const Ruling& ruling)
    {
        if (count >= kCapacity)
            return false;
        if (entries.size() <= static_cast<std::size_t>(count))
            entries.resize(static_cast<std::size_t>(count) + 1);
        entries[static_cast<std::size_t>(count++)] = ruling;
        return true;
    }
};

struct OpaqueFill {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t lineWidth = 0;
    int32_t color = 0;
    int32_t recordNumber = 0;
};

// One vertex of the outline of an image drawn under a clip of many scan rectangles: twips from
// the image box's top-left corner, y downward. The vertices of one image share its outline id.
struct OutlineVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t outlineId = 0;
    int32_t contourIndex = 0;
    int32_t contourSize = 0; // the contour's rectangle count x 4 + 4
    int32_t recordNumber = 0;
};

// One record of a page's vector graphics as a drawing with vector collection on leaves them:
// page twips (y downward, the page as turned), in paint order. A stroked path gives one kind-0
// record per segment of its flattened outline; a filled path gives per subpath a kind-1 record
// (its box: start x/y the top-left, end x/y the bottom-right; `value` its vertex count) and one
// record per vertex (start = end = the vertex), kind 2, the last kind 3.
struct VectorPathRecord {
    enum Kind : int32_t { kSegment = 0, kPolygonStart = 1, kVertex = 2, kLastVertex = 3 };
    int32_t startX = 0;
    int32_t endX = 0;
    int32_t startY = 0;
    int32_t endY = 0;
    int32_t lineWidth = 0; // points x 12,700; 0 for polygon records
    int32_t kind = kSegment;
    int32_t value = 0;     // colour 0x00BBGGRR (red lowest), or the vertex count at a polygon start
    int32_t drawingOrder = 0; // the display record's number, as on text items
};

// The outline of the clip an image was drawn under when that clip is not an upright rectangle:
// per subpath a header (x, y the image box's width and height in twips; `vertexCount` n)
// followed by n vertex records (twips from the box's top-left corner, y downward). The group
// is the one on the image's picture item; all records of one subpath repeat group, subpath and n.
struct ClipPathRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t group = 0;
    int32_t subpath = 0;
    int32_t vertexCount = 0;
};

// Counts of a page's latest drawing; -1 before the page is first drawn.
struct DrawingStatistics {
    int32_t images = -1;          // images drawn, masks included
    int32_t pathElements = -1;    // segments, before flattening, of every path stroked or filled
    int32_t clippedDrawings = -1; // paints under a clip that is not a rectangle containing them
    int32_t complexPath = -1;     // 1 after a fill that polygons per subpath cannot show, or of
                                  // more than kComplexPoints flattened points
    static constexpr int32_t kComplexPoints = 1000;
};

struct CRenderPage {
    int32_t pageNumber = -1;
    int32_t height = 0; // points, as the box stands before rotation
    int32_t width = 0;
    int32_t rotation = 0;
    int32_t originX = 0; // lower-left corner of the page box
    int32_t originY = 0;
    uint8_t textBuilt = 0;

    int32_t glyphsUpright = 0;
    int32_t glyphs90 = 0;
    int32_t glyphs180 = 0;
    int32_t glyphs270 = 0;
    int32_t glyphsTurned = 0;
    int32_t orientationChecked = 0;
    int32_t turnAngle = 0;

    int32_t imageCount = 0;
    int32_t lastPictureRecordOnPage = 0; // the latest record that made a picture item
    std::vector<OutlineVertex> outline;
    int32_t shapeCount = 0;
    uint8_t shapeFlag = 0;

    RulingTable horizontalRulings;
    RulingTable shortHorizontalRulings;
    RulingTable verticalRulings;
    RulingTable shortVerticalRulings;

    std::vector<OpaqueFill> opaqueFills; // oldest first
    int32_t lastOpaqueFillRecord = 0;

    // Filled by drawings with vector collection on; the writers take them off as they write.
    std::vector<VectorPathRecord> vectorPaths;
    // Filled by the drawing that makes the picture items, alongside them.
    std::vector<ClipPathRecord> clipPaths;
    int32_t nextClipGroup = 0;
    DrawingStatistics statistics;

    // The page's vertical extent in points as displayed.
    int32_t DisplayedHeight() const { return rotation == 90 || rotation == 270 ? width : height; }
};

} // namespace glean
