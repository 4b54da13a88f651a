/*
 * Prints letters and gives their memory back, singly through operator delete or a list at a time
 * through DeleteAll. Both must tell plain letters, which come from the pool, from derived ones on
 * the ordinary heap: the first by size, the second by exact type.
 */
#include "engine/page/model/CEDOCLetter.h"

#include "platform/memory/ObjectPool.h"

#include <typeinfo>

void CEDOCLetter::Dump(std::ostream& out) const
{
    out << "letter " << id << " U+" << std::hex << charCode << std::dec << " [" << left << ' ' << top << ' '
        << right << ' ' << bottom << "] size " << size << '\n';
}

void CEDOCLetter::operator delete(void* memory, std::size_t size) noexcept
{
    if (size == sizeof(CEDOCLetter))
        ObjectPool<sizeof(CEDOCLetter)>::Release(memory);
    else
        ::operator delete(memory);
}

void CEDOCLetter::DeleteAll(const CEDOCObList& letters)
{
    if (letters.IsEmpty())
        return;
    ObjectPool<sizeof(CEDOCLetter)>::Returns pool;
    // While the flag is unset, no letter is of a derived class or has neighbour lists, so skipping
    // the destructors loses nothing.
    if (!unusualLetters_.load(std::memory_order_relaxed)) {
        for (ListPosition p = letters.GetHeadPosition(); p;)
            pool.Release(letters.GetNextValue(p));
        return;
    }
    for (ListPosition p = letters.GetHeadPosition(); p;) {
        CEDOCObject* object = letters.GetNextValue(p);
        if (object && typeid(*object) == typeid(CEDOCLetter)) {
            // Without neighbour lists the destructor has nothing to do: the letter, long cold,
            // is read but not written again.
            auto* letter = static_cast<CEDOCLetter*>(object);
            if (letter->HasNeighbourLists()) {
                pool.Let();
                // The qualified call runs the destructor without virtual dispatch and leaves the
                // memory for the Release below.
                letter->CEDOCLetter::~CEDOCLetter();
                pool.Hold();
            }
            pool.Release(letter);
        } else {
            // Null or a derived letter: delete ignores the one and finds the other's destructor
            // and size virtually.
            pool.Let();
            delete object;
            pool.Hold();
        }
    }
}
