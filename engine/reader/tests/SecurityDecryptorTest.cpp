// The standard security handler against encryption dictionaries made here: O and U are computed
// by the encrypting side of the key algorithms, written out below from the digest and ciphers.
#include "engine/reader/CosDict.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/CosString.h"
#include "engine/reader/security/Decryptor.h"
#include "engine/reader/security/DecryptorHolder.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rc4.h"
#include "platform/crypto/Rijndael.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Plays the encrypting side of the standard handler and checks that the reader undoes it.
// Encryption holds a writer's choices and derives O from both passwords, the file key from O, P
// and the file id, U from the file key, and a key per object; Dict prints the result as PDF text.
// MakeDict parses that text, Open hands it to a Decryptor, and Outcome turns exceptions into
// strings. The tests vary the passwords, the dictionary text or the encrypted data, and the last
// ones go through CosDoc and DecryptorHolder.
const std::string kPadding("\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
                           "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
                           32);

// Returns the 16 raw bytes, not hex digits, because digests are hashed again and cut into keys.
std::string Md5(const std::string& data)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, data.data(), data.size());
    uint8_t digest[16];
    MD5Final(digest, &context);
    return std::string(reinterpret_cast<char*>(digest), 16);
}

// Takes the data by value and works on that copy. RC4 is its own inverse, so what this encrypts
// the decryptor restores with the same key.
std::string Rc4(const std::string& key, std::string data)
{
    uint8_t state[258];
    RC4SetKey(reinterpret_cast<const uint8_t*>(key.data()), unsigned(key.size()), state);
    RC4Crypt(data.data(), unsigned(data.size()), state);
    return data;
}

// Makes the key of one extra RC4 pass by XORing each key byte with the pass number: with value 1 a
// byte 0x10 becomes 0x11.
std::string Xored(const std::string& key, int value)
{
    std::string out = key;
    for (char& c : out)
        c = char(c ^ value);
    return out;
}

// Brings a password to exactly 32 bytes: "user" gets the first 28 bytes of kPadding, an empty
// password becomes all of kPadding, and 40 bytes are cut to 32.
std::string Pad(const std::string& password)
{
    std::string head = password.substr(0, 32);
    return head + kPadding.substr(0, 32 - head.size());
}

// Writes a PDF hexadecimal string, so binary O and U need no escaping. The loop variable is
// unsigned, which keeps the shift within 0 to 15 for bytes of 0x80 and above.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out + ">";
}

// What a writer chooses when it encrypts a document.
struct Encryption {
    int V = 2;
    int R = 3;
    // In bits; KeyBytes turns it into bytes, so 40 gives 5 and 128 gives 16.
    int length = 128;
    int P = -3904;
    std::string user = "user";
    std::string owner = "owner";
    // Enters both the file key and U, so whoever opens the dictionary must pass these same 16
    // bytes.
    std::string fileId = std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10", 16);
    const char* streamMethod = "AESV2";  // V 4 only
    const char* stringMethod = "AESV2";
    // Changes the key only from revision 4 on, and is written into the dictionary only for V 4.
    bool encryptMetadata = true;

    int KeyBytes() const { return length / 8; }

    // Encrypts the padded user password under a key made from the owner password, so whoever knows
    // the owner password can recover the user password. Without an owner password the user
    // password takes its place.
    std::string O() const
    {
        std::string digest = Md5(Pad(owner.empty() ? user : owner));
        // These rounds hash the whole 16-byte digest, while those in FileKey hash only its first
        // KeyBytes bytes. The difference shows with keys shorter than 128 bits, so the two loops
        // must not be merged.
        if (R >= 3)
            for (int i = 0; i < 50; ++i)
                digest = Md5(digest);
        std::string key = digest.substr(0, KeyBytes());
        std::string o = Rc4(key, Pad(user));
        // Together with the pass above this makes 20 RC4 passes, the first with the plain key and
        // the others with the key XORed with 1 to 19.
        if (R >= 3)
            for (int i = 1; i <= 19; ++i)
                o = Rc4(Xored(key, i), o);
        return o;
    }

    // Yields a key for whatever password it is given; only comparison with U tells whether it is
    // the right one. The order of the hashed parts is fixed, and changing it gives another key.
    std::string FileKey(const std::string& password) const
    {
        std::string flags;
        // P goes in as four bytes, lowest first: -3904 is 0xFFFFF0C0 as an unsigned value, so C0
        // F0 FF FF is appended.
        for (int i = 0; i < 4; ++i)
            flags.push_back(char(uint32_t(P) >> (8 * i)));
        // The four 0xFF bytes are added only when metadata stays in clear; otherwise the empty
        // literal adds nothing.
        std::string digest = Md5(Pad(password) + O() + flags + fileId + (R >= 4 && !encryptMetadata ? "\xFF\xFF\xFF\xFF" : ""));
        if (R >= 3)
            for (int i = 0; i < 50; ++i)
                digest = Md5(digest.substr(0, KeyBytes()));
        return digest.substr(0, KeyBytes());
    }

    // Revision 2 encrypts the 32 padding bytes directly. Later revisions encrypt the 16-byte
    // digest of padding and file id in 20 passes, and the tail brings the result to the same 32
    // bytes.
    std::string U() const
    {
        std::string key = FileKey(user);
        if (R == 2)
            return Rc4(key, kPadding);
        std::string u = Rc4(key, Md5(kPadding + fileId));
        for (int i = 1; i <= 19; ++i)
            u = Rc4(Xored(key, i), u);
        // The tail is arbitrary for revisions 3 and 4.
        return u + std::string(16, '\x5A');
    }

    // Mixes the file key with three bytes of the object number and two of the generation, lowest
    // first: 0x12345 and 0x203 add 45 23 01 03 02. AES adds a salt, so the two ciphers get
    // different keys for one object. The full 16 bytes are returned, and callers with short RC4
    // keys must cut them to the key length plus 5.
    std::string ObjectKey(int number, int generation, bool aes) const
    {
        std::string material = FileKey(user);
        for (int i = 0; i < 3; ++i)
            material.push_back(char(number >> (8 * i)));
        material.push_back(char(generation));
        material.push_back(char(generation >> 8));
        return Md5(material + (aes ? "sAlT" : ""));
    }

    // Takes O and U as arguments so that a test can pair damaged or foreign values with the other
    // entries. Several tests replace pieces of this text by exact match, so a change in its
    // spacing or order breaks their patterns.
    std::string Dict(const std::string& o, const std::string& u) const
    {
        std::string text = "<< /Filter /Standard /V " + std::to_string(V) + " /R " + std::to_string(R) +
                           " /Length " + std::to_string(length) + " /P " + std::to_string(P) + " /O " + Hex(o) +
                           " /U " + Hex(u);
        if (V == 4) {
            // Strings and streams get separate filters so that their methods can differ. Only
            // StdCF has a Length after its method, which lets a test aim "/CFM /AESV2 /Length" at
            // the string filter even when both use AESV2.
            text += std::string(" /CF << /StdCF << /CFM /") + stringMethod + " /Length 16 >> /StmCF << /CFM /" +
                    streamMethod + " >> >> /StrF /StdCF /StmF /StmCF";
            if (!encryptMetadata)
                text += " /EncryptMetadata false";
        }
        return text + " >>";
    }
    std::string Dict() const { return Dict(O(), U()); }
};

// Ties V to the revision: R 2 goes with V 1, later revisions with V 2.
Encryption Rc4Setup(int R, int length)
{
    Encryption setup;
    setup.R = R;
    setup.V = R == 2 ? 1 : 2;
    setup.length = length;
    return setup;
}

// Keeps the default length of 128 bits and AESV2 for both strings and streams.
Encryption AesSetup()
{
    Encryption setup;
    setup.V = 4;
    setup.R = 4;
    return setup;
}

// The source only points into the text. Tests pass temporaries such as setup.Dict() and use the
// dictionary afterwards, so it must not depend on the text once built.
std::unique_ptr<CosDict> MakeDict(const std::string& text)
{
    CosObjSource source;
    source.text = text.data();
    source.length = int(text.size());
    source.objectNumber = 7;
    return std::make_unique<CosDict>(source);
}

// Ends each password with a NUL and the list with one more: {"user"} becomes "user" and two NULs,
// and an empty list becomes a single NUL.
std::string Candidates(std::initializer_list<std::string> passwords)
{
    std::string list;
    for (const std::string& p : passwords)
        list += p + '\0';
    return list + '\0';
}

// Uses nothing of the setup but its file id, so the text may come from another setup or be
// damaged. The dictionary dies on return while the decryptor lives on, so the constructor has to
// take all it needs from it.
std::unique_ptr<Decryptor> Open(const Encryption& setup, const std::string& candidates, const std::string& text)
{
    auto dict = MakeDict(text);
    return std::make_unique<Decryptor>(candidates.c_str(), dict.get(), setup.fileId.data(), int(setup.fileId.size()));
}

std::unique_ptr<Decryptor> Open(const Encryption& setup, const std::string& candidates)
{
    return Open(setup, candidates, setup.Dict());
}

// "ok", or the what() of the exception.
template <class Action>
std::string Outcome(Action&& action)
{
    // Handlers are tried in order, so the two specific types stay ahead of the general
    // runtime_error. The prefix records which one caught the exception.
    try {
        action();
    } catch (const Decryptor::WrongPassword& e) {
        return std::string("WrongPassword: ") + e.what();
    } catch (const Decryptor::InvalidEncryption& e) {
        return std::string("InvalidEncryption: ") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error: ") + e.what();
    }
    return "ok";
}

// Carries the prefix Outcome adds, so a comparison checks the exception's type as well as its
// text.
const char* const kWrongPassword = "WrongPassword: File encrypted - no matching password";
const char* const kInvalidEncryption = "InvalidEncryption: Invalid encryption object";

TEST(SecurityDecryptor, PasswordsOpenAsUserOrOwnerForEachRevision)
{
    struct Case {
        const char* name;
        Encryption setup;
    };
    // The 56-bit setup has a 7-byte key at revision 3, where hashing the whole digest or only its
    // first KeyBytes bytes gives different results.
    const Case setups[] = {
        {"RC4 40 R2", Rc4Setup(2, 40)},
        {"RC4 56 R3", Rc4Setup(3, 56)},
        {"RC4 128 R3", Rc4Setup(3, 128)},
        {"AES 128 R4", AesSetup()},
    };
    for (const Case& c : setups) {
        SCOPED_TRACE(c.name);
        {
            auto user = Open(c.setup, Candidates({"user"}));
            EXPECT_TRUE(user->IsActive());
            EXPECT_EQ(user->GetPermissions(), c.setup.P);
            EXPECT_EQ(user->GetPasswordLength(), 4);
        }
        {
            auto owner = Open(c.setup, Candidates({"owner"}));
            // The owner password gives -4 whatever P says; with the user password P itself comes
            // back.
            EXPECT_EQ(owner->GetPermissions(), -4);
            // O holds the user password padded to 32 bytes, and that length is expected here, not
            // the 5 bytes of "owner".
            EXPECT_EQ(owner->GetPasswordLength(), 32);
        }
        // A wrong password is reported as such for AES too, not as a damaged dictionary.
        EXPECT_EQ(Outcome([&] { Open(c.setup, Candidates({"nope"})); }), kWrongPassword);
        // With an empty list the empty password is what gets tried, and it fails here because
        // neither password is empty.
        EXPECT_EQ(Outcome([&] { Open(c.setup, Candidates({})); }), kWrongPassword);
    }
}

TEST(SecurityDecryptor, EmptyPasswordsAndCandidateOrder)
{
    Encryption emptyUser = Rc4Setup(3, 128);
    emptyUser.user = "";
    // No password is named, yet the file opens, because its user password is empty. The owner
    // password is still "owner", so P applies and not -4.
    auto noCandidates = Open(emptyUser, Candidates({}));
    EXPECT_EQ(noCandidates->GetPermissions(), emptyUser.P);
    EXPECT_EQ(noCandidates->GetPasswordLength(), 0);
    // A null list must act like an empty one. The temporary dictionary lives until the end of this
    // statement, which covers the constructor call.
    auto nullList = std::make_unique<Decryptor>(nullptr, MakeDict(emptyUser.Dict()).get(), emptyUser.fileId.data(), 16);
    EXPECT_EQ(nullList->GetPermissions(), emptyUser.P);

    // With both passwords empty, the empty owner password comes first.
    Encryption bothEmpty = emptyUser;
    // O then falls back to the user password, which is empty too, so the empty password is valid
    // in both roles.
    bothEmpty.owner = "";
    EXPECT_EQ(Open(bothEmpty, Candidates({}))->GetPermissions(), -4);

    // Every candidate is tried as owner before any is tried as user.
    Encryption setup = Rc4Setup(3, 128);
    // "user" stands first and would open the file with P; getting -4 shows that "owner" was
    // matched before it.
    EXPECT_EQ(Open(setup, Candidates({"user", "owner"}))->GetPermissions(), -4);
    EXPECT_EQ(Open(setup, Candidates({"nope", "user"}))->GetPermissions(), setup.P);
}

// A password typed as UTF-8 opens a file that stores its PDFDocEncoding bytes, as user and as
// owner password; bytes as given are tried first, so a file that stores the UTF-8 bytes opens
// with them too.
TEST(SecurityDecryptor, PasswordTypedAsUtf8MatchesItsPdfDocEncodingBytes)
{
    const std::string typed = "p\xC3\xA4ssw\xC3\xB6rd\xE2\x82\xAC";  // pässwörd€
    const std::string stored = "p\xE4ssw\xF6rd\xA0";                 // the same in PDFDocEncoding
    Encryption setup = Rc4Setup(3, 128);
    setup.user = stored;
    setup.owner = "o\xE4";
    auto user = Open(setup, Candidates({typed}));
    EXPECT_EQ(user->GetPermissions(), setup.P);
    // The stored form has 9 bytes and the typed form 13, so the length tells which of the two
    // matched.
    EXPECT_EQ(user->GetPasswordLength(), int(stored.size()));
    EXPECT_EQ(Open(setup, Candidates({"o\xC3\xA4"}))->GetPermissions(), -4);
    // This converts as well but spells another password, so trying a second encoding must not let
    // it through.
    EXPECT_EQ(Outcome([&] { Open(setup, Candidates({"p\xC3\xA4ssw\xC3\xB6rt"})); }), kWrongPassword);

    Encryption asUtf8 = Rc4Setup(3, 128);
    asUtf8.user = typed;
    // Here U was made from the UTF-8 bytes, so the length is 13, not the 9 of the converted form.
    EXPECT_EQ(Open(asUtf8, Candidates({typed}))->GetPasswordLength(), int(typed.size()));
}

TEST(SecurityDecryptor, OnlyTheFirst32BytesOfAPasswordCount)
{
    Encryption setup = AesSetup();
    setup.user = std::string(32, 'u');
    setup.owner = std::string(40, 'o');
    // The 39 bytes given are cut to the 32 that went into the key.
    EXPECT_EQ(Open(setup, Candidates({std::string(32, 'u') + "ignored"}))->GetPermissions(), setup.P);
    EXPECT_EQ(Open(setup, Candidates({std::string(32, 'o')}))->GetPermissions(), -4);
    // One byte short, the password is filled up with the first padding byte, 0x28, where the key
    // was made with 'u'.
    EXPECT_EQ(Outcome([&] { Open(setup, Candidates({std::string(31, 'u')})); }), kWrongPassword);
}

TEST(SecurityDecryptor, RevisionTwoComparesAllOfUAndLaterOnlyHalf)
{
    for (int R : {2, 3}) {
        SCOPED_TRACE(R);
        Encryption setup = Rc4Setup(R, R == 2 ? 40 : 128);
        std::string u = setup.U();
        // Byte 20 lies in the second half of U. For revision 2 that is part of the encrypted
        // padding and has to match; for revision 3 it belongs to the arbitrary tail and must be
        // ignored.
        u[20] = char(u[20] ^ 1);
        std::string text = setup.Dict(setup.O(), u);
        EXPECT_EQ(Outcome([&] { Open(setup, Candidates({"user"}), text); }), R == 2 ? kWrongPassword : "ok");
    }
}

TEST(SecurityDecryptor, MetadataFlagEntersTheKeyFromRevisionFour)
{
    Encryption setup = AesSetup();
    setup.encryptMetadata = false;
    EXPECT_EQ(Open(setup, Candidates({"user"}))->GetPermissions(), setup.P);
    // The same O and U under a dictionary that keeps the default no longer match.
    Encryption withDefault = setup;
    withDefault.encryptMetadata = true;
    // O does not depend on the flag, but the file key and so U do. Only the dictionary text comes
    // from withDefault, so the reader computes a key without the four 0xFF bytes and finds no
    // match.
    EXPECT_EQ(Outcome([&] { Open(setup, Candidates({"user"}), withDefault.Dict(setup.O(), setup.U())); }), kWrongPassword);
}

TEST(SecurityDecryptor, MalformedOrUnsupportedDictionariesAreInvalid)
{
    const Encryption rc4 = Rc4Setup(3, 128);
    const Encryption aes = AesSetup();
    // Changes the first occurrence only, so "/Length 128" hits the dictionary's own entry and not
    // a filter's. A pattern that is not found fails the test, as the row would otherwise run on an
    // undamaged dictionary.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // With its angle brackets this has 66 characters. Dropping the last three and closing again
    // leaves 31 bytes; dropping one and adding "00>" makes 33.
    const std::string o = Hex(rc4.O());
    struct Case {
        const char* name;
        std::string text;
        const char* outcome;
    };
    // Each row changes one thing in a dictionary that would otherwise open with "user". The single
    // "ok" row has R 3.7, which counts as 3 and so matches the revision O and U were made for.
    const Case cases[] = {
        {"other filter", replaced(rc4.Dict(), "/Standard", "/Other"), kInvalidEncryption},
        {"no filter", replaced(rc4.Dict(), "/Filter /Standard", ""), kInvalidEncryption},
        {"V 3", replaced(rc4.Dict(), "/V 2", "/V 3"), kInvalidEncryption},
        {"V 5 (AES-256)", replaced(rc4.Dict(), "/V 2", "/V 5"), kInvalidEncryption},
        {"V as a name", replaced(rc4.Dict(), "/V 2", "/V /Two"), kInvalidEncryption},
        {"Length not a multiple of 8", replaced(rc4.Dict(), "/Length 128", "/Length 44"), kInvalidEncryption},
        {"Length above 128", replaced(rc4.Dict(), "/Length 128", "/Length 136"), kInvalidEncryption},
        {"Length below 40", replaced(rc4.Dict(), "/Length 128", "/Length 32"), kInvalidEncryption},
        {"V 4 with Length 64", replaced(aes.Dict(), "/Length 128", "/Length 64"), kInvalidEncryption},
        {"V 4 without Length", replaced(aes.Dict(), "/Length 128", ""), kInvalidEncryption},
        {"R 5", replaced(rc4.Dict(), "/R 3", "/R 5"), kInvalidEncryption},
        {"R 6", replaced(rc4.Dict(), "/R 3", "/R 6"), kInvalidEncryption},
        {"R 1", replaced(rc4.Dict(), "/R 3", "/R 1"), kInvalidEncryption},
        {"R missing", replaced(rc4.Dict(), "/R 3", ""), kInvalidEncryption},
        {"R huge real", replaced(rc4.Dict(), "/R 3", "/R 99999999999999999999.0"), kInvalidEncryption},
        {"R real is truncated", replaced(rc4.Dict(), "/R 3", "/R 3.7"), "ok"},
        {"P missing", replaced(rc4.Dict(), "/P -3904", ""), kInvalidEncryption},
        {"P real", replaced(rc4.Dict(), "/P -3904", "/P -3904.5"), kInvalidEncryption},
        {"O of 31 bytes", replaced(rc4.Dict(), o, o.substr(0, o.size() - 3) + ">"), kInvalidEncryption},
        {"O of 33 bytes", replaced(rc4.Dict(), o, o.substr(0, o.size() - 1) + "00>"), kInvalidEncryption},
        {"U missing", rc4.Dict().substr(0, rc4.Dict().find(" /U ")) + " >>", kInvalidEncryption},
        {"StmF Identity", replaced(aes.Dict(), "/StmF /StmCF", "/StmF /Identity"), kInvalidEncryption},
        {"StrF missing", replaced(aes.Dict(), "/StrF /StdCF", ""), kInvalidEncryption},
        {"StrF unknown", replaced(aes.Dict(), "/StrF /StdCF", "/StrF /Other"), kInvalidEncryption},
        {"CFM None", replaced(aes.Dict(), "/CFM /AESV2 /Length", "/CFM /None /Length"), kInvalidEncryption},
        {"CFM AESV3", replaced(aes.Dict(), "/CFM /AESV2 /Length", "/CFM /AESV3 /Length"), kInvalidEncryption},
        {"CFM missing", replaced(aes.Dict(), "/CFM /AESV2 /Length", "/Length"), kInvalidEncryption},
        {"CF missing", replaced(aes.Dict(), "/CF <<", "/Ignored <<"), kInvalidEncryption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Open reads only the file id from this setup, and both setups carry the same one.
        const Encryption& setup = c.text.find("/V 4") != std::string::npos ? aes : rc4;
        EXPECT_EQ(Outcome([&] { Open(setup, Candidates({"user"}), c.text); }), c.outcome) << c.text;
    }
}

TEST(SecurityDecryptor, Rc4ObjectKeysFollowNumberGenerationAndKeyLength)
{
    const std::string plain = "BT /F1 12 Tf (Harbour Ledger) Tj ET";
    // 88 bits is the shortest multiple of 8 at which the object key reaches its full 16 bytes: 11
    // + 5 = 16, while 80 bits would give 15. The object number below needs three bytes and the
    // generation two, so a dropped or swapped byte changes the key.
    for (int length : {40, 88, 128}) {
        SCOPED_TRACE(length);
        Encryption setup = Rc4Setup(length == 40 ? 2 : 3, length);
        // 40 bits use 10 bytes of the object key, 88 bits 16, 128 bits 16.
        std::string objectKey = setup.ObjectKey(0x12345, 0x203, false).substr(0, std::min(length / 8 + 5, 16));
        std::string encrypted = Rc4(objectKey, plain);
        // Both passwords must lead to the same file key, since the data is encrypted once, with
        // the key of the user password.
        for (const char* password : {"user", "owner"}) {
            auto decryptor = Open(setup, Candidates({password}));
            for (bool isString : {true, false}) {
                // DecryptData works in place and may change the size, so each round starts from a
                // fresh copy.
                std::string data = encrypted;
                unsigned size = unsigned(data.size());
                decryptor->DecryptData(0x12345, 0x203, data.data(), &size, isString);
                EXPECT_EQ(data.substr(0, size), plain) << password;
            }
        }
    }
}

// CBC with the given initialisation vector and PKCS#5 padding.
std::string AesEncrypt(const std::string& key, const std::string& iv, const std::string& plain)
{
    // There is always at least one padding byte: "Harbour" with 7 bytes gets nine bytes of value
    // 9, and a text of 16 bytes gets a whole block of sixteens.
    std::string padded = plain + std::string(16 - plain.size() % 16, char(16 - plain.size() % 16));
    CRijndael cipher;
    cipher.MakeKey(reinterpret_cast<const uint8_t*>(key.data()), nullptr, 16, 16);
    // The result begins with the initialisation vector in clear, so its length is 16 plus the
    // padded length.
    std::string out = iv;
    std::string chain = iv;
    for (size_t at = 0; at < padded.size(); at += 16) {
        uint8_t block[16];
        // Each block is XORed with the encrypted block before it, the first one with the
        // initialisation vector. The chaining is done here because the cipher is called one block
        // at a time.
        for (int i = 0; i < 16; ++i)
            block[i] = uint8_t(padded[at + i] ^ chain[i]);
        cipher.EncryptBlock(block, block);
        chain.assign(reinterpret_cast<char*>(block), 16);
        out += chain;
    }
    return out;
}

TEST(SecurityDecryptor, AesStringsAndStreamsLoseTheirIvAndPadding)
{
    Encryption setup = AesSetup();
    auto decryptor = Open(setup, Candidates({"user"}));
    const std::string key = setup.ObjectKey(12, 0, true);
    const std::string iv = "0123456789ABCDEF";
    struct Case {
        const char* name;
        std::string data;
        std::string outcome;
        std::string plain;
    };
    // The 16 bytes of text are followed by a padding block, and cutting the result to 32 bytes
    // drops it. What remains is the vector and one block that ends in 0x20, which as a count would
    // exceed the block size of 16. CBC allows the cut, because no block depends on a later one.
    std::string badPad = AesEncrypt(key, iv, std::string(15, 'x') + '\x20');
    badPad.resize(32);
    // At least the 16-byte vector is needed: 8 or 0 bytes are invalid, while the vector alone is
    // an empty text. The ragged row has 16 + 16 + 4 = 36 bytes and fails with a different
    // exception from the short ones.
    const Case cases[] = {
        {"one block", AesEncrypt(key, iv, "Harbour"), "ok", "Harbour"},
        {"fifteen bytes", AesEncrypt(key, iv, std::string(15, 'q')), "ok", std::string(15, 'q')},
        {"whole padding block", AesEncrypt(key, iv, std::string(16, 'w')), "ok", std::string(16, 'w')},
        {"several blocks", AesEncrypt(key, iv, std::string(1000, 'm')), "ok", std::string(1000, 'm')},
        {"empty plain text", AesEncrypt(key, iv, ""), "ok", ""},
        {"iv alone", iv, "ok", ""},
        // Damaged padding removes nothing.
        {"last byte 0x20", badPad, "ok", std::string(15, 'x') + '\x20'},
        {"eight bytes", iv.substr(0, 8), kInvalidEncryption, ""},
        {"nothing", "", kInvalidEncryption, ""},
        {"ragged", AesEncrypt(key, iv, "Harbour") + "tail", "runtime_error: Data not multiple of Block Size", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool isString : {true, false}) {
            std::string data = c.data;
            unsigned size = unsigned(data.size());
            EXPECT_EQ(Outcome([&] { decryptor->DecryptData(12, 0, data.data(), &size, isString); }), c.outcome);
            // After a failure neither the buffer nor the size is checked.
            if (c.outcome == "ok") {
                EXPECT_EQ(data.substr(0, size), c.plain);
            }
        }
    }
}

TEST(SecurityDecryptor, CryptFiltersChooseTheCipherPerKind)
{
    Encryption setup = AesSetup();
    // Streams now use RC4 while strings stay with AES, so one object needs two different keys.
    setup.streamMethod = "V2";
    auto decryptor = Open(setup, Candidates({"owner"}));
    const std::string plain = "q 1 0 0 1 0 0 cm Q";

    // The object key is used uncut, since 128 bits give 16 + 5 bytes, more than the 16 there are.
    std::string stream = Rc4(setup.ObjectKey(3, 1, false), plain);
    unsigned size = unsigned(stream.size());
    decryptor->DecryptData(3, 1, stream.data(), &size, false);
    EXPECT_EQ(stream.substr(0, size), plain);

    std::string string = AesEncrypt(setup.ObjectKey(3, 1, true), std::string(16, '\x07'), plain);
    size = unsigned(string.size());
    // The object number and generation are those of the stream above; only the last argument
    // selects the string cipher.
    decryptor->DecryptData(3, 1, string.data(), &size, true);
    EXPECT_EQ(string.substr(0, size), plain);
}

// Whole documents as other writers encrypt them open with the user password, and their
// strings and metadata read as written.
TEST(SecurityDecryptor, DocumentsOfOtherWritersOpen)
{
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // Replaces every occurrence, because a filter's name stands both where it is defined and
        // where StrF or StmF refers to it. The search resumes after the inserted text, so a
        // replacement is not scanned again.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    Encryption clearMetadata = AesSetup();
    clearMetadata.encryptMetadata = false;
    Encryption rc4ClearMetadata = clearMetadata;
    // RC4 chosen through crypt filters keeps V 4 and R 4, so the metadata flag still enters the
    // file key.
    rc4ClearMetadata.streamMethod = rc4ClearMetadata.stringMethod = "V2";
    struct Case {
        const char* name;
        Encryption setup;
        std::function<std::string(const std::string&)> dict;
    };
    // The function rewrites the dictionary after O and U are computed, so a row must not change
    // the key. The positive P is 4294963392, which has the same low 32 bits as -3904.
    const Case cases[] = {
        {"P written as a positive number", Rc4Setup(3, 128),
         [&](const std::string& d) { return replaced(d, "/P -3904", "/P " + std::to_string(4294967296LL - 3904)); }},
        {"crypt filters of other names", AesSetup(),
         [&](const std::string& d) {
             return replaced(replaced(d, "/StdCF", "/DefaultCryptFilter"), "/StmCF", "/StreamFilter");
         }},
        {"metadata left in clear", clearMetadata, [](const std::string& d) { return d; }},
        {"metadata left in clear, RC4", rc4ClearMetadata, [](const std::string& d) { return d; }},
    };
    const std::string marker = "marker";
    const std::string metadata = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Encryption& s = c.setup;
        auto encrypt = [&](int number, const std::string& plain, const char* method) {
            // The V test is needed because the method fields hold AESV2 by default even in a setup
            // for V 2, which has no crypt filters and uses RC4.
            if (s.V == 4 && std::string(method) == "AESV2")
                return AesEncrypt(s.ObjectKey(number, 0, true), std::string(16, '\x42'), plain);
            return Rc4(s.ObjectKey(number, 0, false), plain);
        };
        testsupport::PdfBuilder builder;
        // The string and the stream are encrypted under the numbers 10 and 11, which must be the
        // ones they are stored under. Clear metadata goes in unencrypted and has to come out
        // unchanged. The id is the one used for the keys.
        builder.MinimalDocument({})
            .Object(10, Hex(encrypt(10, marker, s.stringMethod)))
            .Stream(11, "/Type /Metadata /Subtype /XML",
                    s.encryptMetadata ? encrypt(11, metadata, s.streamMethod) : metadata)
            .Object(12, c.dict(s.Dict()))
            .Encrypt(12)
            .Id(s.fileId, s.fileId);
        const std::string bytes = builder.Build();
        // Only points into the bytes, which are declared outside the try block and so outlive the
        // document.
        CosMemorySource source;
        source.data = bytes.data();
        source.size = int(bytes.size());
        const std::string candidates = Candidates({"user"});
        // Catching inside the loop reports an exception under the name of its case and lets the
        // following cases run.
        try {
            CosDoc doc(source, candidates.c_str());
            CosObjOwner string = doc.GetObject(10);
            ASSERT_NE(CosAs<CosString>(string), nullptr);
            EXPECT_EQ(CosAs<CosString>(string)->GetValue(), marker);
            CosObjOwner stream = doc.GetObject(11);
            ASSERT_NE(CosAs<CosStream>(stream), nullptr);
            const char* data = CosAs<CosStream>(stream)->GetDecodedData();
            // Null data counts as an empty text and fails the comparison instead of being read.
            EXPECT_EQ(data ? std::string(data, CosAs<CosStream>(stream)->GetDecodedSize()) : "", metadata);
        } catch (const CosException& e) {
            ADD_FAILURE() << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(SecurityDecryptorHolder, DecryptsOnlyWithAHandlerAndKeepsItOnFailure)
{
    const std::string candidates = Candidates({"user"});
    // The candidates are given once, here; each later Create tries them on the dictionary it
    // receives.
    DecryptorHolder holder(candidates.c_str());
    EXPECT_FALSE(holder.IsEncrypted());
    EXPECT_EQ(holder.GetPermissions(), -4);

    Encryption setup = Rc4Setup(3, 128);
    CosObjSource source;
    const std::string stringText = "(x)";
    source.text = stringText.data();
    source.length = 3;
    source.objectNumber = 9;
    CosString object(source);
    const std::string plain = "Harbour Ledger";
    std::string data = plain;
    unsigned size = unsigned(data.size());
    // With no handler yet, the data must pass through unchanged.
    holder.Decrypt(&object, data.data(), &size, true);
    EXPECT_EQ(data, plain);

    auto dict = MakeDict(setup.Dict());
    holder.Create(dict.get(), setup.fileId.data(), 16);
    EXPECT_TRUE(holder.IsEncrypted());
    EXPECT_EQ(holder.GetPermissions(), setup.P);
    // Decrypt is given the object, not numbers, so the key has to come from its object number 9
    // and generation 0. RC4 keeps the length, so the size set above still fits.
    data = Rc4(setup.ObjectKey(9, 0, false), plain);
    holder.Decrypt(&object, data.data(), &size, true);
    EXPECT_EQ(data, plain);

    // A failed Create leaves the working handler in place.
    auto broken = MakeDict("<< /Filter /Standard /V 9 >>");
    EXPECT_EQ(Outcome([&] { holder.Create(broken.get(), setup.fileId.data(), 16); }), kInvalidEncryption);
    EXPECT_EQ(holder.GetPermissions(), setup.P);
    Encryption other = setup;
    // O and U now belong to the user password "else". The holder knows only "user", which is
    // neither this password nor the owner's.
    other.user = "else";
    auto wrong = MakeDict(other.Dict());
    EXPECT_EQ(Outcome([&] { holder.Create(wrong.get(), other.fileId.data(), 16); }), kWrongPassword);
    // Both kinds of failure, an invalid dictionary and a wrong password, must leave the first
    // handler's permissions in force.
    EXPECT_EQ(holder.GetPermissions(), setup.P);
}

} // namespace
