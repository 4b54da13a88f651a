#pragma once
// What probe extract and probe text share: the per-page loader's option flags, the data and
// rasteriser folders the probe runs pages with, and one page's extraction into a document.
// ExtractProbePage throws what ExtractPage throws.
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/reader/CosHandles.h"

#include <string>

struct ProbeArgs;

// The options the per-page loader extracts with; `--options HEX` replaces them.
constexpr int kProbePageOptions = PerPageLoaderOptions();

struct ProbeExtractSetup {
    int options = kProbePageOptions;
    std::string dataFolder;          // holds "Resource" (the CMaps)
    std::u16string rasteriserFolder; // the rasteriser built beside the probe
};

// Reads --options; false (with a message on stderr) when it is not a hexadecimal number.
bool ReadProbeExtractSetup(const ProbeArgs& args, ProbeExtractSetup& setup);

// Extracts page `index` (from 0) into `document`, then, when asked, adds the page's link
// areas as the per-page loader does; returns ExtractPage's status word. With reportNotes the
// page's status notes go to stderr, one "page N: note" line each.
int ExtractProbePage(CosDocRef doc, int index, const ProbeExtractSetup& setup, CEDOCDocument& document,
                     bool withLinks = false, bool reportNotes = true);
