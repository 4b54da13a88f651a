#pragma once
// Fuzz targets swallow every failure the page interpreter and the reader raise on purpose;
// any other exception is a finding and stops the run like a crash.
#include "engine/page/failure/PageFailure.h"

#include <cstdio>
#include <cstdlib>

// Call only inside a catch block.
inline void SwallowPageFailure()
{
    const PageFailure failure = CurrentPageFailure();
    if (failure.kind == PageFailureKind::kInternal) {
        std::fprintf(stderr, "unexpected failure: %s\n", failure.message.c_str());
        std::abort();
    }
}
