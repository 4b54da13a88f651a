#pragma once
// A fresh folder per test and environment changes undone at the end of a scope, for tests of
// code that reads the user's folders and the process environment.
#include <filesystem>
#include <optional>
#include <string>

namespace tide_test {

// A new empty folder under the test framework's temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) one environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Writes `text` to `path`, making its folder; fails the test when it cannot.
void WriteTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace tide_test
