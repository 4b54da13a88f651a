#pragma once
// Two-dimensional (T.6) coding of pictures for the MMR tests, with the decoder's code words;
// the corpus MMR image checks those words against a real G4 encoder.
#include "htmlengine/reader/jbig2/Jbig2MmrCodes.h"
#include "htmlengine/reader/jbig2/tests/Jbig2TestEncoder.h"

#include <cstdlib>

namespace jbig2test {

inline void PutCode(BitWriter& out, const char* bits)
{
    for (const char* p = bits; *p; ++p)
        out.Put(*p == '1', 1);
}

inline void PutCodeFor(BitWriter& out, const jbig2mmr::CodeSpec* begin, const jbig2mmr::CodeSpec* end, int value)
{
    for (const jbig2mmr::CodeSpec* code = begin; code != end; ++code)
        if (code->value == value) {
            PutCode(out, code->bits);
            return;
        }
    std::abort();
}

inline void PutRun(BitWriter& out, int color, int run)
{
    using namespace jbig2mmr;
    const CodeSpec* begin = color ? std::begin(kBlackCodes) : std::begin(kWhiteCodes);
    const CodeSpec* end = color ? std::end(kBlackCodes) : std::end(kWhiteCodes);
    while (run >= 2560) {
        PutCodeFor(out, std::begin(kSharedCodes), std::end(kSharedCodes), 2560);
        run -= 2560;
    }
    if (run >= 1792) {
        PutCodeFor(out, std::begin(kSharedCodes), std::end(kSharedCodes), run / 64 * 64);
        run %= 64;
    } else if (run >= 64) {
        PutCodeFor(out, begin, end, run / 64 * 64);
        run %= 64;
    }
    PutCodeFor(out, begin, end, run);
}

// The changing elements of a row: positions where the colour differs from the one before
// (white before the first pixel).
inline std::vector<int> Changes(const Picture& p, int y)
{
    std::vector<int> changes;
    int color = 0;
    for (int x = 0; x < p.width; ++x)
        if (p.Get(x, y) != color) {
            changes.push_back(x);
            color ^= 1;
        }
    return changes;
}

// MMR data of a picture; with endOfBlock, the two end-of-line codes follow the last row. The
// data is padded to a byte.
inline Bytes EncodeMmr(const Picture& p, bool endOfBlock)
{
    using namespace jbig2mmr;
    BitWriter out;
    std::vector<int> reference;
    const int width = p.width;
    for (int y = 0; y < p.height; ++y) {
        const std::vector<int> current = Changes(p, y);
        auto next = [&](const std::vector<int>& changes, int after, int parity) {
            for (size_t i = 0; i < changes.size(); ++i)
                if (changes[i] > after && (parity < 0 || static_cast<int>(i & 1) == parity))
                    return std::pair<int, int>{changes[i], i + 1 < changes.size() ? changes[i + 1] : width};
            return std::pair<int, int>{width, width};
        };
        int a0 = -1, color = 0;
        while (a0 < width) {
            const auto [a1, a2] = next(current, a0, -1);
            const auto [b1, b2] = next(reference, a0, color);
            if (b2 < a1) {
                PutCodeFor(out, std::begin(kModeCodes), std::end(kModeCodes), kPass);
                a0 = b2;
            } else if (std::abs(a1 - b1) <= 3) {
                static constexpr int kByShift[] = {kVL3, kVL2, kVL1, kV0, kVR1, kVR2, kVR3};
                PutCodeFor(out, std::begin(kModeCodes), std::end(kModeCodes), kByShift[a1 - b1 + 3]);
                a0 = a1;
                color ^= 1;
            } else {
                PutCodeFor(out, std::begin(kModeCodes), std::end(kModeCodes), kHorizontal);
                PutRun(out, color, a1 - std::max(a0, 0));
                PutRun(out, 1 - color, a2 - a1);
                a0 = a2;
            }
        }
        reference = current;
    }
    if (endOfBlock) {
        PutCode(out, "000000000001");
        PutCode(out, "000000000001");
    }
    return out.Data();
}

} // namespace jbig2test
