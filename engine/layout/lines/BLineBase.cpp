/*
 * Holds what lines and rows do with their object list: copying it, reading its ends and bounds,
 * joining leading phrases and sorting objects by type. The lists hold bare pointers, so copying a
 * line or filling another list shares the objects and never clones them. First and last mean head
 * and tail of the list, so the answers follow the page only while the list is kept in left to
 * right order. Most methods only read; MergeFirstPhrases and TakeGraphics take objects out and
 * leave the stored top and bottom as they were.
 */
#include "engine/layout/lines/BLineBase.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CEDOCRect.h"

BLineBase::BLineBase(const BLineBase& other) : CEDOCObject(other), top(other.top), bottom(other.bottom)
{
    objects.AddTailList(other.objects);
    leaders.AddTailList(other.leaders);
}

bool BLineBase::CopyObjects(CEDOCObList& out) const
{
    out.RemoveAll();
    out.AddTailList(objects);
    return true;
}

float BLineBase::GetFirstObjectLeft() const
{
    return objects.IsEmpty() ? -1.0f : AsConstruct(objects.GetHead())->left;
}

float BLineBase::GetLastObjectRight() const
{
    return objects.IsEmpty() ? -1.0f : AsConstruct(objects.GetTail())->right;
}

// `bounds` is written only when there is an object: the first box replaces whatever the caller
// passed in, and later ones widen it. An empty line leaves it untouched.
bool BLineBase::GetBounds(CEDOCRect& bounds) const
{
    bool any = false;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCConstruct* object = AsConstruct(objects.GetNextValue(p));
        if (!any)
            bounds = *object;
        else
            bounds.UnionWith(*object);
        any = true;
    }
    return any;
}

char16_t BLineBase::GetFirstChar() const
{
    return objects.IsEmpty() ? 0 : FirstCharOf(objects.GetHead());
}

char16_t BLineBase::GetLastChar() const
{
    return objects.IsEmpty() ? 0 : LastCharOf(objects.GetTail());
}

CEDOCPhrase* BLineBase::GetFirstPhrase() const
{
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p)))
            return phrase;
    return nullptr;
}

CEDOCPhrase* BLineBase::GetLastPhrase() const
{
    for (ListPosition p = objects.GetTailPosition(); p;)
        if (CEDOCPhrase* phrase = AsPhrase(objects.GetPrev(p)))
            return phrase;
    return nullptr;
}

int BLineBase::MaxPhraseLength() const
{
    int longest = 0;
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p)))
            if (phrase->text.GetLength() > longest)
                longest = phrase->text.GetLength();
    return longest;
}

CEDOCPhrase* BLineBase::MergeFirstPhrases(int count, CEDOCObList* pieces)
{
    if (count <= 0 || objects.GetCount() < count)
        return nullptr;
    // Only phrases can be joined; a graphic among the first objects leaves the line alone.
    ListPosition p = objects.GetHeadPosition();
    // All `count` objects are checked before any is removed, so a null return leaves the line
    // unchanged.
    for (int i = 0; i < count; ++i)
        if (!AsPhrase(objects.GetNext(p)))
            return nullptr;
    // The joined phrase is not put back: merging 3 of 5 objects leaves 2 in the line, and the
    // caller must place the result.
    auto* first = static_cast<CEDOCPhrase*>(objects.RemoveHead());
    for (int i = 1; i < count; ++i) {
        auto* other = static_cast<CEDOCPhrase*>(objects.RemoveHead());
        first->letters.AddTailList(other->letters);
        // Emptied so that each letter is listed by one phrase alone before `other` is deleted or
        // handed on.
        other->letters.RemoveAll();
        first->text += other->text;
        first->UnionWith(*other);
        if (pieces)
            pieces->AddTail(other);
        else
            delete other;
    }
    return first;
}

bool BLineBase::HoldsPhrasesOnly() const
{
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (ObjectType(objects.GetNextValue(p)) != kTypePhrase)
            return false;
    return true;
}

void BLineBase::CollectObjectsByType(CEDOCObList* phrases, CEDOCObList* paths, CEDOCObList* images,
                                     CEDOCObList* fields) const
{
    // Most lines hold phrases alone: those are appended in one go.
    if (HoldsPhrasesOnly()) {
        // An empty line also ends here, with nothing appended.
        if (phrases)
            phrases->AddTailList(objects);
        return;
    }
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        // Stays null for a type without a list here, or when the caller passed none; such an
        // object is skipped but remains in the line.
        CEDOCObList* target = nullptr;
        switch (ObjectType(object)) {
        case kTypePhrase:
            target = phrases;
            break;
        case kTypePath:
            target = paths;
            break;
        case kTypeImage:
            target = images;
            break;
        case kTypeFormField:
            target = fields;
            break;
        default:
            break;
        }
        if (target)
            target->AddTail(object);
    }
}

void BLineBase::TakeGraphics(CEDOCObList& paths, CEDOCObList& images)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        // The position is saved before `p` moves on, so removing this node does not disturb the
        // walk.
        ListPosition at = p;
        CEDOCObject* object = objects.GetNextValue(p);
        const int type = ObjectType(object);
        if (type == kTypePath)
            paths.AddTail(object);
        else if (type == kTypeImage)
            images.AddTail(object);
        else
            continue;
        objects.RemoveAt(at);
    }
}
