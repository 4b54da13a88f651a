#pragma once
// The document's standard security handler, when it has one. Strings and streams are
// decrypted through it; without a handler every call leaves the data as it is. Create passes
// on the handler's exceptions (Decryptor::InvalidEncryption, Decryptor::WrongPassword, see
// Decryptor.h); Decrypt passes on its decryption failures. The candidate list is the caller's
// and must outlive the holder.
#include <memory>

class CosDict;
class CosObj;
class Decryptor;

class DecryptorHolder {
public:
    // `candidates`: NUL-terminated passwords ended by an empty one ("p\0\0"; no password "\0").
    explicit DecryptorHolder(const char* candidates);
    ~DecryptorHolder();
    DecryptorHolder(const DecryptorHolder&) = delete;
    DecryptorHolder& operator=(const DecryptorHolder&) = delete;

    // Builds the handler; a wrong password throws and leaves the holder as it was.
    void Create(const CosDict* encrypt, const char* fileId, int fileIdLength);
    // Decrypts in place with the key of the object's number and generation; *length may shrink.
    // `object` must not be null.
    void Decrypt(const CosObj* object, char* data, unsigned* length, bool isString) const;
    // The "P" flags after a user password; -4 when there is no handler or after the owner password.
    int GetPermissions() const;
    bool IsEncrypted() const { return decryptor_ != nullptr; }
    // False when the handler leaves metadata streams in clear.
    bool EncryptsMetadata() const;

private:
    std::unique_ptr<Decryptor> decryptor_;
    const char* candidates_;
};
