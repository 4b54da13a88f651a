/*
 * Turns one text-showing request into placed glyphs. ShowText works out the effective size,
 * consults the Type 3 guard, has PrepareTextRun fill a TextRun, lays replacement text over the
 * decoded strings and hands the run to horizontal or vertical placement. The order matters:
 * replacement text needs decoded units to sit on, and placement works on the result. The
 * ExtractionContext carries what outlives one request: font summaries, the guard flag, the open
 * replacement span and the string records with their buffers.
 */
#include "engine/page/text/ShowText.h"

#include "engine/page/cmap/CMapCache.h"
#include "engine/page/content/GraphicsState.h"
#include "engine/page/content/OrelText.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/text/ActualText.h"
#include "engine/page/text/EffectiveFontSize.h"
#include "engine/page/text/PlaceRun.h"
#include "engine/page/text/RunTextColor.h"
#include "engine/page/text/SpacesKnown.h"
#include "engine/page/text/TextRun.h"
#include "engine/page/text/Type3Guard.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace {

const double kBlackRGB[3] = {0, 0, 0};

// The page's summary of the font, built on first use.
FontTextInfo* SummaryOf(OrelFont& font, ExtractionContext& context)
{
    // The list holds one summary a dictionary, so the last one found answers as a search would.
    if (context.lastSummary && CosObjEqual(context.lastSummary->fontDict, font.fontDict))
        return context.lastSummary;
    FontTextInfo* info = context.fontSummaries.Find(font.fontDict);
    if (!info)
        info = context.fontSummaries.Add(font, context);
    // A failed Add leaves lastSummary on the earlier font, whose dictionary it still matches; the
    // failed font is looked up again next time.
    if (info)
        context.lastSummary = info;
    return info;
}

// PrepareTextRun asks this once a run, so the dictionary is not read again for every string.
// Subtypes other than Type0 get the default flags without a look at the dictionary.
Type0Streams StreamsOf(const OrelFont& font)
{
    Type0Streams streams;
    if (font.subtype != "Type0")
        return streams;
    CosObjRef encoding;
    CosDictGet(encoding, font.fontDict, "Encoding");
    CosObjRef toUnicode;
    CosDictGet(toUnicode, font.fontDict, "ToUnicode");
    streams.encodingIsStream = CosGetType(encoding) == kCosTypeStream;
    streams.toUnicodeIsStream = CosGetType(toUnicode) == kCosTypeStream;
    return streams;
}

uint32_t TextColorOf(const GraphicsState& gs, int renderMode)
{
    // The set flags travel with the colours, so a side that is really black stays distinct from
    // one without a colour space.
    const bool fillSet = gs.fillColorSpace != nullptr;
    const bool strokeSet = gs.strokeColorSpace != nullptr;
    // A side without a colour space shows black, as the interpreter reports it.
    return RunTextColor(renderMode, fillSet ? gs.fillRGB : kBlackRGB, fillSet, strokeSet ? gs.strokeRGB : kBlackRGB,
                        strokeSet);
}

// The bound is strict on both sides: 2147483646.5 passes, 2147483647.0 does not. NaN and
// infinities fail the first test.
bool FitsInt(double v)
{
    return std::isfinite(v) && std::fabs(v) < 2147483647.0;
}

// The line box truncates device coordinates to integers; a text matrix far off the page
// leaves it empty rather than overflow.
OrelRect LineBoxOf(const TextState& text, const OrelMatrix& ctm)
{
    OrelMatrix m;
    text.tm.Multiply(ctm, m);
    const double s = text.fontSize;
    // With d = 1, size 12 and f = 700 the vertical values tested are 712.9 and 694.
    if (!FitsInt(m.e) || !FitsInt(m.d * s + m.f + 0.9) || !FitsInt(m.f - m.d * s * 0.5))
        return OrelRect();
    return text.LineBox(ctm);
}

// The phrase is marked through its state and stays in the list; an empty list is left alone.
void HideLastPhrase(ExtractionContext& context)
{
    CEDOCObList& phrases = context.Page()->phrases;
    if (!phrases.IsEmpty())
        static_cast<CEDOCPhrase*>(phrases.GetTail())->state = 1;
}

// The first string shown in a span starts its replacement text; the span's later strings go
// on with it.
void ApplyActualTextTo(const OrelText* actualText, TextRun& run, platform::SpanText& span)
{
    // A request with no string or several starts nothing here, but a span that is already open
    // still applies to the run.
    if (actualText && actualText->strings.size() == 1)
        span.Start(ActualTextUnits(actualText->strings[0], actualText->fromHex != 0));
    if (!span.Open())
        return;
    ApplySpanText(span, run.strings);
    // What is left of the text goes to the last glyph shown (a ligature under "fi"), its width
    // shared out as for a code that reads as several units.
    for (std::size_t i = run.strings.size(); i-- > 0;) {
        // Strings without a glyph are passed over before the rest is taken, so when the whole run
        // is empty the rest stays in the span for a later string.
        DecodedString& s = run.strings[i];
        const std::size_t count = std::min({s.text.size(), s.codes.size(), s.metrics.size()});
        if (count == 0)
            continue;
        const std::u16string rest = span.TakeRest();
        if (rest.empty())
            break;
        const std::size_t last = count - 1;
        // Copied before the original's width and flag change below, because the inserted pieces
        // and the final flag need the old values.
        const GlyphMetrics shared = s.metrics[last];
        // The glyph's present unit counts as a part too: width 600 with two units left over gives
        // three parts of 200.
        const int parts = static_cast<int>(rest.size() + 1);
        s.metrics[last].width = shared.width / parts;
        s.metrics[last].moreOfCode = true;
        GlyphMetrics piece = shared;
        piece.width = shared.width / parts;
        piece.moreOfCode = true;
        s.text.insert(last + 1, rest);
        // The code is repeated for each added unit, so text, codes and metrics grow by the same
        // number at the same place.
        s.codes.insert(s.codes.begin() + static_cast<std::ptrdiff_t>(last + 1), rest.size(), s.codes[last]);
        s.metrics.insert(s.metrics.begin() + static_cast<std::ptrdiff_t>(last + 1), rest.size(), piece);
        // The final piece takes over the flag the glyph had. For a glyph that ended its code, two
        // added units give true, true, false.
        s.metrics[last + rest.size()].moreOfCode = shared.moreOfCode;
        break;
    }
}

}  // namespace

DecodedString DecodeTextString(const std::string& bytes, bool fromHex, const FontTextInfo& info, const OrelFont& font,
                               const Type0Streams& streams, const CMapCache& cmaps)
{
    DecodedString out;
    DecodeTextString(bytes, fromHex, info, font, streams, cmaps, out);
    return out;
}

void DecodeTextString(const std::string& bytes, bool fromHex, const FontTextInfo& info, const OrelFont& font,
                      const Type0Streams& streams, const CMapCache& cmaps, DecodedString& out)
{
    // The summary's subtype decides, not the font's. The simple branch refills the record in
    // place, while the Type0 branch assigns a new one over it.
    if (info.subtype == "Type0")
        out = DecodeType0TextString(bytes, info, font, streams, cmaps.Store());
    else
        DecodeSimpleTextString(bytes, fromHex, info, font, out);
}

// Reads the text and graphics states without a null check, so the caller must have tested both, as
// ShowText does. On false the run is only partly filled and its strings are still those of an
// earlier run.
bool PrepareTextRun(OrelText& request, ExtractionContext& context, TextRun& run, double effectiveSize)
{
    run.source[0] = static_cast<uint32_t>(request.ownerObjectNumber);
    run.source[1] = static_cast<uint32_t>(request.stringPosition);
    run.source[2] = static_cast<uint32_t>(request.operatorPosition);
    for (int i = 0; i < 4; ++i)
        run.source[3 + i] = static_cast<uint32_t>(request.fillColorSource[i]);
    run.source[7] = 0;
    run.ctm = request.graphicsState->ctm;
    // A copy: the request's own state stays as it was until ShowText writes the run's state back
    // after placement.
    run.text = *request.textState;
    run.lineBox = LineBoxOf(run.text, run.ctm);
    run.font = run.text.font;
    if (!run.font) {
        context.status |= kStatusOperandsLeftOrFontUnusable;
        return false;
    }
    run.info = SummaryOf(*run.font, context);
    if (!run.info) {
        context.status |= kStatusOperandsLeftOrFontUnusable;
        return false;
    }
    run.effectiveSize = effectiveSize;
    const Type0Streams streams = StreamsOf(*run.font);
    // Records the run holds already are refilled, keeping their buffers; those it does not
    // need wait for a later run.
    const std::size_t count = request.strings.size();
    // Going from five strings to two parks three records here; a following run of four takes two
    // of them back.
    std::vector<DecodedString>& spare = context.spareRunStrings;
    for (; run.strings.size() > count; run.strings.pop_back())
        spare.push_back(std::move(run.strings.back()));
    for (; run.strings.size() < count && !spare.empty(); spare.pop_back())
        run.strings.push_back(std::move(spare.back()));
    // Adds new records only when the spare ones have run out.
    run.strings.resize(count);
    run.adjustments.clear();
    for (std::size_t i = 0; i < request.strings.size(); ++i) {
        DecodeTextString(request.strings[i], request.fromHex != 0, *run.info, *run.font, streams, context.cmapCache,
                         run.strings[i]);
        // Padded with 0, so adjustments and strings have equal length even when the request brings
        // fewer adjustments.
        run.adjustments.push_back(i < request.adjustments.size() ? request.adjustments[i] : 0);
    }
    // Must follow the loop, since it looks at the decoded strings.
    run.spacesKnown = SpacesKnown(run.info->name, run.effectiveSize, run.strings, context);
    run.textColor = TextColorOf(*request.graphicsState, run.text.renderMode);
    return true;
}

void ShowText(OrelText& request, ExtractionContext& context, OrelText* actualText)
{
    if (context.options == 0 || !request.textState || !request.graphicsState)
        return;
    bool& guard = context.singleGlyphType3Guard;
    const TextState& state = *request.textState;
    const double size = EffectiveFontSize(state, request.graphicsState->ctm, context.appearanceMatrix);
    // Written as a negation so that a NaN size is turned away too.
    if (!(size >= 1)) {
        guard = false;
        return;
    }
    if (state.font && state.font->subtype == "Type3") {
        FontTextInfo* info = SummaryOf(*state.font, context);
        if (!info) {
            context.status |= kStatusOperandsLeftOrFontUnusable;
            return;
        }
        // Counts bytes over all strings of the request: "ab" and "c" give 3.
        const std::size_t bytes = std::accumulate(request.strings.begin(), request.strings.end(), std::size_t{0},
                                                  [](std::size_t n, const std::string& s) { return n + s.size(); });
        const Type3GuardResult check = CheckType3Guard(info->type3Kind, bytes, guard);
        // Done before the show test, so an earlier phrase can be hidden even when this request
        // shows nothing.
        if (check.hideLastPhrase)
            HideLastPhrase(context);
        if (!check.show)
            return;
    } else {
        guard = false;
    }

    TextRun run;
    // The page's runs pass their string records on from one to the next, buffers and all.
    struct PassOn {
        // Declared after the run, so it is destroyed first, while the run's vectors still exist.
        // The records thus return to the context on every way out, including a failed
        // PrepareTextRun.
        TextRun& run;
        ExtractionContext& context;
        ~PassOn()
        {
            context.runStrings.swap(run.strings);
            context.runAdjustments.swap(run.adjustments);
        }
    } passOn{run, context};
    run.strings.swap(context.runStrings);
    run.adjustments.swap(context.runAdjustments);
    if (!PrepareTextRun(request, context, run, size))
        return;
    // An open span also reaches requests that bring no replacement text of their own.
    if (actualText || context.actualTextSpan.Open())
        ApplyActualTextTo(actualText, run, context.actualTextSpan);
    if (run.info->vertical)
        PlaceVerticalRun(run, context);
    else
        PlaceHorizontalRun(run, context);
    *request.textState = run.text;
}
