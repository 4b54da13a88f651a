/*
 * Walks a segment's lines from the top down and cuts them into runs, each of which becomes a new
 * text segment at the tail of the caller's list. A line is tested for wide gaps, then obstacles,
 * then page rules, then its fit with the paragraph built so far, and the first test that breaks
 * closes that paragraph. Coordinates grow upwards, so a gap is the upper line's bottom minus the
 * lower line's top. The old segment is deleted last, because each new piece is built from it and
 * takes its left and right edges.
 */
#include "engine/layout/segments/ParagraphSplitting.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/ParagraphJoin.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"

#include <algorithm>
#include <vector>

namespace {

// Objects reaching into the neighbouring lines are cut back to them.
void ClipOverhangs(const std::vector<BHybridLine*>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        BHybridLine* line = lines[i];
        // Lines at an angle are neither cut nor used as a limit for their neighbours.
        if (line->angle != 0)
            continue;
        const BHybridLine* above = i > 0 ? lines[i - 1] : nullptr;
        const BHybridLine* below = i + 1 < lines.size() ? lines[i + 1] : nullptr;
        for (ListPosition p = line->objects.GetHeadPosition(); p;) {
            CEDOCConstruct* object = AsConstruct(line->objects.GetNextValue(p));
            // With a line top of 110 and the line above ending at 111, an object reaching up to
            // 114 is cut to 111. One that stays within its own line's height is left alone, even
            // where the two lines overlap.
            if (object->top > line->GetTop() && above && above->angle == 0 && above->GetBottom() < object->top)
                object->top = above->GetBottom();
            if (object->bottom < line->GetBottom() && below && below->angle == 0 && below->GetTop() > object->bottom)
                object->bottom = below->GetTop();
        }
    }
}

// The page's horizontal rules, the only paths that can stand between two lines.
void GatherRules(const CEDOCObList& paths, std::vector<const CEDOCPath*>& rules)
{
    rules.clear();
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        const CEDOCObject* object = paths.GetNextValue(p);
        if (ObjectType(object) != 5)
            continue;
        const auto* path = dynamic_cast<const CEDOCPath*>(object);
        if (path && path->kind == 1 && path->IsHorizontalLine())
            rules.push_back(path);
    }
}

// Expects g to be the line above o. A rule counts only if it spans both lines from the leftmost
// start to the rightmost end, so an underline below a single word does not part them.
bool RuleBetween(const std::vector<const CEDOCPath*>& rules, const BHybridLine& g, const BHybridLine& o)
{
    if (rules.empty())
        return false;
    const float lo = std::min(g.GetFirstObjectLeft(), o.GetFirstObjectLeft());
    const float hi = std::max(g.GetLastObjectRight(), o.GetLastObjectRight());
    for (const CEDOCPath* path : rules)
        if (path->x1 <= lo && path->x2 >= hi && path->y1 <= g.GetBottom() && path->y2 >= o.GetTop())
            return true;
    return false;
}

// The paragraph must hold at least one line, since its head and tail are read unchecked.
bool ObstacleBreaks(const CEDOCObList& obstacles, const CEDOCObList& paragraph, const BHybridLine& o)
{
    const float firstTop = LineOf(paragraph.GetHead())->GetTop();
    const float lastBottom = LineOf(paragraph.GetTail())->GetBottom();
    const float paraLeft = LeftmostLineStart(paragraph);
    const float paraRight = RightmostLineEnd(paragraph);
    for (ListPosition p = obstacles.GetHeadPosition(); p;) {
        const CEDOCConstruct* obstacle = AsConstruct(obstacles.GetNextValue(p));
        // First case: the obstacle stands beside the paragraph's lines, and o would run under or
        // over it.
        if (obstacle->bottom < firstTop && obstacle->top > lastBottom && o.GetFirstObjectLeft() < obstacle->right &&
            o.GetLastObjectRight() > obstacle->left)
            return true;
        // Second case, the reverse: the obstacle stands beside o, and the paragraph's lines reach
        // across it.
        if (o.GetBottom() < obstacle->top && o.GetTop() > obstacle->bottom && paraLeft < obstacle->right &&
            paraRight > obstacle->left)
            return true;
    }
    return false;
}

} // namespace

void SplitIntoParagraphs(BTextSegment* segment, CEDOCObList& paragraphs, int paragraphType,
                         const CEDOCObList& pagePaths, CEDOCPage& page, int /*unused*/, bool markScripts,
                         const CEDOCObList* obstacles)
{
    std::vector<BHybridLine*> lines;
    for (ListPosition p = segment->lines.GetHeadPosition(); p;)
        lines.push_back(LineOf(segment->lines.GetNextValue(p)));
    ClipOverhangs(lines);

    int leaderLines = 0;
    for (const BHybridLine* line : lines)
        leaderLines += line->HasDotLeader() ? 1 : 0;
    const int count = static_cast<int>(lines.size());
    // The division is of integers: of 5 lines, 2 with dot leaders are enough (2 > 1), and of 2
    // lines, a single one is (1 > 0). Every line then becomes a paragraph of its own.
    const bool eachOwn = segment->GetKind() != kSegmentText || leaderLines > count / 3;

    // The lines leave the segment: every one ends in exactly one paragraph.
    segment->lines.RemoveAll();

    CEDOCObList paragraph;
    float paragraphTop = segment->top;
    int flags = kAlignAll;
    float l1 = segment->left, r1 = segment->right, l2 = segment->left, r2 = segment->right;
    float gapSum = 0;
    // Each line is the paragraph's last in the test of the line after it; scripts are marked
    // in between, which leaves the texts, fonts and sizes alone.
    JoinDominantMemo dominants;
    // A closed paragraph's piece moves graphics between the page and its lines: the rules are
    // gathered again before the next test.
    std::vector<const CEDOCPath*> rules;
    bool rulesKnown = false;
    auto close = [&](float bottomEdge) {
        if (paragraph.IsEmpty())
            return;
        rulesKnown = false;
        // One or two lines never keep the justified flag, whatever the join tests left in it.
        if (paragraph.GetCount() < 3)
            flags &= ~kAlignJustified;
        float indent = 0;
        if (paragraph.GetCount() > 1) {
            // Against the leftmost start of the lines after the first.
            ListPosition p = paragraph.GetHeadPosition();
            paragraph.GetNextValue(p);
            float restLeft = LineOf(paragraph.GetNextValue(p))->GetFirstObjectLeft();
            while (p)
                restLeft = std::min(restLeft, LineOf(paragraph.GetNextValue(p))->GetFirstObjectLeft());
            // Positive for an indented first line, negative for a hanging one: a first line at 72
            // over lines starting at 60 and 62 gives 12.
            indent = LineOf(paragraph.GetHead())->GetFirstObjectLeft() - restLeft;
        }
        const bool several = paragraph.GetCount() > 1;
        // A piece reaches from its first line's top down to the next paragraph's first line, so
        // the space below its text belongs to it. The first piece starts at the segment's top and
        // the last ends at its bottom, which leaves no strip of the segment uncovered.
        const CEDOCRect clip(segment->left, paragraphTop, segment->right, bottomEdge);
        auto* piece = new BTextSegment(segment->Record(), paragraph, *segment, page, clip);
        piece->Set(segment->left, paragraphTop, segment->right, bottomEdge);
        piece->firstLineIndent = indent;
        piece->multiLine = several ? 1 : 0;
        piece->alignFlags = flags;
        paragraphs.AddTail(piece);
        paragraph.RemoveAll();
    };

    for (int index = 0; index < count; ++index) {
        BHybridLine* o = lines[static_cast<size_t>(index)];
        const BHybridLine* g = index > 0 ? lines[static_cast<size_t>(index - 1)] : nullptr;
        const BHybridLine* t = index + 1 < count ? lines[static_cast<size_t>(index + 1)] : nullptr;
        const float gap = g ? g->GetBottom() - o->GetTop() : 0.0f;
        bool brk = false;
        if (g && gap > 0.5f) {
            // Either the gap is at least 2.5 times o's height (25 points for a 10-point line), or
            // o stands clearly nearer to the line after it: with 10 above and 6 below, 10 > 9
            // breaks. If the next line touches or overlaps o, any gap above 0.5 is enough.
            if (2.5f * o->GetHeight() <= gap || (t && gap > 1.5f * (o->GetBottom() - t->GetTop())))
                brk = true;
        }
        if (!brk && obstacles && !paragraph.IsEmpty() && ObstacleBreaks(*obstacles, paragraph, *o))
            brk = true;
        if (!brk && g) {
            if (!rulesKnown)
                GatherRules(pagePaths, rules);
            rulesKnown = true;
            brk = RuleBetween(rules, *g, *o);
        }
        if (!brk && !paragraph.IsEmpty()) {
            if (eachOwn) {
                brk = true;
            } else {
                // Compares with the mean gap inside the paragraph, which needs two lines to exist.
                // Three lines with gaps of 4 and 4 give a mean of 4, so a next gap of 6 breaks.
                if (paragraph.GetCount() > 1 && gap > 0.5f &&
                    gap >= 1.5f * (gapSum / static_cast<float>(paragraph.GetCount() - 1)))
                    brk = true;
                if (!brk) {
                    // If o or the line above it is at an angle, o joins without the alignment
                    // test. Otherwise the flags and the four edges carry the paragraph's state
                    // from one test to the next.
                    const bool joins = o->angle != 0 || (g && g->angle != 0) ||
                                       CanLineJoinParagraph(paragraph, *o, flags, l1, r1, l2, r2, paragraphType,
                                                            segment->left, segment->right, &dominants);
                    if (joins) {
                        if (markScripts)
                            o->MarkScripts();
                        paragraph.AddTail(o);
                        gapSum += gap;
                        continue;
                    }
                    brk = true;
                }
            }
        }
        // Also reached by the segment's first line, where the paragraph is still empty and there
        // is nothing to close.
        if (brk && !paragraph.IsEmpty()) {
            close(o->GetTop());
            paragraphTop = o->GetTop();
        }
        // A new paragraph starts with o.
        flags = kAlignAll;
        l1 = l2 = segment->left;
        r1 = r2 = segment->right;
        // The gap above a paragraph's first line is not counted, so the sum always holds one gap
        // fewer than the paragraph has lines.
        gapSum = 0;
        if (markScripts)
            o->MarkScripts();
        paragraph.AddTail(o);
    }
    // Closes the last paragraph; for a segment without lines this does nothing. It must come
    // before the delete, as the closing reads the segment.
    close(segment->bottom);
    delete segment;
}
