/*
 * Checks a PDF's encryption dictionary, finds a password that opens it and decrypts strings and
 * streams with keys derived from the two. The constructor reads and validates the entries first
 * and tries passwords last, because key derivation draws on the key length, revision, flags, O
 * entry and file identifier. An owner password is turned into the user password it protects, so
 * CheckUserPassword decides both kinds. What is kept is the accepted password, not a key:
 * DecryptData derives the file key again on each call and mixes in the object's numbers.
 */
#include "engine/reader/security/Decryptor.h"

#include "engine/reader/CosDict.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosString.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rc4.h"
#include "platform/crypto/Rijndael.h"
#include "platform/text/PdfDocEncoding.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

const Decryptor::Padded Decryptor::kPadding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A,
};

namespace {

// A copy: the name lives only as long as the object that a lookup handed out. Empty when the
// object is not a name.
std::string NameOf(const CosObjOwner& object)
{
    const auto* name = CosAs<CosName>(object);
    return name ? std::string(name->GetName()) : std::string();
}

// "O" and "U" must hold exactly 32 bytes.
Decryptor::Padded Read32(const CosDict& dict, const char* key)
{
    CosObjOwner value = dict.Get(key, true);
    const auto* string = CosAs<CosString>(value);
    if (!string)
        throw Decryptor::InvalidEncryption();
    int length = 0;
    std::unique_ptr<char[]> bytes(string->GetBytes(&length));
    if (length != 32)
        throw Decryptor::InvalidEncryption();
    Decryptor::Padded result;
    std::memcpy(result.data(), bytes.get(), 32);
    return result;
}

// RC4 passes 1 to 19 of revisions 3 and 4, each with the key XORed with the pass number.
void RC4Passes(uint8_t* data, unsigned length, const uint8_t* key, int keyLength)
{
    // Large enough for the longest key, since the constructor limits length_ to 128 bits.
    uint8_t passKey[16];
    uint8_t state[258];
    for (int pass = 1; pass <= 19; ++pass) {
        for (int i = 0; i < keyLength; ++i)
            passKey[i] = uint8_t(key[i] ^ pass);
        RC4SetKey(passKey, unsigned(keyLength), state);
        RC4Crypt(reinterpret_cast<char*>(data), length, state);
    }
}

void RC4Once(uint8_t* data, unsigned length, const uint8_t* key, int keyLength)
{
    uint8_t state[258];
    RC4SetKey(key, unsigned(keyLength), state);
    RC4Crypt(reinterpret_cast<char*>(data), length, state);
}

} // namespace

// Cuts the password to 32 bytes and fills the rest from the start of kPadding: 5 password bytes
// are followed by the first 27 padding bytes, and an empty password gives the padding alone. A
// null pointer is allowed with length 0, as it is then not read.
Decryptor::Padded Decryptor::Pad(const uint8_t* password, int length)
{
    int used = std::clamp(length, 0, 32);
    Padded padded;
    if (used)
        std::memcpy(padded.data(), password, used);
    std::memcpy(padded.data() + used, kPadding.data(), 32 - used);
    return padded;
}

Decryptor::Decryptor(const char* candidates, const CosDict* encrypt, const char* fileId, int fileIdLength)
{
    // Without an identifier fileId_ stays empty and adds nothing to the hashes.
    if (fileId && fileIdLength > 0)
        fileId_.assign(fileId, size_t(fileIdLength));
    if (!encrypt)
        throw InvalidEncryption();
    const CosDict& dict = *encrypt;

    if (NameOf(dict.Get("Filter", true)) != "Standard")
        throw InvalidEncryption();

    // When the entry is absent V_ keeps its initial value, which the check further down then
    // judges.
    CosObjOwner version = dict.Get("V", true);
    if (version) {
        const auto* integer = CosAs<CosInteger>(version);
        if (!integer)
            throw InvalidEncryption();
        V_ = integer->GetValue();
    }
    if (V_ == 4) {
        ReadCryptFilters(dict);
        CosObjOwner metadata = dict.Get("EncryptMetadata", true);
        if (const auto* flag = CosAs<CosBoolean>(metadata))
            encryptMetadata_ = flag->GetValue();
    }
    if (V_ != 1 && V_ != 2 && V_ != 4)
        throw InvalidEncryption();

    CosObjOwner length = dict.Get("Length", true);
    if (length) {
        const auto* integer = CosAs<CosInteger>(length);
        if (!integer)
            throw InvalidEncryption();
        length_ = integer->GetValue();
    } else if (V_ == 4) {
        throw InvalidEncryption();
    }
    // These limits make the key 5 to 16 whole bytes, which the 16-byte key buffers rely on.
    // Version 4 has to state exactly 128.
    if (length_ % 8 != 0 || length_ < 40 || length_ > 128 || (V_ == 4 && length_ != 128))
        throw InvalidEncryption();

    CosObjOwner revision = dict.Get("R", true);
    if (const auto* integer = CosAs<CosInteger>(revision)) {
        R_ = integer->GetValue();
    } else if (const auto* real = CosAs<CosFixed>(revision)) {
        // Checked as a real first: a huge or NaN value must not reach the conversion.
        double value = real->GetValue();
        R_ = value >= 2.0 && value < 5.0 ? int(value) : 0;
    } else {
        throw InvalidEncryption();
    }
    if (R_ < 2 || R_ > 4)
        throw InvalidEncryption();

    CosObjOwner flagsObject = dict.Get("P", true);
    const auto* flags = CosAs<CosInteger>(flagsObject);
    if (!flags)
        throw InvalidEncryption();
    // P_ stays as the file has it because ComputeKey hashes it. permissions_ is a separate value,
    // which TryOwner may raise.
    P_ = flags->GetValue();
    permissions_ = P_;

    O_ = Read32(dict, "O");
    U_ = Read32(dict, "U");

    TestPasswords(candidates);
}

void Decryptor::ReadCryptFilters(const CosDict& encrypt)
{
    CosObjOwner filters = encrypt.Get("CF", true);
    const auto* cf = CosAs<CosDict>(filters);
    if (!cf)
        throw InvalidEncryption();
    std::string streamFilter = NameOf(encrypt.Get("StmF", true));
    if (streamFilter.empty())
        throw InvalidEncryption();
    // Streams and strings name their filters separately, so one document can use AES for one kind
    // and RC4 for the other.
    streamAes_ = ReadCryptFilter(*cf, streamFilter.c_str());
    std::string stringFilter = NameOf(encrypt.Get("StrF", true));
    if (stringFilter.empty())
        throw InvalidEncryption();
    stringAes_ = ReadCryptFilter(*cf, stringFilter.c_str());
}

// True means AES and false RC4. Another method throws, because decrypting with the wrong cipher
// would yield garbage without any error.
bool Decryptor::ReadCryptFilter(const CosDict& filters, const char* name)
{
    CosObjOwner entry = filters.Get(name, true);
    const auto* filter = CosAs<CosDict>(entry);
    if (!filter)
        throw InvalidEncryption();
    std::string method = NameOf(filter->Get("CFM", true));
    if (method == "AESV2")
        return true;
    if (method == "V2")
        return false;
    throw InvalidEncryption();
}

void Decryptor::TestPasswords(const char* candidates)
{
    std::vector<std::string> list;
    // The candidates are zero-terminated strings laid end to end, with an empty one closing the
    // list: "a\0bc\0\0" gives "a" and "bc". The empty password therefore cannot be listed and is
    // tried separately below.
    for (const char* p = candidates; p && *p; p += std::strlen(p) + 1)
        list.emplace_back(p);
    auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    auto size = [](const std::string& s) { return int(std::min<size_t>(s.size(), 32)); };

    // Owner attempts precede user attempts with the same bytes, so a password valid as both gets
    // the owner's permissions. The first success sets active_, which stops the remaining loops.
    active_ = TryOwner(nullptr, 0);
    for (size_t i = 0; !active_ && i < list.size(); ++i)
        active_ = TryOwner(bytes(list[i]), size(list[i]));
    if (!active_)
        active_ = TryUser(nullptr, 0);
    for (size_t i = 0; !active_ && i < list.size(); ++i)
        active_ = TryUser(bytes(list[i]), size(list[i]));
    // These revisions hash the password's PDFDocEncoding bytes, which a password typed as
    // UTF-8 only matches in ASCII: where the bytes as given fail, their encoded form is tried.
    std::vector<std::string> encoded;
    for (const std::string& candidate : list)
        if (std::string form = platform::PdfDocEncodedPassword(candidate); !form.empty())
            encoded.push_back(std::move(form));
    for (size_t i = 0; !active_ && i < encoded.size(); ++i)
        active_ = TryOwner(bytes(encoded[i]), size(encoded[i]));
    for (size_t i = 0; !active_ && i < encoded.size(); ++i)
        active_ = TryUser(bytes(encoded[i]), size(encoded[i]));
    // A wrong password is told apart from a damaged dictionary for every version, AES too,
    // so that the caller can ask for the password again.
    if (!active_)
        throw WrongPassword();
}

// Recovers a user password from O and tests it. A wrong owner password merely recovers garbage,
// which fails the check.
bool Decryptor::TryOwner(const uint8_t* owner, int length)
{
    Padded user = UserPasswordFromOwner(owner, length);
    if (!CheckUserPassword(user.data(), 32))
        return false;
    password_ = user;
    passwordLength_ = 32;
    // Sets every bit but the lowest two, 0xFFFFFFFC, in place of the restrictions in P. P_ itself
    // must not change here, or the derived key would no longer match the file.
    permissions_ = -4;
    return true;
}

bool Decryptor::TryUser(const uint8_t* user, int length)
{
    if (!CheckUserPassword(user, length))
        return false;
    // Stored already padded, together with the original length. ComputeKey pads it again from
    // those first `length` bytes and arrives at the same 32.
    password_ = Pad(user, length);
    passwordLength_ = length;
    return true;
}

// Derives the file key and returns its length in bytes. The order of the hash updates is part of
// the PDF standard, so swapping two of them yields a key that opens nothing.
int Decryptor::ComputeKey(const uint8_t* password, int length, uint8_t key[16]) const
{
    const int n = length_ / 8;
    Padded padded = Pad(password, length);
    // The flags are hashed low byte first, whatever the machine's byte order: a P of -4 gives FC
    // FF FF FF.
    uint8_t flags[4];
    for (int i = 0; i < 4; ++i)
        flags[i] = uint8_t(uint32_t(P_) >> (8 * i));
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, padded.data(), 32);
    MD5Update(&context, O_.data(), 32);
    MD5Update(&context, flags, 4);
    MD5Update(&context, fileId_.data(), fileId_.size());
    if (R_ >= 4 && !encryptMetadata_) {
        static const uint8_t kAllOnes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        MD5Update(&context, kAllOnes, 4);
    }
    uint8_t digest[16];
    MD5Final(digest, &context);
    if (R_ >= 3) {
        // Each round hashes only the n key bytes, whereas UserPasswordFromOwner hashes all 16. For
        // keys shorter than 128 bits the results differ, so the two loops cannot share code as
        // they stand.
        for (int i = 0; i < 50; ++i) {
            MD5Init(&context);
            MD5Update(&context, digest, n);
            MD5Final(digest, &context);
        }
    }
    std::memcpy(key, digest, n);
    return n;
}

// Computes the U value that a given user password would have produced. Revision 2 encrypts the 32
// padding bytes once; later revisions encrypt a 16-byte hash of the padding and the file
// identifier twenty times, and zeros fill the second half.
Decryptor::Padded Decryptor::ComputeU(const uint8_t* password, int length) const
{
    uint8_t key[16];
    int n = ComputeKey(password, length, key);
    Padded result = kPadding;
    if (R_ == 2) {
        RC4Once(result.data(), 32, key, n);
        return result;
    }
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, kPadding.data(), 32);
    MD5Update(&context, fileId_.data(), fileId_.size());
    MD5Final(result.data(), &context);
    RC4Once(result.data(), 16, key, n);
    RC4Passes(result.data(), 16, key, n);
    std::fill(result.begin() + 16, result.end(), 0);
    return result;
}

bool Decryptor::CheckUserPassword(const uint8_t* password, int length) const
{
    Padded u = ComputeU(password, length);
    // From revision 3 on, only the first 16 bytes of U carry the check value; the rest is
    // arbitrary filler, and comparing it would reject correct passwords.
    return std::memcmp(u.data(), U_.data(), R_ == 2 ? 32 : 16) == 0;
}

Decryptor::Padded Decryptor::UserPasswordFromOwner(const uint8_t* owner, int length) const
{
    const int n = length_ / 8;
    Padded padded = Pad(owner, length);
    uint8_t digest[16];
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, padded.data(), 32);
    MD5Final(digest, &context);
    if (R_ >= 3) {
        for (int i = 0; i < 50; ++i) {
            MD5Init(&context);
            MD5Update(&context, digest, 16);
            MD5Final(digest, &context);
        }
    }
    // Every pass XORs a key stream, so undoing them in any order gives the same bytes.
    Padded user = O_;
    // This is pass 0, where the key XORed with the pass number is the key itself. Revision 2 needs
    // no more, and later ones add passes 1 to 19.
    RC4Once(user.data(), 32, digest, n);
    if (R_ >= 3)
        RC4Passes(user.data(), 32, digest, n);
    return user;
}

// Works in place: `data` is overwritten and, for AES, `length` is lowered to the plain size. RC4
// keeps the length.
void Decryptor::DecryptData(int objectNumber, int generation, char* data, unsigned* length, bool isString) const
{
    if (!active_)
        return;
    const bool aes = isString ? stringAes_ : streamAes_;
    // Room for the file key, three bytes of object number, two of generation and the four AES
    // bytes. Object 300, generation 0 adds 2C 01 00 00 00 after the key.
    uint8_t material[16 + 5 + 4];
    int n = ComputeKey(password_.data(), passwordLength_, material);
    material[n] = uint8_t(objectNumber);
    material[n + 1] = uint8_t(objectNumber >> 8);
    material[n + 2] = uint8_t(objectNumber >> 16);
    material[n + 3] = uint8_t(generation);
    material[n + 4] = uint8_t(generation >> 8);
    int materialLength = n + 5;
    if (aes) {
        std::memcpy(material + materialLength, "sAlT", 4);
        materialLength += 4;
    }
    uint8_t objectKey[16];
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, material, size_t(materialLength));
    MD5Final(objectKey, &context);

    if (!aes) {
        uint8_t state[258];
        // The object key is five bytes longer than the file key but at most 16: a 40-bit file key
        // gives 10 bytes, a 128-bit one gives 16 rather than 21.
        RC4SetKey(objectKey, unsigned(std::min(n + 5, 16)), state);
        RC4Crypt(data, *length, state);
        return;
    }
    // AES data opens with a 16-byte initialization vector. Anything shorter cannot hold one and
    // throws, while exactly 16 bytes is an empty value.
    if (*length < 16)
        throw InvalidEncryption();
    unsigned cipherLength = *length - 16;
    if (cipherLength == 0) {
        *length = 0;
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    CRijndael cipher;
    cipher.MakeKey(objectKey, bytes, 16, 16);
    // Decrypts into a buffer of its own, and the result is then copied to the start of `data`,
    // where the vector stood.
    std::vector<uint8_t> plain(cipherLength);
    cipher.Decrypt(bytes + 16, plain.data(), cipherLength, CRijndael::kCBC);
    // Damaged padding (a last byte outside 1 to 16) removes nothing: the bytes stay readable.
    unsigned pad = plain.back();
    // The last plain byte tells how many padding bytes to drop: 32 decrypted bytes ending in 5
    // leave 27.
    if (pad >= 1 && pad <= 16)
        cipherLength -= pad;
    std::memcpy(data, plain.data(), cipherLength);
    *length = cipherLength;
}
