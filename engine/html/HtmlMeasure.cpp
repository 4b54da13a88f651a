#include "engine/html/HtmlMeasure.h"

#include "engine/html/PageModel.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/text/CodePages.h"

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
    if (flags & CEDOCFont::kNonSymbolic) {
        codePage = source.GetCodePage(1252);
        font.charset = codePage == 932 ? kShiftJis : codePage == 1252 ? kAnsiCharset
                     : codePage == 936 ? kGb2312 : kDefaultCharset;
    }
    const bool fixed = (flags & CEDOCFont::kFixedPitch) != 0;
    font.pitchAndFamily = fixed ? kFixedPitch : kVariablePitch;
    if (source.kind != CEDOCFont::kType0 || codePage == 932) {
        if (flags & CEDOCFont::kSymbolic)
            font.pitchAndFamily |= kDecorative;
        else if (flags & CEDOCFont::kSerif)
            font.pitchAndFamily |= fixed ? kModern : kRoman;
        else
            font.pitchAndFamily |= fixed || codePage == 932 ? kModern : kSwiss;
    }
    font.face = std::string(source.faceName.GetNarrow()).substr(0, 31);
    if (font.face == "Wingdings")
        font.pitchAndFamily = kDefaultPitch;
    return made;
}

platform::LogicalFontRequest CEDOCLOGFONT::Request() const
{
    platform::LogicalFontRequest request = font;
    request.height = -pixelSize;
    return request;
}

} // namespace CAdjustPhrase

namespace html {

int LayoutPixels(long long width64)
{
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
    if (!phrase.font || !(phrase.size > 0) || std::fmod(phrase.angle, 90.0f) != 0 || pixelSize <= 0)
        return 0;
    const double em = (phrase.top - phrase.bottom) / phrase.size + phrase.font->descent;
    if (!(em > 0.2 && em < 3))
        return 0;
    return std::max(1, static_cast<int>(std::lround(em * pixelSize)));
}

void ReplaceUnshowableCharacters(CEDOCPhrase& phrase, ShowingFont* kept)
{
    const int pixelSize = PhrasePixelSize(phrase);
    std::shared_ptr<const platform::LogicalFont> font;
    if (kept && kept->made && kept->source == phrase.font && kept->pixelSize == pixelSize) {
        font = kept->font;
    } else {
        font = platform::CreateLogicalFont(CAdjustPhrase::CEDOCLOGFONT::Make(phrase, pixelSize).Request());
        if (kept)
            *kept = {phrase.font, pixelSize, true, font};
    }
    const bool symbol = font && font->IsSymbol();
    const int length = phrase.text.GetLength();
    for (int i = 0; i < length; ++i) {
        const char16_t c = phrase.text.GetAt(i);
        bool shown = false;
        if (c != 0xFFFF && font && !font->CoveredRanges().empty()) {
            // Surrogate halves are kept: a pair stands for a character the ranges may hold.
            shown = (c >= 0xD800 && c <= 0xDFFF) || font->Covers(c);
            if (!shown && symbol) {
                bool usedDefault = false;
                const std::string byte = platform::Utf16ToCodePage(1252, std::u16string_view(&c, 1), &usedDefault);
                shown = byte.size() == 1 && !usedDefault &&
                        font->Covers(0xF000 + static_cast<unsigned char>(byte[0]));
            }
        }
        if (!shown)
            phrase.text.SetAt(i, u' ');
    }
    phrase.text.TrimLeft();
    phrase.text.TrimRight();
}

const CEDOCHyperlink* PhraseLink(const CEDOCPhrase& phrase)
{
    if ((phrase.state == 10 || phrase.state == 11) && phrase.linkedObject &&
        phrase.linkedObject->GetType() == CEDOCHyperlink::kType)
        return static_cast<const CEDOCHyperlink*>(phrase.linkedObject);
    return nullptr;
}

bool SameHtmlFont(const CEDOCPhrase& a, const CEDOCPhrase& b)
{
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
