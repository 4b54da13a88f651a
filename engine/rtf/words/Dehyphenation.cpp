#include "engine/rtf/words/Dehyphenation.h"

#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/text/CodeUnitClasses.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

constexpr size_t kMaxHalf = 255;
constexpr size_t kMaxWord = 511;

bool IsAsciiPunctuation(char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Lower case within code page 1252: ASCII, the Latin-1 capitals and the four from its
// extension block.
char LowerCp1252(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return static_cast<char>(u + 0x20);
    switch (u) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
    }
}

// A half in code page 1252 with the dashes, soft hyphen and typographic quotes made plain. A
// ligature, which the code page lacks, reads as its letters, so that a word set with one is
// looked up as any other.
std::string PlainHalf(std::u16string_view half)
{
    std::u16string expanded;
    if (std::any_of(half.begin(), half.end(), [](char16_t c) { return LatinLigatureLetters(c) != nullptr; })) {
        expanded.reserve(half.size() + 4);
        for (char16_t c : half) {
            if (const char16_t* letters = LatinLigatureLetters(c))
                expanded += letters;
            else
                expanded += c;
        }
        half = expanded;
    }
    std::string out = platform::Utf16ToCp1252(half);
    if (out.size() > kMaxHalf)
        out.resize(kMaxHalf);
    for (char& c : out) {
        switch (static_cast<unsigned char>(c)) {
        case 150: case 151: case 173: c = '-'; break;
        case 147: case 148: c = '"'; break;
        case 145: case 146: c = '\''; break;
        default: break;
        }
    }
    return out;
}

std::u16string_view UpToBlank(std::u16string_view text)
{
    return text.substr(0, text.find(u' '));
}

} // namespace

bool IsHyphenCharacter(char16_t c)
{
    switch (c) {
    case 0x002D: case 0x00AD: case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014:
    case 0x2212: case 0xFE58: case 0xFE63: case 0xFF0D:
        return true;
    default:
        return false;
    }
}

std::string NormalizeJoinedWord(std::string_view word)
{
    std::string out;
    out.reserve(word.size());
    for (char c : word)
        out += LowerCp1252(c);
    size_t start = 0;
    while (start < out.size() && IsAsciiPunctuation(out[start]))
        ++start;
    out.erase(0, start);
    while (!out.empty() && IsAsciiPunctuation(out.back()))
        out.pop_back();
    if (size_t possessive = out.find("'s"); possessive != std::string::npos)
        out.resize(possessive);
    return out;
}

namespace {

// The two halves of a word broken at a line end as they are looked up: the last part of the
// first (a compound's, an "x/y" pair's) without its hyphen, the first part of the second. False
// when they cannot be one word (a blank, a digit at the break, no hyphen).
bool SplitHalves(std::u16string_view firstHalf, std::u16string_view secondHalf, std::string& a, std::string& b)
{
    a = PlainHalf(firstHalf);
    b = PlainHalf(secondHalf);
    if (a.empty() || b.empty() || a.find(' ') != std::string::npos || b.find(' ') != std::string::npos ||
        a.back() != '-')
        return false;
    a.pop_back();
    if (a.empty())
        return false;
    // Only the last part of a compound and of an "x/y" pair joins the next line.
    if (size_t dash = a.rfind('-'); dash != std::string::npos)
        a.erase(0, dash + 1);
    if (size_t slash = a.rfind('/'); slash != std::string::npos)
        a.erase(0, slash + 1);
    b.resize(std::min(b.find('-'), b.size()));
    b.resize(std::min(b.find('/'), b.size()));
    return !a.empty() && !b.empty() && !IsDigit(a.back()) && !IsDigit(b.front());
}

bool Knows(const DehyphenationLookup& lookup, std::string word)
{
    if (word.size() > kMaxWord)
        word.resize(kMaxWord);
    word = NormalizeJoinedWord(word);
    return !word.empty() && lookup.callback(lookup.data, word) != 0;
}

} // namespace

int CheckJoinedWord(std::u16string_view firstHalf, std::u16string_view secondHalf, const DehyphenationLookup& lookup)
{
    std::string a, b;
    if (!lookup.callback || !SplitHalves(firstHalf, secondHalf, a, b))
        return 0;
    return Knows(lookup, a + b) ? 1 : 0;
}

int CheckHalvesAreWords(std::u16string_view firstHalf, std::u16string_view secondHalf,
                        const DehyphenationLookup& lookup)
{
    std::string a, b;
    if (!lookup.callback || !SplitHalves(firstHalf, secondHalf, a, b) || !(b.front() >= 'a' && b.front() <= 'z'))
        return 0;
    return Knows(lookup, a) && Knows(lookup, b) ? 1 : 0;
}

namespace {

bool IsWordByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// The bytes of the UTF-8 character that `lead` starts; 0 for a byte inside a character.
size_t Utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
}

// The character of UTF-8 `text` that starts at `at`, or 0 past its end or at a stray byte.
char32_t CharacterAt(std::string_view text, size_t at)
{
    if (at >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8Length(lead);
    if (length == 0 || at + length > text.size())
        return 0;
    if (length == 1)
        return lead;
    char32_t c = lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return c;
}

// Typographic quotes and other marks that stand next to a word but are no part of it, as ASCII
// punctuation is; the dashes (U+2010 to U+2015) join compounds as the hyphen does.
bool IsMarkBesideWord(char32_t c)
{
    return (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xAD && c != 0xB5 && c != 0xBA) || c == 0xD7 || c == 0xF7 ||
           (c >= 0x2016 && c <= 0x205E) || (c >= 0x3000 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011);
}

// Whether the byte before `at` (at > 0) is a word's or a hyphen's.
bool JoinsBefore(std::string_view text, size_t at)
{
    const char c = text[at - 1];
    if (c == '-')
        return true;
    if (!IsWordByte(c))
        return false;
    if (static_cast<unsigned char>(c) < 0x80)
        return true;
    size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && at - start < 4)
        --start;
    return !IsMarkBesideWord(CharacterAt(text, start));
}

bool JoinsAfter(std::string_view text, size_t at)
{
    const char c = text[at];
    return c == '-' || (IsWordByte(c) && !IsMarkBesideWord(CharacterAt(text, at)));
}

} // namespace

void WrittenText::Remember(std::string_view text)
{
    if (text_.size() + text.size() + 1 > kBound)
        return;
    text_ += text;
    text_ += '\n';
}

int WrittenText::Count(std::string_view word) const
{
    return CountWholeWord(text_, word);
}

int CountWholeWord(std::string_view text, std::string_view word)
{
    if (word.empty())
        return 0;
    int found = 0;
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) {
        const bool before = at == 0 || !JoinsBefore(text, at);
        const size_t after = at + word.size();
        const bool behind = after == text.size() || !JoinsAfter(text, after);
        found += before && behind;
    }
    return found;
}

int WrittenWholeMoreOften(std::string_view text, std::string_view line, const WrittenText& written,
                          const DehyphenationLookup& lookup)
{
    const size_t blank = text.rfind(' ');
    std::string_view end = blank == std::string_view::npos ? text : text.substr(blank + 1);
    if (!lookup.callback || end.size() < 2 || end.back() != '-')
        return 0;
    // The word after the break up to a hyphen of its own ("name-specific").
    std::u16string second = platform::Utf8ToUtf16(line.substr(0, line.find(' ')));
    second.resize(static_cast<size_t>(std::find_if(second.begin(), second.end(), IsHyphenCharacter) - second.begin()));
    if (second.empty())
        return 0;
    // A capital after the first letter marks a program's name or an abbreviation ("GLO-BIGNORE",
    // "Num-SlicesY"), no word of prose: it joins as written whole with no list to judge its
    // halves. Other halves join only when both are words ("file-name"); a name ("Jean-Pierre")
    // or a word of another language keeps its hyphen.
    const bool named = second.size() >= 2 &&
                       std::any_of(second.begin() + 1, second.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
    if (!named && !CheckHalvesAreWords(platform::Utf8ToUtf16(end), second, lookup))
        return 0;
    const std::string secondText = platform::Utf16ToUtf8(second);
    std::string_view start = secondText;
    // The words as written: the last part of a compound before the break, and the word after
    // it, without the quotes and punctuation around them.
    end.remove_suffix(1);
    if (const size_t dash = end.find_last_of("-/("); dash != std::string_view::npos)
        end.remove_prefix(dash + 1);
    while (!end.empty() && (IsAsciiPunctuation(end.front()) || IsMarkBesideWord(CharacterAt(end, 0))))
        end.remove_prefix(std::min(end.size(), std::max<size_t>(1, Utf8Length(static_cast<unsigned char>(end.front())))));
    size_t length = 0;
    while (length < start.size() && JoinsAfter(start, length) && start[length] != '-')
        ++length;
    start = start.substr(0, length);
    // A break between digits is a range or a number's.
    if (end.empty() || start.empty() || IsDigit(end.back()) || IsDigit(start.front()))
        return 0;
    const std::string joined = std::string(end) + std::string(start);
    const std::string hyphenated = std::string(end) + "-" + std::string(start);
    const std::string_view paragraph = text.substr(0, blank == std::string_view::npos ? 0 : blank);
    return written.Count(joined) + CountWholeWord(paragraph, joined) >
                   written.Count(hyphenated) + CountWholeWord(paragraph, hyphenated)
               ? 1
               : 0;
}

int ShouldDehyphenate(std::u16string_view lineEnd, std::u16string_view nextLine, const DehyphenationLookup& lookup)
{
    if (!lookup.callback || lineEnd.empty() || !IsHyphenCharacter(lineEnd.back()))
        return 0;
    const size_t blank = lineEnd.rfind(u' ');
    const std::u16string_view first = blank == std::u16string_view::npos ? lineEnd : lineEnd.substr(blank + 1);
    std::u16string_view second = UpToBlank(nextLine);
    second = second.substr(0, second.find(u'\\'));
    return CheckJoinedWord(first, second, lookup);
}

int ShouldDehyphenate(const CEDOCPhrase& last, const CEDOCPhrase& next, const DehyphenationLookup& lookup)
{
    if (!lookup.callback || last.letters.GetCount() == 0)
        return 0;
    std::u16string letters;
    for (auto position = last.letters.GetHeadPosition(); position;) {
        const auto* letter = static_cast<const CEDOCLetter*>(last.letters.GetNext(position));
        letters += static_cast<char16_t>(letter->charCode);
    }
    return ShouldDehyphenate(letters, std::u16string_view(next.text.GetBuffer(), next.text.GetLength()), lookup);
}
