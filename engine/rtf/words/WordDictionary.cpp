#include "engine/rtf/words/WordDictionary.h"

#include "engine/rtf/words/PorterStem.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include <sys/stat.h>

namespace {

// Lines are taken 79 characters at a time: a longer line counts as several entries.
constexpr size_t kChunk = 79;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The next piece of a line from `at` as a line reader with an 80-byte buffer sees it: up to 79
// characters, the line feed included when it comes within them, cut at a NUL byte. Empty at
// the end of the text.
std::string_view NextChunk(std::string_view text, size_t& at)
{
    std::string_view chunk = text.substr(at, kChunk);
    if (size_t feed = chunk.find('\n'); feed != std::string_view::npos)
        chunk = chunk.substr(0, feed + 1);
    at += chunk.size();
    if (size_t nul = chunk.find('\0'); nul != std::string_view::npos)
        chunk = chunk.substr(0, nul);
    return chunk;
}

// The rest of the file, read in large blocks; false when it holds more than `limit` bytes.
bool ReadRest(std::FILE* file, size_t limit, std::string& out)
{
    out.clear();
    // A regular file is read in one piece of its size (and one byte more, to see its end).
    struct stat info {};
    const long position = std::ftell(file);
    size_t first = 64 * 1024;
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && position >= 0 && info.st_size >= position)
        first = std::min<size_t>(static_cast<size_t>(info.st_size - position), limit) + 1;
    for (size_t block = first;; block = out.size()) {
        const size_t have = out.size();
        out.resize(have + block);
        const size_t got = std::fread(out.data() + have, 1, block, file);
        out.resize(have + got);
        if (out.size() > limit)
            return false;
        if (got < block)
            return true;
    }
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
        std::string whole;
        if (!ReadRest(file, std::min<size_t>(maxBytes, UINT32_MAX / 2), whole)) {
            Clear();
            return 0;
        }
        size_t pieces = 0;
        for (size_t at = 0; at < whole.size(); ++pieces)
            NextChunk(whole, at);
        // An entry keeps at most the bytes it was read from and its length byte: a value's NUL
        // takes the place of the tab before it.
        text_.resize(whole.size() + pieces);
        entries_.reserve(pieces);
        size_t used = 0;
        size_t at = 0;
        for (;;) {
            const size_t from = at;
            const std::string_view chunk = NextChunk(whole, at);
            if (at == from)
                break;
            // A CR before the line feed belongs to the line end, as a text-mode read sees it.
            std::string_view line(chunk);
            if (!line.empty() && line.back() == '\n')
                line.remove_suffix(1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const size_t tab = line.find('\t');
            const size_t entry = used++;
            for (char c : line.substr(0, tab))
                if (c != ' ')
                    text_[used++] = c;
            // A piece of a line is at most kChunk bytes: its length fits below the value bit.
            auto head = static_cast<uint8_t>(used - entry - 1);
            if (tab != std::string_view::npos && tab + 1 < line.size()) {
                head |= kHasValue;
                const std::string_view value = line.substr(tab + 1);
                std::copy(value.begin(), value.end(), text_.begin() + static_cast<std::ptrdiff_t>(used));
                used += value.size();
                text_[used++] = '\0';
            }
            text_[entry] = static_cast<char>(head);
            entries_.push_back(static_cast<uint32_t>(entry));
        }
        text_.resize(used);
    } catch (const std::bad_alloc&) {
        Clear();
        return 0;
    }
    if (std::ferror(file) || entries_.empty()) {
        Clear();
        return 0;
    }
    // Kept for the whole conversion: room left over goes back, unless it is a small part.
    try {
        entries_.shrink_to_fit();
        if (text_.capacity() - text_.size() > text_.size() / 8)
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
