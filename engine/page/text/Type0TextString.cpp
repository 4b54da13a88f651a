/*
 * Decodes a Type 0 string in two passes: DecodeText makes the UTF-16 text, then one of two
 * routines gives its units their metrics, so the text must be complete before either runs. With a
 * stream Encoding the CIDs come from the font; otherwise MetricsByCodes walks the bytes code by
 * code through LookupCID. The codes are filled last, from the bytes or the text, and all three
 * sequences end up equally long.
 */
#include "engine/page/text/Type0TextString.h"

#include "engine/page/cmap/PredefinedCMapStore.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kIdentityH = 0;
constexpr int kIdentityV = 1;

// The first call, without a buffer, gives the size to allocate; the second fills the buffer with
// big-endian byte pairs, one pair per unit. A last byte without a partner is dropped.
std::u16string MapThroughCMap(const OrelFont& font, const uint8_t* bytes, uint32_t count,
                              const PredefinedCMapStore* store, int cmapId)
{
    const uint32_t n = font.MapCMapCodesToUnicode(bytes, count, nullptr, 0, store, cmapId);
    std::vector<uint8_t> buffer(n);
    const uint32_t got = font.MapCMapCodesToUnicode(bytes, count, buffer.data(), 2 * count, store, cmapId);
    std::u16string text;
    for (uint32_t i = 0; i + 1 < std::min(got, n); i += 2)
        text.push_back(static_cast<char16_t>((buffer[i] << 8) | buffer[i + 1]));
    return text;
}

std::u16string DecodeText(const std::string& bytes, const FontTextInfo& info, const OrelFont& font,
                          const Type0Streams& streams, const PredefinedCMapStore* store)
{
    std::u16string text;
    // The trie's result is final, even when empty: zero units become spaces and the byte fallbacks
    // below are not tried.
    if (streams.encodingIsStream && streams.toUnicodeIsStream) {
        text = font.MapCodesToUnicodeByTrie(bytes);
        std::replace(text.begin(), text.end(), u'\0', u' ');
        return text;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    text = MapThroughCMap(font, data, static_cast<uint32_t>(bytes.size()), store, info.cmapId);
    // When nothing was mapped, the bytes themselves are read as big-endian pairs, an odd last byte
    // being the high half: 00 41 42 gives U+0041 and U+4200.
    if (text.empty()) {
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            const uint8_t low = i + 1 < bytes.size() ? data[i + 1] : 0;
            text.push_back(static_cast<char16_t>((data[i] << 8) | low));
        }
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 0)
            continue;
        // Which byte of a multi-byte code was meant is unknown; the byte at the unit's index
        // is kept when it says something.
        const uint8_t byte = i < bytes.size() ? data[i] : 0;
        text[i] = byte != 0 ? byte : u' ';
    }
    return text;
}

GlyphMetrics RecordOf(const CIDMetrics& m)
{
    GlyphMetrics r;
    r.width = m.width;
    r.verticalAdvance = m.verticalAdvance;
    r.originX = m.originX;
    r.originY = m.originY;
    return r;
}

GlyphMetrics RecordOfCID(const FontTextInfo& info, long cid)
{
    if (cid >= 0 && cid < static_cast<long>(info.cidMetrics.size()))
        return RecordOf(info.cidMetrics[static_cast<std::size_t>(cid)]);
    return RecordOf(info.defaultCIDMetrics);
}

// The CID of the code at the start of `bytes` under the font's predefined CMap. An Identity
// CMap whose file is not in the resource folder still maps each two-byte code to itself, so
// the glyphs keep their widths.
int LookupCID(const PredefinedCMapStore* store, int id, const uint8_t* bytes, int count, int& length)
{
    length = 0;
    int cid = PredefinedCMapStore::Lookup(store, id, bytes, count, &length);
    // An odd id that yields CID 0 is tried again under the even id before it, as kIdentityV under
    // kIdentityH; the length then belongs to the second lookup.
    if (cid == 0 && (id & 1)) {
        length = 0;
        cid = PredefinedCMapStore::Lookup(store, id - 1, bytes, count, &length);
    }
    if (cid == 0 && length <= 0 && (id == kIdentityH || id == kIdentityV) &&
        !(store && (store->IsLoaded(kIdentityH) || store->IsLoaded(id)))) {
        length = 2;
        return (bytes[0] << 8) | (count > 1 ? bytes[1] : 0);
    }
    return cid;
}

// Pairs units with CIDs by index, so a unit past the last CID gets an empty record.
void MetricsByCIDs(const std::string& bytes, const FontTextInfo& info, const OrelFont& font, DecodedString& out)
{
    const std::vector<uint16_t> cids = font.MapCodesToCIDs(bytes);
    for (std::size_t i = 0; i < out.text.size(); ++i)
        out.metrics.push_back(i < cids.size() ? RecordOfCID(info, cids[i]) : GlyphMetrics{});
}

void MetricsByCodes(const std::string& bytes, const FontTextInfo& info, const OrelFont& font,
                    const PredefinedCMapStore* store, DecodedString& out)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t units = out.text.size();
    std::size_t pos = 0;
    while (pos < bytes.size() && out.metrics.size() < units) {
        int length = 0;
        const int remaining = static_cast<int>(std::min<std::size_t>(bytes.size() - pos, 0x7FFFFFFF));
        const int cid = LookupCID(store, info.cmapId, data + pos, remaining, length);
        // Capping at the units still without a record keeps the metrics from outgrowing the text.
        const std::size_t left = units - out.metrics.size();
        // A code whose ToUnicode destination is empty shows no unit, so it takes no record.
        const std::size_t k = std::min<std::size_t>(font.UnicodeLengthOfCode(cid), left);
        GlyphMetrics record = (cid == 0 || length < 1) ? RecordOf(info.defaultCIDMetrics) : RecordOfCID(info, cid);
        const int w = record.width;
        for (std::size_t j = 0; j < k; ++j) {
            // The units of one code share its width, the first taking the remainder so that the
            // sum stays exact: 500 over three units gives 168, 166 and 166.
            if (k > 1) {
                const int share = w / static_cast<int>(k);
                record.width = j == 0 ? w - static_cast<int>(k - 1) * share : share;
            }
            record.moreOfCode = j + 1 < k;
            out.metrics.push_back(record);
        }
        // A lookup that reports no length still moves on by two bytes; otherwise the loop could
        // stay on the same code forever.
        pos += static_cast<std::size_t>(length > 0 ? length : 2);
    }
}

}  // namespace

DecodedString DecodeType0TextString(const std::string& bytes, const FontTextInfo& info, const OrelFont& font,
                                    const Type0Streams& streams, const PredefinedCMapStore* store)
{
    DecodedString out;
    out.text = DecodeText(bytes, info, font, streams, store);
    if (streams.encodingIsStream)
        MetricsByCIDs(bytes, info, font, out);
    else
        MetricsByCodes(bytes, info, font, store, out);
    // Units that no code served keep a zero width.
    out.metrics.resize(out.text.size());
    // Equal sizes are taken to mean one byte per unit, so the raw bytes become the codes;
    // otherwise, as when two-byte codes give one unit each, the units serve as codes.
    if (out.text.size() == bytes.size()) {
        for (unsigned char byte : bytes)
            out.codes.push_back(byte);
    } else {
        out.codes.assign(out.text.begin(), out.text.end());
    }
    return out;
}
