#include "htmlengine/writers/rtf/RtfText.h"

#include "htmlengine/writers/rtf/RtfDocument.h"

namespace glean {

void AppendRtfUnit(std::string& out, char16_t unit)
{
    if (unit == u'{' || unit == u'}' || unit == u'\\') {
        out += '\\';
        out += static_cast<char>(unit);
    } else if (unit == 0) {
        out += 'X';
    } else if (unit >= 255 || (unit >= 0x80 && unit <= 0x9F)) {
        // Units the 1252 page gives other letters (0x80 to 0x9F) or cannot hold.
        out += "\\u";
        out += std::to_string(static_cast<int16_t>(unit));
        out += '?';
    } else {
        out += static_cast<char>(unit);
    }
}

void AppendRtfPictureShape(CRtfDocument& document, const RtfShapeBox& box, int32_t textWrap, int32_t order,
                           int32_t shapeId, const std::vector<uint8_t>& jpeg, const char* emptyText)
{
    document.Append("{\\shp");
    document.Printf("\n{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d\\shpwr3\\shpfblwtxt%d\\shpz%d\\shplid%d",
                    box.left, box.top, box.right, box.bottom, textWrap, order, shapeId);
    document.Append("\n{\\sp{\\sn shapeType}{\\sv 75}}");
    document.Append("\n{\\sp{\\sn fBehindDocument}{\\sv 1}}");
    document.Append("\n{\\sp{\\sn pib}{\\sv {\\pict\\jpegblip\n");
    if (jpeg.empty()) {
        document.Append(emptyText);
    } else {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string& body = document.MutableBody();
        body.reserve(body.size() + 2 * jpeg.size() + 8);
        for (uint8_t byte : jpeg) {
            body += kHex[byte >> 4];
            body += kHex[byte & 15];
        }
    }
    document.Append("}}}}}");
}

void AppendRtfRowDefinition(CRtfDocument& document, int32_t columns)
{
    document.Append("\n{\\trowd\\trautofit1\\intbl");
    for (int32_t k = 1; k <= columns; ++k)
        document.Printf("\n\\cltxlrtb\\clftsWidth1\\cellx%d", static_cast<int32_t>(8640LL * k / columns));
    document.Append("\n\\row}");
}

} // namespace glean
