/*
 * Stores keys in a flat list that lookups scan from the front.
 */
#include "engine/page/model/PrefixFontMap.h"

namespace {

bool OneIsPrefixOfOther(const std::string& a, const std::string& b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    return a.compare(0, n, b, 0, n) == 0;
}

} // namespace

bool PrefixFontMap::Insert(const std::string& key, const std::string& face)
{
    // Find matches in both directions, so once "Foo-Bold" is stored "Foo" is refused, and no
    // stored key is a prefix of another.
    if (key.empty() || Find(key))
        return false;
    entries_.emplace_back(key, face);
    return true;
}

const std::string* PrefixFontMap::Find(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    for (const auto& [key, face] : entries_)
        if (OneIsPrefixOfOther(key, name))
            return &face;
    return nullptr;
}
