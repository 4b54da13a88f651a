/*
 * Decides whether a phrase of underscores underlines something in a list, pairing a text test with
 * a geometric one, and separately gives a sort order by left edge.
 */
#include "engine/layout/tables/TableContentTests.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPhrase.h"

int CompareLeft(const void* a, const void* b)
{
    const float left = AsConstruct(*static_cast<CEDOCObject* const*>(a))->left;
    const float right = AsConstruct(*static_cast<CEDOCObject* const*>(b))->left;
    // Comparing keeps edges 0.4 apart in order; a difference cut to int would call them equal.
    return left < right ? -1 : left > right ? 1 : 0;
}

bool IsUnderscorePhrase(const CEDOCPhrase& phrase)
{
    for (int i = 0; i < phrase.text.GetLength(); ++i)
        if (phrase.text.GetAt(i) != u'_')
            return false;
    // Empty text also ends here and counts as underscores.
    return true;
}

bool SpansCentreBelow(const CEDOCObject* a, const CEDOCObject* b)
{
    const CEDOCConstruct* under = AsConstruct(a);
    const CEDOCConstruct* over = AsConstruct(b);
    if (!(over->bottom > under->bottom))
        return false;
    const float half = over->Width() / 2;
    // With b from 100 to 200, half is 50, so a must start by 150 and end no earlier.
    return under->right - over->left >= half && over->right - under->left >= half;
}

bool IsUnderlineOfList(const CEDOCObject* a, const CEDOCObList& list)
{
    const CEDOCPhrase* phrase = AsPhrase(a);
    if (!phrase || !IsUnderscorePhrase(*phrase))
        return false;
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const CEDOCObject* b = list.GetNextValue(p);
        const CEDOCPhrase* other = AsPhrase(b);
        // This also skips a itself if the list holds it.
        if (other && IsUnderscorePhrase(*other))
            continue;
        if (SpansCentreBelow(a, b))
            return true;
    }
    return false;
}
