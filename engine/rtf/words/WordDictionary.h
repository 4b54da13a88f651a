#pragma once
// WordDictionary: the word list that decides whether a line-end hyphen only marks the break.
// Loaded from an 8-bit text file, one entry a line: the word, optionally a TAB and a value.
// Lookups bisect, so the file must be sorted by word in byte order; an unsorted file loads but
// its lookups miss entries. Holds its own copies; read-only after loading. Never throws.
#include "engine/rtf/words/Dehyphenation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WordDictionary {
public:
    // A file larger than this is refused: a dictionary never takes unbounded memory.
    static constexpr size_t kDefaultMaxBytes = size_t{8} << 20;
    // Words longer than this are cut before they are stemmed and looked up.
    static constexpr size_t kMaxLookupWord = 255;

    WordDictionary() = default;
    ~WordDictionary() { Clear(); }
    WordDictionary(const WordDictionary&) = delete;
    WordDictionary& operator=(const WordDictionary&) = delete;

    // 1 when loaded; 0 when the path is empty, the file cannot be read, it has no lines or it
    // is larger than maxBytes (the dictionary is then empty).
    int Load(const std::string& path, size_t maxBytes = kDefaultMaxBytes);
    // The same from an open file, read from its current position; the caller closes it.
    int Load(std::FILE* file, size_t maxBytes = kDefaultMaxBytes);
    void Clear();

    // 1 when `word` is an entry; `value` (when given) receives its value, or null when it has
    // none or the word is not found.
    int Lookup(std::string_view word, const char** value = nullptr) const;

    int Count() const { return static_cast<int>(entries_.size()); }

private:
    // Each entry lies in text_ as a byte with the word's length (its top bit set when a value
    // follows), the word without a terminator, then the value ending in NUL: the list is kept
    // for a whole conversion, so it is kept small.
    static constexpr uint8_t kHasValue = 0x80;
    std::string_view WordAt(uint32_t entry) const
    {
        return {text_.data() + entry + 1, static_cast<size_t>(static_cast<uint8_t>(text_[entry]) & ~kHasValue)};
    }

    std::vector<uint32_t> entries_;  // where each entry starts in text_
    std::string text_;
};

// The dictionary's file name in the data folder.
inline constexpr const char* kWordDictionaryFile = "english.dic";

// The data folder's word list, or null when it cannot be loaded (which only means that no
// hyphen is removed).
std::unique_ptr<WordDictionary> LoadWordDictionary(const std::string& dataFolder);

// The data folder's word list, read at the first lookup: it is large, and many documents have
// no line-end hyphen to ask about. A list that cannot be loaded knows no word. Lookups may
// come from several threads.
class WordDictionaryOnDemand {
public:
    explicit WordDictionaryOnDemand(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

    // Answers as DictionaryWordCallback does over the loaded list; valid while this lives.
    DehyphenationLookup Lookup() const { return {&Knows, this}; }

private:
    static int Knows(const void* data, std::string_view word);

    std::string dataFolder_;
    mutable std::once_flag read_;
    mutable std::unique_ptr<WordDictionary> words_;
};

// The form a word takes in the list: at most 255 characters, stemmed; a word with a character
// other than an ASCII letter stays as it is, lower-cased up to that character.
std::string DictionaryStem(std::string_view word);

// Nonzero when the stem of `word` is in the dictionary (a `const WordDictionary*`); 0 for a
// null dictionary.
int DictionaryWordCallback(const void* dictionary, std::string_view word);
