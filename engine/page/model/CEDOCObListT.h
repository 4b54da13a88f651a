#pragma once
// CEDOCObListT<T>: a CEDOCObList of T pointers that may own its elements. With the owner
// flag set, RemoveAll (and so the destructor) deletes every non-null element; without it the
// elements are left alive as in the plain list. The cached cursor is reset by construction
// and by RemoveAll. T derives from CEDOCObject.
#include "engine/page/model/CEDOCObList.h"

template <class T>
class CEDOCObListT : public CEDOCObList {
public:
    explicit CEDOCObListT(bool owner) : CEDOCObList(10), owner_(owner) {}
    ~CEDOCObListT() override { RemoveAll(); }

    void RemoveAll()
    {
        if (owner_) {
            while (!IsEmpty()) {
                CEDOCObject* element = RemoveHead();
                delete element;
            }
        } else {
            CEDOCObList::RemoveAll();
        }
        ResetCursor();
    }

    bool IsOwner() const { return owner_; }

    ListPosition cursorPosition = nullptr;
    int cursorIndex = -1;
    T* cursorElement = nullptr;

private:
    void ResetCursor()
    {
        cursorPosition = nullptr;
        cursorIndex = -1;
        cursorElement = nullptr;
    }

    bool owner_;
};

