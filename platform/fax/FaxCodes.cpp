/*
 * Expands lists of code strings into tables indexed by the next bits of the input, so a decoder
 * finds a code's value and length in one lookup, however long the code is. Build fills the tables
 * and Tables hands out the single copy.
 */
#include "platform/fax/FaxCodes.h"

#include <span>

namespace faxcodes {

namespace {

// Every slot whose top bits are the code holds that code.
void Add(std::span<Slot> slots, int width, const char* bits, int value)
{
    int length = 0, code = 0;
    for (const char* p = bits; *p; ++p, ++length)
        code = (code << 1) | (*p == '1');
    // The code 0001 in a table 7 bits wide has 3 free bits and fills slots 8 to 15.
    const int free = width - length;
    for (int tail = 0; tail < (1 << free); ++tail)
        slots[static_cast<size_t>((code << free) | tail)] = {static_cast<int16_t>(length), static_cast<int16_t>(value)};
}

CodeTables Build()
{
    CodeTables tables;
    for (const CodeSpec& code : kModeCodes)
        Add(tables.modes, kModeBits, code.bits, code.value);
    for (const CodeSpec& code : kWhiteCodes)
        Add(tables.white, kWhiteBits, code.bits, code.value);
    for (const CodeSpec& code : kBlackCodes)
        Add(tables.black, kBlackBits, code.bits, code.value);
    for (const CodeSpec& code : kSharedCodes) {
        Add(tables.white, kWhiteBits, code.bits, code.value);
        Add(tables.black, kBlackBits, code.bits, code.value);
    }
    Add(tables.white, kWhiteBits, kEndOfLineCode, kEndOfLineValue);
    Add(tables.black, kBlackBits, kEndOfLineCode, kEndOfLineValue);
    return tables;
}

} // namespace

const CodeTables& Tables()
{
    // Built at the first call, and only once even when several threads make it together.
    static const CodeTables tables = Build();
    return tables;
}

} // namespace faxcodes
