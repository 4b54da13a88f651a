/*
 * Reads and writes a single number in a small ini file. Reading goes line by line, tracks whether
 * the current section is the right one and stops at the first line that holds the key with an
 * equals sign; writing builds the whole text anew and hands it to SaveFile.
 */
#include "frontend/settings/ConvertedCounter.h"

#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file/SaveFile.h"

namespace quillbox {
namespace {

std::string Trim(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

} // namespace

int ReadConvertedCount(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[Persistent]";
            continue;
        }
        // Only a prefix test: "ConvertedFileCountX=3" passes here but is skipped below, because
        // the first character after the key and any blanks must be "=".
        if (!inSection || line.rfind("ConvertedFileCount", 0) != 0)
            continue;
        std::string value = line.substr(std::string("ConvertedFileCount").size());
        value = Trim(value);
        if (value.empty() || value.front() != '=')
            continue;
        value = Trim(value.substr(1));
        // Ten digits are enough for INT_MAX and cannot overflow the long long sum. A ten-digit
        // value above it, such as 2147483648, is turned into 0 at the end.
        if (value.empty() || value.size() > 10)
            return 0;
        long long count = 0;
        for (char c : value) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return 0;
            count = count * 10 + (c - '0');
        }
        return count > INT_MAX ? 0 : static_cast<int>(count);
    }
    return 0;
}

bool WriteConvertedCount(const std::filesystem::path& file, int count)
{
    std::ostringstream text;
    text << "[Persistent]\nConvertedFileCount=" << (count < 0 ? 0 : count) << "\n";
    return platform::SaveFile(file.string(), text.str(), platform::LineEnds::kAsGiven);
}

} // namespace quillbox
