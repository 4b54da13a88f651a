#pragma once
// PDFDocEncoding, the one-byte encoding of PDF text strings outside UTF-16, both ways.
#include <string>
#include <string_view>

namespace platform {

// The Unicode value of one PDFDocEncoding byte; 0 for the codes the encoding leaves undefined.
char16_t PdfDocEncodingUnit(unsigned char byte);

// A password typed as UTF-8, in the PDFDocEncoding bytes that files of the RC4 revisions
// store: empty when those bytes would be the same as the given ones (plain ASCII), when the
// text is not UTF-8, or when a character has no PDFDocEncoding byte.
std::string PdfDocEncodedPassword(std::string_view utf8);

} // namespace platform
