#pragma once
// TextRunBuilder: joins the phrases of each line of a group into runs (the spaces the PDF
// shows only as gaps inserted, formatting changes written as groups, links as HYPERLINK
// fields, a gap too wide to continue a run and a dot leader of a contents line made tab
// separators) and then the lines into one paragraph text (a line-end hyphen removed where the
// word list knows the joined word). Boxes are taken as unturned: the caller turns rotated
// text first. Also the right-to-left order of a mirrored line. Throws only on allocation
// failure.
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/rtf/runs/RunText.h"
#include "engine/rtf/runs/RtfRun.h"
#include "engine/rtf/words/Dehyphenation.h"

#include <cstdint>
#include <deque>
#include <vector>

class CEDOCObList;

struct RunTables {
    CEDOCObList* fonts = nullptr;      // the document's font table
    CEDOCObList* colours = nullptr;    // the document's colour table
    CEDOCObList* pageFonts = nullptr;  // owns the font copies runs make; may be null
};

class TextRunBuilder {
public:
    // `flags` is the conversion's flag word.
    TextRunBuilder(uint32_t flags, const RunTables& tables, const DehyphenationLookup& lookup);

    // The runs of one line, appended to `out`. `paragraphDirection` is 2 for a right-to-left
    // paragraph, else 0.
    void JoinPhrasesOfLine(RunLine& line, RunLine& out, bool joinAll, bool tableOfContents, bool singleSpace,
                           int paragraphDirection);
    // Lines of runs joined into `out`; the lines are emptied.
    void JoinLines(std::vector<RunLine>& lines, RunLine& out);
    // The one-blank phrases the page drew between upright words (the analysis keeps them out
    // of the lines): a gap they fill is a word break however narrow, and on a line that has
    // them a gap under half the narrowest they fill is letter spacing.
    void SetDrawnBlanks(std::vector<CEDOCRect> blanks);

    int lineCount = 0;

private:
    // A group of lines that keeps its line ends, and where its lines' indents count from.
    struct Preformatted {
        bool block = false;
        float left = 0;     // the leftmost start of the lines after the first
        float advance = 0;  // the width of one character
    };
    static Preformatted PreformattedBlock(const std::vector<RunLine>& lines);
    void StartRun(RtfRun& run);
    void Append(RtfRun& run, RtfRun& next, bool singleSpace);
    void CloseOpenGroups(RtfRun& run);
    std::u16string FieldOpening(const RtfRun& run) const;
    // The spaces a horizontal gap of `gap` points from `run` to `next` stands for at `step`.
    int HorizontalSpaces(const CEDOCPhrase& run, const CEDOCPhrase& next, float gap, float step) const;
    bool Upright(const CEDOCPhrase& phrase) const;
    void NoteLetterSpacing(const std::deque<RtfRun>& line);
    void NoteAlikeGaps(const std::deque<RtfRun>& line);

    uint32_t flags_;
    RunTables tables_;
    DehyphenationLookup lookup_;
    bool groupClosed_ = true;
    bool fieldOpen_ = false;
    const CEDOCHyperlink* field_ = nullptr;
    RunFormat current_;
    int lastScripts_ = 0;            // the script flags of the open run's last piece
    std::vector<CEDOCRect> blanks_;  // by left edge
    int paragraphDirection_ = 0;
    float blankWidest_ = 0;
    float letterSpacing_ = 0;        // the current line's: gaps below it join letters
    std::vector<FaceWordGap> lineGaps_; // the current line's word gaps by face
    float wordGap_ = 0;              // the current line's narrowest gap that holds a drawn blank
    float alikeGap_ = 0;             // the current line's narrowest of its alike word gaps
    // Their face and size: the line's phrases are gone by the time its later gaps are judged.
    const CEDOCFont* alikeFont_ = nullptr;
    float alikeSize_ = 0;
};

// Whether `next` continues the run that ends with `run` (same angle, a gap below seven
// tolerances, or for vertical text the next character below).
bool ContinuesRun(const CEDOCPhrase& run, const CEDOCPhrase& next, uint32_t flags, bool strict);

// Whether one of `blanks` (sorted by left edge, none wider than `widest`) reaches across the
// gap from `a` to `b`, its right edge not left of a's and its left edge not right of b's, and
// overlaps both vertically.
bool BlankLiesBetween(const std::vector<CEDOCRect>& blanks, float widest, const CEDOCRect& a, const CEDOCRect& b);

// The spaces the gap between `a` and `b` stands for; `size` 0 takes a's size, else b's, else 5.
int CountGapSpaces(const RtfRun& a, const RtfRun& b, float size);

// The class of a run for the right-to-left order: 1 Arabic (and every non-text item), 2 a
// neutral punctuation, else 0; by its first character.
int RunClass(const RtfRun& run);
// Text runs cut wherever the class changes or a run of Arabic-Indic digits begins or ends.
void SplitRunsByClass(RunLine& line);
// Orders the runs of a mirrored right-to-left line: Arabic stays, digit groups and
// left-to-right groups are turned back to read left to right.
void OrderBidiRuns(RunLine& line);
bool NeutralRunContinues(const RunLine& line, size_t at, const RtfRun* previous, int expectedClass);
void MirrorBracketsRtl(CEDOCPhrase& phrase);
// A list marker or run-in label of a mirrored page, which stands apart from the line: an
// Arabic-Indic number turned back, any other its brackets mirrored.
void OrderLeadPhraseRtl(CEDOCPhrase& phrase);
