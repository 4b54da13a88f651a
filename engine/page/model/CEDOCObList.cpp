#include "engine/page/model/CEDOCObList.h"

#include "platform/memory/ObjectPool.h"

#include <cstddef>
#include <new>

namespace {

constexpr int kPooledNodes = 10;
constexpr int kFirstPiece = 2;
constexpr int kSecondPiece = kPooledNodes - kFirstPiece;

constexpr std::size_t PieceBytes(int nodes)
{
    return 16 + 24 * static_cast<std::size_t>(nodes);
}

template <int Nodes>
void* AllocatePooledPiece()
{
    return ObjectPool<PieceBytes(Nodes)>::Allocate();
}

void* AllocatePiece(int nodes)
{
    switch (nodes) {
    case kFirstPiece:
        return AllocatePooledPiece<kFirstPiece>();
    case kSecondPiece:
        return AllocatePooledPiece<kSecondPiece>();
    case kPooledNodes:
        return AllocatePooledPiece<kPooledNodes>();
    default:
        return ::operator new(PieceBytes(nodes));
    }
}

template <int Nodes>
void ReleasePooledPiece(void* memory)
{
    ObjectPool<PieceBytes(Nodes)>::Release(memory);
}

void ReleasePiece(void* memory, int nodes)
{
    switch (nodes) {
    case kFirstPiece:
        ReleasePooledPiece<kFirstPiece>(memory);
        break;
    case kSecondPiece:
        ReleasePooledPiece<kSecondPiece>(memory);
        break;
    case kPooledNodes:
        ReleasePooledPiece<kPooledNodes>(memory);
        break;
    default:
        ::operator delete(memory);
    }
}

} // namespace

ListPosition CEDOCObList::FindIndex(int index) const
{
    if (index < 0 || index >= count_)
        return nullptr;
    Node* node = head_;
    while (index-- > 0)
        node = node->next;
    return node;
}

ListPosition CEDOCObList::Find(const CEDOCObject* element, ListPosition start) const
{
    for (Node* node = start ? start->next : head_; node; node = node->next)
        if (node->element == element)
            return node;
    return nullptr;
}

CEDOCObList::Node* CEDOCObList::NewBlock()
{
    static_assert(sizeof(Block) + sizeof(Node) * kPooledNodes == PieceBytes(kPooledNodes));
    // Blocks of the usual ten nodes, which every list of the system takes, come from pools.
    int nodes = nodesPerBlock_;
    if (nodes == kPooledNodes && !blocks_)
        nodes = kFirstPiece;
    else if (nodes == kPooledNodes && !blocks_->next && blocks_->capacity == kFirstPiece)
        nodes = kSecondPiece;
    auto* block = static_cast<Block*>(AllocatePiece(nodes));
    block->next = blocks_;
    block->capacity = nodes;
    blocks_ = block;
    carved_ = 1;
    return &block->Nodes()[0];
}

void CEDOCObList::ExpectElements(int count)
{
    if (blocks_ || nodesPerBlock_ != kPooledNodes)
        return;
    // Without blocks, a free node can only be a lent one.
    if (freeNodes_)
        --count;
    if (count <= kFirstPiece)
        return;
    auto* block = static_cast<Block*>(AllocatePiece(kPooledNodes));
    block->next = nullptr;
    block->capacity = kPooledNodes;
    blocks_ = block;
    carved_ = 0;
}

void CEDOCObList::FreeNode(Node* node)
{
    node->next = freeNodes_;
    freeNodes_ = node;
    if (--count_ == 0)
        RemoveAll();
}

ListPosition CEDOCObList::AddHead(CEDOCObject* element)
{
    Node* node = NewNode(nullptr, head_, element);
    if (head_)
        head_->prev = node;
    else
        tail_ = node;
    head_ = node;
    return node;
}

ListPosition CEDOCObList::AddHeadList(const CEDOCObList& other)
{
    // Walk a snapshot count so that adding a list to itself terminates.
    int n = other.count_;
    Node* node = other.tail_;
    for (int i = 0; i < n && node; ++i) {
        Node* prev = node->prev;
        AddHead(node->element);
        node = prev;
    }
    return n > 0 ? head_ : nullptr;
}

ListPosition CEDOCObList::AddTailList(const CEDOCObList& other)
{
    // Takes nodes as AddTail does, freed ones first and then the newest block's in order, but
    // fills a block's nodes a run at a time. The list is left whole before a block is taken,
    // so that a failed allocation leaves it so. Walks a snapshot count, which the other's
    // chain always holds, so that adding a list to itself terminates.
    int left = other.count_;
    if (left <= 0)
        return nullptr;
    Node* from = other.head_;
    Node* last = tail_;
    while (freeNodes_ && left > 0) {
        Node* node = freeNodes_;
        freeNodes_ = node->next;
        node->prev = last;
        node->next = nullptr;
        node->element = from->element;
        from = from->next;
        if (last)
            last->next = node;
        else
            head_ = node;
        last = node;
        tail_ = node;
        ++count_;
        --left;
    }
    while (left > 0) {
        if (!blocks_ || carved_ >= blocks_->capacity) {
            // What is left to add is known: a list without blocks may take its first whole.
            if (!blocks_)
                ExpectElements(left);
            if (!blocks_ || carved_ >= blocks_->capacity) {
                NewBlock();
                carved_ = 0;
            }
        }
        Node* node = blocks_->Nodes() + carved_;
        const int room = blocks_->capacity - carved_;
        const int run = room < left ? room : left;
        if (last)
            last->next = node;
        else
            head_ = node;
        for (Node* const end = node + run; node != end; ++node) {
            node->prev = last;
            node->next = node + 1;
            node->element = from->element;
            from = from->next;
            last = node;
        }
        last->next = nullptr;
        tail_ = last;
        carved_ += run;
        count_ += run;
        left -= run;
    }
    return tail_;
}

void CEDOCObList::TakeTailList(CEDOCObList& other)
{
    if (&other == this || other.count_ == 0)
        return;
    if (other.lent_) {
        AddTailList(other);
        other.RemoveAll();
        return;
    }
    if (tail_) {
        tail_->next = other.head_;
        other.head_->prev = tail_;
    } else {
        head_ = other.head_;
    }
    tail_ = other.tail_;
    count_ += other.count_;
    // The other's blocks go behind this list's newest, which keeps handing out its nodes; the
    // nodes the other had not used yet stay unused until this list frees its blocks.
    if (!blocks_) {
        blocks_ = other.blocks_;
        carved_ = other.carved_;
    } else if (other.blocks_) {
        Block* last = other.blocks_;
        while (last->next)
            last = last->next;
        last->next = blocks_->next;
        blocks_->next = other.blocks_;
    }
    if (!freeNodes_)
        freeNodes_ = other.freeNodes_;
    other.head_ = other.tail_ = nullptr;
    other.count_ = 0;
    other.carved_ = 0;
    other.freeNodes_ = nullptr;
    other.blocks_ = nullptr;
}

ListPosition CEDOCObList::InsertBefore(ListPosition position, CEDOCObject* element)
{
    if (!position)
        return AddHead(element);
    Node* node = NewNode(position->prev, position, element);
    if (position->prev)
        position->prev->next = node;
    else
        head_ = node;
    position->prev = node;
    return node;
}

ListPosition CEDOCObList::InsertAfter(ListPosition position, CEDOCObject* element)
{
    if (!position)
        return AddTail(element);
    Node* node = NewNode(position, position->next, element);
    if (position->next)
        position->next->prev = node;
    else
        tail_ = node;
    position->next = node;
    return node;
}

CEDOCObject* CEDOCObList::RemoveHead()
{
    Node* node = head_;
    CEDOCObject* element = node->element;
    head_ = node->next;
    if (head_)
        head_->prev = nullptr;
    else
        tail_ = nullptr;
    FreeNode(node);
    return element;
}

CEDOCObject* CEDOCObList::RemoveTail()
{
    Node* node = tail_;
    CEDOCObject* element = node->element;
    tail_ = node->prev;
    if (tail_)
        tail_->next = nullptr;
    else
        head_ = nullptr;
    FreeNode(node);
    return element;
}

void CEDOCObList::RemoveAt(ListPosition position)
{
    if (position == head_)
        head_ = position->next;
    else
        position->prev->next = position->next;
    if (position == tail_)
        tail_ = position->prev;
    else
        position->next->prev = position->prev;
    FreeNode(position);
}

// Kept out of line with the pools' paths inside it: the destructors of every model object
// call it for each of their lists.
[[gnu::noinline]] void CEDOCObList::FreeBlocks()
{
    while (blocks_) {
        Block* next = blocks_->next;
        ReleasePiece(blocks_, blocks_->capacity);
        blocks_ = next;
    }
}

int CEDOCObList::GetBlockCount() const
{
    // The pieces of a first block count as the one block they make up.
    int nodes = 0;
    for (Block* b = blocks_; b; b = b->next)
        nodes += b->capacity;
    return (nodes + nodesPerBlock_ - 1) / nodesPerBlock_;
}

void DeleteElements(CEDOCObList& list)
{
    for (ListPosition p = list.GetHeadPosition(); p;)
        delete list.GetNextValue(p);
    list.RemoveAll();
}
