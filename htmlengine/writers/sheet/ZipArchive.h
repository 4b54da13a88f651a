#pragma once
// A ZIP archive built in memory: entries stored or deflated (zlib), in the order added, with
// a fixed time stamp so that equal content gives an equal archive. No ZIP64: the writer's
// callers stay far below 4 GB. Throws nothing but allocation failure.
#include <cstdint>
#include <string>
#include <vector>

namespace glean {

class CZipArchive {
public:
    // `deflate` false stores the bytes as they are.
    void Add(const std::string& name, const std::string& data, bool deflate);
    // The finished archive.
    std::vector<uint8_t> Finish() const;

private:
    struct Entry {
        std::string name;
        uint32_t crc = 0;
        uint32_t size = 0;
        uint16_t method = 0;
        std::vector<uint8_t> data;
    };
    std::vector<Entry> entries_;
};

} // namespace glean
