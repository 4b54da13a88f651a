// The page's drawn graphics made ready for the RTF page writer: grouped into pictures, handed
// to the segments they stand beside, and the rest back to the page.
#include "engine/rtf/pageprep/PagePreparation.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/PhraseKinds.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/TableRules.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <iterator>
#include <vector>

namespace {

constexpr int kPictureFlag = 0x2000;
constexpr int kClipFlags = CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd;

// Closed boxes meet: a rule of no height still touches what it crosses.
bool Meet(const CEDOCRect& a, const CEDOCRect& b)
{
    return std::min(a.right, b.right) >= std::max(a.left, b.left) &&
           std::min(a.top, b.top) >= std::max(a.bottom, b.bottom);
}

CEDOCRect Widened(const CEDOCRect& box)
{
    const float dx = box.Width() / 10, dy = box.Height() / 10;
    return CEDOCRect(box.left - dx, box.top + dy, box.right + dx, box.bottom - dy);
}

bool IsGroup(const CEDOCPath* path)
{
    return path->kind == CEDOCPath::kGeneralPath;
}

int MemberId(const CEDOCObject* object)
{
    const auto* node = dynamic_cast<const CEDOCNode*>(object);
    return node ? node->id : -1;
}

// The members of both, `into`'s first: the smaller list's are moved into the larger, so that
// a picture taking in many small ones one at a time stays linear. Their drawing order is
// restored once, when the pictures are made (SortMembers).
void MoveMembers(CEDOCPath& from, CEDOCPath& into)
{
    if (!from.subPaths)
        return;
    if (!into.subPaths)
        into.subPaths = new CEDOCObList(10);
    if (into.subPaths->GetCount() < from.subPaths->GetCount()) {
        while (!into.subPaths->IsEmpty())
            from.subPaths->AddHead(into.subPaths->RemoveTail());
        std::swap(into.subPaths, from.subPaths);
    } else {
        while (!from.subPaths->IsEmpty())
            into.subPaths->AddTail(from.subPaths->RemoveHead());
    }
}

// The members in the order the page draws them: a picture that takes in one drawn before it
// must not paint that one over the rest (a page's backdrop over its image). Members of one id
// keep the order in which they were taken in.
void SortMembers(CEDOCPath& picture)
{
    if (!picture.subPaths || picture.subPaths->GetCount() < 2)
        return;
    std::vector<std::pair<int, CEDOCObject*>> members;
    members.reserve(static_cast<size_t>(picture.subPaths->GetCount()));
    for (ListPosition p = picture.subPaths->GetHeadPosition(); p;) {
        CEDOCObject* member = picture.subPaths->GetNextValue(p);
        members.emplace_back(MemberId(member), member);
    }
    auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(members.begin(), members.end(), byId))
        return;
    std::stable_sort(members.begin(), members.end(), byId);
    picture.subPaths->RemoveAll();
    for (const auto& member : members)
        picture.subPaths->AddTail(member.second);
}

void Absorb(CEDOCPath& into, CEDOCPath* other)
{
    into.UnionWith(*other);
    MoveMembers(*other, into);
    if (IsGroup(other))
        into.kind = CEDOCPath::kGeneralPath;
    delete other;
}

} // namespace

void RegisterPhraseFormats(const CEDOCObList& objects, CEDOCObList& fonts, CEDOCObList& colours)
{
    for (auto position = objects.GetHeadPosition(); position;) {
        const auto* phrase = dynamic_cast<const CEDOCPhrase*>(objects.GetNextValue(position));
        if (!phrase || !phrase->font)
            continue;
        FindOrAddFont(fonts, CEDOCFontExt(*phrase));
        ColourIndexInTable(colours, phrase->textColor, false);
        ColourIndexInTable(colours, phrase->backgroundColor, false);
    }
}

void GroupGraphics(CEDOCObList& working, const CEDOCRect& pageRect, CEDOCObList& discarded)
{
    // First pass: neighbours in drawing order that overlap and carry no backdrop of their own
    // become one picture when either is drawn as one (an image, a group or a clipped path).
    std::vector<CEDOCPath*> placed;
    CEDOCPath* current = nullptr;
    while (!working.IsEmpty()) {
        CEDOCObject* taken = working.RemoveHead();
        auto* construct = dynamic_cast<CEDOCConstruct*>(taken);
        if (!construct) {
            discarded.AddTail(taken);
            continue;
        }
        CEDOCPath* object = nullptr;
        uint32_t backdrop = kNoColor;
        const CEDOCPath* clip = nullptr;
        bool drawnAsOne = false;
        if (auto* image = dynamic_cast<CEDOCImage*>(construct)) {
            object = new CEDOCPath;
            object->kind = CEDOCPath::kGeneralPath;
            object->paintFlags = kPictureFlag;
            object->id = image->id;
            object->CEDOCRect::operator=(*image);
            object->color = image->maskBackground;
            object->linkedImage = image;
            backdrop = image->maskBackground;
            clip = image->clipPath;
            drawnAsOne = true;
        } else if (auto* path = dynamic_cast<CEDOCPath*>(construct)) {
            if (path->paintFlags != 0 && (path->paintFlags & ~kClipFlags) == 0) {
                // Sets a clip and paints nothing; kept aside, as a structure may still point at it.
                discarded.AddTail(path);
                continue;
            }
            object = path;
            backdrop = path->color;
            clip = path->clipPath;
            // A form field's look is drawn as one picture, as the page shows it.
            drawnAsOne = IsGroup(path) || (clip && clip->subPaths && !clip->subPaths->IsEmpty()) || path->inFormWidget;
        } else {
            discarded.AddTail(taken);
            continue;
        }
        CEDOCRect box = *object;
        if (clip) {
            CEDOCRect cut;
            if (cut.SetIntersection(box, *clip) && cut.left <= cut.right && cut.bottom <= cut.top)
                box = cut;
        }
        if (current && Meet(box, *current) && backdrop == kNoColor && current->color == kNoColor &&
            (drawnAsOne || IsGroup(current))) {
            current->UnionWith(box);
            current->subPaths->AddTail(object);
            current->kind = CEDOCPath::kGeneralPath;
            while (!placed.empty()) {
                CEDOCPath* before = placed.back();
                if (!Meet(*before, *current) || !(IsGroup(before) || IsGroup(current)) || before->color != current->color)
                    break;
                placed.pop_back();
                Absorb(*before, current);
                before->kind = CEDOCPath::kGeneralPath;
                current = before;
            }
            continue;
        }
        if (current)
            placed.push_back(current);
        current = new CEDOCPath;
        current->id = object->id;
        current->color = backdrop;
        current->CEDOCRect::operator=(box);
        current->subPaths = new CEDOCObList(10);
        current->subPaths->AddTail(object);
        current->kind = drawnAsOne ? CEDOCPath::kGeneralPath : 16;
        current->segmentStyle = 0x80000;
    }
    if (current)
        placed.push_back(current);

    // Second pass: small neighbours of one backdrop, and groups with what they touch, merge;
    // boxes are widened by a tenth on every side, so near neighbours count as touching.
    const float quarterWidth = std::abs(pageRect.Width()) / 4, quarterHeight = std::abs(pageRect.Height()) / 4;
    auto small = [&](const CEDOCPath* path) {
        return path->Width() < quarterWidth && path->Height() < quarterHeight;
    };
    // Each placed picture with its widened box, worked out once: the backward scan compares
    // every pair of a page's pictures, so it must stay a few comparisons each.
    struct Placed {
        CEDOCPath* path;
        CEDOCRect wide;
    };
    std::vector<Placed> result;
    result.reserve(placed.size());
    for (CEDOCPath* object : placed) {
        CEDOCRect wide = Widened(*object);
        for (size_t index = result.size(); index-- > 0;) {
            if (index >= result.size())
                continue;
            CEDOCPath* other = result[index].path;
            if (IsGroup(other) && IsGroup(object) && (other->color != kNoColor || object->color != kNoColor))
                break;
            if (!Meet(result[index].wide, wide) || other->color != object->color ||
                !(IsGroup(other) || IsGroup(object) || (small(other) && small(object))))
                continue;
            std::vector<Placed> out(result.begin() + static_cast<std::ptrdiff_t>(index), result.end());
            result.resize(index);
            for (bool grew = true; grew;) {
                grew = false;
                for (const Placed& candidate : out)
                    if (Meet(candidate.wide, wide) && !object->Contains(*candidate.path)) {
                        const CEDOCRect before = *object;
                        object->UnionWith(*candidate.path);
                        wide = Widened(*object);
                        grew = grew || !before.IsEqual(*object);
                    }
            }
            for (Placed& candidate : out) {
                if (Meet(candidate.wide, wide))
                    Absorb(*object, candidate.path);
                else
                    result.push_back(candidate);
            }
            wide = Widened(*object);
        }
        result.push_back({object, wide});
    }
    for (const Placed& object : result) {
        SortMembers(*object.path);
        working.AddTail(object.path);
    }
}

namespace {

// Where a turned phrase's text starts on its baseline: its first drawn glyph's, else the middle
// of its box.
CEDOCPoint BaselineStart(const CEDOCPhrase& phrase)
{
    for (ListPosition p = phrase.letters.GetHeadPosition(); p;) {
        const auto* letter = dynamic_cast<const CEDOCLetter*>(phrase.letters.GetNextValue(p));
        if (letter && (letter->baselineStart.x != letter->baselineEnd.x || letter->baselineStart.y != letter->baselineEnd.y))
            return letter->baselineStart;
    }
    return {(phrase.left + phrase.right) / 2, (phrase.top + phrase.bottom) / 2};
}

// The phrases of one baseline, first along the text first.
struct TurnedLine {
    int angle = 0;
    float across = 0;   // the baseline's distance from the origin, across the text
    float size = 0;
    std::vector<std::pair<float, CEDOCPhrase*>> members;   // how far along the text, phrase
};

// Joins the phrases of one baseline into its first, a blank between two that stand apart by
// more than a quarter of an average character.
CEDOCPhrase* JoinTurnedLine(TurnedLine& line)
{
    std::stable_sort(line.members.begin(), line.members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    CEDOCPhrase* first = line.members.front().second;
    const double radians = first->angle * 3.14159265358979323846 / 180;
    // Angles turn clockwise: text at 315 degrees runs up and to the right.
    const float cosine = static_cast<float>(std::cos(radians)), sine = -static_cast<float>(std::sin(radians));
    // How far along the text direction a box starts and ends.
    auto along = [&](const CEDOCRect& box, bool end) {
        const float xs[2] = {box.left, box.right}, ys[2] = {box.bottom, box.top};
        float best = end ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
        for (float x : xs)
            for (float y : ys)
                best = end ? std::max(best, x * cosine + y * sine) : std::min(best, x * cosine + y * sine);
        return best;
    };
    CEDOCRect previous = *first;
    for (size_t i = 1; i < line.members.size(); ++i) {
        CEDOCPhrase* next = line.members[i].second;
        const float width = first->font ? first->font->avgCharWidth * first->size : 0;
        // The upright boxes of turned words overlap along the text by about a line's height;
        // the glyphs' baselines give the true gap.
        float gap;
        if (!GapAlongBaseline(*first, *next, gap))
            gap = along(*next, false) - along(previous, true);
        if (gap > 0.25f * width) {
            first->letters.AddTail(new CEDOCLetter(first->scale, first->angle, first->textColor,
                                                   first->backgroundColor, ' ', first->font, first->size, previous,
                                                   first->id));
            first->text += u' ';
        }
        first->letters.AddTailList(next->letters);
        next->letters.RemoveAll();
        first->text += next->text;
        first->UnionWith(*next);
        previous = *next;
        delete next;
    }
    return first;
}

} // namespace

void MergeRotatedPhrases(CEDOCObList& rotated)
{
    std::vector<TurnedLine> lines;
    CEDOCObList keep;
    while (!rotated.IsEmpty()) {
        CEDOCObject* object = rotated.RemoveHead();
        auto* phrase = dynamic_cast<CEDOCPhrase*>(object);
        if (!phrase) {
            keep.AddTail(object);
            continue;
        }
        const double radians = phrase->angle * 3.14159265358979323846 / 180;
        const float cosine = static_cast<float>(std::cos(radians)), sine = -static_cast<float>(std::sin(radians));
        const CEDOCPoint start = BaselineStart(*phrase);
        const float across = -start.x * sine + start.y * cosine;
        const float along = start.x * cosine + start.y * sine;
        const int angle = static_cast<int>(std::lround(phrase->angle));
        const float size = std::fabs(phrase->size);
        // A baseline takes the phrases standing within half the smaller size of it.
        auto found = std::find_if(lines.begin(), lines.end(), [&](const TurnedLine& line) {
            return line.angle == angle && std::fabs(line.across - across) < 0.5f * std::min(line.size, size);
        });
        if (found == lines.end()) {
            lines.push_back({angle, across, size, {}});
            found = std::prev(lines.end());
        }
        found->members.emplace_back(along, phrase);
    }
    for (TurnedLine& line : lines)
        rotated.AddTail(JoinTurnedLine(line));
    rotated.AddTailList(keep);
}

bool IsThinLine(BRow* row, BRow* next, void*)
{
    if (!row)
        return false;
    float height = row->GetTop() - row->GetBottom();
    if (HasRuleBetweenRows(row, next, false, 0))
        height -= 1;
    return height < 1;
}
