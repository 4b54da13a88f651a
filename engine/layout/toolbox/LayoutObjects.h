#pragma once
// Typed views of the page objects the layout passes walk: list elements are CEDOCObject
// pointers, and every page object is a CEDOCConstruct whose type code tells what it is.
// Also the character width w(P) of a phrase, the yardstick of most horizontal tolerances.
// Elements must be page objects (or null where stated); nothing here throws.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cstddef>
#include <vector>

constexpr int kTypePhrase = 3;
constexpr int kTypeImage = 4;
constexpr int kTypePath = 5;
constexpr int kTypeFormField = 9;

inline CEDOCConstruct* AsConstruct(CEDOCObject* object)
{
    return static_cast<CEDOCConstruct*>(object);
}
inline const CEDOCConstruct* AsConstruct(const CEDOCObject* object)
{
    return static_cast<const CEDOCConstruct*>(object);
}

// A list's objects walked as a span of them is, for passes that read objects either from a
// list or from an array.
class ListRange {
public:
    explicit ListRange(const CEDOCObList& list) : list_(list) {}
    struct Iterator {
        ListPosition at;
        CEDOCConstruct* operator*() const { return AsConstruct(at->element); }
        Iterator& operator++()
        {
            at = at->next;
            return *this;
        }
        bool operator==(const Iterator&) const = default;
    };
    Iterator begin() const { return {list_.GetHeadPosition()}; }
    Iterator end() const { return {nullptr}; }
    std::size_t size() const { return static_cast<std::size_t>(list_.GetCount()); }
    bool empty() const { return list_.IsEmpty(); }
    CEDOCConstruct* front() const { return AsConstruct(list_.GetHead()); }

private:
    const CEDOCObList& list_;
};

// The type code of a page object; -1 for null.
// Deletes every element and empties the list (the list owns nothing; its holder does).
void DeleteAll(CEDOCObList& list);

// Inline: the passes ask these of every object they walk, many times over.
inline int ObjectType(const CEDOCObject* object)
{
    return object ? AsConstruct(object)->GetType() : -1;
}

// The object as a phrase, or null when it is none (or null).
inline CEDOCPhrase* AsPhrase(CEDOCObject* object)
{
    return ObjectType(object) == kTypePhrase ? static_cast<CEDOCPhrase*>(object) : nullptr;
}
inline const CEDOCPhrase* AsPhrase(const CEDOCObject* object)
{
    return ObjectType(object) == kTypePhrase ? static_cast<const CEDOCPhrase*>(object) : nullptr;
}

// A list element known to be a path.
inline CEDOCPath* AsPath(CEDOCObject* object)
{
    return static_cast<CEDOCPath*>(object);
}
// The object as a path, or null when it is none (or null).
inline const CEDOCPath* PathOf(const CEDOCObject* object)
{
    return ObjectType(object) == kTypePath ? dynamic_cast<const CEDOCPath*>(object) : nullptr;
}

// Size times the font's average glyph width; 0 without a font.
float CharWidth(const CEDOCPhrase& phrase);
// CharWidth for a phrase, 0 for any other object.
float CharWidthOf(const CEDOCObject* object);

// The narrowest word gap of a line's words of one face and size on one baseline: the room
// between two of its words that holds a one-blank run, or bare room wider than a quarter of
// the face's average letter. A justified line stretches or shrinks all of them alike.
struct FaceWordGap {
    const CEDOCFont* font = nullptr;
    float size = 0;
    float baseline = 0;
    float gap = 0;
};
// The word gaps of the runs of a line (or of the lines of a group, null entries between them),
// in reading order.
std::vector<FaceWordGap> LineWordGaps(const std::vector<const CEDOCPhrase*>& runs);
std::vector<FaceWordGap> LineWordGaps(const CEDOCObList& objects);

// The share of a line's word gap from which room the page holds no blank for is a word gap too.
constexpr float kLineWordGapShare = 0.75f;

// Whether a gap after a run of another face (a glyph of a symbol or picture font, whose letters
// and size say nothing of the text's spacing) and before a word on the same baseline is a word
// space: as wide as the word gaps of the word's face on its line, by kLineWordGapShare. The run
// before is of the face of its last letter when it holds letters (a run joined from several).
// Scripts, and runs that begin with no letter or digit, are left to the writers' own rules.
bool WordGapByFaceAfter(const CEDOCPhrase& before, const CEDOCPhrase& after, float gap,
                        const std::vector<FaceWordGap>& lineGaps);

// A glyph of the text's size drawn over the end of a word on another baseline, within the
// word's width (a wide tilde over a word, the word lowered against it or the glyph raised), is
// an accent that a reader reads apart from the word; set after the word it would be read as its
// last letter. A script is set smaller and follows its word, even kerned into it (the raised
// letter of a logo), and so does a superscript stacked over a subscript. `run` is the word's
// last run (its angle and writing direction tell the word's), `word` the box of the word,
// `lastScripts` the script flags of its last run and `size` the word's text size.
bool DrawnOverRun(const CEDOCPhrase& run, const CEDOCRect& word, const CEDOCPhrase& next, int lastScripts, float size);

// The phrase's angle; 0 for other objects.
float ObjectAngle(const CEDOCObject* object);

// A phrase whose angle, plus 0.5 and truncated, is 90 or 270.
bool IsVerticalPhrase(const CEDOCObject* object);

// A phrase whose font is a Type 3 font.
bool IsType3Phrase(const CEDOCObject* object);

// The last and first code units of a phrase's text; 0 for an empty text or another object.
char16_t LastCharOf(const CEDOCObject* object);
char16_t FirstCharOf(const CEDOCObject* object);
