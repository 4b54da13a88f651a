#pragma once
// RC4 stream cipher. The state (256-byte permutation, then the two indices) is the caller's,
// usually a local; a later RC4Crypt on the same state goes on with the key stream where the
// previous one stopped. Nothing throws; a key of length 0 is the caller's error.
#include <cstdint>

void RC4SetKey(const uint8_t* key, unsigned keyLength, uint8_t state[258]);
// XORs the key stream into `data` in place: encryption and decryption are the same.
void RC4Crypt(char* data, unsigned length, uint8_t state[258]);
