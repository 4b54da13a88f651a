#pragma once
// CEDOCNode: a node of the neighbour graph (an id and six neighbour lists, 0 to 5, that
// never own their elements). CEDOCConstruct: the base of every page and layout object, a
// node plus its normalised box in PDF user space, the link state, the layout analyser's
// scratch `mark`, a role and a linked object (not owned). Consumers dispatch on GetType.
// Neighbour indexes must lie in 0..5; others are ignored. Throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCRect.h"

#include <cstddef>
#include <memory>
#include <ostream>

class CEDOCNode : public CEDOCObject {
public:
    static constexpr int kNeighbourLists = 6;

    CEDOCNode() = default;
    explicit CEDOCNode(int id) : id(id) {}
    CEDOCNode(const CEDOCNode& other);
    CEDOCNode& operator=(const CEDOCNode& other);
    // Inline: letters and phrases are freed by the thousand, and most have no lists to free.
    ~CEDOCNode() override = default;

    // Inline: the pairing passes link their neighbours one by one, by the hundred thousand.
    void AddNeighbour(int index, CEDOCObject* object)
    {
        if (index >= 0 && index < kNeighbourLists)
            Lists().lists[index].AddTail(object);
    }
    void AddNeighbours(int index, const CEDOCObList& list);
    // Appends [first, last) in order, as AddNeighbour one by one would, for callers that add
    // a whole border at a time.
    template <class It>
    void AddNeighbours(int index, It first, It last)
    {
        if (first == last || index < 0 || index >= kNeighbourLists)
            return;
        CEDOCObList& list = Lists().lists[index];
        for (; first != last; ++first)
            list.AddTail(*first);
    }
    void GetNeighbours(int index, CEDOCObList& out) const;
    bool HasNeighbours(int index) const
    {
        return neighbours_ && index >= 0 && index < kNeighbourLists && neighbours_->lists[index].GetCount() > 0;
    }
    // The list itself, for reading without a copy; null for an index out of range.
    const CEDOCObList* NeighbourList(int index) const
    {
        if (index < 0 || index >= kNeighbourLists)
            return nullptr;
        return neighbours_ ? &neighbours_->lists[index] : &NoNeighbours();
    }
    // A list is only ever emptied here, which leaves it as it was made: an empty one already is.
    // Inline: most lists a pass clears are empty.
    void ClearNeighbours(int index)
    {
        if (HasNeighbours(index))
            neighbours_->Clear(index);
    }
    // Moves `from`'s six lists here, replacing these; `from` is left with none.
    void TakeNeighbours(CEDOCNode& from);

protected:
    // Whether any list was ever made: one without has nothing for its destructor to free.
    bool HasNeighbourLists() const { return neighbours_ != nullptr; }

private:
    // Most objects of a page (letters, path parts) never get a neighbour: the six lists are
    // made with the first one, so that the others carry one pointer instead.
    // Layout passes give tens of thousands of objects their lists: they come from a pool.
    // Each list is lent a node of its own, so that its first element takes no block.
    struct Neighbours {
        Neighbours()
            : lists{CEDOCObList(&firstNodes[0]), CEDOCObList(&firstNodes[1]), CEDOCObList(&firstNodes[2]),
                    CEDOCObList(&firstNodes[3]), CEDOCObList(&firstNodes[4]), CEDOCObList(&firstNodes[5])}
        {
        }
        // The lists sit in a union so that they are destroyed here by name, last first as an
        // array member's are: g++ destroys those through the virtual destructor, a call each.
        ~Neighbours()
        {
            for (int i = kNeighbourLists - 1; i >= 0; --i)
                lists[i].CEDOCObList::~CEDOCObList();
        }
        Neighbours(const Neighbours&) = delete;
        Neighbours& operator=(const Neighbours&) = delete;
        void Clear(int index)
        {
            lists[index].RemoveAll();
            lists[index].LendNode(&firstNodes[index]);
        }
        union {
            CEDOCObList lists[kNeighbourLists];
        };
        CEDOCObList::Node firstNodes[kNeighbourLists];
        static void* operator new(std::size_t size);
        static void operator delete(void* memory, std::size_t size) noexcept;
    };
    static const CEDOCObList& NoNeighbours();
    Neighbours& Lists() { return neighbours_ ? *neighbours_ : MakeLists(); }
    Neighbours& MakeLists();
    void CopyNeighbours(const CEDOCNode& other);

    std::unique_ptr<Neighbours> neighbours_;

public:
    // After the pointer, so that the box of a derived class fills the room it leaves.
    int id = -1;
};

class CEDOCConstruct : public CEDOCNode, public CEDOCRect {
public:
    CEDOCConstruct() = default;
    CEDOCConstruct(const CEDOCRect& rect, int id) : CEDOCNode(id), CEDOCRect(rect) {}
    // A copy is a plain construct (type 0) whatever it was copied from; assignment keeps the
    // target's own type.
    CEDOCConstruct(const CEDOCConstruct& other) : CEDOCConstruct(0, other) {}
    CEDOCConstruct& operator=(const CEDOCConstruct& other);
    ~CEDOCConstruct() override = default;

    // A field, not a virtual call: the layout passes ask it of every object they walk.
    int GetType() const { return type_; }
    virtual void Dump(std::ostream& out) const;

    // Plain constructs (white space, separators, the analysis's scratch boxes) are made by the
    // ten thousand on a page: they come from a pool. A derived class of another size takes the
    // ordinary heap unless it has a pool of its own.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    // 0 normal, 1 hidden, 2 invisible text, 10 covered by a link, 11 holds further links;
    // page extraction keeps link state here, so layout passes tag through `mark` instead.
    // Ahead of the pointer, in the room the box leaves: a letter fits a smaller pool block.
    int state = 0;
    CEDOCConstruct* linkedObject = nullptr;
    int mark = 0;
    int role = 0;

protected:
    // For the classes with a type code of their own: each of their constructors passes it.
    explicit CEDOCConstruct(int type) : type_(type) {}
    CEDOCConstruct(int type, const CEDOCRect& rect, int id) : CEDOCNode(id), CEDOCRect(rect), type_(type) {}
    CEDOCConstruct(int type, const CEDOCConstruct& other)
        : CEDOCNode(other), CEDOCRect(other), state(other.state), linkedObject(other.linkedObject), mark(other.mark),
          role(other.role), type_(type)
    {
    }

private:
    // Set by the constructors only: assignment keeps each object's own.
    int type_ = 0;
};
