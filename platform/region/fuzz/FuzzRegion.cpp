// Fuzzes region building and the rectangle test. The first byte chooses the fill rule and the
// polygon count; then each polygon takes a count byte and that many points of two signed
// 16-bit coordinates scaled by the second byte; the last 8 bytes are a rectangle to test. The
// polygons are built once more against a work allowance taken from the second byte.
#include "platform/region/Region.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

int16_t Read16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    const auto rule = data[0] & 1 ? platform::FillRule::Winding : platform::FillRule::Alternate;
    const int polygons = 1 + (data[0] >> 1) % 16;
    const int scale = 1 + data[1] % 64;
    const uint8_t* rect = data + size - 8;
    size_t at = 2, end = size - 8;
    std::vector<platform::RegionPoint> points;
    std::vector<int> counts;
    for (int p = 0; p < polygons && at < end; ++p) {
        int count = data[at++];
        int taken = 0;
        for (; taken < count && at + 4 <= end; ++taken, at += 4)
            points.push_back({Read16(data + at) * scale, Read16(data + at + 2) * scale});
        counts.push_back(taken);
    }
    auto region = platform::Region::FromPolygons(points, counts, rule);
    if (region) {
        region->MeetsRect(Read16(rect) * scale, Read16(rect + 2) * scale, Read16(rect + 4) * scale,
                          Read16(rect + 6) * scale);
        region->MeetsRect(-(1 << 28), -(1 << 28), 1 << 28, 1 << 28);
    }
    int64_t allowance = int64_t{data[1]} << 10;
    auto limited = platform::Region::FromPolygons(points, counts, rule, &allowance);
    if (limited && allowance < 0)
        __builtin_trap();
    platform::Region::FromRect(Read16(rect), Read16(rect + 2), Read16(rect + 4), Read16(rect + 6))
        .MeetsRect(0, 0, 1, 1);
    return 0;
}
