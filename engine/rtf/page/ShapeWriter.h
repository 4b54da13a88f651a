#pragma once
// Page graphics in RTF: straight lines, rectangles, filled boxes and arcs as drawing shapes
// behind the text; everything else drawn (groups, shadings, images, text inside drawings) as
// a JPEG picture in a picture-frame shape or inline, with a bitmap copy as the result picture
// when the settings ask for one; rotated text as a text-art shape. Positions are twips from
// the left and top of the reference area (the page, or the frame or column the shapes are
// anchored to). A picture that cannot be rendered or encoded is left out whole. Text goes out
// with LF line ends; nothing throws but allocation failure.
#include "engine/page/model/CEDOCRect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CEDOCObject;
class CEDOCObList;
class CEDOCPath;
class CEDOCPhrase;
struct ConversionSettings;

// "\picw".."\picscaley", a line feed, the JPEG rendering as hex and "\n}}"; false (and nothing
// written) when the picture cannot be made.
bool WriteJpegPictureData(std::string& out, const CEDOCPath& object, int quality, bool imagesOnly,
                          bool inlinePicture);
// " {\pict\dibitmap0..." with the picture drawn at one pixel a point; false (nothing written)
// when it cannot be made.
bool WriteDibPictureData(std::string& out, const CEDOCPath& object);

// A floating picture frame behind the text showing the object, measured from the reference
// area's left and top.
bool WritePictureShape(std::string& out, const CEDOCPath& object, const CEDOCRect& reference, bool imagesOnly,
                       bool pageAnchored, const ConversionSettings& settings);
// An image or a drawing met among the words, as a picture in the text.
bool WriteInlinePicture(std::string& out, const CEDOCObject& object, const ConversionSettings& settings);

// The text-art shape of a rotated phrase, its text converted by `convert` into the document's
// 8-bit RTF; (ox, oy) the page's left and top.
void WriteRotatedTextShape(std::string& out, const CEDOCPhrase& phrase, float ox, float oy,
                           const std::function<void(std::string&, const CEDOCPhrase&)>& convert);

// A text box in front of the text, measured in twips from the page's left and top
// (`pageAnchored`) or else from the column's left and the top of the paragraph it is written
// in, as the frame pictures of WriteLayerShapes are, holding one paragraph
// (`paragraph`: its properties and runs, without "\par"). Nothing wraps around it and it has no
// fill, outline or inner margins, so its text stands where the box does.
// `flow` 1 runs the box's text down the page, 2 up it, 0 level.
void WriteTextBoxShape(std::string& out, int left, int top, int right, int bottom, const std::string& paragraph,
                       bool pageAnchored, int flow = 0);

// Whether a phrase runs level (within a degree), neither turned nor set in vertical writing.
bool IsLevelPhrase(const CEDOCPhrase& phrase);

// 1 for a phrase turned a quarter clockwise (running down the page), 2 for one turned a quarter
// the other way, 0 for any other; never for vertical writing.
int QuarterTurnFlow(const CEDOCPhrase& phrase);

// Labels grouped into lines: phrases on one baseline, each starting within a word gap of the one
// before it, left to right. Lines from the top of the page down, then left to right. Phrases
// without text but blanks, and those placed or sized by no finite number, are left out.
std::vector<std::vector<const CEDOCPhrase*>> LabelLines(const std::vector<const CEDOCPhrase*>& phrases);

// Streams drawing shapes into a buffer: each opens once the one before is closed.
class ShapeStream {
public:
    ShapeStream(float ox, float oy, bool paragraphAnchored) : ox_(ox), oy_(oy), paragraph_(paragraphAnchored) {}
    void Line(const CEDOCPath& object);
    void Rectangle(const CEDOCPath& object);
    void Arc(const CEDOCPath& object);
    void FilledBox(const CEDOCPath& object);
    // The segments of a path as lines, arcs and rectangles, each held to the path's own clip.
    void PathSegments(const CEDOCPath& path);
    // A group member by member; a single path when it draws something shapes can show.
    void PathObject(const CEDOCPath& path, int depth = 0);
    int Count() const { return count_; }
    // The shapes, the last one closed; empty when none was written.
    std::string Finish();

private:
    void Open();
    const char* Anchoring() const;
    void LineSegment(const CEDOCPath& object, float x0, float y0, float x1, float y1);
    void RectangleBox(const CEDOCPath& object, CEDOCRect box);
    void FillPicture(uint32_t colour, int left, int top, int right, int bottom);

    std::string text_;
    float ox_, oy_;
    bool paragraph_;
    int count_ = 0;
};

// Gathers nearby drawings of a layer, in two passes. First each object, its box grown by 35% of
// its width each side and 10% of its height above and below, meets the objects kept before it,
// newest first, until two pictures of which one has a background meet: where the grown boxes
// cross, one of the two is a picture and both have one background, it takes in that object and
// every one kept after it and becomes a picture. Then each kept object takes in the one kept
// before it while their plain boxes cross and neither is a picture. The objects kept, in order;
// one taken in hands its members (drawn first) and box to its taker and is left without members.
// Objects that are no paths are kept as they are.
std::vector<CEDOCObject*> MergeOverlappingVectorObjects(const std::vector<CEDOCObject*>& layer);

// Whether the object's box lies within `box` (borders included).
bool ObjectLiesWithin(const CEDOCRect& object, const CEDOCRect& box);
// Whether a member of the object, or the clip of the object or of a member, reaches outside the
// object's own box.
bool ExtendsBeyondOwnBox(const CEDOCPath& object);

// The shapes of a layer of grouped graphics, gathered first (MergeOverlappingVectorObjects): a
// group drawn as one picture becomes a picture frame (grown for its rotated text; on the page on
// white when it has no background), the others their members' shapes. Objects written are added
// to `done`. Page-anchored shapes are measured from the page, frame ones from `area` and anchored
// to the paragraph they are written in. A frame picture without background that covers a drawing
// already written and reaches outside its box goes on white, over a first picture of its images
// alone, which hides what lies under them. With `mirrorAxis` (the page's left + right) the
// layer and the area are mirrored about the page first, for a right-to-left page analysed
// mirrored.
void WriteLayerShapes(std::string& out, const std::vector<CEDOCObject*>& layer, const CEDOCRect& area,
                      bool pageAnchored, std::vector<const CEDOCObject*>& done, const ConversionSettings& settings,
                      std::optional<float> mirrorAxis = std::nullopt);

// The drawings of a layer the writer shows as one picture each, with the box it gives them
// (grown for their rotated text).
std::vector<std::pair<const CEDOCPath*, CEDOCRect>> PictureGroups(const std::vector<CEDOCObject*>& layer);

// A chart region as one drawing: its graphics, then its text on top, on white, in the box.
// Holds the page's objects without owning them.
class ChartDrawing {
public:
    ChartDrawing(const CEDOCRect& box, const std::vector<CEDOCObject*>& graphics, const CEDOCObList& phrases);
    ~ChartDrawing();
    ChartDrawing(const ChartDrawing&) = delete;
    ChartDrawing& operator=(const ChartDrawing&) = delete;
    const CEDOCPath& Group() const { return *group_; }

private:
    std::unique_ptr<CEDOCPath> group_;
    std::vector<std::unique_ptr<CEDOCPath>> texts_;  // the text's wrappers, the only members owned
};
