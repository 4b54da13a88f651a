#pragma once
// One display record per content operator, and the list that owns a page's records. A record
// keeps the operator's code (category x 100 + index), up to six numbers (-1.0 where none was
// stored), up to six names or counted byte strings, and for TJ a copy of the array. Records
// are appended only; a list owns its records and the lists chained behind it. Freeing walks
// the chains iteratively, so a page of millions of operators cannot exhaust the stack.
//
// The list's text page comes with the text page; it is not held here yet.
#include "htmlengine/reader/content/ImageRecord.h"
#include "htmlengine/reader/objects/PdfObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace glean {

struct CDisplayRecord {
    CDisplayRecord() { Init(); }
    ~CDisplayRecord() { Free(); }
    CDisplayRecord(const CDisplayRecord&) = delete;
    CDisplayRecord& operator=(const CDisplayRecord&) = delete;

    // Everything but `code` back to its empty state (without freeing: call on a fresh record).
    void Init();
    // Frees the operands and every record chained behind this one; the record itself stays.
    void Free();

    // A name operand, without its solidus.
    void SetName(int slot, const std::string& text);
    // A string operand: exactly `length` bytes, zeros included.
    void SetString(int slot, const char* bytes, int32_t length);

    int32_t code = 0;
    std::array<double, 6> number;
    std::array<uint8_t, 6> counted;
    std::array<std::optional<std::string>, 6> buffer;
    std::array<int32_t, 6> count;
    std::unique_ptr<CPdfObject> object; // TJ's array
    std::unique_ptr<CImageRecord> image; // the inline image of BI (code 1301)
    CDisplayRecord* next = nullptr;     // owned
};

class CDisplayList {
public:
    CDisplayList() = default;
    // Frees the records, then every list chained behind this one.
    ~CDisplayList();
    CDisplayList(const CDisplayList&) = delete;
    CDisplayList& operator=(const CDisplayList&) = delete;

    void Append(CDisplayRecord* record);
    // Hands the record chain to the caller, leaving the list empty.
    CDisplayRecord* TakeRecords();

    int32_t pageNumber = -1;
    CDisplayList* next = nullptr; // owned
    CDisplayRecord* first = nullptr;
    CDisplayRecord* last = nullptr;
};

// The code of a content operator; 0 for a word that makes no record ("Qq" and unknown words).
int32_t OperatorCode(const std::string& word);
// The operator of a code ("EX" for 1602); null for a code no operator has.
const char* OperatorName(int32_t code);

// One line: code, operator, the number slots the operator fills, then names (/Name) and
// counted strings (<hex>) by slot, then TJ's array in PDF syntax; an inline image as
// "image WxH bpc B mask M decode D bytes N".
std::string FormatDisplayRecord(const CDisplayRecord& record);

} // namespace glean
