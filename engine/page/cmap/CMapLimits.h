#pragma once
// Bounds that keep a hostile CMap (an embedded stream, or a file in the resource folder) from
// exhausting memory or time. Real CMaps stay far below them: one range of a two-byte CMap spans
// at most 65,536 codes, and the largest predefined CMaps map about that many codes in all.

// Codes one bfrange, cidrange or UCS2 range may visit; the rest of the range is dropped.
inline constexpr int kMaxCodesPerCMapRange = 65536;
// Codes one CMap (one file read, one embedded stream) may visit in all; ranges past it are
// ignored.
inline constexpr int kMaxCodesPerCMap = 1 << 20;
// Trie entries and string units an embedded CMap may allocate.
inline constexpr int kMaxCodeTrieCells = 1 << 21;
// Last-byte tables one predefined CMap may create (each holds 256 CIDs).
inline constexpr int kMaxPredefinedTables = 4096;
