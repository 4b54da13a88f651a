/*
 * Reads graphics-state dictionaries and indexes their values in kKeys order. Load stores the
 * resolved dictionary in the state before filling values, because those pointers lead to nodes
 * inside it and live only as long as it does.
 */
#include "htmlengine/reader/pages/ExtGState.h"

#include "htmlengine/reader/objects/XrefContext.h"

#include <cstring>

namespace glean {

const CPdfObject* CExtGState::Value(const char* key) const
{
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (!std::strcmp(kKeys[i], key)) return values[i];
    return nullptr;
}

CExtGState* CExtGStateCache::Load(const CPdfObject* entryValue)
{
    if (!entryValue) return nullptr;
    // Only a reference can match; a direct dictionary keeps -1 for both numbers and adds a new
    // state at each call.
    if (entryValue->type == kPdfReference)
        for (const auto& state : states_)
            if (state->objectNumber == entryValue->objNum && state->generation == entryValue->genNum)
                return state.get();
    auto state = std::make_unique<CExtGState>();
    if (entryValue->type == kPdfReference) {
        state->objectNumber = entryValue->objNum;
        state->generation = entryValue->genNum;
    }
    state->dictionary = context_.Resolve(entryValue);
    for (std::size_t i = 0; i < CExtGState::kKeys.size(); ++i)
        state->values[i] = DictLookup(state->dictionary.get(), CExtGState::kKeys[i]);
    states_.push_back(std::move(state));
    // Growth of the vector moves the unique_ptrs, not the states, so the pointer holds until
    // Clear.
    return states_.back().get();
}

} // namespace glean
