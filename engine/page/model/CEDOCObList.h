#pragma once
// CEDOCObject is the root of every document-model class: deleting any model object through
// a CEDOCObject pointer runs the right destructor. CEDOCObList is the pointer list every
// model object is kept in. A list owns its nodes, never its elements: removing, emptying or
// destroying the list leaves the elements alive; owners delete them explicitly. Nothing here
// throws except on allocation failure. Head/tail accessors and removals require a non-empty
// list, and positions must belong to the same list.
#include <cstdint>

class CEDOCObject {
public:
    CEDOCObject() = default;
    CEDOCObject(const CEDOCObject&) {}
    CEDOCObject& operator=(const CEDOCObject&) { return *this; }
    virtual ~CEDOCObject() = default;

    // The base part carries no data, so there is nothing to copy.
    void Assign(const CEDOCObject&) {}
};

class CEDOCObList : public CEDOCObject {
public:
    struct Node {
        Node* next;
        Node* prev;
        CEDOCObject* element;
    };
    using ListPosition = Node*;

    // A block holds at most kMaxNodesPerBlock nodes; a larger request takes blocks of that many.
    static constexpr int kMaxNodesPerBlock = 255;

    explicit CEDOCObList(int nodesPerBlock = 10)
        : nodesPerBlock_(static_cast<uint8_t>(nodesPerBlock <= 0 ? 10
                                              : nodesPerBlock < kMaxNodesPerBlock ? nodesPerBlock : kMaxNodesPerBlock))
    {
    }
    // A list that starts lent `node`, as LendNode makes it, in one go.
    explicit CEDOCObList(Node* lent) : nodesPerBlock_(10), lent_(true), freeNodes_(lent) { lent->next = nullptr; }
    CEDOCObList(const CEDOCObList&) = delete;
    CEDOCObList& operator=(const CEDOCObList&) = delete;
    ~CEDOCObList() override
    {
        if (blocks_)
            FreeBlocks();
    }

    int GetCount() const { return count_; }
    int IsEmpty() const { return count_ == 0 ? 1 : 0; }

    ListPosition GetHeadPosition() const { return head_; }
    ListPosition GetTailPosition() const { return tail_; }

    CEDOCObject*& GetHead() { return head_->element; }
    CEDOCObject* GetHead() const { return head_->element; }
    CEDOCObject*& GetTail() { return tail_->element; }
    CEDOCObject* GetTail() const { return tail_->element; }

    CEDOCObject*& GetNext(ListPosition& position) const
    {
        Node* node = position;
        position = node->next;
        return node->element;
    }
    CEDOCObject* GetNextValue(ListPosition& position) const { return GetNext(position); }
    CEDOCObject*& GetPrev(ListPosition& position) const
    {
        Node* node = position;
        position = node->prev;
        return node->element;
    }
    CEDOCObject*& GetAt(ListPosition position) const { return position->element; }
    CEDOCObject* GetAtValue(ListPosition position) const { return position->element; }

    ListPosition FindIndex(int index) const;
    ListPosition Find(const CEDOCObject* element, ListPosition start = nullptr) const;

    ListPosition AddHead(CEDOCObject* element);
    // Every letter and phrase made is appended: kept where callers can inline it.
    ListPosition AddTail(CEDOCObject* element)
    {
        Node* node = NewNode(tail_, nullptr, element);
        if (tail_)
            tail_->next = node;
        else
            head_ = node;
        tail_ = node;
        return node;
    }
    // Says that `count` elements are about to be added: when that is more than a lent node and
    // the first piece of a block hold, an empty list takes its first block whole, in one
    // allocation.
    void ExpectElements(int count);
    // Hands out `node`, kept alive by the list's owner, before any block: a list that most
    // often holds one element then takes none. Only for an empty list; emptying drops it.
    void LendNode(Node* node)
    {
        node->next = freeNodes_;
        freeNodes_ = node;
        lent_ = true;
    }
    ListPosition AddHeadList(const CEDOCObList& other);
    ListPosition AddTailList(const CEDOCObList& other);
    // Moves `other`'s elements to the end of this list, in order, and leaves `other` empty.
    // Its nodes come along with their blocks unless it holds a lent node, so that emptying a
    // long list into another costs no copy.
    void TakeTailList(CEDOCObList& other);
    ListPosition InsertBefore(ListPosition position, CEDOCObject* element);
    ListPosition InsertAfter(ListPosition position, CEDOCObject* element);

    CEDOCObject* RemoveHead();
    CEDOCObject* RemoveTail();
    void RemoveAt(ListPosition position);
    void RemoveAll()
    {
        // Every model object carries several lists that never hold anything.
        head_ = tail_ = nullptr;
        count_ = 0;
        carved_ = 0;
        freeNodes_ = nullptr;
        lent_ = false;
        if (blocks_)
            FreeBlocks();
    }

    // Number of node blocks currently allocated; lets tests see that emptying frees them.
    int GetBlockCount() const;

private:
    // A block's nodes follow its header in the same allocation. A list of ten-node blocks
    // takes its first block in two pieces, of two nodes and then eight, since most lists of
    // the system hold one or two elements.
    struct Block {
        Block* next;
        int capacity;
        Node* Nodes() { return reinterpret_cast<Node*>(this + 1); }
    };

    // Freed nodes are handed out again first, then the newest block's nodes in order, as if
    // the whole block had gone onto the free chain when it came, without walking it then.
    Node* NewNode(Node* prev, Node* next, CEDOCObject* element)
    {
        Node* node = freeNodes_;
        if (node)
            freeNodes_ = node->next;
        else if (blocks_ && carved_ < blocks_->capacity)
            node = &blocks_->Nodes()[carved_++];
        else
            node = NewBlock();
        node->prev = prev;
        node->next = next;
        node->element = element;
        ++count_;
        return node;
    }
    // Chains a new block in front and hands out its first node.
    Node* NewBlock();
    void FreeNode(Node* node);
    void FreeBlocks();

    // Packed into 48 bytes: every model object and analysis record carries several lists.
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
    uint8_t carved_ = 0; // nodes of the newest block handed out so far
    uint8_t nodesPerBlock_;
    bool lent_ = false; // a node not of the list's blocks may be among its nodes
    Node* freeNodes_ = nullptr;
    Block* blocks_ = nullptr;
};

using ListPosition = CEDOCObList::ListPosition;

// Deletes every element, head first as removing them one by one would, then empties the list
// in one sweep. Only for lists that no element's destructor reads.
void DeleteElements(CEDOCObList& list);

