/*
 * Measures and rewrites phrases held as RTF fragments, under a stack of font entries whose head is
 * the current font. The fragment routines seed the stack from a phrase, walk its tokens while
 * groups and font words move the stack along, and empty it when done. GetSize works apart from
 * them: it reads whatever entry is current and the pending text, so both must be set before it is
 * called. The context owns its font entries and lines, while the document fonts and settings are
 * borrowed between Open and Close.
 */
#include "engine/rtf/measure/MeasureContext.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/text/CodeUnitClasses.h"
#include "engine/page/text/SymbolCodesText.h"
#include "engine/rtf/measure/CEDOCTextLine.h"
#include "engine/rtf/measure/RtfFragmentReader.h"
#include "platform/fonts/FaceCoverage.h"
#include "platform/text/CodePages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace AdjustPhrase {

namespace {

// The screen the measures are taken for.
constexpr int kPixelsPerInch = 96;

std::u16string_view PhraseText(const CEDOCPhrase& phrase)
{
    return {phrase.text.GetBuffer(), static_cast<size_t>(phrase.text.GetLength())};
}

void DeleteAll(CEDOCObList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// Rounds half away from zero, as the system's scaling does.
long long MulDiv(long long value, long long numerator, long long denominator)
{
    // Adding half the denominator before the truncating division does the rounding, with the sign
    // followed for negative products; the denominator must be positive.
    const long long product = value * numerator;
    return (product >= 0 ? product + denominator / 2 : product - denominator / 2) / denominator;
}

// Walks a fragment, keeping the context's font entries in step with its groups and "\f"
// words, and hands every token to `visit` after that.
template <class Visit>
void WalkFragment(MeasureContext& context, std::u16string_view text, Visit&& visit)
{
    RtfFragmentReader reader(text);
    RtfToken token;
    while (reader.Next(token)) {
        // The stack moves before the visitor runs, so a visitor sees the font that holds after the
        // token: at a closing brace that is already the outer group's font.
        if (token.kind == RtfToken::kOpenGroup)
            context.PushCopy();
        else if (token.kind == RtfToken::kCloseGroup)
            context.PopFont();
        else if (token.kind == RtfToken::kControlWord && token.name == u"f" && token.hasNumber)
            context.SwitchToDocumentFont(static_cast<int>(token.number));
        visit(token);
    }
}

// One unit in a code page, remembered: the converter is slow beside a table look-up.
std::string EncodeUnit(int codePage, char16_t unit, bool& usedDefault)
{
    struct Encoded {
        std::string bytes;
        bool usedDefault = false;
    };
    static std::mutex lock;
    static std::unordered_map<uint64_t, Encoded> memo;
    // The unit fills the low 16 bits and the code page the bits above, so no two pairs share a
    // key.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(codePage)) << 16) | unit;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = memo.find(key); it != memo.end()) {
            usedDefault = it->second.usedDefault;
            return it->second.bytes;
        }
    }
    // The conversion runs outside the lock. Two threads may convert the same unit at once; emplace
    // then keeps the first answer.
    Encoded made;
    made.bytes = platform::Utf16ToCodePage(codePage, std::u16string_view(&unit, 1), &made.usedDefault);
    usedDefault = made.usedDefault;
    std::lock_guard<std::mutex> hold(lock);
    // A full memo is dropped whole, which bounds its memory at the cost of converting again.
    if (memo.size() >= 65536)
        memo.clear();
    memo.emplace(key, made);
    return made.bytes;
}

} // namespace

bool IsAsciiLetter(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

bool IsAsciiDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

void MeasureContext::Open(const CEDOCObList* documentFonts, const ConversionSettings* settings)
{
    // Closing first deletes the lines and font entries of the previous use. The two pointers are
    // only stored, so their objects must stay alive until Close.
    Close();
    documentFonts_ = documentFonts;
    settings_ = settings;
}

void MeasureContext::Close()
{
    ClearFonts();
    DeleteAll(lines);
    pendingText.clear();
    documentFonts_ = nullptr;
    settings_ = nullptr;
}

CEDOCLOGFONT* MeasureContext::CurrentFont() const
{
    return fonts_.IsEmpty() ? nullptr : static_cast<CEDOCLOGFONT*>(fonts_.GetHead());
}

void MeasureContext::PushFont(const CEDOCLOGFONT& entry)
{
    fonts_.AddHead(new CEDOCLOGFONT(entry));
}

void MeasureContext::PushCopy()
{
    // An opening brace on an empty stack still pushes a default entry, so that a current font
    // exists afterwards.
    if (const CEDOCLOGFONT* current = CurrentFont())
        PushFont(*current);
    else
        PushFont(CEDOCLOGFONT());
}

void MeasureContext::PopFont()
{
    // The last entry stays, so surplus closing braces in a damaged fragment cannot leave a walk
    // without a current font.
    if (fonts_.GetCount() > 1)
        delete fonts_.RemoveHead();
}

void MeasureContext::ClearFonts()
{
    DeleteAll(fonts_);
}

// Changes the current entry in place, so the closing brace of the group brings the former font
// back. The number is a zero-based position in the document fonts; one out of range, or an object
// there that is not a font, gives false and leaves the entry as it was.
bool MeasureContext::SwitchToDocumentFont(int number)
{
    CEDOCLOGFONT* current = CurrentFont();
    if (!current || !documentFonts_ || number < 0 || number >= documentFonts_->GetCount())
        return false;
    const auto* font = dynamic_cast<const CEDOCFont*>(documentFonts_->GetAt(documentFonts_->FindIndex(number)));
    if (!font)
        return false;
    current->SetFromFont(*font);
    return true;
}

void MeasureContext::BlankUncoveredCharacters(CEDOCPhrase& phrase)
{
    // The walk needs a current entry from its first character on, and the visitor uses it without
    // a null check.
    PushFont(CEDOCLOGFONT(phrase));
    const std::u16string_view text = PhraseText(phrase);
    std::u16string result;
    result.reserve(text.size());
    bool changed = false;
    // The font only changes at a group or control word, so a run of characters asks once.
    std::shared_ptr<const platform::LogicalFont> font;
    // Kept apart from the pointer because a failed font creation is an answer too and must not be
    // retried for each character.
    bool fontKnown = false;
    WalkFragment(*this, text, [&](const RtfToken& token) {
        platform::CharacterWriting writing = platform::CharacterWriting::kItself;
        // Groups and control words keep the writing kItself and are copied unchanged; they also
        // make the next character ask for its font again.
        if (token.kind != RtfToken::kCharacter) {
            fontKnown = false;
        } else {
            bool covered = false;
            if (platform::IsWrittenCharacter(token.character)) {
                if (!fontKnown) {
                    font = platform::CreateLogicalFont(CurrentFont()->Request());
                    fontKnown = true;
                }
                covered = font && font->Covers(token.character);
            }
            writing = platform::HowToWrite(token.character, covered);
        }
        const char16_t* letters =
            writing == platform::CharacterWriting::kLetters ? LatinLigatureLetters(token.character) : nullptr;
        // A character to be spelled in letters for which the ligature table has none is kept as it
        // stands.
        if (writing == platform::CharacterWriting::kItself || (writing == platform::CharacterWriting::kLetters && !letters)) {
            result.append(text.substr(token.start, token.length));
        } else if (letters) {
            result += letters;
            changed = true;
        } else {
            // One blank replaces the whole token, however many units it took.
            result += u' ';
            changed = true;
        }
    });
    ClearFonts();
    // The view being walked points into the phrase's own text, so that text is replaced only after
    // the walk.
    if (changed)
        phrase.text = CEDOCString(result.data(), static_cast<int>(result.size()));
}

std::string MeasureContext::CoveringFace(const CEDOCPhrase& phrase)
{
    if (!phrase.font)
        return std::string();
    PushFont(CEDOCLOGFONT(phrase));
    // Taken before the walk, since a font word outside any group would change this entry.
    const platform::LogicalFontRequest request = CurrentFont()->Request();
    std::u32string characters;
    const std::u16string_view text = PhraseText(phrase);
    // Only the phrase's own font counts: a group that switches font keeps its choice.
    int depth = 0;
    WalkFragment(*this, text, [&](const RtfToken& token) {
        if (token.kind == RtfToken::kOpenGroup)
            ++depth;
        else if (token.kind == RtfToken::kCloseGroup)
            depth = std::max(0, depth - 1);
        else if (token.kind == RtfToken::kCharacter && depth == 0)
            characters += token.character;
    });
    ClearFonts();
    return platform::CoveringFace(request, characters);
}

// Writes the phrase as seven-bit RTF into `out`, replacing what it held. Control words and groups
// pass through; each unit of a character is encoded by itself in the code page current at that
// point. Clearing the stack at the end also drops entries that the caller had pushed.
void ConvertTextToRtf(MeasureContext& context, std::string& out, const CEDOCPhrase& phrase)
{
    out.clear();
    context.PushFont(CEDOCLOGFONT(phrase));
    const std::u16string_view text = PhraseText(phrase);
    WalkFragment(context, text, [&](const RtfToken& token) {
        if (token.kind != RtfToken::kCharacter) {
            for (size_t i = token.start; i < token.start + token.length; ++i)
                out += static_cast<char>(text[i] & 0xFF);
            return;
        }
        const int codePage = context.CurrentFont()->codePage;
        const bool symbolCodes = context.CurrentFont()->symbolCodes;
        for (size_t i = token.start; i < token.start + token.length; ++i) {
            // A reader without the Symbol face shows its codes as nothing, or as Latin letters:
            // the character its glyph stands for goes first, the code stays as the fallback.
            const char16_t shown = symbolCodes ? SymbolCodeCharacter(text[i]) : 0;
            if (shown) {
                char word[24];
                std::snprintf(word, sizeof word, "\\u%d ", static_cast<int>(static_cast<int16_t>(shown)));
                out += word;
            }
            bool usedDefault = false;
            const std::string bytes = EncodeUnit(codePage, text[i], usedDefault);
            // Units that the code page lacks or writes in several bytes go out by number, with "?"
            // as the fallback. The number is a signed 16-bit value, so 0xF061 becomes -3999.
            if (usedDefault || bytes.size() != 1) {
                char word[24];
                std::snprintf(word, sizeof word, "\\u%d ?", static_cast<int>(static_cast<int16_t>(text[i])));
                // A unit that is itself a brace or backslash is passed on as it is, so escapes
                // already in the fragment are not escaped twice.
                out += word;
            } else if (static_cast<unsigned char>(bytes[0]) >= 0x80 ||
                       ((bytes[0] == '\\' || bytes[0] == '{' || bytes[0] == '}') && text[i] != bytes[0])) {
                // RTF is seven-bit text: a reader that takes the file for something else must
                // not meet raw code-page bytes. A character that the code page writes as a
                // syntax byte (the yen sign of code page 932) must not open a group or a
                // control word.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\'%02x", static_cast<unsigned char>(bytes[0]));
                out += escaped;
            } else {
                out += bytes;
            }
        }
    });
    context.ClearFonts();
}

// Gives the size of the pending text in points, in the current entry's font. Without an entry or a
// usable font the width is 0.0001 and the rest 0. Null result pointers are skipped.
void GetSize(MeasureContext& context, float* width, float* ascent, float* descent, float* externalLeading)
{
    float w = 0.0001f, a = 0, d = 0, l = 0;
    if (const CEDOCLOGFONT* entry = context.CurrentFont()) {
        const long long hp = entry->halfPoints;
        // Measured at a large magnification so that hinting and whole-pixel advances do not
        // distort the widths at small sizes.
        long long m = hp > 0 ? 72 * hp * (360 / hp + 1) : 360;
        int cx = 0;
        platform::LogicalTextMetrics metrics;
        bool measured = false;
        // If no font can be made or measured at this size, half of it is tried, and so on down.
        // The scale below uses the m that worked, so the result stays in points at the requested
        // size.
        for (; m > 0; m /= 2) {
            const long long pixels = MulDiv(m, kPixelsPerInch, 144);
            if (pixels > INT_MAX)
                continue;
            platform::LogicalFontRequest request = entry->Request();
            // A negative height asks for the character height; a positive one would mean the cell
            // height, internal leading included.
            request.height = -static_cast<int>(pixels);
            const auto font = platform::CreateLogicalFont(request);
            if (font && font->TextExtent(context.pendingText, cx)) {
                metrics = font->Metrics();
                measured = true;
                break;
            }
        }
        if (measured) {
            const double scale = static_cast<double>(hp) * 72.0 / (static_cast<double>(m) * kPixelsPerInch);
            w = static_cast<float>(cx * scale);
            // Only the width shrinks for reduced scripts; ascent and descent stay those of the
            // full size.
            if (entry->reduced)
                w = w * 2 / 3;
            // An empty text, or a size of zero, would otherwise give a width of exactly zero.
            if (w == 0)
                w = 0.0001f;
            a = static_cast<float>(metrics.ascent * scale);
            d = static_cast<float>(metrics.descent * scale);
            l = static_cast<float>(metrics.externalLeading * scale);
            // Shifted text reaches that much further up (or down) in its line.
            if (entry->shift > 0)
                a += static_cast<float>(entry->shift) / 2;
            else
                d -= static_cast<float>(entry->shift) / 2;
        }
    }
    if (width)
        *width = w;
    if (ascent)
        *ascent = a;
    if (descent)
        *descent = d;
    if (externalLeading)
        *externalLeading = l;
}

} // namespace AdjustPhrase
