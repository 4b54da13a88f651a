#pragma once
// What the column layout learns about one row when it tries to split a column at some x:
// the objects on either side, the gap between them and the evidence whether the row really
// has a column gap there. One record per row, in row order.
#include "engine/page/model/CEDOCObList.h"

#include <cstdint>
#include <vector>

class BCell;
class BRow;
class CEDOCConstruct;
class CEDOCFont;
class CEDOCObList;

struct SplitRowRecord {
    CEDOCConstruct* leftObject = nullptr;
    CEDOCConstruct* rightObject = nullptr;
    float leftGroupStart = 0;
    float rightGroupEnd = 0;
    bool allAmounts = false;
    bool groupedNumbers = false;
    bool letterSpaced = false;
    int objectCount = 0;
    bool splitsHere = false;
    float letterWidth = 0;
    float gapWidth = 0;
    bool leftIsAmount = false;
    bool rightIsAmount = false;
    bool baselinesDiffer = false;
    bool allNumeric = false;
    bool forced = false;
    // This row's and the next row's content cross over at x (SplitRecordsCross either way).
    bool crossesNext = false;

    bool HasBothSides() const { return leftObject && rightObject; }
};

using SplitRecords = std::vector<SplitRowRecord>;

// What the split analysis knows of a whole row, whatever column it looks at: the row's
// objects left to right and what they say. Columns split off one another keep the row's
// objects in the same order, so one record serves every column of a layout run until a
// split reorders the row.
struct SplitRowLine {
    const BRow* row = nullptr;
    bool valid = false;
    std::vector<CEDOCConstruct*> objects;
    bool letterSpaced = false;
    bool allNumeric = false;
    // Letter widths already measured, by the reference phrase's font and size.
    struct LetterWidthEntry {
        bool phrase;
        const CEDOCFont* font;
        float size;
        float width;
    };
    mutable std::vector<LetterWidthEntry> letterWidths;
    // Whether each object is a phrase of an amount: 1 yes, 0 no, -1 not asked yet.
    mutable std::vector<int8_t> amounts;
};

using SplitRowLines = std::vector<SplitRowLine>;

// What the split analysis knows of one row before it looks at any x. A column's search for
// its best split tries every candidate x against the same rows, so this is gathered once.
struct SplitRowFacts {
    const BCell* cell = nullptr;
    std::vector<CEDOCConstruct*> objects;  // the cell's own objects, in order
    // The whole row: shared with the layout run's other columns, or owned here.
    const SplitRowLine* sharedLine = nullptr;
    SplitRowLine ownLine;
    const SplitRowLine& Line() const { return sharedLine ? *sharedLine : ownLine; }
    // Smallest left edge from each object on and largest right edge up to it: the sides of
    // x found by bisection. Unusable (`ordered` false) when an edge is not a number.
    std::vector<float> leftFromHere;
    std::vector<float> rightUpToHere;
    bool ordered = true;
    // How many of leftFromHere lie left of the last x asked about, and how many of
    // rightUpToHere do not reach beyond it: a column's candidates come left to right, so the
    // next x's sides are mostly found a step or none from there.
    mutable int leftsBefore = 0;
    mutable int rightsUpTo = 0;
    std::vector<uint8_t> leadersFrom;  // every object from this one on is a dot leader
    std::vector<uint8_t> amounts;      // the object is a phrase of an amount
    float nonAmountLeft = 0;           // leftmost phrase that is no amount
    bool hasNonAmount = false;
    int objectCount = 0;
    // The cell's words evenly spaced: 1 yes, 0 no, -1 not measured yet.
    mutable int8_t evenSpacing = -1;
    ListPosition place = nullptr;  // the cell's place in its column
    // What the row alone says at the sides last found: neighbouring candidates mostly find
    // the same sides, so the record is made again only when they change.
    struct Sides {
        int leftIndex = -2;
        int rightIndex = -2;
        float charWidth = 0;
        const CEDOCObList* gapObjects = nullptr;
        bool currency = false;
        int kindHint = 0;
        SplitRowRecord own;  // without allAmounts and what the neighbouring rows set
        bool currencyGap = false;
        bool leftField = false;  // form fields on either side
        bool rightField = false;
        bool leftKind2 = false;  // form fields of kind 2 on either side
        bool rightKind2 = false;
        char16_t leftLast = 0;  // last character of the left object
    };
    mutable Sides sides;
};

using SplitColumnFacts = std::vector<SplitRowFacts>;

// What a column layout run passes down to every split it tries.
struct ColumnLayoutContext {
    float charWidth = 3.5f;
    const CEDOCObList* gapObjects = nullptr;
    bool spacingHint = false;
    int kindHint = 0;
    bool currency = false;
    int mode = 0;
    // Row records shared by the columns of one layout run, by row; none: each column
    // gathers its own.
    SplitRowLines* lines = nullptr;
    // Facts of the column last split, whose storage the next column's facts take over.
    SplitColumnFacts* spareFacts = nullptr;
};

// Whether a's left object and b's right object stand on the two sides of x, crossing over.
bool SplitRecordsCross(const SplitRowRecord& a, const SplitRowRecord& b, float x);

// What the sides of x alone tell of a split there, before any row's full record is made.
// The look stops at the first row that could split or cross its neighbour (noneSplit false,
// counts partial), or once fewer than `needSplits` rows could split (cannotWin).
struct SplitOutlook {
    int cannotSplit = 0;  // rows with one side only, or two overlapping sides crossing no neighbour
    int twoSided = 0;
    int leftOnly = 0;
    int rightOnly = 0;
    bool cannotWin = false;
    bool noneSplit = true;  // no row can split and no two neighbours cross over at x
};
SplitOutlook LookAtSplit(const SplitColumnFacts& facts, float x, int needSplits);
