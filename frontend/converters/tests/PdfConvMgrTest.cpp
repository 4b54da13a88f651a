/*
 * Runs PdfConvMgr against fake converter libraries and compares its answers and log entries with
 * exact expectations. The fakes are steered from outside: FAKE_CONVERTER_FAIL names an export that
 * is to fail, FAKE_CONVERTER_CALLS names a file that records calls, and the word "warning" in a
 * document makes the converters report one. A Logged object collects what a manager logs, and
 * scratch folders hold the files. Environment variables and the current folder belong to the whole
 * process, so the tests that change them restore them at their end.
 */
#include "frontend/converters/PdfConvMgr.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using quillbox::PdfConvMgr;
using quillbox::WarningText;

namespace {

// The build supplies QUILLBOX_FAKE_DIR, which has to be absolute because the manager does not load
// from a relative folder. The libraries in "full" have the exports that the manager looks up.
const fs::path kFull = fs::path(QUILLBOX_FAKE_DIR) / "full";
// Libraries here load but lack the exports, which separates the "not loaded" answers from the
// "export not found" ones.
const fs::path kBare = fs::path(QUILLBOX_FAKE_DIR) / "bare";

// Owns a uniquely named temporary folder and removes it with its contents on destruction. Pass it
// by reference, since a copy would delete the same folder.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qbconvXXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~ScratchFolder() {
        // The overload with an error code does not throw on a failed removal, which matters inside
        // a destructor.
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next call reads it.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A file that cannot be opened reads as an empty string, so a case in which nothing was recorded
// needs no special handling.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The function returned captures this object's address. It must therefore outlive the manager and
// stay where it is, which is why the tests declare it before the manager.
struct Logged {
    std::vector<std::string> entries;
    PdfConvMgr::LogFunction Function() {
        return [this](const std::string& text) { entries.push_back(text); };
    }
};

}  // namespace

// A missing library leaves two entries, its name and the loader's text, so the empty folder gives
// six entries where the full one gives three. A "*" marks a loader text.
TEST(PdfConvMgrTest, ConstructionLogsEachLibrary) {
    ScratchFolder empty;
    struct Case {
        fs::path folder;
        std::vector<std::string> entries;  // dlerror's texts are checked only for being there
    } cases[] = {
        {kFull, {"LoadLibrary gleanhtml.dll OK!", "LoadLibrary pagerender.dll OK!", "LoadLibrary gleantext.dll OK!"}},
        {empty.path(),
         {"LoadLibrary gleanhtml.dll Faild!", "*", "LoadLibrary pagerender.dll Faild!", "*",
          "LoadLibrary gleantext.dll Faild!", "*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Logged log;
        PdfConvMgr manager(c.folder, log.Function());
        // Fatal, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(log.entries.size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            if (c.entries[i] != "*") {
                EXPECT_EQ(log.entries[i], c.entries[i]);
            } else {
                // The loader's wording varies, so only the mention of a shared object file is
                // required.
                EXPECT_NE(log.entries[i].find(".so"), std::string::npos) << log.entries[i];
            }
        }
    }
}

// Each row holds an expected answer and log for three states: library missing, export missing, and
// both present. One manager serves all rows of a state, so every row must also hold after the rows
// before it have run.
TEST(PdfConvMgrTest, EachOperationAnswersAndLogsAsDocumented) {
    ScratchFolder scratch;
    const fs::path document = scratch.path() / "a.pdf";
    WriteText(document, "%PDF pages=3\n");
    const std::string in = document.string(), out = (scratch.path() / "a.out").string();
    enum Library { kMissing, kNoExport, kPresent };
    struct Case {
        const char* name;
        std::function<int(PdfConvMgr&)> call;
        int missing;
        std::vector<std::string> missingLog;
        int noExport;
        std::vector<std::string> noExportLog;
        int present;  // INT32_MIN: any value
        std::vector<std::string> presentLog;
    };
    // The null rows expect the same in all three states, since the arguments are tested before the
    // library. The size rows expect 795 and 615, which differ from both failure values and so show
    // that the export was reached. In the PdfToWord row, page 0 is logged as 1 while the last page
    // is logged as given.
    const Case cases[] = {
        {"PdfToHtml", [&](PdfConvMgr& m) { return m.PdfToHtml(in.c_str(), out.c_str()); },
         0, {"Pdf2Html GetProcAddress Faild!"}, 0, {"Pdf2Html GetProcAddress Faild!"}, 1, {}},
        {"PdfToHtml null", [&](PdfConvMgr& m) { return m.PdfToHtml(nullptr, out.c_str()); },
         0, {"Pdf2Html InFile OutFile NULL!"}, 0, {"Pdf2Html InFile OutFile NULL!"}, 0, {"Pdf2Html InFile OutFile NULL!"}},
        {"PdfToText", [&](PdfConvMgr& m) { return m.PdfToText(in.c_str(), out.c_str()); },
         0, {"Pdf2Txt GetProcAddress Faild!"}, 0, {"Pdf2Txt GetProcAddress Faild!"}, 1, {}},
        {"PdfToText null", [&](PdfConvMgr& m) { return m.PdfToText(in.c_str(), nullptr); },
         0, {"Pdf2Txt InFile OutFile NULL!"}, 0, {"Pdf2Txt InFile OutFile NULL!"}, 0, {"Pdf2Txt InFile OutFile NULL!"}},
        {"OpenPDF", [&](PdfConvMgr& m) { return m.OpenPDF(in.c_str(), ""); },
         -1, {"mhdll in Open is NULL!"}, -1, {"OpenPDF GetProcAddress faild!"},
         INT32_MIN, {"mhdll in Open OK!", "OpenPDF GetProcAddress OK!"}},
        {"ClosePDF", [&](PdfConvMgr& m) { return m.ClosePDF(99); },
         -1, {"ClosePDF m_hdll NULL!"}, -1, {"ClosePDF GetProcAddress Faild!"}, 0, {}},
        {"GetPageCount", [&](PdfConvMgr& m) { return m.GetPageCount(99); },
         -1, {"GetPageCount m_hdll NULL!"}, -1, {"GetPageCount GetProcAddress Faild!"}, -1, {}},
        {"GetPageHeight", [&](PdfConvMgr& m) { return m.GetPageHeight(1, 2); },
         0, {"GetPageHeight m_hdll NULL!"}, 0, {"GetPageHeight GetProcAddress Faild!"}, 795, {}},
        {"GetPageWidth", [&](PdfConvMgr& m) { return m.GetPageWidth(1, 2); },
         -1, {"GetPageWidth m_hdll NULL!"}, -1, {"GetPageWidth GetProcAddress Faild!"}, 615, {}},
        {"PdfToImage", [&](PdfConvMgr& m) { return m.PdfToImage(99, scratch.path().string(), "", 4, 72, 24, 1, 1, 0); },
         -1, {"mhdll  in C is NULL!"}, -1, {"ExportIMG GetProcAddress Faild!"},
         0, {"mhdll  in C  OK!", "ExportIMG GetProcAddress OK!"}},
        {"RegisterWordServer", [&](PdfConvMgr& m) { return int(m.RegisterWordServer()); },
         0, {"LoadLibrary tidecom.dll Error:2", "*"}, 0,
         {"LoadLibrary tidecom.dll OK!", "DllRegisterServer function not found!"},
         1, {"LoadLibrary tidecom.dll OK!", "Get DllRegisterServer OK!"}},
        {"PdfToWord", [&](PdfConvMgr& m) { return int(m.PdfToWord(in, out, "", 0, 0, true)); },
         0, {"cannot create instance"}, 0, {"cannot create instance"},
         1, {"Input File: " + in, "OutFile File: " + out, "pwd is: <empty>#", "From 1 TO 0", "Converted with no error!"}},
        {"PdfToWordA", [&](PdfConvMgr& m) { return int(m.PdfToWordA(in, out, "", 2, 3, true)); },
         0, {}, 0, {}, 1, {}},
    };
    ScratchFolder empty;
    for (Library library : {kMissing, kNoExport, kPresent}) {
        Logged log;
        // The empty folder gives libraries that do not load, "bare" ones without exports, and
        // "full" working ones.
        PdfConvMgr manager(library == kMissing ? empty.path() : library == kNoExport ? kBare : kFull, log.Function());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " library " + std::to_string(library));
            // Drops the constructor's entries and those of the previous row, so that only this
            // call's entries are compared.
            log.entries.clear();
            int result = c.call(manager);
            int expected = library == kMissing ? c.missing : library == kNoExport ? c.noExport : c.present;
            const auto& entries = library == kMissing ? c.missingLog : library == kNoExport ? c.noExportLog : c.presentLog;
            // OpenPDF's handle number is not fixed, so for that row only the log is checked.
            if (expected != INT32_MIN) {
                EXPECT_EQ(result, expected);
            }
            ASSERT_EQ(log.entries.size(), entries.size());
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i] != "*") {
                    EXPECT_EQ(log.entries[i], entries[i]);
                }
            }
        }
    }
}

// Each case sets a failure, runs one conversion on a new manager and compares the recorded call
// with the log. In the first case pages 0 and -4 reach the export as 1 and 0, but the log says
// "From 1 TO -4". The "sfalse" case ends with a result that is neither zero nor negative, so it
// returns false and its log stops at the page range. The error -2147467259 is 0x80004005 read as a
// signed number.
TEST(PdfConvMgrTest, WordServerPassesPagesAndNeverLogsThePassword) {
    ScratchFolder scratch;
    const fs::path calls = scratch.path() / "calls.txt";
    setenv("FAKE_CONVERTER_CALLS", calls.c_str(), 1);
    struct Case {
        const char* fail;
        std::string password;
        int first, last;
        bool result;
        std::string call;
        std::vector<std::string> tail;  // the log's last entries
    } cases[] = {
        {"", "s3cret", 0, -4, true, "PDF2Word_ConvertFile IN OUT s3cret 1 0", {"pwd is: <set>#", "From 1 TO -4", "Converted with no error!"}},
        {"", "", 2, 5, true, "PDF2Word_ConvertFile IN OUT  2 5", {"pwd is: <empty>#", "From 2 TO 5", "Converted with no error!"}},
        {"PDF2Word_ConvertFile:sfalse", "pw", 1, 1, false, "PDF2Word_ConvertFile IN OUT pw 1 1", {"pwd is: <set>#", "From 1 TO 1"}},
        {"PDF2Word_ConvertFile", "pw", 1, 1, false, "PDF2Word_ConvertFile IN OUT pw 1 1",
         {"From 1 TO 1", "converter error,Error: -2147467259"}},
        {"PDF2Word_Create", "pw", 1, 1, false, "", {"cannot create instance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        setenv("FAKE_CONVERTER_FAIL", c.fail, 1);
        // Without this, a call recorded by an earlier case could satisfy the search below.
        fs::remove(calls);
        Logged log;
        PdfConvMgr manager(kFull, log.Function());
        log.entries.clear();
        const std::string out = (scratch.path() / "o.rtf").string();
        EXPECT_EQ(manager.PdfToWord("IN", out, c.password, c.first, c.last, true), c.result);
        std::string recorded = ReadText(calls);
        if (!c.call.empty()) {
            std::string call = c.call;
            // The output path is known only at run time, so the placeholder in the table is
            // replaced before comparing.
            call.replace(call.find("OUT"), 3, out);
            // The search text spans three neighbouring lines: mode, conversion, release. It proves
            // that a flag of true arrives as mode 0, and that the object is released right after
            // the conversion, even a failing one.
            EXPECT_NE(recorded.find("PDF2Word_SetMode 0\n" + call + "\nPDF2Word_Release"), std::string::npos) << recorded;
        }
        // Fatal, because the next line steps back from the end of the log by the length of the
        // tail.
        ASSERT_GE(log.entries.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(log.entries.end() - c.tail.size(), log.entries.end()), c.tail);
        // The whole log is searched, not only the tail, so the password may not appear in any
        // earlier entry either.
        for (const std::string& entry : log.entries)
            EXPECT_EQ(entry.find("s3cret"), std::string::npos) << entry;
    }
    // Later tests in the same process would otherwise inherit the failure setting.
    unsetenv("FAKE_CONVERTER_FAIL");
    unsetenv("FAKE_CONVERTER_CALLS");
}

// Follows LastWordResult through one manager: kNoWordResult before any conversion, 0 after a
// success, the failing HRESULT after an error, and kNoWordResult again when no object could be
// made. The last step shows that an older result is replaced and not left standing.
TEST(PdfConvMgrTest, WordServerIsAskedForItsClassAndKeptLoaded) {
    ScratchFolder scratch;
    const fs::path calls = scratch.path() / "calls.txt";
    setenv("FAKE_CONVERTER_CALLS", calls.c_str(), 1);
    Logged log;
    PdfConvMgr manager(kFull, log.Function());
    EXPECT_EQ(manager.LastWordResult(), PdfConvMgr::kNoWordResult);
    const std::string out = (scratch.path() / "o.rtf").string();
    EXPECT_TRUE(manager.PdfToWord("IN", out, "", 1, 0, true));
    EXPECT_EQ(manager.LastWordResult(), 0);
    EXPECT_NE(ReadText(calls).find("PDF2Word_Create Tideway.PDF2Word.3\n"), std::string::npos);
    // The same library answers the next conversion: its state survived.
    void* loaded = dlopen((kFull / "libtidecom.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only for a library that is already in the process, so a non-null
    // answer means the manager still holds it open.
    ASSERT_NE(loaded, nullptr);
    // The successful dlopen added a reference, which this gives back so that the manager's own
    // count is unchanged.
    dlclose(loaded);
    // The part after the colon is the result the fake export is to return. It takes effect
    // although the library is already loaded.
    setenv("FAKE_CONVERTER_FAIL", "PDF2Word_ConvertFile:0x8004020B", 1);
    EXPECT_FALSE(manager.PdfToWord("IN", out, "", 1, 0, true));
    EXPECT_EQ(static_cast<uint32_t>(manager.LastWordResult()), 0x8004020Bu);
    setenv("FAKE_CONVERTER_FAIL", "PDF2Word_Create", 1);
    EXPECT_FALSE(manager.PdfToWord("IN", out, "", 1, 0, true));
    EXPECT_EQ(manager.LastWordResult(), PdfConvMgr::kNoWordResult);
    unsetenv("FAKE_CONVERTER_FAIL");
    unsetenv("FAKE_CONVERTER_CALLS");
}

// Covers the edges of the range that carries engine codes: 0x800401FF is its lowest value and
// gives -1, while 0x80040300 lies just past its highest and gets the general text. 0x80040209 lies
// inside but has no meaning in the table. The codes appear as plain numbers, so a changed engine
// constant would make a row fail.
TEST(PdfConvMgrTest, WordServerFailuresGiveTheEnginesReason) {
    const std::string refused = "the Word converter refused the file: ";
    struct Case {
        uint32_t result;
        std::string text;
    } cases[] = {
        {0x80040200u, refused + "a failure of another kind ended the conversion (error 0)"},
        {0x8004020Bu, refused + "the file is damaged or unreadable, or a page did not load (error 11)"},
        {0x80040202u, refused + "the document forbids content extraction (error 2)"},
        {0x80040205u, refused + "the output cannot be written (error 5)"},
        {0x80040224u, refused + "the last page held an undecodable JBIG2 image (error 36)"},
        {0x800401FFu, refused + "the HTML options are missing or incomplete (error -1)"},
        {0x80070005u, refused + "the password opens the document neither as user nor owner (error 3)"},
        {0x80040209u, "the Word converter reported error 9"},  // a code the engine does not give
        {0x80004005u, "the Word converter failed"},
        {0x80040300u, "the Word converter failed"},
        {1u, "the Word converter failed"},
    };
    for (const Case& c : cases) EXPECT_EQ(quillbox::WordServerFailure(static_cast<int32_t>(c.result)), c.text) << c.result;
}

TEST(PdfConvMgrTest, LoadsOnlyFromItsOwnFolder) {
    // A converter sitting in the current folder, or a folder given relatively, is never loaded.
    ScratchFolder planted, own;
    // Real, loadable fakes are put into the folder that becomes the current one, so a load that
    // looked there would succeed and fail the test.
    fs::copy_file(kFull / "libgleanhtml.so", planted.path() / "libgleanhtml.so");
    fs::copy_file(kFull / "libtidecom.so", planted.path() / "libtidecom.so");
    const fs::path before = fs::current_path();
    fs::current_path(planted.path());
    // Three folders are tried: an absolute one that is empty, the current folder written
    // relatively, and an empty path, which joined to a file name leaves just the bare name.
    for (const fs::path& folder : {own.path(), fs::path("."), fs::path()}) {
        SCOPED_TRACE(folder);
        Logged log;
        PdfConvMgr manager(folder, log.Function());
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.entries.front(), "LoadLibrary gleanhtml.dll Faild!");
        EXPECT_EQ(manager.PdfToHtml("a.pdf", "a.html"), 0);
        // The Word server is loaded by a separate call and not by the constructor, so its path is
        // checked on its own.
        EXPECT_FALSE(manager.RegisterWordServer());
    }
    // Restored while the planted folder still exists; its destructor removes it when the test
    // ends.
    fs::current_path(before);
}

TEST(PdfConvMgrTest, LibraryNamesMapToSharedObjects) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {{"gleanhtml.dll", "libgleanhtml.so"}, {"pagerender.dll", "libpagerender.so"},
                 {"gleantext.dll", "libgleantext.so"}, {"tidecom.dll", "libtidecom.so"}};
    for (const Case& c : cases) EXPECT_EQ(quillbox::LibraryFileName(c.name), c.file);
}

// The file exists but its content cannot be loaded, which must give 126 and not the 2 of a missing
// file.
TEST(PdfConvMgrTest, WordServerThatIsNoLibraryLogs126) {
    ScratchFolder folder;
    WriteText(folder.path() / "libtidecom.so", "not a library");
    Logged log;
    PdfConvMgr manager(folder.path(), log.Function());
    // The folder holds no other converter, so the constructor has already logged three failures
    // that do not belong to this check.
    log.entries.clear();
    EXPECT_FALSE(manager.RegisterWordServer());
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0], "LoadLibrary tidecom.dll Error:126");
    EXPECT_FALSE(log.entries[1].empty());
}

// Each conversion is followed at once by the question about its warning, because a converter
// answers for its last conversion only.
TEST(PdfConvMgrTest, WarningsAreAskedOfEachConverterAfterItsSuccess) {
    ScratchFolder scratch;
    const fs::path whole = scratch.path() / "whole.pdf", leftOut = scratch.path() / "left-out.pdf";
    WriteText(whole, "%PDF pages=3\n");
    WriteText(leftOut, "%PDF pages=3 warning\n");
    const std::string out = (scratch.path() / "out").string();
    using Converter = PdfConvMgr::Converter;
    ScratchFolder empty;
    for (const fs::path& folder : {fs::path(kFull), fs::path(kBare), empty.path()}) {
        SCOPED_TRACE(folder.string());
        Logged log;
        PdfConvMgr manager(folder, log.Function());
        // Without the libraries, or without their exports, no converter can tell.
        const int warning = folder == fs::path(kFull) ? 36 : 0;
        // A document with a warning comes before and after one without, so the expected answers
        // run 36, 0, 36 with the full libraries. A warning kept from the first conversion would
        // show up at the second.
        for (const fs::path& in : {leftOut, whole, leftOut}) {
            SCOPED_TRACE(in.string());
            const int expected = in == leftOut ? warning : 0;
            log.entries.clear();
            manager.PdfToWord(in.string(), out + ".rtf", "", 0, 0, true);
            EXPECT_EQ(manager.ConversionWarning(Converter::Word), expected);
            // Without working libraries the last entry is the failure to create the server, so the
            // closing text is checked only for the full folder.
            if (warning) {
                EXPECT_EQ(log.entries.back(), expected ? "Converted with a warning: " + WarningText(36)
                                                       : std::string("Converted with no error!"));
            }
            manager.PdfToText(in.c_str(), (out + ".txt").c_str());
            EXPECT_EQ(manager.ConversionWarning(Converter::Text), expected);
            manager.PdfToHtml(in.c_str(), (out + ".html").c_str());
            EXPECT_EQ(manager.ConversionWarning(Converter::Html), expected);
            // In the other two folders this is -1, and the calls that take it answer their failure
            // values without reaching a converter.
            const int handle = manager.OpenPDF(in.c_str(), "");
            manager.PdfToImage(handle, out, "", 4, 72, 24, 1, 3, 0);
            EXPECT_EQ(manager.ConversionWarning(Converter::Image, handle), expected);
            // Closed only after the warning was read, since pagerender answers for the handle's
            // last export.
            manager.ClosePDF(handle);
        }
    }
    EXPECT_EQ(WarningText(0), "");
    EXPECT_EQ(WarningText(36), "content that did not decode was left out (warning 36)");
}
