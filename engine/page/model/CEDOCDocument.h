#pragma once
// CEDOCDocument: the pages loaded for one conversion step, owned and deleted by Clear and the
// destructor. The caller owns the document. Throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCString.h"

class CEDOCDocument {
public:
    CEDOCDocument() = default;
    CEDOCDocument(const CEDOCDocument&) = delete;
    CEDOCDocument& operator=(const CEDOCDocument&) = delete;
    ~CEDOCDocument();

    void Clear();

    int value1 = 0;
    CEDOCString name;
    int value2 = 0;
    CEDOCObList pages{10};
    int value3 = 0;
    char buffer[260] = {};
    int value4 = 0;
};
