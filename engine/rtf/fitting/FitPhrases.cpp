/*
 * Shrinks the font sizes of a group of runs pass by pass until the laid-out text stands in its
 * box. The items' boxes, texts and sizes are recorded first; each pass restores them, derives
 * smaller sizes from the record, lays out the lead phrase alone and then the items, and ends when
 * the result stands or the schedule runs out. The lead has to come before the items, because its
 * heights feed their first line and because each layout replaces the context's lines, which the
 * line count is read from. The last layout's extent becomes the box.
 */
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/fitting/FitArithmetic.h"
#include "engine/rtf/fitting/FlowGeometry.h"
#include "engine/rtf/fitting/LineFitting.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/measure/RtfFragmentReader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace AdjustPhrase {

namespace {

// Points a short line at its smallest may reach past its box.
constexpr float kRoomToGrow = 72;

std::u16string TextOf(const CEDOCPhrase& phrase)
{
    if (!phrase.text.GetBuffer() || phrase.text.GetLength() <= 0)
        return {};
    return std::u16string(phrase.text.GetBuffer(), static_cast<size_t>(phrase.text.GetLength()));
}

// What a pass changes of an item, as it was before fitting.
struct Kept {
    CEDOCConstruct* item;
    CEDOCRect box;
    CEDOCPhrase* phrase;  // null for pictures, paths and fields
    std::u16string text;
    float size;
    float scriptOffset;
};

// The type tag decides whether text, size and offset are recorded; the second `item` in the list
// is sliced to its rectangle and fills `box`.
void Keep(std::vector<Kept>& kept, CEDOCConstruct& item)
{
    auto* phrase = item.GetType() == CEDOCPhrase::kType ? static_cast<CEDOCPhrase*>(&item) : nullptr;
    kept.push_back({&item, item, phrase, phrase ? TextOf(*phrase) : std::u16string(), phrase ? phrase->size : 0,
                    phrase ? phrase->scriptOffset : 0});
}

void Restore(const std::vector<Kept>& kept)
{
    for (const Kept& k : kept) {
        // The cast assigns the rectangle part alone; the item's other fields stay as they are.
        static_cast<CEDOCRect&>(*k.item) = k.box;
        if (k.phrase) {
            k.phrase->text = CEDOCString(k.text.data(), static_cast<int>(k.text.size()));
            k.phrase->size = k.size;
            k.phrase->scriptOffset = k.scriptOffset;
        }
    }
}

// The largest and smallest size in half points over a run and its "\fs" words.
void SizeRange(const Kept& run, int& largest, int& smallest, bool& any)
{
    auto take = [&](long halfPoints) {
        const int value = static_cast<int>(std::clamp(halfPoints, 0L, kLargestHalfPoints));
        largest = any ? std::max(largest, value) : value;
        smallest = any ? std::min(smallest, value) : value;
        any = true;
    };
    // The run's own size loses its fraction before it is doubled, so 10.5 points enter as 20 half
    // points. A run without "\fs" words thus still gives a range.
    take(2 * static_cast<long>(std::trunc(std::clamp(run.size, 0.0f, static_cast<float>(kLargestHalfPoints)))));
    RtfFragmentReader reader(run.text);
    RtfToken token;
    while (reader.Next(token)) {
        if (token.kind == RtfToken::kControlWord && token.name == u"fs" && token.hasNumber)
            take(token.number);
    }
}

// Empty text counts as blank; a fragment with a control word or brace in it does not.
bool IsBlankText(const CEDOCPhrase& phrase)
{
    const std::u16string text = TextOf(phrase);
    return text.find_first_not_of(u' ') == std::u16string::npos;
}

// The lead phrase alone in `into`; its first line's ascent and descent.
void LayoutLead(MeasureContext& context, CEDOCPhrase& lead, CEDOCRect& into, bool cjk, float& ascent, float& descent)
{
    CEDOCObList one(1);
    one.AddTail(&lead);
    ascent = 0;
    descent = 0;
    LayoutPhrases(context, one, into, nullptr, 0, nullptr, &ascent, &descent, 0, 0, nullptr, cjk, nullptr, nullptr);
    // A blank lead reports no height, so it cannot raise the items' first line.
    if (IsBlankText(lead)) {
        ascent = 0;
        descent = 0;
    }
}

float Width(const CEDOCRect& r)
{
    return r.right - r.left;
}

float Height(const CEDOCRect& r)
{
    return std::fabs(r.top - r.bottom);
}

} // namespace

void FitPhrases(MeasureContext& context, CEDOCObList& items, CEDOCRect& box, bool fittingEnabled,
                const CEDOCObList* obstacles, float firstLineIndent, CEDOCPhrase* leadPhrase, int* lineCount,
                int* lineSpacing, bool cjk, const CEDOCRect* verticalRoom, int* charScale,
                const ConversionSettings* settings)
{
    if (!fittingEnabled) {
        LayoutPhrases(context, items, box, obstacles, firstLineIndent, lineCount, nullptr, nullptr, 0, 0, lineSpacing,
                      cjk, verticalRoom, charScale);
        if (leadPhrase) {
            CEDOCRect own = *leadPhrase;
            float ascent = 0, descent = 0;
            LayoutLead(context, *leadPhrase, own, cjk, ascent, descent);
            static_cast<CEDOCRect&>(*leadPhrase) = own;
        }
        return;
    }

    float leadAscent = 0, leadDescent = 0;
    CEDOCRect leadBox;
    if (leadPhrase) {
        leadBox = *leadPhrase;
        LayoutLead(context, *leadPhrase, leadBox, cjk, leadAscent, leadDescent);
    }
    std::vector<Kept> kept;
    kept.reserve(static_cast<size_t>(items.GetCount()) + 1);
    for (auto position = items.GetHeadPosition(); position;) {
        if (auto* item = dynamic_cast<CEDOCConstruct*>(items.GetNext(position)))
            Keep(kept, *item);
    }
    // The lead is recorded behind the items, at this index; loops bounded by `itemCount` leave it
    // out.
    const size_t itemCount = kept.size();
    if (leadPhrase)
        Keep(kept, *leadPhrase);

    const int allowed = lineCount ? *lineCount : 0;
    CEDOCRect laid = box;
    auto layout = [&] {
        // LayoutPhrases can overwrite both the box and the count, so each layout works on fresh
        // copies of what was given.
        laid = box;
        int count = allowed;
        const bool fits = LayoutPhrases(context, items, laid, obstacles, firstLineIndent, lineCount ? &count : nullptr,
                                        nullptr, nullptr, leadAscent, leadDescent, lineSpacing, cjk, verticalRoom,
                                        charScale);
        // Text that takes more lines than it was given stands on them at their own height.
        if (lineCount)
            *lineCount = fits ? count : std::max(allowed, static_cast<int>(context.lines.GetCount()));
        return fits;
    };
    // A run-in lead must stay left of the text it leads.
    auto stands = [&](bool fits) {
        return Width(box) >= Width(laid) && fits &&
               (!leadPhrase || laid.IsEmpty() || firstLineIndent + laid.left > leadPhrase->right);
    };

    bool fits = layout();
    const bool noShrinking = settings && (settings->flags & kConvLineFitSwitch);
    if (!noShrinking && !stands(fits)) {
        int largest = 0, smallest = 0;
        bool any = false;
        for (const Kept& k : kept) {
            if (k.phrase)
                SizeRange(k, largest, smallest, any);
        }
        if (any && largest > 0) {
            // The larger of the two shares is the milder estimate, and the passes do the rest. A
            // box 200 by 30 with text 250 by 40 gives 0.8 across and 0.75 down, so 0.8 is used.
            double ratio = std::max(Width(laid) > 0 ? std::min(1.0, static_cast<double>(Width(box)) / Width(laid)) : 1.0,
                                    Height(laid) > 0 ? std::min(1.0, static_cast<double>(Height(box)) / Height(laid)) : 1.0);
            if (leadPhrase && Width(*leadPhrase) > 0) {
                // The space from the lead's left edge to the start of the first line, as a share
                // of the lead's width: 18 points for a lead 24 wide gives 0.75, which counts only
                // if it exceeds the ratio so far.
                const double room = (firstLineIndent + box.left - leadPhrase->left) / Width(*leadPhrase);
                ratio = std::max(ratio, std::min(1.0, room));
            }
            ShrinkSchedule schedule(largest, smallest, ratio, settings ? settings->pageScale : 1.0f);
            for (;;) {
                // Every pass starts from the items as they came, so nothing shrinks twice.
                Restore(kept);
                for (const Kept& k : kept) {
                    if (k.phrase) {
                        k.phrase->size = schedule.ShrinkPoints(k.size);
                        // A script's raise shrinks with it.
                        if (k.size > 0)
                            k.phrase->scriptOffset = k.scriptOffset * k.phrase->size / k.size;
                        // Text before the first "\fs" stands in the run's own size, so the
                        // recorded size goes in, not the shrunk one.
                        const std::u16string text =
                            ShrinkFontSizeWords(k.text, schedule, std::lround(k.size * 2));
                        k.phrase->text = CEDOCString(text.data(), static_cast<int>(text.size()));
                    } else if (k.item->GetType() == CEDOCFormField::kType) {
                        ShrinkFieldWidthToPixels(*k.item);
                    }
                }
                if (leadPhrase) {
                    leadBox = kept[itemCount].box;
                    LayoutLead(context, *leadPhrase, leadBox, cjk, leadAscent, leadDescent);
                    // `stands` compares the first line with the lead's right edge as it came, so
                    // the measured box waits in `leadBox` until fitting is over.
                    static_cast<CEDOCRect&>(*leadPhrase) = kept[itemCount].box;
                }
                fits = layout();
                // The schedule is advanced before the test, so the loop also ends after the pass
                // at the smallest sizes, whether or not the text stands.
                const bool more = schedule.Next();
                if (!more || stands(fits))
                    break;
            }
            // At its smallest, a short line that may not wrap (a page number, a word) takes
            // the width it needs, its frame growing a little, rather than standing taller on
            // lines of its own; longer text wraps.
            if (!stands(fits) && allowed <= 1) {
                const CEDOCRect given = box;
                // `layout` reads `box`, so widening it for one trial is enough. If the trial
                // fails, the layout is repeated in the given box, because `laid`, the line count
                // and the context's lines still describe the wider one.
                box.right += kRoomToGrow;
                const bool grown = layout() && Width(laid) <= Width(box);
                box = given;
                if (!grown)
                    fits = layout();
            }
        }
    }

    box = laid;
    if (leadPhrase) {
        // The lead takes its measured box but keeps the right edge it came with.
        const float right = leadPhrase->right;
        static_cast<CEDOCRect&>(*leadPhrase) = leadBox;
        leadPhrase->right = right;
    }
    if (charScale && *charScale != 100) {
        for (size_t i = 0; i < itemCount; ++i) {
            CEDOCConstruct& item = *kept[i].item;
            if (item.GetType() == CEDOCFormField::kType) {
                // Fields sit in the squeezed line and narrow with its text: at 80 percent a field
                // 60 points wide becomes 48, which is 64 whole pixels.
                item.right = item.left + Width(item) * static_cast<float>(*charScale) / 100;
                AlignFieldBoxToPixels(item);
            }
        }
    }
}

} // namespace AdjustPhrase
