#pragma once
// BWSZones: the record through which the caller of a page analysis chooses what it does,
// built on the caller's stack for one page. Callers fill it with `ForCaller`; the analysis
// entry point then sets the mode (and for some callers the graphic-region choice) with
// `BeginAnalysis`. Nothing here throws.
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/page/model/CEDOCObList.h"

class BStructSegment;
class BSubpage;
class BTextSegment;
class CEDOCPage;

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
};
