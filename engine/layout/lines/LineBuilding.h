#pragma once
// Building text lines from page objects: phrases are joined into lines, ordered, stripped of
// leader runs, underscore lines are folded into the text above, and neighbouring lines that
// are one line of text (raised scripts, taller phrases) are merged. Two modes: downward (top
// to bottom, the page analysis) and upright (bottom to top, baseline-driven). Phrase boxes are
// changed during the join and restored before it returns; script flags and offsets stay on
// the phrases. Nothing here throws except on allocation failure.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/page/model/CEDOCRect.h"

class CEDOCConstruct;
class CEDOCPhrase;

// The join's own steps beyond joining phrases by their boxes, each on by default; the page
// analysis hands its callers' choice down (engine/layout/DEPARTURES.md).
struct LineJoinChoices {
    // Text of a slightly turned page (1 to 20 degrees) is joined in the frame where it runs level.
    bool levelSkewed = true;
    // Phrases at a steep slant (20 to 70 degrees) are joined apart, one slant at a time, along it.
    bool slantedApart = true;
};

// Appends lines built from `phrases` to `lines` (lines already there take part in merging);
// the number of lines afterwards, 0 when none was made.
int BuildHybridLines(const CEDOCObList& phrases, BHybridLineList& lines, bool uprightMode, bool extractLeaders,
                     int* leaderCount, bool fixScriptSizes, bool unused, bool mergeUnderscores, bool rotatedText,
                     LineJoinChoices choices = {});
// The same in downward mode without leaders, script sizes or underscore lines, for a caller
// that reads only the lines' objects and angles: each line's extent is left as the join and
// the merge found it, not measured over its dominant objects.
int GroupIntoLines(const CEDOCObList& phrases, BHybridLineList& lines, bool rotatedText, LineJoinChoices choices = {});
bool JoinPhrasesIntoLines(const CEDOCObList& phrases, BHybridLineList& lines, bool rotatedText, bool uprightMode,
                          LineJoinChoices choices = {});
void SortLinesObjects(BHybridLineList& lines, bool rotatedText);
void ExtractLeadersFromLines(BHybridLineList& lines, int& leaderCount);
void MergeUnderscoreLines(BHybridLineList& lines);
void MergeLines(BHybridLineList& input, BHybridLineList& output, bool rotatedText, bool uprightMode, bool downward);
bool ShouldMergeLines(const BHybridLine& newLine, const BHybridLine& earlier, const BHybridLine* next, bool downward,
                      bool uprightMode);
bool LinesInterlock(const BHybridLine& upper, const BHybridLine& lower);
// Whether `script` is a raised script beside `other` (side 0: after it, 1: before it).
bool IsScriptOf(const CEDOCPhrase* script, const CEDOCConstruct* other, int side, float ratio);
int CompareByHeight(const CEDOCObject* a, const CEDOCObject* b);
void EvenOutScriptSizes(const CEDOCObList& objects);
// Whether every unit of the phrase's text is `unit` (so also for no text). Inline: most
// phrases asked settle it at their first unit.
inline bool IsRepeatedChar(const CEDOCPhrase& phrase, char16_t unit)
{
    const char16_t* text = phrase.text.GetBuffer();
    const int length = phrase.text.GetLength();
    if (length == 0)
        return true;
    if (text[0] != unit)
        return false;
    for (int i = 1; i < length; ++i)
        if (text[i] != unit)
            return false;
    return true;
}

// Text off a quarter turn by up to this many degrees is taken for a slightly turned page (a
// scan set askew): its lines are levelled and read, and written, as upright text.
constexpr float kMaxLevelledSkew = 20.0f;

// Over lists of lines and objects.
float CommonAngle(const CEDOCObList& objects);
float LeftmostLineStart(const CEDOCObList& lines);
float RightmostLineEnd(const CEDOCObList& lines);
bool UnionLineBounds(const CEDOCObList& lines, CEDOCRect& bounds);
