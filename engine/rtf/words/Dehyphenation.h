#pragma once
// Whether a hyphen at a line end only marks a break inside a word: the two halves are joined,
// and the hyphen goes only when the word list knows the joined word. Compounds, number ranges
// ("1990-2000") and word pairs ("and/or") keep their hyphen. Never throws but on allocation
// failure.
#include <cstddef>
#include <string>
#include <string_view>

class CEDOCPhrase;

// The word list behind the decision: `callback(data, word)` answers nonzero for a known word
// (DictionaryWordCallback with a WordDictionary as data). Without a callback nothing joins.
struct DehyphenationLookup {
    int (*callback)(const void* data, std::string_view word) = nullptr;
    const void* data = nullptr;
};

// U+002D, U+00AD, U+2010 to U+2014, U+2212, U+FE58, U+FE63 and U+FF0D.
bool IsHyphenCharacter(char16_t c);

// The joined word as it is looked up (bytes of code page 1252): lower-cased, leading and
// trailing ASCII punctuation dropped, cut at the first "'s".
std::string NormalizeJoinedWord(std::string_view word);

// 1 when the hyphen between `firstHalf` (ending in it) and `secondHalf` is to be removed.
int CheckJoinedWord(std::u16string_view firstHalf, std::u16string_view secondHalf, const DehyphenationLookup& lookup);

// 1 when each half is a word of the list on its own, the second starting in lower case: a
// compound whose joined form the list lacks ("file-" and "name"), or a hyphenated one
// ("read-" and "only"); the list alone cannot tell which.
int CheckHalvesAreWords(std::u16string_view firstHalf, std::u16string_view secondHalf,
                        const DehyphenationLookup& lookup);

// What a writer has written of a document so far, as UTF-8, up to a bound: a compound broken at
// a line end joins as the document has written it before.
class WrittenText {
public:
    // Appends `text` and a line end; nothing once that would pass the bound.
    void Remember(std::string_view text);
    // How often `word` stands in the text as a whole word: not inside a longer word or a
    // compound (a neighbouring letter, digit, hyphen or non-ASCII character other than a quote
    // or punctuation mark).
    int Count(std::string_view word) const;

    static constexpr size_t kBound = size_t{4} << 20;

private:
    std::string text_;
};

// Whole-word occurrences of `word` in `text`, as WrittenText::Count.
int CountWholeWord(std::string_view text, std::string_view word);

// 1 when the hyphen that ends `text` (UTF-8: a paragraph so far, its last word ending in the
// hyphen) before a line that starts with `line` is to go although the list does not know the
// joined word: both halves are words of the list (CheckHalvesAreWords), or the second holds a
// capital after its first letter (a program's name, "GLO-BIGNORE", "Num-SlicesY"), and what was
// written before, `written` and `text` up to its last word, holds the joined word more often
// than the hyphenated one, quotes and punctuation aside (the list lacks "filename", and
// "read-only" is no "readonly"). Without a list (no callback) nothing joins.
int WrittenWholeMoreOften(std::string_view text, std::string_view line, const WrittenText& written,
                          const DehyphenationLookup& lookup);

// 1 when the line ending in `lineEnd` (the text of its last phrase) and the next line starting
// with `nextLine` (the text of its first phrase) form one word broken by the hyphen.
int ShouldDehyphenate(std::u16string_view lineEnd, std::u16string_view nextLine, const DehyphenationLookup& lookup);

// The same for the last phrase of a line and the first phrase of the next: the first phrase's
// letters, the second half from the second phrase's text (cut before a backslash, where the
// next run's formatting starts).
int ShouldDehyphenate(const CEDOCPhrase& last, const CEDOCPhrase& next, const DehyphenationLookup& lookup);
