/*
 * Turns the text of a phrase into a numeric marker kind, then uses that kind to judge sequences
 * and to read or advance the counter. ClassifyListMarker strips brackets and suffix, takes the
 * class of the first counter character from ListMarkerCharClass and checks the rest against the
 * follow set it gets back. Its result feeds IsMarkerSuccessor, which may rewrite the caller's
 * level kind, so markers have to be offered in list order. NextMarkerText and MarkerNumberOfText
 * locate the counter again through FindCounter. No state is kept between calls; the level's kind
 * lives with the caller.
 */
#include "engine/layout/markers/ListMarkers.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cstdarg>
#include <string>

namespace {

// Must stay a multiple of 100, since MarkerKindBase recovers the class with % 100: "(a)" is 2 *
// 800 + 3 = 1603, and 1603 % 100 = 3.
constexpr int kStyleStride = 800;

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

bool IsAlphanumeric(char16_t unit)
{
    return IsDigit(unit) || IsAsciiLetter(unit);
}

// The terminator ends the search, so a zero unit is never found, and an empty set contains
// nothing.
bool InSet(const char16_t* set, char16_t unit)
{
    for (; *set; ++set)
        if (*set == unit)
            return true;
    return false;
}

// Copies at most size - 1 units to leave room for the terminator; a size of zero writes nothing.
void SetFollow(char16_t* follow, int size, const char16_t* set)
{
    int i = 0;
    for (; set[i] && i < size - 1; ++i)
        follow[i] = set[i];
    if (size > 0)
        follow[i] = 0;
}

// Relies on RomanToNumber giving a negative value for text that is no numeral. Upper-case counters
// are lowered by the callers first.
bool IsRoman(const std::u16string& text)
{
    return RomanToNumber(CEDOCString(text.c_str(), static_cast<int>(text.size()))) >= 0;
}

std::u16string Lower(std::u16string text)
{
    for (char16_t& unit : text)
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit + 32);
    return text;
}

std::u16string Upper(std::u16string text)
{
    for (char16_t& unit : text)
        if (unit >= u'a' && unit <= u'z')
            unit = static_cast<char16_t>(unit - 32);
    return text;
}

std::u16string FromString(const CEDOCString& text)
{
    return std::u16string(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
}

std::u16string Decimal(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Measures the depth of a decimal marker. Trailing stops are dropped first, so "1.1" and "1.1."
// both count 1 while "1." counts 0.
int FullStops(std::u16string text)
{
    while (!text.empty() && text.back() == u'.')
        text.pop_back();
    int count = 0;
    for (char16_t unit : text)
        count += unit == u'.';
    return count;
}

// The counter at the end of a marker text: its start and length after the suffix is skipped.
void FindCounter(const std::u16string& text, size_t& start, size_t& end)
{
    // Scans backwards, so only the last group is the counter: "1.9." gives start 2 and end 3, the
    // "9". Text without letters or digits gives start = end = 0, which makes all of it suffix.
    end = text.size();
    while (end > 0 && !IsAlphanumeric(text[end - 1]))
        --end;
    start = end;
    while (start > 0 && IsAlphanumeric(text[start - 1]))
        --start;
}

} // namespace

int ListMarkerCharClass(char16_t unit, char16_t* follow, int followSize)
{
    // Cleared up front so that a return of -1 leaves an empty set, which admits no further
    // character.
    if (followSize >= 2)
        follow[0] = follow[1] = 0;
    if (IsDigit(unit)) {
        SetFollow(follow, followSize, u"1234567890");
        return kMarkerDecimal;
    }
    // Has to come before the plain letter ranges, which also contain i, x and v and would hide the
    // roman reading.
    if (InSet(u"ixv", unit)) {
        SetFollow(follow, followSize, u"ixv");
        return kMarkerLowerLetterOrRoman;
    }
    if (InSet(u"IXV", unit)) {
        SetFollow(follow, followSize, u"IXV");
        return kMarkerUpperLetterOrRoman;
    }
    // Other letters and bullets may only repeat themselves: "aa" and "--" can pass, "ab" and "-a"
    // cannot.
    const char16_t single[2] = {unit, 0};
    if (unit >= u'a' && unit <= u'z') {
        SetFollow(follow, followSize, single);
        return kMarkerLowerLetter;
    }
    if (unit >= u'A' && unit <= u'Z') {
        SetFollow(follow, followSize, single);
        return kMarkerUpperLetter;
    }
    if (InSet(u"$().[]_{}", unit))
        return -1;
    SetFollow(follow, followSize, single);
    return kMarkerBullet;
}

int MarkerKindBase(int kind)
{
    return kind % 100;
}

// Works inwards from both ends: `start` and `e` close in on the counter as brackets and suffix are
// recognised, then each remaining unit must belong to the follow set. The kind is the style offset
// plus the class.
int ClassifyListMarker(const CEDOCPhrase& phrase, const CEDOCObject* second)
{
    const std::u16string text = FromString(phrase.text);
    const int n = static_cast<int>(text.size());
    if (n == 0)
        return -1;
    // A brace opens or closes a block of code, never a list item, whatever its face.
    if (text[0] == u'{' || text[0] == u'}')
        return -1;
    // A lone symbol-font character is a bullet whatever its code, unless `second` is a phrase in a
    // symbolic font too; then the character is judged like ordinary text.
    if (n == 1) {
        const CEDOCPhrase* other = AsPhrase(second);
        const bool symbolic = phrase.font && (phrase.font->flags & CEDOCFont::kSymbolic);
        const bool otherSymbolic = other && other->font && (other->font->flags & CEDOCFont::kSymbolic);
        if (symbolic && (!second || !other || !otherSymbolic))
            return kMarkerBullet;
        if (text[0] == u'|')
            return -1;
    }
    // A lone character skips the asterisk test: a single asterisk reads as a bullet.
    if (n > 1) {
        int asterisks = 0;
        while (asterisks < n && text[static_cast<size_t>(asterisks)] == u'*')
            ++asterisks;
        if (asterisks == n && n <= 5)
            return kMarkerAsterisks;
    }

    // `e` is the index of the last unit still to be examined. One closing full stop is dropped
    // here, so "a)." is read like "a)".
    int e = n - 1;
    if (text[static_cast<size_t>(e)] == u'.')
        --e;
    char16_t set[30];
    set[0] = set[1] = 0;
    int style = 0;
    int markerClass;
    int start;
    if (text[0] == u'(' || text[0] == u'[') {
        // At least one unit must stand between the brackets: "()" has e = 1 and is refused. The
        // two brackets need not match in shape, so "(iv]" is accepted.
        if (e <= 1)
            return -1;
        if (text[static_cast<size_t>(e)] != u')' && text[static_cast<size_t>(e)] != u']')
            return -1;
        markerClass = ListMarkerCharClass(text[1], set, 30);
        start = 1;
        style = 2;
        --e;
    } else {
        markerClass = ListMarkerCharClass(text[0], set, 30);
        if (markerClass == -1)
            return -1;
        // Bullets take no suffix. In "-)" the bracket stays in the range checked below and fails
        // the follow set.
        if (markerClass != kMarkerBullet) {
            const char16_t last = text[static_cast<size_t>(e)];
            if (last == u')') {
                style = 1;
                --e;
            } else if (last == u'.') {
                style = 0;
                --e;
            } else if (last == u':') {
                style = 3;
                --e;
            }
        }
        start = 0;
    }
    // Counts digits after the first one of the text, restarting at each full stop. The first group
    // may thus have three digits and later ones two: "100" ends at 2, while "1000" and "1.234"
    // reach 3 and are refused.
    int run = 0;
    const char16_t first = text[static_cast<size_t>(start)];
    for (int i = start + 1; i <= e; ++i) {
        const char16_t unit = text[static_cast<size_t>(i)];
        // Full stops inside the counter belong to style 0 alone, so "1.2.3" passes but "1.2)" does
        // not.
        if (!InSet(set, unit) && !(unit == u'.' && style == 0))
            return -1;
        if (markerClass == kMarkerDecimal) {
            run = unit == u'.' ? 0 : run + 1;
            if (run > 2)
                return -1;
        } else if (markerClass == kMarkerLowerLetterOrRoman && unit != first) {
            // A second, different numeral letter rules out a repeated letter: "ii" stays
            // ambiguous, "iv" becomes roman here.
            markerClass = kMarkerLowerRoman;
            SetFollow(set, 30, u"ixv");
        } else if (markerClass == kMarkerUpperLetterOrRoman && unit != first) {
            markerClass = kMarkerUpperRoman;
            SetFollow(set, 30, u"IXV");
        }
    }
    const std::u16string counter = e >= start ? text.substr(static_cast<size_t>(start), static_cast<size_t>(e - start + 1))
                                              : std::u16string();
    const int styled = style * kStyleStride;
    // The follow set checks only which letters occur, not their order, so roman candidates are
    // parsed as well. An ambiguous counter that fails falls back to letters, as "IIII." does; one
    // already settled as roman, such as "iiv.", is no marker.
    switch (markerClass) {
    case kMarkerLowerLetterOrRoman:
        return styled + (IsRoman(counter) ? kMarkerLowerLetterOrRoman : kMarkerLowerLetter);
    case kMarkerUpperLetterOrRoman:
        return styled + (IsRoman(Lower(counter)) ? kMarkerUpperLetterOrRoman : kMarkerUpperLetter);
    case kMarkerLowerRoman:
        return IsRoman(counter) ? styled + kMarkerLowerRoman : -1;
    case kMarkerUpperRoman:
        return IsRoman(Lower(counter)) ? styled + kMarkerUpperRoman : -1;
    case kMarkerBullet:
        // The limit is on the whole text, not on the counter: six asterisks pass every earlier
        // test and end here.
        return n > 5 ? -1 : styled + kMarkerBullet;
    default:
        return styled + markerClass;
    }
}

// Writes `levelKind` only when it returns true: an unset level (-1) adopts the kind, and an
// ambiguous or question-answer level narrows to what the new marker shows.
bool IsMarkerSuccessor(int& levelKind, int kind, const CEDOCPhrase* previous, const CEDOCPhrase* marker)
{
    if (kind == -1)
        return false;
    if (levelKind == -1) {
        levelKind = kind;
        return true;
    }
    const int base = MarkerKindBase(levelKind);
    if (kind == levelKind) {
        // Only this kind can hold inner full stops, so only it compares depth: "1." and "2." both
        // count 0, but "1.1." counts 1 and is refused. A null phrase counts as empty text.
        if (levelKind == kMarkerDecimal)
            return FullStops(previous ? FromString(previous->text) : std::u16string()) ==
                   FullStops(marker ? FromString(marker->text) : std::u16string());
        if (base != kMarkerBullet)
            return true;
        return previous && marker && previous->text.Compare(marker->text.GetBuffer()) == 0;
    }
    switch (base) {
    case kMarkerQuestionAnswer:
        if (levelKind == kind + 1 && marker && (marker->text == "Q." || marker->text == "A.")) {
            levelKind = kind;
            return true;
        }
        return false;
    case kMarkerLowerLetterOrRoman:
        // The offsets are distances between classes, 8 - 3 = 5 for letters and 8 - 6 = 2 for
        // roman. As styles lie 800 apart, a match also means the same style: 808 = 803 + 5.
        if (levelKind == kind + 5 || levelKind == kind + 2) {
            levelKind = kind;
            return true;
        }
        return false;
    case kMarkerUpperLetterOrRoman:
        if (levelKind == kind + 5 || levelKind == kind + 2 || levelKind == kind + 4) {
            levelKind = kind;
            return true;
        }
        return false;
    default:
        break;
    }
    // Here the level is settled and the new marker is the ambiguous one. "i." (8) after "h." (3)
    // fits as 3 + 5, and the level stays 3.
    switch (MarkerKindBase(kind)) {
    case kMarkerLowerLetterOrRoman:
        return kind == levelKind + 5 || kind == levelKind + 2;
    case kMarkerUpperLetterOrRoman:
        return kind == levelKind + 5 || kind == levelKind + 2 || kind == levelKind + 4;
    default:
        return false;
    }
}

// Expects a base from MarkerKindBase: a styled kind such as 802 matches no case and yields empty
// text, as do bullets and the ambiguous classes 8 and 9. Prefix and suffix are carried over, so
// "1.9." becomes "1.10.".
CEDOCString NextMarkerText(const CEDOCString& markerText, int baseKind)
{
    const std::u16string text = FromString(markerText);
    size_t start, end;
    FindCounter(text, start, end);
    const std::u16string prefix = text.substr(0, start);
    const std::u16string counter = text.substr(start, end - start);
    const std::u16string suffix = text.substr(end);
    std::u16string next;
    switch (baseKind) {
    case kMarkerDecimal: {
        // Leading digits only, as a C-library conversion would read them.
        long long value = 0;
        for (char16_t unit : counter) {
            // The bound is tested before multiplying, so the value ends at 1000000009 at most and
            // still fits an int after adding one.
            if (!IsDigit(unit) || value > 100000000)
                break;
            value = value * 10 + (unit - u'0');
        }
        next = Decimal(static_cast<int>(value + 1));
        break;
    }
    case kMarkerLowerLetter:
    case kMarkerUpperLetter:
        // Every unit moves up one code, so "aa" gives "bb". Nothing wraps after z: "z." gives
        // "{.".
        next = counter;
        for (char16_t& unit : next)
            unit = static_cast<char16_t>(unit + 1);
        break;
    case kMarkerLowerRoman: {
        const int value = RomanToNumber(CEDOCString(counter.c_str(), static_cast<int>(counter.size())));
        if (value < 0)
            return CEDOCString();
        CEDOCString roman;
        next = FromString(NumberToRoman(roman, value + 1));
        break;
    }
    case kMarkerUpperRoman: {
        const std::u16string lower = Lower(counter);
        const int value = RomanToNumber(CEDOCString(lower.c_str(), static_cast<int>(lower.size())));
        if (value < 0)
            return CEDOCString();
        CEDOCString roman;
        next = Upper(FromString(NumberToRoman(roman, value + 1)));
        break;
    }
    default:
        return CEDOCString();
    }
    const std::u16string result = prefix + next + suffix;
    return CEDOCString(result.c_str(), static_cast<int>(result.size()));
}

// Missing or empty text and unknown number types count as 1. A decimal without leading digits
// gives 0, and a failed roman reading gives RomanToNumber's negative value.
int ListMarkerToNumber(const CEDOCString* counter, int numberType)
{
    if (!counter || counter->GetLength() == 0)
        return 1;
    // Read as 8-bit characters, at most what the working buffer holds.
    std::string text;
    for (int i = 0; i < counter->GetLength() && i < 63; ++i)
        text.push_back(static_cast<char>(counter->GetAt(i) & 0xFF));
    const int length = static_cast<int>(text.size());
    const int first = static_cast<unsigned char>(text[0]);
    switch (numberType) {
    case 2: {
        long long value = 0;
        for (char c : text) {
            if (c < '0' || c > '9' || value > 100000000)
                break;
            value = value * 10 + (c - '0');
        }
        return static_cast<int>(value);
    }
    case 3:
        // Takes the text as one letter repeated and looks only at the first: "aa" is 1 * 26 + 97 -
        // 96 = 27.
        return (length - 1) * 26 + first - 96;
    case 4:
        return (length - 1) * 26 + first - 64;
    case 5:
    case 6: {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        return RomanToNumber(CEDOCString(text.c_str()));
    }
    default:
        return 1;
    }
}

int MarkerNumberOfText(const CEDOCString& markerText, int kind)
{
    // Indexed by class. Question-answer markers count as upper-case letters and ambiguous ones as
    // roman, so "ii" of class 8 is 2.
    static constexpr int kTypeByBase[] = {1, 1, 2, 3, 4, 4, 5, 6, 5, 6};
    const int base = MarkerKindBase(kind);
    if (base < 2 || base > 9)
        return 1;
    const std::u16string text = FromString(markerText);
    size_t start, end;
    FindCounter(text, start, end);
    const CEDOCString counter(text.c_str() + start, static_cast<int>(end - start));
    return ListMarkerToNumber(&counter, kTypeByBase[base]);
}

bool IsSingleLetterMarker(const CEDOCPhrase& phrase)
{
    return phrase.text.GetLength() == 1 && IsAsciiLetter(phrase.text.GetAt(0));
}

// Accepts what the classifier may refuse: "2015" is all digits here, yet ClassifyListMarker
// returns -1 for it.
bool IsDigitsMarker(const CEDOCPhrase& phrase)
{
    if (phrase.text.GetLength() == 0)
        return false;
    for (int i = 0; i < phrase.text.GetLength(); ++i)
        if (!IsDigit(phrase.text.GetAt(i)))
            return false;
    return true;
}

int FormatWide64(char16_t* buffer, const char16_t* format, ...)
{
    constexpr int kSize = 64;
    int used = 0;
    bool cut = false;
    auto put = [&](char16_t unit) {
        // One unit is kept back for the terminator, so 63 units fit and return 63; a 64th sets
        // `cut` and is dropped.
        if (used < kSize - 1)
            buffer[used++] = unit;
        else
            cut = true;
    };
    va_list args;
    va_start(args, format);
    for (const char16_t* f = format; *f; ++f) {
        if (*f != u'%') {
            put(*f);
            continue;
        }
        ++f;
        if (*f == u'd') {
            const std::string digits = std::to_string(va_arg(args, int));
            for (char c : digits)
                put(static_cast<char16_t>(c));
        } else if (*f == u'c') {
            put(static_cast<char16_t>(va_arg(args, int)));
        } else if (*f == u's') {
            const char16_t* text = va_arg(args, const char16_t*);
            for (; text && *text; ++text)
                put(*text);
        } else if (*f == u'%') {
            put(u'%');
        } else {
            // A format ending in a lone % must leave the loop here, or the loop's own increment
            // would step past the terminator. Other unknown conversions are copied as they stand
            // and consume no argument.
            if (!*f)
                break;
            put(u'%');
            put(*f);
        }
    }
    va_end(args);
    buffer[used] = 0;
    return cut ? -1 : used;
}
