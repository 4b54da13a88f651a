#pragma once
// Inflates zlib data. A damaged or cut-off stream yields the bytes inflated before the damage,
// without an exception; output beyond the decoded-size limit throws std::runtime_error.
// With `enough` of 0 or more, inflating stops once that many bytes are out (the output may
// hold a few more). `expected` (without `enough`): the size the caller expects the whole output
// to have, which it is then made in without a copy.
#include <cstdint>
#include <vector>

std::vector<char> InflateData(const char* data, int size, int64_t enough = -1, int64_t expected = -1);
