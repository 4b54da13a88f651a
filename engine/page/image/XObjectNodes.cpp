#include "engine/page/image/XObjectNodes.h"

#include "engine/page/resources/OrelXObject.h"

#include <vector>

XObjectNodeList::~XObjectNodeList()
{
    FreeXObjectNodes(*this);
}

XObjectNode* XObjectNodeList::Push(OrelXObject* xobject)
{
    auto* node = new XObjectNode;
    node->xobject = xobject;
    node->next = head_;
    head_ = node;
    ++count_;
    // The same XObject pushed twice: the newest node is the one found, as a walk from the head
    // would find it.
    index_[xobject] = node;
    return node;
}

XObjectNode* XObjectNodeList::Find(const OrelXObject* xobject) const
{
    auto found = index_.find(xobject);
    return found == index_.end() ? nullptr : found->second;
}

void CollectXObjects(const OrelResources& pageResources, XObjectNodeList& list)
{
    for (const auto& entry : pageResources.GetXObjects())
        if (entry.second)
            CollectXObjectTree(entry.second.get(), list);
}

void CollectXObjectTree(OrelXObject* xobject, XObjectNodeList& list)
{
    // Loading bounds the depth of the form tree; an explicit stack keeps the walk off the
    // call stack all the same. Children are stacked in reverse so the walk is depth first in
    // resource order.
    std::vector<OrelXObject*> pending{xobject};
    while (!pending.empty()) {
        OrelXObject* current = pending.back();
        pending.pop_back();
        // A form shared along several paths is one object with one node.
        if (!current || list.Find(current))
            continue;
        list.Push(current);
        const auto& children = current->GetXObjects();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(it->second.get());
    }
}

void FreeXObjectNodes(XObjectNodeList& list)
{
    XObjectNode* node = list.head_;
    while (node) {
        XObjectNode* next = node->next;
        delete node;
        node = next;
    }
    list.head_ = nullptr;
    list.count_ = 0;
    list.index_.clear();
}
