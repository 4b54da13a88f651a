/*
 * Finds the Unicode value of a glyph name by binary search in indexes sorted by name over fixed
 * tables. Each index is built once, on first use, and then only read. The two public lookups
 * differ in the indexes they hand to a shared helper, which tries them in the order given and
 * stops at the first that knows the name.
 */
#include "platform/text/GlyphList.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace platform {

namespace {
#include "platform/text/GlyphListData.inc"
} // namespace

std::span<const GlyphListEntry> PublishedGlyphList() { return kGlyphListEntries; }
std::span<const GlyphListEntry> DingbatGlyphList() { return kZapfDingbatsListEntries; }
std::span<const GlyphListEntry> MathVariantGlyphList() { return kMathVariantsEntries; }
std::span<const GlyphListEntry> FurtherGlyphNames() { return kFurtherNamesEntries; }

namespace {

// One list's named entries by name, the first of equal names first. The published list is written
// in name order already: building the index is a walk, not hashing four thousand names at the
// start of every run.
class SortedList {
public:
    explicit SortedList(std::span<const GlyphListEntry> list)
    {
        // Separators and the end mark have a null name and must be left out, since strcmp in the
        // sort and the search cannot take null.
        for (const GlyphListEntry& entry : list)
            if (entry.name && entry.code != 0) // ".notdef" is no character
                entries_.push_back(&entry);
        const auto before = [](const GlyphListEntry* a, const GlyphListEntry* b) { return std::strcmp(a->name, b->name) < 0; };
        // The sort has to be stable: equal names stay in table order, so the first entry of the
        // table remains the first in the index.
        if (!std::is_sorted(entries_.begin(), entries_.end(), before))
            std::stable_sort(entries_.begin(), entries_.end(), before);
    }

    int Find(const char* name) const
    {
        // Lands on the first entry not below the name, so of two "Delta" entries the earlier,
        // U+0394, answers. It may also land on a different name or the end, hence both checks
        // below.
        const auto found = std::lower_bound(entries_.begin(), entries_.end(), name,
                                            [](const GlyphListEntry* entry, const char* n) { return std::strcmp(entry->name, n) < 0; });
        return found != entries_.end() && std::strcmp((*found)->name, name) == 0 ? (*found)->code : -1;
    }

private:
    // Points into the table given to the constructor, which must therefore outlive the index.
    std::vector<const GlyphListEntry*> entries_;
};

int FirstAnswer(std::initializer_list<const SortedList*> lists, const char* name)
{
    if (!name)
        return -1;
    // Codes are unsigned and zero is filtered out of the indexes, so a negative result can only
    // mean that the name was not found.
    for (const SortedList* list : lists)
        if (const int code = list->Find(name); code >= 0)
            return code;
    return -1;
}

const SortedList& Published()
{
    // Initialised on the first call, by one thread even if several arrive together.
    static const SortedList list(PublishedGlyphList());
    return list;
}

const SortedList& MathVariants()
{
    static const SortedList list(MathVariantGlyphList());
    return list;
}

const SortedList& Further()
{
    static const SortedList list(FurtherGlyphNames());
    return list;
}

} // namespace

int GlyphListUnicode(const char* name)
{
    // Local to this function, so a program that asks only for text names does not build the
    // dingbat index.
    static const SortedList dingbats(DingbatGlyphList());
    return FirstAnswer({&dingbats, &Published(), &MathVariants(), &Further()}, name);
}

int TextGlyphListUnicode(const char* name)
{
    return FirstAnswer({&Published(), &MathVariants(), &Further()}, name);
}

} // namespace platform
