#pragma once
// PresetByteTable: a table of 4096 bytes that all read 0xFF until one is written. Storage is
// made on the first write, so the many phrases of a page that never use it cost a pointer.
// Copies are deep. Throws only std::bad_alloc.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class PresetByteTable {
public:
    static constexpr std::size_t kSize = 4096;
    static constexpr uint8_t kPreset = 0xFF;

    PresetByteTable() = default;
    PresetByteTable(const PresetByteTable& other) { *this = other; }
    PresetByteTable& operator=(const PresetByteTable& other)
    {
        if (this != &other)
            bytes_ = other.bytes_ ? std::make_unique<Bytes>(*other.bytes_) : nullptr;
        return *this;
    }

    uint8_t operator[](std::size_t index) const { return bytes_ ? (*bytes_)[index] : kPreset; }
    uint8_t& operator[](std::size_t index)
    {
        if (!bytes_) {
            bytes_ = std::make_unique<Bytes>();
            bytes_->fill(kPreset);
        }
        return (*bytes_)[index];
    }
    constexpr std::size_t size() const { return kSize; }

private:
    using Bytes = std::array<uint8_t, kSize>;
    std::unique_ptr<Bytes> bytes_;
};
