/*
 * Holds the table of content operators and the lifetime of the records made from them. A table row
 * links a word, its code and the number slots it fills; lookups in both directions scan it, and
 * the printer uses the same row to decide which numbers to show. A record or list owns whatever
 * hangs behind its `next`, so deleting the head frees the chain in a loop instead of recursing.
 */
#include "htmlengine/reader/content/DisplayRecord.h"

#include "htmlengine/reader/objects/PdfObjectWriter.h"

#include <cstdio>

namespace glean {

namespace {

struct OperatorEntry {
    const char* word;
    int32_t code;
    int8_t numbers; // number slots the operator fills; -1: as many as its operands gave
};

// In code order; the last four words make the same record as EX.
constexpr OperatorEntry kOperators[] = {
    {"w", 101, 1},    {"J", 102, 1},    {"j", 103, 1},    {"M", 104, 1},    {"d", 105, 0},    {"ri", 106, 0},
    {"i", 107, 0},    {"gs", 108, 0},   {"q", 201, 0},    {"Q", 202, 0},    {"cm", 203, 6},   {"m", 301, 2},
    {"l", 302, 2},    {"c", 303, 6},    {"v", 304, 4},    {"y", 305, 4},    {"h", 306, 0},    {"re", 307, 4},
    {"S", 401, 0},    {"s", 402, 0},    {"f", 403, 0},    {"F", 404, 0},    {"f*", 405, 0},   {"B", 406, 0},
    {"B*", 407, 0},   {"b", 408, 0},    {"b*", 409, 0},   {"n", 410, 0},    {"W", 501, 0},    {"W*", 502, 0},
    {"BT", 601, 0},   {"ET", 602, 0},   {"Tc", 701, 1},   {"Tw", 702, 1},   {"Tz", 703, 1},   {"TL", 704, 1},
    {"Tf", 705, 2},   {"Tr", 706, 1},   {"Ts", 707, 1},   {"Td", 801, 2},   {"TD", 802, 2},   {"Tm", 803, 6},
    {"T*", 804, 0},   {"Tj", 901, 0},   {"'", 902, 0},    {"\"", 903, 2},   {"TJ", 904, 0},   {"d0", 1001, 2},
    {"d1", 1002, 6},  {"CS", 1101, 0},  {"cs", 1102, 0},  {"SC", 1103, -1}, {"SCN", 1104, -1}, {"sc", 1105, -1},
    {"scn", 1106, -1}, {"G", 1107, 1},  {"g", 1108, 1},   {"RG", 1109, 3},  {"rg", 1110, 3},  {"K", 1111, 4},
    {"k", 1112, 4},   {"sh", 1201, 0},  {"BI", 1301, 0},  {"Do", 1401, 0},  {"MP", 1501, 0},  {"DP", 1502, 0},
    {"BMC", 1503, 0}, {"BDC", 1504, 0}, {"EMC", 1505, 0}, {"BX", 1601, 0},  {"EX", 1602, 0},  {"MC", 1602, 0},
    {"BML", 1602, 0}, {"BMD", 1602, 0}, {"MCD", 1602, 0},
};

// First match wins, so 1602, shared by five words, resolves to EX because that row stands before
// the others; reordering them would change the printed name. The pointer refers to the static
// table and stays valid.
const OperatorEntry* EntryOf(int32_t code)
{
    for (const OperatorEntry& e : kOperators)
        if (e.code == code) return &e;
    return nullptr;
}

void AppendNumber(std::string& out, double v)
{
    char text[40];
    std::snprintf(text, sizeof text, " %.6g", v);
    out += text;
}

} // namespace

void CDisplayRecord::Init()
{
    number.fill(-1.0);
    counted.fill(0);
    for (auto& b : buffer) b.reset();
    count.fill(0);
    object.reset();
    image.reset();
    next = nullptr;
}

void CDisplayRecord::Free()
{
    for (auto& b : buffer) b.reset();
    object.reset();
    // An image may own a form's records, which are freed through this same function; call depth
    // therefore follows how deeply forms nest, not how many records they hold.
    image.reset();
    CDisplayRecord* chain = next;
    next = nullptr;
    while (chain) {
        CDisplayRecord* following = chain->next;
        chain->next = nullptr; // detached, so its own Free stops at once
        delete chain;
        chain = following;
    }
}

void CDisplayRecord::SetName(int slot, const std::string& text)
{
    buffer[slot] = text;
    // `counted` tells the two operand kinds apart when printing: 0 gives /Name, and `count` stays
    // 0 whatever the name's length.
    counted[slot] = 0;
    count[slot] = 0;
}

void CDisplayRecord::SetString(int slot, const char* bytes, int32_t length)
{
    // A zero or negative length still fills the slot, with an empty string, so it prints as <> and
    // is not mistaken for an absent operand.
    buffer[slot] = std::string(bytes, length > 0 ? static_cast<std::size_t>(length) : 0);
    counted[slot] = 1;
    count[slot] = length > 0 ? length : 0;
}

// Defined here because ImageRecord.h just forward-declares the record; deleting through an
// incomplete type would not run its destructor.
void CDisplayChainDeleter::operator()(CDisplayRecord* first) const
{
    delete first; // its destructor frees the chain behind it
}

CDisplayList::~CDisplayList()
{
    delete TakeRecords();
    CDisplayList* chain = next;
    next = nullptr;
    while (chain) {
        CDisplayList* following = chain->next;
        chain->next = nullptr;
        delete chain;
        chain = following;
    }
}

// Takes ownership of one record whose `next` is null. A record that brought a chain would leave
// `last` on its head, and the following append would cut off and leak the rest.
void CDisplayList::Append(CDisplayRecord* record)
{
    if (!first)
        first = last = record;
    else
        last = last->next = record;
}

CDisplayRecord* CDisplayList::TakeRecords()
{
    CDisplayRecord* records = first;
    first = last = nullptr;
    return records;
}

int32_t OperatorCode(const std::string& word)
{
    for (const OperatorEntry& e : kOperators)
        if (word == e.word) return e.code;
    return 0;
}

const char* OperatorName(int32_t code)
{
    const OperatorEntry* e = EntryOf(code);
    return e ? e->word : nullptr;
}

std::string FormatDisplayRecord(const CDisplayRecord& record)
{
    const OperatorEntry* op = EntryOf(record.code);
    std::string out = std::to_string(record.code) + " " + (op ? op->word : "?");
    int numbers = op ? op->numbers : 0;
    // For scn with 0.2 0.4 0.6, slots 5 to 3 hold -1.0 and slot 2 gives numbers = 3. With no
    // number stored it stays -1 and the printing loop does not run.
    if (numbers < 0) // a variable count: up to the last slot that holds a number
        for (int i = 5; i >= 0 && numbers < 0; --i)
            if (record.number[i] != -1.0) numbers = i + 1;
    // Tf and " leave slots before their numbers empty; print them as they are.
    for (int i = 0; i < numbers; ++i) AppendNumber(out, record.number[i]);
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 6; ++i) {
        if (!record.buffer[i]) continue;
        out += " " + std::to_string(i) + ":";
        if (record.counted[i]) {
            out += "<";
            // Unsigned, so that bytes from 0x80 up index kHex with 0 to 15: 0xE9 prints as E9,
            // where a negative char would index before the table.
            for (unsigned char c : *record.buffer[i]) {
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            out += ">";
        } else {
            out += "/" + *record.buffer[i];
        }
    }
    if (record.object) {
        std::string array;
        WritePdfObject(*record.object, array);
        out += " " + array;
    }
    if (const CImageRecord* image = record.image.get()) {
        char text[160];
        std::snprintf(text, sizeof text, " image %dx%d bpc %d mask %d decode %d bytes %d", image->width,
                      image->height, image->bitsPerComponent, image->imageMask, image->decodeInverted,
                      image->sampleBytes);
        out += text;
    }
    return out;
}

} // namespace glean
