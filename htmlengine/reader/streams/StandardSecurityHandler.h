#pragma once
// The standard security handler with RC4 (V 1 or 2, revisions 2 and 3) for files that open
// with the empty user password. Construction checks the encryption dictionary and
// authenticates; afterwards the handler only decrypts. Throws C_PDF_Exception 4 for a handler
// it does not support or a dictionary it cannot use, 3 when the empty password does not open
// the file or printing and changing are both forbidden, 2 when the trailer has no ID.
#include "htmlengine/reader/objects/PdfTrailer.h"
#include "htmlengine/reader/objects/XrefContext.h"

#include <cstdint>
#include <string>

namespace glean {

class CStandardSecurityHandler {
public:
    CStandardSecurityHandler(CPdfTrailer* trailer, const CPdfObject* encryptValue, CXrefContext* context);

    void ComputeKey(const char* password, int32_t passwordLength);
    bool CheckUserPassword(const char* password, int32_t passwordLength);
    void DecryptStream(CPdfObject* stream) const;
    void DecryptString(char* data, int32_t length, int32_t objectNumber, int32_t generation) const;

    uint8_t key[16] = {};
    int32_t keyLength = 40; // bits
    int32_t revision = 0;
    int32_t version = 0;
    bool permitted = false;

private:
    std::string owner_;  // O
    std::string user_;   // U
    int32_t permissions_ = 0;
    std::string fileId_; // first 16 bytes of the first ID string
};

} // namespace glean
