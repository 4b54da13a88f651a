/*
 * Reads an array straight from its source text, without keeping parsed elements. Enumerating,
 * counting, fetching and writing all go through WalkElements, which measures each element in turn
 * and hands its extent to a visitor; the visitor makes an object only where one is wanted. Text
 * without an opening bracket, or ending before the closing one, throws InvalidCosObject.
 */
#include "engine/reader/CosArray.h"

#include "engine/reader/CosFactory.h"
#include "engine/reader/CosLexer.h"

#include <cstring>
#include <ostream>

namespace {

// Walks the elements by their extents; `visit` gets index, offset and length and returns false
// to stop. Returns the element count when "]" was reached, -1 when stopped.
template <class Visit>
int WalkElements(const char* text, int length, Visit visit)
{
    const void* open = std::memchr(text, '[', length);
    if (!open)
        throw CosObj::InvalidCosObject();
    int at = static_cast<int>(static_cast<const char*>(open) - text) + 1;
    for (int index = 0;; ++index) {
        at += SkipWhitespaceAndComments(text + at, length - at);
        if (at >= length)
            throw CosObj::InvalidCosObject();
        if (text[at] == ']')
            return index;
        int extent = ScanObjectExtent(text + at, length - at);
        if (extent == 0)  // "endobj" inside an array: no element can start there
            throw CosObj::InvalidCosObject();
        if (!visit(index, at, extent))
            return -1;
        at += extent;
    }
}

} // namespace

CosArray::CosArray(const CosObjSource& source) : CosObj(source, true) {}

bool CosArray::Enumerate(Callback callback, void* user, bool resolve) const
{
    int count = WalkElements(text_.get(), length_, [&](int index, int at, int extent) {
        return callback(index, MakeMeasuredCosObj(SourceAt(at, extent), resolve), user);
    });
    // A stopped walk has not seen the whole array, so count_ is left alone.
    if (count < 0)
        return false;
    count_ = count;
    return true;
}

int CosArray::GetCount() const
{
    // Zero doubles as "not counted yet", so an empty array is walked again on each call.
    if (count_ == 0)
        count_ = WalkElements(text_.get(), length_, [](int, int, int) { return true; });
    return count_;
}

CosObjOwner CosArray::Get(int index, bool resolve) const
{
    if (index < 0)
        return nullptr;
    CosObjOwner found;
    // The walk stops at the wanted element, so malformed text after it does not throw; an index
    // past the end leaves the result null.
    WalkElements(text_.get(), length_, [&](int i, int at, int extent) {
        if (i != index)
            return true;
        found = MakeMeasuredCosObj(SourceAt(at, extent), resolve);
        return false;
    });
    return found;
}

void CosArray::Write(std::ostream& out, CosModifier* modifier) const
{
    out << "[ ";
    WalkElements(text_.get(), length_, [&](int, int at, int extent) {
        CosObjOwner element = MakeMeasuredCosObj(SourceAt(at, extent), false);
        if (modifier)
            element = modifier->Modify(std::move(element));
        // A modifier can drop an element by returning null; its separating space is still written.
        if (element)
            element->Write(out, modifier);
        out << ' ';
        return true;
    });
    out << ']';
}
