#pragma once
// PdfConvMgr: Quillbox's only gateway to its converters (gleanhtml, gleantext, pagerender and the
// Word server tidecom). It loads the first three once, and tidecom at its first Word conversion,
// by absolute path from the library folder it is given (never by bare name, so a library planted
// in the current folder never runs), and looks each export up again at every call. Nothing throws: every failure answers the value the
// operation documents and writes one log entry through the log function. Texts are UTF-8.
// The operations are virtual so that callers can be tested over a manager of their own.

#include "platform/dynlib/DynamicLibrary.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace quillbox {

// The file that holds a converter: "gleanhtml.dll" is libgleanhtml.so, and so on.
std::string LibraryFileName(const std::string& converterName);

// Why a Word conversion failed, for a person: the engine's meaning of its result code, and the
// code, when the HRESULT carries one (0x80040200 plus the code, or the access error of a wrong
// password).
std::string WordServerFailure(int32_t result);

// A warning code's meaning, for a person; empty for 0.
std::string WarningText(int code);

class PdfConvMgr {
public:
    enum class Converter { Word, Html, Text, Image };

    using LogFunction = std::function<void(const std::string&)>;

    PdfConvMgr(std::filesystem::path libraryFolder, LogFunction log);
    virtual ~PdfConvMgr() = default;
    PdfConvMgr(const PdfConvMgr&) = delete;
    PdfConvMgr& operator=(const PdfConvMgr&) = delete;

    // gleanhtml's answer; 0 when the call is not made.
    virtual int PdfToHtml(const char* input, const char* output);
    // ExportIMG's answer; -1 when the call is not made.
    virtual int PdfToImage(int handle, const std::string& folder, const std::string& prefix, int format,
                           int resolution, int colorDepth, int firstPage, int lastPage, int reserved);
    // A document handle; -1 when the call is not made.
    virtual int OpenPDF(const char* path, const char* password);
    virtual int ClosePDF(int handle);
    virtual int GetPageCount(int handle);
    virtual int GetPageHeight(int a, int b);  // 0 when the call is not made
    virtual int GetPageWidth(int a, int b);   // -1 when the call is not made
    // gleantext's answer; 0 when the call is not made.
    virtual int PdfToText(const char* input, const char* output);
    // True only when the Word server reported exact success. PdfToWordA is the same without log.
    virtual bool PdfToWord(const std::string& input, const std::string& output, const std::string& password,
                           int firstPage, int lastPage, bool modeFlag);
    virtual bool PdfToWordA(const std::string& input, const std::string& output, const std::string& password,
                            int firstPage, int lastPage, bool modeFlag);
    // Loads tidecom for the call and runs its DllRegisterServer; true when it was found and called.
    virtual bool RegisterWordServer();
    // The Word server's HRESULT for the last conversion; kNoWordResult when no object was made.
    virtual int32_t LastWordResult() const { return lastWordResult_.load(); }
    static constexpr int32_t kNoWordResult = static_cast<int32_t>(0x80004005u);
    // The warning the converter gave with its last success (pictures: the last export of
    // `handle`): 0 when none, or when the converter cannot tell.
    virtual int ConversionWarning(Converter converter, int handle = 0);

    const std::filesystem::path& LibraryFolder() const { return folder_; }

private:
    platform::DynamicLibrary Load(const std::string& converterName);
    bool ConvertWithWordServer(const std::string& input, const std::string& output, const std::string& password,
                               int firstPage, int lastPage, bool modeFlag, bool logged);
    void Log(const std::string& text) const;

    std::filesystem::path folder_;
    LogFunction log_;
    platform::DynamicLibrary html_;
    platform::DynamicLibrary render_;
    platform::DynamicLibrary text_;
    std::mutex wordMutex_;
    platform::DynamicLibrary word_;  // loaded by the first Word conversion, then kept
    std::atomic<int32_t> lastWordResult_{kNoWordResult};
    std::atomic<int> lastWordWarning_{0};
};

}  // namespace quillbox
