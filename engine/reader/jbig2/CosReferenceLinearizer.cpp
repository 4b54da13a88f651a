/*
 * Gathers the references an object holds and later swaps each one for its new number as the object
 * is written. Collection recurses through the containers' Enumerate callbacks, and its one lasting
 * effect is on the caller's set. Rewriting takes a single value per call and looks up its number
 * in a map that must be filled beforehand, since a number absent from it ends the writing with an
 * exception.
 */
#include "engine/reader/jbig2/CosReferenceLinearizer.h"

#include "engine/reader/CosArray.h"
#include "engine/reader/CosDict.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/CosString.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Writing nests as deep as the objects do; real images hold a few levels.
constexpr int kMaxNesting = 64;

struct CollectState {
    std::set<int>* numbers;
    int depth;
};

void Collect(const CosObj& object, std::set<int>* numbers, int depth);

bool CollectPair(CosObjOwner, CosObjOwner value, void* user)
{
    auto* state = static_cast<CollectState*>(user);
    if (value)
        Collect(*value, state->numbers, state->depth);
    return true;
}

bool CollectElement(int, CosObjOwner element, void* user)
{
    auto* state = static_cast<CollectState*>(user);
    if (element)
        Collect(*element, state->numbers, state->depth);
    return true;
}

void Collect(const CosObj& object, std::set<int>* numbers, int depth)
{
    // The outermost object is at depth 0, so 64 levels below it pass and the 65th throws before
    // recursion can exhaust the stack.
    if (depth > kMaxNesting)
        throw std::runtime_error("Invalid PDF");
    CollectState state{numbers, depth + 1};
    // A reference is recorded but not followed, so two objects that name each other cannot loop
    // here; CopyImageObjects does the following.
    if (auto* ref = dynamic_cast<const CosRef*>(&object))
        numbers->insert(ref->GetRefNumber());
    else if (auto* stream = dynamic_cast<const CosStream*>(&object))
        stream->Dict().Enumerate(CollectPair, &state, false);
    else if (auto* dict = dynamic_cast<const CosDict*>(&object))
        dict->Enumerate(CollectPair, &state, false);
    else if (auto* array = dynamic_cast<const CosArray*>(&object))
        array->Enumerate(CollectElement, &state, false);
}

// A scalar or string built from text of our own; the object copies or decodes what it keeps.
template <class T>
CosObjOwner FromText(const std::string& text)
{
    CosObjSource source;
    source.text = text.c_str();
    source.length = static_cast<int>(text.size());
    return std::make_unique<T>(source);
}

} // namespace

int ObjectNumberMap::Lookup(int oldNumber) const
{
    auto found = numbers_.find(oldNumber);
    if (found == numbers_.end())
        throw std::runtime_error("Invalid PDF");
    return found->second;
}

void CosReferenceLinearizer::CollectReferences(const CosObj& object, std::set<int>* numbers)
{
    Collect(object, numbers, 0);
}

CosObjOwner CosReferenceLinearizer::Modify(CosObjOwner object)
{
    // With old number 12 mapped to 7, the result is "7 0 R". The generation is 0 because the
    // writer frames each object as "n 0 obj".
    if (auto* ref = CosAs<CosRef>(object))
        return FromText<CosRef>(std::to_string(numbers_.Lookup(ref->GetRefNumber())) + " 0 R");
    if (decryptStrings_) {
        if (auto* string = CosAs<CosString>(object)) {
            int length = 0;
            std::unique_ptr<char[]> bytes(string->GetBytes(&length));
            // Hexadecimal needs no escaping: the byte 0x28, an opening parenthesis, becomes "28".
            static constexpr char kHex[] = "0123456789abcdef";
            std::string text = "<";
            for (int i = 0; i < length; ++i) {
                auto byte = static_cast<unsigned char>(bytes[i]);
                text += kHex[byte >> 4];
                text += kHex[byte & 15];
            }
            text += '>';
            return FromText<CosString>(text);
        }
    }
    return object;
}
