#pragma once
// XObjectNodeList: the XObjects of one page (those of its resources and, depth first, of every
// form's own resources), each with the last page image built for it. The extraction context
// owns one; the driver fills it with CollectXObjects before the page runs, and image painting
// finds an XObject's node there (an XObject missing from the list is not painted). The nodes
// are owned by the list and freed with it; the XObjects and images are borrowed. Throws only
// std::bad_alloc.
#include <unordered_map>

class CEDOCImage;
class OrelResources;
class OrelXObject;

struct XObjectNode {
    OrelXObject* xobject = nullptr;
    CEDOCImage* image = nullptr;  // the last page image built for it; owned by the page
    XObjectNode* next = nullptr;
};

class XObjectNodeList {
public:
    XObjectNodeList() = default;
    XObjectNodeList(const XObjectNodeList&) = delete;
    XObjectNodeList& operator=(const XObjectNodeList&) = delete;
    ~XObjectNodeList();

    // A new node {xobject, no image} at the head.
    XObjectNode* Push(OrelXObject* xobject);
    // The node of `xobject`, or null.
    XObjectNode* Find(const OrelXObject* xobject) const;
    XObjectNode* Head() const { return head_; }
    int Count() const { return count_; }

private:
    friend void FreeXObjectNodes(XObjectNodeList& list);

    XObjectNode* head_ = nullptr;
    int count_ = 0;
    // A page may hold tens of thousands of XObjects: look-ups by pointer stay constant time.
    std::unordered_map<const OrelXObject*, XObjectNode*> index_;
};

// For every XObject of the page's resources, CollectXObjectTree.
void CollectXObjects(const OrelResources& pageResources, XObjectNodeList& list);
// Pushes a node for `xobject`, then does the same for every XObject in its own resources.
void CollectXObjectTree(OrelXObject* xobject, XObjectNodeList& list);
// Frees every node; the list is empty afterwards.
void FreeXObjectNodes(XObjectNodeList& list);
