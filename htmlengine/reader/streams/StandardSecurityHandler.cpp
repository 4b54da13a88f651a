#include "htmlengine/reader/streams/StandardSecurityHandler.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rc4.h"

#include <algorithm>
#include <cstring>

namespace glean {

namespace {

const uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                              0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                              0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

void Rc4(uint8_t* data, std::size_t length, const uint8_t* key, unsigned keyLength)
{
    uint8_t state[258];
    RC4SetKey(key, keyLength, state);
    RC4Crypt(reinterpret_cast<char*>(data), static_cast<unsigned>(length), state);
}

} // namespace

CStandardSecurityHandler::CStandardSecurityHandler(CPdfTrailer* trailer, const CPdfObject* encryptValue,
                                                   CXrefContext* context)
{
    auto dictionary = context->Resolve(encryptValue);
    const CPdfObject* filter = DictLookup(dictionary.get(), "Filter");
    if (!filter || filter->type != kPdfName || filter->text != "Standard") throw C_PDF_Exception(4);
    const CPdfObject* v = DictLookup(dictionary.get(), "V");
    if (!v || v->type != kPdfNumber) throw C_PDF_Exception(4);
    version = PdfAtoi(v->Text());
    if (version != 1 && version != 2) throw C_PDF_Exception(4);

    const CPdfObject* length = DictLookup(dictionary.get(), "Length");
    const CPdfObject* r = DictLookup(dictionary.get(), "R");
    const CPdfObject* o = DictLookup(dictionary.get(), "O");
    const CPdfObject* u = DictLookup(dictionary.get(), "U");
    const CPdfObject* p = DictLookup(dictionary.get(), "P");
    keyLength = length && length->type == kPdfNumber ? PdfAtoi(length->Text()) : 40;
    // The key holds 16 bytes; a length the key algorithm cannot use refuses the file too.
    if (keyLength > 128 || keyLength < 40 || keyLength % 8 != 0) throw C_PDF_Exception(4);
    if (!r || r->type != kPdfNumber || !o || o->type != kPdfString || o->length < 32 || !u || u->type != kPdfString ||
        u->length < 32 || !p || p->type != kPdfNumber)
        throw C_PDF_Exception(4);
    revision = PdfAtoi(r->Text());
    owner_.assign(o->text.data(), 32);
    user_.assign(u->text.data(), 32);
    permissions_ = PdfAtoi(p->Text());

    if (!trailer->ID) throw C_PDF_Exception(2);
    const CPdfObject* id = trailer->ID;
    if (id->type != kPdfArray || !id->child) throw C_PDF_Exception(4);
    for (const CPdfObject* e = id->child; e; e = e->next)
        if (e->type != kPdfString) throw C_PDF_Exception(4);
    fileId_.assign(id->child->text.data(), std::min<std::size_t>(16, id->child->text.size()));

    if (!CheckUserPassword("", 0) || !permitted) throw C_PDF_Exception(3);
}

void CStandardSecurityHandler::ComputeKey(const char* password, int32_t passwordLength)
{
    uint8_t padded[32];
    int32_t n = std::clamp(passwordLength, 0, 32);
    std::memcpy(padded, password, std::size_t(n));
    std::memcpy(padded + n, kPadding, std::size_t(32 - n));
    uint8_t flags[4] = {uint8_t(permissions_), uint8_t(permissions_ >> 8), uint8_t(permissions_ >> 16),
                        uint8_t(uint32_t(permissions_) >> 24)};
    MD5Context md5;
    MD5Init(&md5);
    MD5Update(&md5, padded, 32);
    MD5Update(&md5, owner_.data(), 32);
    MD5Update(&md5, flags, 4);
    MD5Update(&md5, fileId_.data(), fileId_.size());
    uint8_t digest[16];
    MD5Final(digest, &md5);
    int32_t bytes = keyLength / 8;
    if (revision == 3) {
        for (int i = 0; i < 50; ++i) {
            MD5Init(&md5);
            MD5Update(&md5, digest, std::size_t(bytes));
            MD5Final(digest, &md5);
        }
    }
    std::memcpy(key, digest, 16);
}

bool CStandardSecurityHandler::CheckUserPassword(const char* password, int32_t passwordLength)
{
    ComputeKey(password, passwordLength);
    permitted = (permissions_ & 4) != 0 || (permissions_ & 8) != 0;
    unsigned n = unsigned(keyLength / 8);
    if (revision == 3) {
        uint8_t result[16];
        MD5Context md5;
        MD5Init(&md5);
        MD5Update(&md5, kPadding, 32);
        MD5Update(&md5, fileId_.data(), fileId_.size());
        MD5Final(result, &md5);
        Rc4(result, 16, key, n);
        for (int pass = 1; pass <= 19; ++pass) {
            uint8_t passKey[16];
            for (unsigned i = 0; i < n; ++i) passKey[i] = uint8_t(key[i] ^ pass);
            Rc4(result, 16, passKey, n);
        }
        return std::memcmp(result, user_.data(), 16) == 0;
    }
    uint8_t result[32];
    std::memcpy(result, kPadding, 32);
    Rc4(result, 32, key, n);
    return std::memcmp(result, user_.data(), 32) == 0;
}

void CStandardSecurityHandler::DecryptString(char* data, int32_t length, int32_t objectNumber, int32_t generation) const
{
    if (length <= 0) return;
    unsigned n = unsigned(keyLength / 8);
    uint8_t material[21];
    std::memcpy(material, key, n);
    material[n] = uint8_t(objectNumber);
    material[n + 1] = uint8_t(objectNumber >> 8);
    material[n + 2] = uint8_t(objectNumber >> 16);
    material[n + 3] = uint8_t(generation);
    material[n + 4] = uint8_t(generation >> 8);
    uint8_t digest[16];
    MD5Context md5;
    MD5Init(&md5);
    MD5Update(&md5, material, n + 5);
    MD5Final(digest, &md5);
    Rc4(reinterpret_cast<uint8_t*>(data), std::size_t(length), digest, std::min(n + 5, 16u));
}

void CStandardSecurityHandler::DecryptStream(CPdfObject* stream) const
{
    int32_t length = std::min<int32_t>(stream->length, static_cast<int32_t>(stream->text.size()));
    DecryptString(stream->text.data(), length, stream->objNum, stream->genNum);
}

} // namespace glean
