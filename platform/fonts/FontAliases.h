#pragma once
// The faces that PDF files and the writers name by their Windows names, and the
// metric-compatible Debian families that stand in for them, best first. The enumeration
// reports such a face under its Windows name over the first family that is installed, unless
// a face of that name is installed itself. Throws nothing.
#include <span>

namespace platform {

struct FontAlias {
    const char* windowsName;
    const char* families[3]; // null-terminated when shorter
    // The one charset the Windows face is offered under, when the stand-in's own code-page
    // bits say otherwise (a symbol font whose substitute declares Latin 1); -1 to keep them.
    int charset;
};

std::span<const FontAlias> FontAliases();

} // namespace platform
