/*
 * Gives numbered access to a page's ten object lists and empties the page, a job the destructor
 * hands to Clear.
 */
#include "engine/page/model/CEDOCPage.h"

#include <cstdlib>
#include <initializer_list>

CEDOCPage::~CEDOCPage()
{
    Clear();
}

CEDOCObList* CEDOCPage::List(int number)
{
    CEDOCObList* lists[kLists] = {&fonts,      &paths, &images,     &phrases,       &list5,
                                  &hyperlinks, &list7, &formFields, &markedContent, &layoutObjects};
    return number >= 1 && number <= kLists ? lists[number - 1] : nullptr;
}

void CEDOCPage::Clear()
{
    scale = 0;
    pageRect.SetEmpty();
    for (int number : {1, 3, 2, 4, 5, 6, 7, 8, 9})
        DeleteElements(*List(number));
    layoutObjects.RemoveAll();
    while (blockChain) {
        // The link is the block's first word, so it is read before the free that makes it
        // unreadable.
        void* next = *static_cast<void**>(blockChain);
        std::free(blockChain);
        blockChain = next;
    }
    blockCount = 0;
}
