/*
 * Builds a 256-byte permutation from a key and XORs data with the key stream drawn from it;
 * RC4SetKey must fill the state before RC4Crypt uses it.
 */
#include "platform/crypto/Rc4.h"

#include <utility>

void RC4SetKey(const uint8_t* key, unsigned keyLength, uint8_t state[258])
{
    for (int i = 0; i < 256; ++i)
        state[i] = uint8_t(i);
    state[256] = 0;
    state[257] = 0;
    // Leaves the identity permutation; going on would compute i % 0.
    if (keyLength == 0)
        return;
    uint8_t j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = uint8_t(j + state[i] + key[i % keyLength]);
        std::swap(state[i], state[j]);
    }
}

void RC4Crypt(char* data, unsigned length, uint8_t state[258])
{
    uint8_t x = state[256];
    uint8_t y = state[257];
    for (unsigned n = 0; n < length; ++n) {
        // The casts wrap at 256, keeping the indices inside the permutation.
        x = uint8_t(x + 1);
        y = uint8_t(y + state[x]);
        std::swap(state[x], state[y]);
        data[n] = char(uint8_t(data[n]) ^ state[uint8_t(state[x] + state[y])]);
    }
    state[256] = x;
    state[257] = y;
}
