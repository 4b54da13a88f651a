#include "engine/page/model/CEDOCConstruct.h"

CEDOCNode::CEDOCNode(const CEDOCNode& other) : CEDOCObject(other), id(other.id)
{
    if (!other.neighbours_)
        return;
    for (int i = 0; i < kNeighbourLists; ++i)
        ListToFill(i).AddTailList(other.neighbours_->lists[i]);
}

CEDOCNode& CEDOCNode::operator=(const CEDOCNode& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    if (!other.neighbours_) {
        neighbours_.reset();
        return *this;
    }
    for (int i = 0; i < kNeighbourLists; ++i) {
        CEDOCObList& list = ListToFill(i);
        list.RemoveAll();
        list.AddTailList(other.neighbours_->lists[i]);
    }
    return *this;
}

// The six lists empty themselves as they are destroyed.
CEDOCNode::~CEDOCNode() = default;

const CEDOCObList& CEDOCNode::NoNeighbours()
{
    static const CEDOCObList none;
    return none;
}

CEDOCObList& CEDOCNode::ListToFill(int index)
{
    if (!neighbours_)
        neighbours_ = std::make_unique<Neighbours>();
    return neighbours_->lists[index];
}

void CEDOCNode::AddNeighbour(int index, CEDOCObject* object)
{
    if (index >= 0 && index < kNeighbourLists)
        ListToFill(index).AddTail(object);
}

void CEDOCNode::AddNeighbours(int index, const CEDOCObList& list)
{
    if (index >= 0 && index < kNeighbourLists)
        ListToFill(index).AddTailList(list);
}

void CEDOCNode::GetNeighbours(int index, CEDOCObList& out) const
{
    out.RemoveAll();
    if (index >= 0 && index < kNeighbourLists && neighbours_)
        out.AddTailList(neighbours_->lists[index]);
}

void CEDOCNode::ClearNeighbours(int index)
{
    if (index >= 0 && index < kNeighbourLists && neighbours_)
        neighbours_->lists[index].RemoveAll();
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
