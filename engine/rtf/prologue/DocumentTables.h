#pragma once
// The three tables an RTF document's runs refer to by index (fonts, colours, lists), and the
// prologue and end written from them once the body is done. The tables only grow, so an index
// once given stays valid. List and template ids come from one sequence per conversion, so no
// two lists of a document share an id (readers merge lists with equal ids). Throws only on
// allocation failure.
#include "engine/page/model/CEDOCObList.h"

#include <cstdint>
#include <string>
#include <vector>

// The index of the first entry of `colours` (CEDOCColor) equal to `value`, entry 0 left out
// when `skipFirst`; a new entry is appended when there is none.
int ColourIndexInTable(CEDOCObList& colours, uint32_t value, bool skipFirst);
// The index of the first entry equal to `value`, -1 when absent.
int FindColourInTable(const CEDOCObList& colours, uint32_t value);
// Entry 0 (automatic) and the two colours every document's table carries.
void SeedColourTable(CEDOCObList& colours);

struct ListLevelDefinition {
    int style = 0;               // 2 decimal, 3 a b c, 4 A B C, 5 i ii, 6 I II, else bullet
    int start = -1;              // below 0: not set
    std::u16string text;         // the level text, written one byte per unit
    std::string numbers;         // the level numbers text
    int next = 0;                // the number an item must carry to go on with the level
    std::string markerFormat;    // character formatting of its first item's marker
};

class ListDefinition : public CEDOCObject {
public:
    int id = 0;                  // given when the prologue is written
    std::vector<ListLevelDefinition> levels;
};

// The ids of one conversion's lists and templates: 1, 2, 3, ...
class RtfIdSequence {
public:
    int Next() { return next_ < 0x7FFFFFFF ? next_++ : next_; }

private:
    int next_ = 1;
};

// Each returns whether a CJK face stood in the table (the font table) or nothing.
bool WriteFontTable(std::string& out, const CEDOCObList& fonts);
void WriteColourTable(std::string& out, const CEDOCObList& colours);
// Gives every list its id and writes the list table and the list override table.
void WriteListTable(std::string& out, CEDOCObList& lists, RtfIdSequence& ids);

// The header up to the first byte of the body: `fonts` (CEDOCFont; entry 0 is the driver's
// default and is written as Times New Roman), `colours` (CEDOCColor), `lists` (ListDefinition).
void WriteDocumentPrologue(std::string& out, const CEDOCObList& fonts, const CEDOCObList& colours, CEDOCObList& lists,
                           RtfIdSequence& ids);
void WriteDocumentEnd(std::string& out);
