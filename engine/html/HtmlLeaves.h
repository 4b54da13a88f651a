#pragma once
// The leaves of an HTML page: pictures rendered to JPEG or PNG (files or memory), text
// phrases with their links and spans, form fields as form elements, and the escaping and
// percent-encoding every piece of text and every link goes through. Throws only on allocation
// failure.
#include "engine/html/HtmlPrint.h"
#include "engine/html/HtmlSettings.h"
#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/PageModel.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class CEDOCObject;

namespace html {

// Page pictures: their rules (while the budget lasts) and their DIVs with IMG elements.
void WritePictureStyles(CPXPage& page, HTML4ConversionSettings& settings, TextSink& sink);
void WritePictureDivs(CPXPage& page, HTML4ConversionSettings& settings, TextSink& sink);
void WriteInlinePictureStyles(CPXPage& page, HTML4ConversionSettings& settings, TextSink& sink);
// Writes the IMG element of `object` and stores its picture (file or memory); returns 1.
int WritePictureTag(const CEDOCObject& object, std::u16string_view alternativeText, TextSink& sink,
                    const CPXRect& rect, int quality, HTML4ConversionSettings& settings, int number, bool isInline,
                    bool needsInlineStyle);
// The object drawn at `scale` and encoded as the settings ask; empty when it cannot be.
std::vector<unsigned char> RenderObjectPicture(const CEDOCObject& object, int quality, float scale,
                                               const HTML4ConversionSettings& settings);

// One text phrase with its link and span.
void WriteTextPhrase(TextSink& sink, HTML4ConversionSettings& settings, const CPXPhrase& phrase);
// Text and attribute values as UTF-8 with &, <, > and the double quote escaped.
std::string EscapeHtmlText(std::u16string_view text);

// The openings of an element turned by 90 or 270 degrees go out three times, each in the
// conditional comment of the browsers it is meant for; any other angle writes variant 1 once,
// without comments.
struct RotatedVariant {
    int variant;
    const char* open;
    const char* close;
};
std::span<const RotatedVariant> RotatedVariants(int degrees);

void WriteFormFieldStyles(CPXPage& page, HTML4ConversionSettings& settings, HtmlStyleSheet& sheet, TextSink& sink);
void WriteFormField(const CPXFormField& field, HTML4ConversionSettings& settings, TextSink& sink);

// Percent-encodes the UTF-8 bytes of every character a link may not hold as it is.
class CURLEncode {
public:
    static std::u16string Encode(std::u16string_view text);
};

} // namespace html
