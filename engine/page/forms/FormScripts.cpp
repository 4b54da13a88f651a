/*
 * Classifies a field's format and calculate scripts by their text and stores the result in the
 * field. Format scripts are matched as strings by MatchCall, while calculate scripts are narrowed
 * to bytes and parsed into a call tree by ParseCall. ReadFormatKind and ReadCalculateScript reset
 * their kind and then walk the field's actions, so that list must be filled first. An unrecognised
 * format script gives kFormatOther, an unrecognised calculate script kCalculationNone.
 */
#include "engine/page/forms/FormScripts.h"

#include "engine/page/forms/JSReader.h"

#include <memory>

namespace {

CEDOCString WidenedBytes(const std::string& bytes)
{
    std::u16string units;
    // Going through unsigned char prevents sign extension: where char is signed, byte 0xE9 would
    // otherwise become 0xFFE9 instead of 0x00E9.
    for (char c : bytes)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return CEDOCString(units.data(), static_cast<int>(units.size()));
}

std::string LowBytes(const CEDOCString& text)
{
    std::string bytes;
    for (int i = 0; i < text.GetLength(); ++i)
        bytes.push_back(static_cast<char>(text.GetAt(i) & 0xFF));
    return bytes;
}

bool EndsWith(const CEDOCString& text, char16_t unit)
{
    return text.GetLength() > 0 && text.GetAt(text.GetLength() - 1) == unit;
}

int CalculationKindOf(const std::string& text)
{
    // The quotes belong to the comparison because JSValue keeps them. The order must follow
    // CalculationKind: "AVG" at index 2 returns 3.
    static const char* const kinds[] = {"\"SUM\"", "\"PRD\"", "\"AVG\"", "\"MIN\"", "\"MAX\""};
    for (int i = 0; i < 5; ++i)
        if (text == kinds[i])
            return i + 1;
    return kCalculationNone;
}

} // namespace

bool MatchCall(const CEDOCString& script, const char* name, CEDOCString& arguments)
{
    CEDOCString text(script);
    text.TrimLeft();
    text.TrimRight();
    const CEDOCString prefix(name);
    if (text.Left(prefix.GetLength()) != prefix.GetBuffer())
        return false;
    text = text.Mid(prefix.GetLength());
    text.TrimLeft();
    if (text.IsEmpty() || text.GetAt(0) != u'(')
        return false;
    text = text.Mid(1);
    text.TrimLeft();
    if (!EndsWith(text, u';'))
        return false;
    // Only the left end is trimmed after this, so a space between ")" and ";" makes the match
    // fail.
    text.ShortenBy(1);
    text.TrimLeft();
    if (!EndsWith(text, u')'))
        return false;
    text.ShortenBy(1);
    // This also refuses parentheses inside quoted arguments, so such a format call ends up as
    // kFormatOther.
    if (text.Find('(') >= 0 || text.Find(')') >= 0)
        return false;
    arguments = text;
    return true;
}

int FormatKindOfScript(const CEDOCString& script)
{
    static const char* const formats[] = {"AFNumber_Format", "AFPercent_Format", "AFDate_FormatEx", "AFTime_Format"};
    CEDOCString arguments;
    for (int i = 0; i < 4; ++i)
        if (MatchCall(script, formats[i], arguments))
            return kFormatNumber + i;
    if (!MatchCall(script, "AFSpecial_Format", arguments))
        return kFormatOther;
    arguments.TrimLeft();
    arguments.TrimRight();
    for (int i = 0; i < 4; ++i) {
        // Only a lone digit from 0 to 3 counts: AFSpecial_Format(2); gives 5 + 2 = 7, while an
        // argument of 4 or 12 gives kFormatOther.
        const char digit[2] = {static_cast<char>('0' + i), 0};
        if (arguments == digit)
            return kFormatSpecial0 + i;
    }
    return kFormatOther;
}

void ReadFormatKind(CEDOCFormField& field)
{
    field.formatKind = kFormatNone;
    CEDOCObList::ListPosition position = field.actions.GetHeadPosition();
    while (position) {
        const auto* action = static_cast<const CEDOCAction*>(field.actions.GetNextValue(position));
        if (action->text1 == "K") {
            // This is a fallback and the walk goes on, because a JavaScript "F" action further
            // down still decides.
            field.formatKind = kFormatOther;
        } else if (action->text1 == "F" && action->kind == 1) {
            field.formatKind = FormatKindOfScript(action->text2);
            return;
        }
    }
}

CalculateScript ReadCalculateCall(std::string_view script)
{
    CalculateScript result;
    std::size_t cursor = 0;
    // The cursor is not looked at afterwards, so text behind the closing parenthesis, such as ";",
    // does not matter.
    std::unique_ptr<JSSimpleFunction> call(ParseCall(script, cursor));
    if (!call || call->name != "AFSimple_Calculate" || call->arguments.size() != 2)
        return result;
    result.kind = CalculationKindOf(call->arguments[0]->GetText());
    if (result.kind == kCalculationNone)
        return result;
    JSSimpleFunction* list = call->arguments[1]->AsFunction();
    if (!list || list->name != "new Array")
        return result;
    result.hasSources = true;
    for (const auto& argument : list->arguments) {
        // A nested call has empty text and is therefore left out of the sources.
        std::string text = argument->GetText();
        if (!text.empty())
            result.sources.push_back(std::move(text));
    }
    return result;
}

void ReadCalculateScript(CEDOCFormField& field)
{
    field.calculationKind = kCalculationNone;
    CEDOCObList::ListPosition position = field.actions.GetHeadPosition();
    while (position) {
        const auto* action = static_cast<const CEDOCAction*>(field.actions.GetNextValue(position));
        if (action->text1 != "C")
            continue;
        const CalculateScript script = ReadCalculateCall(LowBytes(action->text2));
        if (script.kind == kCalculationNone)
            continue;
        field.calculationKind = script.kind;
        // The kind is kept even without a list, but the walk goes on, and a later calculation
        // replaces it.
        if (!script.hasSources)
            continue;
        for (const std::string& source : script.sources)
            field.calculationSources.AddTail(new CEDOCFormField::COption(WidenedBytes(source), CEDOCString()));
        return;
    }
}
