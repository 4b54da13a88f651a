/*
 * Readies a page's raw objects for layout: turns typed rows of hyphens, bars and plus signs into
 * line paths, marks clusters of small drawings and horizontal rules that a vertical one crosses,
 * and trims boxes that overlap. The marking passes share one field, `mark`, where a later value
 * replaces an earlier one, so their order matters to whoever reads it. Boxes have their top above
 * their bottom in value, with y growing upwards. Objects are changed in place, and the only new
 * ones are the paths made from text.
 */
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/RectIndex.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char16_t kHyphen = 0x2D;
constexpr char16_t kBar = 0x7C;
constexpr char16_t kPlus = 0x2B;
constexpr int kMarkTextRule = 3;
constexpr int kMarkCrossed = 5;
constexpr int kMarkCluster = 11;

bool IsRunOf(const CEDOCPhrase* phrase, char16_t unit)
{
    return phrase && phrase->text.GetLength() > 0 && IsRepeatedChar(*phrase, unit);
}

// A rule in the making: the union of its phrases' boxes, and the number of characters in them, not
// of phrases. "---" joined with "-" counts 4.
struct TextRule {
    CEDOCRect box;
    int count = 0;
};

// The path is the caller's to delete or hand on. Its box is that of the text, while its ends lie
// on the middle line of that box: a box from y 90 to 100 gives a horizontal line at y 95. The
// colour is that of the first phrase only.
CEDOCPath* MakeRulePath(const CEDOCPhrase& first, const CEDOCRect& box, bool horizontal)
{
    auto* path = new CEDOCPath();
    path->kind = CEDOCPath::kStraightLine;
    path->mark = kMarkTextRule;
    path->strokeColor = first.textColor;
    path->CopyFrom(box);
    path->lineWidth = 1.0f;
    if (horizontal) {
        const float middle = (box.top + box.bottom) / 2;
        path->x1 = box.left, path->x2 = box.right, path->y1 = path->y2 = middle;
    } else {
        const float middle = (box.left + box.right) / 2;
        path->x1 = path->x2 = middle, path->y1 = box.top, path->y2 = box.bottom;
    }
    return path;
}

bool JoinsHorizontally(const CEDOCRect& rule, const CEDOCRect& c)
{
    if (!ProjectionsOverlap(rule, c, true, 0.5f))
        return false;
    const float half = c.Width() / 2;
    // The gap may be at most half the candidate's own width, on either side. With a rule ending at
    // 100, a run 10 wide joins when it starts at 104 (4 <= 5) but not at 106. An overlap gives a
    // negative gap and passes too.
    return (c.left > rule.left && c.left - rule.right <= half) || (rule.right > c.right && rule.left - c.right <= half);
}

// Within reach of a vertical run: above it by at most 1.5 of its own height, or below it.
bool WithinReach(const CEDOCRect& rule, float reachTop, float reachBottom, const CEDOCRect& c)
{
    if (!ProjectionsOverlap(rule, c, false, 0.5f))
        return false;
    const float step = 1.5f * c.Height();
    // With a reach of 90 to 100 and a candidate 8 high, the step is 12: it joins from above with
    // its bottom at up to 112, or from below with its top at 78 or more.
    return (c.bottom > reachBottom && c.bottom <= reachTop + step) || (c.top < reachTop && c.top >= reachBottom - step);
}

// The band a rule covers for the crossing test.
CEDOCRect HorizontalBand(const CEDOCPath& h)
{
    // The line is thickened by half its width to each side and not lengthened: at y 200 with width
    // 2 the band runs from 201 to 199.
    return {h.x1, h.y1 + h.lineWidth / 2, h.x2, h.y2 - h.lineWidth / 2};
}

CEDOCRect VerticalBand(const CEDOCPath& v)
{
    return {v.x1 - v.lineWidth / 2, v.y1, v.x2 + v.lineWidth / 2, v.y2};
}

bool BandsOverlap(const CEDOCRect& a, const CEDOCRect& b)
{
    // Edges are sorted first because a path's ends may come in either order. The comparisons
    // include equality, so bands that merely touch count as overlapping.
    auto lo = [](float p, float q) { return std::min(p, q); };
    auto hi = [](float p, float q) { return std::max(p, q); };
    return lo(a.left, a.right) <= hi(b.left, b.right) && lo(b.left, b.right) <= hi(a.left, a.right) &&
           lo(a.top, a.bottom) <= hi(b.top, b.bottom) && lo(b.top, b.bottom) <= hi(a.top, a.bottom);
}

} // namespace

// Horizontal rules are built first because the vertical ones use them to bridge joints. A run of
// plus signs enters both lists, so it can belong to a rule in each direction and its characters
// then count twice in the total.
void BWSZones::MakeRulesFromText(const CEDOCObList& phrases, CEDOCObList& rules) const
{
    std::vector<CEDOCPhrase*> horizontal, vertical;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        const bool plus = IsRunOf(phrase, kPlus);
        if (plus || IsRunOf(phrase, kHyphen))
            horizontal.push_back(phrase);
        if (plus || IsRunOf(phrase, kBar))
            vertical.push_back(phrase);
    }
    std::vector<CEDOCPath*> made;
    std::vector<CEDOCPath*> madeHorizontal;
    int total = 0, largest = 0;
    auto keep = [&](CEDOCPath* path, int count, bool isHorizontal) {
        // A lone character makes no rule; its path is deleted before it can enter a list or the
        // totals.
        if (count < 2) {
            delete path;
            return;
        }
        made.push_back(path);
        if (isHorizontal)
            madeHorizontal.push_back(path);
        total += count;
        largest = std::max(largest, count);
    };
    while (!horizontal.empty()) {
        CEDOCPhrase* first = horizontal.front();
        horizontal.erase(horizontal.begin());
        TextRule rule{*first, first->text.GetLength()};
        for (size_t i = 0; i < horizontal.size();) {
            if (JoinsHorizontally(rule.box, *horizontal[i])) {
                rule.count += horizontal[i]->text.GetLength();
                rule.box.UnionWith(*horizontal[i]);
                horizontal.erase(horizontal.begin() + static_cast<long>(i));
                // The box has just grown and may now reach runs refused before, so the search
                // starts over.
                i = 0;
            } else {
                ++i;
            }
        }
        keep(MakeRulePath(*first, rule.box, true), rule.count, true);
    }
    while (!vertical.empty()) {
        CEDOCPhrase* first = vertical.front();
        vertical.erase(vertical.begin());
        const bool firstPlus = IsRunOf(first, kPlus);
        TextRule rule{*first, first->text.GetLength()};
        // The reach is kept apart from the box: bars extend both, crossing horizontal rules only
        // the reach. The finished line therefore ends where its text ends, even if a horizontal
        // rule lies beyond.
        float reachTop = first->top, reachBottom = first->bottom;
        for (;;) {
            bool joined = false;
            for (size_t i = 0; i < vertical.size(); ++i) {
                CEDOCPhrase* c = vertical[i];
                // A rule that begins with plus signs takes in bars but no further plus signs.
                if (firstPlus && IsRunOf(c, kPlus))
                    continue;
                if (WithinReach(rule.box, reachTop, reachBottom, *c)) {
                    rule.count += c->text.GetLength();
                    rule.box.UnionWith(*c);
                    reachTop = std::max(reachTop, c->top);
                    reachBottom = std::min(reachBottom, c->bottom);
                    vertical.erase(vertical.begin() + static_cast<long>(i));
                    joined = true;
                    // The element is gone from the vector and the reach may have grown, so the
                    // scan restarts from the front.
                    break;
                }
            }
            if (joined)
                continue;
            // Rules of '-' crossing the column carry its reach over the joints.
            bool grown = false;
            for (const CEDOCPath* h : madeHorizontal) {
                // The second condition demands a real gain in reach. Without it a rule already
                // inside the reach would count as growth for ever and the outer loop would not
                // end.
                if (WithinReach(rule.box, reachTop, reachBottom, *h) && (h->top > reachTop || h->bottom < reachBottom)) {
                    reachTop = std::max(reachTop, h->top);
                    reachBottom = std::min(reachBottom, h->bottom);
                    grown = true;
                }
            }
            if (!grown)
                break;
        }
        keep(MakeRulePath(*first, rule.box, false), rule.count, false);
    }
    // A pair of hyphens in running text is no ruling.
    if (total <= 10 && largest <= 3) {
        for (CEDOCPath* path : made)
            delete path;
        return;
    }
    for (CEDOCPath* path : made)
        rules.AddTail(path);
}

void BWSZones::MarkDrawingClusters(const CEDOCObList& objects, const CEDOCPage& page) const
{
    // Objects of a tenth of the page's area or more stay out, so a background or large picture
    // cannot tie everything on it into one cluster.
    const float limit = 0.1f * page.pageRect.Area();
    std::vector<CEDOCConstruct*> small;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        if (object && AsConstruct(object)->Area() < limit)
            small.push_back(AsConstruct(object));
    }
    while (!small.empty()) {
        std::vector<CEDOCConstruct*> cluster{small.front()};
        small.erase(small.begin());
        CEDOCRect bounds = *cluster.front();
        // The cluster grows while it is walked, so each new member is searched from in turn and
        // chains are followed to their end.
        for (size_t next = 0; next < cluster.size(); ++next) {
            // The search box is that of one member, widened by 1 on each side, and not the
            // cluster's bounds. An object lying in a hollow of the cluster but near no member
            // stays out.
            CEDOCRect grown = *cluster[next];
            grown.left -= 1, grown.right += 1, grown.top += 1, grown.bottom -= 1;
            for (size_t i = 0; i < small.size();) {
                const CEDOCConstruct& o = *small[i];
                if (o.left <= grown.right && o.right >= grown.left && o.bottom <= grown.top && o.top >= grown.bottom) {
                    bounds.UnionWith(o);
                    cluster.push_back(small[i]);
                    small.erase(small.begin() + static_cast<long>(i));
                } else {
                    ++i;
                }
            }
        }
        // Needs two members and a joint height of 30; otherwise the members keep whatever mark
        // they had.
        if (cluster.size() > 1 && bounds.Height() >= 30)
            for (CEDOCConstruct* member : cluster)
                member->mark = kMarkCluster;
    }
}

void BWSZones::MarkCrossedRules(const CEDOCObList& paths) const
{
    // Wipes the marks of all the paths handed in, not just the crossed ones, so marks from earlier
    // passes that are still needed must be read before this.
    ClearMarks(paths);
    // The overlap test reads each band through min and max of its edges; the index holds the
    // vertical bands in that same form, so its answers cover every vertical the test accepts.
    auto normal = [](const CEDOCRect& b) {
        return CEDOCRect{std::min(b.left, b.right), std::max(b.top, b.bottom), std::max(b.left, b.right),
                         std::min(b.top, b.bottom)};
    };
    std::vector<CEDOCPath*> horizontals;
    std::vector<const CEDOCPath*> verticals;
    std::vector<CEDOCRect> bands;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        auto* path = dynamic_cast<CEDOCPath*>(paths.GetNextValue(p));
        if (!path)
            continue;
        if (path->IsHorizontalLine()) {
            horizontals.push_back(path);
        } else if (path->IsVerticalLine()) {
            verticals.push_back(path);
            bands.push_back(normal(VerticalBand(*path)));
        }
    }
    if (horizontals.empty() || verticals.empty())
        return;
    RectIndex index(std::move(bands));
    for (CEDOCPath* h : horizontals) {
        const CEDOCRect hBand = HorizontalBand(*h);
        bool crossed = false;
        index.ForEachNear(normal(hBand), [&](int i) {
            // The index numbers its boxes as they were pushed, so verticals and bands must be
            // filled in step. It only narrows the search; the colours and the exact bands decide,
            // and only the horizontal rule gets marked.
            const CEDOCPath* v = verticals[static_cast<size_t>(i)];
            if (!crossed && v->strokeColor == h->strokeColor && BandsOverlap(hBand, VerticalBand(*v)))
                crossed = true;
        });
        if (crossed)
            h->mark = kMarkCrossed;
    }
}

void BWSZones::ClearMarks(const CEDOCObList& objects) const
{
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (CEDOCObject* object = objects.GetNextValue(p))
            AsConstruct(object)->mark = 0;
}

// Trims in place, so later pairs see boxes already cut by earlier ones and the result depends on
// the order of the objects. The rules serve only the form fields at the end.
void BWSZones::ResolveObjectOverlaps(const CEDOCObList& objects, const CEDOCObList& rules) const
{
    // Two phrases never trim each other: a phrase is paired with the later graphics only, by
    // their indexes, and the pairs come in the same order as over all pairs.
    std::vector<CEDOCObject*> list;
    std::vector<bool> isPhrase;
    std::vector<size_t> graphics;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        if (!object)
            continue;
        const bool phrase = ObjectType(object) == kTypePhrase;
        if (!phrase)
            graphics.push_back(list.size());
        list.push_back(object);
        isPhrase.push_back(phrase);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        CEDOCObject* first = list[i];
        const bool phraseA = isPhrase[i];
        auto nextGraphic = std::upper_bound(graphics.begin(), graphics.end(), i);
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (phraseA) {
                if (nextGraphic == graphics.end())
                    break;
                // Jumps straight to the next graphic after the phrase; the loop's own increment is
                // overridden on the next round.
                j = *nextGraphic++;
            }
            CEDOCObject* second = list[j];
            const bool phraseB = isPhrase[j];
            CEDOCConstruct* a = AsConstruct(first);
            CEDOCConstruct* b = AsConstruct(second);
            const float width = std::min(a->right, b->right) - std::max(a->left, b->left);
            const float height = std::min(a->top, b->top) - std::max(a->bottom, b->bottom);
            // Touching boxes share no area and are left alone, and a square overlap shows no
            // shorter side to trim along.
            if (width <= 0 || height <= 0 || width == height)
                continue;
            // A phrase keeps its box; a graphic gives way to it.
            const bool bothGraphics = !phraseA && !phraseB;
            // Two graphics each give half the overlap; beside a phrase the graphic gives all of
            // it. An overlap 12 wide costs two graphics 6 each, or a single graphic next to text
            // the full 12.
            const float share = bothGraphics ? 0.5f : 1.0f;
            const float shareA = phraseA ? 0.0f : share, shareB = phraseB ? 0.0f : share;
            if (width < height) {
                const float giveA = shareA * width, giveB = shareB * width;
                // No box may lose more than half its width in one step. A graphic 30 wide,
                // overlapped by a phrase over 20, would have to give 20 > 15, so the pair stays as
                // it is.
                if (giveA > a->Width() / 2 || giveB > b->Width() / 2)
                    continue;
                CEDOCConstruct* leftOne = a;
                CEDOCConstruct* rightOne = b;
                float giveLeft = giveA, giveRight = giveB;
                if (!(b->left > a->left)) {
                    std::swap(leftOne, rightOne);
                    std::swap(giveLeft, giveRight);
                }
                leftOne->right -= giveLeft;
                rightOne->left += giveRight;
            } else if (!bothGraphics) {
                const float giveA = shareA * height, giveB = shareB * height;
                if (giveA > a->Height() / 2 || giveB > b->Height() / 2)
                    continue;
                CEDOCConstruct* upper = a;
                CEDOCConstruct* lower = b;
                float giveUpper = giveA, giveLower = giveB;
                if (b->top > a->top) {
                    std::swap(upper, lower);
                    std::swap(giveUpper, giveLower);
                }
                upper->bottom += giveUpper;
                lower->top -= giveLower;
            }
        }
    }
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        if (ObjectType(object) != kTypeFormField)
            continue;
        CEDOCConstruct& field = *AsConstruct(object);
        // A rule counts as the field's border only within this margin, a fifth of the side but at
        // most 3: 2 for a field 10 wide, 3 for one 100 wide. A rule further inside leaves the
        // field as it is.
        const float dx = std::min(3.0f, 0.2f * field.Width()), dy = std::min(3.0f, 0.2f * field.Height());
        const CEDOCRect inner(field.left + dx, field.top - dy, field.right - dx, field.bottom + dy);
        for (ListPosition q = rules.GetHeadPosition(); q;) {
            const auto* rule = dynamic_cast<const CEDOCPath*>(rules.GetNextValue(q));
            if (!rule || !(rule->left < field.right && rule->right > field.left && rule->bottom < field.top &&
                           rule->top > field.bottom))
                continue;
            if (rule->IsVerticalLine()) {
                // The edge moves to the near side of the rule, so the field no longer covers it.
                // The margins stay those of the box before this loop, while the overlap test above
                // uses the edges as already moved.
                if (rule->left >= inner.right)
                    field.right = rule->left;
                else if (rule->right <= inner.left)
                    field.left = rule->right;
            } else if (rule->IsHorizontalLine()) {
                if (rule->bottom >= inner.top)
                    field.top = rule->bottom;
                else if (rule->top <= inner.bottom)
                    field.bottom = rule->top;
            }
        }
    }
}
