/*
 * Builds and frees the HTML 3 preference block as a tree of separate C allocations: the block, its
 * entity table and one text per entry. The builder calls the freeing function to undo a
 * half-filled table, which works because zeroed memory leaves the pointers not yet reached null.
 */
#include "engine/api/Html3Preferences.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace tideconv {
namespace {

struct Entity {
    int32_t codePoint;
    int number;  // written as "&#number;"
};

// The bullet maps to 127, not to 149.
constexpr Entity kEntities[] = {
    {8226, 127}, {8364, 128}, {8218, 130}, {402, 131},  {8222, 132}, {8230, 133}, {8224, 134},
    {8225, 135}, {710, 136},  {8240, 137}, {352, 138},  {8249, 139}, {338, 140},  {8216, 145},
    {8217, 146}, {8220, 147}, {8221, 148}, {8211, 150}, {8212, 151}, {732, 152},  {8482, 153},
    {353, 154},  {8250, 155}, {339, 156},  {376, 159},
};
constexpr int kEntityCount = static_cast<int>(std::size(kEntities));
// Room for "&#", three digits, ";" and the terminator, as in "&#151;". A four-digit number would
// be cut short by snprintf.
constexpr std::size_t kEntityTextBytes = 7;

} // namespace

HTML3PREFS* NewDefaultHtml3Prefs()
{
    // Zeroed memory matters: fields not set below read as 0, and the optional buffers stay null
    // for FreeHtml3Prefs.
    auto* prefs = static_cast<HTML3PREFS*>(std::calloc(1, sizeof(HTML3PREFS)));
    if (!prefs) return nullptr;
    prefs->cbSize = CPI_HTML3PREFS_SIZE;
    prefs->setting4 = 62;
    prefs->setting12 = 0x114902;
    prefs->setting16 = 2113;
    prefs->setting20 = 2;
    prefs->setting2216 = 75;
    prefs->setting2220 = 72;
    prefs->setting2224 = 2;
    prefs->setting2236 = 1;
    prefs->setting2244 = 1;
    prefs->setting6372 = 0.5f;
    prefs->entities = static_cast<HTML3ENTITY*>(std::calloc(kEntityCount, sizeof(HTML3ENTITY)));
    if (!prefs->entities) {
        std::free(prefs);
        return nullptr;
    }
    // Set before the loop so that FreeHtml3Prefs walks the whole table after a failure; texts not
    // yet made are null, which free ignores.
    prefs->entityCount = kEntityCount;
    for (int i = 0; i < kEntityCount; ++i) {
        HTML3ENTITY& entry = prefs->entities[i];
        entry.codePoint = kEntities[i].codePoint;
        entry.text = static_cast<char*>(std::calloc(1, kEntityTextBytes));
        if (!entry.text) {
            FreeHtml3Prefs(prefs);
            return nullptr;
        }
        std::snprintf(entry.text, kEntityTextBytes, "&#%d;", kEntities[i].number);
    }
    return prefs;
}

void FreeHtml3Prefs(HTML3PREFS* prefs)
{
    if (!prefs) return;
    if (prefs->entities) {
        // The texts go before the table that holds their pointers.
        for (int i = 0; i < prefs->entityCount; ++i) std::free(prefs->entities[i].text);
        std::free(prefs->entities);
    }
    for (char* buffer : {prefs->buffer824, prefs->buffer1156, prefs->buffer1184, prefs->buffer2228,
                         prefs->buffer6344, prefs->buffer6352, prefs->buffer6360})
        std::free(buffer);
    std::free(prefs);
}

} // namespace tideconv
