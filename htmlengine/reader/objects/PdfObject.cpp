/*
 * Frees, copies and searches the node trees that the lexer builds, and reads numbers out of their
 * text. Freeing and copying recurse into children and entries but loop along `next`, so stack use
 * grows with nesting and not with list length. CopyFrom() releases the target first, then builds
 * new nodes that share nothing with the source.
 */
#include "htmlengine/reader/objects/PdfObject.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace glean {

void CPdfObject::Clear()
{
    delete child;
    child = nullptr;
    delete entries;
    entries = nullptr;
    CPdfObject* node = next;
    next = nullptr;
    while (node) {
        CPdfObject* after = node->next;
        // Unlinked before the delete; otherwise the destructor would follow `next` and recurse
        // once per list node.
        node->next = nullptr;
        delete node;
        node = after;
    }
    type = kPdfNothing;
    length = -1;
}

void CPdfObject::Release()
{
    // The swap gives the string's memory back, which clear() need not do.
    std::string().swap(text);
    Clear();
}

namespace {

// Copies one node with its child and entries but without its `next` chain.
CPdfObject* CopyOne(const CPdfObject& src)
{
    auto* copy = new CPdfObject;
    copy->objNum = src.objNum;
    copy->genNum = src.genNum;
    copy->type = src.type;
    copy->length = src.length;
    // Takes the smaller of the two sizes, so a length beyond the stored text never reads past it.
    // A negative length copies no text.
    if (src.length >= 0) copy->text.assign(src.text.data(), std::min<std::size_t>(src.text.size(), std::size_t(src.length)));
    if (src.child) copy->child = (new CPdfObject)->CopyFrom(src.child);
    if (src.entries) {
        copy->entries = new CPdfDictEntry;
        copy->entries->CopyFrom(*src.entries);
    }
    return copy;
}

} // namespace

// A null `src` leaves this node untouched. Otherwise `src` must lie outside this node's own tree,
// because Release() runs before anything is read from it.
CPdfObject* CPdfObject::CopyFrom(const CPdfObject* src, bool withNext)
{
    if (!src) return this;
    Release();
    objNum = src->objNum;
    genNum = src->genNum;
    type = src->type;
    length = src->length;
    if (src->length >= 0) text.assign(src->text.data(), std::min<std::size_t>(src->text.size(), std::size_t(src->length)));
    if (src->child) child = (new CPdfObject)->CopyFrom(src->child);
    if (src->entries) {
        entries = new CPdfDictEntry;
        entries->CopyFrom(*src->entries);
    }
    CPdfObject* tail = this;
    // Siblings go through CopyOne(), which ignores `next`; this loop alone follows the chain.
    for (const CPdfObject* from = withNext ? src->next : nullptr; from; from = from->next) {
        tail->next = CopyOne(*from);
        tail = tail->next;
    }
    return this;
}

// The first source entry fills this one and each later entry gets a new node, so order and
// duplicate keys survive. `src` must not belong to this chain, which is released first.
void CPdfDictEntry::CopyFrom(const CPdfDictEntry& src)
{
    Release();
    CPdfDictEntry* to = this;
    for (const CPdfDictEntry* from = &src; from; from = from->next) {
        if (from != &src) {
            to->next = new CPdfDictEntry;
            to = to->next;
        }
        if (from->key) to->key = (new CPdfObject)->CopyFrom(from->key);
        if (from->value) to->value = (new CPdfObject)->CopyFrom(from->value);
    }
}

void CPdfDictEntry::Release()
{
    delete key;
    key = nullptr;
    delete value;
    value = nullptr;
    CPdfDictEntry* entry = next;
    next = nullptr;
    while (entry) {
        CPdfDictEntry* after = entry->next;
        entry->next = nullptr;
        delete entry;
        entry = after;
    }
}

bool DictLookup(const CPdfObject* dict, CPdfObject** out, const char* key)
{
    *out = DictLookup(dict, key);
    return *out != nullptr;
}

// Looks at the entries whatever the node's type. The comparison ends at a zero byte, so a key that
// holds one matches by the part before it.
CPdfObject* DictLookup(const CPdfObject* dict, const char* key)
{
    if (!dict) return nullptr;
    for (const CPdfDictEntry* entry = dict->entries; entry; entry = entry->next)
        if (entry->key && std::strcmp(entry->key->Text(), key) == 0) return entry->value;
    return nullptr;
}

int32_t PdfAtoi(const char* text)
{
    if (!text) return 0;
    while (*text == ' ' || (*text >= 9 && *text <= 13)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Unsigned arithmetic makes the overflow wrap: "4294967295" comes back as -1. Reading stops at
    // the first character that is not a digit, so "12abc" gives 12.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + uint32_t(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

double PdfAtof(const char* text)
{
    if (!text) return 0.0;
    while (*text == ' ' || (*text >= 9 && *text <= 13)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    double value = 0.0;
    const char* end = text + std::strlen(text);
    // from_chars accepts neither leading spaces nor '+', so both were handled above. The fixed
    // format leaves an exponent unread: "1e3" gives 1.
    auto result = std::from_chars(text, end, value, std::chars_format::fixed);
    // Covers text without a number as well as values outside the range of a double.
    if (result.ec != std::errc()) value = 0.0;
    return negative ? -value : value;
}

// The node's type is not checked; text that does not begin with a number gives 0.
double ObjectNumberValue(const CPdfObject* node)
{
    if (!node) return 0.0;
    const char* text = node->Text();
    if (std::strchr(text, '.')) return PdfAtof(text);
    return static_cast<double>(PdfAtoi(text));
}

} // namespace glean
