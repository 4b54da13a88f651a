#pragma once
// Whether a font at a size is known to draw real space characters: remembered in the extraction
// context's ring of ten (font, size) keys once one of its strings showed a space. Throws nothing.
#include "engine/page/text/SimpleTextString.h"

#include <vector>

class ExtractionContext;

// The ring key of a font's base name at an effective size.
int SpaceKey(const char* baseName, double effectiveSize);

// True when the key is in the ring, or when the strings hold a space-class unit or the code 32,
// which puts the key in the ring.
bool SpacesKnown(const char* baseName, double effectiveSize, const std::vector<DecodedString>& strings,
                 ExtractionContext& context);
