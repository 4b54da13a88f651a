#pragma once
// The Rijndael block cipher (AES when the block is 16 bytes) with keys and blocks of 16, 24 or
// 32 bytes, and decryption in the ECB, CBC and CFB modes. The object owns its round keys and
// the chain block, which starts as the value given to MakeKey and moves on with every block
// that Decrypt processes. Failures are std::runtime_error: "Empty key", "Incorrect key length",
// "Incorrect block length", "Object not Initialized" (used before MakeKey) and "Data not
// multiple of Block Size".
#include <cstdint>

class CRijndael {
public:
    enum Mode { kECB = 0, kCBC = 1, kCFB = 2 };

    CRijndael() = default;
    ~CRijndael();

    // `chain` may be null for an all-zero chain block.
    void MakeKey(const uint8_t* key, const uint8_t* chain, int keyLength = 16, int blockLength = 16);
    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;
    // `n` must be a non-zero multiple of the block length; `in` and `out` may be the same.
    void Decrypt(const uint8_t* in, uint8_t* out, unsigned n, int mode);

    int GetKeyLength() const { return keyLength_; }
    int GetBlockLength() const { return blockLength_; }

private:
    static constexpr int kMaxRounds = 14;
    static constexpr int kMaxBlock = 32;

    void CheckInitialised() const;
    void AddRoundKey(uint8_t* state, int round) const;

    bool initialised_ = false;
    int keyLength_ = 0;
    int blockLength_ = 0;
    int rounds_ = 0;
    uint8_t roundKeys_[(kMaxRounds + 1) * kMaxBlock] = {};
    uint8_t chain_[kMaxBlock] = {};
};
