#pragma once
// Pieces of RTF text that both RTF writers write the same way: text units in the 1252 code
// page with everything else as "\u" code units, picture shapes of JPEG bytes, and the
// definition of a borderless table row. Append to a document body; throw nothing but
// allocation failure.
#include <cstdint>
#include <string>
#include <vector>

namespace glean {

class CRtfDocument;

// One UTF-16 unit: "{", "}" and "\" escaped, a zero unit as "X", units from 0x80 to 0x9F and
// from 255 on as "\u<signed 16-bit value>?", any other as its byte.
void AppendRtfUnit(std::string& out, char16_t unit);

// A shape's box in twips from the page's top-left corner.
struct RtfShapeBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A picture shape behind the text: "{\shp" ... "{\pict\jpegblip" with the JPEG bytes as hex,
// or `emptyText` when there are none. `textWrap` is the "\shpfblwtxt" value.
void AppendRtfPictureShape(CRtfDocument& document, const RtfShapeBox& box, int32_t textWrap, int32_t order,
                           int32_t shapeId, const std::vector<uint8_t>& jpeg, const char* emptyText);

// The definition that closes a borderless row of `columns` equal cells over 8640 twips.
void AppendRtfRowDefinition(CRtfDocument& document, int32_t columns);

} // namespace glean
