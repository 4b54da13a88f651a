/*
 * Checks which encrypted PDFs open, with which password, and which error code a refusal carries.
 * Hand-built files vary one encryption entry at a time, while corpus files and files freshly
 * encrypted by qpdf exercise real ciphers. Refusals are read through OpenCode, which turns a
 * thrown exception into a number: 2 for a missing file ID, 3 when the password or the permissions
 * keep the file shut, 4 for encryption that this kind of open does not take. The tests that look
 * at decrypted data open the document themselves and reach the handler and the objects through its
 * Context().
 */
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/streams/PdfDocument.h"

#include "testsupport/CorpusFiles.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

using tide_test::ReadWholeFile;

// `viewer`: opened as a viewer opens it, with that password.
int OpenCode(const std::string& bytes, const CViewerOpen& viewer = CViewerOpen())
{
    CConversionContext conversion;
    conversion.viewer = viewer;
    // Only C_PDF_Exception becomes a code. Another exception type escapes to the test, so an
    // internal error can't pass for an ordinary refusal.
    try {
        CPdfDocument::OpenMemory(bytes.data(), bytes.size(), conversion);
    } catch (const C_PDF_Exception& e) {
        return e.code;
    }
    return 0;
}

// A document whose trailer names encryption dictionary 9 with `entries`.
std::string EncryptedFile(const std::string& entries, bool withId = true)
{
    // The number given to Object and to Encrypt must stay the same, since the trailer finds the
    // dictionary by it. The ID strings are fixed, so each build of the same entries gives the same
    // key material.
    PdfBuilder b;
    b.MinimalDocument({"x"}).Object(9, "<< " + entries + " >>").Encrypt(9);
    if (withId) b.Id(std::string(16, 'i'), std::string(16, 'j'));
    return b.Build();
}

TEST(CStandardSecurityHandler, Refusals)
{
    // O and U are 64 hex digits, so 32 bytes each, the length revisions 2 to 4 expect. P -4 has
    // every bit set but the lowest two, so no case here is refused for a missing permission.
    const std::string ou = "/O <" + std::string(64, '0') + "> /U <" + std::string(64, '0') + "> /P -4";
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    // Each case spoils one thing and leaves the rest valid, so its code can be pinned on that
    // entry. The last one has a complete dictionary and gets as far as the password check, hence 3
    // and not 4. "no O" spells out U and P because `ou` would bring O back.
    const Case cases[] = {
        {"no Filter", EncryptedFile("/V 1 /R 2 " + ou), 4},
        {"another handler", EncryptedFile("/Filter /Other /V 1 /R 2 " + ou), 4},
        {"no V", EncryptedFile("/Filter /Standard /R 2 " + ou), 4},
        {"crypt filters", EncryptedFile("/Filter /Standard /V 4 /R 4 " + ou), 4},
        {"key longer than 128 bits", EncryptedFile("/Filter /Standard /V 2 /R 3 /Length 256 " + ou), 4},
        {"no O", EncryptedFile("/Filter /Standard /V 1 /R 2 /U <" + std::string(64, '0') + "> /P -4"), 4},
        {"no R", EncryptedFile("/Filter /Standard /V 1 " + ou), 4},
        {"no ID", EncryptedFile("/Filter /Standard /V 1 /R 2 " + ou, false), 2},
        {"U does not match the empty password", EncryptedFile("/Filter /Standard /V 1 /R 2 " + ou), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenCode(c.bytes), c.code);
    }
}

// What a viewer's open still refuses, and the damage that keeps a file from opening at all.
TEST(CStandardSecurityHandler, ViewerRefusals)
{
    const std::string ou = "/O <" + std::string(64, '0') + "> /U <" + std::string(64, '0') + "> /P -4";
    // Describes one AES-128 crypt filter and uses it for streams and strings. It ends in a space
    // so that `ou` can follow it directly.
    const std::string aes = "/CF << /StdCF << /CFM /AESV2 /Length 16 >> >> /StmF /StdCF /StrF /StdCF ";
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    // V 4 is accepted here in principle, unlike in an ordinary open, so each 4 comes from a
    // detail: the revision, a missing or empty CF, the filter's method, or a StmF that is no name.
    // The two cases with code 3 have usable dictionaries and fail only on the password.
    const Case cases[] = {
        {"V 5", EncryptedFile("/Filter /Standard /V 5 /R 6 " + aes + ou), 4},
        {"V 4 with revision 3", EncryptedFile("/Filter /Standard /V 4 /R 3 " + aes + ou), 4},
        {"V 4 without CF", EncryptedFile("/Filter /Standard /V 4 /R 4 /StmF /StdCF " + ou), 4},
        {"StmF names no filter", EncryptedFile("/Filter /Standard /V 4 /R 4 /CF << >> /StmF /StdCF " + ou), 4},
        {"AESV3 filter",
         EncryptedFile("/Filter /Standard /V 4 /R 4 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF " + ou), 4},
        {"StmF not a name", EncryptedFile("/Filter /Standard /V 4 /R 4 /CF << >> /StmF 3 " + ou), 4},
        {"AES, no password opens it", EncryptedFile("/Filter /Standard /V 4 /R 4 " + aes + ou), 3},
        {"RC4, no password opens it", EncryptedFile("/Filter /Standard /V 2 /R 3 /Length 128 " + ou), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenCode(c.bytes, CViewerOpen{true, "x"}), c.code);
    }
}

TEST(CStandardSecurityHandler, CorpusFiles)
{
    struct Case {
        const char* file;
        int code;
    };
    // These are ordinary opens without a viewer password. The RC4 files are understood and stop
    // with 3; the AES files are turned down with 4 for their encryption, so no password matters.
    const Case cases[] = {
        {"enc-rc4-40.pdf", 3},      {"enc-rc4-128.pdf", 3},    {"enc-owner-only-rc4-128.pdf", 3},
        {"enc-aes-128.pdf", 4},     {"enc-aes-256.pdf", 4},    {"enc-aes-256-r5.pdf", 4},
        {"enc-aes-256-utf8.pdf", 4}, {"enc-owner-only-aes-256.pdf", 4},
    };
    // Only the first file is looked for, and it stands for the whole corpus: with that file
    // present, the others must be there too.
    if (!std::filesystem::exists(testsupport::CorpusPdf(cases[0].file))) GTEST_SKIP() << "no corpus";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(OpenCode(ReadWholeFile(testsupport::CorpusPdf(c.file))), c.code);
    }
}

// AES data cut short or with damaged padding decrypts to what it can, never past its end.
TEST(CStandardSecurityHandler, DamagedAesData)
{
    const std::string bytes = ReadWholeFile(testsupport::CorpusPdf("enc-aes-128.pdf"));
    if (bytes.empty()) GTEST_SKIP() << "no corpus";
    CConversionContext conversion;
    conversion.viewer = CViewerOpen{true, "aes-128-user"};
    auto document = CPdfDocument::OpenMemory(bytes.data(), bytes.size(), conversion);
    // The loop below dereferences the handler without a check, so the test has to stop here if the
    // password did not open the file.
    ASSERT_TRUE(document && document->Context().securityHandler);
    struct Case {
        std::size_t size;
        std::size_t most; // the plain text is at most this long
    };
    // The first 16 bytes are the initialisation vector and only whole 16-byte blocks after it can
    // be decrypted. So 31 bytes leave 15 and give nothing, 47 leave 31 and give one block (16),
    // and 48 give two (32).
    const Case cases[] = {{0, 0}, {5, 0}, {16, 0}, {17, 0}, {31, 0}, {32, 16}, {47, 16}, {48, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string data(c.size, '\x5A');
        // Decrypts in place, so the size of `data` afterwards is the length of the plain text.
        // Only an upper bound is checked, because removing padding may shorten the result further.
        document->Context().securityHandler->DecryptString(data, 7, 0);
        EXPECT_LE(data.size(), c.most);
    }
}

#ifdef TIDE_QPDF
// Files encrypted by qpdf from text-multipage.pdf: the two that allow printing open, the others
// only as a viewer opens them, with their user or owner password; every stream decodes to what
// qpdf decodes.
TEST(CStandardSecurityHandler, FilesEncryptedWithTheEmptyUserPassword)
{
    const std::string source = testsupport::CorpusPdf("text-multipage.pdf");
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "no corpus";
    // The process id keeps test runs going on at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("glean-enc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        const char* user;
        const char* arguments;
        bool viewer;
        const char* password;
        int code;
    };
    // The owner password is "owner" in every file, set in the command below. The no-print file
    // appears twice with the same arguments: an ordinary open refuses it with 3, a viewer's open
    // accepts it.
    const Case cases[] = {
        {"rc4-40", "", "40", false, "", 0},
        {"rc4-128", "", "128 --use-aes=n", false, "", 0},
        {"rc4-128-no-print-no-modify", "", "128 --use-aes=n --print=none --modify=none", false, "", 3},
        {"rc4-128-no-print-no-modify-viewer", "", "128 --use-aes=n --print=none --modify=none", true, "", 0},
        {"aes-128-user", "u", "128 --use-aes=y", true, "u", 0},
        {"aes-128-owner", "u", "128 --use-aes=y", true, "owner", 0},
        {"aes-128-clear-metadata", "u", "128 --use-aes=y --cleartext-metadata", true, "u", 0},
        // Typed as UTF-8, stored by qpdf in the one-byte encoding.
        {"aes-128-accented", "p\xC3\xA4ssw\xC3\xB6rd", "128 --use-aes=y", true, "p\xC3\xA4ssw\xC3\xB6rd", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = dir / (std::string(c.name) + ".pdf");
        // The quotes keep an empty user password as an argument of its own; without them the shell
        // would drop it and shift the others. qpdf refuses to write RC4 unless weak crypto is
        // allowed.
        std::string command = std::string(TIDE_QPDF) + " --allow-weak-crypto --encrypt '" + c.user + "' owner " +
                              c.arguments + " -- '" + source + "' '" + out.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string bytes = ReadWholeFile(out);
        const CViewerOpen viewer{c.viewer, c.password};
        ASSERT_EQ(OpenCode(bytes, viewer), c.code);
        // A refused file has no streams to compare.
        if (c.code != 0) continue;

        const auto streams = dir / (std::string(c.name) + "-streams");
        std::filesystem::create_directories(streams);
        // qpdf writes each stream's data to a file of its own, named by the prefix and the object
        // number. The user password serves for the owner case too, since both passwords give the
        // same content.
        command = std::string(TIDE_QPDF) + " --password='" + c.user + "' --json=2 --json-key=qpdf --decode-level=specialized " +
                  "--json-stream-data=file --json-stream-prefix='" + (streams / "s").string() + "' '" +
                  out.string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        CConversionContext conversion;
        conversion.viewer = viewer;
        auto document = CPdfDocument::OpenMemory(bytes.data(), bytes.size(), conversion);
        ASSERT_TRUE(document->Encrypted());
        int compared = 0;
        for (const auto& file : std::filesystem::directory_iterator(streams)) {
            // Skips the "s-" of the name: "s-12" gives object 12. The numbers match because both
            // sides read the same encrypted file.
            int number = std::atoi(file.path().filename().string().c_str() + 2);
            CPdfObject stream;
            document->Context().FetchObject(&stream, number, 0);
            std::vector<uint8_t> decoded;
            ASSERT_GE(DecodeStream(decoded, &stream, document->Context(), false), 0) << number;
            EXPECT_EQ(std::string(decoded.begin(), decoded.end()), ReadWholeFile(file.path())) << number;
            ++compared;
        }
        // Without this the test would pass if qpdf wrote no stream files and the loop compared
        // nothing.
        EXPECT_GT(compared, 5);
    }
    std::filesystem::remove_all(dir);
}
#endif

} // namespace
