/*
 * Reads files as unconverted bytes and counts substrings, for checks on written output.
 */
#include "testsupport/TextFiles.h"

#include <fstream>
#include <iterator>

namespace tide_test {

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // Advancing by one instead of the match length finds "aa" twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace tide_test
