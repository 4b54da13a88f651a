/*
 * Builds and walks a singly linked chain of tokens. `current` serves both jobs: Append keeps it on
 * the last token and Next reads from it, so Rewind must come between building and reading.
 */
#include "htmlengine/reader/graphics/CalcTokenList.h"

namespace glean {

CalcToken* CalcTokenList::Append(int32_t type, const char* text, int32_t length, int32_t depth)
{
    auto* node = new CalcToken;
    node->text.assign(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    node->length = length > 0 ? length : 0;
    node->type = type;
    node->depth = depth;
    if (!first) {
        first = current = node;
        return node;
    }
    // With depths 0, 1, 1 the second token's parent is the first, and the third copies that same
    // parent.
    if (depth == current->depth)
        node->parent = current->parent;
    else if (depth > current->depth)
        node->parent = current;
    else
        node->parent = current->parent ? current->parent->parent : nullptr;
    // The first token inside a block is the block's link to its contents.
    if (current->type == kCalcBlock && depth > current->depth) current->block = node;
    current->next = node;
    current = node;
    return node;
}

bool CalcTokenList::Next(std::string& text, int32_t* type, int32_t* depth)
{
    if (!current) return false;
    text = current->text;
    *type = current->type;
    *depth = current->depth;
    current = current->next;
    return true;
}

void CalcTokenList::Free()
{
    for (CalcToken* node = first; node;) {
        CalcToken* next = node->next;
        delete node;
        node = next;
    }
    // Clearing both pointers lets Free run again, as after Init, without deleting twice.
    first = current = nullptr;
}

} // namespace glean
