/*
 * Keeps one process-wide set of limits, unlocked, which scope objects overwrite and later restore.
 */
#include "engine/page/limits/PageLimits.h"

namespace {

PageLimits& Limits()
{
    static PageLimits limits;
    return limits;
}

} // namespace

const PageLimits& PageLimitsInForce() { return Limits(); }

// The old limits are copied first, so nested scopes must end in reverse order.
ScopedPageLimits::ScopedPageLimits(const PageLimits& limits) : saved_(Limits()) { Limits() = limits; }

ScopedPageLimits::~ScopedPageLimits() { Limits() = saved_; }
