#pragma once
// Small text helpers the tests of several writers share.
#include <cstddef>
#include <filesystem>
#include <string>

namespace tide_test {

// The whole file as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// How often `what` starts in `text`, overlapping matches included.
size_t CountOf(const std::string& text, const std::string& what);

} // namespace tide_test
