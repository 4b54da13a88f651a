/*
 * Turns straight rules lying along a form field's edges into that field's borders and removes them
 * from the path list. RulesToFieldBorders handles one field at a time: it splits the rules into
 * edge candidates and others, drops candidates that touch a crossing rule, and hands the rest to
 * TakeRuleAsFieldBorder. Geometry is written for the left edge alone; the other edges are reached
 * by rotating field and rule in step.
 */
#include "engine/layout/graphics/FieldBorders.h"

#include "engine/layout/toolbox/LayoutColours.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kNone = layout_colours::kNoColour;

int RoundedWidth(float length)
{
    // Rounds halves up and never gives 0, which stands for no border: 0.3 becomes 1 and 2.5
    // becomes 3.
    return std::max(1, static_cast<int>(std::floor(length + 0.5f)));
}

bool IsRuleObject(const CEDOCObject* o)
{
    auto* p = dynamic_cast<const CEDOCPath*>(o);
    return p && p->kind == CEDOCPath::kStraightLine;
}

} // namespace

bool IsLeftEdgeRule(const CEDOCFormField* f, const CEDOCPath* r)
{
    if (!(r->top - f->top <= 2.5f && f->bottom - r->bottom <= 2.5f))
        return false;
    float common = std::min(r->top, f->top) - std::max(r->bottom, f->bottom);
    if (!(common >= 0.75f * f->Height()))
        return false;
    // For a field from x 100 to 200, the rule's right side must be at least 98.5 and below 150,
    // and its left side at most 110.
    float centre = (f->left + f->right) / 2;
    return r->right < centre && f->left - r->right <= 1.5f && r->left - f->left <= 0.1f * f->Width();
}

bool IsFieldEdgeRule(CEDOCFormField* f, CEDOCPath* r)
{
    if (r->kind != CEDOCPath::kStraightLine)
        return false;
    bool edge = false;
    for (int turn = 0; turn < 4; ++turn) {
        // A hit skips further tests but not the turns: four quarter turns bring both objects back
        // to where they started.
        edge = edge || IsLeftEdgeRule(f, r);
        f->Rotate(90);
        r->Rotate(90);
    }
    return edge;
}

bool TakeRuleAsLeftBorder(CEDOCFormField* f, const CEDOCPath* r, CEDOCBorder& b)
{
    if (!IsLeftEdgeRule(f, r))
        return false;
    uint32_t c = r->strokeColor == kNone ? 0 : r->strokeColor;
    bool background = f->backgroundColor != kNone;
    if (b.width == 0) {
        float from = r->left, to = r->right;
        // With a background only the part outside the field counts. A rule wholly inside then
        // writes no border, yet is still reported as taken.
        if (background)
            to = std::min(to, f->left);
        if (to > from) {
            b.color = c;
            b.style = 0;
            b.width = RoundedWidth(to - from);
            f->left = r->left;
        }
    } else {
        // Widens the border to span itself and the rule: a field at 100 with width 1 and a rule
        // from 99 to 100.5 give 99 to 101, so width 2. The darker colour wins.
        float from = std::min(f->left, r->left), to = f->left + b.width;
        if (!background)
            to = std::max(to, r->right);
        if (to > from) {
            if (layout_colours::IsDarker(c, b.color))
                b.color = c;
            b.style = 0;
            b.width = RoundedWidth(to - from);
        }
    }
    return true;
}

bool TakeRuleAsFieldBorder(CEDOCFormField* f, CEDOCPath* r)
{
    if (r->kind != CEDOCPath::kStraightLine)
        return false;
    bool taken = false;
    for (int edge = 0; edge < 4; ++edge) {
        if (!taken) {
            // The border index equals the number of quarter turns made so far. A taken rule stops
            // turning and keeps its turned coordinates, so it is fit only for removal; the field
            // always completes its four turns.
            taken = TakeRuleAsLeftBorder(f, r, f->borders[edge]);
            if (!taken)
                r->Rotate(90);
        }
        f->Rotate(90);
    }
    return taken;
}

void RulesToFieldBorders(CEDOCObList& paths, const CEDOCObList& formFields)
{
    for (auto fp = formFields.GetHeadPosition(); fp;) {
        auto* field = dynamic_cast<CEDOCFormField*>(formFields.GetNext(fp));
        if (!field)
            continue;
        std::vector<CEDOCPath*> edges, others;
        for (auto pos = paths.GetHeadPosition(); pos;) {
            CEDOCObject* o = paths.GetNext(pos);
            if (!IsRuleObject(o))
                continue;
            auto* rule = static_cast<CEDOCPath*>(o);
            (IsFieldEdgeRule(field, rule) ? edges : others).push_back(rule);
        }
        // A rule along the field that touches a crossing rule belongs to a larger ruling.
        for (bool moved = true; moved;) {
            // Each pass moves at most one candidate and then starts over, since a moved rule may
            // itself cross a remaining one. The candidates shrink with every move, so the loop
            // ends.
            moved = false;
            for (size_t i = 0; i < edges.size() && !moved; ++i) {
                for (CEDOCPath* o : others) {
                    if (bool(edges[i]->IsHorizontalLine()) == bool(o->IsHorizontalLine()))
                        continue;
                    CEDOCRect grown(o->left - 1.5f, o->top + 1.5f, o->right + 1.5f, o->bottom - 1.5f);
                    if (edges[i]->OverlapsMoreThan(grown, 0)) {
                        moved = true;
                        break;
                    }
                }
                if (moved) {
                    others.push_back(edges[i]);
                    edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
        std::set<CEDOCPath*> edgeSet(edges.begin(), edges.end());
        for (auto pos = paths.GetHeadPosition(); pos;) {
            auto at = pos;
            auto* p = static_cast<CEDOCPath*>(paths.GetNext(pos));
            // Taking a rule can shift the field's edge, so the fit is tested again here. A
            // candidate that no longer fits stays in the list.
            if (edgeSet.count(p) && TakeRuleAsFieldBorder(field, p)) {
                paths.RemoveAt(at);
                delete p;
            }
        }
    }
}
