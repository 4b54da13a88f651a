#pragma once
// The standard security handler of one encrypted document: reads the encryption dictionary
// (versions 1, 2 and 4, revisions 2 to 4, RC4 of 40 to 128 bits and AESV2), tests the caller's
// candidate passwords and decrypts strings and streams in place. It keeps the accepted password,
// not the file key: every decryption derives the key again.
// The constructor throws Decryptor::InvalidEncryption for a malformed or unsupported dictionary
// and Decryptor::WrongPassword when no password matches; DecryptData throws InvalidEncryption
// for AES data shorter than one block and std::runtime_error for a ragged AES length.
// Strings of the encryption dictionary are read while no handler is active, so they come raw.
#include "engine/reader/CosException.h"

#include <array>
#include <cstdint>
#include <string>

class CosDict;

class Decryptor {
public:
    class Exception : public CosException {};
    class InvalidEncryption : public Exception {
    public:
        const char* what() const noexcept override { return "Invalid encryption object"; }
    };
    class WrongPassword : public Exception {
    public:
        const char* what() const noexcept override { return "File encrypted - no matching password"; }
    };

    using Padded = std::array<uint8_t, 32>;

    // `candidates`: NUL-terminated passwords ended by an empty one; null counts as none.
    Decryptor(const char* candidates, const CosDict* encrypt, const char* fileId, int fileIdLength);
    Decryptor(const Decryptor&) = delete;
    Decryptor& operator=(const Decryptor&) = delete;

    // Decrypts with the key of the object; AES shrinks *length to the plain text.
    void DecryptData(int objectNumber, int generation, char* data, unsigned* length, bool isString) const;

    bool IsActive() const { return active_; }
    // "P", or -4 after an owner-password match.
    int GetPermissions() const { return permissions_; }
    // False when the dictionary says EncryptMetadata false: metadata streams are stored in clear.
    bool EncryptsMetadata() const { return encryptMetadata_; }
    // Bytes of the kept password that count: 0 (empty user password), its length, or 32 (owner).
    int GetPasswordLength() const { return passwordLength_; }

    // The file key of a password of `length` bytes (only the first 32 count); returns its
    // length, Length / 8 bytes written to `key`.
    int ComputeKey(const uint8_t* password, int length, uint8_t key[16]) const;
    // The "U" value that the password gives.
    Padded ComputeU(const uint8_t* password, int length) const;
    bool CheckUserPassword(const uint8_t* password, int length) const;
    // The padded user password that "O" holds for this owner password.
    Padded UserPasswordFromOwner(const uint8_t* owner, int length) const;

    // The standard 32-byte padding of passwords.
    static const Padded kPadding;
    static Padded Pad(const uint8_t* password, int length);

private:
    void ReadCryptFilters(const CosDict& encrypt);
    bool ReadCryptFilter(const CosDict& filters, const char* name);
    void TestPasswords(const char* candidates);
    bool TryOwner(const uint8_t* owner, int length);
    bool TryUser(const uint8_t* user, int length);

    bool active_ = false;
    int R_ = 2;
    int P_ = 0;
    int V_ = 2;
    int length_ = 40;
    Padded O_ = {};
    Padded U_ = {};
    Padded password_ = {};
    int passwordLength_ = 0;
    bool encryptMetadata_ = true;
    bool streamAes_ = false;
    bool stringAes_ = false;
    int permissions_ = 0;
    std::string fileId_;
};
