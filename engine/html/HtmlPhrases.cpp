#include "engine/html/HtmlLeaves.h"
#include "engine/html/HtmlMeasure.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/text/MarkupText.h"
#include "platform/text/TextCodec.h"

#include <cctype>

namespace html {

namespace {

std::u16string_view PhraseTextView(const CEDOCString& text)
{
    const char16_t* data = text.GetData();
    return data ? std::u16string_view(data, static_cast<size_t>(text.GetLength())) : std::u16string_view();
}

// A link whose scheme runs script when followed is no link in the output.
bool RunsScript(std::string_view target)
{
    size_t i = 0;
    while (i < target.size() && static_cast<unsigned char>(target[i]) <= 0x20)
        ++i;
    std::string scheme;
    for (; i < target.size() && target[i] != ':'; ++i) {
        const unsigned char c = static_cast<unsigned char>(target[i]);
        if (c == '\t' || c == '\n' || c == '\r')
            continue; // browsers drop these inside a URL
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
        scheme += static_cast<char>(std::tolower(c));
    }
    return i < target.size() && (scheme == "javascript" || scheme == "vbscript" || scheme == "data");
}

// Link targets hold their PDF string's bytes one to a unit. Bytes that make valid UTF-8 are
// taken as UTF-8 (how files write a URI with non-ASCII text); other bytes, and wider units, as
// characters of their own.
std::string LinkTargetUtf8(std::u16string_view units)
{
    std::string bytes;
    for (const char16_t unit : units) {
        if (unit > 0xFF)
            return platform::Utf16ToUtf8(units);
        bytes += static_cast<char>(unit);
    }
    if (platform::Utf16ToUtf8(platform::Utf8ToUtf16(bytes)) == bytes)
        return bytes;
    return platform::Utf16ToUtf8(units);
}

// The link's opening tag, or nothing when the phrase has no link the page can follow.
std::string LinkOpening(const CEDOCPhrase& phrase)
{
    const CEDOCHyperlink* link = PhraseLink(phrase);
    if (!link)
        return {};
    if (link->kind == CEDOCHyperlink::HL_PDF)
        return "<A href=\"#page_" + std::to_string(link->page + 1) + "\">";
    if (link->kind != CEDOCHyperlink::HL_FILE && link->kind != CEDOCHyperlink::HL_URL)
        return {};
    const std::string target = LinkTargetUtf8(PhraseTextView(link->target));
    if (RunsScript(target))
        return {};
    // The UTF-8 bytes of anything a URL cannot hold as it is are percent-encoded; what a
    // target may hold as it is (& among them) is then escaped for the attribute.
    const std::string encoded = platform::PercentEncodePath(target, platform::FieldTargetBytes());
    return "<A href=\"" + platform::Utf16ToUtf8Escaped(platform::Utf8ToUtf16(encoded), true) + "\">";
}

} // namespace

void WriteTextPhrase(TextSink& sink, HTML4ConversionSettings& settings, const CPXPhrase& phrase)
{
    if (!phrase.source)
        return;
    const CEDOCPhrase& source = *phrase.source;
    const std::string link = LinkOpening(source);
    sink += link;
    const bool plain = settings.PlainMode();
    const int fontFlags = source.font ? source.font->flags : 0;
    bool span = false;
    if (plain) {
        if (fontFlags & CEDOCFont::kBold)
            sink += "<B>";
        if (fontFlags & CEDOCFont::kItalic)
            sink += "<I>";
        if (fontFlags & CEDOCFont::kUnderline)
            sink += "<U>";
    } else if (phrase.inlineFont) {
        sink += "<SPAN style=\"";
        phrase.inlineFont->WriteProperties(sink);
        sink += "\">";
        span = true;
    } else if (phrase.fontClass >= 0) {
        HtmlPrint(sink, "<SPAN class=\"%s%d\">", "ft", phrase.fontClass);
        span = true;
    }
    sink += EscapeHtmlText(PhraseTextView(source.text));
    if (plain) {
        if (fontFlags & CEDOCFont::kUnderline)
            sink += "</U>";
        if (fontFlags & CEDOCFont::kItalic)
            sink += "</I>";
        if (fontFlags & CEDOCFont::kBold)
            sink += "</B>";
    } else if (span) {
        sink += "</SPAN>";
    }
    if (!link.empty())
        sink += "</A>";
}

std::string EscapeHtmlText(std::u16string_view text)
{
    return platform::Utf16ToUtf8Escaped(text, true, platform::LoneSurrogate::Reference);
}

} // namespace html
