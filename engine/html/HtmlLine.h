#pragma once
// Building the model's phrases of one line, paragraph or cell from the page objects of its text:
// text runs become CPXPhrase, pictures in the text flow CPXInlineImage, form widgets
// CPXFormField; gaps wider than a quarter of the font size get a blank, runs that look the same
// are joined, characters the font cannot show become blanks, and the box of the built text is
// kept within the limits the caller gives. Changes the page's phrases in place (shown text,
// bullet faces) and adds fonts to the page's font list. Throws only on allocation failure.
#include "engine/html/PageModel.h"
#include "engine/rtf/words/Dehyphenation.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CEDOCPage;
class CEDOCPhrase;

namespace html {

class HtmlStyleSheet;

// What every line of a page is built with.
struct LineContext {
    CEDOCPage* page = nullptr;
    const HtmlStyleSheet* sheet = nullptr;
    // On a right-to-left page: the phrases whose text has been put into reading order (each
    // turns once, however often its line is built). Null on other pages.
    std::unordered_set<const CEDOCPhrase*>* rightToLeftDone = nullptr;
    // The word list deciding line-end hyphens; without a callback every hyphen stays.
    DehyphenationLookup dehyphenation{};
    // The document's text built so far: a compound broken at a line end joins as the document
    // has written it before. Every built text is added. Null: only the list decides.
    WrittenText* written = nullptr;
    // The phrases that margin line numbers are written with (see BesideNumber). Null when none.
    const std::unordered_map<const CEDOCPhrase*, std::vector<BesideNumber>>* beside = nullptr;
};

struct LineRequest {
    // In: the limits; out: the box of the built text.
    CPXRect rect;
    int* indentOut = nullptr;
    bool positiveIndentOnly = false;
    CEDOCPhrase* marker = nullptr;
    bool rotated = false; // text turned by 90 or 270 degrees
    int alignment = 0;    // 1 left, 2 right, 4 centre, 8 justify
    int* paddingTop = nullptr;
    int* paddingBottom = nullptr;
    bool tableCell = false;
    bool keepLineEnds = false; // a box of its own size: its lines end where they were set
    CPXText* defaultSlot = nullptr;
    // Fitting the text into its box; the model's marker (the list line's) is fitted with it.
    bool fit = false;
    CPXPhrase* modelMarker = nullptr;
    const std::vector<CPXRect>* obstacles = nullptr;
};

// `sources`: page objects in reading order, a null entry marking a line break (consumed).
bool BuildHtmlLine(const LineContext& context, CEDOCObList& sources, Owned<CPXPhraseBase>& target, LineRequest& request);

// The lines (BHybridLine) of a segment or cell joined into one object list with a break
// between lines, in the reading order of `angle`, then built as one text.
bool LayoutSegmentText(float angle, const CEDOCObList& lines, const LineContext& context, Owned<CPXPhraseBase>& target,
                       LineRequest& request);

// The style a line or paragraph gives all its text: that of its smallest unshifted text phrase,
// else a size fitted to its other objects in `face`.
CHTMLFontProps LineDefaultFont(const Owned<CPXPhraseBase>& phrases, const std::string& face);

// The font style of a phrase (NULL: all fields 0), with `margin` as its left margin.
CHTMLFontProps FontPropsOfPhrase(const CPXPhrase* phrase, int margin);

// U+2022 for each 'l' of a Wingdings phrase; the phrase takes a copy of its font in `face`
// (added to the page's fonts). False when nothing changed.
bool ReplaceWingdingsBullets(CEDOCPhrase& phrase, CEDOCPage* page, const std::string& face);
// A Symbol-font phrase's codes become the characters they show, in a copy of its font in `face`.
bool ReplaceSymbolCodes(CEDOCPhrase& phrase, CEDOCPage* page, const std::string& face);
// After fitting: a list marker underlined or struck through where some text of its line is not
// takes a copy of its font without those lines (the copy joins the page's font list).
void SettleMarkerDecorations(CEDOCPhrase* marker, const Owned<CPXPhraseBase>& line, CEDOCPage* page);

} // namespace html
