/*
 * Plain loops that measure, copy, compare and search zero-terminated text one UTF-16 unit at a
 * time, so a surrogate pair counts as two and a found position points into the caller's own text.
 */
#include "engine/page/model/WideText.h"

int TextLength(const char16_t* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

char16_t* CopyText(char16_t* target, const char16_t* source)
{
    int i = 0;
    // The test looks at the unit just copied, so the terminator is written before the loop ends.
    do
        target[i] = source[i];
    while (source[i++]);
    return target;
}

int CompareText(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (!*a)
            return 0;
    }
}

int CompareTextN(const char16_t* a, const char16_t* b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (!a[i])
            return 0;
    }
    // All n units matched: "abc" and "abd" are equal for n = 2, and so is any pair for n = 0.
    return 0;
}

const char16_t* FindChar(const char16_t* text, char16_t unit)
{
    for (; *text; ++text)
        if (*text == unit)
            return text;
    return nullptr;
}

const char16_t* FindLastChar(const char16_t* text, char16_t unit)
{
    const char16_t* found = nullptr;
    for (; *text; ++text)
        if (*text == unit)
            found = text;
    return found;
}

const char16_t* FindText(const char16_t* text, const char16_t* needle)
{
    if (!*needle)
        return text;
    for (; *text; ++text) {
        int i = 0;
        // Cannot run past the end of `text`: its terminator differs from any needle unit still to
        // match.
        while (needle[i] && text[i] == needle[i])
            ++i;
        if (!needle[i])
            return text;
    }
    return nullptr;
}
