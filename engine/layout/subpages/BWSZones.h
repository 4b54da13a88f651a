#pragma once
// BWSZones: the record through which the caller of a page analysis chooses what it does,
// built on the caller's stack for one page. Callers fill it with `ForCaller`; the analysis
// entry point then sets the mode (and for some callers the graphic-region choice) with
// `BeginAnalysis`. Nothing here throws.
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/page/model/CEDOCObList.h"

#include <functional>
#include <list>

class BRow;
class BSegment;
class BStructSegment;
class BStructure;
class BTable;
class BSubpage;
class BTextSegment;
class CEDOCObGroup;
class CEDOCObGroupList;
class CEDOCPage;
class KeywordConfig;

// A zone stored in the document: its rectangle and the segments made from it (one segment
// per zone, its kind the zone's kind). The record owns the segments until they are handed on.
class GivenZone : public CEDOCObject {
public:
    GivenZone() = default;
    GivenZone(const GivenZone&) = delete;
    GivenZone& operator=(const GivenZone&) = delete;
    ~GivenZone() override;
    CEDOCRect rect;
    CEDOCObList segments{10};
};

// One row of given zones, left to right; owns its zones.
class GivenZoneRow : public CEDOCObject {
public:
    GivenZoneRow() = default;
    GivenZoneRow(const GivenZoneRow&) = delete;
    GivenZoneRow& operator=(const GivenZoneRow&) = delete;
    ~GivenZoneRow() override;
    CEDOCRect rect;
    CEDOCObList zones{10};
};

class BWSZones : public CEDOCObject, public BZoneDetect {
public:
    enum class Caller { RtfPage, ZoneExport, GivenZones, Html, Csv };

    // Bits of the RTF writer's conversion flag word that the record reads.
    static constexpr unsigned kFlagNoGraphicRegions = 0x80000;
    static constexpr unsigned kFlagMergeSymbolCells = 0x100000;
    static constexpr unsigned kFlagFinancialTables = 0x2000000;
    static constexpr float kDefaultFactor = 0.75f;

    BWSZones() = default;
    ~BWSZones() override = default;

    // The record as each caller fills it before the analysis. `flags` and `ratio` are the
    // RTF writer's conversion flag word and ratio (unused by HTML and CSV); `zoneExport` is the
    // given-zones caller's own choice.
    static BWSZones ForCaller(Caller caller, unsigned flags = 0, float ratio = kDefaultFactor,
                              bool zoneExport = false);
    // What the entry point sets at its start; `options` is the RTF page analysis's option word.
    void BeginAnalysis(Caller caller, unsigned options = 0);

    // The page analysis entry points (built with the analyser's top layer, tide_layout). Each
    // runs the whole analysis of one page; what it hands back belongs to the caller.
    // Full analysis for RTF pages and the zone export: the object groups in reading order, the
    // text-box segments (a frame segment before the paragraphs of each box), when
    // `lineNumbers` is given, the segments of a running line-number column, and when
    // `headerBand` is given, the segments of the running header at the page's top (taken out of
    // the groups). The lowest byte of `options` says whether graphic regions are analysed.
    void AnalyzePage(CEDOCPage& page, std::list<CEDOCObGroupList*>& groups, CEDOCObList& textBoxes,
                     CEDOCObList* skewed, int options, CEDOCObList* lineNumbers, CEDOCObList* headerBand = nullptr);
    // Zones read from the document instead of the zone analysis; 1 when they could be used.
    int AnalyzePageWithGivenZones(CEDOCPage& page, CEDOCObList& zoneRows, CEDOCObList& segments,
                                  CEDOCObList* skewed);
    // HTML: the finished segments stay in the leaves of `root`; text-box paragraphs go to
    // `result`, and when `lineNumbers` is given, the segments of a running line-number column
    // to it. When `setApart` is given, a watermark set across the page at a slant is kept out
    // of the analysis and comes back there as finished paragraphs of upright lines under the
    // page's text, for the caller to put at the end of its reading. The caller releases the
    // tree's segments when done with them.
    void AnalyzePageForHtml(CEDOCPage& page, BSubpage& root, CEDOCObList& result, CEDOCObList* lineNumbers = nullptr,
                            CEDOCObList* setApart = nullptr);
    // CSV: the page's tables (finished structure segments) in reading order.
    void AnalyzePageForTables(CEDOCPage& page, CEDOCObList& tables);

    // What the pieces may hold, noted while each line's were at hand; the passes after them
    // skip a walk that could find nothing. Each answer errs towards yes.
    struct PieceFacts {
        bool textRules = true;     // a run of '-', '|' or '+'
        bool onlyPhrases = false;  // nothing but phrases
    };
    // The page's objects made ready for the zones: tiny paths held back, phrases built into
    // lines, decorated and joined into `pieces`; `contentBox` becomes the box of the text.
    void CollectPageObjects(CEDOCPage& page, CEDOCObList& heldBack, CEDOCRect& contentBox, CEDOCObList& pieces,
                            CEDOCObList* skewed, BTextSegment* lineNumbers, PieceFacts* facts = nullptr);
    // A column of at least ten lines whose first phrases count 1, 2, 3 ... down the page.
    bool FindNumberedLines(const CEDOCObList& lines, std::list<ListPosition>& positions) const;
    // A small number in the margin at a line's start, set apart by a clear gap, beside lines
    // that leave that margin empty: the line number of a numbered edition.
    bool IsMarginNumber(const CEDOCObList& lines, ListPosition at) const;
    void ExtractLineNumbers(const CEDOCObList& lines, BTextSegment& segment) const;
    BTextSegment* UprightUnder(CEDOCObList& skewed, const BSubpage& root);

    // Every segment of one page's analysis takes its id here.
    PageAnalysisRecord record;
    // The conversion's keyword configuration, or none (no financial table headers then).
    const KeywordConfig* keywords = nullptr;
    // When set, AnalyzePage shows it the finished subpage tree before the tree is turned into
    // object groups (inspection tools print the reading order from it).
    std::function<void(const BSubpage&)> inspectTree;
    // When set, the analysis shows it the page's text rectangles and text boxes as they enter
    // the subpage tree: the boxes singled out, overlapping rectangles merged.
    std::function<void(const CEDOCObList& textRects, const CEDOCObList& textBoxes)> inspectSegments;

    // Preparing the page's objects before the zones are cut. Construct marks: 3 rules made
    // from text, 5 horizontal rules crossed by a vertical one, 11 images of a drawing cluster.
    // Appends to `rules` the line paths drawn with runs of '-', '|' and '+' characters.
    void MakeRulesFromText(const CEDOCObList& phrases, CEDOCObList& rules) const;
    void MarkDrawingClusters(const CEDOCObList& objects, const CEDOCPage& page) const;
    void MarkCrossedRules(const CEDOCObList& paths) const;
    void ClearMarks(const CEDOCObList& objects) const;
    // Trims overlapping rectangles apart and clips form fields to the rules that cross them.
    void ResolveObjectOverlaps(const CEDOCObList& objects, const CEDOCObList& rules) const;

    // Segment merging passes. Segments a pass takes out of a list are deleted or moved into
    // another list; objects leaving lines go back to the page's path and image lists.

    // True when no segment of the list overlaps `rect`; overlapping ones go to `output`
    // (without one the search stops at the first).
    bool CollectOverlappingSegments(const CEDOCRect& rect, const CEDOCObList& segments, CEDOCObList* output) const;
    // Text running across a structure is cut around it; the covered text joins the structure.
    void CutTextAroundStructures(CEDOCObList& textSegs, const CEDOCObList& structSegs, CEDOCPage& page) const;
    void MergeOverlappingSegments(CEDOCObList& segments, CEDOCPage& page, const CEDOCRect& clipRect) const;
    // The first structure segment with a neighbour sharing its rows takes in every such
    // neighbour and builds its table again; false when none has one.
    bool AbsorbStructureNeighbours(BSubpage& subpage, const CEDOCObList* rulePaths, CEDOCPage& page) const;
    bool ConvertTextLikeStructures(BSubpage& subpage, CEDOCObList& structSegs, const CEDOCObList* rulePaths,
                                   CEDOCPage& page, int flowMode) const;
    bool ReadoptGraphics(const CEDOCObList& first, const CEDOCObList& second, BSubpage& subpage) const;
    bool PruneEmptySegments(CEDOCObList& textSegs) const;
    // A table piece merged into a segment of `segments` or of the subpage; the caller
    // disposes of `segment` on success.
    bool MergeTableSegment(BStructSegment* segment, BSubpage& subpage, CEDOCObList& segments,
                           const CEDOCObList& blockers, CEDOCPage& page) const;
    bool TryMergeStructSegments(BStructSegment* giver, BStructSegment* receiver, BSubpage& subpage,
                                const CEDOCObList& blockers, CEDOCPage& page) const;
    // On success the text segment is deleted.
    bool TryAbsorbTextIntoStructure(BTextSegment* text, BStructSegment* structure, BSubpage& subpage,
                                    const CEDOCObList& blockers) const;
    bool JoinTextSegments(BSubpage& subpage, bool deleteJoined, CEDOCPage& page) const;

    // Tests and limits the zone passes ask before they cut or merge. Side flags: 1 left,
    // 2 right, 4 top, 8 bottom. Segment lists handed in by value-like "(emptied)" arguments
    // are consumed.
    bool IsNotPlainParagraph(const BTextSegment& segment, const CEDOCObList* rects, float bottomLimit,
                             const CEDOCPage& page) const;
    bool HasAlignedFormFields(const BSegment& segment) const;
    void ComputeExtensionLimits(const BSubpage& node, CEDOCRect& limit, const CEDOCRect& zone, int& sides) const;
    void ComputeFrameLimits(CEDOCObList& segments, const CEDOCRect& frame, CEDOCRect& limit, const CEDOCRect& zone,
                            int& sides) const;
    void ClipRangeAround(const BSubpage& node, CEDOCRect& range, float x) const;
    void ClipRangeInFrame(CEDOCObList& segments, const CEDOCRect& frame, CEDOCRect& range, float x) const;
    // Direction 2 above, 3 below; the segment found leaves the list.
    BSegment* TakeNearestSegment(const BSegment& segment, CEDOCObList& segments, int direction) const;
    int MarkEdgeRow(BSegment& segment, int side) const;
    bool SharesFont(const BSegment& segment, const CEDOCObList& objects) const;
    bool RowFitsTable(const BStructSegment& segment, const BRow& row) const;
    bool FollowsColumnGaps(const BRow& row, const CEDOCObList& objects, int& pieces) const;
    bool FollowsCellAlignment(const BRow& row, const CEDOCObList& objects) const;

    // Reading order and the last passes over a leaf's segments before the writers.
    bool OrderSegments(BSubpage& node, bool clear) const;
    void FinishLeafSegments(BSubpage& node, CEDOCPage& page, int unused, const CEDOCRect* band) const;
    void FinishLeafSegmentsInto(CEDOCObList& output, BSubpage& node, CEDOCPage& page, bool remove,
                                const CEDOCObList* obstacles, const CEDOCRect* band) const;
    // 1, or 34 when a zone given as a list yields no list (the zone's segments are then gone
    // and their objects are back in `objects` and the page lists).
    int BuildGivenZoneSegments(GivenZone& zone, CEDOCObList& objects, CEDOCPage& page) const;
    void InheritAlignment(BTextSegment& segment, const CEDOCObList& finished, const CEDOCRect& content) const;
    // Rulings used up by a table grid are deleted from `rulePaths`.
    void FinishTables(BSubpage& node, const CEDOCRect& limit, const CEDOCObList& objects, CEDOCObList& rulePaths,
                      int tableMode, CEDOCPage& page) const;
    // `repairGrid` false: the columns are only merged (and wrapped lines joined, if asked).
    // `cellsKeepLineBreaks` false for a writer that sets a cell's lines as one paragraph: rules
    // under a few cells then join no lines of a drawn row, nor do the lines of a band about a
    // centred cell.
    static void PrepareCsvTable(BTable& table, bool joinWrappedCellLines = true, bool repairGrid = true,
                                bool cellsKeepLineBreaks = true);
    // The table made the grid of texts its CSV writes, each cell's text in its first cell:
    // `mergeSymbolCells` a currency sign apart from its amount joins the amount's field.
    static void MakeCsvGrid(BTable& table, bool mergeSymbolCells = true, bool joinWrappedCellLines = true,
                            bool repairGrid = true);
    // After the separator pass: the rows and columns of a drawn grid that text alignment cut
    // apart, with no rule between them, become one again, with the rules under and right of
    // the parts joined.
    static void RepairDrawnGrid(BTable& table, bool joinWrappedCellLines, bool cellsKeepLineBreaks = true);
    void CollectCsvTables(BSubpage& node, CEDOCObList& output, CEDOCPage& page, CEDOCObList& extraRules) const;
    static void RemoveTextFromPageLists(const BTextSegment& segment, CEDOCPage& page);
    static void RemoveStructureFromPageLists(const BStructure& structure, CEDOCPage& page);
    static void RemoveFromPageLists(CEDOCObject* object, CEDOCPage& page);
    static void GroupInlineGraphics(CEDOCObList& lines);

    // The passes over the leaves of the subpage tree.
    void MergeSideBySideSegments(BSubpage& node, CEDOCPage& page) const;
    void PromoteStructureCandidates(CEDOCObList& textSegments, CEDOCObList& output, const CEDOCObList* rects,
                                    float bottomLimit, CEDOCPage& page) const;
    bool GroupIntoStructures(BSubpage& node, CEDOCObList& structures, CEDOCPage& page) const;
    BSegment* FindPartner(BTextSegment* segment, BSubpage& node, CEDOCObList& structures, CEDOCObList& pool,
                          CEDOCPage& page) const;
    BSegment* TryMergeTextSegments(BTextSegment* segment, BTextSegment* other, BSubpage& node,
                                   CEDOCObList& structures, CEDOCObList& textSegments, CEDOCPage& page) const;
    void AbsorbIntoStructures(BSubpage& node, CEDOCObList& structures, CEDOCPage& page) const;
    bool ExtendTables(CEDOCObList& structSegments, CEDOCObList& textSegments, CEDOCObList& assigned,
                      const CEDOCRect& region, const CEDOCObList& graphicLines, CEDOCObList& rulePaths, bool unused,
                      CEDOCPage& page) const;
    BStructSegment* TryExtendTable(BStructSegment& table, const CEDOCObList& collected, const CEDOCRect& region,
                                   const CEDOCObList& graphicLines, bool& rebuild, CEDOCPage& page,
                                   const CEDOCRect* clampedRegion) const;
    bool ReresolveStructures(BSubpage& node, const CEDOCObList& graphicLines, CEDOCObList& rulePaths,
                             CEDOCPage& page) const;
    void FinishSegments(BSubpage& node, CEDOCObList& output, CEDOCPage& page, const CEDOCObList* obstacles,
                        const CEDOCRect* band) const;
    void FinishSubpageTree(BSubpage& node, CEDOCPage& page, int unused, const CEDOCRect* band) const;
    int FillGivenZones(CEDOCObList& rows, CEDOCObList& segments, CEDOCObList& objects, CEDOCPage& page,
                       const CEDOCObList& graphicLines) const;
    int ProcessGivenZones(GivenZoneRow& row, CEDOCObList& objects, CEDOCPage& page, const CEDOCObList& graphicLines,
                          const CEDOCRect& band) const;
    void ForEachGivenZoneBounds(const CEDOCObList& rows, const CEDOCRect& zone, CEDOCRect& limit, int& sides) const;
    void ForEachGivenZoneTrim(const CEDOCObList& rows, CEDOCRect& range, float x) const;

    // Every leaf's passes, and the object groups of the finished tree (one group list per
    // horizontal band, one group per column of it). The groups belong to the caller. With
    // `headerBand`, a top band the cuts marked as a running header is finished into it instead
    // of becoming a group list.
    void ProcessSubpageTree(BSubpage& node, CEDOCPage& page, const CEDOCObList& graphicLines, int treeMode) const;
    void BuildObjectGroups(BSubpage& root, std::list<CEDOCObGroupList*>& groups, CEDOCPage& page,
                           const CEDOCObList& textBoxes, CEDOCObList* headerBand = nullptr) const;
    void FillObjectGroups(BSubpage& band, std::list<CEDOCObGroup*>& groups, CEDOCPage& page,
                          const CEDOCObList& textBoxes) const;
};

// Widens `rect` by every object's box; an empty rectangle takes the first box.
void UnionObjectRects(CEDOCRect& rect, const CEDOCObList& objects);
// The longest stretch of [start, end] that no object's horizontal extent covers; `objects` is
// consumed. `middle` (may be null) receives the stretch's middle.
float LongestFreeSpan(CEDOCObList& objects, float start, float end, float* middle);
// The rectangle of a node's first line-number column segment; false when it has none.
bool LineNumberBand(const BSubpage& node, CEDOCRect& band);
