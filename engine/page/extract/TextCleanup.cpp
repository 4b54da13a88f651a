#include "engine/page/extract/TextCleanup.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/extract/RectBuckets.h"
#include "engine/page/geometry/NumberCuts.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CSysFontMap.h"

#include <vector>

namespace {

constexpr int kStateHidden = 1;
constexpr int kStateInvisible = 2;
constexpr float kDuplicateOverlap = 0.66f;

// Whether a phrase registered in the cells under `area` overlaps it and is invisible text.
bool InvisibleTextOver(const SpatialGrid& grid, const CEDOCRect& area)
{
    CEDOCObList cells;
    grid.GetCells(area, cells);
    for (ListPosition c = cells.GetHeadPosition(); c;) {
        auto* cell = static_cast<CSpatialMapZone*>(cells.GetNextValue(c));
        for (ListPosition p = cell->phrases.GetHeadPosition(); p;) {
            auto* phrase = static_cast<CEDOCPhrase*>(cell->phrases.GetNextValue(p));
            CEDOCRect overlap;
            overlap.SetIntersection(*phrase, area);
            if (overlap.Area() > 0 && IsInvisibleText(*phrase))
                return true;
        }
    }
    return false;
}

CEDOCLetter* FirstLetter(const CEDOCPhrase& phrase)
{
    return phrase.letters.IsEmpty() ? nullptr : static_cast<CEDOCLetter*>(phrase.letters.GetHead());
}

CEDOCLetter* LastLetter(const CEDOCPhrase& phrase)
{
    return phrase.letters.IsEmpty() ? nullptr : static_cast<CEDOCLetter*>(phrase.letters.GetTail());
}

bool IsHidden(const CEDOCObject* letter)
{
    return letter && static_cast<const CEDOCLetter*>(letter)->state == kStateHidden;
}

// Step 2 of the hidden-glyph pass: hidden letters at the front go with their code units.
// False when the phrase has no letters left.
bool DropHiddenFront(CEDOCPhrase& phrase)
{
    while (!phrase.letters.IsEmpty() && IsHidden(phrase.letters.GetHead())) {
        delete phrase.letters.RemoveHead();
        phrase.text = phrase.text.Mid(1);
        if (CEDOCLetter* first = FirstLetter(phrase))
            phrase.left = first->left;
    }
    return !phrase.letters.IsEmpty();
}

// Index of the first hidden letter after the first; -1 when there is none.
int LaterHiddenLetter(const CEDOCPhrase& phrase)
{
    int index = 0;
    for (ListPosition p = phrase.letters.GetHeadPosition(); p; ++index) {
        CEDOCObject* letter = phrase.letters.GetNextValue(p);
        if (index > 0 && IsHidden(letter))
            return index;
    }
    return -1;
}

bool Contains(const CEDOCString& text, const CEDOCString& part)
{
    return text.Find(part.GetBuffer()) >= 0;
}

} // namespace

bool IsInvisibleText(const CEDOCPhrase& phrase)
{
    return phrase.state == kStateInvisible && CutToInt(phrase.angle + 0.5) == 0;
}

void ResolveInvisibleText(ExtractionContext& context)
{
    CEDOCPage& page = *context.Page();
    if (!context.grid)
        return;
    const SpatialGrid& grid = *context.grid;
    bool scanned = false;
    if (context.options & kOptionPageImages) {
        // Each image is judged by the phrases over it alone.
        for (ListPosition p = page.images.GetHeadPosition(); p;) {
            ListPosition at = p;
            auto* image = static_cast<CEDOCImage*>(page.images.GetNextValue(p));
            if (!InvisibleTextOver(grid, *image))
                continue;
            scanned = true;
            if (!(context.options & kOptionKeepPicturesUnderText)) {
                page.images.RemoveAt(at);
                delete image;
            }
        }
    } else {
        for (ListPosition p = context.regions.GetHeadPosition(); p && !scanned;) {
            auto* region = static_cast<CDocRegion*>(context.regions.GetNextValue(p));
            scanned = InvisibleTextOver(grid, *region);
        }
    }
    if (!scanned)
        return;
    page.scanned = 1;
    if (!(context.options & kOptionKeepInvisibleText)) {
        while (!page.phrases.IsEmpty())
            delete page.phrases.RemoveHead();
        return;
    }
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        auto* phrase = static_cast<CEDOCPhrase*>(page.phrases.GetNextValue(p));
        if (IsInvisibleText(*phrase))
            phrase->state = 0;
    }
}

void RemoveHiddenText(CEDOCPage& page)
{
    CEDOCObList& phrases = page.phrases;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* phrase = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
        if (phrase->state == kStateHidden) {
            phrases.RemoveAt(at);
            delete phrase;
            continue;
        }
        while (true) {
            if (!DropHiddenFront(*phrase)) {
                phrases.RemoveAt(at);
                delete phrase;
                break;
            }
            const int i = LaterHiddenLetter(*phrase);
            if (i < 0)
                break;
            auto* rest = new CEDOCPhrase(*phrase);
            at = phrases.InsertAfter(at, rest);
            const int length = phrase->text.GetLength();
            phrase->text = phrase->text.Left(i);
            while (phrase->letters.GetCount() > i)
                delete phrase->letters.RemoveTail();
            rest->text = rest->text.Right(length - i);
            while (rest->letters.GetCount() > rest->text.GetLength())
                delete rest->letters.RemoveHead();
            if (CEDOCLetter* last = LastLetter(*phrase))
                phrase->right = last->right;
            if (CEDOCLetter* first = FirstLetter(*rest))
                rest->left = first->left;
            phrase = rest;
        }
    }
}

void MarkSharedFieldNames(CEDOCPage& page)
{
    constexpr int kSharedName = 0x400;
    for (ListPosition p = page.formFields.GetHeadPosition(); p;) {
        auto* field = static_cast<CEDOCFormField*>(page.formFields.GetNextValue(p));
        for (ListPosition q = p; q;) {
            auto* other = static_cast<CEDOCFormField*>(page.formFields.GetNextValue(q));
            if (field->name.GetLength() == other->name.GetLength() &&
                std::char_traits<char16_t>::compare(field->name.GetBuffer(), other->name.GetBuffer(),
                                                    static_cast<size_t>(field->name.GetLength())) == 0) {
                field->flags |= kSharedName;
                other->flags |= kSharedName;
            }
        }
    }
}

void RemoveDuplicateRuns(CEDOCPage& page)
{
    // Runs that share less than a point of area never pair up, so each phrase is compared only
    // with the later ones the buckets give for its box, in list order, as a full scan would.
    struct Entry {
        CEDOCPhrase* phrase;
        ListPosition position;
        bool alive;
    };
    CEDOCObList& phrases = page.phrases;
    std::vector<Entry> entries;
    std::vector<CEDOCRect> rects;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* phrase = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
        entries.push_back({phrase, at, true});
        rects.push_back(*phrase);
    }
    const CEDOCRect area = page.pageRect.IsEmpty() ? RectBuckets::Bounds(rects) : page.pageRect;
    RectBuckets buckets(area, RectBuckets::Typical(rects), rects.size());
    for (size_t i = 0; i < entries.size(); ++i)
        buckets.Insert(static_cast<int>(i), rects[i]);
    std::vector<int> keys;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].alive)
            continue;
        CEDOCPhrase* phrase = entries[i].phrase;
        bool again = true;
        while (again) {
            again = false;
            buckets.Query(*phrase, keys);
            for (int key : keys) {
                Entry& later = entries[static_cast<size_t>(key)];
                if (static_cast<size_t>(key) <= i || !later.alive)
                    continue;
                CEDOCPhrase* other = later.phrase;
                if (phrase->textColor != other->textColor)
                    continue;
                if (!phrase->OverlapsMoreThan(*other, kDuplicateOverlap) &&
                    !other->OverlapsMoreThan(*phrase, kDuplicateOverlap))
                    continue;
                const bool otherHoldsThis = Contains(other->text, phrase->text);
                if (!otherHoldsThis && !Contains(phrase->text, other->text))
                    continue;
                if (otherHoldsThis) {
                    phrase->text = other->text;
                    phrase->DeleteLetters();
                    phrase->letters.AddTailList(other->letters);
                    other->letters.RemoveAll();
                }
                phrase->UnionWith(*other);
                phrases.RemoveAt(later.position);
                later.alive = false;
                delete other;
                // The grown phrase is compared again with every phrase after it.
                again = true;
                break;
            }
        }
    }
}

void ApplyInstalledFaceNames(CEDOCPage& page)
{
    const CSysFontMap map(true);
    for (ListPosition p = page.fonts.GetHeadPosition(); p;) {
        auto* font = static_cast<CEDOCFont*>(page.fonts.GetNextValue(p));
        font->faceName = map.FindFaceName(font->faceName.GetNarrow()).c_str();
    }
}
