#pragma once
// A Type 3 font's glyph procedures, each interpreted once into records and kept with the
// font record for as long as it lives.
#include "htmlengine/reader/content/ImageRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace glean {

class CConvDocument;
class CResourceSet;
struct CPdfFont;

struct CType3Glyph {
    std::string name; // the CharProcs key
    std::unique_ptr<CDisplayRecord, CDisplayChainDeleter> records;
};

struct CType3Font {
    std::vector<CType3Glyph> glyphs;
    // The font's own resources, loaded; null when it has none.
    std::shared_ptr<CResourceSet> resourceSet;
};

// The procedures of `font` (null for a font that is not Type 3), read on first use with the
// font's own resources, or `resources` when it has none. A procedure that cannot be decoded
// has no records.
CType3Font* LoadType3Font(CPdfFont& font, CConvDocument& document, const std::shared_ptr<CPdfObject>& resources);

} // namespace glean
