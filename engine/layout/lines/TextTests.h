#pragma once
// Tests of phrase texts: numbers, money amounts, currency signs and letter labels. Work on
// UTF-16 code units, never on the process locale. Nothing here throws.
#include "engine/page/model/CEDOCString.h"

class CEDOCObject;
class CEDOCObList;

bool IsNumericText(const CEDOCString& text);
bool IsAmountText(const CEDOCString& text);
bool IsCurrencyPhrase(const CEDOCObject* object);
bool AreLetterLabels(const CEDOCObList& objects);

// Inline: several passes ask it of every letter, and every sign but '$' lies above U+00A2, so
// most text is turned away by the first test.
inline bool IsCurrencySymbol(char16_t unit)
{
    if (unit != 0x24 && unit <= 0xA2)
        return false;
    switch (unit) {
    case 0x24:
    case 0xA3:
    case 0xA5:
    case 0x192:
    case 0xE3F:
    case 0x5143:
    case 0x5713:
        return true;
    default:
        return unit >= 0x20A0 && unit <= 0x20AC && unit != 0x20A5;
    }
}
