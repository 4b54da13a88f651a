#pragma once
// OutlineTitleText: the text of a bookmark title from the bytes of its PDF string. UTF-16
// with a byte-order mark (big- or little-endian) ends at its first zero unit; anything else
// is PDFDocEncoding, where control codes and undefined codes become spaces and a zero byte
// ends the title. Never throws but on allocation failure.
#include "engine/page/model/CEDOCString.h"

#include <string_view>

CEDOCString OutlineTitleText(std::string_view bytes);

// A text string of any other entry (form values, tooltips, options, field names), decoded as a
// title is, except that control codes and undefined codes keep their byte value.
CEDOCString PdfTextString(std::string_view bytes);
