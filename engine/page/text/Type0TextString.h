#pragma once
// Decoding of one string shown in a Type 0 font for text showing: its UTF-16 text through the
// embedded ToUnicode trie or the predefined CMap and the font's Unicode maps, one code per text
// unit, and one metric record per text unit from the font summary's CID metrics. Expects the
// summary of `font`; throws only std::bad_alloc.
#include "engine/page/text/SimpleTextString.h"

#include <string>

class PredefinedCMapStore;

// What the font dictionary's Encoding and ToUnicode are; read once per shown text.
struct Type0Streams {
    bool encodingIsStream = false;
    bool toUnicodeIsStream = false;
};

DecodedString DecodeType0TextString(const std::string& bytes, const FontTextInfo& info, const OrelFont& font,
                                    const Type0Streams& streams, const PredefinedCMapStore* store);
