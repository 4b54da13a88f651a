/*
 * Finds bulleted and numbered lists in a run of text lines and turns them into items with a kind,
 * a depth and a number. DetectListLines walks down from a first marker line and keeps a list of
 * levels, ordered from the outermost to the innermost, that EvaluateListLine matches, extends or
 * adds to for each line. A BList takes over the lines and levels found this way. PrepareList then
 * drops doubtful levels, lifts the markers out of the lines, merges wrapped lines into items and
 * may sort the levels, in that order. Vertical coordinates grow upwards, so a line's top is larger
 * than its bottom.
 */
#include "engine/layout/lists/BList.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/lines/ParagraphJoin.h"
#include "engine/layout/markers/ListMarkers.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

BListStackEntry* LevelOf(CEDOCObject* object)
{
    return static_cast<BListStackEntry*>(object);
}

bool HasFullStop(const CEDOCString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] == u'.')
            return true;
    return false;
}

// Without a phrase or font the width is 0. The limit of 125 widths in the strict checks then
// becomes 0 too, and a marker with any gap after it is refused.
float AvgGlyphWidth(const CEDOCPhrase* phrase)
{
    return phrase && phrase->font ? phrase->font->avgCharWidth : 0.0f;
}

// T.left must stand at least a tenth of T's mean character width right of the marker.
bool MarkerDetached(const CEDOCConstruct& marker, const CEDOCConstruct& text)
{
    const CEDOCPhrase* phrase = AsPhrase(&text);
    // An image or an empty phrase counts as one character, so a tenth of its whole width is asked
    // for. Text 50 wide with 10 characters must start 0.5 right of the marker, an image 50 wide
    // must start 5 right of it.
    const int n = phrase && phrase->text.GetLength() > 0 ? phrase->text.GetLength() : 1;
    return !(marker.right + 0.1f * text.Width() / static_cast<float>(n) > text.left);
}

// The left edge of the object after a second marker, or -1.
float SecondTextLeft(const CEDOCObList& objects, ListPosition afterMarker)
{
    ListPosition p = afterMarker;
    if (!p)
        return -1;
    // GetNextValue moves the position on, so a null position afterwards means that the possible
    // second marker has nothing behind it.
    const CEDOCPhrase* t = AsPhrase(objects.GetNextValue(p));
    if (!t || !p || ClassifyListMarker(*t) < 0)
        return -1;
    return AsConstruct(objects.GetAtValue(p))->left;
}

// Mean font size weighted by text length, so that a short script or symbol hardly moves it: 9
// characters at size 10 and 1 at size 20 give 11. A line without any characters gives 0.
float LetterWeightedSize(const CEDOCObList& objects)
{
    float sum = 0;
    int length = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        sum += static_cast<float>(phrase->text.GetLength()) * phrase->size;
        length += phrase->text.GetLength();
    }
    return length > 0 ? sum / static_cast<float>(length) : 0.0f;
}

void DeleteLevels(CEDOCObList& levels)
{
    while (!levels.IsEmpty())
        delete levels.RemoveHead();
}

void DeactivateAll(CEDOCObList& levels)
{
    for (ListPosition p = levels.GetHeadPosition(); p;)
        LevelOf(levels.GetNextValue(p))->active = false;
}

// The level keeps its own copy of the marker phrase, because the phrase in the line is later
// merged or moved. A missing text gives a left edge of -1, and text that is no phrase lends no
// size, so the marker's size is used.
BListStackEntry* NewLevel(const CEDOCPhrase& marker, const CEDOCObject* text, int kind, float secondTextLeft)
{
    auto* level = new BListStackEntry;
    level->markerPhrase = new CEDOCPhrase(marker);
    level->markerText = marker.text;
    level->markerLeft = marker.left;
    level->markerRight = marker.right;
    // Both text edges start out equal. The second one later takes the left edge of the wrapped
    // lines, and continuationSeen tells whether it has done so.
    level->textLeft = level->textLeft2 = text ? AsConstruct(text)->left : -1.0f;
    const CEDOCPhrase* textPhrase = AsPhrase(text);
    level->size = textPhrase ? textPhrase->size : marker.size;
    level->kind = kind;
    level->secondTextLeft = secondTextLeft;
    level->active = true;
    level->count = 1;
    return level;
}

// An item whose content opens with a sub-list item shows two markers on one line ("3. a) text",
// "• - text"): the inner one is the phrase after the outer marker when it reads as a marker and
// stands apart from the text after it. A bare number or a lone letter may be the first word of
// the text and is not taken, nor a term before a colon ("• c: show camera"): it names what the
// text defines. `afterMarker` is the position of the object after the outer marker.
const CEDOCPhrase* InnerMarkerOf(const CEDOCObList& objects, ListPosition afterMarker, int& kind)
{
    ListPosition p = afterMarker;
    if (!p)
        return nullptr;
    const CEDOCPhrase* inner = AsPhrase(objects.GetNextValue(p));
    if (!inner || !p)
        return nullptr;
    kind = ClassifyListMarker(*inner, inner);
    // The kind is written even when the answer is null, so callers have to go by the returned
    // phrase. The position has already moved on here and names the text after the inner marker.
    if (kind < 0 || !MarkerDetached(*inner, *AsConstruct(objects.GetAtValue(p))))
        return nullptr;
    const int base = MarkerKindBase(kind);
    if (inner->text.GetLength() > 1 && inner->text[inner->text.GetLength() - 1] == u':')
        return nullptr;
    if ((base == kMarkerDecimal && !HasFullStop(inner->text)) ||
        ((base == 3 || base == 4 || base == 5) && inner->text.GetLength() == 1))
        return nullptr;
    return inner;
}

// The run check measures the spacing of the text after the marker, and after an inner marker
// too: the only gap measured would otherwise be the wide one after the inner marker, where a
// line whose words are parted by space phrases has no second gap to weigh it against.
bool RunIsEven(const CEDOCObList& objects, ListPosition afterMarker, float runWidth, int gapMode, float runRatio)
{
    int kind = -1;
    CEDOCObList run;
    for (ListPosition p = afterMarker; p;)
        run.AddTail(objects.GetNextValue(p));
    // For "3. a) text" the run starts as "a) text" and loses "a)", which leaves the words alone to
    // be measured.
    if (InnerMarkerOf(objects, afterMarker, kind))
        run.RemoveHead();
    return HasEvenGapsByMeasure(run, runWidth, 1, gapMode != 0, runRatio);
}

// The inner marker of a line is an item of a deeper level: of the level it continues, or of a
// new innermost one.
void TakeInnerMarker(const CEDOCObList& objects, ListPosition afterMarker, CEDOCObList& levels, bool strict)
{
    int kind = -1;
    const CEDOCPhrase* inner = InnerMarkerOf(objects, afterMarker, kind);
    if (!inner)
        return;
    // InnerMarkerOf returns a phrase only when another object follows it, so the text is never
    // null from here on.
    const CEDOCObject* text = afterMarker->next ? objects.GetAtValue(afterMarker->next) : nullptr;
    // The caller has just made the outer marker's level the sole active one, so the first active
    // level is that of the outer marker. It is left out of the search, or in "1. 2. text" the
    // inner "2." could be taken as the next item of the same level.
    BListStackEntry* outer = nullptr;
    for (ListPosition q = levels.GetHeadPosition(); q && !outer;)
        if (BListStackEntry* level = LevelOf(levels.GetNextValue(q)); level->active)
            outer = level;
    for (ListPosition q = levels.GetHeadPosition(); q;) {
        BListStackEntry* level = LevelOf(levels.GetNextValue(q));
        if (level == outer || level->MatchLine(*inner, strict) < 0)
            continue;
        level->InvalidateAlignment(inner->left, inner->right);
        DeactivateAll(levels);
        level->continuationSeen = false;
        level->textLeft = AsConstruct(text)->left;
        level->count += 1;
        level->active = true;
        level->markerText = inner->text;
        return;
    }
    // Just the inner level stays active, so lines wrapped below are weighed against the inner
    // item's text and not the outer one's.
    DeactivateAll(levels);
    levels.AddTail(NewLevel(*inner, text, kind, -1));
}

} // namespace

BListStackEntry::~BListStackEntry()
{
    delete markerPhrase;
}

// With the text at 90, a start from 89 to 95 is accepted. If the item's text opened with a second
// marker, the text behind that marker is a further edge, allowed 1 unit either way; -1 there lies
// left of a real text edge and switches this off.
bool BListStackEntry::IsTextIndentCompatible(float x) const
{
    if (textLeft - 1 <= x && x <= textLeft + 5)
        return true;
    return textLeft < secondTextLeft && std::fabs(x - secondTextLeft) <= 1;
}

// Tells whether a line starting with this object could be wrapped text of the level's current
// item, judged by size, indent and pitch. EvaluateListLine adds its own test of the right edge
// before it accepts the line.
bool BListStackEntry::AcceptsContinuation(const CEDOCObject* first, float pitch, float meanSize) const
{
    const CEDOCConstruct* f = AsConstruct(first);
    const CEDOCPhrase* phrase = AsPhrase(first);
    // Both the mean size and the size of the first phrase must be off by 1.1 or more. One odd word
    // at the start, or a line of mixed sizes, is therefore not enough to refuse the line.
    if (std::fabs(meanSize - size) >= 1.1f && phrase && std::fabs(phrase->size - size) >= 1.1f)
        return false;
    // Once the item has wrapped, its own wrapped edge is the measure. A line on that edge passes
    // at any pitch if the text edge is there too; otherwise a typical pitch of 12 allows up to
    // 13.2.
    if (continuationSeen) {
        if (f->left < textLeft2 - 1 || f->left > textLeft2 + 10 * f->Height())
            return false;
        if (std::fabs(f->left - textLeft) <= 1 && std::fabs(f->left - textLeft2) <= 1)
            return true;
        return pitch <= 1.1f * typicalGap;
    }
    if (IsTextIndentCompatible(f->left))
        return true;
    // Wrapped text may also run back under the marker. The copied phrase still has the position of
    // the item that opened the level, and the start may lie up to ten character widths on either
    // side of it.
    if (phrase && markerPhrase)
        return std::fabs(f->left - markerPhrase->left) <= 10 * CharWidth(*phrase);
    return false;
}

// Meant for the second and later wrapped lines of an item: the first one sets typicalGap in
// EvaluateListLine, and the average here builds on it. The wrapped edge moves only to the left.
void BListStackEntry::UpdateWithContinuation(const CEDOCObject* first, float pitch)
{
    const CEDOCConstruct* f = AsConstruct(first);
    if (textLeft2 <= 0 || textLeft2 > f->left)
        textLeft2 = f->left;
    if (const CEDOCPhrase* phrase = AsPhrase(first))
        size = phrase->size;
    else
        size = markerPhrase ? markerPhrase->size : 0.0f;
    // A wider pitch is left out of the average, so that a paragraph break inside an item does not
    // loosen the limit. From 12, a pitch of 13 gives 12.5 and one of 20 leaves 12.
    if (pitch <= 1.1f * typicalGap)
        typicalGap = (pitch + typicalGap) / 2;
}

// Forgets a marker edge that does not hold for every item. When "10." follows "9." with right
// edges aligned, the left edge becomes -1 and later items are matched by the right edge. Callers
// run it after a successful MatchLine, which needs one edge within 0.5, so at least one edge
// survives.
void BListStackEntry::InvalidateAlignment(float l, float r)
{
    if (std::fabs(markerLeft - l) > 0.5f)
        markerLeft = -1;
    if (std::fabs(markerRight - r) > 0.5f)
        markerRight = -1;
}

// Decides whether a one-line list may stand on a single item. The text must be at least one font
// size away from the marker, so at size 10 with the marker ending at 80 it starts at 90 or later.
// Kinds with base 2 to 9 need a full stop in the marker as well.
bool BListStackEntry::IsPlausibleSingleItem() const
{
    if (textLeft - markerRight < size)
        return false;
    const int base = MarkerKindBase(kind);
    if (base >= 2 && base <= 9)
        return HasFullStop(markerText);
    return true;
}

// Returns 0 when the marker continues this level by its left edge, 1 by its right edge and -1 when
// it does not belong. A strict call also compares the marker's text with the expected successor
// and may narrow the kind. A call that is not strict changes nothing, which is why later passes
// can ask about the same line repeatedly.
int BListStackEntry::MatchLine(const CEDOCPhrase& marker, bool strict)
{
    const int k = ClassifyListMarker(marker);
    if (!IsMarkerSuccessor(kind, k, markerPhrase, &marker))
        return -1;
    const int b = MarkerKindBase(kind);
    // An empty markerText skips the comparison of texts. EvaluateListLine empties it in the deeper
    // levels at each new outer item, so their count can begin again.
    if (strict && markerText.GetLength() > 0 && b > 1) {
        const CEDOCString& text = marker.text;
        auto equals = [&](const CEDOCString& other) { return text.Compare(other.GetData() ? other.GetData() : u"") == 0; };
        const bool qa = text.Compare(u"Q.") == 0 || text.Compare(u"A.") == 0;
        const bool prevQa = markerText.Compare(u"Q.") == 0 || markerText.Compare(u"A.") == 0;
        // Some markers read both as a letter and as a Roman number, and the second one settles it:
        // after "I", "J" makes the level one of letters and "II" one of Roman numbers. The kind is
        // shifted and not assigned, which keeps what it holds beyond its base.
        if (b == kMarkerUpperLetterOrRoman) {
            if (equals(NextMarkerText(markerText, kMarkerUpperLetter)))
                kind -= 5;
            else if (equals(NextMarkerText(markerText, kMarkerUpperRoman)))
                kind -= 2;
            else if (qa)
                kind -= 4;
            else
                return -1;
        } else if (b == kMarkerLowerLetterOrRoman) {
            if (equals(NextMarkerText(markerText, kMarkerLowerLetter)))
                kind -= 5;
            else if (equals(NextMarkerText(markerText, kMarkerLowerRoman)))
                kind -= 2;
            else
                return -1;
        } else if (b == kMarkerQuestionAnswer) {
            if (!qa)
                return -1;
        } else if (b == kMarkerUpperLetter && qa && prevQa) {
            // "Q." and "A." in turn are not consecutive letters. The kind is moved on here, before
            // the successor test below would refuse the line.
            kind += 1;
        } else if (!equals(NextMarkerText(markerText, b))) {
            return -1;
        }
    }
    // An edge given up by InvalidateAlignment is -1 and fails the test for being positive, so it
    // cannot match by chance.
    if (markerLeft > 0 && std::fabs(marker.left - markerLeft) <= 0.5f)
        return 0;
    if (markerRight > 0 && std::fabs(marker.right - markerRight) <= 0.5f)
        return 1;
    return -1;
}

// Several bases share one format, for instance 6 and 8 both give 5. A base outside 0 to 9 gives 0.
int EDOCListLevel::FormatOfKind(int kind)
{
    switch (MarkerKindBase(kind)) {
    case 0: case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: case 5: return 4;
    case 6: case 8: return 5;
    case 7: case 9: return 6;
    default: return 0;
    }
}

// Decides whether one line belongs to the list and updates the levels to match; false ends the
// list. A marker is first tried as the next item of a known level, then as the start of a new
// level, and last as ordinary text that continues an item. newItem is set just for the first of
// these: a line that opens a level returns true with newItem false.
bool EvaluateListLine(const BHybridLine& line, CEDOCObList& levels, bool strict, bool& newItem,
                      const BHybridLine& previous, const BHybridLine* next, bool runCheck, float runRatio,
                      float previousGap, float maxRight, int gapMode, int mode, bool lastGapWide, bool fontBreak,
                      float columnRight)
{
    CEDOCObList objects;
    line.ListObjects(objects);
    // An empty line counts as part of the list and leaves the levels alone. It also returns before
    // newItem is written, so the caller has to set that beforehand.
    if (objects.IsEmpty())
        return true;
    CEDOCObject* firstObject = objects.GetHead();
    const CEDOCConstruct* F = AsConstruct(firstObject);
    const CEDOCPhrase* marker = AsPhrase(firstObject);
    int k = -1;
    bool canOpen = false;
    // A marker needs something after it. A lone phrase keeps the kind -1 and is handled as
    // continuation text.
    if (marker && objects.GetCount() >= 2) {
        k = ClassifyListMarker(*marker, marker);
        canOpen = true;
        const int base = MarkerKindBase(k);
        // A number without a full stop is weak evidence. It may open a level only as number 1 and
        // only if the next line starts at least 1 unit away from it, as wrapped text beside a
        // marker does. canOpen does not stop it from continuing a level that exists.
        if (base == kMarkerDecimal && !HasFullStop(marker->text))
            canOpen = MarkerNumberOfText(marker->text, k) == 1 && next && !next->objects.IsEmpty() &&
                      std::fabs(next->GetFirstObjectLeft() - F->left) >= 1;
        else if ((base == 3 || base == 4 || base == 5) && marker->text.GetLength() == 1)
            canOpen = false;
    }
    const float W = marker ? CharWidth(*marker) : 0.0f;
    CEDOCObList nextObjects;
    if (next)
        next->ListObjects(nextObjects);
    // The width the gaps are measured against comes from the next line's opening run. If there is
    // no next line, or it is set off by a wide gap, seven character widths stand in, or seven
    // heights when the line starts with no phrase.
    const float runWidth = next && !lastGapWide ? LeadingRunWidth(nextObjects) : 7 * (marker ? W : F->Height());
    newItem = false;

    bool continuation = k < 0;
    if (!continuation) {
        // Only the local list loses its head, the line itself is unchanged. The tests below need
        // the text alone, and the marker is put back before the line is weighed as continuation
        // text.
        objects.RemoveHead();
        bool bad = false;
        float gap = 0;
        const CEDOCObject* T = objects.IsEmpty() ? nullptr : objects.GetHead();
        float secondLeft = -1;
        if (!T) {
            bad = true;
        } else {
            const CEDOCConstruct* t = AsConstruct(T);
            gap = t->left - F->right;
            secondLeft = SecondTextLeft(objects, objects.GetHeadPosition());
            // Strict mode refuses text without width, spacing that looks uneven, and a gap over
            // 125 mean glyph widths, where marker and text are more likely separate columns.
            if (strict) {
                if (AsConstruct(objects.GetTail())->right - t->left <= 0)
                    bad = true;
                else if (runCheck && !RunIsEven(objects, objects.GetHeadPosition(), runWidth, gapMode, runRatio))
                    bad = true;
                else if (gap > 125 * AvgGlyphWidth(marker))
                    bad = true;
            }
            if (!MarkerDetached(*F, *t))
                bad = true;
        }
        bool decided = false;
        if (!bad) {
            // Levels are tried from the outermost inwards and the first match wins. The position
            // is saved first, since GetNextValue has moved p past the matched level.
            for (ListPosition p = levels.GetHeadPosition(); p && !decided;) {
                ListPosition at = p;
                BListStackEntry* level = LevelOf(levels.GetNextValue(p));
                if (level->MatchLine(*marker, strict) < 0)
                    continue;
                // A new item of this level.
                newItem = true;
                level->InvalidateAlignment(F->left, F->right);
                DeactivateAll(levels);
                // Clears the remembered text from this level inwards. After "1." with "a)" and
                // "b)", the item "2." may be followed by "a)" again, where "c)" would otherwise be
                // expected. The matched level gets its new text just below.
                for (ListPosition q = at; q;)
                    LevelOf(levels.GetNextValue(q))->markerText = CEDOCString();
                if (T) {
                    // Each item measures its wrapped edge anew, as its text may start elsewhere
                    // than in the item before.
                    level->continuationSeen = false;
                    level->textLeft = AsConstruct(T)->left;
                }
                level->count += 1;
                level->active = true;
                level->markerText = marker->text;
                decided = true;
            }
        }
        // No level expects this marker, so its place is sought by indent. With levels at 72 to 78
        // and 100 to 106, a marker at 86 to 92 is right of the first and strictly left of the
        // second, and a level is inserted between them. This keeps the levels ordered from left to
        // right.
        if (!bad && !decided) {
            for (ListPosition p = levels.GetHeadPosition(); p;) {
                ListPosition at = p;
                BListStackEntry* level = LevelOf(levels.GetNextValue(p));
                const bool notRight = (level->markerLeft >= 0 && F->left <= level->markerLeft) ||
                                      (level->markerRight >= 0 && F->right <= level->markerRight);
                if (!notRight)
                    continue;
                const bool strictlyLeft = (level->markerLeft < 0 || F->left < level->markerLeft) &&
                                          (level->markerRight < 0 || F->right < level->markerRight);
                if (strictlyLeft && canOpen) {
                    DeactivateAll(levels);
                    for (ListPosition q = at; q;)
                        LevelOf(levels.GetNextValue(q))->markerText = CEDOCString();
                    levels.InsertBefore(at, NewLevel(*marker, T, k, secondLeft));
                    TakeInnerMarker(objects, objects.GetHeadPosition(), levels, strict);
                    return true;
                }
                // The marker overlaps this level's or may not open one. Mode 2 goes on to look at
                // deeper levels, other modes stop and treat the marker as unfit.
                if (mode != 2) {
                    bad = true;
                    break;
                }
            }
            // The marker was refused by no level, so it becomes the innermost one. If it is too
            // weak to open a level, the line is tried as wrapped text.
            if (!bad) {
                if (canOpen) {
                    DeactivateAll(levels);
                    levels.AddTail(NewLevel(*marker, T, k, secondLeft));
                    TakeInnerMarker(objects, objects.GetHeadPosition(), levels, strict);
                    return true;
                }
                continuation = true;
            }
        }
        if (decided) {
            TakeInnerMarker(objects, objects.GetHeadPosition(), levels, strict);
            return true;
        }
        // A clear marker that does not fit, with a gap over 1.5 character widths behind it, ends
        // the list so that it can begin something new. A weaker one is taken for the first word of
        // wrapped text.
        if (bad) {
            if (canOpen && gap > 1.5f * W && (k >= 10 || HasFullStop(marker->text)))
                return false;
            continuation = true;
        }
        objects.AddHead(firstObject);
    }

    // A continuation line.
    if (AsConstruct(objects.GetTail())->right - F->left <= 0)
        return false;
    if (runCheck && !HasEvenGapsByMeasure(objects, runWidth, 1, gapMode != 0, runRatio))
        return false;
    const float meanSize = LetterWeightedSize(objects);
    // The pitch runs from bottom to bottom, while gapTop is the white space between the two lines.
    // A line counts as widened when the space above it exceeds the space below by 1.5 or more: 6
    // above and 3 below hints at a new block.
    const float pitch = previous.GetBottom() - line.GetBottom();
    const float gapTop = previous.GetBottom() - line.GetTop();
    const bool widened = next && gapTop - (line.GetBottom() - next->GetTop()) >= 1.5f;
    const float lineRight = AsConstruct(objects.GetTail())->right;
    const float previousRight = previous.GetLastObjectRight();
    float w = F->Width();
    // Adds one mean character to the first phrase for the space that would precede it. A word of 5
    // characters, 25 wide, needs 30.
    if (marker && marker->text.GetLength() > 0)
        w = F->Width() * static_cast<float>(marker->text.GetLength() + 1) / static_cast<float>(marker->text.GetLength());
    // A heading in a larger or bolder font than the item's text is no wrapped line of it.
    const CEDOCPhrase* itemEnd = previous.GetLastPhrase();
    if (marker && itemEnd && marker->font && itemEnd->font &&
        (marker->size > itemEnd->size + 1.0f ||
         ((marker->font->flags & CEDOCFont::kBold) && !(itemEnd->font->flags & CEDOCFont::kBold))))
        return false;
    // Two ways to accept a line: at normal spacing it must look wrapped, and after a wider gap it
    // must stand on the item's text edge like a second paragraph. A negative previousGap means
    // that no gap is known yet and sets no limit.
    auto edgeTest = [&](const BListStackEntry* level) {
        if (!widened && (previousGap < 0 || gapTop <= 1.1f * previousGap)) {
            if (level->continuationSeen)
                return true;
            // The line wrapped because its first word did not fit after the item's last line.
            // A line under the marker has no indent to tell it apart from the next paragraph,
            // so this is weighed against the column when the column is known.
            if (columnRight > 0 && F->left < level->textLeft - 1 && previousRight + w <= columnRight)
                return false;
            // With the widest line ending at 300 and a first word needing 30, a previous line
            // ending at 280 was full, as 300 is within 310. One ending at 250 had room for the
            // word, so this line is no wrap.
            return std::max(maxRight, lineRight) <= previousRight + w;
        }
        return std::fabs(F->left - level->textLeft) <= 1 &&
               (!level->continuationSeen || std::fabs(F->left - level->textLeft2) <= 1);
    };
    BListStackEntry* accepting = nullptr;
    for (ListPosition p = levels.GetHeadPosition(); p && !accepting;) {
        BListStackEntry* level = LevelOf(levels.GetNextValue(p));
        if (!level->active || !level->AcceptsContinuation(firstObject, pitch, meanSize))
            continue;
        // A line in another font after a large gap is kept only if it starts at the item's text
        // edge.
        if (fontBreak && std::fabs(F->left - level->textLeft) > 1)
            continue;
        if (edgeTest(level))
            accepting = level;
    }
    // Mode 2 also asks levels that are not active, from the innermost outwards, so text may return
    // to an earlier item.
    if (!accepting && mode == 2) {
        for (ListPosition p = levels.GetTailPosition(); p && !accepting;) {
            BListStackEntry* level = LevelOf(levels.GetPrev(p));
            if (level->AcceptsContinuation(firstObject, pitch, meanSize) && edgeTest(level))
                accepting = level;
        }
    }
    if (!accepting)
        return false;
    // The first wrapped line sets the edge and the pitch, later ones refine them.
    // UpdateWithContinuation must not run first, because it averages into a pitch that has to
    // exist.
    if (accepting->continuationSeen) {
        accepting->UpdateWithContinuation(firstObject, pitch);
    } else {
        accepting->textLeft2 = F->left;
        accepting->continuationSeen = true;
        accepting->typicalGap = pitch;
    }
    // Wrapped text that returns to the text edge shows a hanging indent. It counts like a further
    // item, so one bullet with two aligned lines reaches 2 and passes the check for lone items at
    // the end of the detection.
    if (std::fabs(accepting->textLeft - accepting->textLeft2) < 0.5f)
        accepting->count += 1;
    return true;
}

namespace {

// Returns how many lines from the top form a list, or 0 for none. The first line must open with a
// marker, and that marker's level starts the list of levels. Refusals before that point leave the
// levels untouched, and the one at the end deletes them.
int DetectListLinesOf(const CEDOCObList& lines, CEDOCObList& levels, bool strict, float cutPitch, bool runCheck,
                      float runRatio, int gapMode, int mode, float columnRight)
{
    if (lines.IsEmpty())
        return 0;
    const BHybridLine* first = LineOf(lines.GetHead());
    CEDOCObList objects;
    first->ListObjects(objects);
    if (objects.GetCount() < 2)
        return 0;
    const CEDOCPhrase* M = AsPhrase(objects.GetHead());
    if (!M)
        return 0;
    const int kind = ClassifyListMarker(*M);
    if (kind < 0)
        return 0;
    ListPosition afterMarker = objects.GetHeadPosition()->next;
    const CEDOCObject* tObject = objects.GetAtValue(afterMarker);
    const CEDOCConstruct* T = AsConstruct(tObject);
    const CEDOCPhrase* tPhrase = AsPhrase(tObject);
    const float secondLeft = SecondTextLeft(objects, afterMarker);
    if (!MarkerDetached(*M, *T))
        return 0;
    if (strict) {
        if (!(AsConstruct(objects.GetTail())->right - T->left > 0))
            return 0;
        CEDOCObList afterM;
        for (ListPosition p = afterMarker; p;)
            afterM.AddTail(objects.GetNextValue(p));
        if (runCheck) {
            float run = 0;
            if (lines.GetCount() > 1) {
                CEDOCObList second;
                LineOf(lines.GetAtValue(lines.GetHeadPosition()->next))->ListObjects(second);
                run = LeadingRunWidth(second);
            }
            if (!RunIsEven(objects, afterMarker, run, gapMode, runRatio))
                return 0;
        }
        if (T->left - M->right > 125 * AvgGlyphWidth(tPhrase ? tPhrase : M))
            return 0;
        // A bare letter or number may just be the first word of a sentence. Unless it is a script
        // of the text or its font has a flag that the text's font lacks, the gap behind it must be
        // at least 1.25 times the mean word gap: 5 where the words are 4 apart.
        if (IsSingleLetterMarker(*M) || IsDigitsMarker(*M)) {
            const bool script = tPhrase && IsScriptOf(M, tPhrase, 1, 1.0f);
            const bool symbol = M->font && (M->font->flags & 8) && tPhrase &&
                                !(tPhrase->font && (tPhrase->font->flags & 8));
            if (!script && !symbol) {
                float sum = 0;
                int gaps = 0;
                const CEDOCConstruct* prev = nullptr;
                for (ListPosition p = afterM.GetHeadPosition(); p;) {
                    const CEDOCConstruct* o = AsConstruct(afterM.GetNextValue(p));
                    if (prev && o->left - prev->right > 0) {
                        sum += o->left - prev->right;
                        ++gaps;
                    }
                    prev = o;
                }
                const float mean = gaps > 0 ? sum / static_cast<float>(gaps) : 0.0f;
                if (T->left - M->right < 1.25f * mean)
                    return 0;
            }
        }
    }
    const size_t firstLevelIndex = static_cast<size_t>(levels.GetCount());
    levels.AddTail(NewLevel(*M, tObject, kind, secondLeft));
    // The pointer stays valid while outer levels are inserted before it, because no level is
    // deleted during the walk.
    BListStackEntry* firstLevel = LevelOf(levels.GetTail());
    (void)firstLevelIndex;
    TakeInnerMarker(objects, afterMarker, levels, strict);

    int count = 1;
    float minLeft = M->left;
    float maxRight = AsConstruct(objects.GetTail())->right;
    float previousGap = -1;
    // A provisional end: the number of lines to keep if the lines after it turn out to be a
    // paragraph below the list. cutValue holds the pitch above the line where that paragraph would
    // start.
    int cut = -1;
    float cutValue = -1;
    ListPosition p = lines.GetHeadPosition();
    const BHybridLine* P = LineOf(lines.GetNextValue(p));
    while (p) {
        const BHybridLine* G = LineOf(lines.GetNextValue(p));
        const BHybridLine* N = p ? LineOf(lines.GetAtValue(p)) : nullptr;
        const bool nIsLast = N && !p->next;
        // When the next line is the last and stands off by more than 1.1 times the gap above this
        // one, it is probably not part of the item. EvaluateListLine then does not use it for
        // measuring.
        const bool lastGapWide = nIsLast && G->GetBottom() - N->GetTop() > 1.1f * (P->GetBottom() - G->GetTop());
        const float gapAbove = P->GetBottom() - G->GetTop();
        if (strict && gapAbove > 10 * G->GetHeight())
            break;
        bool fontBreak = false;
        // Notes a change of font after a gap taller than the line, if the line also starts left of
        // an active item's text. FontsEqualIgnoringFlags leaves the flags out, so a change in
        // those alone does not count.
        if (gapAbove > G->GetHeight()) {
            const CEDOCPhrase* lastOfP = P->GetLastPhrase();
            const CEDOCPhrase* firstOfG = G->GetFirstPhrase();
            for (ListPosition q = levels.GetHeadPosition(); q && !fontBreak;) {
                const BListStackEntry* level = LevelOf(levels.GetNextValue(q));
                fontBreak = level->active && G->GetFirstObjectLeft() < level->textLeft && lastOfP && firstOfG &&
                            lastOfP->font && firstOfG->font && !FontsEqualIgnoringFlags(*lastOfP->font, *firstOfG->font);
            }
        }
        bool newItem = false;
        if (!EvaluateListLine(*G, levels, strict, newItem, *P, N, runCheck, runRatio, previousGap, maxRight, gapMode,
                              mode, lastGapWide, fontBreak, columnRight))
            break;
        const float gLeft = G->GetFirstObjectLeft();
        minLeft = std::min(minLeft, gLeft);
        // A line nearer to the next line than to the one above may start a paragraph, so the cut
        // is set before it; count does not include it yet. With 20 above and 12 below the cut
        // holds 20. If a later pitch reaches 24, the gap of 20 was not unusual and the cut is
        // withdrawn.
        if (!newItem && N && gLeft >= firstLevel->markerRight &&
            N->GetFirstObjectLeft() < (maxRight + minLeft) / 2) {
            if (G->GetBottom() - N->GetBottom() < P->GetBottom() - G->GetBottom()) {
                cut = count;
                cutValue = P->GetBottom() - G->GetBottom();
            } else if (cut >= 0 && cutValue < G->GetBottom() - N->GetBottom()) {
                cut = -1;
            }
        } else if (!newItem && !N && cutPitch >= 0 && gLeft >= firstLevel->markerRight) {
            if (P->GetBottom() - G->GetBottom() > 1.5f * cutPitch) {
                cut = count;
                cutValue = P->GetBottom() - G->GetBottom();
            } else if (cut >= 0 && cutValue < cutPitch) {
                cut = -1;
            }
        } else {
            // A matched item, or a line left of the first marker's right edge, shows that the list
            // goes on, so an earlier cut no longer holds.
            cut = -1;
        }
        ++count;
        previousGap = gapAbove;
        maxRight = std::max(maxRight, G->GetLastObjectRight());
        P = G;
    }
    // Here the first level has neither a second item nor a hanging indent. Wrapped text must then
    // at least start near the text edge, and a single line must pass the stricter test for lone
    // items. Without wrapped text both edges are equal and the first test passes.
    if (strict && firstLevel->count <= 1) {
        if (!firstLevel->IsTextIndentCompatible(firstLevel->textLeft2) ||
            (count < 2 && !firstLevel->IsPlausibleSingleItem())) {
            DeleteLevels(levels);
            return 0;
        }
    }
    // When every line was taken and no pitch was given for what follows, the provisional cut is
    // ignored.
    if (count == lines.GetCount() && cutPitch < 0)
        return count;
    return cut > 0 ? cut : count;
}

} // namespace

int DetectListLines(const CEDOCObList& lines, CEDOCObList& levels, bool strict, float cutPitch, bool runCheck,
                    float runRatio, int gapMode, int mode, float columnRight)
{
    const int d = DetectListLinesOf(lines, levels, strict, cutPitch, runCheck, runRatio, gapMode, mode, columnRight);
    // Two lines are too few to show columns, and the test below asks for three marker lines in any
    // case.
    if (d < 3)
        return d;
    // Lines that each start with a marker and whose text lines up in two more columns are the
    // rows of a table that numbers them: that column is the table's, not a list's markers.
    std::vector<const BHybridLine*> items;
    int index = 0;
    for (ListPosition p = lines.GetHeadPosition(); p && index < d; ++index) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        const CEDOCPhrase* marker = line->objects.IsEmpty() ? nullptr : AsPhrase(line->objects.GetHead());
        if (marker && ClassifyListMarker(*marker) >= 0)
            items.push_back(line);
    }
    // Four fifths of the lines must open with a marker: 5 out of 6, for example. A list whose
    // items mostly wrap falls below that and is not tested for columns.
    if (static_cast<int>(items.size()) >= 3 && items.size() >= 0.8f * static_cast<float>(d) &&
        LinesLineUpInColumns(items, 2, 2)) {
        DeleteLevels(levels);
        return 0;
    }
    return d;
}

// Takes lines out of candidates, which is empty on return; lines past the end of the list go to
// spill if there is one. confirmed is set when the list reaches the last candidate, or when the
// rest could be handed to spill.
BList::BList(CEDOCObList& candidates, CEDOCObList* spill, int gapMode, int listMode, bool retry, float columnRight)
{
    state = kKindList;
    mode = listMode;
    auto takeAll = [&]() {
        while (!candidates.IsEmpty())
            lines.AddTail(candidates.RemoveHead());
    };
    int d = DetectListLines(candidates, levels, true, -1, false, 1.25f, gapMode, mode, columnRight);
    if (d == candidates.GetCount() && d > 0) {
        takeAll();
        confirmed = true;
        return;
    }
    // Moves leading lines into this list one by one until the rest starts with a list. Those lines
    // stay in front of the items as plain lines, and the count found refers to what is left in
    // candidates.
    if (retry) {
        while (d == 0) {
            if (candidates.GetCount() < 2)
                break;
            lines.AddTail(candidates.RemoveHead());
            d = DetectListLines(candidates, levels, true, -1, false, 1.25f, gapMode, mode, columnRight);
            if (d > 0 && d == candidates.GetCount()) {
                takeAll();
                confirmed = true;
                return;
            }
        }
    }
    // The first d candidates are the list. The others go to the front of spill in their old order,
    // ahead of what it already holds, so reading order is kept.
    if (d > 0 && spill) {
        CEDOCObList after;
        ListPosition p = candidates.FindIndex(d);
        while (p) {
            ListPosition at = p;
            after.AddTail(candidates.GetNextValue(p));
            candidates.RemoveAt(at);
        }
        spill->AddHeadList(after);
        confirmed = !levels.IsEmpty();
    }
    // With no list found, or no spill to hand the rest to, the object still takes the lines, but
    // confirmed is not set on this path.
    takeAll();
}

BList::~BList()
{
    // The two flags act separately: final deletes the page objects inside the lines, ownContent
    // the lines themselves. Lines that outlive a final list are left without objects, leaders or
    // marker, so they hold no pointers to what was deleted here. The objects are collected before
    // the lines are emptied, and null separators among them do no harm to delete.
    if (final) {
        CEDOCObList objects;
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            BHybridLine* line = LineOf(lines.GetNextValue(p));
            objects.RemoveAll();
            line->ListObjects(objects);
            for (ListPosition q = objects.GetHeadPosition(); q;)
                delete objects.GetNextValue(q);
            line->objects.RemoveAll();
            while (!line->leaders.IsEmpty())
                delete line->leaders.RemoveHead();
            delete line->markerPhrase;
            line->markerPhrase = nullptr;
        }
        while (!markerPieces.IsEmpty())
            delete markerPieces.RemoveHead();
    }
    if (ownContent)
        while (!lines.IsEmpty())
            delete lines.RemoveHead();
    DeleteLevels(levels);
}

void BList::RefreshLineProperties()
{
    for (ListPosition p = lines.GetHeadPosition(); p;)
        LineOf(lines.GetNextValue(p))->MarkScripts();
}

float BList::GetLastRowCoordinate() const
{
    return lines.IsEmpty() ? 0.0f : LineOf(lines.GetTail())->GetBottom();
}

float BList::GetFirstRowCoordinate() const
{
    return lines.IsEmpty() ? 0.0f : LineOf(lines.GetHead())->GetTop();
}

// Takes the marker off the front of a line and returns it as one phrase, or returns null and
// leaves the line as it was. A marker may be split over several phrases, so touching ones are
// first joined in a copy and the copy is matched against the levels. The result depends on which
// level is active, so lines must be passed from top to bottom.
CEDOCPhrase* BList::ExtractLineMarker(BHybridLine& line, float pitch)
{
    CEDOCObList objects;
    line.ListObjects(objects);
    if (objects.IsEmpty() || !objects.GetHead())
        return nullptr;
    const float meanSize = LetterWeightedSize(objects);
    const CEDOCPhrase* first = AsPhrase(objects.GetHead());
    if (!first)
        return nullptr;
    CEDOCPhrase copy(*first);
    int count = 1;
    const CEDOCPhrase* Q = first;
    ListPosition p = objects.GetHeadPosition();
    objects.GetNextValue(p);
    while (p) {
        const CEDOCPhrase* S = AsPhrase(objects.GetNextValue(p));
        if (!S || Q->text.GetLength() == 0 || S->text.GetLength() == 0)
            break;
        const char16_t a = Q->text[Q->text.GetLength() - 1];
        const char16_t b = S->text[0];
        const char16_t c = S->text.GetLength() > 2 ? S->text[2] : u' ';
        bool joins = false;
        // "1" ending at 80 and "." starting at 80.4 on the same bottom edge join to "1.". A word
        // 0.4 after "1." does not, because a full stop or closing bracket ends a marker. Asterisks
        // join only with asterisks.
        if (S->left < Q->right + 0.6f && S->right > Q->left && !(b == u'.' && c == u'.') && a != u'.' &&
            a != u')' && ((a == u'*') == (b == u'*')))
            joins = std::fabs(Q->bottom - S->bottom) < 0.05f;
        // A phrase that starts at or before the right edge so far is joined even if the tests
        // above refuse it.
        if (!joins && !(S->left <= Q->right))
            break;
        copy.text += S->text;
        copy.right = std::max(copy.right, S->right);
        ++count;
        Q = S;
    }
    BListStackEntry* level = nullptr;
    for (ListPosition q = levels.GetHeadPosition(); q && !level;) {
        BListStackEntry* candidate = LevelOf(levels.GetNextValue(q));
        if (candidate->MatchLine(copy, false) >= 0)
            level = candidate;
    }
    if (!level)
        return nullptr;
    const int base = MarkerKindBase(level->kind);
    // A letter in a level with a single item may be an ordinary word, such as "a" at the start of
    // a wrapped line. If an active item would accept the line as continuation, it is read that
    // way.
    if (level->count <= 1 && (base == kMarkerLowerLetter || base == kMarkerUpperLetter)) {
        for (ListPosition q = levels.GetHeadPosition(); q;) {
            const BListStackEntry* active = LevelOf(levels.GetNextValue(q));
            if (active->active && active->AcceptsContinuation(objects.GetHead(), pitch, meanSize))
                return nullptr;
        }
    }
    DeactivateAll(levels);
    level->active = true;
    return line.MergeFirstPhrases(count, &markerPieces);
}

// Moves each line's marker into markerPhrase and sets null where there is none. The field is
// overwritten, so markers from an earlier run must first go back through RestoreLineMarkers.
void BList::AssignLineMarkers()
{
    DeactivateAll(levels);
    const BHybridLine* previous = nullptr;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        BHybridLine* line = LineOf(lines.GetNextValue(p));
        const float pitch = previous ? previous->GetBottom() - line->GetBottom() : 0.0f;
        line->markerPhrase = ExtractLineMarker(*line, pitch);
        previous = line;
    }
}

// Removes innermost levels with too little evidence, one at a time, until one proves itself or a
// single level is left. Every marker taken out for the test is put back, so the lines still hold
// their markers in front, though possibly merged into one phrase.
void BList::PruneLevels()
{
    DeactivateAll(levels);
    while (levels.GetCount() >= 2) {
        BListStackEntry* last = LevelOf(levels.GetTail());
        if (last->continuationSeen && std::fabs(last->textLeft - last->textLeft2) < 0.1f)
            return;
        int used = 0;
        bool glued = true;
        const BHybridLine* previous = nullptr;
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            BHybridLine* line = LineOf(lines.GetNextValue(p));
            const float pitch = previous ? previous->GetBottom() - line->GetBottom() : 0.0f;
            previous = line;
            CEDOCPhrase* marker = ExtractLineMarker(*line, pitch);
            if (!marker)
                continue;
            if (last->MatchLine(*marker, false) >= 0) {
                ++used;
                glued = true;
                if (!line->objects.IsEmpty()) {
                    const CEDOCConstruct* next = AsConstruct(line->objects.GetHead());
                    const CEDOCPhrase* phrase = AsPhrase(line->objects.GetHead());
                    const int length = phrase && phrase->text.GetLength() > 0 ? phrase->text.GetLength() : 1;
                    // Marker and text are glued if the gap is at most 0.75 of the mean character:
                    // for 10 characters 50 wide, 3 is glued and 4 is not. The last matching line
                    // decides.
                    glued = !(next->left - marker->right > 0.75f * next->Width() / static_cast<float>(length));
                }
            }
            line->objects.AddHead(marker);
        }
        if (used > 1 || MarkerKindBase(last->kind) == kMarkerAsterisks)
            return;
        if (!glued && last->kind != MarkerKindBase(last->kind))
            return;
        auto indentNear = [&](float x) {
            for (ListPosition p = levels.GetHeadPosition(); p;) {
                const BListStackEntry* other = LevelOf(levels.GetNextValue(p));
                if (other == last)
                    continue;
                const float indent = other->continuationSeen ? other->textLeft2 : other->textLeft;
                if (std::fabs(indent - x) <= 0.5f)
                    return true;
            }
            return false;
        };
        // A level whose marker stands where another level's text stands is probably wrapped text
        // that happens to begin like a marker. It is removed unless its marker, or its own wrapped
        // edge, lies away from those indents.
        if (!indentNear(last->markerLeft) || (last->continuationSeen && !indentNear(last->textLeft2)))
            return;
        delete levels.RemoveTail();
    }
}

namespace {

// The lowest bottom or highest top over a line's objects, null separators passed over.
float OuterEdge(const BHybridLine& line, bool top)
{
    float value = 0;
    bool any = false;
    for (ListPosition p = line.objects.GetHeadPosition(); p;) {
        const CEDOCObject* object = line.objects.GetNextValue(p);
        if (!object)
            continue;
        const float edge = top ? AsConstruct(object)->top : AsConstruct(object)->bottom;
        value = !any ? edge : top ? std::max(value, edge) : std::min(value, edge);
        any = true;
    }
    return any ? value : top ? line.GetTop() : line.GetBottom();
}

float LowestBottom(const BHybridLine& line)
{
    return OuterEdge(line, false);
}

float HighestTop(const BHybridLine& line)
{
    return OuterEdge(line, true);
}

} // namespace

// Merges the lines of each item into one line. It relies on AssignLineMarkers, as a markerPhrase
// always begins an item. Lines without a marker join the item above until a gap or
// CanLineJoinParagraph separates them, and then form an entry of their own.
void BList::GroupLinesIntoItems(int groupMode)
{
    CEDOCObList work;
    while (!lines.IsEmpty())
        work.AddTail(lines.RemoveHead());
    CEDOCObList item;
    int code = kAlignAll;
    float l1 = LeftmostLineStart(work), r1 = RightmostLineEnd(work);
    float l2 = l1, r2 = r1;
    float gapSum = 0;
    const BHybridLine* Q = nullptr;
    auto flush = [&]() {
        if (item.IsEmpty())
            return;
        MergeItemLines(item, code);
        lines.AddTail(item.RemoveHead());
    };
    while (!work.IsEmpty()) {
        BHybridLine* R = LineOf(work.RemoveHead());
        const BHybridLine* S = nullptr;
        // Only a following line without a marker is of use for comparing gaps, since the next item
        // may be spaced differently.
        if (!work.IsEmpty() && !LineOf(work.GetHead())->markerPhrase)
            S = LineOf(work.GetHead());
        float gap = 0;
        float qBottom = 0;
        if (Q) {
            qBottom = LowestBottom(*Q);
            // The marker is no longer among the line's objects, so its bottom edge has to be taken
            // into account separately.
            if (Q->markerPhrase)
                qBottom = std::min(qBottom, Q->markerPhrase->bottom);
        }
        const float rTop = HighestTop(*R);
        const float rBottom = LowestBottom(*R);
        if (Q)
            gap = qBottom - rTop;
        const float h = rTop - rBottom;
        const bool wide = Q && gap >= 0.075f * h && (gap >= 2.5f * h || (S && gap > 1.5f * (rBottom - HighestTop(*S))));
        bool startNew = false;
        if (!item.IsEmpty()) {
            if (R->markerPhrase)
                startNew = true;
            else if (item.GetCount() >= 2 && gap > 1.5f * (gapSum / static_cast<float>(item.GetCount() - 1)) &&
                     gap >= 0.75f * h)
                startNew = true;
            else if (wide)
                startNew = true;
            else if (!CanLineJoinParagraph(item, *R, code, l1, r1, l2, r2, groupMode, -1, -1))
                startNew = true;
        }
        if (startNew) {
            flush();
            code = kAlignAll;
            // The new item gets its edges from the lines not yet placed, so wider or narrower
            // items further up no longer influence it.
            CEDOCObList rest;
            rest.AddTail(R);
            rest.AddTailList(work);
            l1 = l2 = LeftmostLineStart(rest);
            r1 = r2 = RightmostLineEnd(rest);
            gapSum = 0;
            item.AddTail(R);
        } else {
            if (!item.IsEmpty() && Q)
                gapSum += gap;
            item.AddTail(R);
        }
        Q = R;
    }
    flush();
}

// Folds the lines into the first one, which stays as the sole entry of itemLines and carries the
// alignment. The other line objects are deleted, so no pointer to them may be kept by a caller.
void BList::MergeItemLines(CEDOCObList& itemLines, int alignCode)
{
    if (itemLines.IsEmpty())
        return;
    BHybridLine* first = LineOf(itemLines.RemoveHead());
    first->alignmentCode = alignCode;
    while (!itemLines.IsEmpty()) {
        BHybridLine* other = LineOf(itemLines.RemoveHead());
        first->multiLine = true;
        // A null entry marks where one line ended. Walks over a merged line have to skip it, and
        // GroupObjectsIntoLines splits at it again.
        first->objects.AddTail(nullptr);
        first->objects.AddTailList(other->objects);
        // The objects now belong to the first line, so the other line gives up each list before it
        // is deleted.
        other->objects.RemoveAll();
        first->ownedObjects.AddTailList(other->ownedObjects);
        other->ownedObjects.RemoveAll();
        first->leaders.AddTailList(other->leaders);
        other->leaders.RemoveAll();
        first->SetBottom(std::min(first->GetBottom(), other->GetBottom()));
        first->SetTop(std::max(first->GetTop(), other->GetTop()));
        // A continuation line holds no marker of its own; one that does keeps it with the item.
        if (other->markerPhrase) {
            first->objects.AddTail(other->markerPhrase);
            other->markerPhrase = nullptr;
        }
        delete other;
    }
    itemLines.AddTail(first);
}

namespace {

// Uses the middle of the marker when both edges are known, so 72 to 80 gives 76, and otherwise the
// edge that is left. With neither it is 0, which sorts such a level to the front.
float IndentOf(const BListStackEntry& level)
{
    if (level.markerLeft > 0 && level.markerRight > 0)
        return (level.markerLeft + level.markerRight) / 2;
    if (level.markerLeft > 0)
        return level.markerLeft;
    if (level.markerRight > 0)
        return level.markerRight;
    return 0;
}

float SmallestLeft(const BHybridLine& line)
{
    float value = 0;
    bool any = false;
    for (ListPosition p = line.objects.GetHeadPosition(); p;) {
        const CEDOCObject* object = line.objects.GetNextValue(p);
        if (!object)
            continue;
        value = any ? std::min(value, AsConstruct(object)->left) : AsConstruct(object)->left;
        any = true;
    }
    return value;
}

} // namespace

// Orders the levels by indent, drops weak ones, numbers their depths and writes kind, depth and
// item number into the lines. Markers must already be in markerPhrase. Those of excluded lines, or
// of lines that no level matches any more, go back into the text.
void BList::SortLevelsByIndent(const std::set<const BHybridLine*>& excluded)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (ListPosition p = levels.GetHeadPosition(); p && p->next; p = p->next) {
            // Swapping only on a strictly larger indent keeps equal levels in their order and lets
            // the loop come to an end.
            if (IndentOf(*LevelOf(p->element)) > IndentOf(*LevelOf(p->next->element))) {
                std::swap(p->element, p->next->element);
                changed = true;
            }
        }
    }
    for (ListPosition p = levels.GetHeadPosition(); p;) {
        ListPosition at = p;
        BListStackEntry* level = LevelOf(levels.GetNextValue(p));
        // Applies to plain decimal levels with nothing beyond the base. A number used by at most
        // one line is no numbering, and its level goes before depths are given out, so it leaves
        // no gap in them.
        if (level->kind != kMarkerDecimal)
            continue;
        int users = 0;
        for (ListPosition q = lines.GetHeadPosition(); q;) {
            const BHybridLine* line = LineOf(lines.GetNextValue(q));
            if (line->markerPhrase && level->MatchLine(*line->markerPhrase, false) >= 0)
                ++users;
        }
        if (users <= 1) {
            levels.RemoveAt(at);
            delete level;
        }
    }
    const BListStackEntry* current = nullptr;
    for (ListPosition p = levels.GetHeadPosition(); p;) {
        BListStackEntry* level = LevelOf(levels.GetNextValue(p));
        if (!current) {
            level->depth = 0;
        } else {
            auto le = [](float a, float b) { return a > 0 && b > 0 && a <= b + 1; };
            // Depth grows only when both marker edges lie more than 1 unit right of the previous
            // level's edges. After a marker at 72 to 80, one starting at 76 has the same depth and
            // one at 90 to 98 is one deeper. An unknown edge does not take part.
            const bool same = le(level->markerLeft, current->markerLeft) || le(level->markerRight, current->markerLeft) ||
                              le(level->markerLeft, current->markerRight) ||
                              le(level->markerRight, current->markerRight);
            level->depth = same ? current->depth : current->depth + 1;
        }
        current = level;
    }
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        BHybridLine* line = LineOf(lines.GetNextValue(p));
        const bool isExcluded = excluded.count(line) != 0;
        if (line->markerPhrase) {
            BListStackEntry* owner = nullptr;
            if (!isExcluded)
                for (ListPosition q = levels.GetHeadPosition(); q && !owner;) {
                    BListStackEntry* level = LevelOf(levels.GetNextValue(q));
                    if (level->MatchLine(*line->markerPhrase, false) >= 0)
                        owner = level;
                }
            if (owner) {
                line->listKind = owner->kind;
                line->listDepth = owner->depth;
                line->itemNumber = MarkerNumberOfText(line->markerPhrase->text, owner->kind);
                continue;
            }
            line->objects.AddHead(line->markerPhrase);
            line->markerPhrase = nullptr;
        }
        if (line->objects.IsEmpty())
            continue;
        line->listKind = -1;
        line->listDepth = -1;
        if (isExcluded)
            continue;
        const float s = SmallestLeft(*line);
        for (ListPosition q = levels.GetHeadPosition(); q;) {
            const BListStackEntry* level = LevelOf(levels.GetNextValue(q));
            const BListStackEntry* nextLevel = q ? LevelOf(levels.GetAtValue(q)) : nullptr;
            // A line without a marker goes to the level whose wrapped edge is nearer: between 90
            // and 120 the border is 105. A start more than 1 unit left of that edge counts one
            // depth less, which is -1 below the outermost level.
            if (!nextLevel || s < (level->textLeft2 + nextLevel->textLeft2) / 2) {
                line->listDepth = s < level->textLeft2 - 1 ? level->depth - 1 : level->depth;
                break;
            }
        }
    }
}

// Puts the markers back in front of the text. A marker merged from several phrases returns as the
// one merged phrase.
void BList::RestoreLineMarkers()
{
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        BHybridLine* line = LineOf(lines.GetNextValue(p));
        if (line->markerPhrase) {
            line->objects.AddHead(line->markerPhrase);
            line->markerPhrase = nullptr;
        }
    }
}

void BList::CopyLinesTo(CEDOCObList& out) const
{
    out.RemoveAll();
    out.AddTailList(lines);
}

bool BList::GetLines(CEDOCObList& out) const
{
    CopyLinesTo(out);
    return true;
}

// Looks for the markers among the lines' objects, so it gives a useful answer only while they are
// not lifted out into markerPhrase. A wrapped line that starts with an ordinary phrase makes the
// answer false, while empty lines and lines starting with an image are passed over.
bool BList::IsSingleLevelList() const
{
    if (levels.GetCount() != 1)
        return false;
    BListStackEntry* level = LevelOf(levels.GetHead());
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        const CEDOCPhrase* phrase = line->objects.IsEmpty() ? nullptr : AsPhrase(line->objects.GetHead());
        if (phrase && level->MatchLine(*phrase, false) < 0)
            return false;
    }
    return true;
}

float BList::GetMinLineSpacing() const
{
    if (lines.GetCount() < 2)
        return 0;
    float best = 0;
    // The flag is needed because a starting value of 0 would win against every positive pitch.
    bool any = false;
    const BHybridLine* previous = nullptr;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const BHybridLine* line = LineOf(lines.GetNextValue(p));
        if (previous) {
            const float pitch = previous->GetBottom() - line->GetBottom();
            best = any ? std::min(best, pitch) : pitch;
            any = true;
        }
        previous = line;
    }
    return best;
}

// Undoes the joining of MergeItemLines by starting a new line after each null. Several nulls in a
// row, or one at either end, produce no empty line.
void GroupObjectsIntoLines(const CEDOCObList& objects, BHybridLineList& out)
{
    BHybridLine* current = nullptr;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        if (!object) {
            current = nullptr;
            continue;
        }
        const CEDOCConstruct* c = AsConstruct(object);
        if (!current) {
            current = new BHybridLine(object);
            out.AddTail(current);
            continue;
        }
        current->objects.AddTail(object);
        current->SetTop(std::max(current->GetTop(), c->top));
        current->SetBottom(std::min(current->GetBottom(), c->bottom));
    }
}

// The order matters: PruneLevels expects the markers among the objects, grouping needs them lifted
// out, and the depths are written to the merged items and not to single lines.
void PrepareList(BList& list, int groupMode, bool sortLevels)
{
    list.PruneLevels();
    list.AssignLineMarkers();
    list.GroupLinesIntoItems(groupMode);
    if (sortLevels)
        list.SortLevelsByIndent({});
}
