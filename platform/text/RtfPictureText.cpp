/*
 * Appends RTF picture data and shape properties straight to the caller's string, which RtfHexDump
 * holds by reference and which must therefore outlive it.
 */
#include "platform/text/RtfPictureText.h"

namespace platform {

void RtfHexDump::Write(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out_ += kDigits[bytes[i] >> 4];
        out_ += kDigits[bytes[i] & 0xF];
        // Counts bytes, not digits, across calls: after a call with 40 bytes, the next one breaks
        // the line after its 24th.
        if (++column_ == 64) {
            out_ += '\n';
            column_ = 0;
        }
    }
}

void AppendShapeProperty(std::string& out, std::string_view name, std::string_view value)
{
    out += "{\\sp{\\sn ";
    out += name;
    out += "}{\\sv ";
    out += value;
    out += "}}";
}

void AppendShapeProperty(std::string& out, std::string_view name, long long value)
{
    AppendShapeProperty(out, name, std::to_string(value));
}

} // namespace platform
