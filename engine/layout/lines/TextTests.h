#pragma once
// Tests of phrase texts: numbers, money amounts, currency signs and letter labels. Work on
// UTF-16 code units, never on the process locale. Nothing here throws.
#include "engine/page/model/CEDOCString.h"

class CEDOCObject;
class CEDOCObList;

bool IsNumericText(const CEDOCString& text);
bool IsAmountText(const CEDOCString& text);
bool IsCurrencySymbol(char16_t unit);
bool IsCurrencyPhrase(const CEDOCObject* object);
bool AreLetterLabels(const CEDOCObList& objects);
