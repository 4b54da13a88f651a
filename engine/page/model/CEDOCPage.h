#pragma once
// CEDOCPage: one converted page, its rectangle and ten numbered object lists. Lists 1 to 9
// own their objects (fonts, paths, images, phrases, -, hyperlinks, -, form fields, marked
// content) and delete them on Clear; list 10 is the layout analyser's working list of
// pointers into the others and owns nothing. Throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"

#include <cstdint>
#include <string>
#include <vector>

class CEDOCPage : public CEDOCObject {
public:
    static constexpr int kLists = 10;

    CEDOCPage() = default;
    CEDOCPage(const CEDOCPage&) = delete;
    CEDOCPage& operator=(const CEDOCPage&) = delete;
    ~CEDOCPage() override;

    void Clear();

    // List `number` (1 to 10); null for any other number.
    CEDOCObList* List(int number);

    float scale = 0;
    CEDOCRect pageRect;
    int rotation = 0;
    // Set when invisible text lies over a picture of the page.
    uint8_t scanned = 0;
    // Set by the loader's charset pass when no phrase's text holds a right-to-left character: the
    // page as loaded needs no walk to tell.
    uint8_t noRightToLeftText = 0;

    CEDOCObList fonts{10};
    CEDOCObList paths{10};
    CEDOCObList images{10};
    CEDOCObList phrases{10};
    CEDOCObList list5{10};
    CEDOCObList hyperlinks{10};
    CEDOCObList list7{10};
    CEDOCObList formFields{10};
    CEDOCObList markedContent{10};
    CEDOCObList layoutObjects{10};

    // Why the extraction's status word has its bits: one note per cause, for people.
    std::vector<std::string> statusNotes;

    // Blocks from the C heap, each starting with a pointer to the next; freed by Clear.
    void* blockChain = nullptr;
    int blockCount = 0;
};
