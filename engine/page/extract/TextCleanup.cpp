#include "engine/page/extract/TextCleanup.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/geometry/NumberCuts.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CSysFontMap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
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
        bool met = false;
        cell->ForEachHeld([&](std::size_t, const CEDOCPhrase* phrase) {
            CEDOCRect overlap;
            overlap.SetIntersection(*phrase, area);
            met = overlap.Area() > 0 && IsInvisibleText(*phrase);
            return !met;
        });
        if (met)
            return true;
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

// The share of `letter`'s outline (corners (left, top), (right, top), (left, bottom),
// (right, bottom)) that `glyph`'s covers when the glyph is laid the same way (its edges
// parallel to the letter's); -1 when it is not, or the letter has no area.
double CoveredShare(const CEDOCLetter& letter, const CEDOCLetter& glyph)
{
    const CEDOCPoint* c = letter.corners;
    // Coordinates in the letter's own frame: its top-left corner at (0, 0), its top-right at
    // (1, 0) and its bottom-left at (0, 1).
    const double ux = c[1].x - c[0].x, uy = c[1].y - c[0].y;
    const double vx = c[2].x - c[0].x, vy = c[2].y - c[0].y;
    const double det = ux * vy - uy * vx;
    if (std::fabs(det) < 1e-9)
        return -1;
    double s[4], t[4];
    for (int i = 0; i < 4; ++i) {
        const double px = glyph.corners[i].x - c[0].x, py = glyph.corners[i].y - c[0].y;
        s[i] = (px * vy - py * vx) / det;
        t[i] = (ux * py - uy * px) / det;
    }
    constexpr double kSlack = 0.05;
    if (std::fabs(s[0] - s[2]) > kSlack || std::fabs(s[1] - s[3]) > kSlack || std::fabs(t[0] - t[1]) > kSlack ||
        std::fabs(t[2] - t[3]) > kSlack)
        return -1;
    const double left = std::max(0.0, std::min(s[0], s[1])), right = std::min(1.0, std::max(s[0], s[1]));
    const double top = std::max(0.0, std::min(t[0], t[2])), bottom = std::min(1.0, std::max(t[0], t[2]));
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

bool Upright(const CEDOCLetter& letter)
{
    const CEDOCPoint* c = letter.corners;
    return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x;
}

const CEDOCLetter* LetterAt(const CEDOCPhrase& phrase, int index)
{
    int i = 0;
    for (ListPosition p = phrase.letters.GetHeadPosition(); p; ++i) {
        auto* letter = static_cast<const CEDOCLetter*>(phrase.letters.GetNextValue(p));
        if (i == index)
            return letter;
    }
    return nullptr;
}

// Whether `part`, a piece of `whole`'s text, repeats it: for turned or slanted text, whether
// part's first letter lies over the letter of whole that starts the same text. The page-aligned
// boxes around turned text overlap the lines beside it, so only the letters tell.
bool RepeatsText(const CEDOCPhrase& part, const CEDOCPhrase& whole)
{
    const CEDOCLetter* first = LetterAt(part, 0);
    const CEDOCLetter* wholeFirst = LetterAt(whole, 0);
    if (!first || !wholeFirst || (Upright(*first) && Upright(*wholeFirst)))
        return true;
    if (whole.letters.GetCount() != whole.text.GetLength())
        return true;
    const int length = whole.text.GetLength();
    const int partLength = part.text.GetLength();
    for (int k = 0; k + partLength <= length; ++k) {
        if (std::char_traits<char16_t>::compare(whole.text.GetBuffer() + k, part.text.GetBuffer(),
                                                static_cast<size_t>(partLength)) != 0)
            continue;
        const CEDOCLetter* letter = LetterAt(whole, k);
        if (letter && CoveredShare(*letter, *first) > 0.66)
            return true;
    }
    return false;
}

// std::lower_bound over [from, last), for a range whose elements before `from` all go before
// `value`: the search widens from `from`, so an answer near it costs a few comparisons.
template <class It, class T, class Comp>
It LowerBoundFrom(It from, It last, const T& value, Comp comp)
{
    It low = from;
    std::ptrdiff_t step = 1;
    while (last - low >= step && comp(*(low + (step - 1)), value)) {
        low += step;
        step *= 2;
    }
    return std::lower_bound(low, low + std::min(step - 1, last - low), value, comp);
}

// The runs of a page sorted by their bottom edge, highest first, for the duplicate-run pass, in bands of
// heights within a factor of two: a run meets a box only if its bottom lies within its band's
// tallest height below the box's bottom, so a query reads a narrow stretch of each band. Runs
// of one bottom (a line of text) are sorted by their left edge and searched by how far right
// they reach. Runs turned inside out meet nothing; those not finite are returned for every query.
class RunsByBottom {
public:
    // For `count` runs, added one by one by Add with keys 0 to count - 1, then Finish.
    explicit RunsByBottom(size_t count) : count_(count), meets_(count, 1) {}

    void Add(const CEDOCRect& r, int k)
    {
        if (!Finite(r)) {
            everywhere_.push_back(k);
            return;
        }
        if (r.left > r.right || r.bottom > r.top)
            return;
        const float height = r.top - r.bottom;
        const int exponent = height > 0 ? Exponent(height) : std::numeric_limits<int>::min();
        // Runs in a row mostly share their band.
        if (!lastBand_ || lastBand_->exponent != exponent) {
            auto band = std::find_if(bands_.begin(), bands_.end(), [&](const Band& b) { return b.exponent == exponent; });
            if (band == bands_.end()) {
                band = bands_.insert(bands_.end(), Band{exponent, 0, {}, {}});
                // Most pages' runs share one band: the first is sized for all that are left.
                if (bands_.size() == 1)
                    band->boxes.reserve(count_ - static_cast<size_t>(k));
            }
            lastBand_ = &*band;
        }
        Band& band = *lastBand_;
        band.tallest = std::max(band.tallest, height);
        band.boxes.push_back({r.bottom, r.left, r.right, r.top, k, 0});
        meets_[static_cast<size_t>(k)] = 0;
    }

    void Finish()
    {
        for (Band& band : bands_) {
            // Top down and left to right, as runs mostly come: then there is nothing to sort.
            const auto before = [](const Box& x, const Box& y) {
                return x.bottom > y.bottom || (x.bottom == y.bottom && x.left < y.left);
            };
            if (!std::is_sorted(band.boxes.begin(), band.boxes.end(), before))
                std::sort(band.boxes.begin(), band.boxes.end(), before);
            float reach = 0;
            const size_t boxes = band.boxes.size();
            Line* line = nullptr;  // the band's last line
            for (size_t k = 0; k < boxes; ++k) {
                Box& box = band.boxes[k];
                if (!line || line->bottom != box.bottom) {
                    band.lines.push_back({box.bottom, k, k});
                    line = &band.lines.back();
                    line->highestTop = box.top;
                    reach = box.right;
                } else if (reach > box.left) {
                    MarkMeetingInLine(band, k);
                }
                line->end = k + 1;
                line->highestTop = std::max(line->highestTop, box.top);
                reach = std::max(reach, box.right);
                box.reach = reach;
            }
        }
        MarkLinesMeeting();
    }

    // Whether Query for the run's own box, with the keys after its own, may find any.
    bool MayMeetLater(int key) const
    {
        return meets_[static_cast<size_t>(key)] || (!everywhere_.empty() && key < everywhere_.back());
    }

    // The keys above `after` of the runs that may share area with `box`, sorted. Runs that only
    // touch it (the next word of a line) share none and are left out. Runs mostly come in
    // reading order, so each search starts where the one before it ended when it can.
    void Query(const CEDOCRect& box, std::vector<int>& keys, int after)
    {
        keys.clear();
        const bool finite = Finite(box);
        for (Band& band : bands_) {
            if (!finite) {
                for (const Box& b : band.boxes)
                    if (b.key > after)
                        keys.push_back(b.key);
                continue;
            }
            const float lowest = box.bottom - band.tallest;
            // A band of other heights mostly lies wholly above or below the box: it is passed
            // over without a search (its hint stays true for the top it was found for).
            if (band.lines.back().bottom > box.top || band.lines.front().bottom < lowest)
                continue;
            // A lower top leaves at least as many lines above it.
            const auto lineFrom = band.hintKnown && box.top <= band.hintTop
                                      ? band.lines.begin() + static_cast<std::ptrdiff_t>(band.hint)
                                      : band.lines.begin();
            auto line = LowerBoundFrom(lineFrom, band.lines.end(), box.top,
                                       [](const Line& l, float value) { return l.bottom > value; });
            band.hint = static_cast<size_t>(line - band.lines.begin());
            band.hintTop = box.top;
            band.hintKnown = true;
            for (; line != band.lines.end() && line->bottom >= lowest; ++line) {
                const auto first = band.boxes.begin() + static_cast<std::ptrdiff_t>(line->begin);
                const auto last = band.boxes.begin() + static_cast<std::ptrdiff_t>(line->end);
                // The boxes before the first that reaches right of the box's left side end at
                // or before it; a greater left leaves at least as many of them.
                const float left = box.left;
                const auto from =
                    line->hintKnown && left >= line->hintLeft ? first + static_cast<std::ptrdiff_t>(line->hint) : first;
                auto it = LowerBoundFrom(from, last, left, [](const Box& b, float value) { return b.reach <= value; });
                line->hint = static_cast<size_t>(it - first);
                line->hintLeft = left;
                line->hintKnown = true;
                for (; it != last && it->left <= box.right; ++it)
                    if (it->key > after && it->top > box.bottom && it->right > box.left && it->left < box.right &&
                        it->bottom < box.top)
                        keys.push_back(it->key);
            }
        }
        for (int key : everywhere_)
            if (key > after)
                keys.push_back(key);
        std::sort(keys.begin(), keys.end());
    }

private:
    struct Box {
        float bottom, left, right, top;
        int key;
        float reach;  // the greatest right edge of the line's boxes up to this one
    };
    // The boxes of one band that share a bottom edge: boxes[begin] up to boxes[end]. The last
    // search of the line was for `hintLeft` and ended at boxes[begin + hint].
    struct Line {
        float bottom;
        size_t begin, end;
        bool hintKnown = false;
        float hintLeft = 0;
        size_t hint = 0;
        float highestTop = 0;
        bool meets = false;  // a box of the line may share area with another line's
    };
    // The last search of the band's lines was for `hintTop` and ended at lines[hint].
    struct Band {
        int exponent;
        float tallest;
        std::vector<Box> boxes;
        std::vector<Line> lines;
        bool hintKnown = false;
        float hintTop = 0;
        size_t hint = 0;
    };
    // std::ilogb of a positive height, read from its bits when it is a normal number.
    static int Exponent(float height)
    {
        const int bits = static_cast<int>(std::bit_cast<uint32_t>(height) >> 23) & 0xFF;
        return bits != 0 && bits != 0xFF ? bits - 127 : std::ilogb(height);
    }
    // A side less itself is zero when it is finite and not a number otherwise, so one test of
    // the sum answers for all four.
    static bool Finite(const CEDOCRect& r)
    {
        return (r.left - r.left) + (r.top - r.top) + (r.right - r.right) + (r.bottom - r.bottom) == 0;
    }

    // Marks box k of the band's last line, and the boxes before it in the line that reach right
    // of its left side, as meeting. Boxes before one whose reach ends at or before that side
    // end there too. A line with many such boxes is marked whole instead.
    void MarkMeetingInLine(Band& band, size_t k)
    {
        constexpr int kMostSteps = 16;
        Line& line = band.lines.back();
        if (line.meets)
            return;
        const float left = band.boxes[k].left;
        meets_[static_cast<size_t>(band.boxes[k].key)] = 1;
        int steps = 0;
        for (size_t m = k; m > line.begin && band.boxes[m - 1].reach > left; --m) {
            if (++steps > kMostSteps) {
                line.meets = true;
                return;
            }
            if (band.boxes[m - 1].right > left)
                meets_[static_cast<size_t>(band.boxes[m - 1].key)] = 1;
        }
    }

    // Marks the lines whose boxes may share area with a box of another line: a box below a
    // line's bottom meets it only if its top is above that bottom. The runs left unmarked
    // share area with no other run, so a query for them finds only runs not finite.
    void MarkLinesMeeting()
    {
        for (Band& lower : bands_) {
            for (Line& below : lower.lines) {
                for (Band& upper : bands_) {
                    // Lines of another band that share the bottom may meet it too.
                    const bool same = &upper == &lower;
                    auto line = std::partition_point(upper.lines.begin(), upper.lines.end(), [&](const Line& l) {
                        return l.bottom >= below.highestTop;
                    });
                    for (; line != upper.lines.end() && (line->bottom > below.bottom || (!same && line->bottom == below.bottom));
                         ++line) {
                        line->meets = true;
                        below.meets = true;
                    }
                }
            }
        }
        for (const Band& band : bands_)
            for (const Line& line : band.lines)
                if (line.meets)
                    for (size_t k = line.begin; k < line.end; ++k)
                        meets_[static_cast<size_t>(band.boxes[k].key)] = 1;
    }

    size_t count_;
    std::vector<Band> bands_;
    Band* lastBand_ = nullptr;  // the band the last run added went to
    std::vector<int> everywhere_;
    // Per key: the run is not in a band or may share area with another run of a band.
    std::vector<uint8_t> meets_;
};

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
    // The text goes only where the pictures under it stay to show the page: a scanned page that
    // kept neither would come out empty, so without kept pictures its text is kept.
    const bool picturesKept =
        (context.options & kOptionPageImages) && (context.options & kOptionKeepPicturesUnderText);
    if (!(context.options & kOptionKeepInvisibleText) && picturesKept) {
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

void RemoveHiddenText(CEDOCPage& page, bool lettersMayBeHidden)
{
    CEDOCObList& phrases = page.phrases;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        ListPosition at = p;
        auto* phrase = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
        if (phrase->state == kStateHidden || (!lettersMayBeHidden && phrase->letters.IsEmpty())) {
            phrases.RemoveAt(at);
            delete phrase;
            continue;
        }
        if (!lettersMayBeHidden)
            continue;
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

namespace {

// With `kDropHidden`, first does what RemoveHiddenText does on a page that hides no letter, in
// the walk that indexes the runs: a page's phrases are read once, not twice.
template <bool kDropHidden>
void RemoveDuplicateRunsOf(CEDOCPage& page)
{
    // Runs that share no area never pair up, so each phrase is compared only with the later
    // ones whose box can meet its own, in list order, as a full scan would.
    CEDOCObList& phrases = page.phrases;
    // Per run, its place in the list; none once it is removed.
    std::vector<ListPosition> positions;
    positions.reserve(static_cast<size_t>(phrases.GetCount()));
    RunsByBottom index(static_cast<size_t>(phrases.GetCount()));
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const ListPosition at = p;
        auto* phrase = static_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
        if constexpr (kDropHidden) {
            if (phrase->state == kStateHidden || phrase->letters.IsEmpty()) {
                phrases.RemoveAt(at);
                delete phrase;
                continue;
            }
        }
        index.Add(*phrase, static_cast<int>(positions.size()));
        positions.push_back(at);
    }
    index.Finish();
    std::vector<int> keys;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (!positions[i] || !index.MayMeetLater(static_cast<int>(i)))
            continue;
        auto* phrase = static_cast<CEDOCPhrase*>(phrases.GetAtValue(positions[i]));
        bool again = true;
        while (again) {
            again = false;
            index.Query(*phrase, keys, static_cast<int>(i));
            for (int key : keys) {
                ListPosition& later = positions[static_cast<size_t>(key)];
                if (!later)
                    continue;
                auto* other = static_cast<CEDOCPhrase*>(phrases.GetAtValue(later));
                if (phrase->textColor != other->textColor)
                    continue;
                if (!phrase->OverlapsMoreThan(*other, kDuplicateOverlap) &&
                    !other->OverlapsMoreThan(*phrase, kDuplicateOverlap))
                    continue;
                const bool otherHoldsThis = Contains(other->text, phrase->text);
                if (!otherHoldsThis && !Contains(phrase->text, other->text))
                    continue;
                if (otherHoldsThis ? !RepeatsText(*phrase, *other) : !RepeatsText(*other, *phrase))
                    continue;
                if (otherHoldsThis) {
                    phrase->text = other->text;
                    phrase->DeleteLetters();
                    phrase->letters.AddTailList(other->letters);
                    other->letters.RemoveAll();
                }
                phrase->UnionWith(*other);
                phrases.RemoveAt(later);
                later = nullptr;
                delete other;
                // The grown phrase is compared again with every phrase after it.
                again = true;
                break;
            }
        }
    }
}

} // namespace

void RemoveDuplicateRuns(CEDOCPage& page)
{
    RemoveDuplicateRunsOf<false>(page);
}

void RemoveHiddenAndDuplicateRuns(CEDOCPage& page, bool lettersMayBeHidden)
{
    if (lettersMayBeHidden) {
        RemoveHiddenText(page, true);
        RemoveDuplicateRunsOf<false>(page);
    } else {
        RemoveDuplicateRunsOf<true>(page);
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
