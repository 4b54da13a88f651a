/*
 * Writes text in the forms that HTML, URL paths and RTF fields need. The two byte sets are tables
 * of 256 bits, each filled once from a predicate on first use and then shared by later calls, so
 * PercentEncodePath needs one look-up a byte. LinkTarget joins the stricter set with the quotes it
 * adds itself, which is why that set must leave out the quote character.
 */
#include "platform/text/MarkupText.h"

#include "platform/text/TextCodec.h"

namespace platform {

namespace {

KeptBytes BytesWhere(bool (*keep)(unsigned char))
{
    KeptBytes kept;
    for (unsigned c = 0; c < 256; ++c)
        kept[c] = keep(static_cast<unsigned char>(c));
    return kept;
}

} // namespace

const KeptBytes& UrlPathBytes()
{
    static const KeptBytes kept = BytesWhere([](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~' || c == '/';
    });
    return kept;
}

const KeptBytes& FieldTargetBytes()
{
    static const KeptBytes kept = BytesWhere([](unsigned char c) {
        // "%" is kept here, so a target that already holds "%20" stays as it is; with UrlPathBytes
        // the same text becomes "%2520".
        return c > 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}' && c != '"';
    });
    return kept;
}

std::string Utf16ToUtf8Escaped(std::u16string_view text, bool attribute, LoneSurrogate lone)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c == 0)
            break;
        bool unpaired = false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The ++i consumes the
            // second half, which the loop would otherwise meet again as a lone surrogate.
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
            else
                unpaired = true;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            unpaired = true;
        }
        if (unpaired) {
            // The reference is complete here; going on to the switch would also append the
            // surrogate as three bytes that are not valid UTF-8.
            if (lone == LoneSurrogate::Reference) {
                out += "&#" + std::to_string(c) + ';';
                continue;
            }
            c = 0xFFFD;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        default: AppendUtf8(out, c);
        }
    }
    return out;
}

std::string PercentEncodePath(std::string_view bytes, const KeptBytes& kept)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    // Unsigned, because a byte from 0x80 up in a signed char would be a negative index into
    // `kept`. Byte 0xE9 splits into digits 14 and 9, giving "%E9".
    for (unsigned char c : bytes) {
        if (kept[c]) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string LinkTarget(std::string_view target)
{
    return '"' + PercentEncodePath(target, FieldTargetBytes()) + '"';
}

std::string RtfFaceName(std::string_view face)
{
    std::string name;
    for (char c : face)
        if (c != '\\' && c != '{' && c != '}' && c != ';')
            name += c;
    return name;
}

} // namespace platform
