/*
 * Turns the lines of one paragraph, table cell or list item into RTF runs, then fits those runs to
 * the group's box. BuildParagraphText drives it: page objects become runs line by line, and these
 * are put in reading order, escaped, checked against their fonts, given their bookmarks and joined
 * into one sequence. The result goes to FitTextGroups, which measures it piece by piece between
 * tabs and writes box, line count and spacing back through pointers. The order matters, since
 * ordering needs plain characters and bookmark markup must come after escaping. The font and
 * colour tables and the page's font list belong to the caller and grow as groups are built.
 */
#include "engine/rtf/runs/ParagraphText.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/page/annot/PageLinks.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/fitting/LineFitting.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PhraseKinds.h"
#include "engine/rtf/measure/FontNames.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/RunText.h"
#include "engine/rtf/runs/TextRunBuilder.h"
#include "engine/rtf/words/Dehyphenation.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cmath>

namespace {

// Empty text counts as blank too, so a run with no characters is dropped like one of spaces. Only
// the plain space counts: a tab or a no-break space makes the text non-blank.
bool AllBlank(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' '; });
}

// Rounds to whole degrees so that angles can be compared exactly. The fold comes after the
// rounding: 359.7 becomes 360 and then 0, the same as upright text.
int NormalAngle(float angle)
{
    int degrees = static_cast<int>(angle + 0.5f);
    if (degrees >= 360)
        degrees -= 360;
    return degrees;
}

// The upright one-blank phrases of the page level with the group.
std::vector<CEDOCRect> DrawnBlanks(const CEDOCObList& phrases, const CEDOCRect& box)
{
    // Only the vertical overlap with the box is tested, so blanks left or right of the group on
    // the same level are returned as well. Page coordinates grow upwards: top is the larger value.
    std::vector<CEDOCRect> blanks;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const auto* phrase = dynamic_cast<const CEDOCPhrase*>(phrases.GetNextValue(p));
        if (phrase && phrase->font && phrase->text.GetLength() == 1 && phrase->text.GetAt(0) == u' ' &&
            !(phrase->flags & CEDOCPhrase::kVerticalWriting) && NormalAngle(phrase->angle) == 0 &&
            phrase->bottom < box.top && phrase->top > box.bottom)
            blanks.push_back(*phrase);
    }
    return blanks;
}

// Boxes of text at `angle` into the upright frame, and back.
void TurnUpright(CEDOCRect& box, int angle, float width, float height)
{
    // The copy is needed because each side is computed from a side that may already have been
    // overwritten. At 90 degrees with a page width of 612, a box with left 100, right 112, bottom
    // 200 and top 300 becomes left 200, right 300, top 512, bottom 500. Angles other than 90, 180
    // and 270 leave the box as it is.
    const CEDOCRect b = box;
    if (angle % 180 == 90) {
        if (angle % 360 == 90) {
            box.left = b.bottom;
            box.right = b.top;
            box.top = width - b.left;
            box.bottom = width - b.right;
        } else {
            box.left = b.bottom;
            box.right = b.top;
            box.bottom = b.left;
            box.top = b.right;
        }
    } else if (angle == 180) {
        box.left = width - b.right;
        box.right = width - b.left;
        box.bottom = height - b.top;
        box.top = height - b.bottom;
    }
}

// The exact inverse of TurnUpright for the same angle and page size. The 270 degree case swaps the
// axes and the 180 degree case mirrors both, and each of these undoes itself; only 90 degrees
// needs its own formulas.
void TurnBack(CEDOCRect& box, int angle, float width, float height)
{
    const CEDOCRect b = box;
    if (angle % 180 == 90) {
        if (angle % 360 == 90) {
            box.left = width - b.top;
            box.right = width - b.bottom;
            box.bottom = b.left;
            box.top = b.right;
        } else {
            box.left = b.bottom;
            box.right = b.top;
            box.bottom = b.left;
            box.top = b.right;
        }
    } else if (angle == 180) {
        TurnUpright(box, angle, width, height);
    }
}

// The glyph check of one phrase: a text its own face shows less of than the face chosen for
// its characters is written in that face. No character is dropped for want of a face.
void CheckCoverage(ParagraphRequest& request, RtfRun& run, bool fallback)
{
    CEDOCPhrase& phrase = *run.phrase;
    // Blank text is skipped, as it shows no glyph that would call for another face. Without a page
    // font list there is no owner for a font copy, so the phrase then keeps its face.
    if (fallback && request.pageFonts && phrase.font && !AllBlank(TextView(phrase))) {
        const std::string face = request.coveringFace(phrase);
        if (!face.empty()) {
            // The font is copied and not renamed in place, since other phrases may point to the
            // same object. The copy passes to the page's font list below, which keeps it alive for
            // as long as the phrase refers to it.
            auto copy = std::make_unique<CEDOCFont>(*phrase.font);
            copy->faceName = CEDOCString(platform::Utf8ToUtf16(face).c_str());
            copy->charsetRow = 1;
            phrase.font = copy.get();
            CEDOCFontExt ext;
            ext.CopyFrom(*copy);
            FindOrAddFont(*request.fonts, ext);
            request.pageFonts->AddTail(copy.release());
        }
    }
    // Runs after any change of face, so the characters are judged by the font the run is finally
    // written in. The function must be set by now; BuildParagraphText fills in a default before
    // the first call.
    request.coverage(phrase);
}

// Drops blank text runs and hands their bookmarks to a neighbour, then writes the bookmarks into
// the run text as RTF groups. The text must already be escaped, or the braces and backslashes
// added here would be escaped with it.
void DeleteAndMoveBookmarks(std::vector<RunLine>& lines)
{
    RtfRun* previousKept = nullptr;
    for (size_t l = 0; l < lines.size(); ++l) {
        RunLine& line = lines[l];
        for (size_t i = 0; i < line.size();) {
            RtfRun& run = line[i];
            if (!run.IsTextWithFont() || !AllBlank(TextView(*run.phrase))) {
                if (run.IsTextWithFont())
                    previousKept = &run;
                ++i;
                continue;
            }
            if (!run.bookmarks.empty()) {
                // The last text run before the blank one is preferred. When there is none, the
                // search goes forward through the rest of this line and the lines after it for the
                // first text that isn't blank.
                RtfRun* to = previousKept;
                if (!to)
                    for (size_t m = l; m < lines.size() && !to; ++m)
                        for (size_t k = (m == l ? i + 1 : 0); k < lines[m].size() && !to; ++k)
                            if (lines[m][k].IsTextWithFont() && !AllBlank(TextView(*lines[m][k].phrase)))
                                to = &lines[m][k];
                // With no text to take them, the bookmarks would be lost with the run, so the
                // blank run stays.
                if (!to) {
                    ++i;
                    continue;
                }
                to->bookmarks.insert(to->bookmarks.end(), run.bookmarks.begin(), run.bookmarks.end());
            }
            // The index isn't advanced after an erase, because the next run has moved into this
            // place.
            line.erase(line.begin() + static_cast<std::ptrdiff_t>(i));
            // The nearest font run before position i is looked up again, first in this line and
            // then backwards through the earlier lines. A blank run kept for its bookmarks
            // qualifies here and can take those of later blanks.
            previousKept = nullptr;
            for (size_t k = 0; k < i; ++k)
                if (line[k].IsTextWithFont())
                    previousKept = &line[k];
            if (!previousKept)
                for (size_t m = l; m-- > 0 && !previousKept;)
                    for (RtfRun& r : lines[m])
                        if (r.IsTextWithFont())
                            previousKept = &r;
        }
    }
    for (RunLine& line : lines)
        for (RtfRun& run : line) {
            if (!run.IsTextWithFont() || run.bookmarks.empty())
                continue;
            // The first bookmark spans the text; the others, which would nest around it from the
            // same start, stand as empty ones just before it. Readers keep one bookmark of a
            // nest that starts at one place, so every bookmark keeps its own position there.
            const std::u16string first = BookmarkName(run.bookmarks.front());
            // With bookmarks A, B and C the text ends up as the empty pair C, the empty pair B,
            // then A's start, the text and A's end, since each further pair is put in front of
            // what is there.
            std::u16string text = u"{\\*\\bkmkstart " + first + u"}" + run.Text() + u"{\\*\\bkmkend " + first + u"}";
            for (size_t b = 1; b < run.bookmarks.size(); ++b) {
                const std::u16string name = BookmarkName(run.bookmarks[b]);
                text = u"{\\*\\bkmkstart " + name + u"}{\\*\\bkmkend " + name + u"}" + text;
            }
            run.SetText(text);
            // Cleared because they now stand in the text; a second pass over the run would
            // otherwise write them again.
            run.bookmarks.clear();
        }
}

} // namespace

// The indexes returned are not used: the calls are made for their effect on the tables. Runs
// without a font, such as tabs, add nothing.
void RegisterRunFormats(const RunLine& runs, CEDOCObList& fonts, CEDOCObList& colours)
{
    for (const RtfRun& run : runs) {
        if (!run.IsTextWithFont())
            continue;
        FindOrAddFont(fonts, CEDOCFontExt(*run.phrase));
        ColourIndexInTable(colours, run.phrase->textColor, false);
        ColourIndexInTable(colours, run.phrase->backgroundColor, false);
    }
}

namespace {

// Swaps horizontal and vertical extents. Applied twice it restores the box, which is how
// FitTextGroups goes into the frame of quarter-turned text and comes back.
void ExchangeAxes(CEDOCRect& box)
{
    const CEDOCRect b = box;
    box.left = b.bottom;
    box.right = b.top;
    box.bottom = b.left;
    box.top = b.right;
}

// The first box is copied whole, because uniting it with a default box would pull in coordinates
// that belong to no text.
void Unite(CEDOCRect& box, const CEDOCRect& other, bool& any)
{
    if (!any) {
        box = other;
        any = true;
        return;
    }
    box.left = std::min(box.left, other.left);
    box.right = std::max(box.right, other.right);
    box.top = std::max(box.top, other.top);
    box.bottom = std::min(box.bottom, other.bottom);
}

} // namespace

// Fits the runs as pieces separated by tabs and replaces the group's box with the union of the
// fitted pieces. The line count is both input and output: it comes in as the number of lines
// allowed and leaves as the largest number a piece took.
void FitTextGroups(FitGroup& group)
{
    RunLine& runs = *group.runs;
    const bool enabled = group.settings && (group.settings->flags & kConvLineFit);
    AdjustPhrase::MeasureContext own;
    AdjustPhrase::MeasureContext* context = group.context;
    // A caller that fits many groups can pass one open context; without it a context is opened for
    // this call alone.
    if (!context) {
        own.Open(group.fonts, group.settings);
        context = &own;
    }
    CEDOCPhrase* lead = group.lead && group.lead->IsTextWithFont() ? group.lead->phrase.get() : nullptr;
    CEDOCRect& box = *group.groupBox;
    if (runs.empty()) {
        if (lead) {
            // A marker without text is fitted in a copy of its own box, so the group's box stays
            // as it was.
            CEDOCRect own = *lead;
            own.left = std::round(own.left);
            own.right = std::round(own.right);
            CEDOCObList none(10);
            AdjustPhrase::FitPhrases(*context, none, own, enabled, group.obstacles, 0, lead, group.lineCount,
                                     group.lineSpacing, group.hasCjkText, group.verticalRoom, nullptr, group.settings);
        }
        return;
    }
    // Quarter-turned text is fitted in its upright frame.
    int angle = 0;
    for (const RtfRun& run : runs)
        if (run.IsTextWithFont()) {
            // The first text run decides for the whole group; the angles of later runs aren't
            // looked at.
            angle = static_cast<int>(run.phrase->angle + 0.5f);
            break;
        }
    const bool exchanged = angle % 180 == 90;
    if (exchanged) {
        ExchangeAxes(box);
        for (RtfRun& run : runs)
            ExchangeAxes(run.Box());
    }
    box.left = std::round(box.left);
    CEDOCRect fitted;
    bool any = false;
    size_t start = 0;
    bool first = true;
    // Every piece may take the group's lines: a short label before a tab must not leave the
    // text after it one line.
    const int allowed = group.lineCount ? *group.lineCount : 0;
    int taken = 0;
    // Runs a, tab, b give the pieces a (0 to 1) and b (2 to 3); start then becomes 4 and the loop
    // ends. Two tabs in a row make an empty piece, which is skipped.
    while (start <= runs.size()) {
        size_t end = start;
        while (end < runs.size() && !runs[end].IsTab())
            ++end;
        if (end > start) {
            CEDOCObList items(10);
            float top = runs[start].Box().top, bottom = runs[start].Box().bottom;
            for (size_t i = start; i < end; ++i) {
                // The list only borrows the phrases, which stay owned by their runs, so what the
                // fitting changes in a phrase is changed in the run.
                items.AddTail(runs[i].phrase ? static_cast<CEDOCConstruct*>(runs[i].phrase.get()) : runs[i].item);
                top = std::max(top, runs[i].Box().top);
                bottom = std::min(bottom, runs[i].Box().bottom);
            }
            CEDOCRect piece;
            piece.left = first ? box.left : runs[start].Box().left;
            piece.right = box.right;
            if (end + 1 < runs.size()) {
                // The text after the tab is written at a tab stop a point left of where it
                // stands: a piece reaching past that stop sends it on to the reader's next stop,
                // most often the next line.
                const CEDOCRect& next = runs[end + 1].Box();
                // With a label starting at 72 and the text after the tab at 144, the label may
                // reach 143. If that text starts at or left of the limit, no such width is left
                // and the piece runs to that text's right edge. After the last tab the group's
                // right edge holds.
                piece.right = next.left - 1 > piece.left ? next.left - 1 : next.right;
            }
            piece.top = box.top;
            // Each piece hangs from the top of the group's box and is as high as its own runs,
            // however low they stood on the page.
            piece.bottom = box.top - (top - bottom);
            // The call may overwrite the count, so it is reset for each piece. With 3 lines
            // allowed, a label that takes 1 still leaves 3 for the text after it, and the largest
            // count is kept.
            if (group.lineCount)
                *group.lineCount = allowed;
            // Indent and list marker stand before the first text only, so later pieces get 0 and
            // null.
            AdjustPhrase::FitPhrases(*context, items, piece, enabled, group.obstacles,
                                     first ? group.firstLineIndent : 0, first ? lead : nullptr, group.lineCount,
                                     group.lineSpacing, group.hasCjkText, group.verticalRoom, group.fieldPercentage,
                                     group.settings);
            Unite(fitted, piece, any);
            if (group.lineCount)
                taken = std::max(taken, *group.lineCount);
            first = false;
        }
        start = end + 1;
    }
    if (group.lineCount && any)
        *group.lineCount = taken;
    // A group holding nothing but tabs was never fitted and keeps its box and line count.
    if (any)
        box = fitted;
    if (exchanged) {
        ExchangeAxes(box);
        for (RtfRun& run : runs)
            ExchangeAxes(run.Box());
    }
}

// Builds one group from start to end and returns true on every path. The request is changed on the
// way: missing functions and the page font list are filled in and stay set, and the default
// functions hold a pointer to the measuring context, so the request must not be used after that
// context is gone.
bool BuildParagraphText(ParagraphRequest& request, ParagraphText& result)
{
    const ConversionSettings& settings = *request.settings;
    if (!request.coverage && request.context)
        request.coverage = [context = request.context](CEDOCPhrase& phrase) { context->BlankUncoveredCharacters(phrase); };
    if (!request.coverage)
        request.coverage = [](CEDOCPhrase&) {};
    if (!request.coveringFace && request.context)
        request.coveringFace = [context = request.context](const CEDOCPhrase& phrase) {
            return context->CoveringFace(phrase);
        };
    // An empty name means that no other face is needed, so with this default every phrase keeps
    // its own font.
    if (!request.coveringFace)
        request.coveringFace = [](const CEDOCPhrase&) { return std::string(); };
    result.groupBox = request.groupBox;
    result.rightToLeft = request.rightToLeft;
    // Font copies need an owner that outlives the runs; without one none are made.
    if (!request.pageFonts && request.page)
        request.pageFonts = &request.page->fonts;

    // Done on the page's own objects before the runs are made from them, so that the runs can
    // carry the links.
    if ((settings.flags & kConvLinks) && request.page)
        for (const BHybridLine* line : request.lines)
            AssignHyperlinksToPhrases(request.page->hyperlinks, const_cast<CEDOCObList&>(line->objects), 0);

    std::vector<RunLine> lines;
    for (const BHybridLine* line : request.lines) {
        RunLine runs;
        CEDOCObList objects(10);
        line->ListObjects(objects);
        // Leaders the analyser took out of the line stand again where they were drawn.
        for (ListPosition p = line->leaders.GetHeadPosition(); p;)
            objects.AddTail(line->leaders.GetNextValue(p));
        for (ListPosition p = objects.GetHeadPosition(); p;)
            if (auto* object = dynamic_cast<CEDOCConstruct*>(objects.GetNextValue(p)))
                runs.push_back(RtfRun::From(*object));
        // Leaders were appended at the end, so they are sorted into place by their left edge.
        // Lines without leaders keep the order the line itself gave.
        if (!line->leaders.IsEmpty())
            std::stable_sort(runs.begin(), runs.end(),
                             [](const RtfRun& a, const RtfRun& b) { return a.Box().left < b.Box().left; });
        lines.push_back(std::move(runs));
    }
    // Bookmarks go to the run copied from the object they are anchored at.
    for (const auto& [object, title] : request.bookmarks) {
        // Counts constructs only, because only those were made into runs above. This has to happen
        // before right-to-left ordering, which can split and move runs. A bookmark whose object is
        // in none of the lines is dropped.
        size_t index = 0;
        bool placed = false;
        for (size_t l = 0; l < request.lines.size() && !placed; ++l) {
            CEDOCObList objects(10);
            request.lines[l]->ListObjects(objects);
            index = 0;
            for (ListPosition p = objects.GetHeadPosition(); p && !placed;) {
                const CEDOCObject* at = objects.GetNextValue(p);
                if (!dynamic_cast<const CEDOCConstruct*>(at))
                    continue;
                if (at == object && index < lines[l].size()) {
                    lines[l][index].bookmarks.push_back(title);
                    placed = true;
                }
                ++index;
            }
        }
    }

    // The marker is a copy, so ordering, escaping and a change of face leave the caller's phrase
    // untouched.
    RtfRun lead;
    if (request.leadPhrase)
        lead.phrase.reset(new CEDOCPhrase(*request.leadPhrase));

    // Where right-to-left words of a left-to-right line were turned round to be read.
    std::vector<CEDOCRect> readBackwards;
    if (request.rightToLeft) {
        for (RunLine& line : lines) {
            SplitRunsByClass(line);
            OrderBidiRuns(line);
        }
        if (lead.phrase) {
            lead.direction = kDirectionRightToLeft;
            OrderLeadPhraseRtl(*lead.phrase);
        }
    } else {
        for (RunLine& line : lines) {
            const auto extents =
                OrderRightToLeftStretches(line, [](RtfRun& run) { return run.IsText() ? run.phrase.get() : nullptr; });
            readBackwards.insert(readBackwards.end(), extents.begin(), extents.end());
        }
    }

    // Escaping comes after the ordering: an escaped character can be several characters of markup,
    // and turning these round would destroy it.
    for (RunLine& line : lines)
        for (RtfRun& run : line)
            if (run.IsText())
                run.SetText(EscapeRtfText(TextView(*run.phrase)));
    if (lead.phrase)
        lead.SetText(EscapeRtfText(TextView(*lead.phrase)));

    if (lead.phrase && !lead.bookmarks.empty())
        for (RunLine& line : lines)
            for (RtfRun& run : line)
                if (run.IsTextWithFont() && !lead.bookmarks.empty()) {
                    run.bookmarks.insert(run.bookmarks.end(), lead.bookmarks.begin(), lead.bookmarks.end());
                    lead.bookmarks.clear();
                }

    for (RunLine& line : lines)
        for (RtfRun& run : line) {
            if (!run.IsTextWithFont())
                continue;
            run.phrase->angle = static_cast<float>(NormalAngle(run.phrase->angle));
            // The face may change here, so the CJK count below goes by the font finally chosen. It
            // is also taken before bookmark markup is added to the runs.
            CheckCoverage(request, run, true);
            if (IsCJKFontName(run.phrase->font->faceName))
                result.cjkCount += run.phrase->text.GetLength();
        }
    DeleteAndMoveBookmarks(lines);
    // The marker keeps its own face: only the coverage function is applied, without looking for
    // another font.
    if (lead.IsTextWithFont())
        CheckCoverage(request, lead, false);

    // One angle for the group, or none when its phrases disagree.
    int angle = -1;
    for (const RunLine& line : lines)
        for (const RtfRun& run : line)
            if (run.IsTextWithFont()) {
                const int own = NormalAngle(run.phrase->angle);
                // Once two angles differ the result is 0 and stays 0: after 90 and 180, a further
                // 90 doesn't bring it back. A group without text ends at 0 as well.
                angle = angle < 0 ? own : (angle == own ? angle : 0);
            }
    angle = std::max(angle, 0);
    // The page size is used only to turn boxes at 90 and 180 degrees; the fixed numbers serve
    // requests without a page.
    const float pageWidth = request.page ? request.page->pageRect.right - request.page->pageRect.left : 612;
    const float pageHeight = request.page ? request.page->pageRect.top - request.page->pageRect.bottom : 792;
    const bool turned = angle % 180 == 90 || angle == 180;
    if (turned)
        for (RunLine& line : lines) {
            for (RtfRun& run : line)
                if (run.IsText())
                    TurnUpright(run.Box(), angle, pageWidth, pageHeight);
            // Upside-down text reverses its order across the page. With a width of 612, boxes at
            // 100 to 150 and 200 to 250 become 462 to 512 and 362 to 412, so the second must now
            // come first.
            if (angle == 180)
                std::stable_sort(line.begin(), line.end(),
                                 [](const RtfRun& a, const RtfRun& b) { return a.Box().left < b.Box().left; });
        }

    // The left edge comes from the lines after the first. With the first line at 90 and the others
    // at 72 and 74, the box starts at 72 and the indent is 18; a first line at 54 would give -18,
    // a hanging indent. A single line can't show an indent, so its box is left alone.
    if (request.wantFirstLineIndent && lines.size() >= 2) {
        float leftmost = 0;
        bool any = false;
        for (size_t l = 1; l < lines.size(); ++l)
            if (!lines[l].empty()) {
                leftmost = any ? std::min(leftmost, lines[l].front().Box().left) : lines[l].front().Box().left;
                any = true;
            }
        if (any && !lines.front().empty()) {
            result.groupBox.left = leftmost;
            result.firstLineIndent = lines.front().front().Box().left - leftmost;
        }
    }

    RunTables tables{request.fonts, request.colours, request.pageFonts};
    TextRunBuilder builder(settings.flags, tables, request.dictionary ? *request.dictionary : DehyphenationLookup{});
    // Runs of a right-to-left line have been mirrored away from where the page drew its blanks.
    if (request.page && angle == 0 && !request.rightToLeft) {
        std::vector<CEDOCRect> blanks = DrawnBlanks(request.page->phrases, result.groupBox);
        // The blanks between words turned round turn with them.
        for (CEDOCRect& blank : blanks)
            for (const CEDOCRect& extent : readBackwards)
                if (blank.left >= extent.left && blank.right <= extent.right && blank.bottom < extent.top &&
                    blank.top > extent.bottom) {
                    // Mirrors the blank about the middle of the stretch: in a stretch from 100 to
                    // 200, a blank from 120 to 124 moves to 176 to 180. Left and right change
                    // places so that left stays the smaller.
                    const float axis = extent.left + extent.right;
                    blank = CEDOCRect(axis - blank.right, blank.top, axis - blank.left, blank.bottom);
                    break;
                }
        builder.SetDrawnBlanks(std::move(blanks));
    }
    const bool singleSpace = request.joinAll && (request.segmentFlags & 9);
    const int paragraphDirection = request.rightToLeft ? kDirectionRightToLeft : kDirectionNone;
    std::vector<RunLine> joined;
    // Joining has two stages: phrases within each line first, then the lines with one another. The
    // builder's line count is read only after the second.
    for (RunLine& line : lines) {
        RunLine out;
        builder.JoinPhrasesOfLine(line, out, request.joinAll, request.tableOfContents, singleSpace, paragraphDirection);
        joined.push_back(std::move(out));
    }
    builder.JoinLines(joined, result.runs);
    result.lineCount = builder.lineCount;

    if (turned)
        for (RtfRun& run : result.runs)
            if (run.IsText()) {
                TurnBack(run.Box(), angle, pageWidth, pageHeight);
                // Joined runs get the group's angle along with their page position, as
                // FitTextGroups reads the angle from the runs to find its frame.
                run.phrase->angle = static_cast<float>(angle);
            }
    RegisterRunFormats(result.runs, *request.fonts, *request.colours);
    if (lead.IsTextWithFont()) {
        FindOrAddFont(*request.fonts, CEDOCFontExt(*lead.phrase));
        ColourIndexInTable(*request.colours, lead.phrase->textColor, false);
        ColourIndexInTable(*request.colours, lead.phrase->backgroundColor, false);
    }
    // Joining can leave blank runs again. If this empties the group, FitTextGroups fits the marker
    // alone.
    std::erase_if(result.runs, [](const RtfRun& run) { return run.IsTextWithFont() && AllBlank(TextView(*run.phrase)); });

    const bool hasTab = std::any_of(result.runs.begin(), result.runs.end(), [](const RtfRun& r) { return r.IsTab(); });
    // A negative override leaves that side as measured. Groups with tabs keep their measured box,
    // from which the pieces between the tabs are laid out.
    if (!hasTab && !request.joinAll && angle == 0) {
        if (request.leftOverride >= 0)
            result.groupBox.left = request.leftOverride;
        if (request.rightOverride >= 0)
            result.groupBox.right = request.rightOverride;
    }

    // Only the first text run is compared with the marker: if its face differs, the marker changes
    // to Arial through a font copy owned by the page's list.
    if (request.pageFonts && lead.IsTextWithFont() && lead.phrase->font->faceName == u"Arial Unicode MS")
        for (const RtfRun& run : result.runs)
            if (run.IsTextWithFont()) {
                if (run.phrase->font->faceName != u"Arial Unicode MS") {
                    auto* arial = new CEDOCFont(*lead.phrase->font);
                    arial->faceName = CEDOCString(u"Arial");
                    lead.phrase->font = arial;
                    CEDOCFontExt ext;
                    ext.CopyFrom(*arial);
                    FindOrAddFont(*request.fonts, ext);
                    request.pageFonts->AddTail(arial);
                }
                break;
            }
    // Moved before the fitting, which works through pointers into the result; the local marker
    // must not be used from here on.
    result.lead = std::move(lead);

    FitGroup fit;
    fit.settings = request.settings;
    fit.fonts = request.fonts;
    fit.runs = &result.runs;
    fit.lead = result.lead.phrase ? &result.lead : nullptr;
    fit.groupBox = &result.groupBox;
    fit.obstacles = request.obstacles;
    fit.firstLineIndent = result.firstLineIndent;
    fit.lineCount = &result.lineCount;
    fit.lineSpacing = request.wantLineSpacing ? &result.lineSpacing : nullptr;
    fit.hasCjkText = result.cjkCount > 0;
    fit.verticalRoom = request.verticalRoom;
    fit.fieldPercentage = request.wantCharScale ? &result.fieldPercentage : nullptr;
    fit.context = request.context;
    // Saved because the fitting replaces the line count with its own.
    const int pageLines = result.lineCount;
    FitTextGroups(fit);

    // Exact spacing: the box's height over its lines. A spacing relative to the font's own
    // line height is worked out from our measure of that height, and a reader that takes it
    // from other metrics of the face stretches the page's text past its bottom.
    // Lines a cell's text was fitted into keep the page's pitch: the row keeps its height by
    // itself, and a reader that breaks the joined lines again would otherwise take two
    // lines' height for each and push the page's last rows over.
    if (request.wantLineSpacing && !turned && result.lineCount > 0) {
        const double height = result.groupBox.top - result.groupBox.bottom;
        const int lines = request.keepSpacing ? std::max(result.lineCount, pageLines) : result.lineCount;
        // The factor 20 turns points into twips, and RTF reads a negative line spacing as exact. A
        // box 36 high with 3 lines gives -240. With keepSpacing, a box 48 high whose 4 page lines
        // were fitted into 2 still divides by 4 and gives -240, not -480.
        result.lineSpacing = -static_cast<int>(std::fabs(height) * 20.0 / lines + 0.5);
    }
    return true;
}
