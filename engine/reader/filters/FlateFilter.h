#pragma once
// Inflates zlib data. A damaged or cut-off stream yields the bytes inflated before the damage,
// without an exception; output beyond the decoded-size limit throws std::runtime_error.
#include <vector>

std::vector<char> InflateData(const char* data, int size);
