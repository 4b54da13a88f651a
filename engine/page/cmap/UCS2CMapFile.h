#pragma once
// The UCS2 CMap files of the resource folder: for a CID font, the file named after its character
// collection (Adobe-Japan1-UCS2, Adobe-Identity-0, ...) gives the Unicode value of each CID.
// The name is built from the document's CIDSystemInfo, so a Registry or Ordering that is not
// made only of letters, digits, '-' and '_', or a Supplement outside 0-9, opens no file: a
// crafted font must not name a file outside the folder. A missing or damaged file is no error.
// Throws nothing but std::bad_alloc.
#include "engine/page/cmap/CIDInfoMap.h"

#include <string>

// The file name for a character collection; false when the parts are not safe to use.
bool UCS2CMapFileName(const std::string& registry, const std::string& ordering, int supplement,
                      std::string& name);

// Merges the collection's UCS2 file from `folder` into a CID font's map: an existing CID gets
// the file's Unicode value, a new one is inserted with `defaultWidth`. For the collection
// Adobe-Identity every entry then takes its own CID as Unicode value, file or not. An empty
// folder does nothing. The font object calls this for its CIDFontType0 or CIDFontType2 font
// (a Type 0 font for its descendant).
void LoadUCS2CMapFile(CIDInfoMap& map, int defaultWidth, const std::string& registry,
                      const std::string& ordering, int supplement, const std::string& folder);
