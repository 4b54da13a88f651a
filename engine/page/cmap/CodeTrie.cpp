/*
 * Stores character codes as paths of bytes through nodes_, where an entry either points to a child
 * node by index or holds the mapping of a finished code. The two range adders walk from low to
 * high, asking Visit for leave to take each code and LeafFor for a free entry; Spend accounts for
 * the memory. The two lookups walk the same nodes from the root and return to it after each code,
 * mapped or not.
 */
#include "engine/page/cmap/CodeTrie.h"
#include "engine/page/limits/PageLimits.h"


namespace {

// Big-endian increment with carry; an all-0xFF code wraps to zeros.
void Increment(std::string& code)
{
    // The last byte is the lowest: 00 FF becomes 01 00.
    for (std::size_t i = code.size(); i-- > 0;) {
        unsigned char& byte = reinterpret_cast<unsigned char&>(code[i]);
        if (++byte != 0)
            return;
    }
}

} // namespace

bool CodeTrie::Spend(std::size_t cells)
{
    // Subtracting from the limit, rather than adding to cells_, keeps a large request from
    // overflowing; it relies on cells_ not exceeding the limit.
    if (cells > static_cast<std::size_t>(PageLimitsInForce().maxCodeTrieCells) - cells_)
        return false;
    cells_ += cells;
    return true;
}

bool CodeTrie::IsExhausted() const
{
    return visited_ >= PageLimitsInForce().maxCodesPerCMap;
}

bool CodeTrie::Visit()
{
    if (visited_ >= PageLimitsInForce().maxCodesPerCMap)
        return false;
    ++visited_;
    return true;
}

CodeTrie::Entry* CodeTrie::EntryAt(std::size_t node, unsigned char byte)
{
    Node& entries = nodes_[node];
    // A node is only as long as its highest byte needs: byte 0x20 in a new node costs 33 cells,
    // and 0x10 after it costs nothing.
    if (entries.size() <= byte) {
        if (!Spend(byte + 1 - entries.size()))
            return nullptr;
        entries.resize(byte + 1u);
    }
    return &entries[byte];
}

CodeTrie::Entry* CodeTrie::LeafFor(std::string_view code)
{
    if (code.empty())
        return nullptr;
    if (nodes_.empty())
        nodes_.emplace_back();
    std::size_t node = 0;
    for (std::size_t i = 0; i + 1 < code.size(); ++i) {
        Entry* entry = EntryAt(node, static_cast<unsigned char>(code[i]));
        if (!entry)
            return nullptr;
        if (entry->kind == kEmpty) {
            entry->kind = kChild;
            entry->value = static_cast<uint32_t>(nodes_.size());
            nodes_.emplace_back();  // may move the nodes: `entry` is not used again
        } else if (entry->kind != kChild) {
            // A shorter code already ends here. Once <20> is mapped, <2041> adds nothing.
            return nullptr;
        }
        node = nodes_[node][static_cast<unsigned char>(code[i])].value;
    }
    Entry* leaf = EntryAt(node, static_cast<unsigned char>(code.back()));
    // An entry that is a child is refused too, so a code that is the beginning of a longer one
    // cannot replace the branch below it.
    return leaf && leaf->kind == kEmpty ? leaf : nullptr;
}

void CodeTrie::AddStringRange(std::string_view low, std::string_view high, std::u16string string)
{
    if (low.size() != high.size() || string.empty())
        return;
    std::string code(low);
    // A visit is counted even when the code turns out to be taken or unusable, which bounds time
    // as well as memory.
    for (int count = 0; count < PageLimitsInForce().maxCodesPerCMapRange && Visit(); ++count) {
        if (Entry* leaf = LeafFor(code)) {
            if (string.size() == 1) {
                leaf->kind = kUnit;
                leaf->value = string[0];
            } else if (Spend(string.size())) {
                leaf->kind = kString;
                leaf->value = static_cast<uint32_t>(strings_.size());
                strings_.push_back(string);
            }
        }
        // Counts up even if this code was not stored, so the later ones keep their place: for <41>
        // to <43> starting at "A", <43> gets "C" even if <42> was mapped before. Only the last
        // unit changes; there is no carry into the one before it.
        ++string.back();
        // Tested after the code is used, so a range whose ends are equal maps exactly one code.
        if (code == high)
            return;
        Increment(code);
    }
}

void CodeTrie::AddCIDRange(std::string_view low, std::string_view high, int cid)
{
    if (low.size() != high.size())
        return;
    std::string code(low);
    // Unsigned, so counting past the top wraps instead of overflowing; MapToCIDs returns the low
    // 16 bits.
    uint32_t value = static_cast<uint32_t>(cid);
    for (int count = 0; count < PageLimitsInForce().maxCodesPerCMapRange && Visit(); ++count) {
        if (Entry* leaf = LeafFor(code)) {
            leaf->kind = kCID;
            leaf->value = value;
        }
        ++value;
        if (code == high)
            return;
        Increment(code);
    }
}

std::vector<uint16_t> CodeTrie::MapToCIDs(std::string_view bytes) const
{
    std::vector<uint16_t> out;
    std::size_t node = 0;
    bool inCode = false;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Nodes differ in length, so a byte past the end of its node counts as unmapped.
        const Entry* entry = !nodes_.empty() && byte < nodes_[node].size() ? &nodes_[node][byte] : nullptr;
        if (entry && entry->kind == kChild) {
            node = entry->value;
            inCode = true;
            continue;
        }
        // A byte that leads nowhere ends the code and is not tried again from the root: with only
        // <8140> mapped, the bytes 81 20 give a single 0xFFFF.
        out.push_back(entry && entry->kind == kCID ? static_cast<uint16_t>(entry->value) : 0xFFFF);
        node = 0;
        inCode = false;
    }
    if (inCode)
        out.push_back(0xFFFF);
    return out;
}

std::u16string CodeTrie::MapToUnicode(std::string_view bytes) const
{
    // The result can be longer than the number of codes, since one code may add several units.
    // Entries holding a CID read as 0 here.
    std::u16string out;
    std::size_t node = 0;
    bool inCode = false;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const Entry* entry = !nodes_.empty() && byte < nodes_[node].size() ? &nodes_[node][byte] : nullptr;
        if (entry && entry->kind == kChild) {
            node = entry->value;
            inCode = true;
            continue;
        }
        if (entry && entry->kind == kUnit)
            out.push_back(static_cast<char16_t>(entry->value));
        else if (entry && entry->kind == kString)
            out += strings_[entry->value];
        else
            out.push_back(0);
        node = 0;
        inCode = false;
    }
    if (inCode)
        out.push_back(0);
    return out;
}
