/*
 * Checks the Word server at two levels: the page range and result mappings are called directly,
 * while conversions go through the exports of the built libtidecom.so, loaded with dlopen as a
 * client would. The conversion tests write small PDFs into a scratch folder, convert them and look
 * for known words in the RTF. Each test that loads the library makes its own Server and must see
 * Loaded() hold before it calls through the pointers. The encrypted samples come from a corpus
 * folder and are passed over when absent.
 */
#include "standins/tidecom/TideCom.h"
#include "standins/tidecom/WordServer.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tidecom::EngineRange;

// The engine error base 0x80040200 plus the engine's code 15, which is what a refused page range
// comes back as.
constexpr int32_t kRangeError = static_cast<int32_t>(0x8004020Fu);

// A file that cannot be opened reads as empty text, so a missing output shows up as a failed
// content check in the caller.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One line of Helvetica text per page.
std::string TextPages(const std::vector<std::string>& lines) {
    testsupport::PdfBuilder pdf;
    std::string kids;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Page i takes object 3 + 2i and its content stream the number after it: the second page
        // is 5 and 6. Objects 1, 2 and 100 are the catalog, page tree and font, so up to 48 pages
        // fit before the numbers meet the font's.
        const int page = 3 + 2 * static_cast<int>(i);
        kids += std::to_string(page) + " 0 R ";
        pdf.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                             std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 100 0 R >> >> >>");
        // The line goes into a PDF string literal unescaped, so callers must keep to text without
        // backslashes or unbalanced parentheses.
        pdf.Stream(page + 1, "", "BT /F1 12 Tf 72 700 Td (" + lines[i] + ") Tj ET");
    }
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(lines.size()) + " >>");
    pdf.Object(100, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdf.Build();
}

// The exports of the program folder's copy, which finds libtideconvlib.so beside itself.
class Server {
public:
    Server() {
        handle_ = dlopen((fs::path(TIDE_PROGRAM_DIR) / "libtidecom.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        // On failure the pointers stay null and Loaded() answers false, which lets the test stop
        // with dlerror's text.
        if (!handle_) return;
        registerServer = reinterpret_cast<decltype(registerServer)>(dlsym(handle_, "DllRegisterServer"));
        create = reinterpret_cast<decltype(create)>(dlsym(handle_, "PDF2Word_Create"));
        setMode = reinterpret_cast<decltype(setMode)>(dlsym(handle_, "PDF2Word_SetMode"));
        convert = reinterpret_cast<decltype(convert)>(dlsym(handle_, "PDF2Word_ConvertFile"));
        release = reinterpret_cast<decltype(release)>(dlsym(handle_, "PDF2Word_Release"));
        warning = reinterpret_cast<decltype(warning)>(dlsym(handle_, "PDF2Word_GetWarning"));
    }
    ~Server() {
        // The function pointers are dead after this, so objects made by create must be released
        // while the Server still lives.
        if (handle_) dlclose(handle_);
    }
    bool Loaded() const { return registerServer && create && setMode && convert && release && warning; }

    // One object's conversion, as the front end makes it.
    int32_t Convert(const std::string& in, const std::string& out, const char* password, int first, int last) {
        Pdf2WordServer* server = create(TIDECOM_CLASS_ID);
        // 1 is not a result that any caller expects, so a failed create cannot pass for a
        // conversion outcome.
        if (!server) return 1;
        EXPECT_EQ(setMode(server, 0), 0);
        const int32_t result = convert(server, in.c_str(), out.c_str(), password, first, last);
        release(server);
        return result;
    }

    decltype(&DllRegisterServer) registerServer = nullptr;
    decltype(&PDF2Word_Create) create = nullptr;
    decltype(&PDF2Word_SetMode) setMode = nullptr;
    decltype(&PDF2Word_ConvertFile) convert = nullptr;
    decltype(&PDF2Word_Release) release = nullptr;
    decltype(&PDF2Word_GetWarning) warning = nullptr;

private:
    void* handle_ = nullptr;
};

}  // namespace

// The expected ranges are 0-based. For 9 to 0 of 7, first0 is 8 and last0 is the last page, 6; the
// reversed pair is kept rather than clamped, because a clamp would convert a page nobody asked
// for.
TEST(WordServerTest, PageRangeMapsToTheEnginesPages) {
    struct Case {
        int first, last, count;
        EngineRange expected;
    } cases[] = {
        {0, 0, 7, {-1, -1}},  // "All"
        {1, 0, 7, {-1, -1}},
        {-3, -1, 7, {-1, -1}},
        {1, 7, 7, {-1, -1}},   // page 1 to the last page is the whole document too
        {3, 0, 7, {2, 6}},     // never (2, -1): that would be the whole document
        {7, 7, 7, {6, 6}},     // 7 to 3 as the cell editor corrects it
        {2, 4, 7, {1, 3}},
        {1, 3, 7, {0, 2}},
        {0, 4, 7, {0, 3}},     // "e.g 1-4"
        {2, 12, 7, {1, 6}},    // a last page past the count ends at the last page
        {1, 12, 7, {-1, -1}},
        {9, 0, 7, {8, 6}},     // first after last: left for the engine to refuse
        {5, 3, 7, {4, 2}},
        {1, 1, 1, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.last) + " of " + std::to_string(c.count));
        EXPECT_EQ(tidecom::MapPageRange(c.first, c.last, c.count), c.expected);
    }
}

// Codes are added to the base as unsigned numbers, so 11 gives 0x8004020B and -1 wraps to
// 0x800401FF. Code 0 is not a success for the engine and must not turn into an HRESULT of 0.
TEST(WordServerTest, EngineResultsMapToHresults) {
    struct Case {
        int code;
        uint32_t expected;
    } cases[] = {
        {1, 0},            {27, 0},           {36, 0},  // success, also with a warning
        {3, 0x80070005u},  {2, 0x80040202u},  {11, 0x8004020Bu}, {15, 0x8004020Fu},
        {5, 0x80040205u},  {0, 0x80040200u},  {10, 0x8004020Au}, {-1, 0x800401FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(static_cast<uint32_t>(tidecom::MapEngineResult(c.code)), c.expected);
    }
}

TEST(WordServerTest, MakesObjectsOnlyOfItsClass) {
    Server server;
    ASSERT_TRUE(server.Loaded()) << dlerror();
    EXPECT_EQ(server.registerServer(), 0);
    // The class id is compared byte for byte: another version number, another letter case, an
    // empty id and a GUID form all give no object.
    for (const char* other : {"Tideway.PDF2Word.2", "tideway.pdf2word.3", "", "{BD9957BB-E4F7-4DCD-8113-D0DFD556C415}"})
        EXPECT_EQ(server.create(other), nullptr) << other;
    EXPECT_EQ(server.create(nullptr), nullptr);
    Pdf2WordServer* object = server.create(TIDECOM_CLASS_ID);
    ASSERT_NE(object, nullptr);
    for (int mode : {0, 1, 7}) EXPECT_EQ(server.setMode(object, mode), 0);
    server.release(object);
}

// One three-page document serves all cases, with a different word on each page, so the words found
// in the output tell which pages were converted.
TEST(WordServerTest, ConvertsTheAskedPages) {
    Server server;
    ASSERT_TRUE(server.Loaded()) << dlerror();
    tide_test::ScratchDir folder;
    const std::string in = (folder / "three.pdf").string();
    std::ofstream(in, std::ios::binary) << TextPages({"Alphaword", "Bravoword", "Charlieword"});
    struct Case {
        int first, last;
        // For 3 to 2 the engine gets {2, 1}, and for 4 to the end {3, 2}; it refuses both as
        // ranges.
        int32_t result;
        std::string pages;  // the first letters of the pages the output holds
    } cases[] = {
        {0, 0, 0, "ABC"}, {2, 0, 0, "BC"}, {3, 0, 0, "C"},  {2, 2, 0, "B"},
        {1, 2, 0, "AB"},  {2, 9, 0, "BC"}, {3, 2, kRangeError, ""}, {4, 0, kRangeError, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        const fs::path out = folder / "three.rtf";
        // Without this, the output of the case before could satisfy the checks when a conversion
        // writes nothing.
        fs::remove(out);
        EXPECT_EQ(server.Convert(in, out.string(), "", c.first, c.last), c.result);
        if (c.result != 0) continue;
        const std::string rtf = Read(out);
        ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u);
        // Each word must be present exactly when its first letter is listed, so an extra page
        // fails the case as surely as a lost one.
        for (const char* word : {"Alphaword", "Bravoword", "Charlieword"})
            EXPECT_EQ(rtf.find(word) != std::string::npos, c.pages.find(word[0]) != std::string::npos) << word;
    }
}

TEST(WordServerTest, TellsContentLeftOutApartFromSuccess) {
    Server server;
    ASSERT_TRUE(server.Loaded()) << dlerror();
    tide_test::ScratchDir folder;
    const std::string good = (folder / "good.pdf").string();
    std::ofstream(good, std::ios::binary) << TextPages({"Alphaword", "Bravoword", "Charlieword"});
    std::ofstream((folder / "damaged.pdf").string(), std::ios::binary) << testsupport::PagesWithUndecodableMiddle(
        "BT /F1 12 Tf 72 700 Td (Alphaword) Tj ET", "BT /F1 12 Tf 72 700 Td (Charlieword) Tj ET");
    struct Case {
        std::string in;
        int32_t warning;
    } cases[] = {{good, 0}, {(folder / "damaged.pdf").string(), 36}, {good, 0}};
    // The good document runs again after the damaged one to show that a warning does not carry
    // over into a later conversion. Every case has a new object, and the warning is read before
    // release because it is stored in that object.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Pdf2WordServer* object = server.create(TIDECOM_CLASS_ID);
        ASSERT_NE(object, nullptr);
        const fs::path out = folder / "out.rtf";
        // Content left out still counts as success, so the result alone cannot tell the two
        // documents apart.
        EXPECT_EQ(server.convert(object, c.in.c_str(), out.c_str(), "", 1, 0), 0);
        EXPECT_EQ(server.warning(object), c.warning);
        server.release(object);
        // Charlieword stands on the last page, after the undecodable one, so finding it proves
        // that the conversion went on past the damage.
        EXPECT_NE(Read(out).find("Charlieword"), std::string::npos);
    }
    EXPECT_EQ(server.warning(nullptr), 0);
}

TEST(WordServerTest, WritesTheSameRtfUnderEveryName) {
    Server server;
    ASSERT_TRUE(server.Loaded()) << dlerror();
    tide_test::ScratchDir folder;
    const std::string in = (folder / "two.pdf").string();
    std::ofstream(in, std::ios::binary) << TextPages({"Alphaword", "Bravoword"});
    ASSERT_EQ(server.Convert(in, (folder / "a.rtf").string(), nullptr, 1, 0), 0);
    const std::string rtf = Read(folder / "a.rtf");
    ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u);
    // The names ending in .txt, in either letter case, take the detour through a .part file; the
    // others are written directly. All must match a.rtf byte for byte, which also means that the
    // RTF may not depend on the output's name.
    for (const char* name : {"a.doc", "a.TXT", "a.txt", "a"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(server.Convert(in, (folder / name).string(), nullptr, 1, 0), 0);
        EXPECT_EQ(Read(folder / name), rtf);
    }
    // The file written aside must have been renamed, not copied, once the conversion succeeded.
    EXPECT_FALSE(fs::exists(folder / "a.txt.part"));
}

// The low digits of each result are the engine's code: 0x8004020B is 11, for a damaged and a
// missing input alike, and 0x80040205 is 5, for an output folder that does not exist. A password
// failure has its own HRESULT, 0x80070005, whether the password is missing or wrong.
TEST(WordServerTest, FailuresNameTheEnginesReason) {
    Server server;
    ASSERT_TRUE(server.Loaded()) << dlerror();
    tide_test::ScratchDir folder;
    const std::string good = (folder / "good.pdf").string();
    std::ofstream(good, std::ios::binary) << TextPages({"Alphaword"});
    const std::string damaged = (folder / "damaged.pdf").string();
    std::ofstream(damaged, std::ios::binary) << "%PDF-1.7\nnothing else";
    const fs::path corpus = fs::path(TIDE_CORPUS_DIR) / "pdf";
    struct Case {
        std::string in;
        const char* password;
        std::string out;
        uint32_t result;
    } cases[] = {
        {damaged, "", "d.rtf", 0x8004020Bu},
        {(folder / "missing.pdf").string(), "", "m.rtf", 0x8004020Bu},
        {good, "", "no-such-folder/g.rtf", 0x80040205u},
        {(corpus / "enc-rc4-40.pdf").string(), "", "e1.rtf", 0x80070005u},
        {(corpus / "enc-rc4-40.pdf").string(), "wrong", "e2.rtf", 0x80070005u},
        {(corpus / "enc-rc4-40.pdf").string(), "rc4-40-user", "e3.rtf", 0},
        {(corpus / "enc-aes-128.pdf").string(), "aes-128-owner", "e4.rtf", 0},
        {(corpus / "enc-owner-only-rc4-128.pdf").string(), "", "e5.rtf", 0x80040202u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + " " + c.password);
        // Only corpus paths may be skipped when absent; missing.pdf lies in the scratch folder and
        // is meant not to exist.
        if (c.in.rfind(corpus.string(), 0) == 0 && !fs::exists(c.in)) continue;
        EXPECT_EQ(static_cast<uint32_t>(server.Convert(c.in, (folder / c.out).string(), c.password, 1, 0)), c.result);
    }
    // No object, or no path: a failure, never a crash.
    EXPECT_EQ(static_cast<uint32_t>(server.convert(nullptr, good.c_str(), "x.rtf", "", 1, 0)), 0x80004005u);
    // With an object but no paths, the call gets as far as ConvertToRtf, which answers with the
    // range error before any engine call; a null object is turned away earlier with the general
    // failure.
    Pdf2WordServer* object = server.create(TIDECOM_CLASS_ID);
    EXPECT_EQ(static_cast<uint32_t>(server.convert(object, nullptr, nullptr, nullptr, 1, 0)), 0x8004020Fu);
    server.release(object);
}
