/*
 * Classifies phrases and lines by the shape of their text: numbers, amounts, currency signs,
 * letter labels, address lines and dot leaders. The tests read characters one by one, change
 * nothing and keep no state, so they can be called in any order. The line tests pick objects by
 * position and judge their phrases; the street test relies on the amount test for its house
 * number. Digits and capitals are ASCII only, so other scripts' digits do not count.
 */
#include "engine/layout/lines/TextTests.h"

#include "engine/layout/lines/BLineBase.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCPhrase.h"

namespace {

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

bool IsCapital(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z';
}

// Null means either that the index is past the end or that the object there is not a phrase;
// callers treat both alike.
const CEDOCPhrase* PhraseAt(const CEDOCObList& objects, int index)
{
    ListPosition p = objects.FindIndex(index);
    return p ? AsPhrase(objects.GetAtValue(p)) : nullptr;
}

} // namespace

// Tolerates a short unit beside the figures, but never more other characters than digits: "12 kg"
// passes with two of each, while "5 kg" fails with one digit against two letters. Brackets, signs,
// commas and stops count for neither side.
bool IsNumericText(const CEDOCString& text)
{
    if (text.GetLength() == 0)
        return false;
    int spaces = 0;
    int digits = 0;
    int others = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t unit = text.GetAt(i);
        if (IsDigit(unit))
            ++digits;
        else if (unit == u' ')
            ++spaces;
        else if (unit != u'(' && unit != u')' && unit != u'+' && unit != u',' && unit != u'-' && unit != u'.')
            ++others;
    }
    return spaces <= 3 && others <= 3 && digits >= 1 && digits >= others;
}

// Stricter than IsNumericText: each character is checked against its position and the one before
// it, and the first misfit ends the scan. "$1,200.50", "(5)", "12%" and "3-4" pass; "1 234",
// "1.2.3" and "1st" fail. List numbers such as "1." and "1)" pass as well, as a closing
// parenthesis needs no opening one.
bool IsAmountText(const CEDOCString& text)
{
    const int n = text.GetLength();
    int digits = 0;
    int letters = 0;
    bool dollar = false, percent = false, openParen = false, closeParen = false, asterisk = false;
    bool plus = false, minus = false, stop = false;
    char16_t previous = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t unit = text.GetAt(i);
        const bool afterClose = previous == u')' || previous == u':';
        switch (unit) {
        case u' ':
            // A space is allowed only at either end. Once a digit has been seen it must be the
            // last character, so the answer is given at once and the end rule below is not
            // applied.
            if (i != 0 && i != n - 1)
                return false;
            if (digits > 0)
                return true;
            break;
        case u'$':
            if (i != 0 || dollar)
                return false;
            dollar = true;
            break;
        case u'%':
            if (percent || i == 0)
                return false;
            percent = true;
            break;
        case u',':
            if (i == 0)
                return false;
            break;
        case u'(':
            // The parenthesis may follow one character, as in "$(5)", and needs at least two after
            // it, enough for a digit and the closing one.
            if (i > 1 || openParen || closeParen || n - 1 - i < 2)
                return false;
            openParen = true;
            break;
        case u')':
            if (previous == u'(' || afterClose)
                return false;
            closeParen = true;
            break;
        case u'*':
            if (asterisk || previous == u')' || previous == u'.' || previous == u':')
                return false;
            asterisk = true;
            break;
        case u'+':
            if (plus)
                return false;
            plus = true;
            break;
        case u'-':
            if (minus)
                return false;
            minus = true;
            break;
        case u'.':
            if (stop)
                return false;
            stop = true;
            break;
        case u':':
            // Only where the end rule rejects it: a time of day is no amount.
            if (i != n - 1)
                return false;
            break;
        default:
            if (IsDigit(unit)) {
                if (afterClose)
                    return false;
                ++digits;
            } else if (IsAsciiLetter(unit)) {
                // One letter is allowed in the whole text, so "12B" and "A12" pass.
                if (letters > 0 || afterClose)
                    return false;
                ++letters;
            } else {
                return false;
            }
        }
        previous = unit;
    }
    // A trailing comma marks a piece of running text, so "12," is refused.
    if (previous == u',' || previous == u':')
        return false;
    return digits > 0;
}

// The symbol must stand alone: "$5" in one phrase does not match.
bool IsCurrencyPhrase(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && phrase->text.GetLength() == 1 && IsCurrencySymbol(phrase->text.GetAt(0));
}

// Accepts "A", "A)" and "A(", but not "A." or "AB". Other objects are skipped, and at least one
// phrase is needed, so an empty list gives false.
bool AreLetterLabels(const CEDOCObList& objects)
{
    bool any = false;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        const int length = phrase->text.GetLength();
        if (length < 1 || length > 2 || !IsCapital(phrase->text.GetAt(0)))
            return false;
        if (length == 2 && phrase->text.GetAt(1) != u'(' && phrase->text.GetAt(1) != u')')
            return false;
        any = true;
    }
    return any;
}

// Counts objects, not words, so "12", "Main", "St." matches as three phrases but not as one. The
// first must be an amount.
bool BLineBase::IsStreetLine() const
{
    const int count = objects.GetCount();
    if (count < 3 || count > 5)
        return false;
    const CEDOCPhrase* first = PhraseAt(objects, 0);
    const CEDOCPhrase* last = PhraseAt(objects, count - 1);
    if (!first || !last || !IsAmountText(first->text))
        return false;
    // Works on a copy, so the phrase keeps its case and its stop. Only one stop is dropped: "Ave."
    // matches, "Ave.." does not.
    CEDOCString word = last->text;
    if (word.GetLength() > 0 && word.GetAt(word.GetLength() - 1) == u'.')
        word = word.Left(word.GetLength() - 1);
    word.MakeLower();
    return word == "st" || word == "rd" || word == "ave" || word == "blvd";
}

// Needs the last two objects to be exactly two capitals and five digits, as in "NY", "12345". A
// comma after the state or a longer code fails on length. The minimum of three objects keeps the
// index of the state valid.
bool BLineBase::IsZipLine() const
{
    const int count = objects.GetCount();
    if (count < 3 || count > 5)
        return false;
    const CEDOCPhrase* zip = PhraseAt(objects, count - 1);
    const CEDOCPhrase* state = PhraseAt(objects, count - 2);
    if (!zip || !state || zip->text.GetLength() != 5 || state->text.GetLength() != 2)
        return false;
    for (int i = 0; i < 5; ++i)
        if (!IsDigit(zip->text.GetAt(i)))
            return false;
    return IsCapital(state->text.GetAt(0)) && IsCapital(state->text.GetAt(1));
}

bool BLineBase::IsAddressLine() const
{
    return IsStreetLine() || IsZipLine();
}

bool BLineBase::HasDotLeader() const
{
    return !objects.IsEmpty() && EndsInDotLeader(objects.GetTail());
}

// The three stops must close one phrase; dots split over several phrases, or a single ellipsis
// character, do not count. The length is tested first so that the indexes stay in range.
bool BLineBase::EndsInDotLeader(const CEDOCObject* object)
{
    const CEDOCPhrase* last = AsPhrase(object);
    if (!last)
        return false;
    const int length = last->text.GetLength();
    return length >= 3 && last->text.GetAt(length - 1) == u'.' && last->text.GetAt(length - 2) == u'.' &&
           last->text.GetAt(length - 3) == u'.';
}
