// Every table of a document as CSV text in one file.
#include "engine/api/ConversionArguments.h"
#include "engine/api/PageDrivers.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/zones/TableCsv.h"
#include "platform/file/SaveFile.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace tideconv {
namespace {

// The tables are gathered in memory and the file written once the conversion has ended, so an
// error result leaves no file and a stop leaves a whole one.
class MemoryStream {
public:
    MemoryStream() : stream_(open_memstream(&buffer_, &size_))
    {
        if (!stream_)
            throw std::bad_alloc();
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream()
    {
        if (stream_)
            std::fclose(stream_);
        std::free(buffer_);
    }
    std::FILE* Stream() const { return stream_; }
    // The text written; false when the stream failed.
    bool Finish(std::string& text)
    {
        const bool ok = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (ok && buffer_)
            text.assign(buffer_, size_);
        return ok;
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* stream_;
};

} // namespace

int WriteDocumentTablesCsv(CosDocRef document, const PageRange& range, const CPIMONITOR* monitor, void* monitorData,
                           const CPIPRODUCTINFO& info, std::string& text)
{
    // The table analysis takes no option block: the default settings serve every call.
    const ConversionSettings settings;
    MemoryStream out;
    int table = 1;
    bool warned = false;
    const auto perPage = [&](int p, CEDOCPage& page) {
        return WritePageTablesCsv(page, nullptr, p + 1, table, true, out.Stream()) ? CPI_OK : CPI_ERR_OUTPUT;
    };
    int result = ForEachLoadedPage(document, range, monitor, monitorData, settings, info, perPage, &warned);
    std::string written;
    if (!out.Finish(written) && result == CPI_OK)
        result = CPI_ERR_OUTPUT;
    text += written;
    return result == CPI_OK && warned ? CPI_OK_WITH_WARNING : result;
}

int ConvertTablesToCSV(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor,
                       void* monitorData, int first, int last, const char* password, const CPIPRODUCTINFO& info)
{
    CosDocRef document;
    PageRange range;
    int result = OpenForConversion(pdfPath, password, first, last, document, range);
    if (result != CPI_OK)
        return result;
    std::string text;
    result = WriteDocumentTablesCsv(document, range, monitor, monitorData, info, text);
    if (result != CPI_OK && result != CPI_OK_WITH_WARNING && result != CPI_CANCELLED && result != CPI_STOPPED)
        return result;
    if (!platform::SaveFile(Utf8Text(outputPath), text, platform::LineEnds::kCrLf))
        return CPI_ERR_OUTPUT;
    return result;
}

} // namespace tideconv
