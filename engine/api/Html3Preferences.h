#pragma once
// The HTML 3 preference block: the library converts nothing with it, but hosts ask for its
// defaults and hand it back. Every buffer in it comes from malloc.
#include "tideconvlib.h"

namespace tideconv {

// A new block with its defaults and its 25-entry entity table; NULL when memory runs out
// (nothing is left allocated).
HTML3PREFS* NewDefaultHtml3Prefs();

// Frees every entity text, the table, the optional buffers that are set, and the block.
void FreeHtml3Prefs(HTML3PREFS* prefs);

} // namespace tideconv
