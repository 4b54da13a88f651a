#pragma once
// What the column layout learns about one row when it tries to split a column at some x:
// the objects on either side, the gap between them and the evidence whether the row really
// has a column gap there. One record per row, in row order.
#include <vector>

class CEDOCConstruct;
class CEDOCObList;

struct SplitRowRecord {
    CEDOCConstruct* leftObject = nullptr;
    CEDOCConstruct* rightObject = nullptr;
    float leftGroupStart = 0;
    float rightGroupEnd = 0;
    bool allAmounts = false;
    bool groupedNumbers = false;
    bool letterSpaced = false;
    bool evenSpacing = false;
    int objectCount = 0;
    bool splitsHere = false;
    float letterWidth = 0;
    float gapWidth = 0;
    bool leftIsAmount = false;
    bool rightIsAmount = false;
    bool baselinesDiffer = false;
    bool allNumeric = false;
    bool forced = false;

    bool HasBothSides() const { return leftObject && rightObject; }
};

using SplitRecords = std::vector<SplitRowRecord>;

// What a column layout run passes down to every split it tries.
struct ColumnLayoutContext {
    float charWidth = 3.5f;
    const CEDOCObList* gapObjects = nullptr;
    bool spacingHint = false;
    int kindHint = 0;
    bool currency = false;
    int mode = 0;
};

// Whether a's left object and b's right object stand on the two sides of x, crossing over.
bool SplitRecordsCross(const SplitRowRecord& a, const SplitRowRecord& b, float x);
