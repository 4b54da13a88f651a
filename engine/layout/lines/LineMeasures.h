#pragma once
// Measures of the spacing of objects on a line (word gaps, even spacing, the width of the
// leading run) and the shape of a line's text (title case, capitals, non-word phrases).
// Objects are given in left-to-right order. Nothing here throws except on allocation failure.
class CEDOCObList;
class BHybridLine;

#include <vector>

void MeasureGaps(const CEDOCObList& objects, float& sum, float& meanRatio, float& minRatio, float& maxRatio,
                 int& count, bool amountMode, bool sentenceMode, bool wordWidthMode, float sentenceDivisor);
bool HasEvenGapsByMeasure(const CEDOCObList& objects, float maxSum, float unused, bool wordWidthMode,
                          float maxSpread);
bool HasEvenGaps(const CEDOCObList& objects);
float LeadingRunWidth(const CEDOCObList& objects);
bool IsTitleCaseLine(const CEDOCObList& objects);
bool IsUpperCaseLine(const CEDOCObList& objects);
bool HasMostlyNonWordPhrases(const CEDOCObList& objects);
// Whether the phrases of the lines, from each line's `from`-th object on, that follow a gap wider
// than they are high start within a point of each other on four lines in five in at least
// `columns` places: the lines are a table's rows.
bool LinesLineUpInColumns(const std::vector<const BHybridLine*>& lines, int from, int columns);
