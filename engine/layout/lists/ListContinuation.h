#pragma once
// How the writers number and nest the lists they found: a list goes on over a page break, and
// the first item of a sub-list may stand on its parent item's line ("3. a) text").
#include "engine/page/model/CEDOCString.h"

#include <string>
#include <vector>

class BHybridLine;
class BList;
class CEDOCPhrase;

// A marker's form: what is left of its text without letters and digits ("()", ".", a bullet).
std::u16string ListMarkerForm(const CEDOCString& text);

// The marker of a sub-list's first item standing on its parent item's line: the line's first
// phrase after its own marker, when a deeper level of `list` takes it as one of its markers;
// `depth` becomes that level's depth. Null (and `depth` unchanged) otherwise. The list must
// have been prepared (markers taken out of the lines, depths given).
const CEDOCPhrase* FindInnerMarker(BList& list, const BHybridLine& line, int& depth);

// The lists met so far in a document, carried from page to page.
struct ListTrail {
    struct Level {
        float markerLeft;
        std::u16string form;
        int depth;
    };
    int number = 0;            // the last list's number, counted from 1
    std::vector<Level> levels; // the last list's levels
    bool newPage = true;       // no list met on this page yet
    bool textSince = false;    // a paragraph or table met since the last list
    // Off: every list starts anew and numbers from 1, and no line of a page ends an item of the
    // page before (engine/layout/DEPARTURES.md).
    bool goesOnOverPages = true;
    // Off: a sub-list's marker on its parent item's line stays text of the parent item.
    bool innerMarkers = true;

    // A page starts.
    void BeginPage() { newPage = true; }
    // Text other than a list was met.
    void NoteText() { textSince = true; }
    // A list whose first marker is `firstMarker` (may be null) at depth `firstDepth` starts:
    // it goes on from the last list when it is the first of its page, or nothing stood between
    // them, and its first marker stands where a level of the last list stood, in the same form.
    // Answers the depth offset its items take; the list's number is `number` afterwards.
    int BeginList(const CEDOCPhrase* firstMarker, int firstDepth);
    // An item's marker at its final depth, remembered for the next list.
    void NoteMarker(const CEDOCPhrase& marker, int depth);
    // Where the text of the last item met starts (after its marker).
    void NoteItemText(float left) { itemTextLeft = left; }
    // Whether a line of text starting at `left`, the first thing of a page, ends the last item
    // of the page before: it stands at that item's text edge with nothing met in between.
    bool ContinuesLastItem(float left) const;
    // FindInnerMarker, unless inner markers are switched off.
    const CEDOCPhrase* InnerMarker(BList& list, const BHybridLine& line, int& depth) const
    {
        return innerMarkers ? FindInnerMarker(list, line, depth) : nullptr;
    }

    float itemTextLeft = -1;
};
