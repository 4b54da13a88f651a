#include "engine/page/text/SimpleTextString.h"

#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/text/SimpleFontDecoder.h"

#include <algorithm>
#include <cstdint>

namespace {

std::u16string MapToUnicode(const OrelFont& font, const uint8_t* bytes, uint32_t count, bool twoByteCodes)
{
    const uint32_t n = font.MapCodesToUnicode(bytes, count, nullptr, 0, twoByteCodes);
    std::vector<uint8_t> buffer(n + 2);
    const uint32_t got =
        font.MapCodesToUnicode(bytes, count, buffer.data(), static_cast<uint32_t>(buffer.size()), twoByteCodes);
    std::u16string text;
    for (uint32_t i = 0; i + 1 < got; i += 2)
        text.push_back(static_cast<char16_t>((buffer[i] << 8) | buffer[i + 1]));
    return text;
}

// A byte's width shared over the `units` it maps to, the remainder going to the later ones; no
// more records than `limit` in all.
void AppendSharedWidth(int width, uint32_t units, std::size_t limit, DecodedString& out)
{
    int rest = width;
    for (uint32_t j = 0; j < units && out.metrics.size() < limit; ++j) {
        GlyphMetrics record;
        record.width = rest / static_cast<int>(units - j);
        rest -= record.width;
        record.moreOfCode = j + 1 < units;
        out.metrics.push_back(record);
    }
}

// Each byte's width is shared over the units it maps to. A byte that maps to no unit has no
// record to take its width.
void ShareWidths(const OrelFont& font, const FontTextInfo& info, const uint8_t* bytes, uint32_t count,
                 DecodedString& out)
{
    const std::size_t units = out.text.size();
    for (uint32_t i = 0; i < count && out.metrics.size() < units; ++i)
        AppendSharedWidth(info.widths[bytes[i]], font.MapCodesToUnicode(&bytes[i], 1, nullptr, 0, false) / 2, units,
                          out);
}

// A byte the map lacks (it gives the one unit 0) reads through the font's encoding as if the
// font had no map: a map naming only a few codes must not lose the others' text.
void DecodeBytes(const OrelFont& font, const FontTextInfo& info, const uint8_t* bytes, uint32_t count,
                 DecodedString& out)
{
    out.text.clear();
    out.metrics.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const std::u16string units = MapToUnicode(font, &bytes[i], 1, false);
        if (units.size() == 1 && units[0] == 0) {
            DecodeSimpleFontText(&bytes[i], 1, out.text, info, out.metrics, font, false, false);
            continue;
        }
        out.text += units;
        AppendSharedWidth(info.widths[bytes[i]], static_cast<uint32_t>(units.size()), SIZE_MAX, out);
    }
}

}  // namespace

DecodedString DecodeSimpleTextString(const std::string& bytes, bool fromHex, const FontTextInfo& info,
                                     const OrelFont& font)
{
    DecodedString out;
    DecodeSimpleTextString(bytes, fromHex, info, font, out);
    return out;
}

void DecodeSimpleTextString(const std::string& bytes, bool fromHex, const FontTextInfo& info, const OrelFont& font,
                            DecodedString& out)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto count = static_cast<uint32_t>(bytes.size());
    const bool mapped = info.hasToUnicode && !info.hasDifferences;
    // Most strings show codes their font has read before: one unit each, written over the
    // record's earlier contents.
    if (!mapped && DecodeKnownSimpleFontText(data, bytes.size(), out.text, info, out.metrics)) {
        out.codes.assign(data, data + bytes.size());
        return;
    }
    out.text.clear();
    out.codes.clear();
    out.metrics.clear();
    if (mapped) {
        const bool twoByteCodes = fromHex && info.subtype != "TrueType";
        out.text = MapToUnicode(font, data, count, twoByteCodes);
        bool asBytes = !twoByteCodes;
        if (twoByteCodes && std::all_of(out.text.begin(), out.text.end(), [](char16_t u) { return u == 0; })) {
            out.text = MapToUnicode(font, data, count, false);
            asBytes = true;
        }
        if (asBytes && out.text.find(u'\0') != std::u16string::npos)
            DecodeBytes(font, info, data, count, out);
        else
            ShareWidths(font, info, data, count, out);
    } else {
        DecodeSimpleFontText(data, bytes.size(), out.text, info, out.metrics, font, fromHex);
    }
    // Units that no byte served keep a zero width.
    out.metrics.resize(out.text.size());
    if (out.text.size() == bytes.size()) {
        out.codes.assign(data, data + bytes.size());
    } else {
        out.codes.assign(out.text.begin(), out.text.end());
    }
}
