#pragma once
// PredefinedCMapStore: the predefined CMaps (Identity-H, 90ms-RKSJ-H, UniGB-UCS2-H and the rest
// of PredefinedCMapNames) read for one page, as code-byte tries with 256-entry tables of CIDs
// for the last byte of a code. It owns its tries. LoadPredefinedCMap reads a CMap file from the
// resource folder; a missing or incomplete file is no error (the CMap is simply not loaded, and
// is read again on the next request). A `usecmap` that would close a cycle is ignored. Throws
// nothing but std::bad_alloc.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kPredefinedCMapCount = 54;
// The id of a CMap name that is not predefined.
inline constexpr int kNoPredefinedCMap = -2;

struct PredefinedCMapName {
    const char* name;
    int id;
};
// 54 rows searched in order; ids 3, 9 and 51 have no row, the last three rows are empty (-2).
// An odd id is the vertical variant of the id below it.
extern const PredefinedCMapName PredefinedCMapNames[kPredefinedCMapCount];

// The id of the first row whose name equals `name` exactly; kNoPredefinedCMap when none does.
int FindPredefinedCMapId(const std::string& name);

class PredefinedCMapStore {
public:
    PredefinedCMapStore();
    ~PredefinedCMapStore();
    PredefinedCMapStore(const PredefinedCMapStore&) = delete;
    PredefinedCMapStore& operator=(const PredefinedCMapStore&) = delete;

    // The CID of the code at the start of bytes[0..count), with the bytes it took in *length;
    // 0 when not mapped (length 0 when no table was reached). The CMaps that a CMap uses are
    // tried in order when it maps the code to 0. No store (null) or an id outside 0-53 answers
    // 0 with length 2.
    static int Lookup(const PredefinedCMapStore* store, int id, const unsigned char* bytes, int count,
                      int* length);

    bool IsLoaded(int id) const { return id >= 0 && id < kPredefinedCMapCount && loaded_[id] != 0; }

private:
    struct Node {
        unsigned char byte = 0;
        std::vector<std::unique_ptr<Node>> children;  // searched in insertion order
        std::unique_ptr<std::array<int32_t, 256>> lastByte;

        Node* Child(unsigned char b) const;
    };
    struct Slot {
        Node root;
        std::vector<int> usecmap;  // ids, in the order of the usecmap lines
        int tables = 0;
    };

    friend bool LoadPredefinedCMap(PredefinedCMapStore& store, const std::string& folder, int id);
    bool Load(const std::string& folder, int id);
    void InsertRange(Slot& slot, uint32_t low, uint32_t high, int length, int cid, int& codesLeft);
    // The node whose table holds the row (the code bytes above the last); null when a new
    // table would pass kMaxPredefinedTables.
    static Node* RowNode(Slot& slot, uint32_t row, int length);
    int LookupIn(int id, const unsigned char* bytes, int count, int* length, uint64_t& visited) const;

    std::array<Slot, kPredefinedCMapCount> slots_;
    std::array<unsigned char, kPredefinedCMapCount> loaded_{};
    std::array<unsigned char, kPredefinedCMapCount> loading_{};  // ids on the usecmap path
};

// True when the CMap `id` is loaded, now or before. `folder`: the resource folder.
bool LoadPredefinedCMap(PredefinedCMapStore& store, const std::string& folder, int id);
