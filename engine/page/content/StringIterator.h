#pragma once
// StringIterator: the byte cursor of every scanner of the page interpreter. It borrows the bytes
// (start, end) and keeps the next byte to read in `cur`; positions are offsets from `start`.
// Every read at the end throws StringIterator::EndOfString, except where a function says it
// stops quietly. Numbers are read without the process locale.
#include "engine/page/geometry/OrelException.h"

#include <cstddef>

class StringIterator {
public:
    class Exception : public OrelException {};
    class EndOfString : public Exception {
    public:
        const char* What() const override { return "Passed end of string"; }
    };

    StringIterator(const char* data, std::size_t size) : cur(data), end(data + size), start(data) {}
    StringIterator(const char* first, const char* last) : cur(first), end(last), start(first) {}

    bool AtEnd() const { return cur >= end; }
    int Position() const { return static_cast<int>(cur - start); }

    // Every byte of a page's contents is peeked at and passed: both are kept where the scanners
    // inline them.
    unsigned char Peek() const
    {
        if (cur >= end) [[unlikely]]
            ThrowEndOfString();
        return static_cast<unsigned char>(*cur);
    }
    void Advance()
    {
        if (cur >= end) [[unlikely]]
            ThrowEndOfString();
        ++cur;
    }
    // The position of the current byte; the cursor moves on.
    int Next();

    // An optional '-' then decimal digits, stopping quietly before a non-digit or at the end.
    // No digit gives 0; values beyond the int range saturate.
    int ReadInteger();
    // ReadInteger's form with an optional fraction after '.'; no exponent. "-.5" is -0.5.
    double ReadNumber();

    const char* cur;
    const char* end;
    const char* start;

private:
    [[noreturn]] static void ThrowEndOfString();
    // Digits at the cursor as a double (the integer part of a number may exceed int).
    double ReadDigits(int& count);
};
