/*
 * Keeps one set of limits for the whole process; scopes that replace it must end in reverse order.
 */
#include "engine/reader/CosLimits.h"

namespace {

ReaderLimits& Limits()
{
    static ReaderLimits limits;
    return limits;
}

} // namespace

const ReaderLimits& ReaderLimitsInForce() { return Limits(); }

ScopedReaderLimits::ScopedReaderLimits(const ReaderLimits& limits) : saved_(Limits()) { Limits() = limits; }

ScopedReaderLimits::~ScopedReaderLimits() { Limits() = saved_; }
