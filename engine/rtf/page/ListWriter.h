#pragma once
// Writes a prepared list as RTF list paragraphs: each item's first line as a paragraph of the
// list definition it belongs to (ListNumbering) at its level, with its marker in \listtext; the
// other lines as plain indented paragraphs; blank exact-height paragraphs for the vertical gaps
// between lines, never more than the page is high. The caller hands in each line's runs already
// written. Throws only on allocation failure.
#include "engine/rtf/page/ListNumbering.h"

#include <string>
#include <vector>

class CEDOCPhrase;

struct ListLine {
    bool marker = false;            // an item's first line
    const CEDOCPhrase* markerPhrase = nullptr;
    std::u16string markerText;
    int depth = 0;
    int format = 1;                 // as ListLevelFormat
    std::string markerRun;          // the marker as the run writer writes it
    std::string markerFormat;       // the marker's formatting alone
    std::string body;               // the line's runs, each in braces
    bool empty = false;             // the line holds no objects
    float top = 0;
    float bottom = 0;
    float left = 0;                 // the text's left edge
    float markerLeft = 0;
    float firstLineOffset = 0;
    int lineSpacing = 240;          // twips; negative: exact
    bool rightIndent = false;       // the text's right edge stands in from the area's right
    float right = 0;                // the text's right edge
};

struct ListArea {
    float left = 0;
    float right = 0;
    float top = 0;                  // where the list's segment starts
    float pageHeight = 0;           // bounds the blank paragraphs of one gap
    const char* alignment = "\\ql";
    bool rightToLeft = false;
    bool goesOn = false;            // the list goes on with the newest definition, not a new one
};

// True for a bullet marker whose glyph no text face shows: a single character of a symbol
// charset, of the private-use area, a control character or of a face named for its symbols. Such a level is written
// with the plain bullet; any other marker keeps its own text, whatever the PDF font's flags.
bool IsSymbolBullet(const CEDOCPhrase& marker);

// Starts a new definition for the list (levels from its first marker at each depth), unless it
// goes on with the newest one, whose levels down to its first item's then keep counting.
void WriteListParagraphs(std::string& out, const std::vector<ListLine>& lines, ListNumbering& numbering,
                         const ListArea& area);
