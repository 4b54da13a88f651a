#pragma once
// The spreadsheet conversion run: every page's text becomes cells (a sheet row per text line
// of the page layout, a column per grid column, numbers with number formats, fonts kept) in a
// BIFF2 worksheet, written at the output path, and the same cells as an OpenDocument
// spreadsheet beside it (the output path with ".ods"; when the output path ends in ".ods" the
// worksheet goes to the ".xls" beside it). Both files are written under temporary names in
// their folder and renamed at the end; a file that cannot be made leaves neither. The page
// loop ends early when the cancel token is raised; the pages done so far are written. Pages
// come from the caller; the run changes their items and block chains. Throws what the page
// source throws (damaged input), and allocation failure.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/text/TextPage.h"
#include "htmlengine/writers/sheet/BiffSheet.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace glean {

class CFontList;

struct SheetPages {
    std::function<bool(int32_t)> exists;         // false ends the pages
    std::function<CTextPage*(int32_t)> textPage; // null: a page without text
};

class CExcelWriter {
public:
    static constexpr int32_t kRowLimit = 65530;
    static constexpr int32_t kMaxColumn = 255;

    CExcelWriter(SheetPages pages, const CFontList* fonts, const CConversionOptions& options);

    // Fills the sheet from the pages, then writes both files; false when a file cannot be
    // written (neither is left).
    bool Run(const std::filesystem::path& outputPath);
    // The page loop alone.
    void Fill();
    // Both files of the sheet as it stands.
    bool WriteFiles(const std::filesystem::path& outputPath);

    // Where the two files go for an output path: (worksheet, spreadsheet).
    static std::pair<std::filesystem::path, std::filesystem::path> OutputPaths(const std::filesystem::path& outputPath);

    CBiffSheet& Sheet() { return sheet_; }
    // Tests lower it; the message goes three rows below it.
    int32_t rowLimit = kRowLimit;

private:
    void WritePage(int32_t pageNumber, CTextPage& page);
    void WriteBlock(CTextItem& block, int32_t row);
    void WriteCell(int32_t row, int32_t column, const std::u16string& text, const std::string& format, int32_t style,
                   const CTextItem& block);
    int32_t StyleOf(const CTextItem& block) const;

    SheetPages pages_;
    const CFontList* fonts_;
    CConversionOptions options_;
    CBiffSheet sheet_;
    std::array<int32_t, 256> widths_{};
    int32_t highestColumn_ = 0;
    int32_t rowsWritten_ = 0;
    int32_t rowBase_ = 0;
};

} // namespace glean
