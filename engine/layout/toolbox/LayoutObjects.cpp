#include "engine/layout/toolbox/LayoutObjects.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

void DeleteAll(CEDOCObList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

float CharWidth(const CEDOCPhrase& phrase)
{
    return phrase.font ? phrase.size * phrase.font->avgCharWidth : 0.0f;
}

float CharWidthOf(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase ? CharWidth(*phrase) : 0.0f;
}

float ObjectAngle(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase ? phrase->angle : 0.0f;
}

bool IsVerticalPhrase(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    if (!phrase)
        return false;
    const int degrees = static_cast<int>(phrase->angle + 0.5f);
    return degrees == 90 || degrees == 270;
}

bool IsType3Phrase(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase && phrase->font && phrase->font->kind == CEDOCFont::kType3;
}

char16_t LastCharOf(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    if (!phrase || phrase->text.GetLength() == 0)
        return 0;
    return phrase->text.GetAt(phrase->text.GetLength() - 1);
}

char16_t FirstCharOf(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    return phrase ? phrase->text.GetAt(0) : 0;
}

