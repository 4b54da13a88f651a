#include "engine/rtf/words/WordDictionary.h"

#include "engine/rtf/words/PorterStem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/stat.h>

namespace {

// Lines are taken 79 characters at a time: a longer line counts as several entries.
constexpr size_t kChunk = 79;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The end of the line starting at `at`: past its line feed, or the end of the text.
size_t LineEnd(std::string_view text, size_t at)
{
    const void* feed = std::memchr(text.data() + at, '\n', text.size() - at);
    return feed ? static_cast<size_t>(static_cast<const char*>(feed) - text.data()) + 1 : text.size();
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
        for (size_t at = 0; at < whole.size();) {
            const size_t end = LineEnd(whole, at);
            pieces += (end - at + kChunk - 1) / kChunk;
            at = end;
        }
        // An entry keeps at most the bytes it was read from and its length byte: a value's NUL
        // takes the place of the tab before it.
        text_.resize(whole.size() + pieces);
        entries_.reserve(pieces);
        // Each piece of a line is an entry. A line is read up to kChunk characters at a time, the
        // line feed included when it comes within them, and a piece ends at a NUL byte.
        char* const base = text_.data();
        char* out = base;
        const char* at = whole.data();
        const char* const end = at + whole.size();
        while (at < end) {
            const char* const limit = at + std::min<size_t>(kChunk, static_cast<size_t>(end - at));
            char* const head = out++;
            char* value = nullptr;
            const char* p = at;
            for (; p < limit; ++p) {
                const char c = *p;
                if (static_cast<unsigned char>(c) > ' ') {
                    *out++ = c;
                } else if (c == '\n' || c == '\0') {
                    break;
                } else if (c == '\t' && !value) {
                    value = out;
                } else if (c != ' ' || value) {
                    // The word loses its blanks, the value keeps them.
                    *out++ = c;
                }
            }
            // A CR before the line end belongs to it, as a text-mode read sees it.
            if (p > at && p[-1] == '\r')
                --out;
            if (p < limit && *p == '\0')
                while (p < limit && *p != '\n')
                    ++p;
            at = p < limit ? p + 1 : limit;
            // A piece is at most kChunk bytes: its length fits below the value bit.
            auto length = static_cast<uint8_t>((value ? value : out) - head - 1);
            if (value && out > value) {
                length |= kHasValue;
                *out++ = '\0';
            }
            *head = static_cast<char>(length);
            entries_.push_back(static_cast<uint32_t>(head - base));
        }
        const size_t used = static_cast<size_t>(out - base);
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

int WordDictionaryOnDemand::Knows(const void* data, std::string_view word)
{
    const auto& list = *static_cast<const WordDictionaryOnDemand*>(data);
    std::call_once(list.read_, [&list] { list.words_ = LoadWordDictionary(list.dataFolder_); });
    return DictionaryWordCallback(list.words_.get(), word);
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
