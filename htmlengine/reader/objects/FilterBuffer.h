#pragma once
// A growable output buffer of one decode step, bounded by the largest decoded size a step
// may reach. A decoder stops at the bound; the step then fails like a damaged stream.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glean {

class CFilterBuffer {
public:
    explicit CFilterBuffer(std::size_t limit) : limit_(limit) {}

    // false (and the overflow mark set) when the byte would pass the bound
    bool Push(uint8_t byte)
    {
        if (bytes_.size() >= limit_) {
            overflowed_ = true;
            return false;
        }
        bytes_.push_back(byte);
        return true;
    }
    bool Append(const uint8_t* data, std::size_t count)
    {
        if (count > limit_ - bytes_.size()) {
            overflowed_ = true;
            return false;
        }
        bytes_.insert(bytes_.end(), data, data + count);
        return true;
    }
    void Clear()
    {
        bytes_.clear();
        overflowed_ = false;
    }
    void Resize(std::size_t count) { bytes_.resize(count); }
    uint8_t* Data() { return bytes_.data(); }
    const uint8_t* Data() const { return bytes_.data(); }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Limit() const { return limit_; }
    bool Overflowed() const { return overflowed_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::size_t limit_;
    bool overflowed_ = false;
};

} // namespace glean
