/*
 * Carries a list over page breaks by comparing markers' left edges and forms, and finds a sub-list
 * marker on its parent item's line. BeginList checks a new list's first marker against the levels
 * NoteMarker stored. ContinuesLastItem has to be asked before BeginList, which clears the page
 * flag it reads.
 */
#include "engine/layout/lists/ListContinuation.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>

// Only ASCII letters and digits are dropped, so "3." and "12." share the form ".", and "1)" and
// "a)" share ")".
std::u16string ListMarkerForm(const CEDOCString& text)
{
    std::u16string form;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            form += c;
    }
    return form;
}

const CEDOCPhrase* FindInnerMarker(BList& list, const BHybridLine& line, int& depth)
{
    ListPosition p = line.objects.GetHeadPosition();
    if (!p)
        return nullptr;
    const CEDOCPhrase* first = AsPhrase(line.objects.GetNextValue(p));
    // Something must follow the marker on its own line; a null entry is where merged lines part.
    if (!first || !p || !line.objects.GetAtValue(p))
        return nullptr;
    const int own = std::max(line.listDepth, 0);
    for (ListPosition q = list.levels.GetHeadPosition(); q;) {
        auto* level = static_cast<BListStackEntry*>(list.levels.GetNextValue(q));
        if (level->depth > own && level->MatchLine(*first, false) >= 0) {
            // A level none of whose items stands on a line of its own is no sub-list: every
            // numbered line of a listing whose text opens with "%" or "-" would otherwise
            // take two lines, its number alone on the first.
            bool itemsOfItsOwn = false;
            for (ListPosition r = list.lines.GetHeadPosition(); r && !itemsOfItsOwn;) {
                const auto* other = static_cast<const BHybridLine*>(list.lines.GetNextValue(r));
                itemsOfItsOwn = other->listDepth == level->depth && other->markerPhrase;
            }
            // Ends the whole search; deeper levels that might also match are not tried.
            if (!itemsOfItsOwn)
                return nullptr;
            depth = level->depth;
            return first;
        }
    }
    return nullptr;
}

int ListTrail::BeginList(const CEDOCPhrase* firstMarker, int firstDepth)
{
    int offset = 0;
    bool goesOn = false;
    if (firstMarker && goesOnOverPages && (newPage || !textSince))
        for (const Level& level : levels)
            if (std::fabs(level.markerLeft - firstMarker->left) <= 1 && level.form == ListMarkerForm(firstMarker->text)) {
                goesOn = true;
                // A sub-list alone on its page starts at depth 0; matching a level stored at depth
                // 1 gives offset 1.
                offset = level.depth - firstDepth;
                break;
            }
    if (!goesOn) {
        ++number;
        // Levels survive when the list goes on, so outer levels absent from this page can still
        // match later.
        levels.clear();
    }
    newPage = false;
    textSince = false;
    return offset;
}

void ListTrail::NoteMarker(const CEDOCPhrase& marker, int depth)
{
    const Level level{marker.left, ListMarkerForm(marker.text), depth};
    auto same = std::find_if(levels.begin(), levels.end(), [&](const Level& l) {
        return std::fabs(l.markerLeft - level.markerLeft) <= 1 && l.form == level.form;
    });
    // The first depth noted for a position and form stays.
    if (same == levels.end())
        levels.push_back(level);
}

bool ListTrail::ContinuesLastItem(float left) const
{
    // An offset of 0.4 still matches.
    return goesOnOverPages && newPage && !textSince && number > 0 && itemTextLeft >= 0 &&
           std::fabs(left - itemTextLeft) <= 1;
}
