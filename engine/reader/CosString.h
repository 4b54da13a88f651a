#pragma once
// A literal or hexadecimal string kept as its raw text; decoded (and decrypted) on request.
#include "engine/reader/CosObj.h"

#include <string>

class CosString : public CosObj {
public:
    explicit CosString(const CosObjSource& source);
    void Write(std::ostream& out, CosModifier* modifier) const override;

    // A new buffer of *length + 1 bytes with a NUL after the last; the caller frees it with
    // delete[]. Throws CosDoc::InvalidPDFFile when the text is not a string.
    char* GetBytes(int* length) const;
    std::string GetValue() const;
};
