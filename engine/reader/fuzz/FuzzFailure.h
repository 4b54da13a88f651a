#pragma once
// Fuzz targets swallow every failure the reader raises on purpose; any other exception is a
// finding and stops the run like a crash.
#include "engine/reader/ReaderFailure.h"

#include <cstdio>
#include <cstdlib>

// Call only inside a catch block.
inline void SwallowReaderFailure()
{
    const ReaderFailure failure = CurrentReaderFailure();
    if (failure.kind == ReaderFailureKind::kInternal) {
        std::fprintf(stderr, "unexpected failure: %s\n", failure.message.c_str());
        std::abort();
    }
}
