#pragma once
// Keyword patterns: the keyword store that patterns refer to by name, and the matcher.
// Pattern syntax: `*` any run of text, `#` a run of digits, `{a-c}` one character of a range,
// `{R1-31}` a number within bounds, `{name}` any value of a keyword group, `\x` the character
// x itself. A match must end at the text's end or before a separator. The matcher fills one
// table of (text length + 1) x (pattern length + 1) entries per pattern, so its time and
// memory are bounded by those lengths; texts and patterns beyond the caps never match.
// Case mapping never depends on the process locale. Nothing here throws except on
// allocation failure.
#include <map>
#include <string>
#include <string_view>
#include <vector>

class KeywordStore {
public:
    void Clear() { entries_.clear(); }
    bool IsEmpty() const { return entries_.empty(); }
    // Names that differ only in case share one entry.
    void Add(std::u16string_view name, std::u16string_view value);
    // The values of a group in file order; null when the store has no such group.
    const std::vector<std::u16string>* Find(std::u16string_view name) const;

private:
    std::map<std::u16string, std::vector<std::u16string>> entries_;
};

constexpr size_t kMaxMatchText = 4096;
constexpr size_t kMaxMatchPattern = 256;
// Keyword groups whose values name further groups are followed this deep, no deeper: a group
// that names itself matches nothing instead of recursing for ever.
constexpr int kMaxGroupDepth = 8;

bool IsWordBoundaryChar(char16_t unit);
bool IsKeywordSeparator(char16_t unit);
char16_t LowerCaseUnit(char16_t unit);
std::u16string LowerCaseText(std::u16string_view text);

// The text position after a match of pattern[j..] at text[i..], or -1. Full mode looks for a
// match that reaches the text's end; first-match mode takes the first that ends anywhere.
int MatchPatternAt(std::u16string_view text, std::u16string_view pattern, int i, int j, bool fullMode,
                   const KeywordStore* store = nullptr);
// The digits at text[i..] as a number (saturating) within [low, high]; `end` is set after them.
bool MatchNumberRange(std::u16string_view text, int i, long long low, long long high, int& end);
// Full match: the whole text. Otherwise some match starting at the text's start or after a
// separator.
bool MatchKeyword(std::u16string_view pattern, std::u16string_view text, bool fullMatch, bool ignoreCase,
                  const KeywordStore* store = nullptr);
