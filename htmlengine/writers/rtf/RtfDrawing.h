#pragma once
// The drawing objects of an RTF page: the page picture behind the text, a picture shape per
// image (a freeform filled with the picture when the image lies under a clip outline), text
// boxes for marked items, line and freeform shapes for the page's vector paths, and the plain
// table rows of table mode. Everything is appended to a CRtfDocument's body; positions are
// twips from the page's top-left corner. Throws nothing but allocation failure.
#include "htmlengine/reader/render/RenderPage.h"
#include "htmlengine/reader/text/TextItem.h"
#include "htmlengine/writers/rtf/RtfDocument.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

namespace gp {
class RasterTarget;
}

namespace glean {

struct RtfShapeBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t order = 0; // \shpz
    int32_t id = 0;    // \shplid
};

// The page picture's size in pixels (64 dpi, longer side 1000) for a page as displayed, and the
// zoom that takes the 64-dpi extents there.
struct PagePictureSize {
    int32_t width = 0;
    int32_t height = 0;
    double zoom = 1.0;
};
PagePictureSize PagePictureSizeFor(double pageWidth, double pageHeight);

// The pixels cut off the left and the top of a page picture for a page margin (points).
int32_t PagePictureCut(double margin, double zoom);

// `raster` without its left and top `cut` pixels, encoded as JPEG quality 100; empty on failure.
std::vector<uint8_t> EncodePagePicture(const gp::RasterTarget& raster, int32_t cut);

// Appends the JPEG bytes as lower-case hex, or `missing` when there are none.
void WritePictureHex(CRtfDocument& doc, const std::vector<uint8_t>& jpeg, std::string_view missing);

// The page picture behind the text: a picture shape from (0, 0) to the page's size less the
// margin (points, each truncated before the twips), drawn at order -10000.
void WritePagePictureShape(CRtfDocument& doc, const std::vector<uint8_t>& jpeg, double pageWidth, double pageHeight,
                           double margin, int32_t shapeId);

// The box of an image item's picture shape; margins in points.
RtfShapeBox PictureShapeBox(const CTextItem& item, double leftMargin, double topMargin, int32_t shapeId);

// An image's picture shape: a plain picture when `group` is negative or has no records in
// `clips`, else one freeform per subpath of that clip group, filled with the picture. `cursor`
// remembers where the search of the page's clip records left off (start it at 0 per page).
void WritePictureShape(CRtfDocument& doc, const RtfShapeBox& box, const std::vector<uint8_t>& jpeg,
                       const std::vector<ClipPathRecord>& clips, int32_t group, size_t& cursor);

// The text box of a marked item (see TextBoxFor): fitted run text written by `writeRun`.
struct RtfTextBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t lineSpacing = 0;
    int32_t id = 10001;
};
// The box of a marked item of scale `scale` (percent); margin in points.
RtfTextBox TextBoxFor(const CTextItem& item, double scale, double topMargin);
void WriteTextBox(CRtfDocument& doc, const RtfTextBox& box, int32_t expand, int32_t scale,
                  const std::function<void()>& writeRun);

// Writes and removes the records from the chain's start while page-picture mode is on, `limit`
// is negative or their drawing order lies below `limit`. Connected stroked segments of one
// order, colour and width become one freeform (at most 1000 points), a lone segment a line,
// a polygon a filled freeform. Each shape takes the next `shapeId`. Answers the shape count.
int32_t WriteVectorShapes(CRtfDocument& doc, std::deque<VectorPathRecord>& chain, int32_t limit,
                          bool pagePictureMode, int32_t& shapeId);

// Table mode: the items of `first`'s flow band as rows of `columns` equal cells, each item in
// the cell of its column number; `writeRun` writes an item's text as a group without a final
// hyphen. Answers the item before the first that does not belong (null at the chain's end).
CTextItem* WriteTableRows(CRtfDocument& doc, CTextItem* first, int32_t columns, int32_t flowBand,
                          const std::function<void(const CTextItem&)>& writeRun);

} // namespace glean
