#pragma once
// The one place that knows every exception the page interpreter can meet: its own
// OrelException family and everything the reader raises (ReaderFailure). Catch sites catch
// everything and turn it into their own result through these helpers:
// - CurrentPageFailure: what the failure of a page (or of a document) was;
// - SpoilsOnlyItself: an object that fails in any way is left out (a font, a form XObject,
//   a colour space), and the page goes on.
#include "engine/reader/ReaderFailure.h"

#include <string>

enum class PageFailureKind {
    kPageModel,      // the page model could not read an object (`OrelException`)
    kWrongPassword,
    kFileStructure,
    kUnknownFilter,  // `detail`: the filter's name
    kStreamData,
    kOutOfMemory,
    kInternal,
};

struct PageFailure {
    PageFailureKind kind = PageFailureKind::kInternal;
    std::string message;  // for people, never for decisions
    std::string detail;
};

// What the exception being handled means. Call it only inside a catch block.
PageFailure CurrentPageFailure();

// Runs `build`; returns false, with nothing thrown, when it fails in any way.
template <class Build>
bool SpoilsOnlyItself(Build&& build)
{
    try {
        build();
        return true;
    } catch (...) {
        return false;
    }
}
