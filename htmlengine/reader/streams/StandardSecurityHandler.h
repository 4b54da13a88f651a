#pragma once
// The standard security handler with RC4 (V 1 or 2, revisions 2 and 3) for files that open
// with the empty user password. Construction checks the encryption dictionary and
// authenticates; afterwards the handler only decrypts. Throws C_PDF_Exception 4 for a handler
// it does not support or a dictionary it cannot use, 3 when the empty password does not open
// the file or printing and changing are both forbidden, 2 when the trailer has no ID.
// With a viewer open (CViewerOpen) the given password (UTF-8; its PDFDocEncoding form is tried too) is
// tried as the user and then as the owner password, V 4 with AESV2 or V2 crypt filters (revision 4) is read too, and the
// permissions are not asked; 3 then means that the password opens nothing.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/objects/PdfTrailer.h"
#include "htmlengine/reader/objects/XrefContext.h"

#include <cstdint>
#include <string>

namespace glean {

class CStandardSecurityHandler {
public:
    CStandardSecurityHandler(CPdfTrailer* trailer, const CPdfObject* encryptValue, CXrefContext* context,
                             const CViewerOpen& viewer = CViewerOpen());

    void ComputeKey(const char* password, int32_t passwordLength);
    bool CheckUserPassword(const char* password, int32_t passwordLength);
    // The user password that the owner password `password` unlocks (32 padded bytes).
    std::string UserPasswordFromOwner(const char* password, int32_t passwordLength) const;
    void DecryptStream(CPdfObject* stream) const;
    // In place; AES data loses its leading chain block and its padding, so the size may shrink
    // (to nothing when the data is damaged).
    void DecryptString(std::string& bytes, int32_t objectNumber, int32_t generation, bool isString = true) const;

    uint8_t key[16] = {};
    int32_t keyLength = 40; // bits
    int32_t revision = 0;
    int32_t version = 0;
    bool permitted = false;

private:
    enum class Method { kNone, kRc4, kAes };
    Method ReadCryptFilter(const CPdfObject* filters, const CPdfObject* name, CXrefContext* context) const;

    Method streamMethod_ = Method::kRc4;
    Method stringMethod_ = Method::kRc4;
    bool encryptMetadata_ = true;
    std::string owner_;  // O
    std::string user_;   // U
    int32_t permissions_ = 0;
    std::string fileId_; // first 16 bytes of the first ID string
};

} // namespace glean
