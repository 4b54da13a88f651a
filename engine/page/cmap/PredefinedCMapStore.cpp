/*
 * Turns predefined CMap files into one trie per id and finds the CID of a code in them. Load reads
 * a file line by line: a usecmap line loads another CMap and links to it by id, and the entries of
 * a begincidrange section go to InsertRange, which gets a node from RowNode and fills that node's
 * table. Lookup walks the trie by code byte and, when the answer is 0, goes on to the linked ids.
 * The slots and both flag arrays are indexed by the same id, so an id must be range-checked before
 * it reaches them.
 */
#include "engine/page/cmap/PredefinedCMapStore.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/cmap/CMapFileReader.h"
#include "platform/lex/PdfChars.h"

#include <cstring>
#include <fstream>

const PredefinedCMapName PredefinedCMapNames[kPredefinedCMapCount] = {
    {"Identity-H", 0},       {"Identity-V", 1},       {"83pv-RKSJ-H", 2},     {"90ms-RKSJ-H", 4},
    {"90ms-RKSJ-V", 5},      {"90msp-RKSJ-H", 6},     {"90msp-RKSJ-V", 7},    {"90pv-RKSJ-H", 8},
    {"Add-RKSJ-H", 10},      {"Add-RKSJ-V", 11},      {"EUC-H", 12},          {"EUC-V", 13},
    {"Ext-RKSJ-H", 14},      {"Ext-RKSJ-V", 15},      {"Hojo-EUC-H", 16},     {"Hojo-EUC-V", 17},
    {"H", 18},               {"V", 19},               {"RKSJ-H", 20},         {"RKSJ-V", 21},
    {"UniJIS-UCS2-H", 22},   {"UniJIS-UCS2-V", 23},   {"UniJIS-UCS2-HW-H", 24}, {"UniJIS-UCS2-HW-V", 25},
    {"B5pc-H", 26},          {"B5pc-V", 27},          {"CNS-EUC-H", 28},      {"CNS-EUC-V", 29},
    {"ETen-B5-H", 30},       {"ETen-B5-V", 31},       {"ETenms-B5-H", 32},    {"ETenms-B5-V", 33},
    {"UniCNS-UCS2-H", 34},   {"UniCNS-UCS2-V", 35},   {"GB-EUC-H", 36},       {"GB-EUC-V", 37},
    {"GBpc-EUC-H", 38},      {"GBpc-EUC-V", 39},      {"GBK-EUC-H", 40},      {"GBK-EUC-V", 41},
    {"UniGB-UCS2-H", 42},    {"UniGB-UCS2-V", 43},    {"KSC-EUC-H", 44},      {"KSC-EUC-V", 45},
    {"KSCms-UHC-H", 46},     {"KSCms-UHC-V", 47},     {"KSCms-UHC-HW-H", 48}, {"KSCms-UHC-HW-V", 49},
    {"KSCpc-EUC-H", 50},     {"UniKS-UCS2-H", 52},    {"UniKS-UCS2-V", 53},   {"", kNoPredefinedCMap},
    {"", kNoPredefinedCMap}, {"", kNoPredefinedCMap},
};

int FindPredefinedCMapId(const std::string& name)
{
    for (const PredefinedCMapName& row : PredefinedCMapNames) {
        if (row.name[0] != '\0' && name == row.name)
            return row.id;
    }
    return kNoPredefinedCMap;
}

namespace {

// The reverse of FindPredefinedCMapId. Ids 3, 9 and 51 pass Load's range check but have no row;
// they give "", on which Load opens no file.
const char* NameOf(int id)
{
    for (const PredefinedCMapName& row : PredefinedCMapNames) {
        if (row.id == id)
            return row.name;
    }
    return "";
}

// The name before "usecmap": trailing blanks removed, leading blanks and slashes skipped.
std::string UsedCMapName(const char* line, const char* keyword)
{
    const char* begin = line;
    const char* end = keyword;
    // Both loops stop where the pointers meet, so a line with nothing but blanks before the
    // keyword gives an empty name. "/90ms-RKSJ-H usecmap" gives "90ms-RKSJ-H".
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '/'))
        ++begin;
    return std::string(begin, end);
}

// The first decimal number of the text, as "%d" would read it; false when there is none.
bool FirstNumber(const char* text, int& value)
{
    while (tide::lex::IsObjectWhiteSpace(static_cast<unsigned char>(*text)))
        ++text;
    // The test is on the character after an optional sign, so a lone "-" is no number, while
    // LeadingInteger still gets the text with its sign.
    const char* digits = text + ((*text == '-' || *text == '+') ? 1 : 0);
    if (*digits < '0' || *digits > '9')
        return false;
    value = LeadingInteger(text);
    return true;
}

} // namespace

PredefinedCMapStore::PredefinedCMapStore() = default;
PredefinedCMapStore::~PredefinedCMapStore() = default;

// The node stays owned by `children`. The pointer remains good when that vector grows, because the
// unique_ptrs move and the nodes do not.
PredefinedCMapStore::Node* PredefinedCMapStore::Node::Child(unsigned char b) const
{
    for (const std::unique_ptr<Node>& child : children) {
        if (child->byte == b)
            return child.get();
    }
    return nullptr;
}

bool LoadPredefinedCMap(PredefinedCMapStore& store, const std::string& folder, int id)
{
    return store.Load(folder, id);
}

// True once the file has been read up to its "EOF" line, now or earlier. A failed read leaves the
// ranges it stored in the slot, and the next attempt writes over the same nodes.
bool PredefinedCMapStore::Load(const std::string& folder, int id)
{
    if (id < 0 || id >= kPredefinedCMapCount)
        return false;
    if (loaded_[id])
        return true;
    const char* name = NameOf(id);
    if (name[0] == '\0')
        return false;
    std::ifstream in(ResourcePath(folder, name), std::ios::binary);
    if (!in)
        return false;

    // The destructor clears the flag on each way out, exceptions included. A flag left set would
    // make later usecmap lines that name this id be ignored.
    struct LoadingMark {
        unsigned char& flag;
        explicit LoadingMark(unsigned char& f) : flag(f) { flag = 1; }
        ~LoadingMark() { flag = 0; }
    } mark(loading_[id]);

    Slot& slot = slots_[id];
    // One budget for the ranges of this file together; a CMap loaded through usecmap starts with
    // its own.
    int codesLeft = PageLimitsInForce().maxCodesPerCMap;
    char line[kCMapLineSize];
    for (;;) {
        if (!ReadCMapLine(in, line))
            return false;
        if (std::strstr(line, "EOF"))
            break;
        if (const char* keyword = std::strstr(line, "usecmap")) {
            const int used = FindPredefinedCMapId(UsedCMapName(line, keyword));
            // A CMap still being read further up the chain would close a cycle.
            if (used < 0 || loading_[used])
                continue;
            // The result is not needed: a used CMap that could not be read is still linked, and a
            // lookup that finds nothing in it moves on to the next one.
            Load(folder, used);
            // Keeps an id from being listed twice, by a repeated usecmap line or by a second
            // reading after a failed one.
            bool listed = false;
            for (int u : slot.usecmap)
                listed = listed || u == used;
            if (!listed)
                slot.usecmap.push_back(used);
            continue;
        }
        if (!std::strstr(line, "begincidrange"))
            continue;
        const int count = LeadingInteger(line);
        for (int i = 0; i < count; ++i) {
            uint32_t low = 0, high = 0;
            int lowDigits = 0, highDigits = 0;
            if (!ReadHexField(in, low, lowDigits) || !ReadHexField(in, high, highDigits))
                return false;
            // Takes the rest of the entry's line, which holds the CID. It comes before the checks
            // below so that a skipped entry leaves the stream at the start of the next one.
            if (!ReadCMapLine(in, line))
                return false;
            int cid = 0;
            if (!FirstNumber(line, cid))
                continue;
            // The low end decides the code length for the whole range: <8140> has 4 digits, so 2
            // bytes.
            const int length = lowDigits / 2;
            // Codes are one to four bytes; a longer one cannot be told from its low 32 bits.
            if (length < 1 || length > 4)
                continue;
            InsertRange(slot, low, high, length, cid, codesLeft);
        }
    }
    // Set last, so that a file that breaks off early does not count as loaded.
    loaded_[id] = 1;
    return true;
}

// Splits a range into rows, the codes that share their bytes above the last, and numbers the codes
// upwards from `cid`. With low 0x8140, high 0x817E and cid 633 there is one row, 0x81, whose
// entries 0x40 to 0x7E get the 63 CIDs 633 to 695.
void PredefinedCMapStore::InsertRange(Slot& slot, uint32_t low, uint32_t high, int length, int cid,
                                      int& codesLeft)
{
    // Computed in 64 bits because a length of 4 shifts by 32, which a 32-bit value does not allow.
    const uint64_t mask = (uint64_t{1} << (8 * length)) - 1;
    low &= static_cast<uint32_t>(mask);
    high &= static_cast<uint32_t>(mask);
    const uint32_t lowRow = low >> 8, highRow = high >> 8;
    if (highRow < lowRow)
        return;
    int rangeLeft = PageLimitsInForce().maxCodesPerCMapRange;
    // Counted unsigned, so a CID near the top of the int range wraps instead of overflowing a
    // signed value.
    uint32_t next = static_cast<uint32_t>(cid);
    for (uint32_t row = lowRow;; ++row) {
        // Inner rows are filled completely. 0x8140 to 0x8210 fills 0x40 to 0xFF in row 0x81 and
        // 0x00 to 0x10 in row 0x82, with the CIDs running on from one row to the next.
        const int first = row == lowRow ? static_cast<int>(low & 0xFF) : 0;
        const int last = row == highRow ? static_cast<int>(high & 0xFF) : 0xFF;
        // A row whose high byte lies below its low byte maps nothing.
        if (first <= last) {
            const int n = last - first + 1;
            // A row is stored whole or not at all. The first one that passes either budget ends
            // the range, and the rows before it stay.
            if (n > rangeLeft || n > codesLeft)
                return;
            Node* node = RowNode(slot, row, length);
            if (!node)
                return;
            // The table is made on first use and filled with 0, the value that LookupIn takes as
            // not mapped. A later range that covers the same codes replaces their CIDs.
            if (!node->lastByte) {
                node->lastByte = std::make_unique<std::array<int32_t, 256>>();
                node->lastByte->fill(0);
                ++slot.tables;
            }
            for (int b = first; b <= last; ++b)
                (*node->lastByte)[b] = static_cast<int32_t>(next++);
            rangeLeft -= n;
            codesLeft -= n;
        }
        if (row == highRow)
            return;
    }
}

// The depth follows the code length: one byte uses the root itself, two bytes a child of the root,
// and four bytes a node three levels down, reached with shifts of 16, 8 and 0.
PredefinedCMapStore::Node* PredefinedCMapStore::RowNode(Slot& slot, uint32_t row, int length)
{
    Node* node = &slot.root;
    bool creates = false;
    // This first pass only looks. A missing node means a new table will be needed, so the limit
    // can be checked before any node is added for a row that would then be refused.
    for (int i = length - 2; i >= 0 && !creates; --i)
        creates = !(node = node->Child(static_cast<unsigned char>(row >> (8 * i))));
    if (creates && slot.tables >= PageLimitsInForce().maxPredefinedTables)
        return nullptr;
    node = &slot.root;
    for (int i = length - 2; i >= 0; --i) {
        const unsigned char b = static_cast<unsigned char>(row >> (8 * i));
        Node* child = node->Child(b);
        if (!child) {
            node->children.push_back(std::make_unique<Node>());
            child = node->children.back().get();
            child->byte = b;
        }
        node = child;
    }
    // The node can exist without a table, for instance as an inner node of longer codes, and then
    // it needs a new one too.
    if (!node->lastByte && slot.tables >= PageLimitsInForce().maxPredefinedTables)
        return nullptr;
    return node;
}

int PredefinedCMapStore::Lookup(const PredefinedCMapStore* store, int id, const unsigned char* bytes,
                                int count, int* length)
{
    if (!store || id < 0 || id >= kPredefinedCMapCount) {
        *length = 2;
        return 0;
    }
    // One bit per id; the 54 ids fit in 64 bits.
    uint64_t visited = 0;
    return store->LookupIn(id, bytes, count, length, visited);
}

int PredefinedCMapStore::LookupIn(int id, const unsigned char* bytes, int count, int* length,
                                  uint64_t& visited) const
{
    visited |= uint64_t{1} << id;
    const Slot& slot = slots_[id];
    const Node* node = &slot.root;
    int result = 0;
    *length = 0;
    // A byte that has a child leads deeper; the first byte without one is taken as the last byte
    // of the code and indexes the table. For 0x81 0x40, 0x81 is a child of the root and 0x40 picks
    // the entry, giving length 2. If the bytes run out first, no table is read and the length
    // stays 0.
    for (int taken = 0; taken < count; ++taken) {
        if (const Node* child = node->Child(bytes[taken])) {
            node = child;
            continue;
        }
        if (node->lastByte) {
            // The length is set even when the entry is 0, so the caller learns how many bytes an
            // unmapped code took.
            result = (*node->lastByte)[bytes[taken]];
            *length = taken + 1;
        }
        break;
    }
    if (result != 0)
        return result;
    for (int used : slot.usecmap) {
        // A CMap reached again by another path or through a loop is not searched twice, which also
        // bounds the recursion.
        if (visited & (uint64_t{1} << used))
            continue;
        // Kept apart so that a miss in a used CMap does not overwrite the length found in this
        // one.
        int usedLength = 0;
        const int r = LookupIn(used, bytes, count, &usedLength, visited);
        if (r != 0) {
            *length = usedLength;
            return r;
        }
    }
    return 0;
}
