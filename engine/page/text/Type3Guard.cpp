/*
 * Decides from the font's kind, the guard flag and the byte count whether a string shows, updating
 * kind and flag, so calls must follow showing order.
 */
#include "engine/page/text/Type3Guard.h"

Type3GuardResult CheckType3Guard(int& type3Kind, std::size_t byteCount, bool& guard)
{
    Type3GuardResult result;
    if (type3Kind == 0) {
        guard = false;
        return result;
    }
    if (type3Kind != 1) {
        guard = false;
        result.show = true;
        return result;
    }
    if (guard) {
        result.hideLastPhrase = true;
        type3Kind = 0;
        guard = false;
        return result;
    }
    // An empty string counts as isolated too.
    if (byteCount <= 1) {
        guard = true;
        result.show = true;
        return result;
    }
    type3Kind = 0;
    return result;
}
