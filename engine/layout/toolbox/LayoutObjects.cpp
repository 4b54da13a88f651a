/*
 * Answers questions about page objects for the layout passes, chiefly whether room between two
 * text runs is a word space and whether a glyph is drawn over a word. Helpers that take a bare
 * object go through AsPhrase, so null and other object types get a neutral answer. Spacing is
 * judged in two steps: LineWordGaps gathers the narrowest gap per face, size and baseline, and
 * WordGapByFaceAfter compares a doubtful gap with that list, so the list must be built first.
 * Nothing is kept between calls.
 */
#include "engine/layout/toolbox/LayoutObjects.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>

void DeleteAll(CEDOCObList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

float CharWidth(const CEDOCPhrase& phrase)
{
    return phrase.font ? phrase.size * phrase.font->avgCharWidth : 0.0f;
}

float CharWidthOf(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase ? CharWidth(*phrase) : 0.0f;
}

namespace {

constexpr int kOffLine = CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript | CEDOCPhrase::kVerticalWriting;

bool OnOneLine(float baseline, float size, const CEDOCPhrase& phrase)
{
    // The tolerance grows with the larger run: at sizes 10 and 8 the bottoms may differ by 0.5.
    return std::fabs(baseline - phrase.bottom) <= 0.05f * std::max(size, phrase.size);
}

bool SameSize(float a, float b)
{
    return std::fabs(a - b) <= 0.01f * std::max(a, b);
}

// Letters and digits of the scripts a word gap is read in; signs, brackets and punctuation not.
bool LetterOrDigit(char16_t u)
{
    if (u < 0x80)
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    if (u < 0xC0 || u == 0xD7 || u == 0xF7)
        return false;
    // Code units from 0x2000 up, CJK and surrogate halves among them, count as no letter here.
    return u < 0x2B0 || (u >= 0x370 && u < 0x2000 && u != 0x37E && u != 0x387 && u != 0x589 && u != 0x5BE &&
                         u != 0x5C0 && u != 0x5C3 && u != 0x60C && u != 0x61B && u != 0x61F && u != 0x6D4);
}

bool IsBlankRun(const CEDOCPhrase& phrase)
{
    return phrase.text.GetLength() == 1 && phrase.text.GetAt(0) == u' ';
}

} // namespace

std::vector<FaceWordGap> LineWordGaps(const std::vector<const CEDOCPhrase*>& runs)
{
    std::vector<FaceWordGap> gaps;
    const CEDOCPhrase* previous = nullptr;
    bool blank = false;
    for (const CEDOCPhrase* run : runs) {
        if (run && IsBlankRun(*run)) {
            // The blank does not become `previous`, so the next gap is measured across it, from
            // word to word.
            blank = true;
            continue;
        }
        if (run && previous && run->font && run->font == previous->font && SameSize(run->size, previous->size) &&
            run->angle == 0 && previous->angle == 0 && !((run->flags | previous->flags) & kOffLine) &&
            OnOneLine(previous->bottom, previous->size, *run)) {
            const float gap = run->left - previous->right;
            // With a size of 10 and an average width of 0.5, bare room must exceed 1.25; after a
            // blank run any positive room counts.
            if (gap > 0 && (blank || gap > 0.25f * CharWidth(*previous))) {
                auto same = std::find_if(gaps.begin(), gaps.end(), [run](const FaceWordGap& g) {
                    return g.font == run->font && SameSize(g.size, run->size) && OnOneLine(g.baseline, g.size, *run);
                });
                if (same == gaps.end())
                    gaps.push_back({run->font, run->size, run->bottom, gap});
                else
                    same->gap = std::min(same->gap, gap);
            }
        }
        // A null entry, a fontless run or an empty one cuts the chain, so no gap is measured
        // across it. A run that merely failed the tests above still starts the next pair.
        previous = run && run->font && !run->text.IsEmpty() ? run : nullptr;
        blank = false;
    }
    return gaps;
}

std::vector<FaceWordGap> LineWordGaps(const CEDOCObList& objects)
{
    std::vector<const CEDOCPhrase*> runs;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        runs.push_back(AsPhrase(objects.GetNextValue(p)));
    return LineWordGaps(runs);
}

bool WordGapByFaceAfter(const CEDOCPhrase& before, const CEDOCPhrase& after, float gap,
                        const std::vector<FaceWordGap>& lineGaps)
{
    const CEDOCFont* face = before.letters.IsEmpty() ? before.font
                                                    : static_cast<const CEDOCLetter*>(before.letters.GetTail())->font;
    // Written as !(gap > 0) so that a NaN gap is refused too; the empty test must precede the read
    // of the first character.
    if (!face || !after.font || face == after.font || !(gap > 0) || ((before.flags | after.flags) & kOffLine) ||
        before.angle != 0 || after.angle != 0 || after.text.IsEmpty() || !LetterOrDigit(after.text.GetAt(0)) ||
        !OnOneLine(before.bottom, after.size, after))
        return false;
    for (const FaceWordGap& line : lineGaps)
        if (line.font == after.font && SameSize(line.size, after.size) && OnOneLine(line.baseline, line.size, after))
            return gap >= kLineWordGapShare * line.gap;
    return false;
}

bool DrawnOverRun(const CEDOCPhrase& run, const CEDOCRect& word, const CEDOCPhrase& next, int lastScripts, float size)
{
    if (next.size < 0.9f * size)
        return false;
    const int scripts = CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript;
    const int kind = next.flags & scripts;
    const auto upright = [](const CEDOCPhrase& phrase) {
        // Truncation goes toward zero, so angles above -1.5 and below 0.5 pass as upright.
        return !(phrase.flags & CEDOCPhrase::kVerticalWriting) && static_cast<int>(phrase.angle + 0.5f) == 0;
    };
    // At least one of the two must be a script, and two scripts must be of the same kind.
    if ((kind | lastScripts) == 0 || (kind != 0 && lastScripts != 0 && kind != lastScripts) || kind == scripts ||
        !upright(run) || static_cast<int>(next.angle + 0.5f) != 0)
        return false;
    const float width = next.right - next.left;
    // Over a word ending at 50, a glyph 10 wide may span 41 to 51 but not 42 to 52.
    return width > 0 && next.left > word.left && word.right - next.left > 0.5f * width &&
           next.right <= word.right + 0.1f * width;
}

float ObjectAngle(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase ? phrase->angle : 0.0f;
}

bool IsVerticalPhrase(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    if (!phrase)
        return false;
    // Angles from 89.5 to just under 90.5 give 90; a negative angle such as -90 matches neither
    // value.
    const int degrees = static_cast<int>(phrase->angle + 0.5f);
    return degrees == 90 || degrees == 270;
}

bool IsType3Phrase(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && phrase->font && phrase->font->kind == CEDOCFont::kType3;
}

char16_t LastCharOf(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    // An empty text has to leave here, as the index below would be -1.
    if (!phrase || phrase->text.GetLength() == 0)
        return 0;
    return phrase->text.GetAt(phrase->text.GetLength() - 1);
}

char16_t FirstCharOf(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase ? phrase->text.GetAt(0) : 0;
}

