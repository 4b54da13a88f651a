// The records that hold no pointer keep their published sizes and offsets byte for byte:
// hosts build them by hand. The others take their natural layout, fixed here for 64-bit builds.
#include "tideconvlib.h"

#include <cstddef>

// Stops the build when a field moves. The message joins both names, so a shifted type field in
// CPIZONE reports "CPIZONE.type".
#define TIDE_AT(record, field, offset) static_assert(offsetof(record, field) == (offset), #record "." #field)

// Checking the size against both the constant and the number keeps the record and its published
// constant from drifting apart.
static_assert(sizeof(CPIPRODUCTINFO) == CPI_PRODUCTINFO_SIZE && CPI_PRODUCTINFO_SIZE == 2140);
TIDE_AT(CPIPRODUCTINFO, cbSize, 0);
TIDE_AT(CPIPRODUCTINFO, reserved1, 4);
TIDE_AT(CPIPRODUCTINFO, rasterFolder, 580);
// The offsets leave 520 bytes for each folder field: 580 + 520 = 1100, and 1100 + 520 = 1620.
TIDE_AT(CPIPRODUCTINFO, dataFolder, 1100);
TIDE_AT(CPIPRODUCTINFO, reserved2, 1620);

static_assert(sizeof(CPIRTFOPTIONS) == CPI_RTFOPTIONS_SIZE && CPI_RTFOPTIONS_SIZE == 276);
TIDE_AT(CPIRTFOPTIONS, cbSize, 0);
TIDE_AT(CPIRTFOPTIONS, jpegQuality, 4);
TIDE_AT(CPIRTFOPTIONS, flags, 8);
TIDE_AT(CPIRTFOPTIONS, keywordFile, 12);

static_assert(sizeof(CPIHTML4OPTIONS) == CPI_HTML4OPTIONS_SIZE && CPI_HTML4OPTIONS_SIZE == 1552);
TIDE_AT(CPIHTML4OPTIONS, cbSize, 0);
TIDE_AT(CPIHTML4OPTIONS, flags, 4);
TIDE_AT(CPIHTML4OPTIONS, jpegQuality, 8);
TIDE_AT(CPIHTML4OPTIONS, baseName, 12);
TIDE_AT(CPIHTML4OPTIONS, resolution, 524);
TIDE_AT(CPIHTML4OPTIONS, imageFolder, 528);
TIDE_AT(CPIHTML4OPTIONS, keywordFile, 1040);

// The last field starts at 24 and the record ends at 28, so records in an array follow each other
// every 28 bytes.
static_assert(sizeof(CPIZONE) == 28);
TIDE_AT(CPIZONE, x0, 0);
TIDE_AT(CPIZONE, x1, 4);
TIDE_AT(CPIZONE, y0, 8);
TIDE_AT(CPIZONE, y1, 12);
TIDE_AT(CPIZONE, type, 16);
TIDE_AT(CPIZONE, page, 20);
TIDE_AT(CPIZONE, flags, 24);

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// These offsets hold only with 8-byte pointers, so builds with another pointer size skip the
// checks.
static_assert(sizeof(CPIMONITOR) == CPI_MONITOR_SIZE && CPI_MONITOR_SIZE == 24);
TIDE_AT(CPIMONITOR, callback, 8);
TIDE_AT(CPIMONITOR, reserved, 16);
static_assert(sizeof(HtmlMemoryResult) == 24 && sizeof(HtmlMemoryImage) == 24);
static_assert(sizeof(HTML3ENTITY) == 16);
static_assert(sizeof(HTML3PREFS) == 8472);
TIDE_AT(HTML3PREFS, entityCount, 808);
TIDE_AT(HTML3PREFS, entities, 816);
TIDE_AT(HTML3PREFS, setting6372, 6416);
#endif
