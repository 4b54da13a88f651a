/*
 * Authenticates a password against a PDF encryption dictionary and decrypts strings and streams
 * with the resulting key. The constructor validates the dictionary, copies the values that go into
 * the hashes, and then tries passwords. Each try runs ComputeKey, which overwrites the shared key,
 * so the constructor stops at the first match. Decryption then mixes that file key with the object
 * and generation numbers, giving each object its own RC4 or AES key.
 */
#include "htmlengine/reader/streams/StandardSecurityHandler.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rc4.h"
#include "platform/crypto/Rijndael.h"
#include "platform/text/PdfDocEncoding.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace glean {

namespace {

// Fills passwords up to 32 bytes, so an empty password becomes exactly this table. It is also the
// known plain text behind the U check.
const uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                              0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                              0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Works in place and sets the key afresh on each call, so the key stream starts over. Encrypting
// and decrypting are the same operation.
void Rc4(uint8_t* data, std::size_t length, const uint8_t* key, unsigned keyLength)
{
    uint8_t state[258];
    RC4SetKey(key, keyLength, state);
    RC4Crypt(reinterpret_cast<char*>(data), static_cast<unsigned>(length), state);
}

} // namespace

CStandardSecurityHandler::CStandardSecurityHandler(CPdfTrailer* trailer, const CPdfObject* encryptValue,
                                                   CXrefContext* context, const CViewerOpen& viewer)
{
    auto dictionary = context->Resolve(encryptValue);
    const CPdfObject* filter = DictLookup(dictionary.get(), "Filter");
    if (!filter || filter->type != kPdfName || filter->text != "Standard") throw C_PDF_Exception(4);
    const CPdfObject* v = DictLookup(dictionary.get(), "V");
    if (!v || v->type != kPdfNumber) throw C_PDF_Exception(4);
    version = PdfAtoi(v->Text());
    // Version 4 is accepted only with a viewer open.
    if (version != 1 && version != 2 && !(viewer.enabled && version == 4)) throw C_PDF_Exception(4);

    const CPdfObject* length = DictLookup(dictionary.get(), "Length");
    const CPdfObject* r = DictLookup(dictionary.get(), "R");
    const CPdfObject* o = DictLookup(dictionary.get(), "O");
    const CPdfObject* u = DictLookup(dictionary.get(), "U");
    const CPdfObject* p = DictLookup(dictionary.get(), "P");
    // The length is in bits and defaults to 40, that is 5 key bytes.
    keyLength = length && length->type == kPdfNumber ? PdfAtoi(length->Text()) : 40;
    if (version == 4) {
        // Crypt filters: the key is always 128 bits, and each of streams and strings names its
        // filter in CF.
        keyLength = 128;
        const CPdfObject* cf = DictLookup(dictionary.get(), "CF");
        if (!cf) throw C_PDF_Exception(4);
        auto filters = context->Resolve(cf);
        if (!filters || filters->type != kPdfDictionary) throw C_PDF_Exception(4);
        streamMethod_ = ReadCryptFilter(filters.get(), DictLookup(dictionary.get(), "StmF"), context);
        stringMethod_ = ReadCryptFilter(filters.get(), DictLookup(dictionary.get(), "StrF"), context);
        const CPdfObject* metadata = DictLookup(dictionary.get(), "EncryptMetadata");
        encryptMetadata_ = !(metadata && metadata->type == kPdfBoolean && metadata->text == "false");
    }
    // The key holds 16 bytes; a length the key algorithm cannot use refuses the file too.
    if (keyLength > 128 || keyLength < 40 || keyLength % 8 != 0) throw C_PDF_Exception(4);
    // O and U are copied and compared as fixed 32-byte values, so shorter ones are refused here.
    if (!r || r->type != kPdfNumber || !o || o->type != kPdfString || o->length < 32 || !u || u->type != kPdfString ||
        u->length < 32 || !p || p->type != kPdfNumber)
        throw C_PDF_Exception(4);
    revision = PdfAtoi(r->Text());
    if (version == 4 && revision != 4) throw C_PDF_Exception(4);
    owner_.assign(o->text.data(), 32);
    user_.assign(u->text.data(), 32);
    permissions_ = PdfAtoi(p->Text());

    if (!trailer->ID) throw C_PDF_Exception(2);
    const CPdfObject* id = trailer->ID;
    if (id->type != kPdfArray || !id->child) throw C_PDF_Exception(4);
    for (const CPdfObject* e = id->child; e; e = e->next)
        if (e->type != kPdfString) throw C_PDF_Exception(4);
    fileId_.assign(id->child->text.data(), std::min<std::size_t>(16, id->child->text.size()));

    if (!viewer.enabled) {
        // The order matters: CheckUserPassword sets permitted, which is read right after it.
        if (!CheckUserPassword("", 0) || !permitted) throw C_PDF_Exception(3);
        return;
    }
    // The password is tried as given first, then in its PDFDocEncoding form if there is one.
    std::vector<std::string> candidates{viewer.password};
    const std::string encoded = platform::PdfDocEncodedPassword(viewer.password);
    if (!encoded.empty()) candidates.push_back(encoded);
    for (const std::string& candidate : candidates) {
        const int32_t length = static_cast<int32_t>(std::min<std::size_t>(candidate.size(), 32));
        if (CheckUserPassword(candidate.data(), length)) return;
        // An owner password is not checked directly. It decrypts O into a user password, which
        // must then pass the ordinary check; that check also leaves the right file key in place.
        const std::string user = UserPasswordFromOwner(candidate.data(), length);
        if (CheckUserPassword(user.data(), 32)) return;
    }
    throw C_PDF_Exception(3);
}

// Maps a filter name to its cipher through the CF dictionary. "Identity" needs no entry there; a
// name without an entry, or a CFM other than the three below, refuses the file.
CStandardSecurityHandler::Method CStandardSecurityHandler::ReadCryptFilter(const CPdfObject* filters,
                                                                           const CPdfObject* name,
                                                                           CXrefContext* context) const
{
    // Without StmF or StrF the data is not encrypted.
    if (!name) return Method::kNone;
    if (name->type != kPdfName) throw C_PDF_Exception(4);
    if (name->text == "Identity") return Method::kNone;
    const CPdfObject* entry = DictLookup(filters, name->Text());
    if (!entry) throw C_PDF_Exception(4);
    auto filter = context->Resolve(entry);
    if (!filter || filter->type != kPdfDictionary) throw C_PDF_Exception(4);
    const CPdfObject* method = DictLookup(filter.get(), "CFM");
    if (method && method->type == kPdfName && method->text == "AESV2") return Method::kAes;
    if (method && method->type == kPdfName && method->text == "V2") return Method::kRc4;
    if (method && method->type == kPdfName && method->text == "None") return Method::kNone;
    throw C_PDF_Exception(4);
}

std::string CStandardSecurityHandler::UserPasswordFromOwner(const char* password, int32_t passwordLength) const
{
    uint8_t padded[32];
    int32_t n = std::clamp(passwordLength, 0, 32);
    std::memcpy(padded, password, std::size_t(n));
    std::memcpy(padded + n, kPadding, std::size_t(32 - n));
    uint8_t digest[16];
    MD5Context md5;
    MD5Init(&md5);
    MD5Update(&md5, padded, 32);
    MD5Final(digest, &md5);
    // Revision 2 uses 5 bytes here; later revisions follow keyLength, so 128 bits give 16 bytes.
    unsigned bytes = revision >= 3 ? unsigned(keyLength / 8) : 5;
    if (revision >= 3) {
        for (int i = 0; i < 50; ++i) {
            MD5Init(&md5);
            MD5Update(&md5, digest, 16);
            MD5Final(digest, &md5);
        }
    }
    std::string user = owner_;
    uint8_t* data = reinterpret_cast<uint8_t*>(user.data());
    if (revision < 3) {
        Rc4(data, 32, digest, bytes);
        return user;
    }
    // O was encrypted in twenty passes, each with the key bytes XORed with the pass number. Pass 0
    // uses the digest unchanged.
    for (int pass = 19; pass >= 0; --pass) {
        uint8_t passKey[16];
        for (unsigned i = 0; i < bytes; ++i) passKey[i] = uint8_t(digest[i] ^ pass);
        Rc4(data, 32, passKey, bytes);
    }
    return user;
}

// Derives the file key by hashing the padded password, O, the permissions and the file ID. The
// order is part of the format: another order gives a different key and no password would match.
// The dictionary values must be loaded before the call.
void CStandardSecurityHandler::ComputeKey(const char* password, int32_t passwordLength)
{
    uint8_t padded[32];
    int32_t n = std::clamp(passwordLength, 0, 32);
    std::memcpy(padded, password, std::size_t(n));
    std::memcpy(padded + n, kPadding, std::size_t(32 - n));
    // The permissions are hashed low byte first whatever the machine's byte order: -4 becomes FC
    // FF FF FF.
    uint8_t flags[4] = {uint8_t(permissions_), uint8_t(permissions_ >> 8), uint8_t(permissions_ >> 16),
                        uint8_t(uint32_t(permissions_) >> 24)};
    MD5Context md5;
    MD5Init(&md5);
    MD5Update(&md5, padded, 32);
    MD5Update(&md5, owner_.data(), 32);
    MD5Update(&md5, flags, 4);
    MD5Update(&md5, fileId_.data(), fileId_.size());
    // Metadata left in clear changes the key itself, so missing this step would make the password
    // check fail.
    if (revision >= 4 && !encryptMetadata_) {
        const uint8_t all[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        MD5Update(&md5, all, 4);
    }
    uint8_t digest[16];
    MD5Final(digest, &md5);
    int32_t bytes = keyLength / 8;
    if (revision >= 3) {
        for (int i = 0; i < 50; ++i) {
            MD5Init(&md5);
            // Only the key's own length is hashed again, unlike the owner key, whose rounds take
            // all 16 bytes.
            MD5Update(&md5, digest, std::size_t(bytes));
            MD5Final(digest, &md5);
        }
    }
    // All 16 bytes are copied, but the callers use only the first keyLength / 8.
    std::memcpy(key, digest, 16);
}

// Recomputes U from the password and compares it with the stored value. It replaces key and
// permitted even when the password is wrong.
bool CStandardSecurityHandler::CheckUserPassword(const char* password, int32_t passwordLength)
{
    ComputeKey(password, passwordLength);
    // Value 4 allows printing and 8 changing; either one is enough. With -4 both are set, with -64
    // neither.
    permitted = (permissions_ & 4) != 0 || (permissions_ & 8) != 0;
    unsigned n = unsigned(keyLength / 8);
    // From revision 3 on, U holds the encrypted hash of the padding and file ID. The hash is
    // encrypted once with the key and 19 times with variants of it.
    if (revision >= 3) {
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
        // Only the first 16 bytes of U carry the hash; the rest is filler and must not be
        // compared.
        return std::memcmp(result, user_.data(), 16) == 0;
    }
    // Revision 2 encrypts the padding itself, so all 32 bytes count.
    uint8_t result[32];
    std::memcpy(result, kPadding, 32);
    Rc4(result, 32, key, n);
    return std::memcmp(result, user_.data(), 32) == 0;
}

// Decrypts with a key made for one object, so the numbers must be those of the object that holds
// the data.
void CStandardSecurityHandler::DecryptString(std::string& bytes, int32_t objectNumber, int32_t generation,
                                             bool isString) const
{
    const Method method = isString ? stringMethod_ : streamMethod_;
    if (bytes.empty() || method == Method::kNone) return;
    unsigned n = unsigned(keyLength / 8);
    // Room for the longest case: 16 key bytes, 5 number bytes and 4 salt bytes.
    uint8_t material[25];
    std::memcpy(material, key, n);
    // The low three bytes of the object number and low two of the generation go in, lowest first:
    // object 300 adds 2C 01 00.
    material[n] = uint8_t(objectNumber);
    material[n + 1] = uint8_t(objectNumber >> 8);
    material[n + 2] = uint8_t(objectNumber >> 16);
    material[n + 3] = uint8_t(generation);
    material[n + 4] = uint8_t(generation >> 8);
    unsigned materialLength = n + 5;
    if (method == Method::kAes) {
        // AES keys add this fixed salt, so they differ from the RC4 key of the same object.
        std::memcpy(material + materialLength, "sAlT", 4);
        materialLength += 4;
    }
    uint8_t digest[16];
    MD5Context md5;
    MD5Init(&md5);
    MD5Update(&md5, material, materialLength);
    MD5Final(digest, &md5);
    if (method == Method::kRc4) {
        // The object key is five bytes longer than the file key, up to the digest's 16: a 40-bit
        // file key gives 10 bytes, a 128-bit one 16.
        Rc4(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), digest, std::min(n + 5, 16u));
        return;
    }
    // The first block is the chain value; a cut-off last block is dropped, damaged padding
    // (a last byte outside 1 to 16) removes nothing.
    std::size_t cipherLength = bytes.size() < 16 ? 0 : (bytes.size() - 16) / 16 * 16;
    // Nothing is left without at least one whole block after the chain block.
    if (cipherLength == 0) {
        bytes.clear();
        return;
    }
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    CRijndael cipher;
    cipher.MakeKey(digest, data, 16, 16);
    cipher.Decrypt(data + 16, data + 16, static_cast<unsigned>(cipherLength), CRijndael::kCBC);
    // For 48 bytes of input cipherLength is 32, so the padding count is at offset 47; a 5 there
    // leaves 27 bytes.
    unsigned pad = data[16 + cipherLength - 1];
    if (pad >= 1 && pad <= 16) cipherLength -= pad;
    bytes.erase(0, 16);
    bytes.resize(cipherLength);
}

// Decrypts only the first length bytes of the text. Bytes after them are set aside and put back
// unchanged, and length is updated because AES shortens the data.
void CStandardSecurityHandler::DecryptStream(CPdfObject* stream) const
{
    if (stream->length <= 0) return;
    std::size_t length = std::min<std::size_t>(std::size_t(stream->length), stream->text.size());
    std::string tail = stream->text.substr(length);
    stream->text.resize(length);
    DecryptString(stream->text, stream->objNum, stream->genNum, false);
    stream->length = static_cast<int32_t>(stream->text.size());
    stream->text += tail;
}

} // namespace glean
