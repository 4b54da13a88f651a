/*
 * Finds thin rules among the paths and turns them into font flags on the text they run under or
 * through. The line is first turned out of the page's rotation, then each text phrase serves in
 * turn as the anchor against which the candidate rules are weighed: position, start, colour and
 * thickness. A rule that passes is followed along the line to collect a run of members, each
 * member is cut to the letters the rule covers, and the path leaves the list. The line is turned
 * back at the end. A separate pass gives Type 3 phrases the height of a neighbouring phrase.
 */
#include "engine/layout/cleaning/TextDecorations.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

constexpr int kUnderline = 1;
constexpr int kStrike = 2;

// A path reduced to a centre line and a stroke width. This copy is turned together with the line,
// while the path keeps its page coordinates.
struct Rule {
    float x1, y1, x2, y2;
    uint32_t colour;
    float width;
};

bool IsSpaceOrDot(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && (phrase->kind == CEDOCPhrase::TYPE_SPACE || phrase->kind == CEDOCPhrase::TYPE_DOT);
}

// The line is compared in the frame of the page's rotation: every object and letter is turned
// there for the time of one anchor and turned back afterwards.
void TurnLine(const CEDOCObList& line, float angle)
{
    if (angle == 0)
        return;
    for (ListPosition p = line.GetHeadPosition(); p;) {
        CEDOCObject* object = line.GetNextValue(p);
        if (!object)
            continue;
        AsConstruct(object)->Rotate(angle);
        if (CEDOCPhrase* phrase = AsPhrase(object))
            for (ListPosition q = phrase->letters.GetHeadPosition(); q;)
                AsConstruct(phrase->letters.GetNextValue(q))->Rotate(angle);
    }
}

// The object as a path, or null: a plain path, nearly every one, needs no search of its class.
CEDOCPath* PathOrNull(CEDOCObject* object)
{
    if (object && typeid(*object) == typeid(CEDOCPath))
        return static_cast<CEDOCPath*>(object);
    return dynamic_cast<CEDOCPath*>(object);
}

// Reads the path as a line when none of its end coordinates is negative; otherwise accepts a flat
// box, more than twice as wide as high and at most 3 high. A box from x 100 to 200 with bottom 50
// and top 51 and no line width gives a rule at y 50.5, of width 1, in the fill colour. For any
// other path it returns false and leaves the rule as it was.
bool MakeRule(CEDOCPath& path, Rule& rule)
{
    if (!(path.x1 < 0 || path.y1 < 0 || path.x2 < 0 || path.y2 < 0)) {
        rule = {path.x1, path.y1, path.x2, path.y2, path.lineColor, 0};
    } else if (2 * path.Height() < path.Width() && path.Height() <= 3.0f) {
        const float middle = (path.top + path.bottom) / 2;
        rule = {path.left, middle, path.right, middle, path.fillColor, 0};
        // Written to the path itself, so the width stays there even when the rule ends up
        // decorating nothing.
        if (path.lineWidth <= 0)
            path.lineWidth = path.Height();
    } else {
        return false;
    }
    rule.width = path.lineWidth;
    return true;
}

void TurnRule(Rule& rule, float angle)
{
    if (angle == 0)
        return;
    // Each end goes through Rotate as a rectangle without size, so that it turns exactly as the
    // boxes of the line do.
    CEDOCRect a(rule.x1, rule.y1, rule.x1, rule.y1), b(rule.x2, rule.y2, rule.x2, rule.y2);
    a.Rotate(angle);
    b.Rotate(angle);
    rule.x1 = a.left;
    rule.y1 = a.top;
    rule.x2 = b.left;
    rule.y2 = b.top;
}

// Null for an index past the end. Callers that use the result directly check the letter count
// first.
const CEDOCConstruct* LetterAt(const CEDOCPhrase& phrase, int index)
{
    ListPosition p = phrase.letters.FindIndex(index);
    return p ? AsConstruct(phrase.letters.GetAtValue(p)) : nullptr;
}

// The unit in which gaps along a run are measured. Without a font it is 0, and JoinsRun then
// accepts only a candidate that begins left of the previous member's right edge.
float CharWidthForDecoration(const CEDOCPhrase& phrase)
{
    if (phrase.flags & CEDOCPhrase::kVerticalWriting)
        return phrase.size;
    return phrase.font ? phrase.size * phrase.font->avgCharWidth : 0.0f;
}

// The anchor's text band, against which each rule is weighed.
struct Band {
    CEDOCRect rect;
    float height;
};

Band TextBand(const CEDOCPhrase& anchor)
{
    CEDOCRect band = anchor;
    if (anchor.font && anchor.font->extentBelow < 0) {
        band.bottom -= anchor.font->extentBelow;
        band.top += anchor.font->extentAbove;
    }
    // A tenth of the height comes off at both ends: a box from 0 to 10 becomes a band from 1 to 9,
    // with height 8.
    const float h = band.Height();
    band.top -= 0.1f * h;
    band.bottom += 0.1f * h;
    return {band, band.Height()};
}

// Which decoration the rule would be for the anchor's text band; 0 none.
int DecorationKind(const Band& text, const Rule& rule, float tolerance)
{
    const CEDOCRect& band = text.rect;
    const float height = text.height;
    // In a band from 1 to 9 with tolerance 0, a rule at y -1 of width 1 has its upper edge at
    // -0.5. That is below the band and 1.5 away from its bottom, within 0.4 * 8 = 3.2, so it
    // underlines. A larger tolerance lets the rule reach further into the band.
    const bool underline = band.bottom >= rule.y1 + (1 - tolerance) * rule.width / 2 &&
                           std::fabs(band.bottom - (rule.y1 + rule.width / 2)) <= 0.4f * height;
    if (underline)
        return kUnderline;
    // Tested second, so a rule that fits both ways is an underline. In the same band a rule at y 5
    // has the share (5 - 1) / 8 = 0.5 and strikes through; at y 8 the share is 0.875, too high.
    if (height > 0 && rule.y1 < band.top && rule.y2 > band.bottom) {
        const float share = (rule.y1 - band.bottom) / height;
        if (share >= 0.15f && share <= 0.75f)
            return kStrike;
    }
    return 0;
}

// With two letters or more the rule may also start inside the phrase, as CutToRule can split off
// the letters before it. For a phrase from 100 to 150 whose last letter step is 10, a start from
// 92.5 to just under 145 will do. A shorter phrase must start within 15% of its width from the
// rule's start.
bool StartsAtAnchor(const CEDOCPhrase& anchor, const Rule& rule)
{
    const float width = anchor.Width();
    const int letters = anchor.letters.GetCount();
    if (letters >= 2) {
        const float step = LetterAt(anchor, letters - 1)->right - LetterAt(anchor, letters - 2)->right;
        return rule.x1 >= anchor.left - 0.15f * width && rule.x1 + 0.5f * step < anchor.right;
    }
    return std::fabs(anchor.left - rule.x1) <= 0.15f * width;
}

// The candidate must end further right than the previous member, so a run advances along the line,
// and the gap between them must stay under 3.5 character widths.
bool JoinsRun(const CEDOCConstruct& candidate, const CEDOCConstruct& previous, float charWidth)
{
    return candidate.right > previous.right && candidate.left - previous.right < 3.5f * charWidth &&
           ProjectionsOverlap(candidate, previous, true, -1.0f);
}

// A phrase counts as reached once the rule passes the middle of its first letter. An object
// without letters must end close to the rule's end: at most 0.75 character widths beyond it, or
// 0.5 short of it.
bool ReachesFirstLetter(const CEDOCConstruct& object, const Rule& rule, float charWidth)
{
    const CEDOCPhrase* phrase = AsPhrase(&object);
    if (phrase && !phrase->letters.IsEmpty()) {
        const CEDOCConstruct* first = LetterAt(*phrase, 0);
        return phrase->left + first->Width() / 2 < rule.x2;
    }
    return std::fabs(rule.x2 - object.right) <= 0.75f * charWidth && rule.x2 - object.right <= 0.5f * charWidth;
}

// The run of line members under the rule, from the anchor on; empty when the rule is
// abandoned.
std::vector<ListPosition> CollectRun(const CEDOCObList& line, ListPosition anchorAt, const Rule& rule, float c)
{
    std::vector<ListPosition> run{anchorAt};
    ListPosition current = anchorAt;
    // A space or dot drawn back over the run (a link's leading space drawn after its text)
    // joins it but leaves the rule measured against the member before it.
    const CEDOCConstruct* held = nullptr;
    for (;;) {
        const CEDOCConstruct* member = held ? held : AsConstruct(line.GetAtValue(current));
        held = nullptr;
        ListPosition next = current;
        line.GetNext(next);
        // How far the rule may stick out past a member and still be taken to end there. The limit
        // doubles when a space or dot follows closely, since the rule may cover that as well.
        float limit = 0.75f * c;
        if (next && IsSpaceOrDot(line.GetAtValue(next)) &&
            std::fabs(AsConstruct(line.GetAtValue(next))->left - member->right) <= 0.25f * c)
            limit = 1.5f * c;
        // The rule goes on well past this member, so the line must supply a next one. When it
        // ends, or the next object is too far off, the rule is no decoration of this text and the
        // whole run is dropped.
        if (rule.x2 - member->right > limit) {
            if (!next)
                return {};
            const CEDOCObject* object = line.GetAtValue(next);
            if (!IsSpaceOrDot(object) && (!object || !JoinsRun(*AsConstruct(object), *member, c)))
                return {};
            if (IsSpaceOrDot(object) && !(AsConstruct(object)->right > member->right))
                held = member;
            run.push_back(next);
            current = next;
            continue;
        }
        const CEDOCPhrase* phrase = AsPhrase(member);
        const bool reaches = phrase && !phrase->letters.IsEmpty()
                                 ? member->left + LetterAt(*phrase, 0)->Width() / 2 < rule.x2
                                 : rule.x2 - member->right <= 0.5f * c;
        if (!reaches)
            return run;
        // The rule ends near this member but may still cover the start of the next phrase. Spaces
        // and dots in between are held back and join the run only if that phrase does.
        ListPosition look = next;
        std::vector<ListPosition> skipped;
        while (look && IsSpaceOrDot(line.GetAtValue(look))) {
            skipped.push_back(look);
            line.GetNext(look);
        }
        if (!look || !line.GetAtValue(look))
            return run;
        const CEDOCConstruct* candidate = AsConstruct(line.GetAtValue(look));
        if (!JoinsRun(*candidate, *member, c) || !ReachesFirstLetter(*candidate, rule, c))
            return run;
        run.insert(run.end(), skipped.begin(), skipped.end());
        run.push_back(look);
        current = look;
    }
}

// The flag goes on a copy, because setting it on the shared font would decorate other phrases that
// point to it. Flags add up, so a phrase can be underlined and struck through.
void AddDecoratedFont(CEDOCPhrase& phrase, CEDOCObList& fonts, int kind)
{
    auto* font = phrase.font ? new CEDOCFont(*phrase.font) : new CEDOCFont();
    font->flags |= kind == kUnderline ? CEDOCFont::kUnderline : CEDOCFont::kStrikeThrough;
    fonts.AddTail(font);
    phrase.font = font;
}

// Cuts the phrase at `at` to the letters under the rule; pieces go into the line before it.
void CutToRule(CEDOCObList& line, ListPosition at, const Rule& rule, CEDOCObList& fonts, int kind)
{
    CEDOCPhrase* phrase = AsPhrase(line.GetAtValue(at));
    if (!phrase)
        return;
    const int count = phrase->letters.GetCount();
    if (count == 0) {
        AddDecoratedFont(*phrase, fonts, kind);
        return;
    }
    // With five letters, each 10 wide, from 100 to 150 and a rule from 110 to 130, first becomes 1
    // and last 2. The first letter is split off plain, the next two become the decorated piece,
    // and the original object keeps the last two, plain.
    std::vector<const CEDOCConstruct*> letters;
    for (ListPosition p = phrase->letters.GetHeadPosition(); p;)
        letters.push_back(AsConstruct(phrase->letters.GetNextValue(p)));
    int first = 0;
    while (first < count) {
        const float before = first == 0 ? phrase->left : letters[first - 1]->right;
        if (before + letters[first]->Width() / 2 <= rule.x1)
            ++first;
        else
            break;
    }
    int last = count - 1;
    while (last >= first) {
        const float after = last == count - 1 ? phrase->right : letters[last + 1]->left;
        if (after - letters[last]->Width() / 2 >= rule.x2)
            --last;
        else
            break;
    }
    if (first > last)
        return;
    // The original phrase stays at its position and only new pieces go in before it, so the
    // positions collected in the run remain valid while its members are cut.
    if (first > 0) {
        CEDOCPhrase* head = SplitPhraseAt(*phrase, first);
        if (head)
            line.InsertBefore(at, head);
    }
    const int covered = last - first + 1;
    if (covered < phrase->letters.GetCount()) {
        CEDOCPhrase* piece = SplitPhraseAt(*phrase, covered);
        if (piece) {
            AddDecoratedFont(*piece, fonts, kind);
            line.InsertBefore(at, piece);
        }
        return;
    }
    AddDecoratedFont(*phrase, fonts, kind);
}

} // namespace

// Goes forward, then backward, comparing each Type 3 phrase only with the nearest other phrase
// passed on the way. Where both neighbours overlap it enough, the one after it decides, because
// the backward pass runs last.
void AlignType3PhraseHeights(CEDOCObList& phrases)
{
    const CEDOCPhrase* normal = nullptr;
    bool anyType3 = false;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (!phrase)
            continue;
        if (!phrase->font || phrase->font->kind != CEDOCFont::kType3) {
            normal = phrase;
            continue;
        }
        anyType3 = true;
        if (normal && ProjectionsOverlap(*phrase, *normal, true, 0.5f))
            phrase->top = normal->top, phrase->bottom = normal->bottom;
    }
    // The way back only moves Type 3 phrases.
    if (!anyType3)
        return;
    normal = nullptr;
    for (ListPosition p = phrases.GetTailPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(phrases.GetPrev(p));
        if (!phrase)
            continue;
        if (!IsType3Phrase(phrase))
            normal = phrase;
        else if (normal && ProjectionsOverlap(*phrase, *normal, true, 0.65f))
            phrase->top = normal->top, phrase->bottom = normal->bottom;
    }
}

// An anchor can take several rules, but each rule is taken at most once, by the first anchor in
// line order that it suits.
void DetectTextDecorations(CEDOCObList& line, CEDOCObList& paths, CEDOCObList& fonts, int rotation,
                           float tolerance, DecorationCallback callback, void* user, CEDOCObList* output)
{
    const float turn = -static_cast<float>(rotation);
    TurnLine(line, turn);
    // A path's rule is the same for every anchor: each is made once, from the last path back,
    // when the first anchor asks (making one may set the path's width); a path taken by a
    // decoration leaves the list.
    struct Candidate {
        ListPosition at;
        CEDOCPath* path;
        Rule rule;
    };
    std::vector<Candidate> candidates;
    bool made = false;
    for (ListPosition anchorAt = line.GetHeadPosition(); anchorAt;) {
        // The loop position moves on before any cut, so pieces inserted in front of this anchor
        // are not visited as anchors themselves.
        ListPosition here = anchorAt;
        CEDOCPhrase* anchor = AsPhrase(line.GetNext(anchorAt));
        if (!anchor || IsSpaceOrDot(anchor))
            continue;
        if (!made) {
            made = true;
            for (ListPosition pathAt = paths.GetTailPosition(); pathAt;) {
                ListPosition at = pathAt;
                auto* path = PathOrNull(paths.GetPrev(pathAt));
                if (!path || path->mark == 5)
                    continue;
                Rule rule{};
                if (!MakeRule(*path, rule))
                    continue;
                TurnRule(rule, turn);
                // Without a callback only a rule thin across and coloured can decorate.
                if (!callback && !(rule.width > 0 && rule.x2 - rule.x1 > rule.y1 - rule.y2 && rule.colour != 0xFFFFFF))
                    continue;
                candidates.push_back({at, path, rule});
            }
        }
        if (candidates.empty())
            break;
        // A cut anchor keeps its object but not its box: its measures are taken again then.
        float c = CharWidthForDecoration(*anchor);
        float height = anchor->Height();
        Band band = TextBand(*anchor);
        for (Candidate& candidate : candidates) {
            if (!candidate.path)
                continue;
            const Rule& rule = candidate.rule;
            bool found = false;
            const bool thin = rule.width > 0 && rule.x2 - rule.x1 > rule.y1 - rule.y2 &&
                              rule.y1 - rule.y2 < 0.5f * height && rule.width < 0.5f * height;
            // White never decorates. Otherwise the colours must agree, unless the text or the rule
            // has none set.
            const bool coloured = rule.colour != 0xFFFFFF &&
                                  (anchor->textColor == kNoColor || anchor->textColor == rule.colour ||
                                   rule.colour == kNoColor);
            // Without a callback nothing below acts on a rule that is not thin and coloured.
            if (!callback && !(thin && coloured))
                continue;
            const int kind = DecorationKind(band, rule, tolerance);
            // Without a callback, where the rule starts matters only to a rule that can decorate.
            bool starts = false;
            if (callback || (thin && coloured && kind)) {
                // The callback is asked about any rule of a fitting kind that does not start here,
                // even one that is too thick or of another colour. Its consent lets the rule begin
                // up to ten character widths left of the anchor.
                starts = StartsAtAnchor(*anchor, rule);
                if (!starts && callback && kind && callback(rule.colour, kind, user))
                    starts = rule.x1 < anchor->left && anchor->left < rule.x1 + 10 * c;
            }
            if (thin && starts && coloured && kind) {
                const std::vector<ListPosition> run = CollectRun(line, here, rule, c);
                for (ListPosition member : run)
                    CutToRule(line, member, rule, fonts, kind);
                // An empty run leaves the path in the list, where a later anchor can still take
                // it.
                found = !run.empty();
            }
            if (found) {
                paths.RemoveAt(candidate.at);
                if (output)
                    output->AddTail(candidate.path);
                else
                    delete candidate.path;
                // Marks the rule as taken. Its list position is gone and the path may be deleted,
                // so neither may be used again.
                candidate.path = nullptr;
                c = CharWidthForDecoration(*anchor);
                height = anchor->Height();
                band = TextBand(*anchor);
            }
        }
    }
    // Pieces cut in the meantime are members of the line by now and are turned back with the rest.
    TurnLine(line, -turn);
}
