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

// The phrase's angle; 0 for other objects.
float ObjectAngle(const CEDOCObject* object);

// A phrase whose angle, plus 0.5 and truncated, is 90 or 270.
bool IsVerticalPhrase(const CEDOCObject* object);

// A phrase whose font is a Type 3 font.
bool IsType3Phrase(const CEDOCObject* object);

// The last and first code units of a phrase's text; 0 for an empty text or another object.
char16_t LastCharOf(const CEDOCObject* object);
char16_t FirstCharOf(const CEDOCObject* object);
