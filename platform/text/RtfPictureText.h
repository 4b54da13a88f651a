#pragma once
// Pieces of RTF drawing text both writers share: the hex dump of picture bytes and one shape
// property group.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Picture bytes as lower-case hex, 64 bytes (128 digits) a line, each full line ended by a line
// feed; a partial line is continued by the next call.
class RtfHexDump {
public:
    explicit RtfHexDump(std::string& out) : out_(out) {}
    void Write(const uint8_t* bytes, size_t count);

private:
    std::string& out_;
    int column_ = 0;
};

// "{\sp{\sn name}{\sv value}}"
void AppendShapeProperty(std::string& out, std::string_view name, std::string_view value);
void AppendShapeProperty(std::string& out, std::string_view name, long long value);

} // namespace platform
