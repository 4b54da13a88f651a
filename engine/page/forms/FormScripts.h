#pragma once
// Recognition of the two form-script patterns that the writers can recreate: the format
// action (a call of one of the number, percent, date, time or special format functions) and
// the calculate action (the simple-calculate function over a list of source fields). The
// scripts are the PDF's own bytes: they are only read, never run, and what is kept of them
// (source field names) is kept as written. Nothing here throws but on allocation failure.
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCString.h"

#include <string>
#include <string_view>
#include <vector>

// Format kinds of a field.
enum FormatKind {
    kFormatNone = 0,
    kFormatNumber = 1,
    kFormatPercent = 2,
    kFormatDate = 3,
    kFormatTime = 4,
    kFormatSpecial0 = 5, // to kFormatSpecial0 + 3
    kFormatOther = 9,
};

// Calculation kinds of a field.
enum CalculationKind {
    kCalculationNone = 0,
    kCalculationSum = 1,
    kCalculationProduct = 2,
    kCalculationAverage = 3,
    kCalculationMinimum = 4,
    kCalculationMaximum = 5,
};

// True when the script, trimmed of spaces, is exactly `name(arguments);` with no parenthesis
// inside the arguments and none but spaces between the name and "(" ; `arguments` receives
// the text between the parentheses.
bool MatchCall(const CEDOCString& script, const char* name, CEDOCString& arguments);

// The format kind a format script stands for (kFormatNumber ... kFormatOther).
int FormatKindOfScript(const CEDOCString& script);

// Sets the field's format kind from its actions: 0 without format or keystroke actions, 9
// with a keystroke action only, else what its first JavaScript format action stands for.
void ReadFormatKind(CEDOCFormField& field);

// What one calculate script says: the kind (0 when it is no simple calculation) and, when its
// second argument is a list, the source names exactly as written (quotes included).
struct CalculateScript {
    int kind = kCalculationNone;
    bool hasSources = false;
    std::vector<std::string> sources;
};
CalculateScript ReadCalculateCall(std::string_view script);

// Sets the field's calculation kind and sources from its calculate actions.
void ReadCalculateScript(CEDOCFormField& field);
