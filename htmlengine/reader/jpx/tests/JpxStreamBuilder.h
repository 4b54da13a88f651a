#pragma once
// Builds small codestreams and JP2 files whose packets are all empty: every coefficient is 0,
// so an unsigned component decodes to mid-grey. Fields are plain so that tests can spoil them.
#include <cstdint>
#include <string>
#include <vector>

namespace jpxtest {

struct ComponentSpec {
    uint8_t ssiz = 7;  // precision - 1, bit 7 signed
    uint8_t xr = 1, yr = 1;
};

struct CodestreamSpec {
    uint32_t width = 4, height = 4, xo = 0, yo = 0;
    uint32_t tileWidth = 4, tileHeight = 4, xto = 0, yto = 0;
    std::vector<ComponentSpec> components{ComponentSpec{}};
    uint8_t progression = 0;
    uint16_t layers = 1;
    uint8_t componentTransform = 0;
    uint8_t levels = 1;
    uint8_t transform = 1;
    bool withQcd = true;
    int cocComponent = -1;  // a COC giving this component no decomposition levels
    uint16_t isot = 0;
    uint32_t packetCount = 0;  // 0: one per component, resolution and layer
    bool psotZero = false;     // the tile-part runs to the end of the codestream
};

class ByteWriter {
public:
    std::vector<uint8_t> bytes;
    ByteWriter& U8(uint32_t v) { bytes.push_back(uint8_t(v)); return *this; }
    ByteWriter& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    ByteWriter& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    ByteWriter& Text(const char* t) { for (; *t; ++t) U8(uint8_t(*t)); return *this; }
    ByteWriter& Bytes(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); return *this; }
};

inline std::vector<uint8_t> BuildCodestream(const CodestreamSpec& s)
{
    ByteWriter w;
    const uint32_t c = uint32_t(s.components.size());
    w.U16(0xFF4F);
    w.U16(0xFF51).U16(38 + 3 * c).U16(0).U32(s.width).U32(s.height).U32(s.xo).U32(s.yo);
    w.U32(s.tileWidth).U32(s.tileHeight).U32(s.xto).U32(s.yto).U16(c);
    for (const ComponentSpec& comp : s.components)
        w.U8(comp.ssiz).U8(comp.xr).U8(comp.yr);
    w.U16(0xFF52).U16(12).U8(0).U8(s.progression).U16(s.layers).U8(s.componentTransform);
    w.U8(s.levels).U8(4).U8(4).U8(0).U8(s.transform);
    if (s.cocComponent >= 0)
        w.U16(0xFF53).U16(9).U8(uint32_t(s.cocComponent)).U8(0).U8(0).U8(4).U8(4).U8(0).U8(s.transform);
    if (s.withQcd) {
        const uint32_t bands = 3u * s.levels + 1;
        w.U16(0xFF5C).U16(3 + bands).U8(0x40);
        for (uint32_t b = 0; b < bands; ++b)
            w.U8((9 + (b == 0 ? 0 : 1)) << 3);
    }
    uint32_t packets = s.packetCount;
    if (packets == 0)
        for (uint32_t i = 0; i < c; ++i)
            packets += (int(i) == s.cocComponent ? 1u : s.levels + 1u) * s.layers;
    w.U16(0xFF90).U16(10).U16(s.isot).U32(12 + 2 + packets).U8(0).U8(1);
    w.U16(0xFF93);
    for (uint32_t i = 0; i < packets; ++i)
        w.U8(0);  // an empty packet
    w.U16(0xFFD9);
    return w.bytes;
}

inline std::vector<uint8_t> Box(const char* type, const std::vector<uint8_t>& data)
{
    ByteWriter w;
    w.U32(uint32_t(data.size() + 8)).Text(type).Bytes(data);
    return w.bytes;
}

inline std::vector<uint8_t> ImageHeader(uint32_t width, uint32_t height, uint16_t components, uint8_t bpc,
                                        uint8_t compression = 7)
{
    return Box("ihdr", ByteWriter().U32(height).U32(width).U16(components).U8(bpc).U8(compression).U8(0).U8(0).bytes);
}

inline std::vector<uint8_t> EnumeratedColour(uint32_t space, int8_t precedence = 0)
{
    return Box("colr", ByteWriter().U8(1).U8(uint8_t(precedence)).U8(0).U32(space).bytes);
}

inline std::vector<uint8_t> ProfileColour()
{
    return Box("colr", ByteWriter().U8(2).U8(0).U8(0).U32(0x00000010).Text("fake profile").bytes);
}

// Signature, file type, a header superbox of the given boxes, then the codestream box (if any).
inline std::vector<uint8_t> BuildJp2(const std::vector<std::vector<uint8_t>>& headerBoxes,
                                     const std::vector<uint8_t>& codestream)
{
    ByteWriter header;
    for (const auto& box : headerBoxes)
        header.Bytes(box);
    ByteWriter w;
    w.Bytes(Box("jP  ", ByteWriter().U32(0x0D0A870A).bytes));
    w.Bytes(Box("ftyp", ByteWriter().Text("jp2 ").U32(0).Text("jp2 ").bytes));
    w.Bytes(Box("jp2h", header.bytes));
    if (!codestream.empty())
        w.Bytes(Box("jp2c", codestream));
    return w.bytes;
}

} // namespace jpxtest
