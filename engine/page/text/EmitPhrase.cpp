#include "engine/page/text/EmitPhrase.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/text/AccentComposition.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/SpatialGrid.h"
#include "engine/page/text/CodeUnitClasses.h"
#include "engine/page/text/GlyphClasses.h"
#include "engine/page/text/PhraseColors.h"
#include "engine/page/text/RunDirection.h"
#include "engine/page/text/TextRun.h"
#include "platform/text/Clusters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

CEDOCRect LetterBox(CEDOCRect box)
{
    box.Normalize();
    return box;
}

// A mirrored glyph's corners, left and right as the page has them.
std::array<CEDOCPoint, 4> SideForSide(const std::array<CEDOCPoint, 4>& c)
{
    return {c[1], c[0], c[3], c[2]};
}

// Whether a mirrored run's units can be taken the other way round one by one: one glyph each,
// no unit half of a pair, none continuing the sign of the unit before it.
bool TurnsUnitByUnit(const std::u16string& text, std::size_t glyphs)
{
    if (text.size() != glyphs)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if ((u >= 0xD800 && u <= 0xDFFF) || platform::IsNonspacingMark(u) ||
            (i > 0 && platform::ContinuesCluster(text[i - 1], u)))
            return false;
    }
    return true;
}

bool IsLowercase(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xF6) || (u >= 0xF8 && u <= 0xFE);
}

void MakeUpper(std::u16string& text)
{
    for (char16_t& u : text) {
        if (IsLowercase(u))
            u = static_cast<char16_t>(u - 0x20);
    }
}

bool HasEuroName(const char* name)
{
    return std::strstr(name, "EuroSans") || std::strstr(name, "EuroSerif") || std::strstr(name, "EuroMono");
}

int FontKind(const std::string& subtype)
{
    if (subtype == "TrueType")
        return CEDOCFont::kTrueType;
    if (subtype == "Type1")
        return CEDOCFont::kType1;
    if (subtype == "MMType1")
        return CEDOCFont::kMMType1;
    if (subtype == "Type3")
        return CEDOCFont::kType3;
    if (subtype == "Type42")
        return CEDOCFont::kType42;
    if (subtype == "Type0")
        return CEDOCFont::kType0;
    return CEDOCFont::kOther;
}

// What a font's name says about its style, worked out once per font summary of the page.
enum NameTraits {
    kNameBold = 0x01,             // "bold" or "black"
    kNameEastAsianBold = 0x02,    // "w5", "w4" or "bbb": bold in the Japanese row only
    kNameItalic = 0x04,           // "italic" or "oblique"
    kNameTimesRoman = 0x08,
    kNameEuro = 0x10,
};

int NameTraitsOf(const char* name)
{
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto has = [&lower](const char* word) { return lower.find(word) != std::string::npos; };
    int traits = 0;
    if (has("bold") || has("black"))
        traits |= kNameBold;
    if (has("w5") || has("w4") || has("bbb"))
        traits |= kNameEastAsianBold;
    if (has("italic") || has("oblique"))
        traits |= kNameItalic;
    if (std::strstr(name, "Times-Roman"))
        traits |= kNameTimesRoman;
    if (HasEuroName(name))
        traits |= kNameEuro;
    return traits;
}

// The name's traits and the font kind of the summary, worked out when it is first used and
// kept with the summary for when the page's text comes back to its font.
void NoteSummary(const FontTextInfo& info, ExtractionContext& context)
{
    if (context.nameTraitsInfo != &info) {
        if (info.nameTraits < 0) {
            info.nameTraits = NameTraitsOf(info.name);
            info.phraseFontKind = FontKind(info.subtype);
        }
        context.nameTraits = info.nameTraits;
        context.fontKind = info.phraseFontKind;
        context.nameTraitsInfo = &info;
    }
}

// The font's style flags that hold for every phrase of a run: all but those its text, its
// charset row and its overprint mark add.
int BaseFontFlags(const FontTextInfo& info, int nameTraits, int fontKind, bool slanted)
{
    int flags = 0;
    if (info.flags & 0x40)
        flags |= CEDOCFont::kItalic;
    // Where the descriptor says neither serif nor fixed pitch, the font's own name or program
    // may tell; a font they call monospaced is so whatever its serif flag says.
    const bool silent = (info.flags & 0x03) == 0;
    if ((info.flags & 0x01) || info.faceClass == platform::FaceClass::kMonospace)
        flags |= CEDOCFont::kFixedPitch;
    else if (info.evenWidths)
        flags |= CEDOCFont::kEvenWidths;
    if ((info.flags & 0x02) || (nameTraits & kNameTimesRoman) || (silent && info.faceClass == platform::FaceClass::kSerif))
        flags |= CEDOCFont::kSerif;
    if (info.faceClass != platform::FaceClass::kUnknown)
        flags |= CEDOCFont::kTextFace;
    flags |= (info.flags & 0x04) ? CEDOCFont::kSymbolic : CEDOCFont::kNonSymbolic;
    if (fontKind == CEDOCFont::kType0) {
        flags |= CEDOCFont::kNonSymbolic;
        if (info.vertical)
            flags |= CEDOCFont::kVertical;
    }
    if (info.hasToUnicode || info.isSymbol || info.isZapfDingbats || (nameTraits & kNameEuro))
        flags |= CEDOCFont::kNonSymbolic;
    if (nameTraits & kNameBold)
        flags |= CEDOCFont::kBold;
    if (nameTraits & kNameItalic)
        flags |= CEDOCFont::kItalic;
    if (info.verticalStem > 165)
        flags |= CEDOCFont::kBold;
    if (slanted)
        flags |= CEDOCFont::kItalic;
    return flags;
}

int FontFlags(int baseFlags, int nameTraits, bool compatibilityForm, int charsetRow, int overprintMark)
{
    int flags = baseFlags;
    // A compatibility form is a CJK unit itself.
    if (compatibilityForm)
        flags |= CEDOCFont::kVertical;
    if (charsetRow == 14 && (nameTraits & kNameEastAsianBold))
        flags |= CEDOCFont::kBold;
    if (overprintMark)
        flags |= CEDOCFont::kBold;
    return flags;
}

// CEDOCString::Compare with 8-bit text, without building the widened copy.
bool SameName(const CEDOCString& faceName, const char* name)
{
    const char16_t* units = faceName.GetBuffer();
    const int length = faceName.GetLength();
    int i = 0;
    for (; name[i]; ++i)
        if (i >= length || units[i] != static_cast<char16_t>(static_cast<unsigned char>(name[i])))
            return false;
    return i == length;
}

// The colour of the latest filled area under more than half of the box.
bool FindBackground(const ExtractionContext& context, const CEDOCRect& box, uint32_t& color)
{
    for (ListPosition pos = context.regions.GetTailPosition(); pos;) {
        auto* region = static_cast<CDocRegion*>(context.regions.GetPrev(pos));
        if (region && region->OverlapsMoreThan(box, 0.5f)) {
            color = region->regionColor;
            return true;
        }
    }
    return false;
}

OrelMatrix DirectionMatrix(const TextRun& textRun, const ExtractionContext& context)
{
    OrelMatrix m = textRun.text.tm;
    if (context.fontKind == CEDOCFont::kType3) {
        const double* f = textRun.info->fontMatrix;
        m.Multiply(OrelMatrix(f[0], f[1], f[2], f[3], f[4], f[5]), m);
    }
    m.Multiply(textRun.ctm, m);
    if (context.appearanceMatrix)
        m.Multiply(*context.appearanceMatrix, m);
    // The boxes are in turned page space, so the direction is too.
    if (context.rotationMatrix)
        m.Multiply(*context.rotationMatrix, m);
    return m;
}

// The phrases of a run share its direction: it is worked out again only when the matrix changes
// (compared bit for bit, so that a zero's sign is never lost).
RunDirection DirectionOf(const OrelMatrix& m, ExtractionContext& context)
{
    const double key[4] = {m.a, m.b, m.c, m.d};
    if (!context.directionKnown || std::memcmp(key, context.directionKey, sizeof key) != 0) {
        context.direction = DirectionOfRun(m);
        std::memcpy(context.directionKey, key, sizeof key);
        context.directionKnown = true;
    }
    return context.direction;
}

CEDOCFont* Remember(ExtractionContext& context, const FontTextInfo& info, CEDOCFont* font)
{
    context.lastFontInfo = &info;
    context.lastFont = font;
    return font;
}

// TruncateExtent through the context's memo: a line's phrases mostly share their extents, and
// the division it takes is slow.
float MemoTruncateExtent(float value, int which, ExtractionContext& context)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    if (!context.extentKnown[which] || bits != context.extentFrom[which]) {
        context.extentKnown[which] = true;
        context.extentFrom[which] = bits;
        context.extentTo[which] = TruncateExtent(value);
    }
    return context.extentTo[which];
}

// The run's direction and the fields of its font that no phrase changes.
void FillRunMemo(const TextRun& textRun, ExtractionContext& context, PhraseRunMemo& memo)
{
    const FontTextInfo& info = *textRun.info;
    NoteSummary(info, context);
    memo.direction = DirectionOf(DirectionMatrix(textRun, context), context);
    memo.fontKind = context.fontKind;
    memo.nameTraits = context.nameTraits;
    memo.baseFlags = BaseFontFlags(info, context.nameTraits, context.fontKind, memo.direction.slanted);
    const bool type3 = context.fontKind == CEDOCFont::kType3;
    const double boxHeight = std::fabs(info.boxTop - info.boxBottom);
    const double f = type3 ? (boxHeight > 0 ? 1 / boxHeight : 0) : 0.001;
    double descent = std::fabs(f * info.descent);
    if (info.descent == 0 && info.boxBottom < 0)
        descent = std::fabs(f * info.boxBottom);
    memo.avgCharWidth = static_cast<float>(f * info.averageWidth);
    memo.maxCharWidth = static_cast<float>(f * info.maximumWidth);
    memo.descent = static_cast<float>(descent);
    memo.italicAngle = static_cast<float>(-info.italicAngle);
    memo.known = true;
}

// `compatibilityForm`: the phrase's text holds a compatibility form; `fontBox` is the union of
// its font boxes.
// Inlined in both of its callers: the look-up mostly ends at the last font.
[[gnu::always_inline]] inline CEDOCFont* MakeFont(const TextRun& textRun, bool compatibilityForm, int charsetRow,
                                                  int overprintMark, const OrelRect& fontBox, const CEDOCRect& glyphBox,
                                                  const PhraseRunMemo& memo, bool smallCapsLower,
                                                  ExtractionContext& context)
{
    const FontTextInfo& info = *textRun.info;
    const RunDirection& dir = memo.direction;
    // The font is looked up by its fields before one is made: most phrases share a font. The
    // fields are gathered in a plain record, since a CEDOCFont costs a heap string to make.
    struct {
        int kind, flags, charsetRow;
        float avgCharWidth, maxCharWidth, descent, italicAngle, extentAbove, extentBelow;
    } font;
    font.kind = memo.fontKind;
    font.flags = FontFlags(memo.baseFlags, memo.nameTraits, compatibilityForm, charsetRow, overprintMark);
    font.avgCharWidth = memo.avgCharWidth;
    font.maxCharWidth = memo.maxCharWidth;
    font.descent = memo.descent;
    font.italicAngle = memo.italicAngle;
    font.charsetRow = charsetRow;
    CEDOCRect b = glyphBox;
    CEDOCRect fb = PendingGlyph::Narrow(fontBox);
    // Nearly all text is upright, and a turn by zero leaves a box as it is.
    const float turn = static_cast<float>(-dir.angle);
    if (turn != 0) {
        b.Rotate(turn);
        fb.Rotate(turn);
    }
    font.extentAbove = MemoTruncateExtent(fb.top - b.top, 0, context);
    font.extentBelow = MemoTruncateExtent(b.bottom - fb.bottom, 1, context);
    // Scaled before the look-up, so a font the page shares is never changed afterwards.
    if (smallCapsLower) {
        font.extentAbove *= 0.85f;
        font.extentBelow *= 0.85f;
    }
    const auto sameFields = [&font](const CEDOCFont* existing) {
        return existing->kind == font.kind && existing->flags == font.flags &&
               existing->avgCharWidth == font.avgCharWidth && existing->maxCharWidth == font.maxCharWidth &&
               existing->descent == font.descent && existing->italicAngle == font.italicAngle &&
               existing->charsetRow == font.charsetRow && existing->extentAbove == font.extentAbove &&
               existing->extentBelow == font.extentBelow;
    };
    // Fonts are only ever appended, so the first font of the fields and name stays the first.
    if (context.lastFontInfo == &info && sameFields(context.lastFont))
        return context.lastFont;
    CEDOCPage& page = *context.Page();
    for (ListPosition pos = page.fonts.GetHeadPosition(); pos;) {
        auto* existing = static_cast<CEDOCFont*>(page.fonts.GetNext(pos));
        if (existing && sameFields(existing) && SameName(existing->faceName, info.name))
            return Remember(context, info, existing);
    }
    auto added = std::make_unique<CEDOCFont>();
    added->kind = font.kind;
    added->flags = font.flags;
    added->avgCharWidth = font.avgCharWidth;
    added->maxCharWidth = font.maxCharWidth;
    added->descent = font.descent;
    added->italicAngle = font.italicAngle;
    added->charsetRow = font.charsetRow;
    added->extentAbove = font.extentAbove;
    added->extentBelow = font.extentBelow;
    added->id = context.fontCounter;
    added->faceName = info.name;
    page.fonts.AddTail(added.get());
    ++context.fontCounter;
    return Remember(context, info, added.release());
}

// The colours of a phrase of the run over `box`.
[[gnu::always_inline]] inline PhraseColors ColorsOver(const CEDOCRect& box, const TextRun& textRun,
                                                     ExtractionContext& context)
{
    uint32_t areaColor = 0;
    const bool areaFound = FindBackground(context, box, areaColor);
    // Runs of a page mostly share their colours: the last answer is kept.
    PhraseColorsMemo& memo = context.phraseColors;
    if (!memo.known || memo.textColor != textRun.textColor || memo.areaFound != areaFound ||
        memo.areaColor != areaColor) {
        memo.colors = ResolvePhraseColors(textRun.textColor, areaFound, areaColor,
                                          (context.options & kOptionKeepSameColorText) != 0);
        memo.known = true;
        memo.textColor = textRun.textColor;
        memo.areaFound = areaFound;
        memo.areaColor = areaColor;
    }
    return memo.colors;
}

// Hands the phrase to the page and its grid.
[[gnu::always_inline]] inline void AddToPage(CEDOCPhrase* phrase, CEDOCPage& page, ExtractionContext& context)
{
    page.phrases.AddTail(phrase);
    // A phrase just made is in no cell yet (none is deleted while the page runs).
    if (context.grid)
        context.grid->Place(phrase);
}

// MostlyOnPage's first answer, for the run's box already in single precision: a box with area
// that lies inside the page is on it.
bool InsidePage(const CEDOCRect& b, const CEDOCRect& pageRect)
{
    const float area = b.Area();
    return area > 0 && area < std::numeric_limits<float>::infinity() && b.left <= b.right && b.bottom <= b.top &&
           b.left >= pageRect.left && b.right <= pageRect.right && b.bottom >= pageRect.bottom &&
           b.top <= pageRect.top;
}

void MoveSmallCapsEdge(CEDOCRect& box, double angle, bool vertical)
{
    long turn = std::lround(angle) + (vertical ? 270 : 0);
    turn = ((turn % 360) + 360) % 360;
    const float h = box.Height();
    const float w = box.Width();
    switch (turn) {
    case 0:
        box.top -= 0.15f * h;
        break;
    case 90:
        box.left += 0.15f * w;
        break;
    case 180:
        box.bottom += 0.15f * h;
        break;
    case 270:
        box.right -= 0.15f * w;
        break;
    default:
        break;
    }
}

// The text state's horizontal scaling, which the writers' word gaps are measured by; 1 for
// none or a value no text is set at.
float PhraseScale(const TextRun& textRun)
{
    const double hs = textRun.text.horizontalScaling;
    return std::isfinite(hs) && hs > 0.01 && hs <= 10 ? static_cast<float>(hs) : 1.0f;
}

}  // namespace

void EmitPhrase(const PendingRun& run, const TextRun& textRun, ExtractionContext& context, PhraseRunMemo& runMemo)
{
    if (!run.hasBoxes || run.text.empty() || textRun.text.renderMode == 7)
        return;
    CEDOCRect box = PendingGlyph::Narrow(run.glyphBox);
    if (box.Width() == 0)
        return;
    CEDOCPage& page = *context.Page();
    if (!InsidePage(box, page.pageRect) && !MostlyOnPage(page.pageRect, run.glyphBox))
        return;
    box.IntersectWith(page.pageRect);
    if (run.hasOverprintBox)
        box.UnionWith(PendingGlyph::Narrow(run.overprintBox));

    const PhraseColors colors = ColorsOver(box, textRun, context);
    // The unit is asked first: words and spaces come by turns, but few units may be marks.
    const bool loneAccent = MayBeAccentMark(run.text.front()) && run.text.size() == 1 && IsLoneAccent(run);
    if (colors.dropped || (loneAccent && ComposeAccentOverPage(run, context)))
        return;
    if (run.text.size() == 1 && run.text.front() >= 0x0300 && textRun.text.renderMode != 3 &&
        AttachMarkOverPage(run, context))
        return;

    if (!runMemo.known)
        FillRunMemo(textRun, context, runMemo);
    const RunDirection& dir = runMemo.direction;
    const FontTextInfo& info = *textRun.info;
    const bool smallCapsLower = info.smallCaps && IsLowercase(run.text.front());
    std::u16string& text = context.phraseText;
    text.assign(run.text.data(), run.text.size());
    const bool compatibilityForm = !run.narrowUnits && ContainsCJKCompatibilityForm(text.c_str());
    CEDOCFont* font = MakeFont(textRun, compatibilityForm, run.charsetRow, run.overprintMark, run.fontBox, box,
                               runMemo, smallCapsLower, context);

    if (!context.looseAccents.empty())
        ComposeLettersUnderAccents(run, text, context);
    float size = static_cast<float>(run.size);
    if (info.allCaps)
        MakeUpper(text);
    if (smallCapsLower) {
        size *= 0.85f;
        MoveSmallCapsEdge(box, dir.angle, info.vertical);
        MakeUpper(text);
    }
    // A mirrored run's pen went leftwards: its letters are taken from the left, so that the
    // phrase reads along its line as every other one does.
    const bool backwards = dir.mirrored && text.size() > 1 && TurnsUnitByUnit(text, run.glyphs.size());
    if (backwards)
        std::reverse(text.begin(), text.end());
    const int kind = run.glyphClass == kGlyphClassEastAsian ? CEDOCPhrase::TYPE_TEXT : run.glyphClass;
    auto phrase = std::make_unique<CEDOCPhrase>(PhraseScale(textRun), static_cast<float>(dir.angle), colors.text,
                                                colors.background, text.c_str(), kind, 0, font, size, box,
                                                context.phraseCounter++);
    phrase->orientation = static_cast<uint8_t>(dir.orientationMarker);
    if (font->flags & CEDOCFont::kVertical)
        phrase->flags |= CEDOCPhrase::kVerticalWriting;
    if (run.glyphClass == kGlyphClassEastAsian)
        phrase->flags |= CEDOCPhrase::kEastAsian;
    if (textRun.text.renderMode == 3)
        phrase->state = 2;

    const std::size_t letters = std::min(text.size(), run.glyphs.size());
    // A lone letter takes the node the phrase lends its list.
    if (letters > 1)
        phrase->letters.ExpectElements(static_cast<int>(letters));
    const float angle = static_cast<float>(dir.angle);
    const float letterSize = static_cast<float>(run.size);
    // Held in locals: the stores that make a letter might otherwise alias them.
    const char16_t* units = text.data();
    const PendingGlyph* glyphs = run.glyphs.data();
    int letterId = context.letterCounter;
    for (std::size_t i = 0; i < letters; ++i) {
        const PendingGlyph& glyph = glyphs[backwards ? letters - 1 - i : i];
        // The box is worked out in the arguments, after the allocation, which may call: then
        // it is not kept on the stack across that call.
        auto* letter = new CEDOCLetter(1.0f, angle, colors.text, colors.background, units[i], font, letterSize,
                                       LetterBox(glyph.box), letterId++,
                                       dir.mirrored ? SideForSide(glyph.corners) : glyph.corners, textRun.source);
        phrase->letters.AddTail(letter);
    }
    context.letterCounter = letterId;

    CEDOCPhrase* added = phrase.release();
    AddToPage(added, page, context);
    if (loneAccent)
        NoteLooseAccent(added, context);
}

void EmitSpacePhrase(const PendingGlyph& glyph, const OrelRect& fontBox, int charsetRow, double size, bool onPage,
                     const TextRun& textRun, ExtractionContext& context, PhraseRunMemo& runMemo)
{
    if (textRun.text.renderMode == 7)
        return;
    CEDOCRect box = glyph.box;
    if (box.Width() == 0 || !onPage)
        return;
    CEDOCPage& page = *context.Page();
    box.IntersectWith(page.pageRect);
    const PhraseColors colors = ColorsOver(box, textRun, context);
    if (colors.dropped)
        return;

    if (!runMemo.known)
        FillRunMemo(textRun, context, runMemo);
    const RunDirection& dir = runMemo.direction;
    // A space is no accent, takes no accent, has no case and no compatibility form.
    CEDOCFont* font = MakeFont(textRun, false, charsetRow, 0, fontBox, box, runMemo, false, context);
    const float angle = static_cast<float>(dir.angle);
    const float letterSize = static_cast<float>(size);
    auto phrase = std::make_unique<CEDOCPhrase>(PhraseScale(textRun), angle, colors.text, colors.background, u" ",
                                                CEDOCPhrase::TYPE_SPACE, 0, font, letterSize, box,
                                                context.phraseCounter++);
    phrase->orientation = static_cast<uint8_t>(dir.orientationMarker);
    if (font->flags & CEDOCFont::kVertical)
        phrase->flags |= CEDOCPhrase::kVerticalWriting;
    if (textRun.text.renderMode == 3)
        phrase->state = 2;
    phrase->letters.AddTail(new CEDOCLetter(1.0f, angle, colors.text, colors.background, u' ', font, letterSize,
                                            LetterBox(glyph.box), context.letterCounter++,
                                            dir.mirrored ? SideForSide(glyph.corners) : glyph.corners, textRun.source));
    AddToPage(phrase.release(), page, context);
}
