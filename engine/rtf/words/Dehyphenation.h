#pragma once
// Whether a hyphen at a line end only marks a break inside a word: the two halves are joined,
// and the hyphen goes only when the word list knows the joined word. Compounds, number ranges
// ("1990-2000") and word pairs ("and/or") keep their hyphen. Never throws but on allocation
// failure.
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

// 1 when the line ending in `lineEnd` (the text of its last phrase) and the next line starting
// with `nextLine` (the text of its first phrase) form one word broken by the hyphen.
int ShouldDehyphenate(std::u16string_view lineEnd, std::u16string_view nextLine, const DehyphenationLookup& lookup);

// The same for the last phrase of a line and the first phrase of the next: the first phrase's
// letters, the second half from the second phrase's text (cut before a backslash, where the
// next run's formatting starts).
int ShouldDehyphenate(const CEDOCPhrase& last, const CEDOCPhrase& next, const DehyphenationLookup& lookup);
