// Encrypted files of the corpus, opened through the flat interface with user, owner, empty and
// wrong passwords: the outcome, the permissions, and decrypted strings and streams.
#include "engine/reader/CosInterface.h"
#include "engine/reader/security/Decryptor.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace {

// Opens encrypted PDFs of the corpus with one password per row and checks what comes of it. The
// test turns the password into a candidate list, opens the document and folds success, wrong
// password and other exceptions into one string for comparison with the row. Rows that expect "ok"
// go on to permissions, page count, two info strings and the first page's content, so the
// permissions of 0 in failing rows are never read.
struct Case {
    const char* file;
    const char* password;
    const char* outcome;  // "ok", or what() of the exception
    int permissions;
};

// A row with this outcome must also arrive as Decryptor::WrongPassword, so the text has to equal
// what() exactly.
const char* const kWrong = "File encrypted - no matching password";
const char* const kInvalid = "Invalid encryption object";

// Permissions with a user password are the P values the encrypting tool reports.
const Case kCases[] = {
    {"enc-rc4-40.pdf", "rc4-40-user", "ok", -16},
    {"enc-rc4-40.pdf", "rc4-40-owner", "ok", -4},
    {"enc-rc4-40.pdf", "rc4-128-user", kWrong, 0},
    {"enc-rc4-128.pdf", "rc4-128-user", "ok", -4},
    {"enc-rc4-128.pdf", "rc4-128-owner", "ok", -4},
    {"enc-rc4-128.pdf", "", kWrong, 0},
    {"enc-aes-128.pdf", "aes-128-user", "ok", -4},
    {"enc-aes-128.pdf", "aes-128-owner", "ok", -4},
    {"enc-aes-128.pdf", "aes-128-wrong", kWrong, 0},
    {"enc-owner-only-rc4-128.pdf", "", "ok", -3392},
    {"enc-owner-only-rc4-128.pdf", "rc4-owner-only", "ok", -4},
    {"enc-aes-256.pdf", "aes-256-user", kInvalid, 0},
    {"enc-aes-256-r5.pdf", "aes-256-r5-owner", kInvalid, 0},
    {"enc-aes-256-utf8.pdf", "p\xC3\xA4ssw\xC3\xB6rd", kInvalid, 0},
    {"enc-owner-only-aes-256.pdf", "", kInvalid, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.file << " with \"" << c.password << "\"";
}

class SecurityCorpus : public ::testing::TestWithParam<Case> {};

// A null from CosGetString becomes an empty string, so a failed lookup shows as a mismatch instead
// of a crash.
std::string StringEntry(CosObjRef dict, const char* key)
{
    CosObjRef value;
    CosDictGet(value, dict, key);
    int length = 0;
    std::unique_ptr<char[]> bytes(CosGetString(value, &length));
    return bytes ? std::string(bytes.get(), length) : std::string();
}

TEST_P(SecurityCorpus, OpensWithTheRightPasswordAndDecrypts)
{
    const Case& c = GetParam();
    const std::string path = std::string(TIDE_CORPUS_DIR "/pdf/") + c.file;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is absent";
    std::string candidates = c.password;
    candidates.push_back('\0');
    // An empty entry ends the list: "rc4-40-user" needs a second NUL for it, while an empty
    // password has already pushed that NUL.
    if (*c.password)
        candidates.push_back('\0');

    CosDocRef doc;
    std::string outcome = "ok";
    try {
        CosOpenDocument(doc, platform::Utf8ToUtf16(path).c_str(), candidates.c_str());
    } catch (const Decryptor::WrongPassword& e) {
        outcome = std::string("wrong password: ") + e.what();
    } catch (const CosException& e) {
        outcome = e.what();
    }
    // A wrong password must arrive as WrongPassword, not merely with its text.
    ASSERT_EQ(outcome, std::string(c.outcome) == kWrong ? std::string("wrong password: ") + kWrong : c.outcome);
    // An expected failure leaves no open document to look into.
    if (outcome != "ok")
        return;

    EXPECT_EQ(CosDocGetPermissions(doc), c.permissions);
    EXPECT_EQ(CosDocGetPageCount(doc), 7);

    CosObjRef info;
    CosDocGetInfo(info, doc);
    EXPECT_EQ(StringEntry(info, "Producer"), "ReportLab PDF Library - www.reportlab.com");
    EXPECT_EQ(StringEntry(info, "Title"), "Harbour Ledger");

    CosObjRef page, contents;
    CosDocGetPage(page, doc, 0);
    CosDictGet(contents, page, "Contents");
    int length = 0;
    const char* data = CosGetStreamData(contents, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(std::string(data, length).find("(The Harbour Ledger) Tj"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, SecurityCorpus, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores. The index separates rows that share a file: row 0
                             // becomes "0_enc_rc4_40_pdf".
                             std::string name = std::to_string(info.index) + "_" + info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
