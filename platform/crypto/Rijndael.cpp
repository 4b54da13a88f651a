/*
 * Implements the Rijndael block cipher for keys and blocks of 16, 24 or 32 bytes. MakeKey must
 * come first: it sets the sizes, the chain block and the round keys that EncryptBlock and
 * DecryptBlock then apply round by round. Decrypt works through a longer buffer in one of three
 * modes and carries the chain block from each block, and each call, to the next in two of them.
 * The lookup tables are computed from the field arithmetic rather than written out.
 */
#include "platform/crypto/Rijndael.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

using Table = std::array<uint8_t, 256>;

// Doubles in the cipher's field of 256 elements: a bit shifted out at the top is folded back in
// with 0x1b, so 0x80 gives 0x1b.
constexpr uint8_t Times2(uint8_t x)
{
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

// Adds, by XOR, the doublings of a selected by the bits of b: for b = 3 the result is a ^
// Times2(a).
constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b; b >>= 1, a = Times2(a))
        if (b & 1)
            product ^= a;
    return product;
}

// Finds each byte's inverse by trying all candidates, then mixes in its rotations by 1 to 4 bits.
// 0 has no inverse and stays 0, giving 0x63; 1 is its own inverse and gives 0x1f ^ 0x63 = 0x7c.
constexpr Table MakeSBox()
{
    Table box{};
    for (int x = 0; x < 256; ++x) {
        uint8_t inverse = 0;
        for (int y = 1; x && y < 256; ++y)
            if (Multiply(uint8_t(x), uint8_t(y)) == 1)
                inverse = uint8_t(y);
        uint8_t s = inverse;
        for (int k = 1; k < 5; ++k)
            s ^= uint8_t((inverse << k) | (inverse >> (8 - k)));
        box[x] = uint8_t(s ^ 0x63);
    }
    return box;
}

constexpr Table MakeInverse(const Table& box)
{
    Table inverse{};
    for (int x = 0; x < 256; ++x)
        inverse[box[x]] = uint8_t(x);
    return inverse;
}

constexpr Table MakeProducts(uint8_t factor)
{
    Table products{};
    for (int x = 0; x < 256; ++x)
        products[x] = Multiply(uint8_t(x), factor);
    return products;
}

const Table kSBox = MakeSBox();
// Must stay below kSBox: objects in one source file are initialised in order of declaration, and
// this one reads the other.
const Table kInverseSBox = MakeInverse(kSBox);
// Products by the four factors that InverseMixColumns needs, one lookup per byte.
constexpr Table kTimes9 = MakeProducts(9);
constexpr Table kTimes11 = MakeProducts(11);
constexpr Table kTimes13 = MakeProducts(13);
constexpr Table kTimes14 = MakeProducts(14);

// Left rotation of rows 1 to 3, by block length in columns (4, 6, 8).
int RowShift(int columns, int row)
{
    // With 8 columns rows 1, 2 and 3 move by 1, 3 and 4; with 4 or 6 columns by 1, 2 and 3.
    if (columns == 8 && row > 1)
        return row + 1;
    return row;
}

// The state is kept as the input bytes: byte 4 * column + row.
void ShiftRows(uint8_t* state, int columns, bool inverse)
{
    // The row is copied first, because writing in place would overwrite bytes still to be moved.
    uint8_t row[8];
    for (int r = 1; r < 4; ++r) {
        int shift = RowShift(columns, r);
        for (int c = 0; c < columns; ++c)
            row[c] = state[4 * c + r];
        for (int c = 0; c < columns; ++c) {
            // Adding columns keeps the left operand from going negative: c = 0, shift 3 and 4
            // columns read from column 1.
            int from = inverse ? (c - shift + columns) % columns : (c + shift) % columns;
            state[4 * c + r] = row[from];
        }
    }
}

void MixColumns(uint8_t* state, int columns)
{
    for (int c = 0; c < columns; ++c) {
        uint8_t* col = state + 4 * c;
        uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        uint8_t all = a0 ^ a1 ^ a2 ^ a3;
        // a0 ^ all leaves a1 ^ a2 ^ a3; with the doubled pair this is 2*a0 ^ 3*a1 ^ a2 ^ a3, found
        // with a single doubling. The other rows follow in rotation.
        col[0] = a0 ^ all ^ Times2(a0 ^ a1);
        col[1] = a1 ^ all ^ Times2(a1 ^ a2);
        col[2] = a2 ^ all ^ Times2(a2 ^ a3);
        col[3] = a3 ^ all ^ Times2(a3 ^ a0);
    }
}

void InverseMixColumns(uint8_t* state, int columns)
{
    for (int c = 0; c < columns; ++c) {
        uint8_t* col = state + 4 * c;
        uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = kTimes14[a0] ^ kTimes11[a1] ^ kTimes13[a2] ^ kTimes9[a3];
        col[1] = kTimes9[a0] ^ kTimes14[a1] ^ kTimes11[a2] ^ kTimes13[a3];
        col[2] = kTimes13[a0] ^ kTimes9[a1] ^ kTimes14[a2] ^ kTimes11[a3];
        col[3] = kTimes11[a0] ^ kTimes13[a1] ^ kTimes9[a2] ^ kTimes14[a3];
    }
}

void Substitute(uint8_t* state, int length, const Table& box)
{
    for (int i = 0; i < length; ++i)
        state[i] = box[state[i]];
}

} // namespace

CRijndael::~CRijndael()
{
    // Round keys outlive nothing they protect.
    volatile uint8_t* keys = roundKeys_;
    // Writing through a volatile pointer keeps the compiler from dropping the stores although the
    // object is about to end.
    for (size_t i = 0; i < sizeof roundKeys_; ++i)
        keys[i] = 0;
}

// All checks come before the first change, so a call that throws leaves an earlier key in use. A
// given chain must hold blockLength bytes; null means a chain of zeros.
void CRijndael::MakeKey(const uint8_t* key, const uint8_t* chain, int keyLength, int blockLength)
{
    if (!key)
        throw std::runtime_error("Empty key");
    if (keyLength != 16 && keyLength != 24 && keyLength != 32)
        throw std::runtime_error("Incorrect key length");
    if (blockLength != 16 && blockLength != 24 && blockLength != 32)
        throw std::runtime_error("Incorrect block length");
    keyLength_ = keyLength;
    blockLength_ = blockLength;
    int keyWords = keyLength / 4;
    int blockWords = blockLength / 4;
    // The larger of the two sizes decides: 16-byte key and block give 10 rounds, and 32 bytes for
    // either gives 14.
    rounds_ = (keyWords > blockWords ? keyWords : blockWords) + 6;
    if (chain)
        std::memcpy(chain_, chain, blockLength);
    else
        std::memset(chain_, 0, sizeof chain_);

    // One round key more than there are rounds, for the one added before the first round: 4 * 11 =
    // 44 words for a 16-byte key and block.
    int totalWords = blockWords * (rounds_ + 1);
    std::memcpy(roundKeys_, key, keyLength);
    uint8_t roundConstant = 1;
    // The key itself forms the first words; each later word is the one keyWords back XORed with
    // the previous word, which is altered first at certain positions.
    for (int i = keyWords; i < totalWords; ++i) {
        uint8_t word[4];
        std::memcpy(word, roundKeys_ + 4 * (i - 1), 4);
        if (i % keyWords == 0) {
            // Saved because word[0] is overwritten before word[3] needs it.
            uint8_t first = word[0];
            word[0] = uint8_t(kSBox[word[1]] ^ roundConstant);
            word[1] = kSBox[word[2]];
            word[2] = kSBox[word[3]];
            word[3] = kSBox[first];
            roundConstant = Times2(roundConstant);
        } else if (keyWords > 6 && i % keyWords == 4) {
            // Keys of 32 bytes get an extra substitution halfway through each group of 8 words.
            for (uint8_t& b : word)
                b = kSBox[b];
        }
        for (int b = 0; b < 4; ++b)
            roundKeys_[4 * i + b] = roundKeys_[4 * (i - keyWords) + b] ^ word[b];
    }
    initialised_ = true;
}

void CRijndael::CheckInitialised() const
{
    if (!initialised_)
        throw std::runtime_error("Object not Initialized");
}

void CRijndael::AddRoundKey(uint8_t* state, int round) const
{
    // Round keys lie back to back, each as long as a block.
    const uint8_t* roundKey = roundKeys_ + round * blockLength_;
    for (int i = 0; i < blockLength_; ++i)
        state[i] ^= roundKey[i];
}

void CRijndael::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    CheckInitialised();
    int columns = blockLength_ / 4;
    uint8_t state[kMaxBlock];
    std::memcpy(state, in, blockLength_);
    AddRoundKey(state, 0);
    for (int round = 1; round <= rounds_; ++round) {
        Substitute(state, blockLength_, kSBox);
        ShiftRows(state, columns, false);
        // The last round leaves out the column mixing, and DecryptBlock relies on that.
        if (round != rounds_)
            MixColumns(state, columns);
        AddRoundKey(state, round);
    }
    std::memcpy(out, state, blockLength_);
}

// Undoes EncryptBlock with the round keys in reverse order. Rows and bytes may be undone in either
// order, since the substitution treats every byte alike wherever it stands.
void CRijndael::DecryptBlock(const uint8_t* in, uint8_t* out) const
{
    CheckInitialised();
    int columns = blockLength_ / 4;
    uint8_t state[kMaxBlock];
    std::memcpy(state, in, blockLength_);
    AddRoundKey(state, rounds_);
    for (int round = rounds_ - 1; round >= 0; --round) {
        ShiftRows(state, columns, true);
        Substitute(state, blockLength_, kInverseSBox);
        AddRoundKey(state, round);
        // Round 0 has no mixing to undo: its key was added before the first encryption round.
        if (round != 0)
            InverseMixColumns(state, columns);
    }
    std::memcpy(out, state, blockLength_);
}

void CRijndael::Decrypt(const uint8_t* in, uint8_t* out, unsigned n, int mode)
{
    CheckInitialised();
    unsigned block = unsigned(blockLength_);
    // Size and mode are checked before any output is written; an empty input is refused as well.
    if (n == 0 || n % block != 0)
        throw std::runtime_error("Data not multiple of Block Size");
    if (mode != kECB && mode != kCBC && mode != kCFB)
        throw std::invalid_argument("Unknown cipher mode");
    uint8_t cipher[kMaxBlock];
    uint8_t plain[kMaxBlock];
    for (unsigned done = 0; done < n; done += block) {
        // A block is read completely before its output is written, so in and out may be the same
        // buffer.
        std::memcpy(cipher, in + done, block);
        if (mode == kECB) {
            DecryptBlock(cipher, plain);
        } else if (mode == kCBC) {
            DecryptBlock(cipher, plain);
            for (unsigned i = 0; i < block; ++i)
                plain[i] ^= chain_[i];
            // The ciphertext, not the plain text, is the next chain block. It stays in the object,
            // so a further call continues the same message until MakeKey sets a new chain.
            std::memcpy(chain_, cipher, block);
        } else {
            // This mode runs the cipher forwards even to decrypt: the encrypted chain block is
            // XORed with the ciphertext.
            EncryptBlock(chain_, plain);
            for (unsigned i = 0; i < block; ++i)
                plain[i] ^= cipher[i];
            std::memcpy(chain_, cipher, block);
        }
        std::memcpy(out + done, plain, block);
    }
}
