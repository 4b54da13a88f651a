/*
 * Moves the cursor over bytes and reads decimal numbers by hand. Both number readers take an
 * optional minus, gather the integer digits through ReadDigits and apply the sign themselves. They
 * test for the end before each byte, so unlike Next they do not throw there.
 */
#include "engine/page/content/StringIterator.h"

#include <climits>

namespace {

bool IsAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Fraction digits past this many change nothing a double can hold, and would overflow the
// power of ten that divides them.
constexpr int kMaxFractionDigits = 18;

} // namespace

void StringIterator::ThrowEndOfString()
{
    throw EndOfString();
}

int StringIterator::Next()
{
    const int position = Position();
    Advance();
    return position;
}

double StringIterator::ReadDigits(int& count)
{
    double value = 0;
    count = 0;
    while (cur < end && IsAsciiDigit(static_cast<unsigned char>(*cur))) {
        value = value * 10 + (*cur - '0');
        ++count;
        ++cur;
    }
    return value;
}

int StringIterator::ReadInteger()
{
    bool negative = false;
    if (cur < end && *cur == '-') {
        negative = true;
        ++cur;
    }
    int count = 0;
    double value = ReadDigits(count);
    if (negative)
        value = 0.0 - value;
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // 99999999999 gives INT_MAX.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double StringIterator::ReadNumber()
{
    bool negative = false;
    if (cur < end && *cur == '-') {
        negative = true;
        ++cur;
    }
    int count = 0;
    double integer = ReadDigits(count);
    if (negative)
        integer = 0.0 - integer;  // a lone '-' reads as 0, not -0
    double fraction = 0;
    if (cur < end && *cur == '.') {
        ++cur;
        double digits = 0;
        double scale = 1;
        int taken = 0;
        while (cur < end && IsAsciiDigit(static_cast<unsigned char>(*cur))) {
            if (taken < kMaxFractionDigits) {
                digits = digits * 10 + (*cur - '0');
                scale *= 10;
                ++taken;
            }
            // Digits past the limit are consumed too, so the cursor ends after the whole number.
            ++cur;
        }
        fraction = digits / scale;
    }
    // The integer part already carries the sign, so a negative number subtracts its fraction:
    // -12.25 is -12 - 25 / 100.
    return negative ? integer - fraction : integer + fraction;
}
