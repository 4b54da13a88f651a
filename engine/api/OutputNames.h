#pragma once
// The file-name services of the interface: the open and save dialog filters a host shows, and
// the output name suggested for an input.
#include <string>

namespace tideconv {

extern const char16_t kInputFilter[];
extern const char16_t kOutputFilter[];

// The folder part up to the last "/", then the file name without the part from its last ".",
// then ".rtf". Any length.
std::u16string SuggestedOutputName(const std::u16string& pdfPath);

// A new malloc'd, zero-terminated copy of `text` (NULL when memory runs out).
char16_t* CopyToMalloc(const std::u16string& text);

} // namespace tideconv
