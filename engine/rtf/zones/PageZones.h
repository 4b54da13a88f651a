#pragma once
// The zones of one loaded page as every writer reads them: zone groups of columns of segments
// in reading order, the positioned text boxes and the rotated text. They come from the layout
// analysis, or, when the conversion asks for it and the page carries them, from the zones the
// document stores (StoredZones.h). A PageZones owns its segments; it must go before the page
// document whose objects they hold.
#include "engine/layout/subpages/BWSZones.h"
#include "engine/page/model/CEDOCObGroup.h"

#include <list>
#include <vector>

class BSegment;
class CEDOCPhrase;

// What the page preparation works out for one segment of the zone groups.
struct SegmentLayout {
    const BSegment* segment = nullptr;
    // The vertical room its text may fill (the page's width).
    CEDOCRect band;
    // Left and right limits for its text, -1 for none.
    float leftLimit = -1;
    float rightLimit = -1;
    // The page's graphics (pictures grouped from them) that stand beside it, in id order.
    std::vector<CEDOCObject*> graphics;
    // A run-in label: the first phrase of its first line, standing apart from a text whose
    // lines all start at `labelTextLeft`; written as label, tab, text. Null for none.
    const CEDOCPhrase* label = nullptr;
    float labelTextLeft = 0;
};

class CEDOCPage;
struct ConversionSettings;

struct PageZones {
    PageZones() = default;
    PageZones(const PageZones&) = delete;
    PageZones& operator=(const PageZones&) = delete;
    ~PageZones();

    // Numbers every segment of the page; declared first, so it outlives them.
    BWSZones analyser;
    // Zone groups (each a list of columns holding segments), top to bottom.
    std::list<CEDOCObGroupList*> groups;
    // Positioned text boxes: a frame segment before the paragraphs of each box.
    CEDOCObList positioned{10};
    // Rotated text.
    CEDOCObList skewed{10};
    // With takeLineNumbers set before the analysis, a column of running line numbers is taken
    // out of the page's text into lineNumbers (one text segment) instead of being analysed.
    bool takeLineNumbers = false;
    // With keepMarginNumbers set, an edition's number in the margin beside a single line stays
    // in that line, where plain text reads it, rather than going with the running numbers.
    bool keepMarginNumbers = false;
    CEDOCObList lineNumbers{10};
    // With takeHeaderBand set before the analysis, the page's running header is taken out of
    // the groups into headerBand (its segments, top first).
    bool takeHeaderBand = false;
    CEDOCObList headerBand{10};

    // Filled by the page preparation: one layout per segment of the groups, in zone order, and
    // the graphics it took off the page (owned here; the layouts point into it).
    std::vector<SegmentLayout> layouts;
    CEDOCObList graphics{10};

    // Filled by the stored-zone reader: rows (GivenZoneRow) of zones, and whether the page
    // carries stored zones at all.
    CEDOCObList storedRows{10};
    bool stored = false;
};

// Analyses the page into `zones`. With `mirror` the page is mirrored first for right-to-left
// reading; `rightToLeftOption` is the analyser's right-to-left option. With the stored-zones
// flag a page that carries stored zones takes them (the analyser's result is returned, 1 when
// they could be used); a page that carries none is analysed as without the flag. Otherwise 1.
int DetectPageZones(CEDOCPage& page, const ConversionSettings& settings, bool mirror, int rightToLeftOption,
                    PageZones& zones);
