#pragma once
// CodeTrie: the byte trie of one embedded CMap, mapping character codes either to CIDs or to
// UTF-16 text. It owns its nodes and the strings of multi-unit mappings. The first definition
// of a code wins. Insertion stops quietly once the trie holds kMaxCodeTrieCells entries and
// string units, and a range stops after kMaxCodesPerCMapRange codes or once kMaxCodesPerCMap
// codes have been visited in all (PageLimits). Throws nothing but std::bad_alloc.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CodeTrie {
public:
    enum EntryKind {
        kEmpty = 0,
        kChild = 1,    // value: index of the child node
        kUnit = 2,     // value: one UTF-16 code unit
        kString = 3,   // value: index of a string of two or more units
        kCID = 4,      // value: the CID
    };

    // Codes of unequal length, and an empty string, add nothing. Each code from low to high
    // (big-endian, 0xFF wrapping with a carry) gets the string, whose last unit then counts up.
    void AddStringRange(std::string_view low, std::string_view high, std::u16string string);
    // Each code from low to high gets the CID, which counts up.
    void AddCIDRange(std::string_view low, std::string_view high, int cid);

    // A code that is not mapped reads as 0xFFFF, and so does a code cut off at the end.
    std::vector<uint16_t> MapToCIDs(std::string_view bytes) const;
    // A code that is not mapped reads as 0, and so does a code cut off at the end.
    std::u16string MapToUnicode(std::string_view bytes) const;

    bool IsEmpty() const { return nodes_.empty(); }
    // Entries and string units held.
    std::size_t Size() const { return cells_; }
    // Whether the ranges added so far have visited kMaxCodesPerCMap codes; later ones add nothing.
    bool IsExhausted() const;

private:
    struct Entry {
        int32_t kind = kEmpty;
        uint32_t value = 0;
    };
    using Node = std::vector<Entry>;

    // The empty leaf entry for a code, or null (the code is unusable, already mapped, or the
    // trie is full). Valid until the next insertion.
    Entry* LeafFor(std::string_view code);
    Entry* EntryAt(std::size_t node, unsigned char byte);
    bool Spend(std::size_t cells);
    bool Visit();

    std::vector<Node> nodes_;  // node 0 is the root, made on the first insertion
    std::vector<std::u16string> strings_;
    std::size_t cells_ = 0;
    int visited_ = 0;
};
