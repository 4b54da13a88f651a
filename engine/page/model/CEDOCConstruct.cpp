#include "engine/page/model/CEDOCConstruct.h"

CEDOCNode::CEDOCNode(const CEDOCNode& other) : CEDOCObject(other), id(other.id)
{
    for (int i = 0; i < kNeighbourLists; ++i)
        neighbours_[i].AddTailList(other.neighbours_[i]);
}

CEDOCNode& CEDOCNode::operator=(const CEDOCNode& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    for (int i = 0; i < kNeighbourLists; ++i) {
        neighbours_[i].RemoveAll();
        neighbours_[i].AddTailList(other.neighbours_[i]);
    }
    return *this;
}

// The six lists empty themselves as they are destroyed.
CEDOCNode::~CEDOCNode() = default;

void CEDOCNode::AddNeighbour(int index, CEDOCObject* object)
{
    if (index >= 0 && index < kNeighbourLists)
        neighbours_[index].AddTail(object);
}

void CEDOCNode::AddNeighbours(int index, const CEDOCObList& list)
{
    if (index >= 0 && index < kNeighbourLists)
        neighbours_[index].AddTailList(list);
}

void CEDOCNode::GetNeighbours(int index, CEDOCObList& out) const
{
    out.RemoveAll();
    if (index >= 0 && index < kNeighbourLists)
        out.AddTailList(neighbours_[index]);
}

void CEDOCNode::ClearNeighbours(int index)
{
    if (index >= 0 && index < kNeighbourLists)
        neighbours_[index].RemoveAll();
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
