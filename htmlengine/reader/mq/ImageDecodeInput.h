#pragma once
// The byte reader the image decoders take their compressed input from. It belongs to the
// conversion context: a decoder entry points it at its bytes, decodes, and lets go of them.
// The reader never owns the bytes. Reads past the end fail (the position still advances, so a
// caller can tell how far it tried to read).
#include <cstdint>

struct ImageDecodeInput {
    const uint8_t* data = nullptr;
    uint32_t position = 0;
    uint32_t length = 0;

    void Set(const uint8_t* bytes, uint32_t count)
    {
        data = bytes;
        length = count;
        position = 0;
    }
    void Release()
    {
        data = nullptr;
        length = 0;
        position = 0;
    }

    // The next byte as 0-255, or -1 at end of data.
    int NextInputByte()
    {
        if (position != UINT32_MAX)
            ++position;
        if (position <= length && data)
            return data[position - 1];
        return -1;
    }
    bool AtEnd() const { return position >= length; }

    bool ReadUInt8(uint32_t& out);
    bool ReadUInt16(uint32_t& out);
    bool ReadUInt32(uint32_t& out);
    bool ReadSInt8(int32_t& out);
    // n bytes (1 to 4) big-endian; with isSigned, bit 8n - 1 extends the sign.
    bool ReadIntN(int n, bool isSigned, int32_t& out);
};
