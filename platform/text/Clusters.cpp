/*
 * Tests two neighbouring characters for belonging to one sign, by fixed code point ranges and with
 * no state kept between calls.
 */
#include "platform/text/Clusters.h"

namespace platform {

namespace {

bool In(char32_t c, char32_t from, char32_t to) { return c >= from && c <= to; }

bool IsRegionalIndicator(char32_t c) { return In(c, 0x1F1E6, 0x1F1FF); }

bool Extends(char32_t c)
{
    return In(c, 0x0300, 0x036F) || In(c, 0x1AB0, 0x1AFF) || In(c, 0x1DC0, 0x1DFF) || In(c, 0x20D0, 0x20FF) ||
           In(c, 0xFE20, 0xFE2F) || c == 0x200C || c == 0x200D || In(c, 0xFE00, 0xFE0F) ||
           In(c, 0x1F3FB, 0x1F3FF) || In(c, 0xE0020, 0xE007F) || In(c, 0xE0100, 0xE01EF);
}

} // namespace

bool ContinuesCluster(char32_t previous, char32_t c)
{
    // Zero means that nothing comes before, so even a combining mark then starts a sign.
    if (previous == 0)
        return false;
    // A joiner counts on both sides: U+200D continues what precedes it, and as `previous` it draws
    // in the character after it.
    return Extends(c) || previous == 0x200D || (IsRegionalIndicator(previous) && IsRegionalIndicator(c));
}

} // namespace platform
