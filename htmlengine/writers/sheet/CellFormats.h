#pragma once
// How a cell's text becomes a spreadsheet value: the number format it gets, percentages as
// fractions, the value a number cell holds, and the rewrites the conversion options ask for
// (a trailing minus moved to the front, European separators swapped). Everything is done
// without the process locale. Pure functions; throw nothing but allocation failure.
#include <string>

namespace glean {

struct CellNumberOptions {
    bool europeanNumbers = false; // "." groups and "," is the decimal separator
    bool trailingMinus = false;   // 12.50- is a negative number
};

// The number format for a cell text: "" (General), "@" (text) or a number format. Replaces
// every soft hyphen of `text` by "-". `columnType` is the template column's type, empty
// without one.
std::string ChooseNumberFormat(std::u16string& text, const std::u16string& columnType,
                               const CellNumberOptions& options = {});
// A percentage as its fraction, with as many decimals as the format asks (12.5% -> 0.125).
std::u16string PercentToFraction(const std::u16string& text, const std::string& format);
// The value of a number cell's text: currency signs, spaces, ")" and "," left out, "(" read
// as a minus.
double CellNumberValue(const std::u16string& text);
// Moves a trailing minus in front of the number before it (12.50- -> -12.50); false when the
// text has none or what stands before it is no number.
bool MoveTrailingMinus(std::u16string& text, const CellNumberOptions& options);
// Swaps every "." and "," when the text is a European number; true when it did.
bool SwapEuropeanSeparators(std::u16string& text);

} // namespace glean
