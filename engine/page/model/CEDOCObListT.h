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

    // Puts the element first and resets the cursor. An owning list takes the element itself:
    // a copy would share the element's objects with the original and both would delete them.
    ListPosition AddHead(T* element)
    {
        ListPosition position = CEDOCObList::AddHead(element);
        ResetCursor();
        return position;
    }
    using CEDOCObList::AddHead;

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

