#include "engine/rtf/words/WordDictionary.h"

#include "engine/rtf/words/PorterStem.h"

#include <cstdio>
#include <new>

namespace {

// Lines are taken 79 characters at a time: a longer line counts as several entries.
constexpr size_t kChunk = 79;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The next piece of a line as a line reader with an 80-byte buffer sees it: up to 79
// characters, the line feed included when it comes within them, cut at a NUL byte. False at
// the end of the file.
bool ReadChunk(std::FILE* file, std::string& chunk, size_t& bytesRead)
{
    chunk.clear();
    int c = 0;
    while (chunk.size() < kChunk && (c = std::fgetc(file)) != EOF) {
        ++bytesRead;
        chunk += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (chunk.empty())
        return false;
    if (size_t nul = chunk.find('\0'); nul != std::string::npos)
        chunk.resize(nul);
    return true;
}

} // namespace

int WordDictionary::Load(const std::string& path, size_t maxBytes)
{
    Clear();
    if (path.empty())
        return 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return 0;
    return Load(file.get(), maxBytes);
}

int WordDictionary::Load(std::FILE* file, size_t maxBytes)
{
    Clear();
    if (!file)
        return 0;
    try {
        std::string chunk;
        size_t bytesRead = 0;
        while (ReadChunk(file, chunk, bytesRead)) {
            if (bytesRead > maxBytes || bytesRead > UINT32_MAX / 2) {
                Clear();
                return 0;
            }
            // A CR before the line feed belongs to the line end, as a text-mode read sees it.
            std::string_view line(chunk);
            if (!line.empty() && line.back() == '\n')
                line.remove_suffix(1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const size_t tab = line.find('\t');
            const size_t entry = text_.size();
            text_ += '\0';
            for (char c : line.substr(0, tab))
                if (c != ' ')
                    text_ += c;
            // A piece of a line is at most kChunk bytes: its length fits below the value bit.
            auto head = static_cast<uint8_t>(text_.size() - entry - 1);
            if (tab != std::string_view::npos && tab + 1 < line.size()) {
                head |= kHasValue;
                text_ += line.substr(tab + 1);
                text_ += '\0';
            }
            text_[entry] = static_cast<char>(head);
            entries_.push_back(static_cast<uint32_t>(entry));
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return 0;
    }
    if (std::ferror(file) || entries_.empty()) {
        Clear();
        return 0;
    }
    // Kept for the whole conversion: the room left by growing goes back.
    try {
        entries_.shrink_to_fit();
        text_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
    }
    return 1;
}

void WordDictionary::Clear()
{
    entries_.clear();
    entries_.shrink_to_fit();
    text_.clear();
    text_.shrink_to_fit();
}

int WordDictionary::Lookup(std::string_view word, const char** value) const
{
    if (value)
        *value = nullptr;
    size_t base = 0;
    size_t n = entries_.size();
    while (n > 0) {
        const uint32_t middle = entries_[base + n / 2];
        const std::string_view entry = WordAt(middle);
        const int order = word.compare(entry);
        if (order == 0) {
            if (value && (static_cast<uint8_t>(text_[middle]) & kHasValue))
                *value = entry.data() + entry.size();
            return 1;
        }
        if (order > 0)
            base += n / 2 + (n % 2);
        n /= 2;
    }
    return 0;
}

std::unique_ptr<WordDictionary> LoadWordDictionary(const std::string& dataFolder)
{
    std::string path = dataFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += kWordDictionaryFile;
    auto dictionary = std::make_unique<WordDictionary>();
    if (!dictionary->Load(path))
        return nullptr;
    return dictionary;
}

std::string DictionaryStem(std::string_view word)
{
    std::string stem(word.substr(0, WordDictionary::kMaxLookupWord));
    PorterStem(stem);
    return stem;
}

int DictionaryWordCallback(const void* dictionary, std::string_view word)
{
    if (!dictionary)
        return 0;
    return static_cast<const WordDictionary*>(dictionary)->Lookup(DictionaryStem(word));
}
