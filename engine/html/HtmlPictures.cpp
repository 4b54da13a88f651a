#include "engine/html/HtmlLeaves.h"

namespace html {

// Not written yet: pages carry no pictures.
void WritePictureStyles(CPXPage&, HTML4ConversionSettings&, TextSink&) {}
void WritePictureDivs(CPXPage&, HTML4ConversionSettings&, TextSink&) {}
void WriteInlinePictureStyles(CPXPage&, HTML4ConversionSettings&, TextSink&) {}

int WritePictureTag(const CEDOCObject&, std::u16string_view, TextSink&, const CPXRect&, int, HTML4ConversionSettings&,
                    int, bool, bool)
{
    return 1;
}

std::vector<unsigned char> RenderObjectPicture(const CEDOCObject&, int, float, const HTML4ConversionSettings&)
{
    return {};
}

std::u16string CURLEncode::Encode(std::u16string_view text) { return std::u16string(text); }

} // namespace html
