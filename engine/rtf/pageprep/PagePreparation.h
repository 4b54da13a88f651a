#pragma once
// Page preparation for the RTF page writer: after the zones of a loaded page are found, the
// page context gets the page box and the margins the writer puts into the section, and the
// page box makes room below the last zone group. Distances are in points; page coordinates
// grow upward, the page context's box is (0, 0, width, height) as the writer reads it.
#include "engine/page/model/CEDOCRect.h"

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

class CEDOCBookmark;
class CEDOCObGroupList;
class CEDOCObject;
class CEDOCObList;
class CEDOCPage;
class CEDOCPath;
struct ConversionSettings;
struct PageContext;
struct PageZones;

// Where the page's outline entries stand: each at the object before whose text it is written.
using BookmarkAnchors = std::vector<std::pair<const CEDOCObject*, const CEDOCBookmark*>>;

// Finds the page's zones (mirrored first for a right-to-left page) and fills the context; with
// an outline, the entries aimed at the conversion's current page are anchored at its text
// (`anchors`) or, when no text takes them, left in the context. Without the post-processing or
// the page-preparation flag the page is left as it is and 1 is returned; otherwise 1 or the
// zone detection's result. With the header-band flag the page's running header is taken out of
// the groups into the zones' header band, which stands for `headerBand` when that is null.
// `headerBand`, `outline` and `anchors` may be null.
int PreparePage(CEDOCPage& page, const ConversionSettings& settings, PageContext& context, PageZones& zones,
                bool rightToLeft, const CEDOCObList* headerBand, const CEDOCBookmark* outline = nullptr,
                BookmarkAnchors* anchors = nullptr);

// The context's margins from the zone groups, measured from the page's left and top edges;
// a non-empty header band (segments, top first) sets the header mark.
void ComputeMargins(const std::list<CEDOCObGroupList*>& groups, PageContext& context, const CEDOCPage& page,
                    const CEDOCObList* headerBand);

// A last zone group ending less than 10 points above the page's bottom pushes the bottom to 10
// points below it, so the writer's spacers never run past the page.
void KeepRoomBelowLastGroup(const std::list<CEDOCObGroupList*>& groups, CEDOCPage& page);

// Graphics no segment took go back to the page: paths to the path list, everything else to
// the image list, each put at the front (so they stand in reverse order ahead of the rest).
void ReturnGraphicsToPage(CEDOCObList& working, CEDOCPage& page);

// Moves from `working` into `target` the graphics that start at or right of `region`'s left,
// whose top lies between `region`'s top and `lowerLimit`, and whose centre is not right of
// `rightBoundary`; then, again and again, those left that overlap a moved one with an id not
// above its id. `target` ends sorted by id.
void AssignGraphicsToSegment(CEDOCObList& working, float rightBoundary, float lowerLimit, const CEDOCRect& region,
                             CEDOCObList& target);

// The band each segment may fill, in zone order (groups, their columns, their segments): the
// page's width, from the bottom of the segment above in the same column (else of the previous
// group, else the page top) down to the top of the segment below (else of the next group, else
// the page bottom).
std::vector<CEDOCRect> SegmentBands(const std::list<CEDOCObGroupList*>& groups, const CEDOCRect& pageRect);

// Keeps a segment's band clear of the positioned blocks beside it: a block wholly below the
// segment raises the band's bottom to 1 point above it, one wholly above lowers the band's top
// to 1 point below it (while assembling the page).
void KeepBandOffBlocks(CEDOCRect& band, const CEDOCRect& segment, const CEDOCObList& positioned);

// The same while fitting boxes: a block ending above the segment's bottom brings the band's top
// down to 1 point below the block, one starting below the segment's top brings the band's
// bottom up to 1 point above it.
void KeepFittingBandOffBlocks(CEDOCRect& band, const CEDOCRect& segment, const CEDOCObList& positioned);

// Left and right limits (-1: none) for the text of each segment, in zone order. A plain text
// segment that is not positioned is held to its column on the side its alignment runs to (the
// right for left-aligned, justified and unaligned text, the left for right-aligned), and that
// limit is pulled in to a vertical rule beside the segment or a box around it.
std::vector<std::pair<float, float>> ComputeSegmentLimits(const std::list<CEDOCObGroupList*>& groups,
                                                          const CEDOCObList& graphics);

// Outline entries at any depth whose target is page `pageIndex`, in outline order.
void CollectPageBookmarks(const CEDOCBookmark& root, int pageIndex, CEDOCObList& into);

// Moves each of the context's bookmarks onto the segment object it points at: the first object
// of a segment that the target reaches (target left of its right edge, above its bottom), the
// nearest to the target's height, unless a later object of a segment reaches it as well and
// lies no farther either way. A target coordinate of 0 or less means the page's left or top.
// Bookmarks no object takes stay in the context.
BookmarkAnchors AnchorPageBookmarks(const std::list<CEDOCObGroupList*>& groups, const CEDOCPage& page,
                                    PageContext& context);

// Stable sort by object id.
void SortObjectsById(CEDOCObList& objects);

// Whether colour `a` shows against `b` (kNoColor is no colour).
bool IsColorVisibleOn(uint32_t a, uint32_t b);

// Which way a straight path runs through its box, for the flips of a drawn line; false for null.
bool PathCrossesBox(const CEDOCPath* path);
