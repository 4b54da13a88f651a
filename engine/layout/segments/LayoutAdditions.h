#pragma once
#include "engine/layout/lines/LineBuilding.h"

// The analysis' own decisions beyond the rules it was built to (engine/layout/DEPARTURES.md),
// each on by default; a caller turns one off to get the rules' decision back. The caller sets
// them in the zone record; the page analysis copies them into its page record at the start,
// for the passes that reach the record only through their segments.
struct LayoutAdditions {
    // Phrases of a slightly turned page are joined into lines in the frame where they run
    // level, ordered along their baselines, and large skewed headings set apart.
    bool levelSkewedLines = true;
    // Phrases at a steep slant are joined into lines apart from the rest, along their slant.
    bool slantedLinesApart = true;
    // A tall gap with several lines ending at its left and starting at its right is a gutter
    // even where justified words are spread wider.
    bool alignedGutters = true;
    // Two flush-left blocks, one justified, either side of a strip are columns.
    bool justifiedColumns = true;
    // A short header set smaller than the body's text is a fixed page header.
    bool fixSmallHeaders = true;
    // Flush-right lines of mostly right-to-left words are prose.
    bool rightToLeftProse = true;
    // A table's row set far under the rows above it ends the table.
    bool farRowsEndTables = true;
    // A line set larger than the table rows under it is a heading, not the table's first row; a
    // line under a drawn grid is not its last.
    bool linesAroundTablesStayOut = true;
    // A chart whose labels make no table is drawn even where graphic regions are analysed.
    bool drawChartsWithoutTable = true;
    // A caption alone under a graphic region in one of the columns above it reads after the
    // graphic, not after the columns.
    bool captionsFollowGraphics = true;
    // The CSV passes beyond column merging, but for the wrapped-line join (its own switch).
    bool csvRepairsGrid = true;
    // Text beside a graphic region (a chart) is not absorbed into it unless they overlap.
    bool graphicsLeaveNearbyText = true;
    // Pies drawn as one filled shape per slice are charts.
    bool wedgePies = true;
    // Chart detection first notes every chart's starting area, which no other chart may grow into.
    bool chartsClaimAreasFirst = true;
    // Thin stroked lines touching a chart widen it and bring the label at their end.
    bool chartLeaders = true;
    // A small number set in the margin before a line, apart from the lines beside it, is a
    // line number, taken out with the running line numbers.
    bool marginLineNumbers = true;

    LineJoinChoices LineJoin() const { return {levelSkewedLines, slantedLinesApart}; }
};
