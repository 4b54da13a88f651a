/*
 * Derives a font-wide glyph box from the operands of d1 in the glyph procedures. Type3ProcedureBox
 * collects numbers until it meets d1 and gives up at the first token that is neither, so no
 * drawing is run. Type3GlyphBoxUnion decodes the procedures one by one and widens the union with
 * each box found. Boxes have y pointing up: top is the larger value.
 */
#include "engine/page/font/Type3GlyphBoxes.h"

#include "engine/page/failure/PageFailure.h"
#include "engine/page/limits/PageLimits.h"
#include "engine/reader/CosInterface.h"
#include "platform/lex/PdfChars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// d1 stands at the head of a procedure: a longer head is no glyph box.
constexpr size_t kMaxHeadTokens = 8;
constexpr size_t kMaxTokenLength = 32;

} // namespace

std::optional<OrelRect> Type3ProcedureBox(std::string_view procedure)
{
    double operands[kMaxHeadTokens];
    size_t count = 0;
    size_t at = 0;
    while (at < procedure.size()) {
        const auto c = static_cast<unsigned char>(procedure[at]);
        if (tide::lex::IsPdfWhiteSpace(c)) {
            ++at;
            continue;
        }
        if (c == '%') {
            while (at < procedure.size() && procedure[at] != '\n' && procedure[at] != '\r')
                ++at;
            continue;
        }
        if (!tide::lex::IsPdfRegular(c))
            return std::nullopt;
        const size_t start = at;
        while (at < procedure.size() && tide::lex::IsPdfRegular(static_cast<unsigned char>(procedure[at])))
            ++at;
        const std::string_view token = procedure.substr(start, at - start);
        if (token == "d1") {
            // The operands are wx wy llx lly urx ury, so the box starts at index 2: 500 0 0 -20
            // 480 700 d1 gives left 0, top 700, right 480, bottom -20. Corners given in the other
            // order are sorted.
            if (count != 6)
                return std::nullopt;
            const double llx = std::min(operands[2], operands[4]), urx = std::max(operands[2], operands[4]);
            const double lly = std::min(operands[3], operands[5]), ury = std::max(operands[3], operands[5]);
            if (!(ury > lly))
                return std::nullopt;
            return OrelRect(llx, ury, urx, lly);
        }
        if (count == kMaxHeadTokens || token.size() > kMaxTokenLength)
            return std::nullopt;
        const std::string text(token);
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // strtod must use up the whole token, which turns away operators such as d0; the finite
        // test turns away inf, nan and overflowing numbers, which strtod accepts.
        if (end != text.c_str() + text.size() || !std::isfinite(value))
            return std::nullopt;
        operands[count++] = value;
    }
    return std::nullopt;
}

std::optional<OrelRect> Type3GlyphBoxUnion(CosObjRef charProcs)
{
    std::optional<OrelRect> united;
    auto unite = [&united](const OrelRect& box) {
        // The first box is copied as it is, so that no zero rectangle takes part in the union.
        if (!united) {
            united = box;
            return;
        }
        united->left = std::min(united->left, box.left);
        united->top = std::max(united->top, box.top);
        united->right = std::max(united->right, box.right);
        united->bottom = std::min(united->bottom, box.bottom);
    };
    SpoilsOnlyItself([&] {
        if (CosGetType(charProcs) != kCosTypeDict)
            return;
        const int most = PageLimitsInForce().maxType3BoxProcedures;
        int read = 0;
        for (const std::string& name : CosDictGetKeys(charProcs)) {
            // Every key counts against the limit, also one whose value is no stream or declares no
            // box.
            if (read++ >= most)
                break;
            // A procedure that does not decode declares nothing; the others still do.
            SpoilsOnlyItself([&] {
                CosObjRef procedure = CosDictValue(charProcs, name);
                if (CosGetType(procedure) != kCosTypeStream)
                    return;
                int length = 0;
                const char* data = CosGetStreamData(procedure, &length);
                if (!data || length <= 0)
                    return;
                if (const auto box = Type3ProcedureBox(std::string_view(data, static_cast<size_t>(length))))
                    unite(*box);
            });
        }
    });
    return united;
}
