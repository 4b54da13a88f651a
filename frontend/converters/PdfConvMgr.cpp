/*
 * Forwards each conversion to a C function exported by a shared library. Three libraries are
 * opened in the constructor; an operation then looks its export up by name, casts it to the
 * matching type and calls it, or answers a fixed value when the library or export is absent.
 * Pictures need an order of calls: a handle from OpenPDF goes to PdfToImage, then to
 * ConversionWarning, then to ClosePDF. A Word conversion instead makes a server object, uses it
 * and releases it within one call, leaving its result and warning in two atomics to be read
 * afterwards. The free functions turn such numbers into text for a person.
 */
#include "frontend/converters/PdfConvMgr.h"

#include "engine/api/include/tideconvlib.h"

#include "frontend/converters/ConverterTypes.h"

#include <cstdio>

namespace quillbox {

// Code n sits at index n - 1, so 4 reads extensions[3], ".png". The range test runs before the
// lookup, so 0 or 8 never indexes the table.
const char* ImageFormatExtension(int code) {
    static const char* const extensions[] = {".bmp", ".jpg", ".tif", ".png", ".gif", ".pcx", ".tga"};
    return code >= 1 && code <= 7 ? extensions[code - 1] : "";
}

// The suffix is dropped only when something stands before it: "gleanhtml.dll" loses four
// characters and becomes "libgleanhtml.so", while ".dll" alone would stay whole. The comparison is
// case-sensitive.
std::string LibraryFileName(const std::string& converterName) {
    std::string stem = converterName;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".dll") == 0) stem.resize(stem.size() - 4);
    return "lib" + stem + ".so";
}

namespace {

constexpr const char* kWordServerClass = "Tideway.PDF2Word.3";

// The cast is unchecked, so T must match the signature the library really exports. PdfToHtml,
// PdfToText and ConvertWithWordServer come here without testing IsLoaded first, and so depend on a
// null symbol from a library that is not open.
template <typename T>
T Export(const platform::DynamicLibrary& library, const char* name) {
    return reinterpret_cast<T>(library.Symbol(name));
}

// The format must take exactly one int. Text beyond 63 characters is cut off by snprintf and does
// not overrun the buffer.
std::string Format(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Load uses both folder_ and log_, so they are set before the body runs. A library that fails to
// load does not stop construction; its operations answer their failure values later. The order of
// the three loads is also the order of their log entries, which the tests check.
PdfConvMgr::PdfConvMgr(std::filesystem::path libraryFolder, LogFunction log)
    : folder_(std::move(libraryFolder)), log_(std::move(log)) {
    html_ = Load("gleanhtml.dll");
    render_ = Load("pagerender.dll");
    text_ = Load("gleantext.dll");
}

// Calling an empty std::function would throw, so a manager built without a log function stays
// silent instead.
void PdfConvMgr::Log(const std::string& text) const {
    if (log_) log_(text);
}

// Writes one entry on success and two on failure, the second being the loader's own text. The
// library is returned either way, so its users must cope with one that is not loaded.
platform::DynamicLibrary PdfConvMgr::Load(const std::string& converterName) {
    // Only an absolute path: a bare name would let the loader pick a planted file.
    platform::DynamicLibrary library = platform::DynamicLibrary::Open(folder_ / LibraryFileName(converterName));
    if (library.IsLoaded()) {
        Log("LoadLibrary " + converterName + " OK!");
    } else {
        Log("LoadLibrary " + converterName + " Faild!");
        Log(library.Error());
    }
    return library;
}

// The arguments are tested before the library, so a null path gives the same entry whether or not
// gleanhtml was loaded. A library that failed to load is reported here as a missing export,
// because only the symbol is tested.
int PdfConvMgr::PdfToHtml(const char* input, const char* output) {
    if (!input || !output) {
        Log("Pdf2Html InFile OutFile NULL!");
        return 0;
    }
    auto convert = Export<PdfToHtmlExport>(html_, "PDF_to_HTML_VB6");
    if (!convert) {
        Log("Pdf2Html GetProcAddress Faild!");
        return 0;
    }
    return convert(input, output);
}

// Follows the same steps as PdfToHtml, over the text library.
int PdfConvMgr::PdfToText(const char* input, const char* output) {
    if (!input || !output) {
        Log("Pdf2Txt InFile OutFile NULL!");
        return 0;
    }
    auto convert = Export<PdfToTextExport>(text_, "PDF_to_Text_VB6");
    if (!convert) {
        Log("Pdf2Txt GetProcAddress Faild!");
        return 0;
    }
    return convert(input, output);
}

int PdfConvMgr::PdfToImage(int handle, const std::string& folder, const std::string& prefix, int format,
                           int resolution, int colorDepth, int firstPage, int lastPage, int reserved) {
    if (!render_.IsLoaded()) {
        Log("mhdll  in C is NULL!");
        return -1;
    }
    auto exportImages = Export<ExportImgExport>(render_, "ExportIMG");
    if (!exportImages) {
        Log("ExportIMG GetProcAddress Faild!");
        return -1;
    }
    // These entries say that the library and the export were found; they are written before the
    // call and tell nothing about its outcome.
    Log("mhdll  in C  OK!");
    Log("ExportIMG GetProcAddress OK!");
    return exportImages(handle, folder.c_str(), prefix.c_str(), format, resolution, colorDepth, firstPage, lastPage,
                        reserved);
}

int PdfConvMgr::OpenPDF(const char* path, const char* password) {
    if (!render_.IsLoaded()) {
        Log("mhdll in Open is NULL!");
        return -1;
    }
    auto open = Export<OpenPdfExport>(render_, "OpenPDF");
    if (!open) {
        Log("OpenPDF GetProcAddress faild!");
        return -1;
    }
    Log("mhdll in Open OK!");
    Log("OpenPDF GetProcAddress OK!");
    // A null path or password is passed on as an empty string, so the export never receives a null
    // pointer from here.
    return open(path ? path : "", password ? password : "");
}

// The manager keeps no list of open handles, so whoever got one from OpenPDF has to close it
// through this call.
int PdfConvMgr::ClosePDF(int handle) {
    if (!render_.IsLoaded()) {
        Log("ClosePDF m_hdll NULL!");
        return -1;
    }
    auto close = Export<ClosePdfExport>(render_, "ClosePDF");
    if (!close) {
        Log("ClosePDF GetProcAddress Faild!");
        return -1;
    }
    return close(handle);
}

int PdfConvMgr::GetPageCount(int handle) {
    if (!render_.IsLoaded()) {
        Log("GetPageCount m_hdll NULL!");
        return -1;
    }
    auto count = Export<GetPageNumExport>(render_, "GetPageNum");
    if (!count) {
        Log("GetPageCount GetProcAddress Faild!");
        return -1;
    }
    return count(handle);
}

// Both numbers go to the export unchanged and in the same order.
int PdfConvMgr::GetPageHeight(int a, int b) {
    if (!render_.IsLoaded()) {
        Log("GetPageHeight m_hdll NULL!");
        return 0;
    }
    auto height = Export<GetPageSizeExport>(render_, "GetPageHeight");
    if (!height) {
        Log("GetPageHeight GetProcAddress Faild!");
        return 0;
    }
    return height(a, b);
}

// A call that cannot be made answers -1 here but 0 in GetPageHeight, so a caller must test each
// for its own value.
int PdfConvMgr::GetPageWidth(int a, int b) {
    if (!render_.IsLoaded()) {
        Log("GetPageWidth m_hdll NULL!");
        return -1;
    }
    auto width = Export<GetPageSizeExport>(render_, "GetPageWidth");
    if (!width) {
        Log("GetPageWidth GetProcAddress Faild!");
        return -1;
    }
    return width(a, b);
}

// Works on the unsigned form of the HRESULT so that the range can be compared in hexadecimal.
// Codes -1 to 255 fit the range: 0x8004020B gives 11, and 0x800401FF gives -1 because the unsigned
// difference wraps before the cast to int.
std::string WordServerFailure(int32_t result) {
    const uint32_t code = static_cast<uint32_t>(result);
    int engineCode = 0;
    if (code == 0x80070005u) {
        engineCode = CPI_ERR_PASSWORD;  // the engine's password code, turned into the access error
    } else if (code >= 0x800401FFu && code <= 0x800402FFu) {
        engineCode = static_cast<int>(code - 0x80040200u);
    } else {
        return "the Word converter failed";
    }
    // The engine's own words for its result codes.
    struct Meaning {
        int code;
        const char* text;
    };
    // The search is linear, so the order of entries does not matter.
    static const Meaning kMeanings[] = {
        {CPI_ERR_HTML4_OPTIONS, "the HTML options are missing or incomplete"},
        {CPI_ERR_UNKNOWN, "a failure of another kind ended the conversion"},
        {CPI_ERR_NOT_PERMITTED, "the document forbids content extraction"},
        {CPI_ERR_PASSWORD, "the password opens the document neither as user nor owner"},
        {CPI_CANCELLED, "the conversion was cancelled"},
        {CPI_ERR_OUTPUT, "the output cannot be written"},
        {CPI_ERR_CONTENT, "page content (fonts, images) ended the conversion"},
        {CPI_ERR_PDF, "the file is damaged or unreadable, or a page did not load"},
        {CPI_ERR_RANGE, "bad page range"},
        {CPI_STOPPED, "the conversion was stopped"},
        {CPI_ERR_ARGUMENT, "a required record is missing or has the wrong size"},
        {CPI_OK_PAGE_CLIPPED, "a page too large for RTF had its size capped"},
        {CPI_NOT_AVAILABLE, "the function is not available"},
        {CPI_ERR_STORED_ZONES_OVERLAP, "zones stored in the PDF overlap"},
        {CPI_ERR_STORED_ZONE_INVALID, "a zone stored in the PDF is malformed"},
        {CPI_ERR_KEYWORD_FILE, "the keyword file of the options cannot be loaded"},
        {CPI_OK_WITH_WARNING, "the last page held an undecodable JBIG2 image"},
    };
    const std::string number = " (error " + std::to_string(engineCode) + ")";
    for (const Meaning& meaning : kMeanings)
        if (meaning.code == engineCode) return "the Word converter refused the file: " + std::string(meaning.text) + number;
    // Reached by a code inside the range but absent from the table, such as 9 from 0x80040209.
    return "the Word converter reported error " + std::to_string(engineCode);
}

std::string WarningText(int code) {
    if (code == 0) return std::string();
    if (code == CPI_OK_WITH_WARNING) return "content that did not decode was left out (warning 36)";
    return "the converter warned (warning " + std::to_string(code) + ")";
}

// The Word warning was saved during the conversion, because the object that knew it is already
// released. The others are asked of their library now, so ask before the next conversion of the
// same kind. Only Image uses the handle.
int PdfConvMgr::ConversionWarning(Converter converter, int handle) {
    switch (converter) {
    case Converter::Word: return lastWordWarning_.load();
    case Converter::Text: {
        auto warning = Export<PdfToTextWarningExport>(text_, "PDF_to_Text_Warning");
        return warning ? warning() : 0;
    }
    case Converter::Html: {
        auto warning = Export<PdfToHtmlWarningExport>(html_, "PDF_to_HTML_Warning");
        return warning ? warning() : 0;
    }
    case Converter::Image: {
        auto warning = Export<ExportImgWarningExport>(render_, "ExportIMG_Warning");
        return warning ? warning(handle) : 0;
    }
    }
    return 0;
}

bool PdfConvMgr::PdfToWord(const std::string& input, const std::string& output, const std::string& password,
                           int firstPage, int lastPage, bool modeFlag) {
    return ConvertWithWordServer(input, output, password, firstPage, lastPage, modeFlag, true);
}

bool PdfConvMgr::PdfToWordA(const std::string& input, const std::string& output, const std::string& password,
                            int firstPage, int lastPage, bool modeFlag) {
    return ConvertWithWordServer(input, output, password, firstPage, lastPage, modeFlag, false);
}

// Once an object exists, every path leads through release, also when setting the mode or
// converting fails. The lock covers only the loading, so with several threads the stored result
// and warning come from whichever conversion wrote them last.
bool PdfConvMgr::ConvertWithWordServer(const std::string& input, const std::string& output,
                                       const std::string& password, int firstPage, int lastPage, bool modeFlag,
                                       bool logged) {
    // Loaded by the first conversion and kept: the engine beneath it is costly to load, and
    // unloading it between files would gain nothing.
    {
        std::lock_guard<std::mutex> lock(wordMutex_);
        // A failed open leaves word_ unloaded, so the next conversion tries again.
        if (!word_.IsLoaded()) word_ = platform::DynamicLibrary::Open(folder_ / LibraryFileName("tidecom.dll"));
    }
    auto create = Export<Pdf2WordCreateExport>(word_, "PDF2Word_Create");
    auto setMode = Export<Pdf2WordSetModeExport>(word_, "PDF2Word_SetMode");
    auto convert = Export<Pdf2WordConvertFileExport>(word_, "PDF2Word_ConvertFile");
    auto release = Export<Pdf2WordReleaseExport>(word_, "PDF2Word_Release");
    auto getWarning = Export<Pdf2WordGetWarningExport>(word_, "PDF2Word_GetWarning");
    // Cleared before anything can fail, so a failed conversion does not leave the previous one's
    // warning behind.
    lastWordWarning_ = 0;
    // All four exports are required before an object is made, so none is created that could not be
    // released. The warning export is optional and is not tested here.
    Pdf2WordServer* server = create && setMode && convert && release ? create(kWordServerClass) : nullptr;
    if (!server) {
        lastWordResult_ = kNoWordResult;
        if (logged) Log("cannot create instance");
        return false;
    }
    // The flag is inverted: true selects mode 0, false mode 1. A positive answer still lets the
    // conversion go ahead; a negative one skips it and is reported below.
    int32_t result = setMode(server, modeFlag ? 0 : 1);
    if (result >= 0) {
        if (firstPage < 1) firstPage = 1;
        if (logged) {
            Log("Input File: " + input);
            Log("OutFile File: " + output);
            // The password itself never reaches the log.
            Log(password.empty() ? "pwd is: <empty>#" : "pwd is: <set>#");
            Log("From " + std::to_string(firstPage) + " TO " + std::to_string(lastPage));
        }
        // The last page is normalised only for the call, so pages 0 to -4 are logged as "From 1 TO
        // -4" but converted as 1 and 0.
        result = convert(server, input.c_str(), output.c_str(), password.c_str(), firstPage, lastPage > 0 ? lastPage : 0);
        // The warning belongs to this object, so it must be fetched before release.
        if (result == 0 && getWarning) lastWordWarning_ = getWarning(server);
    }
    release(server);
    lastWordResult_ = result;
    // A negative result is logged as an error, and 0 is success. A positive one returns false
    // without a closing entry, but can be read through LastWordResult.
    if (result < 0) {
        if (logged) Log("converter error," + Format("Error: %d", result));
        return false;
    }
    if (result == 0 && logged)
        Log(lastWordWarning_ ? "Converted with a warning: " + WarningText(lastWordWarning_) : "Converted with no error!");
    return result == 0;
}

// Uses a library object of its own, separate from word_, so registering does not load the server
// for later conversions.
bool PdfConvMgr::RegisterWordServer() {
    platform::DynamicLibrary library = platform::DynamicLibrary::Open(folder_ / LibraryFileName("tidecom.dll"));
    if (!library.IsLoaded()) {
        // 2 is logged when the file is absent, 126 when it is there but does not load.
        Log(Format("LoadLibrary tidecom.dll Error:%d", library.FileWasMissing() ? 2 : 126));
        Log(library.Error());
        return false;
    }
    Log("LoadLibrary tidecom.dll OK!");
    auto registerServer = Export<DllRegisterServerExport>(library, "DllRegisterServer");
    if (!registerServer) {
        Log("DllRegisterServer function not found!");
        return false;
    }
    Log("Get DllRegisterServer OK!");
    registerServer();
    return true;
}

}  // namespace quillbox
