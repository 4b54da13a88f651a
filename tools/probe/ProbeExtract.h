#pragma once
// What probe extract and probe text share: the per-page loader's option flags, the data and
// rasteriser folders the probe runs pages with, and one page's extraction into a document.
// ExtractProbePage throws what ExtractPage throws.
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/reader/CosHandles.h"

#include <cstdint>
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
// The hexadecimal value of --options into `value` (left as it is without the option); false,
// with a message on stderr, when it is not a hexadecimal number.
bool ReadProbeOptions(const ProbeArgs& args, uint32_t& value);

// The data folder that scripts/install-cmaps.sh fills, and the rasteriser built beside the probe.
std::string ProbeDataFolder();
std::u16string ProbeRasteriserFolder();

// Extracts page `index` (from 0) into `document`, then, when asked, adds the page's link
// areas as the per-page loader does; returns ExtractPage's status word. With reportNotes the
// page's status notes go to stderr, one "page N: note" line each.
int ExtractProbePage(CosDocRef doc, int index, const ProbeExtractSetup& setup, CEDOCDocument& document,
                     bool withLinks = false, bool reportNotes = true);
