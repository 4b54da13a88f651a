/*
 * Implements the neighbour lists of a node and the allocation and assignment of constructs. A
 * node's six lists are made together on first need: adding and copying reach them through Lists(),
 * which falls back on MakeLists, while reading treats a missing block as six empty lists. Blocks
 * of one exact size come from a pool, others from the ordinary heap.
 */
#include "engine/page/model/CEDOCConstruct.h"

#include "engine/page/model/CEDOCLetter.h"
#include "platform/memory/ObjectPool.h"

#include <typeinfo>

void* CEDOCNode::Neighbours::operator new(std::size_t size)
{
    return size == sizeof(Neighbours) ? ObjectPool<sizeof(Neighbours)>::Allocate() : ::operator new(size);
}

// The size test must mirror operator new, so that a block goes back to where it came from.
void CEDOCNode::Neighbours::operator delete(void* memory, std::size_t size) noexcept
{
    if (size == sizeof(Neighbours))
        ObjectPool<sizeof(Neighbours)>::Release(memory);
    else
        ::operator delete(memory);
}

CEDOCNode::CEDOCNode(const CEDOCNode& other) : CEDOCObject(other), id(other.id)
{
    CopyNeighbours(other);
}

CEDOCNode& CEDOCNode::operator=(const CEDOCNode& other)
{
    // Without this test, self-assignment would clear the lists before copying from them.
    if (this == &other)
        return *this;
    id = other.id;
    // The existing block is kept and emptied, since CopyNeighbours appends rather than replaces.
    if (neighbours_)
        for (int i = 0; i < kNeighbourLists; ++i)
            neighbours_->Clear(i);
    CopyNeighbours(other);
    return *this;
}

// One shared empty list lets NeighbourList return a valid pointer for a node that has no lists.
const CEDOCObList& CEDOCNode::NoNeighbours()
{
    static const CEDOCObList empty;
    return empty;
}

CEDOCNode::Neighbours& CEDOCNode::MakeLists()
{
    // typeid matches the exact class only, so a class derived from CEDOCLetter is not counted.
    if (typeid(*this) == typeid(CEDOCLetter))
        CEDOCLetter::NoteUnusualLetter();
    neighbours_ = std::make_unique<Neighbours>();
    return *neighbours_;
}

void CEDOCNode::CopyNeighbours(const CEDOCNode& other)
{
    if (!other.neighbours_)
        return;
    // Only filled lists are copied: a source whose six lists are all empty does not make this node
    // allocate any.
    for (int i = 0; i < kNeighbourLists; ++i)
        if (!other.neighbours_->lists[i].IsEmpty())
            Lists().lists[i].AddTailList(other.neighbours_->lists[i]);
}

void CEDOCNode::TakeNeighbours(CEDOCNode& from)
{
    if (&from == this)
        return;
    // Tested before the move, which leaves from.neighbours_ null. If `from` has no lists, this
    // node loses its own as well.
    if (from.neighbours_ && typeid(*this) == typeid(CEDOCLetter))
        CEDOCLetter::NoteUnusualLetter();
    neighbours_ = std::move(from.neighbours_);
}

void CEDOCNode::AddNeighbours(int index, const CEDOCObList& list)
{
    if (index >= 0 && index < kNeighbourLists && !list.IsEmpty())
        Lists().lists[index].AddTailList(list);
}

void CEDOCNode::GetNeighbours(int index, CEDOCObList& out) const
{
    // Emptied first, so a bad index or a node without lists gives an empty result, not the
    // caller's old content.
    out.RemoveAll();
    if (neighbours_ && index >= 0 && index < kNeighbourLists)
        out.AddTailList(neighbours_->lists[index]);
}

// Both kept out of line: where one is inlined into a derived class's new expression, g++ pairs
// the plain ::operator new or delete it sees with the other and warns of a mismatch that is not
// there.
[[gnu::noinline]] void* CEDOCConstruct::operator new(std::size_t size)
{
    return size == sizeof(CEDOCConstruct) ? ObjectPool<sizeof(CEDOCConstruct)>::Allocate() : ::operator new(size);
}

// The virtual destructor makes `size` that of the object's real class, even when it is deleted
// through a base pointer.
[[gnu::noinline]] void CEDOCConstruct::operator delete(void* memory, std::size_t size) noexcept
{
    if (size == sizeof(CEDOCConstruct))
        ObjectPool<sizeof(CEDOCConstruct)>::Release(memory);
    else
        ::operator delete(memory);
}

CEDOCConstruct& CEDOCConstruct::operator=(const CEDOCConstruct& other)
{
    if (this == &other)
        return *this;
    state = other.state;
    mark = other.mark;
    role = other.role;
    linkedObject = other.linkedObject;
    CEDOCNode::operator=(other);
    CEDOCRect::operator=(other);
    return *this;
}

void CEDOCConstruct::Dump(std::ostream& out) const
{
    out << "construct " << id << " type " << GetType() << " [" << left << ' ' << top << ' ' << right << ' '
        << bottom << "] state " << state << '\n';
}
