#pragma once
// CEDOCBookmark: one node of the document outline tree (title, depth, target page and
// position). Owns its children and deletes them with itself; the caller owns the root.
// Throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCString.h"

class CEDOCBookmark : public CEDOCObject {
public:
    CEDOCBookmark(int id, const CEDOCString& title, int level, int page, double left, double top)
        : id(id), title(title), level(level), page(page), left(left), top(top)
    {
    }
    CEDOCBookmark(const CEDOCBookmark&) = delete;
    CEDOCBookmark& operator=(const CEDOCBookmark&) = delete;
    ~CEDOCBookmark() override;

    int id;
    CEDOCString title;
    int level;
    int page;
    double left;
    double top;
    CEDOCObList children{10};
};
