#pragma once
// Page preparation for the RTF page writer: after the zones of a loaded page are found, the
// page context gets the page box and the margins the writer puts into the section, the boxes
// are fitted to their text, the page's graphics are placed beside the segments, tables are
// made ready, and the page box makes room below the last zone group. Distances are in points; page coordinates
// grow upward, the page context's box is (0, 0, width, height) as the writer reads it.
#include "engine/page/model/CEDOCRect.h"

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

class BRow;
class BSegment;
class BTable;
class CEDOCBookmark;
class CEDOCObGroupList;
class CEDOCObject;
class CEDOCObList;
class CEDOCPage;
class CEDOCPath;
class CEDOCPhrase;
struct ConversionSettings;
struct PageContext;
struct PageZones;

// The document's tables the page's phrase formats are registered in.
struct PageFormatTables {
    CEDOCObList* fonts = nullptr;
    CEDOCObList* colours = nullptr;
};

// Where the page's outline entries stand: each at the object before whose text it is written.
using BookmarkAnchors = std::vector<std::pair<const CEDOCObject*, const CEDOCBookmark*>>;

// Finds the page's zones (mirrored first for a right-to-left page) and fills the context; with
// an outline, the entries aimed at the conversion's current page are anchored at its text
// (`anchors`) or, when no text takes them, left in the context. Without the post-processing or
// the page-preparation flag the page is left as it is and 1 is returned; otherwise 1 or the
// zone detection's result. With the header-band flag the page's running header is taken out of
// the groups into the zones' header band, which stands for `headerBand` when that is null.
// The boxes of segments, columns and groups are then fitted to their text, and the page's
// graphics grouped and placed beside the segments (zones.layouts, with each segment's band and
// text limits); what no segment takes goes back to the page. With `tables`, the fonts and
// colours of the page's phrases are registered in them first. Rotated text is merged.
// `headerBand`, `outline`, `anchors` and `tables` may be null.
int PreparePage(CEDOCPage& page, const ConversionSettings& settings, PageContext& context, PageZones& zones,
                bool rightToLeft, const CEDOCObList* headerBand, const CEDOCBookmark* outline = nullptr,
                BookmarkAnchors* anchors = nullptr, const PageFormatTables* tables = nullptr);

// The font (with its size, colours and flags) and the two colours of every phrase with a font.
void RegisterPhraseFormats(const CEDOCObList& objects, CEDOCObList& fonts, CEDOCObList& colours);

// Segment, column and group boxes rebuilt from what their objects take with their fonts'
// extents (raised and lowered script grown by half again their height), each object held to
// its segment's band (kept off the positioned blocks beside it) and between the neighbouring
// columns; a table keeps its box. Header band segments are fitted between each other. The
// objects themselves keep their boxes.
void FitLayoutBoxes(std::list<CEDOCObGroupList*>& groups, const CEDOCObList& positioned, CEDOCObList* headerBand,
                    const CEDOCRect& pageRect);

// The page's images and paths grouped into pictures and handed to the segments they stand
// beside (zones.layouts, one per segment in zone order, with its band and text limits); those
// above the first segment go to the page's path list, those no segment takes back to the page.
// The page box's sides are rounded to whole points and its bottom kept below the last group.
// Run-in labels are found (DetectLabelColumn). Each table is made ready for its cells to be
// written: made the CSV export's grid of texts (its spans kept or restored, wrapped rows
// joined), aligned, affixes split off with their flag, sizes made one with the
// uniform-tables flag, and its rows stacked within the segment's band (FitTableRows), which
// the segment's box then takes in; a chart's grid keeps its box.
void AssemblePage(CEDOCPage& page, PageZones& zones, const ConversionSettings& settings);

// A table made the CSV export's grid of texts before its rows are written: a currency sign's
// column joined to its amount, the spacer rows and columns gone, its row spans kept or
// restored, partly ruled columns spanned and rows that only continue a merge joined up.
// `cellsKeepLineBreaks`: the writer keeps the line breaks of a cell's text (HTML), so the lines
// of a drawn row may join its cells wherever rules show it; the RTF sets them as one paragraph.
void PrepareTableGrid(BTable& table, bool cellsKeepLineBreaks);

// The rows of a table made to stand one under the other as its writer stacks them, within
// `band`: column edges rounded to whole points and shared with the neighbour; each row from
// the bottom of the one above (the first from its rule, kept 1 point inside the band, or from
// its content's top); a row without a rule below ends where its content does (the content of
// a merged area counts in its last row), not below the next row's content. The table's box.
CEDOCRect FitTableRows(BTable& table, const CEDOCRect& band);

// The merged areas of a table that span rows, as boxes (left, top, right, bottom): each from
// its first column's left edge and first row's top to its column's right edge and last row's
// bottom. Areas that also span columns are left out.
std::vector<CEDOCRect> VerticalSpans(const BTable& table);

// After passes that join and drop rows: an empty cell whose row lies within one of `spans`
// (a point's slack) is merged into the cell above it again, unless a rule parts the two.
void RestoreVerticalSpans(BTable& table, const std::vector<CEDOCRect>& spans);

// Where a rule between two columns stops short of a row, where a cell's text stands centred
// over it and the empty cell beside it, or where a heading stands over two sub-headings in a
// row whose other headings span two rows, the cell with text (or the merged area it ends)
// reaches over that empty cell.
void SpanPartlyRuledColumns(BTable& table);

// A row that only goes on with the row above: beside cells merged down into it from that
// row, its text stands where the text of the cell above starts, with no rule between the
// two rows (a cell's second line set apart as a row of its own). Joined into the row above.
void JoinRowsContinuingMerges(BTable& table);

// A run-in label of a text segment: the first phrase of its first line when the next object
// of that line stands at least an average character (two on a one-line segment) away, nearer
// than the gap after that object, and every further line starts where that object does. The
// label and the left edge of the text after it; false when the segment has none.
bool DetectLabelColumn(const BSegment& segment, const CEDOCPhrase*& label, float& textLeft);

// Once a text segment's paragraph is built: its left edge pulled out to the leftmost
// positioned block that overlaps it vertically and starts left of it, never past the column's
// left edge; a positive first-line indent shrinks by as much, not below 0.
void PullLeftToBlocks(CEDOCRect& segment, float columnLeft, const CEDOCObList& positioned, float& firstLineIndent);

// One character scale (the smallest of all parts of all cells, 100 at most) and one size (the
// smallest of the phrases with a font, down to half points) for every cell of the table.
void UnifyTable(BTable& table);

// Groups the working list's graphics (in id order) into pictures: each result is a path of
// segment style 0x80000 whose sub-paths are its members, kind 8 when it is drawn as one
// picture, 16 otherwise; images are carried by a path of paint flag 0x2000. Paths that only
// clip go to `discarded` (which owns them), as does anything that is no image or path.
void GroupGraphics(CEDOCObList& working, const CEDOCRect& pageRect, CEDOCObList& discarded);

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
// the page bottom). A neighbour in the column that stands beside the segment, not above or
// below it, counts as none.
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

// Rotated text set apart by the analysis becomes one phrase per baseline, in the order the
// baselines first appear: the phrase first along the text takes the letters and text of the
// rest in their order along it, a blank between two that stand apart by more than a quarter of
// an average character; anything else in the list stays after them.
void MergeRotatedPhrases(CEDOCObList& rotated);

// A table row so low (a rule below it counts 1 point less) that it only continues the row
// above; the row test of a table's continuation-row merge.
bool IsThinLine(BRow* row, BRow* next, void* unused);

// Stable sort by object id.
void SortObjectsById(CEDOCObList& objects);

// Whether colour `a` shows against `b` (kNoColor is no colour).
bool IsColorVisibleOn(uint32_t a, uint32_t b);

// Which way a straight path runs through its box, for the flips of a drawn line; false for null.
bool PathCrossesBox(const CEDOCPath* path);
