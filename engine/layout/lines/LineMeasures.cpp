/*
 * Judges how evenly the objects of a text line are spaced, how many words they make and what kind
 * of text they hold. The functions read object lists front to back as left to right and change
 * nothing in them. MeasureGaps does the detailed spacing work and HasEvenGapsByMeasure turns its
 * figures into a yes or no, while the two HasEvenGaps tests use font widths instead. Where phrases
 * may overlap, a gap is measured from the furthest right edge reached so far, not from the
 * previous object. Coordinates are compared directly, so the objects must share one level frame.
 */
#include "engine/layout/lines/LineMeasures.h"

#include "engine/layout/lines/BLineBase.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/markers/ListMarkers.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsPunctuationObject(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && IsPunctuationText(*phrase);
}

bool IsMarkerObject(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && ClassifyListMarker(*phrase) >= 0;
}

// Zero counts as an end too, so an object whose last character reads as 0 is treated like one
// closing a sentence. The colon, the closing quotes and the em dash (0x2014) are here because a
// wider gap may follow them as well.
bool EndsSentence(char16_t unit)
{
    switch (unit) {
    case 0:
    case u'.':
    case u'!':
    case u'?':
    case u':':
    case u'"':
    case 0x201D:
    case 0x2014:
        return true;
    default:
        return false;
    }
}

// Two phrases without a font count as alike, and one with a font beside one without counts as
// different. Only when both have fonts are the fonts themselves compared, leaving their flags
// aside.
bool FontsDiffer(const CEDOCPhrase& a, const CEDOCPhrase& b)
{
    if (!a.font || !b.font)
        return a.font != b.font;
    return !FontsEqualIgnoringFlags(*a.font, *b.font);
}

// The average glyph width of a phrase's font, per unit of size; -1 for no phrase or font.
float GlyphWidth(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && phrase->font ? phrase->font->avgCharWidth : -1.0f;
}

std::vector<CEDOCObject*> ToVector(const CEDOCObList& objects)
{
    std::vector<CEDOCObject*> out;
    out.reserve(static_cast<size_t>(objects.GetCount()));
    for (ListPosition p = objects.GetHeadPosition(); p;)
        out.push_back(objects.GetNextValue(p));
    return out;
}

// The starting limit of the even-spacing tests: 30 glyph widths of the start phrase's font,
// or of the first phrase after it; 10 without one.
float StartLimit(const std::vector<CEDOCObject*>& objects, size_t start)
{
    for (size_t i = start; i < objects.size(); ++i) {
        const float width = GlyphWidth(objects[i]);
        if (width >= 0)
            return 30 * width;
    }
    return 10;
}

} // namespace

// Walks the objects once, collecting each gap wide enough to part words, then sums the gaps and
// relates each to a base spacing. With `amountMode` the values are what exceeds the base,
// otherwise the raw gaps; `sentenceMode` and `wordWidthMode` act only inside `amountMode`. With no
// gap found, `minRatio` stays 1000 and the other results stay 0, so callers must look at `count`
// before using the minimum.
void MeasureGaps(const CEDOCObList& objects, float& sum, float& meanRatio, float& minRatio, float& maxRatio,
                 int& count, bool amountMode, bool sentenceMode, bool wordWidthMode, float sentenceDivisor)
{
    sum = 0;
    meanRatio = 0;
    minRatio = 1000;
    maxRatio = 0;
    count = 0;
    const std::vector<CEDOCObject*> list = ToVector(objects);
    if (list.empty())
        return;
    float totalWidth = 0;
    int totalLength = 0;
    for (const CEDOCObject* object : list)
        if (const CEDOCPhrase* phrase = AsPhrase(object)) {
            totalWidth += phrase->right - phrase->left;
            totalLength += phrase->text.GetLength();
        }
    // The average width of a text unit: phrases 30 and 20 wide holding 10 units together give 5.
    // Without any text the summed width itself stands in, which is 0 for a list of graphics only,
    // and then every positive gap counts.
    const float u = totalLength > 0 ? totalWidth / static_cast<float>(totalLength) : totalWidth;

    // `reaching` is the object whose right edge lies furthest right so far. A short phrase lying
    // over a longer one leaves it in place, so the next gap is not measured from inside the longer
    // phrase.
    const CEDOCObject* reaching = list.front();
    float reachedRight = AsConstruct(reaching)->right;
    float wordStart = AsConstruct(reaching)->left;
    char16_t lastUnit = LastCharOf(reaching);
    bool previousPunctuation = IsPunctuationObject(reaching);
    // Starting from the unit width caps the result: wide gaps alone can never raise the base above
    // one unit width.
    float smallestRaw = u;
    struct Widest {
        float value;
        float left;
        const CEDOCObject* leftObject;
        const CEDOCObject* rightObject;
        size_t index;
    };
    bool hasWidest = false, hasSecond = false;
    Widest widest{};
    float second = 0;
    std::vector<float> values;
    values.reserve(list.size() - 1);
    for (size_t i = 1; i < list.size(); ++i) {
        const CEDOCObject* o = list[i];
        const CEDOCConstruct* oc = AsConstruct(o);
        const bool punctuation = IsPunctuationObject(o);
        const float g = oc->left - reachedRight;
        // A gap must exceed a quarter of the unit width, and next to punctuation a full one. With
        // a unit width of 5, a gap of 2 parts two words but not a word and a following bracket,
        // which needs 5.
        if (g > 0.25f * u && (!(previousPunctuation || punctuation) || g >= u)) {
            float v = g;
            if (amountMode) {
                if (!AsPhrase(reaching) || !AsPhrase(o)) {
                    v = std::max(0.0f, g - 1.0f);
                } else if (sentenceMode && (EndsSentence(lastUnit) || FirstCharOf(o) == 0 ||
                                            FirstCharOf(o) == 0x201D || FirstCharOf(o) == 0x2014)) {
                    // Space after a sentence is expected to be wider, so it is scaled down: with a
                    // divisor of 2 a gap of 8 counts as 4.
                    v = g / sentenceDivisor;
                } else if (wordWidthMode) {
                    // A long word before the gap excuses part of it: a gap of 10 after a word 20
                    // wide gives 5 - 2 = 3, while after a word 60 wide it gives 0.
                    v = std::max(0.0f, 0.5f * g - 0.1f * (reachedRight - wordStart));
                }
            }
            // The raw gap is used here, not the adjusted `v`, so the base does not depend on the
            // modes.
            smallestRaw = std::min(smallestRaw, g);
            // Only gaps between objects whose bottoms agree within 1 compete for widest and second
            // widest; a raised or lowered neighbour still adds its gap to `values`. On equal
            // values the later gap becomes the widest and the earlier one the second.
            if (std::fabs(AsConstruct(reaching)->bottom - oc->bottom) < 1.0f) {
                if (!hasWidest || widest.value <= v) {
                    if (hasWidest) {
                        second = widest.value;
                        hasSecond = true;
                    }
                    // The index is taken before the value is pushed below, so it is the position
                    // this gap will have in `values`. Moving the push above this step would leave
                    // out the wrong gap later.
                    widest = {v, oc->left, reaching, o, values.size()};
                    hasWidest = true;
                } else if (!hasSecond || second < v) {
                    second = v;
                    hasSecond = true;
                }
            }
            values.push_back(v);
            ++count;
            // The word start moves only at a counted gap, so phrases that follow each other
            // closely are measured as one word.
            wordStart = oc->left;
        }
        previousPunctuation = punctuation;
        if (oc->right > reachedRight) {
            const CEDOCObject* old = reaching;
            reachedRight = oc->right;
            reaching = o;
            const CEDOCPhrase* phrase = AsPhrase(o);
            const CEDOCPhrase* oldPhrase = AsPhrase(old);
            // A smaller raised script does not replace the last character: after "end." with a
            // note mark behind it, the full stop still decides whether the next gap follows a
            // sentence.
            if (phrase && (!oldPhrase || phrase->size >= oldPhrase->size ||
                           !(IsScriptOf(phrase, AsConstruct(old), 0, 1.0f) ||
                             IsScriptOf(phrase, AsConstruct(old), 1, 1.0f))))
                lastUnit = LastCharOf(o);
        }
    }
    // The base leans towards the smallest gap: a unit width of 5 and a smallest gap of 3 give 1.25
    // + 2.25 = 3.5. It can be subtracted only now, because the smallest gap is not known before
    // the walk ends.
    const float base = 0.25f * u + 0.75f * smallestRaw;
    if (amountMode)
        for (float& value : values)
            value = std::max(0.0f, value - base);
    // A wide gap after a leading label (a marker, a number, another font) is the label's own,
    // not a sign of uneven spacing.
    size_t leftOut = values.size();
    // The widest gap must stand out from the second, yet not be so wide that it looks like a
    // column break, and must end in the left half of the line. With base 5 and second gap 5, a
    // widest gap from 10 to 55 qualifies.
    if (hasWidest && hasSecond && base + second <= widest.value && widest.value <= 10 * base + second &&
        widest.left < (AsConstruct(list.front())->left + AsConstruct(list.back())->right) / 2) {
        const CEDOCPhrase* left = AsPhrase(widest.leftObject);
        const CEDOCPhrase* right = AsPhrase(widest.rightObject);
        if (left && right && left->text.GetLength() > 0 &&
            (ClassifyListMarker(*left) >= 0 || IsNumericText(left->text) || FontsDiffer(*left, *right)))
            leftOut = widest.index;
    }
    // `leftOut` equals the size of `values` when no label gap was found, so then nothing is
    // skipped.
    for (size_t i = 0; i < values.size(); ++i) {
        if (i == leftOut)
            continue;
        sum += values[i];
        // A zero base (no measurable spacing) gives no ratio rather than an infinite one.
        const float ratio = base > 0 ? values[i] / base : 0.0f;
        meanRatio += ratio;
        minRatio = std::min(minRatio, ratio);
        maxRatio = std::max(maxRatio, ratio);
    }
    if (count > 1)
        meanRatio /= static_cast<float>(count);
}

// Fewer than two objects have no gap and pass. Otherwise the line fails when the excess spacing
// adds up to more than `maxSum`, or when the largest ratio lies more than `maxSpread` above the
// mean. Gaps at sentence ends count half.
bool HasEvenGapsByMeasure(const CEDOCObList& objects, float maxSum, float /*unused*/, bool wordWidthMode,
                          float maxSpread)
{
    if (objects.GetCount() < 2)
        return true;
    float sum, meanRatio, minRatio, maxRatio;
    int count;
    MeasureGaps(objects, sum, meanRatio, minRatio, maxRatio, count, true, true, wordWidthMode, 2.0f);
    return !(maxSum < sum) && !(maxSpread < maxRatio - meanRatio);
}

// Tests first the average gap, then each gap against that average and the font's glyph width. A
// leading marker or single character is passed over, since the space after it says nothing about
// the text.
bool BLineBase::HasEvenGaps() const
{
    if (AreLetterLabels(objects) || objects.GetCount() < 2)
        return true;
    const std::vector<CEDOCObject*> list = ToVector(objects);
    size_t start = 0;
    const CEDOCPhrase* first = AsPhrase(list[0]);
    if ((first && first->text.GetLength() <= 1) || IsMarkerObject(list[0]))
        start = 1;
    float limit = StartLimit(list, start);
    float sum = 0;
    for (size_t i = start + 1; i < list.size(); ++i) {
        const float gap = AsConstruct(list[i])->left - AsConstruct(list[i - 1])->right;
        if (gap > 0)
            sum += gap;
    }
    // Touching or overlapping neighbours add nothing to the sum but still count in the divisor:
    // gaps of 6, 0 and 6 average 4. The list version of this test divides by the positive gaps
    // only and gets 6.
    const float average = sum / static_cast<float>(list.size() - 1);
    if (average > limit)
        return false;
    // The limit drops from 30 to 15 glyph widths for single gaps. An object without a font keeps
    // the limit of the one before it.
    limit /= 2;
    for (size_t i = start + 1; i < list.size(); ++i) {
        const float width = GlyphWidth(list[i]);
        if (width >= 0)
            limit = 15 * width;
        const float gap = AsConstruct(list[i])->left - AsConstruct(list[i - 1])->right;
        if (gap > 2 * average && gap > limit)
            return false;
    }
    return true;
}

// Stricter than the line's own test: a gap already fails when it is more than twice the average
// and more than 1.5 glyph widths. Only a recognised list marker is passed over at the start, not
// every single character.
bool HasEvenGaps(const CEDOCObList& objects)
{
    if (AreLetterLabels(objects) || objects.GetCount() < 2)
        return true;
    const std::vector<CEDOCObject*> list = ToVector(objects);
    const size_t start = IsMarkerObject(list[0]) ? 1 : 0;
    float limit = StartLimit(list, start);
    float sum = 0;
    int gaps = 0;
    for (size_t i = start + 1; i < list.size(); ++i) {
        const float gap = AsConstruct(list[i])->left - AsConstruct(list[i - 1])->right;
        if (gap > 0) {
            sum += gap;
            ++gaps;
        }
    }
    const float average = gaps > 0 ? sum / static_cast<float>(gaps) : 0.0f;
    if (average > limit)
        return false;
    limit /= 30;
    for (size_t i = start + 1; i < list.size(); ++i) {
        const float width = GlyphWidth(list[i]);
        if (width >= 0)
            limit = width;
        // After a sentence end a wider gap is normal.
        const bool afterStop = LastCharOf(list[i - 1]) == u'.';
        // Dividing by 0.3 instead of 0.5 raises the allowance from 2 to about 3.3 times the
        // average: with an average of 3, a gap may reach 6 inside a sentence and 10 after a full
        // stop.
        const float averageFactor = afterStop ? 0.3f : 0.5f;
        const float limitFactor = afterStop ? 2.5f : 1.5f;
        const float gap = AsConstruct(list[i])->left - AsConstruct(list[i - 1])->right;
        if (gap > average / averageFactor && gap > limitFactor * limit)
            return false;
    }
    return true;
}

// Averages the positive gaps only and adds 0.1, so gaps of 3 and 5 give 4.1. A line without a
// positive gap gives exactly 0, without the addition.
float BLineBase::AverageGap() const
{
    float sum = 0;
    int count = 0;
    ListPosition p = objects.GetHeadPosition();
    if (!p)
        return 0;
    float rightmost = AsConstruct(objects.GetNextValue(p))->right;
    while (p) {
        const CEDOCConstruct* object = AsConstruct(objects.GetNextValue(p));
        const float gap = object->left - rightmost;
        if (gap > 0) {
            sum += gap;
            ++count;
        }
        rightmost = std::max(rightmost, object->right);
    }
    return count > 0 ? sum / static_cast<float>(count) + 0.1f : 0.0f;
}

// Uses the same gap rule as MeasureGaps, but with the character width of the furthest reaching
// phrase instead of the list's average. A line of fewer than two objects gives 0, not 1.
int BLineBase::CountWords() const
{
    if (objects.GetCount() < 2)
        return 0;
    int words = 1;
    ListPosition p = objects.GetHeadPosition();
    const CEDOCObject* first = objects.GetNextValue(p);
    float reachedRight = AsPhrase(first) ? AsConstruct(first)->right : -1.0f;
    const CEDOCObject* reacher = first;
    bool previousPunctuation = IsPunctuationObject(first);
    while (p) {
        const CEDOCObject* object = objects.GetNextValue(p);
        if (!AsPhrase(object)) {
            // A graphic breaks the text, and -1 marks that there is no edge to measure from: the
            // next phrase starts a new word however close it stands.
            reachedRight = -1.0f;
            previousPunctuation = false;
            continue;
        }
        const bool punctuation = IsPunctuationObject(object);
        if (reachedRight < 0) {
            ++words;
        } else {
            const float gap = AsConstruct(object)->left - reachedRight;
            const float width = CharWidthOf(reacher);
            if (gap > 0.25f * width && (!(punctuation || previousPunctuation) || gap >= width))
                ++words;
        }
        previousPunctuation = punctuation;
        if (AsConstruct(object)->right > reachedRight) {
            reachedRight = AsConstruct(object)->right;
            reacher = object;
        }
    }
    return words;
}

// Counts phrases rather than the words inside them, leaving out numbers, amounts and single
// characters other than ASCII letters.
int BLineBase::CountPlainWords() const
{
    int words = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase || IsNumericText(phrase->text) || IsAmountText(phrase->text))
            continue;
        if (phrase->text.GetLength() == 1 && !IsAsciiLetter(phrase->text.GetAt(0)))
            continue;
        ++words;
    }
    return words;
}

// Joins phrases from the start of the line until a gap exceeds a tenth of a character width, and
// gives the distance from the first left edge to the furthest right one. A leading graphic gives
// its own width, an empty list 0.
float LeadingRunWidth(const CEDOCObList& objects)
{
    ListPosition p = objects.GetHeadPosition();
    if (!p)
        return 0;
    const CEDOCObject* first = objects.GetNextValue(p);
    const CEDOCConstruct* fc = AsConstruct(first);
    if (!AsPhrase(first))
        return fc->right - fc->left;
    float right = fc->right;
    const CEDOCObject* reacher = first;
    while (p) {
        const CEDOCObject* object = objects.GetNextValue(p);
        if (!AsPhrase(object) || AsConstruct(object)->left - right > 0.1f * CharWidthOf(reacher))
            break;
        if (AsConstruct(object)->right > right) {
            right = AsConstruct(object)->right;
            reacher = object;
        }
    }
    return right - fc->left;
}

// Every word must start with a capital or be one of the small words, and the line needs both a
// capital start and lower case. Numbers, words led by punctuation, single characters and words
// with a capital second letter are let through without counting as capitalised.
bool IsTitleCaseLine(const CEDOCObList& objects)
{
    static const char* const kSmallWords[] = {"of", "in", "at", "an", "the", "and", "as"};
    float previousRight = -1;
    float previousSize = -1;
    bool capitalised = false;
    bool lowerCase = false;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase || phrase->text.GetLength() == 0)
            continue;
        const CEDOCString& text = phrase->text;
        // A phrase that follows within a quarter of a character width continues the word before
        // it, so its first letter need not be a capital.
        const bool continuation = previousRight >= 0 && phrase->left - previousRight <= 0.25f * CharWidth(*phrase);
        if (!continuation) {
            const char16_t first = text.GetAt(0);
            if (first >= u'A' && first <= u'Z') {
                capitalised = true;
            } else if (text.GetLength() >= 2 && !IsPunctuationChar(first) && !IsNumericText(text) &&
                       !(text.GetAt(1) >= u'A' && text.GetAt(1) <= u'Z')) {
                bool small = false;
                for (const char* word : kSmallWords)
                    small = small || text == word;
                if (!small)
                    return false;
            }
        }
        for (int i = 1; i < text.GetLength(); ++i) {
            const char16_t unit = text.GetAt(i);
            // Small capitals count as lower case: in a large "T" followed closely by a smaller
            // "HEORY" the second phrase sets the flag by its size.
            if ((unit >= u'a' && unit <= u'z') || (continuation && phrase->size < previousSize))
                lowerCase = true;
        }
        previousRight = phrase->right;
        previousSize = phrase->size;
    }
    return capitalised && lowerCase;
}

// One lower-case ASCII letter anywhere fails the line, and at least one phrase must begin with a
// capital. So "3" and "ITEMS" as two phrases pass, while "3A" alone does not.
bool IsUpperCaseLine(const CEDOCObList& objects)
{
    bool capital = false;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        for (int i = 0; i < phrase->text.GetLength(); ++i) {
            const char16_t unit = phrase->text.GetAt(i);
            if (unit >= u'a' && unit <= u'z')
                return false;
        }
        const char16_t first = phrase->text.GetAt(0);
        capital = capital || (first >= u'A' && first <= u'Z');
    }
    return capital;
}

// A phrase counts as a word when it has more than one unit, at least one letter, and nothing but
// letters and punctuation. Equal numbers give false, and so does a list without phrases.
bool HasMostlyNonWordPhrases(const CEDOCObList& objects)
{
    int words = 0;
    int others = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        // Words of every script: read as no words, a paragraph in Persian or with accented
        // letters was taken for a chart's labels.
        bool letter = false;
        bool clean = true;
        for (int i = 0; i < phrase->text.GetLength(); ++i) {
            // The four code points are the Arabic comma, semicolon and question mark and the Urdu
            // full stop.
            const char16_t unit = phrase->text.GetAt(i);
            if (IsWordLetter(unit))
                letter = true;
            else if (!IsPunctuationChar(unit) && unit != 0x060C && unit != 0x061B && unit != 0x061F && unit != 0x06D4)
                clean = false;
        }
        if (phrase->text.GetLength() > 1 && letter && clean)
            ++words;
        else
            ++others;
    }
    return others > words;
}

// Takes the column starts of the first line as candidates and counts those that recur in at least
// 80 percent of the lines, the first included. Columns missing from the first line are therefore
// never found. Objects before index `from` open no column, though they still serve as the left
// neighbour for the gap.
bool LinesLineUpInColumns(const std::vector<const BHybridLine*>& lines, int from, int columns)
{
    if (lines.empty())
        return false;
    std::vector<std::vector<float>> lefts;
    for (const BHybridLine* line : lines) {
        std::vector<float> row;
        int index = 0;
        const CEDOCConstruct* before = nullptr;
        for (ListPosition q = line->objects.GetHeadPosition(); q; ++index) {
            const CEDOCObject* object = line->objects.GetNextValue(q);
            const CEDOCConstruct* box = AsConstruct(object);
            // A column starts after a gap wider than the text is high, never after a word space.
            if (index >= from && AsPhrase(object) && before && box->left - before->right >= box->Height())
                row.push_back(box->left);
            before = box;
        }
        lefts.push_back(std::move(row));
    }
    int lined = 0;
    for (float x : lefts.front()) {
        int on = 0;
        for (const std::vector<float>& row : lefts)
            on += std::any_of(row.begin(), row.end(), [x](float y) { return std::fabs(x - y) <= 1.0f; }) ? 1 : 0;
        // With 5 lines a start must recur in 4 of them; with 4 lines the threshold is 3.2, so all
        // 4 must have it.
        if (on >= 0.8f * static_cast<float>(lefts.size()))
            ++lined;
    }
    return lined >= columns;
}
