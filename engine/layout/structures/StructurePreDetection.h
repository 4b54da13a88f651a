#pragma once
// Blocks that show their structure before any white-space analysis: tables framed by stacks
// of rules or drawn inside a box, a column of line numbers beside a vertical rule, and lists
// that span most of the page. Each becomes a structure segment at once, so that the later
// passes treat it as one obstacle. Objects taken into a segment leave the text list; a
// rejected candidate gives them back (phrases and form fields to the text list, paths and
// images to the page's lists). New segments take their ids from `record`. Nothing here
// throws except on allocation failure.
#include "engine/layout/lines/KeptLines.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"

#include <unordered_map>

class BSubpage;
class BTextSegment;
class CEDOCPage;
class PageAnalysisRecord;

// The lines the passes before the subpage lists built, kept for DetectSubpageLists: a node
// holding the page's text as DetectPageStructures read it, and a segment holding what it
// was last built from by BuildSegmentLines, take these lines instead of building them again.
// A kept segment may have been deleted since; its lines are never handed to another, as that
// one would have to hold the same objects.
struct BuiltLines {
    KeptLines pageText;
    std::unordered_map<const BTextSegment*, KeptLines> segments;
};

// Once per page, before the white-space rectangles: ruled tables, then a ruled line-number
// column, then wide lists. `text` holds the page's phrases and form fields, `drawings` its
// paths (and rules made from characters); `contentBox` grows by what is found.
// With `built`, the text lines are kept there.
void DetectPageStructures(CEDOCObList& text, const CEDOCObList& drawings, CEDOCRect& contentBox,
                          CEDOCObList& structSegments, CEDOCPage& page, int mode, PageAnalysisRecord& record,
                          BuiltLines* built = nullptr);
// Once the subpage tree stands: lists in the text of each node, children first. Lines kept
// in `built` are taken where they match.
void DetectSubpageLists(BSubpage& node, CEDOCPage& page, int mode, PageAnalysisRecord& record,
                        BuiltLines* built = nullptr);
// BTextSegment::BuildLines, keeping a copy of the lines it builds in `built`.
void BuildSegmentLines(BTextSegment& segment, CEDOCPage& page, const CEDOCRect& clipRect, BuiltLines& built);

// Candidate regions (text segments without objects) from boxes and stacks of equal rules.
void FindRuledRegions(const CEDOCObList& drawings, CEDOCObList& regions, const CEDOCRect& contentBox,
                      const CEDOCObList& text, PageAnalysisRecord& record);
// Fills the regions with the text they hold and keeps those that make a ruled table.
void RuledRegionsToTables(CEDOCObList& regions, CEDOCObList& text, CEDOCRect& contentBox, CEDOCObList& structSegments,
                          CEDOCPage& page, const CEDOCObList& drawings, int mode);
// Lines that start 1, 2, 3 ... with a vertical rule between the numbers and the text,
// covering most of the content box's height; `run` receives the numbers' rectangle.
bool FindRuledLineNumbers(const CEDOCObList& lines, const CEDOCObList& drawings, const CEDOCRect& contentBox,
                          CEDOCRect& run);
// Appends a candidate text segment (rectangle only) for every group of lines that opens with
// a list marker; with `wide` only groups spanning more than 0.75 of `area`'s width.
void FindWideListCandidates(const CEDOCObList& lines, CEDOCObList& candidates, const CEDOCRect& area, bool wide,
                            float runRatio, int gapMode, int mode, PageAnalysisRecord& record, float columnRight = -1);
// Fills the candidates from `text` and keeps those that hold a list.
void BuildListSegments(CEDOCObList& candidates, CEDOCObList& text, CEDOCRect& area, CEDOCObList& structSegments,
                       CEDOCPage& page, int mode);
