#include "engine/reader/security/DecryptorHolder.h"

// Until the standard security handler exists, documents are read without decryption.
class Decryptor {};

DecryptorHolder::DecryptorHolder(const char* candidates) : candidates_(candidates) {}

DecryptorHolder::~DecryptorHolder() = default;

void DecryptorHolder::Create(const CosDict*, const char*, int) {}

void DecryptorHolder::Decrypt(const CosObj*, char*, unsigned*, bool) const {}

int DecryptorHolder::GetPermissions() const { return -4; }
