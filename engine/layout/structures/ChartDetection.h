#pragma once
// BChartDetect: finds charts drawn with vector graphics (bars on a baseline, line charts
// between two axes, pies, framed drawings) after a page's text segments exist, and turns each
// chart with its labels into one structure segment marked as a graphic region, so that the
// zone and table passes do not read axis labels as columns or tables. Text segments taken into
// a chart are deleted by the absorption; the page's paths stay in the page's list. Nothing
// here throws except on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCObList.h"

#include <cstdint>
#include <vector>

class BTextSegment;
class CEDOCPage;
class CEDOCPath;
class PageAnalysisRecord;

class BChartDetect {
public:
    // One line-chart candidate: an axis pair and the straight segments between the axes.
    class BChart : public CEDOCConstruct {
    public:
        BChart() = default;
        ~BChart() override = default;
        void Dump(std::ostream&) const override {}

        CEDOCPath* horizontalAxis = nullptr;
        CEDOCPath* verticalAxis = nullptr;
        CEDOCObList members{10};
        CEDOCRect dataRect;
        bool hasData = false;
    };

    // New chart segments take their ids from `record`.
    BChartDetect(PageAnalysisRecord& record, bool analyseGraphicRegions);

    // `textSegments` loses the segments taken into charts; `structSegments` receives the chart
    // segments. True when a framed chart was made.
    bool DetectCharts(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                      const CEDOCRect& contentBox, CEDOCPage& page, int mode);
    void FindBarCharts(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                       const CEDOCRect& contentBox, CEDOCPage& page, int mode);
    void FindAxisPairs(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                       const CEDOCRect& contentBox, CEDOCPage& page, int mode);
    void FindPieCharts(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                       const CEDOCRect& contentBox, CEDOCPage& page, int mode);
    // Pies drawn as one filled outline per slice.
    void FindWedgePies(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                       const CEDOCRect& contentBox, CEDOCPage& page, int mode);
    bool FindFramedCharts(CEDOCObList& textSegments, CEDOCObList& structSegments, const CEDOCObList& paths,
                          const CEDOCRect& contentBox, CEDOCPage& page, int mode);
    // Grows `area` by the labels around it and makes the chart segment; nothing is made when
    // the area runs into running text or another structure.
    void BuildChartSegment(CEDOCRect& area, CEDOCObList& textSegments, CEDOCObList& structSegments,
                           const CEDOCObList& paths, const CEDOCRect& contentBox, CEDOCPage& page, int mode);
    bool IsChartFrame(const CEDOCRect& frame, const CEDOCObList& segments, const CEDOCPage& page) const;
    bool OverlapsTextBlock(const CEDOCRect& area, const CEDOCObList& paths, const CEDOCObList& structSegments,
                           const CEDOCObList& textSegments) const;
    static bool HasNoPhraseLineStart(const BTextSegment& segment);

    uint8_t analyseGraphicRegions = 1;
    // A one-line title centred just over a chart, in its frame or over its axis, joins it.
    bool takeTitles = true;

private:
    // The chart segment for `area` taking the text segments of `taken`, appended to the
    // structure segments.
    void MakeChartSegment(const CEDOCRect& area, CEDOCObList& taken, CEDOCObList& textSegments,
                          CEDOCObList& structSegments, const CEDOCObList& paths, const CEDOCRect& contentBox,
                          CEDOCPage& page, int mode);
    void GrowChartSegments(CEDOCObList& textSegments, const CEDOCObList& structSegments);
    // Carries `area` along the thin leader lines that start on it, and on to the labels they
    // end at, other than the cells of `table` (sorted).
    void GrowAlongLeaders(CEDOCRect& area, const CEDOCObList& textSegments, const CEDOCObList& structSegments,
                          const CEDOCObList& paths, const std::vector<const BTextSegment*>& table) const;
    // A one-line title centred over the chart, inside its frame or just over its vertical axis,
    // other than a row of `table` (sorted); null when there is none.
    BTextSegment* FindCentredTitle(const CEDOCRect& area, const CEDOCObList& textSegments, const CEDOCObList& paths,
                                   const std::vector<const BTextSegment*>& table) const;
    // Whether `title` lies in a frame around the chart or just over a vertical axis of it.
    static bool IsTitleOfFrameOrAxis(const CEDOCRect& area, const CEDOCRect& title, const CEDOCObList& paths);
    // Whether `rect` reaches into the area of another chart of the page than the one that
    // started as `own`.
    bool ReachesOtherChart(const CEDOCRect& rect, const CEDOCRect& own) const;

    PageAnalysisRecord& record_;
    // The areas every finder starts a chart from, gathered in a first round that builds
    // nothing, so that one chart does not take the labels of its neighbour.
    std::vector<CEDOCRect> claimed_;
    bool collecting_ = false;
};
