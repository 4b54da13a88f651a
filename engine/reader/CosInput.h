#pragma once
// The bytes of one PDF input: a file mapped into memory, or a caller's block that is borrowed.
// Re-reading an object is then a pointer move, which the reader's no-cache design relies on.
#include <cstddef>
#include <cstdint>
#include <string>

class CosInput {
public:
    CosInput() = default;
    ~CosInput();
    CosInput(const CosInput&) = delete;
    CosInput& operator=(const CosInput&) = delete;

    // UTF-8 path; false when the file cannot be opened or read.
    bool OpenFile(const std::string& path);
    void Borrow(const char* data, int64_t size);

    const char* Data() const { return data_; }
    int64_t Size() const { return size_; }
    // The mapped file's whole pages within these bytes leave the resident set: read once (a
    // large picture), they would otherwise stay for the document's life. Reading them again
    // maps them again.
    void LetGo(const char* data, size_t size) const;

private:
    const char* data_ = nullptr;
    int64_t size_ = 0;
    void* mapping_ = nullptr;
    std::string copy_;  // files that cannot be mapped (pipes, empty files)
};
