#include "engine/page/text/SpacesKnown.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/text/GlyphClasses.h"

#include <algorithm>
#include <cmath>

int SpaceKey(const char* baseName, double effectiveSize)
{
    int key = 0;
    for (const char* p = baseName; p && *p; ++p)
        key += static_cast<signed char>(*p);
    // A size beyond int's range says nothing of its own; keep the sum defined.
    const double tenths = std::trunc(10 * effectiveSize);
    if (std::isfinite(tenths) && std::fabs(tenths) < 1e9)
        key += static_cast<int>(tenths);
    return key;
}

bool SpacesKnown(const char* baseName, double effectiveSize, const std::vector<DecodedString>& strings,
                 ExtractionContext& context)
{
    const int key = SpaceKey(baseName, effectiveSize);
    const int known = std::min(context.spaceKeyCount, ExtractionContext::kSpaceKeys);
    for (int i = 0; i < known; ++i) {
        if (context.spaceKeys[i] == key)
            return true;
    }
    bool found = false;
    // A lambda, not the function itself, so that the test is inlined for every unit.
    const auto spaceClass = [](char16_t u) { return IsSpaceClassUnit(u); };
    for (const DecodedString& s : strings)
        found = found || std::any_of(s.text.begin(), s.text.end(), spaceClass);
    for (const DecodedString& s : strings)
        found = found || std::find(s.codes.begin(), s.codes.end(), 32) != s.codes.end();
    if (!found)
        return false;
    context.spaceKeys[context.spaceKeyCount % ExtractionContext::kSpaceKeys] = key;
    // The ring only needs the count modulo its size once it is full.
    context.spaceKeyCount = context.spaceKeyCount >= ExtractionContext::kSpaceKeys
                                ? ExtractionContext::kSpaceKeys + (context.spaceKeyCount + 1) % ExtractionContext::kSpaceKeys
                                : context.spaceKeyCount + 1;
    return true;
}
