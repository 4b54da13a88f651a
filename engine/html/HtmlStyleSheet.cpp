/*
 * Empties a document's class lists, writes them out as CSS rules and counts down the rules still
 * allowed.
 */
#include "engine/html/HtmlStyleSheet.h"

namespace html {

namespace {

template <typename Style>
void WriteList(TextSink& sink, const StyleList<Style>& classes)
{
    // The index is the class number AddStyle returned for the element, so a list must keep its
    // order until its rules are written.
    for (size_t i = 0; i < classes.size(); ++i)
        classes[i]->WriteClassRule(sink, static_cast<int>(i));
    sink += "\n";
}

} // namespace

void HtmlStyleSheet::Clear()
{
    // The rules these classes spent are not given back to the settings' budget.
    fontClasses.clear();
    paraClasses.clear();
    cellClasses.clear();
    rowClasses.clear();
    tableClasses.clear();
    clearDivUsed = false;
}

void HtmlStyleSheet::WriteRules(TextSink& sink) const
{
    if (clearDivUsed)
        sink += ".dclr {clear:both;float:none;height:1px;margin:0px;padding:0px;overflow:hidden;}\n\n";
    WriteList(sink, fontClasses);
    WriteList(sink, paraClasses);
    WriteList(sink, cellClasses);
    WriteList(sink, rowClasses);
    WriteList(sink, tableClasses);
}

bool TakeRules(HTML4ConversionSettings& settings, int count)
{
    if (settings.ruleBudget < 1)
        return false;
    settings.ruleBudget -= count;
    return true;
}

} // namespace html
