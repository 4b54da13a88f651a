#pragma once
// One PDF value as the parser read it: a type code, the token's text (numbers stay text;
// strings hold their bytes, which may include zeros, so `length` counts them), and three
// owning links: the next node of the list it belongs to, an array's first element and a
// dictionary's first entry. A node owns everything reachable through them; deleting a node
// frees a whole list or tree. Lists are walked iteratively, never by recursion along `next`.
#include <cstdint>
#include <string>

namespace glean {

enum PdfObjectType : int32_t {
    kPdfNothing = 0,
    kPdfBoolean = 1,
    kPdfNumber = 2,
    kPdfString = 3,
    kPdfName = 4,
    kPdfArray = 5,
    kPdfDictionary = 6,
    kPdfStream = 7,
    kPdfNull = 8,
    kPdfReference = 9,
    kPdfKeyword = 10,
    kPdfDictionaryEnd = 101,
    kPdfArrayEnd = 102,
};

struct CPdfDictEntry;

struct CPdfObject {
    CPdfObject() = default;
    ~CPdfObject() { Release(); }
    CPdfObject(const CPdfObject&) = delete;
    CPdfObject& operator=(const CPdfObject&) = delete;

    // Frees the child chain, the entries and every node after this one; type 0, length -1.
    // The text and the two numbers stay.
    void Clear();
    // Frees the text too, then Clear().
    void Release();
    // Deep copy of `src` with everything it owns, its `next` chain included unless
    // `withNext` is false. Answers this.
    CPdfObject* CopyFrom(const CPdfObject* src, bool withNext = true);
    static void DeleteNode(CPdfObject* node) { delete node; }

    void SetText(const char* data, std::size_t count)
    {
        text.assign(data, count);
        length = static_cast<int32_t>(count);
    }
    const char* Text() const { return text.c_str(); }

    int32_t objNum = -1;
    int32_t genNum = -1;
    int32_t type = kPdfNothing;
    int32_t length = -1; // -1: no text
    std::string text;
    CPdfObject* next = nullptr;
    CPdfObject* child = nullptr;
    CPdfDictEntry* entries = nullptr;
};

struct CPdfDictEntry {
    CPdfDictEntry() = default;
    ~CPdfDictEntry() { Release(); }
    CPdfDictEntry(const CPdfDictEntry&) = delete;
    CPdfDictEntry& operator=(const CPdfDictEntry&) = delete;

    // Deep copy of the chain that starts at `src` into this entry and new entries after it.
    void CopyFrom(const CPdfDictEntry& src);
    // Frees the key and value of this entry and every entry after it.
    void Release();

    CPdfObject* key = nullptr;
    CPdfObject* value = nullptr;
    CPdfDictEntry* next = nullptr;
};

// The first value stored under `key` (exact bytes), still owned by the dictionary; null and
// false when absent or when `dict` has no entries.
bool DictLookup(const CPdfObject* dict, CPdfObject** out, const char* key);
CPdfObject* DictLookup(const CPdfObject* dict, const char* key);

// The C library's integer reading of a token (optional sign, decimal digits), without the
// locale and with overflow wrapping modulo 2^32 instead of undefined behaviour.
int32_t PdfAtoi(const char* text);
// Decimal reading that never depends on the locale; 0 for text that is not a number.
double PdfAtof(const char* text);
// A number node's value: decimal when the text holds a '.', else the integer reading.
double ObjectNumberValue(const CPdfObject* node);

} // namespace glean
