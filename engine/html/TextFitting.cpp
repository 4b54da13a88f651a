#include "engine/html/TextFitting.h"

#include "engine/html/HtmlLine.h"
#include "engine/html/HtmlMeasure.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_map>

namespace html {

namespace {

using Line = std::vector<CPXPhraseBase*>;

CPXPhrase* AsText(CPXPhraseBase* object)
{
    return object && object->kind == CPXPhraseBase::kText ? static_cast<CPXPhrase*>(object) : nullptr;
}

const CEDOCString& TextOf(const CPXPhraseBase* object)
{
    return static_cast<const CPXPhrase*>(object)->source->text;
}

int FieldKind(const CPXPhraseBase* object)
{
    if (object->kind != CPXPhraseBase::kFormField)
        return 0;
    const auto* field = static_cast<const CPXFormField*>(object)->source;
    return field ? field->fieldKind : 0;
}

bool IsDash(char16_t c)
{
    return c == u'-' || c == u'\u2013' || c == u'\u2014';
}

bool IsSpaceOnly(const CPXPhraseBase* object)
{
    return object->kind == CPXPhraseBase::kText && TextOf(object) == u" ";
}

// Splits every text run after each dash that is not its last character, so that a line may
// end there; the joining puts the pieces together again.
void SplitAtDashes(Owned<CPXPhraseBase>& objects)
{
    Owned<CPXPhraseBase> split;
    for (auto& object : objects) {
        CPXPhrase* phrase = AsText(object.get());
        if (!phrase) {
            split.push_back(std::move(object));
            continue;
        }
        const CEDOCString& text = phrase->source->text;
        int start = 0;
        std::vector<int> cuts;
        for (int i = 0; i + 1 < text.GetLength(); ++i)
            if (IsDash(text.GetAt(i)))
                cuts.push_back(i + 1);
        if (cuts.empty()) {
            split.push_back(std::move(object));
            continue;
        }
        cuts.push_back(text.GetLength());
        const CEDOCPhrase& model = *phrase->source;
        for (int cut : cuts) {
            auto piece = std::make_unique<CPXPhrase>();
            auto* copy = CEDOCPhrase::CopyWithoutLetters(model);
            copy->text = text.Mid(start, cut - start);
            piece->source = copy;
            piece->ownsSource = true;
            piece->fontSize = phrase->fontSize;
            piece->baselineShift = phrase->baselineShift;
            piece->SetRect(phrase->Rect());
            start = cut;
            split.push_back(std::move(piece));
        }
        // The last piece keeps the run's marks; the first its no-break opening.
        split[split.size() - cuts.size()]->tags |= phrase->tags & CPXPhraseBase::kNoBreakBefore;
        split.back()->tags |= phrase->tags & ~CPXPhraseBase::kNoBreakBefore;
        for (const BesideNumber& number : phrase->beside)
            (number.after ? *split.back() : *split[split.size() - cuts.size()]).beside.push_back(number);
    }
    objects = std::move(split);
}

// The unit's last character: that of its last text phrase, 0 before any.
char16_t LastChar(const Line& unit)
{
    for (auto it = unit.rbegin(); it != unit.rend(); ++it)
        if ((*it)->kind == CPXPhraseBase::kText) {
            const CEDOCString& text = TextOf(*it);
            return text.IsEmpty() ? 0 : text.GetAt(text.GetLength() - 1);
        }
    return 0;
}

// Takes the unit that starts at `at` in the queue into `unit`; returns the position after it.
// `endsInSpace` tells whether the unit's last character is a space.
size_t UnitAt(const std::deque<CPXPhraseBase*>& queue, size_t at, Line& unit, bool& endsInSpace)
{
    unit.clear();
    endsInSpace = false;
    char16_t last = 0;
    auto take = [&] {
        CPXPhraseBase* object = queue[at++];
        unit.push_back(object);
        if (object->kind == CPXPhraseBase::kText) {
            const CEDOCString& text = TextOf(object);
            last = text.IsEmpty() ? 0 : text.GetAt(text.GetLength() - 1);
        }
    };
    if (at >= queue.size())
        return at;
    const bool field = queue[at]->kind == CPXPhraseBase::kFormField;
    take();
    if (field && at < queue.size() && queue[at]->kind == CPXPhraseBase::kFormField)
        return at;
    while (at < queue.size()) {
        bool passedSpace = false;
        size_t i = at;
        while (i < queue.size() && IsSpaceOnly(queue[i])) {
            passedSpace = true;
            ++i;
        }
        const bool punctuation = i < queue.size() && queue[i]->kind == CPXPhraseBase::kText &&
                                 !TextOf(queue[i]).IsEmpty() && std::u16string_view(u",./:").find(TextOf(queue[i]).GetAt(0)) !=
                                                                    std::u16string_view::npos;
        if (!punctuation && last != u'(' && (passedSpace || last == u' '))
            break;
        take();
    }
    endsInSpace = last == u' ';
    return at;
}

bool TakeUnit(std::deque<CPXPhraseBase*>& queue, Line& unit)
{
    bool endsInSpace = false;
    const size_t end = UnitAt(queue, 0, unit, endsInSpace);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(end));
    return endsInSpace;
}

// No-break marks around a unit holding a dash inside, and a forced break after a closing quote
// that an opening parenthesis follows.
void MarkUnit(const Line& unit, const std::deque<CPXPhraseBase*>& queue)
{
    bool dash = false;
    for (size_t k = 0; k < unit.size() && !dash; ++k)
        if (unit[k]->kind == CPXPhraseBase::kText) {
            const CEDOCString& text = TextOf(unit[k]);
            for (int i = 0; i < text.GetLength(); ++i)
                if (IsDash(text.GetAt(i)) && !(k + 1 == unit.size() && i + 1 == text.GetLength()))
                    dash = true;
        }
    if (dash) {
        unit.front()->tags |= CPXPhraseBase::kNoBreakBefore;
        unit.back()->tags |= CPXPhraseBase::kNoBreakAfter;
    }
    if (unit.back()->kind == CPXPhraseBase::kText && LastChar(unit) == u'"') {
        // Looked at in place: copying the rest of a long text for every quote made the
        // setting quadratic.
        Line next;
        bool endsInSpace = true;
        for (size_t at = 0; at < queue.size() && endsInSpace;)
            at = UnitAt(queue, at, next, endsInSpace);
        if (!next.empty() && next.front()->kind == CPXPhraseBase::kText && !TextOf(next.front()).IsEmpty() &&
            TextOf(next.front()).GetAt(0) == u'(')
            unit.back()->tags |= CPXPhraseBase::kLineBreakAfter;
    }
}

// One text setting measures the same phrases in the same fonts over and over (every unit tried
// on a line measures the whole line): the fonts and each phrase's width are kept for it. Widths
// in 64ths of a pixel add up (a run's width is the sum of its glyphs' advances and of the kerning
// between neighbours: a phrase's width after the first holds its kerning with the phrase before
// it), except across a character split into two phrases.
struct MeasureCache {
    struct Font {
        std::shared_ptr<const platform::LogicalFont> font;
        int height = 0;
    };
    struct Key {
        const void* object;
        const void* first;
        int size;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            const size_t a = std::hash<const void*>()(k.object), b = std::hash<const void*>()(k.first);
            return a ^ (b * 0x9E3779B97F4A7C15ull) ^ (static_cast<size_t>(k.size) << 1);
        }
    };
    std::unordered_map<Key, Font, KeyHash> fonts;  // by (first phrase, -, size)
    std::unordered_map<Key, long long, KeyHash> widths; // by (phrase, its run's first phrase, size)
};


bool EndsInHighSurrogate(const CEDOCString& text)
{
    const int n = text.GetLength();
    return n > 0 && text.GetAt(n - 1) >= 0xD800 && text.GetAt(n - 1) < 0xDC00;
}

// The width of `text` in 64ths of a pixel, with the kerning between it and the last character of
// `before` (the text it follows in its run) when that is given.
long long WidthAfter(const platform::LogicalFont& font, const CEDOCString* before, const CEDOCString& text)
{
    std::u16string joined;
    size_t from = 0;
    if (before && !before->IsEmpty() && !text.IsEmpty()) {
        int last = before->GetLength() - 1;
        if (last > 0 && before->GetAt(last) >= 0xDC00 && before->GetAt(last) < 0xE000)
            --last;
        joined.assign(before->GetBuffer() + last, static_cast<size_t>(before->GetLength() - last));
        from = joined.size();
    }
    joined.append(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
    long long width64 = 0, lead64 = 0;
    font.LayoutExtent(joined, width64);
    if (from > 0)
        font.LayoutExtent(std::u16string_view(joined).substr(0, from), lead64);
    return width64 - lead64;
}

// How far a run measured by parts has been read: it ended at `end`, and its phrases before
// `summed` (all but the last) add up to `width64`. A run made longer goes on from there.
struct RunSum {
    size_t end = 0;
    size_t summed = 0;
    long long width64 = 0;
};

// The width and height of the run [i, end) in its first phrase's font, or false when the
// run must be measured joined. `from` (when given) is an earlier measure of the run's start;
// `sum` gets this one.
bool MeasureRunByParts(const std::vector<CPXPhraseBase*>& objects, size_t i, size_t end, MeasureCache& cache,
                       const RunSum* from, RunSum& sum, int& width, int& height)
{
    auto* first = static_cast<CPXPhrase*>(objects[i]);
    auto [fontAt, added] = cache.fonts.try_emplace({first, nullptr, first->fontSize});
    MeasureCache::Font& font = fontAt->second;
    if (added) {
        font.font = platform::CreateLogicalFont(CAdjustPhrase::CEDOCLOGFONT::Make(*first->source, first->fontSize).Request());
        if (font.font)
            font.height = font.font->Metrics().ascent + font.font->Metrics().descent;
    }
    width = 0;
    height = font.height;
    if (!font.font)
        return true;
    long long width64 = 0;
    size_t k = i;
    if (from && from->summed > i && from->summed < end) {
        k = from->summed;
        width64 = from->width64;
    }
    for (; k < end; ++k) {
        const CEDOCString& text = static_cast<CPXPhrase*>(objects[k])->source->text;
        if (k + 1 < end && EndsInHighSurrogate(text))
            return false;
        if (k + 1 == end)
            sum = {end, k, width64};
        auto [at, fresh] = cache.widths.try_emplace({objects[k], first, first->fontSize}, 0);
        if (fresh)
            at->second = WidthAfter(*font.font, k > i ? &static_cast<CPXPhrase*>(objects[k - 1])->source->text : nullptr, text);
        width64 += at->second;
    }
    width = LayoutPixels(width64);
    return true;
}

// Where a line's last run starts, the measure of the runs before it and how far the last run
// was read: appending to a line changes only its last run, and that only past its old end, so
// a line tried with one unit more is measured from there.
struct LineStart {
    size_t lastRun = 0;
    LineMeasure before;
    RunSum run;
};

// Measures objects[from.lastRun ..] on top of `from.before`; `last` (when given) gets the
// start of the last run.
LineMeasure MeasureLineFrom(const std::vector<CPXPhraseBase*>& objects, const LineStart& from, bool tableCell,
                            MeasureCache* cache, LineStart* last)
{
    LineMeasure m = from.before;
    for (size_t i = from.lastRun; i < objects.size();) {
        if (last)
            *last = {i, m, {}};
        CPXPhraseBase* object = objects[i];
        if (object->kind != CPXPhraseBase::kText) {
            m.width += object->Width();
            m.height = std::max(m.height, object->Height() + (tableCell && FieldKind(object) == 1 ? 1 : 0));
            ++i;
            continue;
        }
        // The phrases before the run's old end were found to share its font then.
        const RunSum* earlier = i == from.lastRun && from.run.end > i ? &from.run : nullptr;
        size_t end = earlier ? std::min(earlier->end, objects.size()) : i + 1;
        auto* first = static_cast<CPXPhrase*>(object);
        while (end < objects.size() && objects[end]->kind == CPXPhraseBase::kText &&
               static_cast<CPXPhrase*>(objects[end])->fontSize == first->fontSize &&
               SameHtmlFont(*first->source, *static_cast<CPXPhrase*>(objects[end])->source))
            ++end;
        int width = 0, height = 0;
        RunSum sum;
        size_t placed = i;  // phrases before it have their bottoms from the earlier measure
        if (cache && MeasureRunByParts(objects, i, end, *cache, earlier, sum, width, height)) {
            if (earlier && sum.summed >= earlier->summed)
                placed = earlier->end;
        } else {
            sum = {};
            std::u16string text;
            for (size_t k = i; k < end; ++k) {
                const CEDOCString& part = static_cast<CPXPhrase*>(objects[k])->source->text;
                text.append(part.GetBuffer(), static_cast<size_t>(part.GetLength()));
            }
            const TextMeasure measured =
                MeasureText(text, CAdjustPhrase::CEDOCLOGFONT::Make(*first->source, first->fontSize));
            width = measured.width;
            height = measured.ascent + measured.descent;
        }
        if (last)
            last->run = sum;
        // The face measures the width; the line is as high as the page shows its text, but no
        // more than a few pixels lower than the face: a browser centres the face's glyphs on the
        // line, and a first line much lower than them is cut by its box.
        const int faceHeight = height;
        if (const int onPage = PageTextHeight(*first->source, first->fontSize); onPage > 0)
            height = std::max(onPage, height - kFaceHeightGiven);
        m.width += width;
        for (size_t k = placed; k < end; ++k)
            objects[k]->bottom = objects[k]->top - height;
        const int shift = static_cast<CPXPhrase*>(objects[end - 1])->baselineShift;
        if (shift == 0) {
            m.height = std::max(m.height, height);
        } else {
            // A raised run reaches as high as the browser draws its face.
            m.raised = std::max(m.raised, std::max(height, faceHeight) + shift);
            m.lowered = std::max(m.lowered, -shift);
        }
        i = end;
    }
    return m;
}

LineMeasure MeasureLineWith(const std::vector<CPXPhraseBase*>& objects, bool tableCell, MeasureCache* cache)
{
    return MeasureLineFrom(objects, {}, tableCell, cache, nullptr);
}

struct Setting {
    bool fits = true;
    bool forced = false; // a unit was set on a line too narrow for it
    int firstHeight = 0;
    CPXRect needed;
    std::vector<Line> lines;
    int paddingTop = 0;
    int paddingBottom = 0;
    int total = 0;
    int widest = 0; // the widest line tried and set, the first line's indent included
    std::vector<int> widths, heights; // of each set line, as measured, less the blanks it ends in
};

// The width of the blanks a line ends in: a browser lets them hang past the line's end.
int HangingBlankWidth(const Line& line)
{
    long long width64 = 0;
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        const CPXPhrase* phrase = AsText(*it);
        if (!phrase)
            break;
        const CEDOCString& text = phrase->source->text;
        int blanks = 0;
        while (blanks < text.GetLength() && text.GetAt(text.GetLength() - 1 - blanks) == u' ')
            ++blanks;
        if (blanks > 0)
            if (const auto font = platform::CreateLogicalFont(
                    CAdjustPhrase::CEDOCLOGFONT::Make(*phrase->source, phrase->fontSize).Request())) {
                long long blank = 0;
                font->LayoutExtent(u" ", blank);
                width64 += blank * blanks;
            }
        if (blanks < text.GetLength())
            break;
    }
    return static_cast<int>(std::min<long long>(width64 / 64, 0x7FFFFFFF));
}

Setting SetTextLines(const Line& objects, const std::vector<CPXRect>* obstacles, int indent, int allowed,
                     const CPXRect& work, bool tableCell, bool marking, MeasureCache& cache)
{
    Setting s;
    for (CPXPhraseBase* object : objects)
        if (object->kind == CPXPhraseBase::kText)
            object->bottom = object->top;
    std::deque<CPXPhraseBase*> queue(objects.begin(), objects.end());
    Line line, unit;
    LineStart lineStart;  // of `line`, once measured
    int lineTop = work.top;
    int lineHeight = 0; // of the line closed last
    int lineLowered = 0; // what the line closed last lowers below its height
    bool forced = false;
    auto close = [&](int raisedWithUnit, bool haveUnit) {
        const LineMeasure m = MeasureLineFrom(line, lineStart, tableCell, &cache, nullptr);
        lineHeight = m.height;
        lineLowered = m.lowered;
        s.total += m.height;
        s.widths.push_back(std::max(m.width - HangingBlankWidth(line), 0));
        s.heights.push_back(m.height);
        if (s.lines.empty()) {
            s.firstHeight = m.height;
            // What the first line raises above its height is room the element keeps above it:
            // the browser sets the line at the element's top, and a raised mark there would
            // stand out of the box (and be cut by a page or box that clips it).
            s.paddingTop = std::max(haveUnit ? raisedWithUnit : 0, m.raised) - m.height;
        }
        s.lines.push_back(line);
        line.clear();
        lineStart = {};
    };
    // A break the writer keeps ends the line there, as the browser ends it.
    auto keptBreak = [&] {
        if (!line.empty() && (line.back()->tags & CPXPhraseBase::kLineBreakAfter) && !queue.empty()) {
            close(0, false);
            lineTop -= lineHeight;
        }
    };
    while (!queue.empty()) {
        const bool endsInSpace = TakeUnit(queue, unit);
        if (endsInSpace) {
            line.insert(line.end(), unit.begin(), unit.end());
            keptBreak();
            continue;
        }
        if (marking)
            MarkUnit(unit, queue);
        // The line is tried with the unit, which comes off again when it does not fit.
        const size_t kept = line.size();
        line.insert(line.end(), unit.begin(), unit.end());
        LineStart trialStart = lineStart;
        const LineMeasure m = MeasureLineFrom(line, lineStart, tableCell, &cache, &trialStart);
        const int left = work.left + (s.lines.empty() ? indent : 0);
        const int room = FreeLineWidth(left, work.right, lineTop, lineTop - m.height, obstacles);
        if (m.width <= room || kept == 0)
            s.widest = std::max(s.widest, left - work.left + m.width);
        if (m.width <= room) {
            lineStart = trialStart;
            keptBreak();
        } else if (kept > 0) {
            line.resize(kept);
            close(m.raised, true);
            lineTop -= m.height;
            for (auto it = unit.rbegin(); it != unit.rend(); ++it)
                queue.push_front(*it);
        } else {
            lineStart = trialStart;
            forced = true;
            keptBreak();
        }
    }
    if (!line.empty())
        close(0, false);
    s.paddingTop = std::max(s.paddingTop, 0);
    // Likewise below the last line: a lowered mark there would stand out of the element's
    // bottom, which a page's bottom may be.
    s.paddingBottom = std::max(lineLowered, 0);
    s.needed = {work.left, work.right, work.top, work.top - (s.total + s.paddingTop + s.paddingBottom)};
    bool field = false;
    for (CPXPhraseBase* object : objects)
        field = field || object->kind == CPXPhraseBase::kFormField;
    s.forced = forced;
    s.fits = !forced && static_cast<int>(s.lines.size()) <= allowed && !(s.total > work.Height() && field);
    return s;
}

} // namespace

std::vector<CPXRect> LineBoxes(const std::vector<int>& widths, const std::vector<int>& heights, const CPXRect& box,
                               int top, int indent, int alignment)
{
    std::vector<CPXRect> boxes;
    for (size_t i = 0; i < widths.size() && i < heights.size(); ++i) {
        const int left = box.left + (i == 0 ? indent : 0);
        const int width = std::min(widths[i], box.right - left);
        CPXRect line{left, left + width, top, top - heights[i]};
        if (alignment & 8) {
            // Justified: every line but the last is stretched to the box's width.
            if (i + 1 < widths.size())
                line.right = box.right;
        } else if (!(alignment & 1) && (alignment & 4)) {
            line.left = left + (box.right - left - width) / 2;
            line.right = line.left + width;
        } else if (!(alignment & 1) && (alignment & 2)) {
            line.left = box.right - width;
            line.right = box.right;
        }
        boxes.push_back(line);
        top = line.bottom;
    }
    return boxes;
}

namespace {

int RoundTimes(int value, double ratio)
{
    return static_cast<int>(std::lround(value * ratio));
}

// The smallest size a phrase set at `pdfSize` px on the page is written in: text smaller than
// that is no longer read, so a text that does not fit at it wraps or lets its box grow.
int SmallestReadableSize(int pdfSize)
{
    constexpr int kReadable = 6;
    const int share = (pdfSize * 7 + 9) / 10; // 70 %, rounded up
    return std::min(pdfSize, std::max(kReadable, share));
}

} // namespace

LineMeasure MeasureLine(const std::vector<CPXPhraseBase*>& objects, bool tableCell)
{
    return MeasureLineWith(objects, tableCell, nullptr);
}

int FreeLineWidth(int left, int right, int bandTop, int bandBottom, const std::vector<CPXRect>* obstacles)
{
    if (obstacles)
        for (const CPXRect& o : *obstacles) {
            // Only an obstacle over some of the interval counts: one that ends at its edge no longer does.
            if (o.top < bandBottom || o.bottom > bandTop || o.right <= left || o.left >= right)
                continue;
            if (o.left <= left) {
                if (o.right >= right)
                    return 0;
                return FreeLineWidth(o.right, right, bandTop, bandBottom, obstacles);
            }
            if (o.right >= right)
                return FreeLineWidth(left, o.left, bandTop, bandBottom, obstacles);
            if (o.left - left > right - o.right)
                return FreeLineWidth(left, o.left, bandTop, bandBottom, obstacles);
            return FreeLineWidth(o.right, right, bandTop, bandBottom, obstacles);
        }
    return right - left;
}

const CPXPhrase* DominantHtmlPhrase(const std::vector<std::vector<CPXPhraseBase*>>& lines)
{
    const CPXPhrase* best = nullptr;
    for (const Line& line : lines) {
        std::vector<std::pair<CHTMLFontProps, std::pair<int, const CPXPhrase*>>> counts;
        for (CPXPhraseBase* object : line) {
            const CPXPhrase* phrase = AsText(object);
            if (!phrase)
                continue;
            const CHTMLFontProps style = FontPropsOfPhrase(phrase, 0);
            auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == style; });
            if (found == counts.end()) {
                counts.push_back({style, {0, phrase}});
                found = counts.end() - 1;
            }
            found->second.first += phrase->source->text.GetLength();
        }
        const CPXPhrase* winner = nullptr;
        int most = -1;
        for (const auto& c : counts)
            if (c.second.first > most) {
                most = c.second.first;
                winner = c.second.second;
            }
        if (winner && (!best || winner->Height() < best->Height()))
            best = winner;
    }
    return best;
}

void FitTextBox(Owned<CPXPhraseBase>& owned, FitRequest& r)
{
    MeasureCache cache;
    if (owned.empty()) {
        r.rect.Clear();
        return;
    }
    // 2. Preparation.
    SplitAtDashes(owned);
    Line objects;
    for (auto& object : owned) {
        objects.push_back(object.get());
        if (FieldKind(object.get()) == CEDOCFormField::kCheckBox && object->Height() < 13)
            object->bottom = object->top - 13;
    }
    CPXPhrase* marker = r.marker && r.marker->source ? r.marker : nullptr;
    if (marker) {
        const int height = marker->Height();
        // A marker left above its line's room (the line was pushed down by the text above it)
        // comes down with it: cut off by the room, it would be lost and the flow after it with it.
        int top = std::max(r.rect.top, std::min(marker->top, r.page.top));
        if (top - height < r.page.bottom)
            top = std::min(r.rect.top, r.page.top);
        r.rect.top = top;
        marker->top = top;
        marker->bottom = top - height;
        marker->Intersect(r.page);
    }
    CPXRect work = r.rect;
    work.Intersect(r.page);
    int widened = 0; // 1 towards the right, -1 towards the left
    if (r.allowedLines == 1) {
        if ((r.alignment & 2) && !(r.alignment & (1 | 8))) {
            work.left = r.page.left;
            widened = -1;
        } else if (!(r.alignment & 4) || (r.alignment & (1 | 8))) {
            work.right = r.page.right;
            widened = 1;
        }
    }
    // 3. First setting, with marks.
    Setting s = SetTextLines(objects, r.obstacles, r.indent, r.allowedLines, work, r.tableCell, true, cache);
    // 4. Fields higher than a single line's box.
    if (s.lines.size() == 1) {
        bool cut = false;
        for (CPXPhraseBase* object : objects) {
            const int kind = FieldKind(object);
            const int limit = kind == CEDOCFormField::kTextField ? work.Height() - 1 : work.Height();
            if ((kind == CEDOCFormField::kTextField || kind == CEDOCFormField::kChoice) && object->Height() > limit) {
                object->bottom = object->top - limit;
                cut = true;
            }
        }
        if (cut)
            s = SetTextLines(objects, r.obstacles, r.indent, r.allowedLines, work, r.tableCell, false, cache);
    }
    // 5. Growth, once.
    const CPXRect given = r.rect, ungrown = work;
    int grown = 0; // 1 towards the right, -1 towards the left
    if (!s.fits && !(r.alignment & 4)) {
        int room = 0;
        const int right = r.page.right - work.right;
        const int left = work.left - r.page.left;
        if ((r.alignment & (1 | 8)) && right >= 10)
            room = right;
        else if ((r.alignment & 2) && left >= 10)
            room = -left;
        else if (r.alignment == 0 && right > 10)
            room = right;
        const int grow = std::min(std::abs(room) / 10, 5);
        if (grow > 0) {
            if (room > 0) {
                work.right += grow;
                r.rect.right += grow;
                grown = 1;
            } else {
                work.left -= grow;
                r.rect.left -= grow;
                grown = -1;
            }
            s = SetTextLines(objects, r.obstacles, r.indent, r.allowedLines, work, r.tableCell, false, cache);
            // A growth that does not make the text fit is given back: the shrinking fits it in
            // the box it had on the page.
            if (!s.fits) {
                work = ungrown;
                r.rect = given;
                grown = 0;
                s = SetTextLines(objects, r.obstacles, r.indent, r.allowedLines, work, r.tableCell, false, cache);
            }
        }
    }
    // 6. Shrinking.
    while (!s.fits) {
        const bool tooMany = static_cast<int>(s.lines.size()) > r.allowedLines;
        int tallest = 0;
        bool tallestField = false;
        auto heightOf = [&](const CPXPhraseBase* o) {
            return o->Height() + (r.tableCell && FieldKind(o) == CEDOCFormField::kTextField ? 1 : 0);
        };
        for (CPXPhraseBase* object : objects)
            if (heightOf(object) > tallest) {
                tallest = heightOf(object);
                tallestField = object->kind == CPXPhraseBase::kFormField;
            }
        bool fieldCanNarrow = false;
        if (tooMany)
            for (CPXPhraseBase* object : objects)
                if (object->kind == CPXPhraseBase::kFormField)
                    fieldCanNarrow = fieldCanNarrow ||
                                     object->Width() > (FieldKind(object) == CEDOCFormField::kCheckBox ? 13 : 3);
        const int neededHeight = std::max(s.needed.Height(), 1);
        double ratio = static_cast<double>(work.Height()) / neededHeight;
        if (tooMany)
            ratio *= static_cast<double>(s.lines.size()) / std::max(r.allowedLines, 1);
        ratio = std::min(ratio, 1.0);
        bool changed = false;
        for (CPXPhraseBase* object : objects) {
            const bool isTallest = heightOf(object) == tallest;
            if (object->kind != CPXPhraseBase::kText) {
                if (!isTallest && !tooMany)
                    continue;
                const int minimum = FieldKind(object) == CEDOCFormField::kCheckBox ? 13 : 3;
                int height = RoundTimes(object->Height(), ratio);
                if (isTallest && ratio < 1 && height == object->Height())
                    --height;
                height = std::min(std::max(height, minimum), r.page.Height());
                if (height != object->Height()) {
                    object->bottom = object->top - height;
                    changed = true;
                }
                if (tooMany && object->Width() - 1 >= minimum) {
                    --object->right;
                    changed = true;
                }
                continue;
            }
            auto* phrase = static_cast<CPXPhrase*>(object);
            if (tallestField && !(tooMany && !fieldCanNarrow) && !isTallest)
                continue;
            int size = RoundTimes(phrase->fontSize, ratio);
            if (size == phrase->fontSize && (object->Height() == tallest || tooMany))
                --size;
            size = std::max({size, 1, phrase->fontSize - 1, SmallestReadableSize(PhrasePixelSize(*phrase->source))});
            size = std::min(size, phrase->fontSize);
            if (size != phrase->fontSize) {
                phrase->fontSize = size;
                changed = true;
            }
        }
        if (marker && (!tallestField || marker->Height() == tallest)) {
            int size = RoundTimes(marker->fontSize, ratio);
            if (size == marker->fontSize && marker->Height() == tallest)
                --size;
            size = std::min(marker->fontSize, std::max({size, 1, SmallestReadableSize(PhrasePixelSize(*marker->source))}));
            if (size != marker->fontSize) {
                marker->fontSize = size;
                changed = true;
            }
        }
        if (!changed)
            break;
        s = SetTextLines(objects, r.obstacles, r.indent, r.allowedLines, work, r.tableCell, false, cache);
    }
    // 7. The marker shrinks until it fits its own box.
    if (marker) {
        const Line alone{marker};
        Setting m;
        for (;;) {
            m = SetTextLines(alone, nullptr, 0, 1, marker->Rect(), r.tableCell, false, cache);
            if (m.fits || marker->fontSize <= SmallestReadableSize(PhrasePixelSize(*marker->source)))
                break;
            --marker->fontSize;
        }
        marker->SetRect(m.needed);
        const CEDOCString& text = marker->source->text;
        bool blank = true;
        for (int i = 0; i < text.GetLength(); ++i)
            blank = blank && text.GetAt(i) == u' ';
        if (!blank && m.total > s.firstHeight)
            s.needed.bottom -= m.total - s.firstHeight;
    }
    const int lines = static_cast<int>(s.lines.size());
    std::vector<int> heights = s.heights;
    // 8. Spreading the lines over the height they had.
    if (lines > 1) {
        const int expected = work.top - lines * work.Height() / std::max(r.allowedLines, 1);
        if (expected < s.needed.bottom) {
            const int d = s.needed.bottom - expected;
            int share = (d + d / 2) / lines;
            if (s.needed.bottom - lines * share < work.bottom - 5 && s.needed.bottom - lines * share < r.page.bottom)
                --share;
            // A share lowered to nothing moves nothing.
            if (share > 0) {
                for (CPXPhraseBase* object : objects)
                    object->bottom -= share;
                for (int& height : heights)
                    height += share;
                s.needed.bottom -= lines * share;
            }
        }
    }
    // 9. The working bottom and the needed box.
    work.bottom = std::max({work.bottom - 5, s.needed.bottom, r.page.bottom});
    if (work.bottom > s.needed.bottom) {
        // Not above the element's own top: the text shows no higher than it does on the page.
        const int up = std::min({work.bottom - s.needed.bottom, 5, r.page.top - s.needed.top,
                                 std::max(given.top - s.needed.top, 0)});
        if (up > 0) {
            s.needed.top += up;
            s.needed.bottom += up;
        }
    }
    // 10. Equal line heights when the text still does not fit, unless its sizes can go no
    // lower: lines cut below their text would be printed over each other, so the box grows.
    // Nor is a line made lower than its text was set: a box too low for its lines grows.
    if (lines > 0 && s.needed.Height() > work.Height() && s.fits) {
        const int f = std::max(work.Height(), 0) / lines;
        int total = 0;
        for (int i = 0; i < lines; ++i) {
            const int least = s.heights[static_cast<size_t>(i)];
            const int height = std::min(heights[static_cast<size_t>(i)], std::max(f, least));
            for (CPXPhraseBase* object : s.lines[static_cast<size_t>(i)])
                if (object->Height() > height)
                    object->bottom = object->top - height;
            if (i == 0 && marker && marker->Height() > height)
                marker->bottom = marker->top - height;
            heights[static_cast<size_t>(i)] = height;
            total += height;
        }
        s.needed.bottom = s.needed.top - total - s.paddingTop - s.paddingBottom;
    }
    // 11. Paddings give way.
    while (s.needed.Height() > work.Height() && (s.paddingTop > 0 || s.paddingBottom > 0)) {
        if (s.paddingTop > 0) {
            --s.paddingTop;
            ++s.needed.bottom;
        }
        if (s.needed.Height() > work.Height() && s.paddingBottom > 0) {
            --s.paddingBottom;
            ++s.needed.bottom;
        }
    }
    // A word wider than its line is left to break where the browser must: no run is held whole.
    if (s.forced)
        for (CPXPhraseBase* object : objects)
            object->tags &= ~(CPXPhraseBase::kNoBreakBefore | CPXPhraseBase::kNoBreakAfter);
    r.paddingTop = s.paddingTop;
    r.paddingBottom = s.paddingBottom;
    // 12. The element's box. The growth keeps only what the set lines use of it.
    r.rect.top = s.needed.top;
    r.rect.bottom = s.needed.bottom;
    if (grown == 1)
        r.rect.right = std::max(given.right, std::min(r.rect.right, work.left + s.widest));
    else if (grown == -1)
        r.rect.left = std::min(given.left, std::max(r.rect.left, work.right - s.widest));
    if (r.rect.Width() < work.Width()) {
        if (widened == 1)
            r.rect.right = r.rect.left + work.Width();
        else if (widened == -1 || r.rotated)
            r.rect.left = r.rect.right - work.Width();
    }
    if (r.slot) {
        const std::vector<CPXRect> boxes =
            LineBoxes(s.widths, heights, r.rect, s.needed.top - s.paddingTop, r.indent, r.alignment);
        r.slot->fittedLines.clear();
        r.slot->overflows = s.forced;
        for (size_t i = 0; i < boxes.size(); ++i) {
            FittedLine& line = r.slot->fittedLines.emplace_back();
            line.rect = boxes[i];
            for (CPXPhraseBase* object : s.lines[i])
                if (const CPXPhrase* phrase = AsText(object))
                    line.text.append(phrase->source->text.GetBuffer(), static_cast<size_t>(phrase->source->text.GetLength()));
        }
    }
    // A cell is written without wrapping only when it holds one line; a cell of several lines
    // ends each at the place the fitting chose, so that its rows read as they were measured.
    // So does a text box, whose height is fixed: a browser breaking its lines at other places
    // (inside code, where it finds breaks the fitting does not) would run it past its box.
    // A line ending inside a word (after a dash) is left to the browser, whose break there
    // keeps the word whole.
    if ((r.tableCell || r.keepLineEnds) && lines > 1)
        for (int i = 0; i + 1 < lines; ++i) {
            const Line& line = s.lines[static_cast<size_t>(i)];
            if (line.empty())
                continue;
            const CPXPhrase* phrase = AsText(line.back());
            const CEDOCString* text = phrase ? &phrase->source->text : nullptr;
            if (!text || (!text->IsEmpty() && text->GetAt(text->GetLength() - 1) == u' '))
                line.back()->tags |= CPXPhraseBase::kLineBreakAfter;
        }
    // 13. The dominant phrase.
    if (r.slot)
        if (const CPXPhrase* dominant = DominantHtmlPhrase(s.lines)) {
            auto copy = std::make_unique<CPXPhrase>();
            copy->source = CEDOCPhrase::CopyWithoutLetters(*dominant->source);
            copy->ownsSource = true;
            copy->fontSize = dominant->fontSize;
            copy->baselineShift = dominant->baselineShift;
            copy->SetRect(dominant->Rect());
            r.slot->defaultPhrase = std::move(copy);
        }
}

} // namespace html
