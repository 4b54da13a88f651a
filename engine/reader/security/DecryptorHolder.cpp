#include "engine/reader/security/DecryptorHolder.h"

#include "engine/reader/CosObj.h"
#include "engine/reader/security/Decryptor.h"

DecryptorHolder::DecryptorHolder(const char* candidates) : candidates_(candidates) {}

DecryptorHolder::~DecryptorHolder() = default;

void DecryptorHolder::Create(const CosDict* encrypt, const char* fileId, int fileIdLength)
{
    // The encryption dictionary's own strings are never encrypted; with no handler in place
    // while the new one reads them, they come through raw even when one existed before.
    std::unique_ptr<Decryptor> previous = std::move(decryptor_);
    try {
        decryptor_ = std::make_unique<Decryptor>(candidates_, encrypt, fileId, fileIdLength);
    } catch (...) {
        decryptor_ = std::move(previous);
        throw;
    }
}

void DecryptorHolder::Decrypt(const CosObj* object, char* data, unsigned* length, bool isString) const
{
    if (decryptor_ && decryptor_->IsActive())
        decryptor_->DecryptData(object->GetObjectNumber(), object->GetGeneration(), data, length, isString);
}

bool DecryptorHolder::EncryptsMetadata() const
{
    return !decryptor_ || decryptor_->EncryptsMetadata();
}

int DecryptorHolder::GetPermissions() const
{
    return decryptor_ ? decryptor_->GetPermissions() : -4;
}
