/*
 * Asks the platform font layer for the fonts of page phrases and uses the answers to size, rewrite
 * and compare text. CEDOCLOGFONT::Make turns a phrase's font into a request, and both MeasureText
 * and ReplaceUnshowableCharacters work from such requests. ReplaceUnshowableCharacters can change
 * a phrase's text and font, so widths and SameHtmlFont answers taken before it may no longer hold.
 * The ShowingFont a caller passes in carries the last font and the face copies from one phrase to
 * the next.
 */
#include "engine/html/HtmlMeasure.h"

#include "engine/html/PageModel.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/text/CodeUnitClasses.h"
#include "platform/fonts/FaceCoverage.h"
#include "platform/text/CodePages.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cmath>

namespace CAdjustPhrase {

namespace {

constexpr int kDefaultPitch = 0, kFixedPitch = 1, kVariablePitch = 2;
constexpr int kRoman = 0x10, kSwiss = 0x20, kModern = 0x30, kDecorative = 0x50;
enum Charset { kAnsiCharset = 0, kDefaultCharset = 1, kShiftJis = 128, kGb2312 = 134 };

} // namespace

CEDOCLOGFONT CEDOCLOGFONT::Make(const CEDOCPhrase& phrase, int pixelSize)
{
    CEDOCLOGFONT made;
    made.pixelSize = pixelSize;
    platform::LogicalFontRequest& font = made.font;
    font.height = 0;
    font.weight = 400;
    font.charset = kAnsiCharset;
    font.pitchAndFamily = kVariablePitch | kSwiss;
    if (!phrase.font)
        return made;
    const CEDOCFont& source = *phrase.font;
    const int flags = source.flags;
    font.weight = flags & CEDOCFont::kBold ? 700 : 400;
    font.italic = (flags & CEDOCFont::kItalic) != 0;
    font.underline = (flags & CEDOCFont::kUnderline) != 0;
    font.strikeOut = (flags & CEDOCFont::kStrikeThrough) != 0;
    int codePage = 1252;
    // Only a font flagged non-symbolic is asked for its code page; the others keep 1252 and the
    // ANSI charset. A code page without a case of its own, such as 950, gives the default charset.
    if (flags & CEDOCFont::kNonSymbolic) {
        codePage = source.GetCodePage(1252);
        font.charset = codePage == 932 ? kShiftJis : codePage == 1252 ? kAnsiCharset
                     : codePage == 936 ? kGb2312 : kDefaultCharset;
    }
    const bool fixed = (flags & CEDOCFont::kFixedPitch) != 0;
    font.pitchAndFamily = fixed ? kFixedPitch : kVariablePitch;
    // A Type 0 font gets a family only with code page 932 or the text-face flag; otherwise just
    // its pitch is passed on. Fixed pitch turns both the serif and the plain case into modern.
    if (source.kind != CEDOCFont::kType0 || codePage == 932 || (flags & CEDOCFont::kTextFace)) {
        if ((flags & CEDOCFont::kSymbolic) && !(flags & CEDOCFont::kTextFace))
            font.pitchAndFamily |= kDecorative;
        else if (flags & CEDOCFont::kSerif)
            font.pitchAndFamily |= fixed ? kModern : kRoman;
        else
            font.pitchAndFamily |= fixed || codePage == 932 ? kModern : kSwiss;
    }
    // A GDI face name holds 32 characters with its terminator, hence the cut at 31.
    font.face = std::string(source.faceName.GetNarrow()).substr(0, 31);
    // Assigned, not or-ed: this drops the pitch and family chosen above.
    if (font.face == "Wingdings")
        font.pitchAndFamily = kDefaultPitch;
    return made;
}

platform::LogicalFontRequest CEDOCLOGFONT::Request() const
{
    // A negative height asks for that em height, a positive one for the height of the whole cell.
    // The stored font keeps its 0.
    platform::LogicalFontRequest request = font;
    request.height = -pixelSize;
    return request;
}

} // namespace CAdjustPhrase

namespace html {

int LayoutPixels(long long width64)
{
    // A width of 640 gives 703 / 64 = 10 pixels, and 641 gives 704 / 64 = 11. The cap keeps a huge
    // width from overflowing the int.
    return static_cast<int>(std::min<long long>((width64 + 63) / 64, 0x7FFFFFFF));
}

TextMeasure MeasureText(std::u16string_view text, const CAdjustPhrase::CEDOCLOGFONT& font)
{
    TextMeasure measure;
    const auto made = platform::CreateLogicalFont(font.Request());
    if (!made)
        return measure;
    long long width64 = 0;
    made->LayoutExtent(text, width64);
    measure.width = LayoutPixels(width64);
    measure.ascent = made->Metrics().ascent;
    measure.descent = made->Metrics().descent;
    return measure;
}

int FitFontSizeToHeight(int height, const std::string& face)
{
    // Going down from 16, the first size that fits is the largest. The comparison is strict: for a
    // height of 12, a size that needs exactly 12 is passed over. A size whose font cannot be
    // created is skipped.
    for (int size = 16; size >= 1; --size) {
        platform::LogicalFontRequest request;
        request.face = face;
        request.height = -size;
        const auto font = platform::CreateLogicalFont(request);
        if (font && font->Metrics().height + font->Metrics().externalLeading < height)
            return size;
    }
    return 0;
}

int PhrasePixelSize(const CEDOCPhrase& phrase)
{
    return ToPixels(phrase.size);
}

int PageTextHeight(const CEDOCPhrase& phrase, int pixelSize)
{
    // Written as !(size > 0) so that a NaN size is refused too, before it is divided by.
    if (!phrase.font || !(phrase.size > 0) || std::fmod(phrase.angle, 90.0f) != 0 || pixelSize <= 0)
        return 0;
    // Both terms are shares of the font size. With a box 8 high, size 10 and descent 0.25, em is
    // 1.05, and 13 pixels give 13.65, rounded to 14.
    const double em = (phrase.top - phrase.bottom) / phrase.size + phrase.font->descent;
    if (!(em > 0.2 && em < 3))
        return 0;
    return std::max(1, static_cast<int>(std::lround(em * pixelSize)));
}

namespace {

// Joins surrogate pairs, so that coverage is asked per character: D835 DC00 becomes 0x10000 +
// (0x35 << 10) + 0 = U+1D400. A surrogate without its partner passes through as it is.
std::u32string CodePoints(const CEDOCString& text)
{
    std::u32string out;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const char32_t c = text.GetAt(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text.GetAt(i + 1) >= 0xDC00 && text.GetAt(i + 1) < 0xE000) {
            out += 0x10000 + ((c - 0xD800) << 10) + (text.GetAt(i + 1) - 0xDC00);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The phrase's font in `face`, one copy per font and face.
CEDOCFont* FaceCopy(const CEDOCFont& font, const std::string& face, CEDOCPage& page, ShowingFont* kept)
{
    // Fonts are matched by address, so the list must not outlive the page's fonts. Without it
    // every call makes a new copy.
    if (kept)
        for (const auto& [source, name, copy] : kept->faceCopies)
            if (source == &font && name == face)
                return copy;
    auto* copy = new CEDOCFont(font);
    copy->faceName = CEDOCString(platform::Utf8ToUtf16(face).c_str());
    // The face was chosen for the characters, not for the font's code page: an East Asian code
    // page would measure the copy in a face of that script, while the browser shows the named one.
    copy->charsetRow = 0;
    page.fonts.AddTail(copy);
    if (kept)
        kept->faceCopies.emplace_back(&font, face, copy);
    return copy;
}

} // namespace

void ReplaceUnshowableCharacters(CEDOCPhrase& phrase, ShowingFont* kept, CEDOCPage* page)
{
    const int pixelSize = PhrasePixelSize(phrase);
    const std::u32string characters = CodePoints(phrase.text);
    if (page && phrase.font) {
        const std::string face =
            platform::CoveringFace(CAdjustPhrase::CEDOCLOGFONT::Make(phrase, pixelSize).Request(), characters);
        if (!face.empty())
            phrase.font = FaceCopy(*phrase.font, face, *page, kept);
    }
    std::shared_ptr<const platform::LogicalFont> font;
    // `made` also marks a font that could not be created, so that the null result is reused and
    // not asked for again.
    if (kept && kept->made && kept->source == phrase.font && kept->pixelSize == pixelSize) {
        font = kept->font;
    } else {
        font = platform::CreateLogicalFont(CAdjustPhrase::CEDOCLOGFONT::Make(phrase, pixelSize).Request());
        if (kept) {
            kept->source = phrase.font;
            kept->pixelSize = pixelSize;
            kept->made = true;
            kept->font = font;
        }
    }
    const bool symbol = font && font->IsSymbol();
    std::u16string written;
    written.reserve(static_cast<size_t>(phrase.text.GetLength()));
    bool changed = false;
    for (const char32_t c : characters) {
        bool covered = false;
        if (platform::IsWrittenCharacter(c) && font) {
            covered = font->Covers(c);
            // The bullet U+2022 is byte 0x95 in code page 1252 and is looked up at U+F095. A
            // character the code page lacks sets usedDefault and stays uncovered.
            if (!covered && symbol && c < 0x10000) {
                const char16_t unit = static_cast<char16_t>(c);
                bool usedDefault = false;
                const std::string byte = platform::Utf16ToCodePage(1252, std::u16string_view(&unit, 1), &usedDefault);
                covered = byte.size() == 1 && !usedDefault && font->Covers(0xF000 + static_cast<unsigned char>(byte[0]));
            }
        }
        switch (platform::HowToWrite(c, covered)) {
        case platform::CharacterWriting::kItself:
            platform::AppendUtf16(written, c);
            break;
        case platform::CharacterWriting::kLetters:
            if (const char16_t* letters = LatinLigatureLetters(c)) {
                written += letters;
                changed = true;
            } else {
                written += static_cast<char16_t>(c);
            }
            break;
        case platform::CharacterWriting::kBlank:
            written += u' ';
            changed = true;
            break;
        }
    }
    if (changed)
        phrase.text = CEDOCString(written.data(), static_cast<int>(written.size()));
    // Trimming comes after the replacement, so blanks just put in at the ends go as well; a text
    // of blanks alone ends up empty.
    phrase.text.TrimLeft();
    phrase.text.TrimRight();
}

const CEDOCHyperlink* PhraseLink(const CEDOCPhrase& phrase)
{
    // linkedObject is read as a link only in states 10 and 11, and its type is checked before the
    // cast.
    if ((phrase.state == 10 || phrase.state == 11) && phrase.linkedObject &&
        phrase.linkedObject->GetType() == CEDOCHyperlink::kType)
        return static_cast<const CEDOCHyperlink*>(phrase.linkedObject);
    return nullptr;
}

bool SameHtmlFont(const CEDOCPhrase& a, const CEDOCPhrase& b)
{
    // Fonts that differ only in other flags, such as serif or pitch, can still join. A missing
    // font compares as one with no style and an empty face name.
    constexpr int kStyle = CEDOCFont::kBold | CEDOCFont::kItalic | CEDOCFont::kUnderline | CEDOCFont::kStrikeThrough;
    constexpr int kScripts = CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript;
    const int flagsA = a.font ? a.font->flags & kStyle : 0;
    const int flagsB = b.font ? b.font->flags & kStyle : 0;
    if (flagsA != flagsB || a.textColor != b.textColor || (a.flags & kScripts) != (b.flags & kScripts) ||
        PhrasePixelSize(a) != PhrasePixelSize(b))
        return false;
    // Most neighbours share their font: its face need not be compared.
    if (a.font != b.font) {
        const std::string faceA = a.font ? a.font->faceName.GetNarrow() : "";
        const std::string faceB = b.font ? b.font->faceName.GetNarrow() : "";
        if (faceA != faceB)
            return false;
    }
    const CEDOCHyperlink* linkA = PhraseLink(a);
    const CEDOCHyperlink* linkB = PhraseLink(b);
    if (!linkA || !linkB)
        return !linkA && !linkB;
    return std::string(linkA->target.GetNarrow()) == linkB->target.GetNarrow();
}

} // namespace html
