#pragma once
// Single bytes by absolute position: from a block of memory the caller owns
// (CMemoryByteSource) or from a file read through one 4 MiB window (CPdfFileReader).
// Offsets are 32-bit: a file of 2 GiB or more does not open. Nothing here throws.
#include <cstdint>
#include <string>

namespace glean {

class CByteSource {
public:
    virtual ~CByteSource() = default;
    // The byte at `offset`; false, leaving `out` untouched, when there is none.
    virtual bool ReadByte(char* out, int32_t offset) = 0;
    // The block of bytes around `offset` that the source holds in memory: [start, end) of the
    // source with a pointer to its first byte; null when there is no byte at `offset`. Valid
    // until the next call on this source.
    virtual const uint8_t* Window(int32_t offset, int32_t* start, int32_t* end) = 0;

    int32_t size = 0;
    // Grows whenever the bytes behind an earlier Window() answer change.
    uint32_t windowLoads = 0;
};

class CMemoryByteSource : public CByteSource {
public:
    CMemoryByteSource(const void* block, int32_t length);
    bool ReadByte(char* out, int32_t offset) override;
    const uint8_t* Window(int32_t offset, int32_t* start, int32_t* end) override;

private:
    const uint8_t* block_;
};

class CPdfFileReader : public CByteSource {
public:
    static constexpr int32_t kWindowSize = 0x400000;

    // Opens `path` read-only; `size` stays -1 when it cannot (or when the file is 2 GiB or more).
    explicit CPdfFileReader(const std::string& path);
    ~CPdfFileReader() override;
    CPdfFileReader(const CPdfFileReader&) = delete;
    CPdfFileReader& operator=(const CPdfFileReader&) = delete;

    bool ReadByte(char* out, int32_t offset) override;
    const uint8_t* Window(int32_t offset, int32_t* start, int32_t* end) override;
    // Loads the window that starts at k * 4 MiB.
    void LoadWindow(int32_t k);

    int fileHandle = -1;

private:
    uint8_t* window_;
    int32_t windowStart_ = 0;
    int32_t windowEnd_ = 0;
    std::string path_;
};

} // namespace glean

namespace glean {

// Fast byte access for scans over a source: keeps the window it was last given.
class CByteCursor {
public:
    explicit CByteCursor(CByteSource* source) : source_(source) {}
    bool At(int32_t offset, uint8_t* out)
    {
        if (offset >= start_ && offset < end_ && loads_ == source_->windowLoads) {
            *out = data_[offset - start_];
            return true;
        }
        data_ = source_->Window(offset, &start_, &end_);
        loads_ = source_->windowLoads;
        if (!data_) {
            start_ = end_ = 0;
            return false;
        }
        *out = data_[offset - start_];
        return true;
    }
    // Whether the bytes at `offset` spell `word`.
    bool Matches(int32_t offset, const char* word)
    {
        for (int32_t i = 0; word[i]; ++i) {
            uint8_t b;
            if (!At(offset + i, &b) || b != static_cast<uint8_t>(word[i])) return false;
        }
        return true;
    }

private:
    CByteSource* source_;
    const uint8_t* data_ = nullptr;
    int32_t start_ = 0;
    int32_t end_ = 0;
    uint32_t loads_ = 0;
};

} // namespace glean
