#pragma once
// HtmlStyleSheet: the style classes of one HTML document. Each distinct style is kept once and
// numbered by its place in its list; numbers are never reused, and the lists grow over the whole
// document. The settings' rule budget limits how many rules the document may hold: once spent,
// a style that is not in the sheet yet stays with its element as an inline style. Throws only
// on allocation failure.
#include "engine/html/HtmlSettings.h"
#include "engine/html/HtmlStyles.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace html {

template <typename Style>
using StyleList = std::vector<std::unique_ptr<Style>>;

class HtmlStyleSheet {
public:
    // Deletes every class and the clear-div mark; the blank-picture mark and the used field ids
    // stay.
    void Clear();
    // The class rules: the clear-div rule when used, then the font, paragraph, cell, row and
    // table classes, each list followed by a line end.
    void WriteRules(TextSink& sink) const;

    StyleList<CHTMLFontProps> fontClasses;
    StyleList<CHTMLParaProps> paraClasses;
    StyleList<CHTMLCellProps> cellClasses;
    StyleList<CHTMLRowProps> rowClasses;
    StyleList<CHTMLTableProps> tableClasses;
    bool clearDivUsed = false;
    // The face most of the page's text is set in; chosen per page.
    std::string defaultFace;
    bool blankPictureWritten = false;
    std::set<std::string> usedFieldIds;
};

// Spends `count` rules of the budget when at least one is left (so a picture's two rules may
// take it below 0); false when none is left.
bool TakeRules(HTML4ConversionSettings& settings, int count);

// Gives an element its style: the number of an equal class, else a new class while the budget
// lasts; otherwise the element keeps `style` as its inline style and gets -1.
template <typename Style>
int AddStyle(StyleList<Style>& classes, std::unique_ptr<Style> style, HTML4ConversionSettings& settings,
             std::unique_ptr<Style>& inlineStyle)
{
    for (size_t i = 0; i < classes.size(); ++i)
        if (*classes[i] == *style)
            return static_cast<int>(i);
    if (!TakeRules(settings, 1)) {
        inlineStyle = std::move(style);
        return -1;
    }
    classes.push_back(std::move(style));
    return static_cast<int>(classes.size() - 1);
}

} // namespace html
