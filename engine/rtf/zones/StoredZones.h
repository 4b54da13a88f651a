#pragma once
// Zones a document stores in private entries of its page dictionaries: each a rectangle, a
// kind and a place in the reading order. They are read into the rows of zones the layout
// analyser takes instead of analysing the page.
#include "engine/reader/CosHandles.h"

class BSegment;
class CEDOCPage;
class CEDOCRect;
class PageAnalysisRecord;
struct ConversionSettings;
struct PageZones;

// Result codes of the reader.
constexpr int kStoredZonesOk = 1;
constexpr int kStoredZonesOverlap = 32;
constexpr int kStoredZonesInvalid = 33;

// A new segment for a stored zone of `zoneType` (0 or 5 text, or contents with `contents`;
// 1 table; 3 list; 4 item text), its box copied; null for any other type.
BSegment* CreateZoneSegment(PageAnalysisRecord& record, const CEDOCRect& box, int zoneType, bool contents,
                            bool findBorder);

// Reads the page's stored zones into `zones` (storedRows, positioned text boxes into
// positioned; `stored` set when the page carries any). On a right-to-left page the boxes are
// mirrored as the page is. 1; 33 when an entry is malformed or of an unknown type; 32 when
// two zones overlap. What was read before a failure stays in `zones`.
int LoadPrivateAnnotationZones(CosObjRef pageObject, PageZones& zones, bool rightToLeft, const CEDOCPage& page);

// Reads page `pageIndex`'s stored zones when the settings ask for them; 1 otherwise, or when
// they read.
int LoadStoredZonesIfAsked(CosDocRef document, int pageIndex, const CEDOCPage& page,
                           const ConversionSettings& settings, bool rightToLeft, PageZones& zones);
