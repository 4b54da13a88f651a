/*
 * Gives Huffman lines their codes from prefix lengths alone and supplies the standard tables built
 * the same way. Custom tables read from a stream and the constant rows below pass through the same
 * builder, which sorts the lines in place and numbers them. The decoder relies on that order,
 * because it walks a table once while its code grows. The standard tables are built together on
 * first use and then shared.
 */
#include "htmlengine/reader/jbig2/Jbig2Bitmap.h"

#include <algorithm>
#include <array>

void BuildHuffmanTable(Jbig2HuffmanTable& lines)
{
    // A prefix length of 0 marks a line without a code, and one above 32 would not fit the 32-bit
    // code field.
    std::erase_if(lines, [](const Jbig2HuffmanLine& line) {
        return line.prefixLength <= 0 || line.prefixLength > 32 || line.rangeLength == kHuffmanEnd;
    });
    // Stability matters: lines of equal length get consecutive codes in their original order. In
    // standard table 2 the upper line stands before the out-of-band line, so they get 111110 and
    // 111111; swapped, they would decode wrongly.
    std::stable_sort(lines.begin(), lines.end(), [](const Jbig2HuffmanLine& a, const Jbig2HuffmanLine& b) {
        return a.prefixLength < b.prefixLength;
    });
    uint32_t code = 0;
    int32_t previousLength = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            int shift = lines[i].prefixLength - previousLength;
            // Add one to the previous code, then append zeros up to the new length. Lengths 1, 2,
            // 3, 3 give 0, 10, 110, 111, so no code is the start of another.
            code = shift >= 32 ? 0 : (code + 1) << shift;
        }
        lines[i].code = code;
        previousLength = lines[i].prefixLength;
    }
}

namespace {

// Holds no code, since MakeStandardTables enters 0 and the builder works it out. Row order within
// a table is therefore part of the data.
struct StdLine {
    int32_t low;
    int32_t prefix;
    int32_t range;  // kHuffmanLower, kHuffmanOob, or a range length (32 marks the upper line)
};

// Tables B.1 to B.15 by prefix and range lengths; the codes follow canonically.
const std::vector<StdLine> kStandardLines[15] = {
    {{0, 1, 4}, {16, 2, 8}, {272, 3, 16}, {65808, 3, 32}},
    {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 3}, {11, 5, 6}, {75, 6, 32}, {0, 6, kHuffmanOob}},
    {{-256, 8, 8}, {0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 3}, {11, 5, 6}, {-257, 8, kHuffmanLower},
     {75, 7, 32}, {0, 6, kHuffmanOob}},
    {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 3}, {12, 5, 6}, {76, 5, 32}},
    {{-255, 7, 8}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 3}, {12, 5, 6}, {-256, 7, kHuffmanLower},
     {76, 6, 32}},
    {{-2048, 5, 10}, {-1024, 4, 9}, {-512, 4, 8}, {-256, 4, 7}, {-128, 5, 6}, {-64, 5, 5}, {-32, 4, 5},
     {0, 2, 7}, {128, 3, 7}, {256, 3, 8}, {512, 4, 9}, {1024, 4, 10}, {-2049, 6, kHuffmanLower},
     {2048, 6, 32}},
    {{-1024, 4, 9}, {-512, 3, 8}, {-256, 4, 7}, {-128, 5, 6}, {-64, 5, 5}, {-32, 4, 5}, {0, 4, 5},
     {32, 5, 5}, {64, 5, 6}, {128, 4, 7}, {256, 3, 8}, {512, 3, 9}, {1024, 3, 10},
     {-1025, 5, kHuffmanLower}, {2048, 5, 32}},
    {{-15, 8, 3}, {-7, 9, 1}, {-5, 8, 1}, {-3, 9, 0}, {-2, 7, 0}, {-1, 4, 0}, {0, 2, 1}, {2, 5, 0},
     {3, 6, 0}, {4, 3, 4}, {20, 6, 1}, {22, 4, 4}, {38, 4, 5}, {70, 5, 6}, {134, 5, 7}, {262, 6, 7},
     {390, 7, 8}, {646, 6, 10}, {-16, 9, kHuffmanLower}, {1670, 9, 32}, {0, 2, kHuffmanOob}},
    {{-31, 8, 4}, {-15, 9, 2}, {-11, 8, 2}, {-7, 9, 1}, {-5, 7, 1}, {-3, 4, 1}, {-1, 3, 1}, {1, 3, 1},
     {3, 5, 1}, {5, 6, 1}, {7, 3, 5}, {39, 6, 2}, {43, 4, 5}, {75, 4, 6}, {139, 5, 7}, {267, 5, 8},
     {523, 6, 8}, {779, 7, 9}, {1291, 6, 11}, {-32, 9, kHuffmanLower}, {3339, 9, 32},
     {0, 2, kHuffmanOob}},
    {{-21, 7, 4}, {-5, 8, 0}, {-4, 7, 0}, {-3, 5, 0}, {-2, 2, 2}, {2, 5, 0}, {3, 6, 0}, {4, 7, 0},
     {5, 8, 0}, {6, 2, 6}, {70, 5, 5}, {102, 6, 5}, {134, 6, 6}, {198, 6, 7}, {326, 6, 8}, {582, 6, 9},
     {1094, 6, 10}, {2118, 7, 11}, {-22, 8, kHuffmanLower}, {4166, 8, 32}, {0, 2, kHuffmanOob}},
    {{1, 1, 0}, {2, 2, 1}, {4, 4, 0}, {5, 4, 1}, {7, 5, 1}, {9, 5, 2}, {13, 6, 2}, {17, 7, 2},
     {21, 7, 3}, {29, 7, 4}, {45, 7, 5}, {77, 7, 6}, {141, 7, 32}},
    {{1, 1, 0}, {2, 2, 0}, {3, 3, 1}, {5, 5, 0}, {6, 5, 1}, {8, 6, 1}, {10, 7, 0}, {11, 7, 1},
     {13, 7, 2}, {17, 7, 3}, {25, 7, 4}, {41, 8, 5}, {73, 8, 32}},
    {{1, 1, 0}, {2, 3, 0}, {3, 4, 0}, {4, 5, 0}, {5, 4, 1}, {7, 3, 3}, {15, 6, 1}, {17, 6, 2},
     {21, 6, 3}, {29, 6, 4}, {45, 6, 5}, {77, 7, 6}, {141, 7, 32}},
    {{-2, 3, 0}, {-1, 3, 0}, {0, 1, 0}, {1, 3, 0}, {2, 3, 0}},
    {{-24, 7, 4}, {-8, 6, 2}, {-4, 5, 1}, {-2, 4, 0}, {-1, 3, 0}, {0, 1, 0}, {1, 3, 0}, {2, 4, 0},
     {3, 5, 1}, {5, 6, 2}, {9, 7, 4}, {-25, 7, kHuffmanLower}, {25, 7, 32}},
};

std::array<Jbig2HuffmanTable, 15> MakeStandardTables()
{
    std::array<Jbig2HuffmanTable, 15> tables;
    for (size_t t = 0; t < tables.size(); ++t) {
        for (const StdLine& line : kStandardLines[t])
            tables[t].push_back({line.low, line.prefix, line.range, 0});
        BuildHuffmanTable(tables[t]);
    }
    return tables;
}

} // namespace

const Jbig2HuffmanTable& StandardHuffmanTable(int number)
{
    // Initialised once, on the first call, even if threads race for it. The returned reference
    // stays valid afterwards, so callers can keep pointers to these tables.
    static const std::array<Jbig2HuffmanTable, 15> tables = MakeStandardTables();
    // Numbers start at 1 and indexes at 0. Numbers outside the range take the nearest table: 0
    // gives table 1 and 20 gives table 15.
    return tables[static_cast<size_t>(std::clamp(number, 1, 15) - 1)];
}
