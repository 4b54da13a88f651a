#include "engine/page/text/PlaceRun.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/text/AccentComposition.h"
#include "engine/page/text/EmitPhrase.h"
#include "engine/page/text/GlyphClasses.h"
#include "engine/page/text/OverprintedGlyphs.h"
#include "engine/page/text/TextRun.h"
#include "engine/page/text/TextSpaceMapping.h"
#include "platform/text/Clusters.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

namespace {

// Whether the character that starts at unit `j` continues the one that ends before it; a lone
// surrogate on either side continues nothing.
bool ContinuesSignAt(const char16_t* units, std::size_t j, std::size_t count)
{
    auto low = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    if (j == 0 || low(units[j]))
        return false;
    const std::u16string_view text(units, count);
    bool invalid = false;
    std::size_t at = j;
    const char32_t c = platform::NextCodePoint(text, at, invalid);
    std::size_t before = j - 1;
    if (before > 0 && low(text[before]) && text[before - 1] >= 0xD800 && text[before - 1] <= 0xDBFF)
        --before;
    const char32_t previous = platform::NextCodePoint(text, before, invalid);
    return !invalid && platform::ContinuesCluster(previous, c);
}

// The share of its box by which a glyph the font lacks moves the pen.
constexpr double kLackedAdvance = 0.01;


// Text beyond this many units of one string is not placed.
constexpr std::size_t kMaxPlacedUnits = 1024;

// A noncharacter (U+FDD0..U+FDEF, and the last two code points of every plane) is no text: U+FFFF
// is what a code without text decodes to. Whether unit `j` belongs to one, a surrogate pair
// included.
bool InNoncharacter(const char16_t* units, std::size_t j, std::size_t count)
{
    const auto pairIsNoncharacter = [](char16_t high, char16_t low) {
        return high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF && (low & 0x3FE) == 0x3FE &&
               (high & 0x3F) == 0x3F;
    };
    const char16_t u = units[j];
    if ((u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE)
        return true;
    if (u <= 0xDBFF)
        return j + 1 < count && pairIsNoncharacter(u, units[j + 1]);
    return u <= 0xDFFF && j > 0 && pairIsNoncharacter(units[j - 1], u);
}

bool IsLowerLetter(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xF6) || (u >= 0xF8 && u <= 0xFE);
}

// Appends a glyph of box `box` whose text-space box is (left, top, right, bottom). It is
// written in place: a record built aside and copied in is read back before its stores land.
// Kept out of line: inlined, it slows the glyph loop.
[[gnu::noinline]] void AddGlyph(PendingRun& run, const OrelRect& box, const TextSpaceMapping& mapping, double left,
                                double top, double right, double bottom)
{
    OrelPoint p[4];
    mapping.MapCorners(left, top, right, bottom, p);
    run.glyphs.emplace_back(box, p);
}

// Doubles the room of a full buffer of a pending run, out of line so that the appends of the
// glyph loop carry no growth code and save no registers for it.
template <class T>
[[gnu::noinline, gnu::cold]] void Grow(std::vector<T>& v)
{
    v.reserve(v.capacity() < 16 ? 32 : 2 * v.capacity());
}

template <class T, class... Args>
[[gnu::always_inline]] inline void Append(std::vector<T>& v, Args&&... args)
{
    if (v.size() == v.capacity()) [[unlikely]]
        Grow(v);
    // Told that there is room, the compiler leaves out the append's own growth.
    if (v.size() == v.capacity())
        __builtin_unreachable();
    v.emplace_back(std::forward<Args>(args)...);
}

// AddGlyph for a glyph of a run whose top and bottom gave `terms`.
[[gnu::noinline]] void AddGlyph(PendingRun& run, const CEDOCRect& box, const TextSpaceMapping& mapping, double left,
                                double right, const TextSpaceMapping::YTerms& terms)
{
    OrelPoint p[4];
    mapping.MapCornersAt(left, right, terms, p);
    Append(run.glyphs, box, p);
}

bool IsType3(const FontTextInfo& info)
{
    return info.subtype == "Type3";
}

OrelMatrix FontMatrixOf(const FontTextInfo& info)
{
    const double* f = info.fontMatrix;
    return OrelMatrix(f[0], f[1], f[2], f[3], f[4], f[5]);
}

// Where the line box's left edge, an integer device x, lies along the baseline of this text.
double LineBoxOffset(const TextRun& run)
{
    OrelMatrix m(run.text.fontSize, 0, 0, run.text.fontSize, 0, 0);
    m.Multiply(run.text.tm, m);
    m.Multiply(run.ctm, m);
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0 || !std::isfinite(det))
        return 0;
    const double originY = m.f;
    m.Invert();
    const double x = m.a * run.lineBox.left + m.c * originY + m.e;
    return std::isfinite(x) ? x : 0;
}

class HorizontalPlacer {
public:
    HorizontalPlacer(TextRun& run, ExtractionContext& context)
        : run_(run), context_(context), info_(*run.info), pageRect_(context.Page()->pageRect),
          mapping_(run.text.fontSize, run.text.tm, run.ctm, context.appearanceMatrix,
                   context.rotationMatrix.get())
    {
        const TextState& ts = run.text;
        tfs_ = ts.fontSize;
        const bool type3 = IsType3(info_);
        scale_ = 0.001;
        if (type3) {
            const OrelMatrix fm = FontMatrixOf(info_);
            scale_ = fm.a + fm.c;
            const OrelRect box =
                MapBoxThreeCorners(OrelRect(info_.boxLeft, info_.boxTop, info_.boxRight, info_.boxBottom), fm);
            glyphTop_ = fontTop_ = box.top;
            glyphBottom_ = fontBottom_ = box.bottom;
        } else {
            double e = std::trunc(std::max(info_.ascent, info_.capHeight) - info_.leading);
            if (e < 1)
                e = std::trunc(std::max(info_.ascent, info_.capHeight));
            if (e == 0)
                e = std::trunc(info_.boxTop);
            glyphBottom_ = ts.rise / tfs_;
            glyphTop_ = glyphBottom_ + e / 1000;
            fontBottom_ = info_.boxBottom / 1000;
            fontTop_ = info_.boxTop / 1000;
        }
        const double w = LineBoxOffset(run);
        double start = type3 ? w - info_.boxLeft * scale_ : w + info_.boxLeft * scale_;
        if (start < 0.25)
            start = 0;
        pen_ = runStart_ = runEnd_ = start;

        const double hs = ts.horizontalScaling;
        hs_ = hs;
        avg_ = scale_ * info_.averageWidth * hs / 4;
        space_ = scale_ * info_.spaceWidth * hs;
        threshold_ = run.spacesKnown ? std::min(avg_, space_) : avg_;
        tc_ = ts.characterSpacing / tfs_;
        ws_ = ts.wordSpacing / tfs_;
        if ((context.options & kOptionWidenWordGap) && tc_ < space_)
            threshold_ += tc_;
        // Sums every glyph tests, added in the order it would add them.
        spacingSum_ = ws_ + tc_;
        twiceThreshold_ = 2 * threshold_;
        runSize_ = run.effectiveSize;
        eastAsianFont_ = info_.subtype == "Type0" || info_.hasToUnicode;
        if (info_.euroFontName < 0)
            info_.euroFontName = HasEuroFontName(info_) ? 1 : 0;
        euroName_ = info_.euroFontName == 1;
        // The page's last run passes on its glyph buffers, emptied.
        pending_.text.swap(context.pendingText);
        pending_.glyphs.swap(context.pendingGlyphs);
        pending_.narrowUnits = true;
        // Every glyph's corners take the same terms for the run's top and bottom.
        cornerTerms_ = mapping_.TermsOf(glyphTop_, glyphBottom_);
        glyphY_ = {glyphTop_, glyphBottom_};
        fontY_ = {fontTop_, fontBottom_};
        separable_ = mapping_.MapYExtent(glyphY_.first, glyphY_.second) &&
                     mapping_.MapYExtent(fontY_.first, fontY_.second);
        if (separable_) {
            const float top = static_cast<float>(glyphY_.first), bottom = static_cast<float>(glyphY_.second);
            heightY_ = std::fabs(bottom - top);
            insideY_ = bottom <= top && bottom >= pageRect_.bottom && top <= pageRect_.top;
        }
    }

    ~HorizontalPlacer()
    {
        pending_.Clear();
        pending_.text.swap(context_.pendingText);
        pending_.glyphs.swap(context_.pendingGlyphs);
    }
    HorizontalPlacer(const HorizontalPlacer&) = delete;
    HorizontalPlacer& operator=(const HorizontalPlacer&) = delete;

    void Place()
    {
        double gap = 0;
        for (std::size_t i = 0; i < run_.strings.size(); ++i) {
            const double adjustment = i < run_.adjustments.size() ? run_.adjustments[i] : 0;
            pen_ += adjustment;
            gap += adjustment;
            const DecodedString& s = run_.strings[i];
            const std::size_t count = std::min({s.text.size(), s.codes.size(), s.metrics.size(), kMaxPlacedUnits});
            // Held in locals: the stores a glyph makes might otherwise alias the strings' pointers.
            const char16_t* units = s.text.data();
            const uint16_t* codes = s.codes.data();
            const GlyphMetrics* metrics = s.metrics.data();
            for (std::size_t j = 0; j < count; ++j) {
                if (units[j] >= 0xD800 && InNoncharacter(units, j, count)) [[unlikely]] {
                    SkipUnit(codes[j], metrics[j], gap);
                } else if (MayBeAccentMark(units[j]) && IsAccentMark(units[j]) &&
                           (SetOverLetter(metrics[j], j + 1 < count ? 0.0 : NextAdjustment(i), j + 1 < count || i + 1 < run_.strings.size()) ||
                            EndsAfterLetters(units[j], j + 1 == count && i + 1 == run_.strings.size()))) [[unlikely]] {
                    // An accent drawn as a glyph of its own and moved over its letter is a
                    // run alone, so that the page joins it to the letter under it; so is one
                    // that ends the operator, whose letter may be shown next (a math accent).
                    Flush();
                    runStart_ = runEnd_ = pen_;
                    PlaceUnit(units[j], codes[j], metrics[j], gap);
                    Flush();
                } else {
                    PlaceUnit(units[j], codes[j], metrics[j], gap, ContinuesSignAt(units, j, count));
                }
            }
        }
        Flush();
        OrelMatrix advance(1, 0, 0, 1, pen_ * tfs_, 0);
        advance.Multiply(run_.text.tm, run_.text.tm);
    }

private:
    double NextAdjustment(std::size_t i) const
    {
        return i + 1 < run_.adjustments.size() ? run_.adjustments[i + 1] : 0;
    }

    // Whether an accent at the pen is set over a letter: the pen went back into the glyph
    // before it, or the glyph after it starts back inside the accent's own width.
    bool SetOverLetter(const GlyphMetrics& r, double adjustment, bool more) const
    {
        const double width = r.width != 0 ? r.width : info_.averageWidth;
        const double x = width * hs_ * scale_;
        if (x <= 0)
            return false;
        if (pending_.HasLetters() && pen_ < runEnd_ - 0.25 * x)
            return true;
        return more && pen_ + x + tc_ + adjustment < pen_ + 0.75 * x;
    }

    // Whether an accent is the last glyph of the operator after letters of its run: the
    // letter it is set over may come with the next operator. A grave that is a backquote in
    // plain text stays where it is.
    bool EndsAfterLetters(char16_t u, bool last) const { return last && u != 0x0060 && pending_.HasLetters(); }

    // A glyph without text: the pen moves as for any other, and it leaves no letter.
    void SkipUnit(uint16_t code, const GlyphMetrics& r, double& gap)
    {
        const double width = r.width != 0 ? r.width : info_.averageWidth;
        const double x = width * hs_ * scale_;
        const double tc = r.moreOfCode ? 0 : tc_;
        pen_ += (r.lacked ? x * kLackedAdvance : x) + tc;
        lackedNext_ = -1;
        gap = tc;
        if (code == 32 && !r.moreOfCode) {
            pen_ += ws_;
            gap += ws_;
        }
    }

    // `continuesSign`: the unit starts a character that belongs to the sign before it (a skin
    // tone, a joined emoji), which keeps that sign's phrase whatever its own row and class.
    void PlaceUnit(char16_t u, uint16_t code, const GlyphMetrics& r, double& gap, bool continuesSign = false)
    {
        if (u == 0x0009)
            u = 0x0020;
        const double width = r.width != 0 ? r.width : info_.averageWidth;
        const double x = width * hs_ * scale_;
        // A glyph the shown standard font lacks is drawn as nothing and barely moves the pen;
        // printed again in the same place, it is the same character once.
        const bool lacked = r.lacked;
        // Just enough room that the glyphs keep their order wherever the line is cut.
        const double advance = lacked ? x * kLackedAdvance : x;
        const GlyphBoxes boxes = MapGlyph(pen_, pen_ + x);
        const OrelRect& glyph = boxes.glyph;
        if (!OnPage(boxes))
            u = 0x0020;
        // The two halves of a surrogate pair are one character: they never part.
        const bool secondHalf = u >= 0xDC00 && u <= 0xDFFF && pending_.HasLetters() && !pending_.text.empty() &&
                                pending_.text.back() >= 0xD800 && pending_.text.back() <= 0xDBFF;
        continuesSign = continuesSign && u != 0x0020 && pending_.HasLetters();
        int row = RowOf(u);
        if (continuesSign || (secondHalf && continuing_))
            row = pending_.charsetRow;
        const OverprintResult overprint = FindOverprintedGlyphs(
            u, glyph, run_.textColor, context_, r.width == 0 && !lacked ? kOverprintShareTakingNoRoom : kOverprintShare);

        const int b = previousClass_;
        int a = ClassOf(u);
        if (continuesSign || (secondHalf && continuing_))
            a = b;
        if (!secondHalf)
            continuing_ = continuesSign;
        // Negative spacing that swallows a space, or a gap that already went back past it. Asked
        // of spaces only.
        const auto swallowed = [x, gap, this] { return x * 0.35 > spacingSum_ + x || x * 0.5 > x + gap; };
        bool dropped = lacked && lackedNext_ == pen_ && pending_.HasLetters() && !pending_.text.empty() &&
                       pending_.text.back() == u;
        bool smallCapsChanged = false;
        if (a == kGlyphClassSpace) {
            if (swallowed()) {
                dropped = true;
                a = b;
            }
        } else if (info_.smallCaps) {
            const bool lower = IsLowerLetter(u);
            smallCapsChanged = lower != previousLower_;
            // The size goes to the run this unit ends or continues: small after lowercase units.
            runSize_ = previousLower_ ? 0.85 * run_.effectiveSize : run_.effectiveSize;
            previousLower_ = lower;
        }
        if (code == 32 && b != kGlyphClassSpace && swallowed()) {
            dropped = true;
            a = b;
        }

        if (pen_ < runStart_ ||
            (pending_.HasLetters() && !dropped && (row != pending_.charsetRow || overprint.mark != pending_.overprintMark))) {
            Flush();
            runStart_ = runEnd_ = pen_;
        } else if (runEnd_ + threshold_ <= pen_ || runEnd_ - pen_ >= twiceThreshold_) {
            Flush();
            if (!run_.spacesKnown && b != kGlyphClassEastAsian)
                EmitSpace(pen_ - (runEnd_ + space_) < avg_ ? pen_ : runEnd_ + space_);
            runStart_ = runEnd_ = pen_;
        } else if (secondHalf || continuesSign) {
            runEnd_ = pen_;
        } else if (a != b || b == kGlyphClassEastAsian || smallCapsChanged) {
            Flush();
            runStart_ = runEnd_ = pen_;
        } else {
            runEnd_ = pen_;
        }

        if (!dropped) {
            Append(pending_.text, u);
            AddGlyph(pending_, PendingGlyph::Narrow(glyph), mapping_, pen_, pen_ + x, cornerTerms_);
            pending_.charsetRow = row;
            pending_.overprintMark = overprint.mark;
            pending_.glyphClass = a;
            AddBoxes(boxes);
            if (overprint.hasBox)
                pending_.AddOverprintBox(overprint.box);
            runEnd_ = pen_ + advance;
        }
        // A code's spacing follows the whole code, not each unit that it reads as.
        const double tc = r.moreOfCode ? 0 : tc_;
        pen_ += advance + tc;
        lackedNext_ = lacked ? pen_ : -1;
        gap = tc;
        if ((dropped || code == 32) && !r.moreOfCode) {
            pen_ += ws_;
            gap += ws_;
        }
        previousClass_ = a;
    }

    // A unit's charset row and class hold for its font: those of the first units are worked
    // out once a font summary. Every unit placed asks for its row first.
    int RowOf(char16_t u)
    {
        if (u >= kKnownUnits) {
            pending_.narrowUnits = false;
            return GlyphCharsetRow(u, info_, euroName_);
        }
        int8_t& row = info_.unitRows[u];
        if (row == FontTextInfo::kUnitKindUnknown)
            row = static_cast<int8_t>(GlyphCharsetRow(u, info_, euroName_));
        return row;
    }

    int ClassOf(char16_t u)
    {
        if (u >= kKnownUnits)
            return GlyphClassOf(u, eastAsianFont_, true);
        int8_t& glyphClass = info_.unitClasses[u];
        if (glyphClass == FontTextInfo::kUnitKindUnknown)
            glyphClass = static_cast<int8_t>(GlyphClassOf(u, eastAsianFont_, true));
        return glyphClass;
    }

    // A space run over [runEnd_, to] for a gap that a font without spaces leaves. Out of line,
    // so that the glyph loop of fonts with spaces keeps its registers.
    [[gnu::noinline]] void EmitSpace(double to)
    {
        const GlyphBoxes boxes = MapGlyph(runEnd_, to);
        OrelPoint p[4];
        mapping_.MapCorners(runEnd_, glyphTop_, to, glyphBottom_, p);
        const PendingGlyph glyph(boxes.glyph, p);
        EmitSpacePhrase(glyph, boxes.font, RowOf(u' '), runSize_, OnPage(boxes), run_, context_, phraseMemo_);
    }

    struct GlyphBoxes {
        OrelRect glyph;
        OrelRect font;
        bool sharedY;  // the boxes have the run's y extents, their x extent mapped alone
    };

    // The glyph's box and its font box on the page, for text-space x from `left` to `right`.
    GlyphBoxes MapGlyph(double left, double right) const
    {
        double l = left, r = right;
        if (separable_ && mapping_.MapXExtent(l, r))
            return {OrelRect(l, glyphY_.first, r, glyphY_.second), OrelRect(l, fontY_.first, r, fontY_.second), true};
        return {mapping_.MapBox(OrelRect(left, glyphTop_, right, glyphBottom_)),
                mapping_.MapBox(OrelRect(left, fontTop_, right, fontBottom_)), false};
    }

    // MostlyOnPage of the glyph box, whose common answer, a box inside the page, is worked out
    // here from the run's shared y extent: only the x extent is new for each glyph.
    bool OnPage(const GlyphBoxes& boxes) const
    {
        const OrelRect& glyph = boxes.glyph;
        if (insideY_ && (boxes.sharedY || (glyph.top == glyphY_.first && glyph.bottom == glyphY_.second))) {
            const float left = static_cast<float>(glyph.left), right = static_cast<float>(glyph.right);
            const float area = std::fabs(std::fabs(right - left) * heightY_);
            if (area > 0 && area < std::numeric_limits<float>::infinity() && left <= right &&
                left >= pageRect_.left && right <= pageRect_.right)
                return true;
        }
        return MostlyOnPage(pageRect_, glyph);
    }

    // A glyph whose boxes take the run's y extents grows only the x extent of B: F's x extent is
    // B's, and both keep the y extents of the first glyph, until a glyph mapped otherwise comes
    // or the run is handed on.
    void AddBoxes(const GlyphBoxes& boxes)
    {
        if (boxes.sharedY) {
            if (!pending_.hasBoxes) {
                pending_.glyphBox = boxes.glyph;
                pending_.hasBoxes = true;
                xOnly_ = true;
                return;
            }
            if (xOnly_) {
                OrelRect& b = pending_.glyphBox;
                b.left = std::min(b.left, boxes.glyph.left);
                b.right = std::max(b.right, boxes.glyph.right);
                return;
            }
        }
        FillBoxes();
        pending_.AddBoxes(boxes.glyph, boxes.font);
    }

    // Makes F from B and the run's font y extent when only x extents were kept.
    void FillBoxes()
    {
        if (xOnly_) {
            pending_.fontBox = OrelRect(pending_.glyphBox.left, fontY_.first, pending_.glyphBox.right, fontY_.second);
            xOnly_ = false;
        }
    }

    void Flush()
    {
        FillBoxes();
        if (pending_.HasLetters()) {
            pending_.size = runSize_;
            EmitPhrase(pending_, run_, context_, phraseMemo_);
        }
        pending_.Clear();
    }

    TextRun& run_;
    ExtractionContext& context_;
    const FontTextInfo& info_;
    const CEDOCRect& pageRect_;
    TextSpaceMapping mapping_;
    double tfs_ = 0;
    double hs_ = 1;  // the run's horizontal scaling
    // Where the unit after a lacked glyph goes; -1 after any other.
    double lackedNext_ = -1;
    // The last character placed continues the sign before it.
    bool continuing_ = false;
    double scale_ = 0.001;
    double glyphTop_ = 0, glyphBottom_ = 0, fontTop_ = 0, fontBottom_ = 0;
    // The page's y extents (top, bottom) of the glyph and font boxes, when x maps apart from y.
    std::pair<double, double> glyphY_, fontY_;
    bool separable_ = false;
    TextSpaceMapping::YTerms cornerTerms_{};
    // The pending run's boxes hold only B's x extent beyond the first glyph's (see AddBoxes).
    bool xOnly_ = false;
    // The glyph box's y extent in single precision lies inside the page; its height there.
    bool insideY_ = false;
    float heightY_ = 0;
    double pen_ = 0, runStart_ = 0, runEnd_ = 0;
    double avg_ = 0, space_ = 0, threshold_ = 0, tc_ = 0, ws_ = 0;
    double spacingSum_ = 0, twiceThreshold_ = 0;
    double runSize_ = 0;
    bool eastAsianFont_ = false;
    bool euroName_ = false;
    static constexpr char16_t kKnownUnits = 256;
    int previousClass_ = kGlyphClassText;
    bool previousLower_ = false;
    PendingRun pending_;
    PhraseRunMemo phraseMemo_;
};

}  // namespace

void PlaceHorizontalRun(TextRun& run, ExtractionContext& context)
{
    HorizontalPlacer(run, context).Place();
}

void PlaceVerticalRun(TextRun& run, ExtractionContext& context)
{
    const FontTextInfo& info = *run.info;
    const TextState& ts = run.text;
    const TextSpaceMapping mapping(ts.fontSize, ts.tm, run.ctm, context.appearanceMatrix,
                                   context.rotationMatrix.get());
    const double tc = ts.characterSpacing / ts.fontSize;
    const double ws = ts.wordSpacing / ts.fontSize;
    double x = 0;
    double y = 0;
    PhraseRunMemo phraseMemo;
    for (std::size_t i = 0; i < run.strings.size(); ++i) {
        const DecodedString& s = run.strings[i];
        const std::size_t count = std::min({s.text.size(), s.metrics.size(), kMaxPlacedUnits});
        for (std::size_t j = 0; j < count; ++j) {
            const char16_t u = s.text[j];
            const GlyphMetrics& r = s.metrics[j];
            // W2 and DW2 state the advance downward as negative, the built-in default as positive;
            // either way the pen goes down the column.
            const double h =
                std::fabs(r.verticalAdvance != 0 ? r.verticalAdvance : info.boxTop - info.boxBottom) * 0.001;
            const double vx = (r.originX != 0 ? r.originX : info.boxLeft - info.boxRight * 0.5) * 0.001;
            const double vy = (r.originY != 0 ? r.originY : info.boxTop) * 0.001;
            x -= vx;
            y -= vy;
            if (InNoncharacter(s.text.data(), j, count)) {
                x += vx;
                y = y + vy - h + tc;
                continue;
            }
            const double left = x + info.boxLeft / 1000;
            const double top = y + info.boxTop / 1000;
            const double right = x + info.boxRight / 1000;
            const double bottom = y + info.boxBottom / 1000;
            const OrelRect box = mapping.MapBox(OrelRect(left, top, right, bottom));
            PendingRun glyph;
            glyph.text.push_back(u);
            AddGlyph(glyph, box, mapping, left, top, right, bottom);
            glyph.AddBoxes(box, box);
            glyph.glyphClass = GlyphClassOf(u, true, false);
            glyph.charsetRow = GlyphCharsetRow(u, info);
            const OverprintResult overprint = FindOverprintedGlyphs(u, box, run.textColor, context);
            glyph.overprintMark = overprint.mark;
            if (overprint.hasBox)
                glyph.AddOverprintBox(overprint.box);
            glyph.size = run.effectiveSize;
            EmitPhrase(glyph, run, context, phraseMemo);
            x += vx;
            y = y + vy - h + tc;
            if (u == 0x0020)
                y += ws;
        }
        y += i < run.adjustments.size() ? run.adjustments[i] : 0;
    }
}
