/*
 * Turns an input path into a suggested RTF path, and copies a string into a malloc block that can
 * outlive it.
 */
#include "engine/api/OutputNames.h"

#include <cstdlib>
#include <cstring>

namespace tideconv {

const char16_t kInputFilter[] = u"Acrobat (*.pdf)|*.pdf";
const char16_t kOutputFilter[] = u"RTF Files (*.rtf)|*.rtf|TXT Files (*.txt)|*.txt||";

std::u16string SuggestedOutputName(const std::u16string& pdfPath)
{
    std::size_t slash = pdfPath.rfind(u'/');
    std::size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    std::size_t dot = pdfPath.rfind(u'.');
    // A dot before the last slash belongs to a folder: in "/a.b/doc" dot is 2 and nameStart 5,
    // giving "/a.b/doc.rtf".
    std::size_t nameEnd = dot == std::u16string::npos || dot < nameStart ? pdfPath.size() : dot;
    return pdfPath.substr(0, nameEnd) + u".rtf";
}

char16_t* CopyToMalloc(const std::u16string& text)
{
    // The extra zeroed unit is the terminator.
    auto* copy = static_cast<char16_t*>(std::calloc(text.size() + 1, sizeof(char16_t)));
    if (copy) std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    return copy;
}

} // namespace tideconv
