/*
 * Builds, copies and dumps links, and manages the child links of CEDOCHyperlink2. The child list
 * is made by the first AddChild, and copying a link calls AddChild for each child, so a whole tree
 * is cloned by recursion.
 */
#include "engine/page/model/CEDOCHyperlink.h"

CEDOCHyperlink::CEDOCHyperlink(int kind, const char16_t* target, int page, const CEDOCRect& rect, int id)
    : CEDOCConstruct(kType, rect, id), kind(kind), target(target), page(page)
{
}

void CEDOCHyperlink::Dump(std::ostream& out) const
{
    out << "hyperlink " << id << " kind " << kind << ' ' << target.GetNarrow() << " page " << page << '\n';
}

CEDOCHyperlink2::CEDOCHyperlink2(const CEDOCHyperlink2& other) : CEDOCHyperlink(other)
{
    if (!other.children)
        return;
    try {
        ListPosition pos = other.children->GetHeadPosition();
        while (pos) {
            auto* child = static_cast<CEDOCHyperlink2*>(other.children->GetNext(pos));
            if (child)
                AddChild(*child);
        }
    } catch (...) {
        // The destructor does not run for a half-built object, so the children copied so far are
        // freed here.
        ReleaseChildren();
        throw;
    }
}

CEDOCHyperlink2::~CEDOCHyperlink2()
{
    ReleaseChildren();
}

void CEDOCHyperlink2::ReleaseChildren()
{
    if (!children)
        return;
    while (!children->IsEmpty())
        delete children->RemoveHead();
    delete children;
    // Reset so that a further call finds nothing to delete.
    children = nullptr;
}

void CEDOCHyperlink2::AddChild(const CEDOCHyperlink& object)
{
    if (!children)
        children = new CEDOCObList(10);
    // The real class decides the copy: a CEDOCHyperlink2 brings its own children along, a plain
    // link has only its base part assigned.
    auto* two = dynamic_cast<const CEDOCHyperlink2*>(&object);
    CEDOCHyperlink2* copy;
    if (two) {
        copy = new CEDOCHyperlink2(*two);
    } else {
        copy = new CEDOCHyperlink2();
        static_cast<CEDOCHyperlink&>(*copy) = object;
    }
    children->AddTail(copy);
}
