#pragma once
// The PDFs of the corpus that end-to-end tests run over: the generated set and the real-world
// set fetched from Debian packages, each where the build says (absent folders give nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// Every PDF that opens without a password, sorted; files that need a password and the damaged
// file are left out. An empty corpus gives one empty name, so that a suite shows up as skipped.
std::vector<std::string> OpenableCorpusFiles();

// Path of a file of the generated corpus; empty when the corpus does not hold it, so that a
// test can skip.
std::string CorpusPdf(const std::string& name);

// A test name for a parameter that is a path: its index and file stem.
std::string CorpusCaseName(const testing::TestParamInfo<std::string>& info);

} // namespace testsupport
