#pragma once
// Font comparisons of phrases: the dominant phrase of a list (the one whose font and size
// carry most code units) and font equality that ignores the underline and strike-through
// flags the layout analyser sets on its own font copies. Nothing here throws.
#include <cstddef>
#include <memory_resource>
#include <vector>

class CEDOCFont;
class CEDOCObList;
class CEDOCPhrase;

// Null without phrases or when no phrase has text.
CEDOCPhrase* FindDominantPhrase(const CEDOCObList& objects);

// FindDominantPhrase over lists met one after another, as if they were one list: the
// phrases of a segment's lines are counted where they stand, not copied into a list first.
class DominantPhraseTally {
public:
    DominantPhraseTally() = default;
    DominantPhraseTally(const DominantPhraseTally&) = delete;
    DominantPhraseTally& operator=(const DominantPhraseTally&) = delete;

    // Objects that are not phrases are passed over.
    void Add(const CEDOCObList& objects);
    CEDOCPhrase* Best() const;

private:
    friend CEDOCPhrase* FindDominantPhrase(const CEDOCObList& objects);
    // One total per font and size, in the order each first appears.
    struct Total {
        CEDOCPhrase* first;
        int count;
    };
    // A phrase's total depends only on its font object and size, and totals are only ever
    // added at the end: the total found for a pair stays the first that matches it.
    struct Known {
        const CEDOCFont* font;
        float size;
        std::size_t total;
    };
    // Asked of every line, which mostly holds a few fonts: the lists stay on the stack then.
    std::byte room_[64 * sizeof(Known)];
    std::pmr::monotonic_buffer_resource arena_{room_, sizeof(room_)};
    std::pmr::vector<Total> totals_{&arena_};
    std::pmr::vector<Known> known_{&arena_};
    std::size_t last_ = 0; // the pair of the phrase before
};

bool FontsEqualIgnoringFlags(const CEDOCFont& a, const CEDOCFont& b);
