#pragma once
// MD5 message digest (RFC 1321). The context is the caller's, usually a local; nothing is
// shared between calls and nothing throws. Data may arrive in pieces of any size.
#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t state[4];
    uint64_t bitCount;
    uint8_t buffer[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* data, size_t length);
// Writes the 16-byte digest and wipes the context.
void MD5Final(uint8_t digest[16], MD5Context* context);
