// Known-answer tests of the digest and ciphers under the security handler.
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rc4.h"
#include "platform/crypto/Rijndael.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Takes two digits at a time; an odd last digit is dropped, and stoi throws where a pair does not
// start with a hex digit.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes lower case, as the expected strings do, because results are compared as text.
std::string ToHex(const uint8_t* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 15]);
    }
    return hex;
}

// Feeds the text in slices of at most piece bytes, the last one shorter. The piece must not be 0,
// or the loop would not advance. For empty text no update happens and the digest comes from init
// and final alone.
std::string Md5Hex(const std::string& text, size_t piece)
{
    MD5Context context;
    MD5Init(&context);
    for (size_t at = 0; at < text.size(); at += piece)
        MD5Update(&context, text.data() + at, std::min(piece, text.size() - at));
    uint8_t digest[16];
    MD5Final(digest, &context);
    return ToHex(digest, 16);
}

TEST(SecurityMd5, Rfc1321TestSuiteInAnyPieceSize)
{
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // 55, 56 and 64 bytes: the length field fits, just misses, and fills a whole block.
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
    };
    for (const Case& c : cases) {
        // MD5 works on 64-byte blocks: 1 and 7 leave part-filled blocks between calls, 64 hits the
        // boundary exactly, and 1000 passes each text in one call.
        for (size_t piece : {size_t(1), size_t(7), size_t(64), size_t(1000)}) {
            SCOPED_TRACE(c.text.substr(0, 20) + " piece " + std::to_string(piece));
            EXPECT_EQ(Md5Hex(c.text, piece), c.digest);
        }
    }
}

std::string Rc4Hex(const std::string& key, const std::string& text)
{
    uint8_t state[258];
    RC4SetKey(reinterpret_cast<const uint8_t*>(key.data()), unsigned(key.size()), state);
    // RC4Crypt works in place, so it gets a copy.
    std::string data = text;
    RC4Crypt(data.data(), unsigned(data.size()), state);
    return ToHex(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

TEST(SecurityRc4, KnownKeyStreams)
{
    struct Case {
        const char* key;
        const char* text;
        const char* cipher;
    };
    const Case cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Rc4Hex(c.key, c.text), c.cipher);
    }
}

TEST(SecurityRc4, LaterCallGoesOnWithTheKeyStreamAndUndoesItself)
{
    const std::string key = "Secret";
    std::string whole = "Attack at dawn";
    uint8_t state[258];
    RC4SetKey(reinterpret_cast<const uint8_t*>(key.data()), unsigned(key.size()), state);
    // Splitting 14 bytes into 6 and 8 must give the same cipher text as one call, so the state has
    // to remember its place in the key stream.
    RC4Crypt(whole.data(), 6, state);
    RC4Crypt(whole.data() + 6, unsigned(whole.size() - 6), state);
    EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(whole.data()), whole.size()),
              "4543cb48deea40ac797757fb1333");
    // Setting the key again rewinds the key stream to its start. Without it the next call would go
    // on with byte 15 of the stream and not restore the text.
    RC4SetKey(reinterpret_cast<const uint8_t*>(key.data()), unsigned(key.size()), state);
    RC4Crypt(whole.data(), unsigned(whole.size()), state);
    EXPECT_EQ(whole, "Attack at dawn");
}

TEST(SecurityRijndael, Fips197BlocksForEachKeyLength)
{
    struct Case {
        const char* key;
        const char* cipher;
    };
    // One plaintext block under keys of 16, 24 and 32 bytes, which differ in their number of
    // rounds.
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    const auto plain = FromHex("00112233445566778899aabbccddeeff");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto key = FromHex(c.key);
        CRijndael cipher;
        // ECB and single-block calls use no chain block, so none is given.
        cipher.MakeKey(key.data(), nullptr, int(key.size()), 16);
        uint8_t out[16];
        cipher.EncryptBlock(plain.data(), out);
        EXPECT_EQ(ToHex(out, 16), c.cipher);
        // Input and output are the same array, so the cipher must cope with overwriting what it
        // reads.
        cipher.DecryptBlock(out, out);
        EXPECT_EQ(ToHex(out, 16), ToHex(plain.data(), 16));

        // Starts from the published cipher text, since out now holds the plain text again.
        const auto encrypted = FromHex(c.cipher);
        uint8_t ecb[16];
        cipher.Decrypt(encrypted.data(), ecb, 16, CRijndael::kECB);
        EXPECT_EQ(ToHex(ecb, 16), ToHex(plain.data(), 16));
    }
}

// NIST SP 800-38A, F.2.2 and F.3.14: AES-128 with four blocks.
TEST(SecurityRijndael, CbcAndCfbChainAcrossBlocksAndCalls)
{
    const auto key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const auto iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
    struct Case {
        int mode;
        const char* cipher;
    };
    // Both modes share key, chain block and plaintext. CBC decryption runs the block cipher
    // backwards, while CFB runs it forwards on the previous cipher block, so the two cases
    // exercise different directions.
    const Case cases[] = {
        {CRijndael::kCBC, "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                          "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {CRijndael::kCFB, "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
                          "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto encrypted = FromHex(c.cipher);
        std::vector<uint8_t> out(encrypted.size());
        CRijndael cipher;
        cipher.MakeKey(key.data(), iv.data(), 16, 16);
        cipher.Decrypt(encrypted.data(), out.data(), 64, c.mode);
        EXPECT_EQ(ToHex(out.data(), 64), plain);

        // The chain block moves on, so two calls equal one; in place works too.
        std::vector<uint8_t> inPlace = encrypted;
        // Sets the chain block back to iv; otherwise this run would start from the last cipher
        // block of the one before.
        cipher.MakeKey(key.data(), iv.data(), 16, 16);
        cipher.Decrypt(inPlace.data(), inPlace.data(), 16, c.mode);
        // This call must chain from the first cipher block, which the previous call has already
        // overwritten with plain text. The cipher therefore has to keep its own copy before it
        // writes.
        cipher.Decrypt(inPlace.data() + 16, inPlace.data() + 16, 48, c.mode);
        EXPECT_EQ(ToHex(inPlace.data(), 64), plain);
    }
}

// The cipher's authors' example vectors for blocks wider than AES.
TEST(SecurityRijndael, WideBlocksForEveryKeyLength)
{
    const std::string plain = "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8";
    const std::string key = "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe";
    struct Case {
        int keyLength;
        int blockLength;
        const char* cipher;
    };
    // Each case uses the first keyLength bytes of the key and the first blockLength bytes of the
    // plaintext, both given at the full 32. Keys of 24 and 32 bytes with a 16-byte block are
    // absent here, but the FIPS 197 test covers those sizes.
    const Case cases[] = {
        {16, 16, "3925841d02dc09fbdc118597196a0b32"},
        {16, 24, "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
        {24, 24, "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
        {32, 24, "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
        {16, 32, "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
        {24, 32, "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
        {32, 32, "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    };
    const auto keyBytes = FromHex(key);
    const auto plainBytes = FromHex(plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keyLength) + "/" + std::to_string(c.blockLength));
        CRijndael cipher;
        cipher.MakeKey(keyBytes.data(), nullptr, c.keyLength, c.blockLength);
        // Sized for the widest block; shorter ones fill only the first blockLength bytes.
        uint8_t out[32];
        cipher.EncryptBlock(plainBytes.data(), out);
        EXPECT_EQ(ToHex(out, c.blockLength), c.cipher);

        // CBC of one block: the decrypted block XORed with the chain block.
        uint8_t chain[32];
        // Each byte differs from the others and none is zero, so a skipped or shifted XOR would
        // show.
        for (int i = 0; i < 32; ++i)
            chain[i] = uint8_t(255 - i);
        cipher.MakeKey(keyBytes.data(), chain, c.keyLength, c.blockLength);
        uint8_t decrypted[32];
        cipher.Decrypt(out, decrypted, unsigned(c.blockLength), CRijndael::kCBC);
        // Decrypting gives plain XOR chain, so a second XOR cancels the chain. The first byte is
        // 32 hex: XOR FF makes CD, and XOR FF again brings back 32.
        for (int i = 0; i < c.blockLength; ++i)
            decrypted[i] ^= chain[i];
        // Each byte is two hex digits, so a 24-byte block is compared with the first 48
        // characters.
        EXPECT_EQ(ToHex(decrypted, c.blockLength), plain.substr(0, 2 * c.blockLength));
    }
}

TEST(SecurityRijndael, MisuseThrowsItsMessages)
{
    const uint8_t key[32] = {};
    uint8_t data[48] = {};
    // Runs an action and returns its message as text. Both returns build a std::string, since the
    // lambda's return type is deduced and has to agree.
    auto message = [](auto&& action) {
        try {
            action();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    // Never gets a valid key: use before MakeKey is refused, and so is each call with a null key,
    // a 20-byte key or an 8-byte block.
    CRijndael fresh;
    EXPECT_EQ(message([&] { fresh.Decrypt(data, data, 16, CRijndael::kCBC); }), "Object not Initialized");
    EXPECT_EQ(message([&] { fresh.EncryptBlock(data, data); }), "Object not Initialized");
    EXPECT_EQ(message([&] { fresh.MakeKey(nullptr, nullptr, 16, 16); }), "Empty key");
    EXPECT_EQ(message([&] { fresh.MakeKey(key, nullptr, 20, 16); }), "Incorrect key length");
    EXPECT_EQ(message([&] { fresh.MakeKey(key, nullptr, 16, 8); }), "Incorrect block length");
    // A separate object with a valid key, so that the length check is reached and not the one for
    // a missing key.
    CRijndael cipher;
    cipher.MakeKey(key, nullptr, 16, 16);
    // Zero is refused although it is a multiple of 16, and 24 is one and a half blocks.
    EXPECT_EQ(message([&] { cipher.Decrypt(data, data, 0, CRijndael::kCBC); }), "Data not multiple of Block Size");
    EXPECT_EQ(message([&] { cipher.Decrypt(data, data, 24, CRijndael::kCBC); }), "Data not multiple of Block Size");
}

} // namespace
