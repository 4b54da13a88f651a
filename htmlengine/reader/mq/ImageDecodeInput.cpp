/*
 * Assembles integers of one to four bytes, most significant byte first, from NextInputByte. A
 * failed read leaves the caller's output untouched.
 */
#include "htmlengine/reader/mq/ImageDecodeInput.h"

namespace {

// Reads every byte even after one fails, so that the position shows the whole attempt.
bool ReadBigEndian(ImageDecodeInput& input, int count, uint32_t& out)
{
    uint32_t value = 0;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        int byte = input.NextInputByte();
        if (byte < 0)
            ok = false;
        value = (value << 8) | static_cast<uint32_t>(byte & 0xFF);
    }
    if (ok)
        out = value;
    return ok;
}

} // namespace

bool ImageDecodeInput::ReadUInt8(uint32_t& out) { return ReadBigEndian(*this, 1, out); }

bool ImageDecodeInput::ReadUInt16(uint32_t& out) { return ReadBigEndian(*this, 2, out); }

bool ImageDecodeInput::ReadUInt32(uint32_t& out) { return ReadBigEndian(*this, 4, out); }

bool ImageDecodeInput::ReadSInt8(int32_t& out) { return ReadIntN(1, true, out); }

bool ImageDecodeInput::ReadIntN(int n, bool isSigned, int32_t& out)
{
    if (n < 1 || n > 4)
        return false;
    uint32_t value = 0;
    if (!ReadBigEndian(*this, n, value))
        return false;
    // Fills the bits above the sign bit: for n = 3, 0x800001 has bit 23 set, gains 0xFF000000 and
    // becomes -8388607. Four bytes need no fill, and a shift by 32 would be undefined.
    if (isSigned && n < 4 && (value & (1u << (8 * n - 1))))
        value |= ~((1u << (8 * n)) - 1);
    out = static_cast<int32_t>(value);
    return true;
}
