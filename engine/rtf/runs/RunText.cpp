/*
 * Turns page text and run formats into RTF pieces at two stages. While fragments are built, still
 * in UTF-16, the text is escaped, gaps become counts of spaces, and FormatChanges writes the
 * difference between two formats, entering fonts and colours in the document tables as it goes.
 * For the body, WriteRunFormatting writes a run's full formatting as bytes and has its text
 * converted; there the tables are const and are just searched, so fonts and colours have to be
 * registered before it runs.
 */
#include "engine/rtf/runs/RunText.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/rtf/loader/PhraseKinds.h"
#include "engine/rtf/measure/CEDOCLOGFONT.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "platform/text/RtfUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void AppendAscii(std::u16string& out, const char* text)
{
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a 0xFFxx
    // unit.
    for (; *text; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
}

void AppendNumberWord(std::u16string& out, const char* word, int value)
{
    char buffer[50];
    // The blank ends the control word; without it a digit in the text that follows would be read
    // as part of the number.
    std::snprintf(buffer, sizeof buffer, "%s%d ", word, value);
    AppendAscii(out, buffer);
}

std::u16string_view FaceView(const CEDOCFont& font)
{
    const char16_t* data = font.faceName.GetData();
    return data ? std::u16string_view(data, static_cast<size_t>(font.faceName.GetLength())) : std::u16string_view();
}

// A reader gives the characters of no strong direction (digits, signs, Latin letters in a
// right-to-left run) the face and size of the script mode the paragraph around them implies,
// which may not be the run's own: "\fs" after "\ltrch" sizes only the Latin mode, so digits in
// a right-to-left paragraph fell back to the default size and broke narrow cells. Each run
// therefore sets its face, size and weight in the other mode first, then switches to its own.
std::string DirectionWords(int direction, int fontIndex, int halfPoints, int flags, int clearFlags)
{
    // Right to left with font 3, 24 half points and bold gives "\ltrch\f3\fs24\b\rtlch"; left to
    // right gives "\rtlch\af3\afs24\ab\ltrch". A negative font index leaves the face out. No blank
    // follows the last word, so the caller must add one or go on with another control word.
    const bool leftToRight = direction == kDirectionLeftToRight;
    std::string out = leftToRight ? "\\rtlch" : "\\ltrch";
    char buffer[64];
    if (fontIndex >= 0) {
        std::snprintf(buffer, sizeof buffer, leftToRight ? "\\af%d" : "\\f%d", fontIndex);
        out += buffer;
    }
    std::snprintf(buffer, sizeof buffer, leftToRight ? "\\afs%d" : "\\fs%d", halfPoints);
    out += buffer;
    const struct {
        int flag;
        const char* own;
        const char* associated;
    } styles[] = {{CEDOCFont::kBold, "\\b", "\\ab"}, {CEDOCFont::kItalic, "\\i", "\\ai"}};
    // A style that is off is written as "0" when clearFlags names it, and otherwise not at all.
    for (const auto& style : styles) {
        if (flags & style.flag)
            out += leftToRight ? style.associated : style.own;
        else if (clearFlags & style.flag)
            out += std::string(leftToRight ? style.associated : style.own) + "0";
    }
    out += leftToRight ? "\\ltrch" : "\\rtlch";
    return out;
}

} // namespace

std::u16string EscapeRtfText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + 8);
    for (char16_t unit : text) {
        switch (unit) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'{':
            out += u"\\{";
            break;
        case u'}':
            out += u"\\}";
            break;
        // The blank after each word is its delimiter and is swallowed by the reader, so a blank of
        // the page text after the dash still shows.
        case 0x2013:
            out += u"\\endash ";
            break;
        case 0x2014:
            out += u"\\emdash ";
            break;
        case 0x2018:
            out += u"\\lquote ";
            break;
        case 0x2019:
            out += u"\\rquote ";
            break;
        case 0x201C:
            out += u"\\ldblquote ";
            break;
        case 0x201D:
            out += u"\\rdblquote ";
            break;
        case 0xFB01:
            out += u"fi";
            break;
        case 0xFB02:
            out += u"fl";
            break;
        default:
            out += unit;
        }
    }
    return out;
}

std::u16string EscapeRtfSyntax(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + 8);
    for (char16_t unit : text) {
        if (unit == u'\\' || unit == u'{' || unit == u'}')
            out += u'\\';
        out += unit;
    }
    return out;
}

std::u16string BookmarkName(std::u16string_view title)
{
    std::u16string name = EscapeRtfText(title);
    std::replace(name.begin(), name.end(), u' ', u'_');
    return name;
}

int GapSpaceCount(float gap, float step, bool fallback)
{
    // Written as negated comparisons so that a NaN gap or step also gives 0.
    if (!(step > 0) || !std::isfinite(step) || !(gap > 0))
        return 0;
    const double s = step;
    // Capping at 401 steps keeps the cast to int in range even for an infinite gap; the last line
    // then brings the count to 400.
    const double g = std::min<double>(gap, s * (kMaxGapSpaces + 1));
    int count = 0;
    if (g > s * 0.25) {
        // Whole steps while more than one step remains, then one for the rest when it is more
        // than a quarter step.
        const double whole = g > s ? std::ceil((g - s) / s) : 0.0;
        // With a step of 4, a gap of 10 has 2 whole steps and a rest of 2, above the quarter of 1,
        // so 3 spaces. A gap of 9 leaves a rest of exactly 1 and stays at 2.
        const double rest = g - whole * s;
        count = static_cast<int>(whole) + (rest > s * 0.25 ? 1 : 0);
    }
    // With a step of 4, a gap of 0.9 is under the quarter step but above 0.8, so it gets one space
    // here.
    if (count == 0 && fallback && g > s * 0.2)
        count = 1;
    return std::min(count, kMaxGapSpaces);
}

RunFormat RunFormat::Of(const RtfRun& run)
{
    RunFormat format;
    if (!run.phrase)
        return format;
    // The font is borrowed from the run's phrase, so a format must not outlive it. A run without a
    // phrase keeps the defaults.
    format.font = run.phrase->font;
    format.size = run.phrase->size;
    format.textColor = run.phrase->textColor;
    format.backgroundColor = run.phrase->backgroundColor;
    format.flags = run.phrase->flags;
    format.direction = run.direction;
    return format;
}

bool RunFormat::SameAs(const RunFormat& other) const
{
    // Separate font objects with equal content count as the same font; two null fonts do too.
    const bool sameFont = font == other.font || (font && other.font && font->IsEqual(*other.font));
    return sameFont && size == other.size && textColor == other.textColor &&
           backgroundColor == other.backgroundColor && flags == other.flags && direction == other.direction;
}

// These are the font's own style bits, apart from the phrase flags held in `flags`.
int RunFormat::FontFlags() const { return font ? font->flags : 0; }

std::u16string FormatChanges(const RunFormat& before, const RunFormat& after, CEDOCObList& fonts, CEDOCObList& colours)
{
    std::u16string out;
    const int was = before.FontFlags();
    const int now = after.FontFlags();
    const bool directed = after.direction == kDirectionLeftToRight || after.direction == kDirectionRightToLeft;
    // Just the face name and charset row decide here: a change of weight alone adds no font and
    // writes no "\f".
    const bool newFace = after.font && (!before.font || FaceView(*before.font) != FaceView(*after.font) ||
                                        before.font->charsetRow != after.font->charsetRow);
    int faceIndex = -1;
    if (newFace) {
        CEDOCFontExt ext;
        ext.CopyFrom(*after.font);
        // Looked up before anything is written, since both the direction words and the closing
        // "\f" use the index. While it stays -1, the direction words leave the face out.
        faceIndex = FindOrAddFont(fonts, ext);
    }
    if (directed && (after.direction != before.direction || after.size != before.size || was != now || newFace)) {
        // On a change of direction each style that is off is cleared explicitly, as the other
        // mode's state is not known from `before`. Otherwise just the styles that were on need
        // clearing.
        const int clear = after.direction != before.direction ? ~0 : was;
        const int halfPoints = platform::TruncToInt32(2.0 * after.size);
        AppendAscii(out, (DirectionWords(after.direction, faceIndex, halfPoints, now, clear) + " ").c_str());
    }
    const struct {
        int flag;
        const char16_t* word;
    } styles[] = {{CEDOCFont::kBold, u"\\b"},
                  {CEDOCFont::kItalic, u"\\i"},
                  {CEDOCFont::kUnderline, u"\\ul"},
                  {CEDOCFont::kStrikeThrough, u"\\strike"}};
    for (const auto& style : styles)
        if ((was & style.flag) != (now & style.flag)) {
            out += style.word;
            out += (now & style.flag) ? u" " : u"0 ";
        }
    if (after.textColor != before.textColor)
        AppendNumberWord(out, "\\cf", ColourIndexInTable(colours, after.textColor, false));
    // A change of direction repeats the size even when it is equal, because "\fs" sizes the mode
    // now in force.
    if (after.size != before.size || after.direction != before.direction)
        AppendNumberWord(out, "\\fs", platform::TruncToInt32(2.0 * after.size));
    if (newFace)
        AppendNumberWord(out, "\\f", faceIndex);
    return out;
}

std::u16string ScriptShiftWord(const CEDOCPhrase& phrase)
{
    const int shift = AdjustPhrase::ScriptShiftHalfPoints(phrase);
    if (shift == 0)
        return {};
    char buffer[24];
    // The word carries the sign and the number its size: a shift of -6 gives "\dn6 ".
    std::snprintf(buffer, sizeof buffer, "\\%s%d ", shift > 0 ? "up" : "dn", std::abs(shift));
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

int FindFontIndex(const CEDOCObList& fonts, const CEDOCFont& font)
{
    int index = 0;
    // Entries that are no fonts still advance the index, so the result is the position in the
    // list.
    for (ListPosition p = fonts.GetHeadPosition(); p; ++index)
        if (const auto* entry = dynamic_cast<const CEDOCFont*>(fonts.GetNextValue(p)); entry && entry->IsEqual(font))
            return index;
    return -1;
}

void WriteRunFormatting(std::string& out, const RtfRun& run, const CEDOCObList& fonts, const CEDOCObList& colours,
                        AdjustPhrase::MeasureContext& context, bool skip)
{
    if (!run.phrase)
        return;
    const CEDOCPhrase& phrase = *run.phrase;
    if (!skip) {
        // A font absent from the table falls back to entry 0, while a phrase without a font gets
        // -1 and no "\f".
        const int fontIndex = phrase.font ? std::max(0, FindFontIndex(fonts, *phrase.font)) : -1;
        // Adding a half before truncating rounds to the nearest half point: size 10.25 gives 21.
        const int halfPoints = platform::TruncToInt32(phrase.size * 2.0 + 0.5);
        const int flags = phrase.font ? phrase.font->flags : 0;
        // No blank is needed after these words, since at least "\fs" follows. Clear flags of 0
        // mean styles are just switched on, here and below, so none may still be on from earlier
        // text.
        if (run.direction == kDirectionLeftToRight || run.direction == kDirectionRightToLeft)
            out += DirectionWords(run.direction, fontIndex, halfPoints, flags, 0);
        char buffer[50];
        if (phrase.font) {
            std::snprintf(buffer, sizeof buffer, "\\f%d", fontIndex);
            out += buffer;
        }
        if (flags & CEDOCFont::kBold)
            out += "\\b";
        if (flags & CEDOCFont::kItalic)
            out += "\\i";
        if (flags & CEDOCFont::kUnderline)
            out += "\\ul";
        if (flags & CEDOCFont::kStrikeThrough)
            out += "\\strike";
        // The mask ignores the top byte; black writes no word and relies on the default colour
        // being in force.
        if ((phrase.textColor & 0xFFFFFF) != 0) {
            std::snprintf(buffer, sizeof buffer, "\\cf%d ", std::max(0, FindColourInTable(colours, phrase.textColor)));
            out += buffer;
        }
        std::snprintf(buffer, sizeof buffer, "\\fs%d ", halfPoints);
        out += buffer;
        const std::u16string shift = ScriptShiftWord(phrase);
        // Narrowing to bytes loses nothing, as the shift word is plain ASCII.
        out.append(shift.begin(), shift.end());
    }
    std::string text;
    // Runs even with `skip` set, which drops the formatting but not the text.
    AdjustPhrase::ConvertTextToRtf(context, text, phrase);
    out += text;
}
