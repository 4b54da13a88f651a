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
//
// With a document whose column template has columns, cells follow the template: only the
// text between its two lines is taken (above the upper line on the first page that writes),
// "-" columns are left out, "D" columns recognise numbers and other columns hold text, and
// pages are one empty row apart. A loaded template without columns makes the run learn them
// from the first page that gives some, writing nothing.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/pages/Document.h"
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

    CExcelWriter(SheetPages pages, const CFontList* fonts, const CConversionOptions& options,
                 CDocumentBase* document = nullptr);

    // Fills the sheet from the pages, then writes both files; false when a file cannot be
    // written (neither is left). A learning run writes no file and answers true.
    bool Run(const std::filesystem::path& outputPath);
    // The page loop alone.
    void Fill();
    // Both files of the sheet as it stands.
    bool WriteFiles(const std::filesystem::path& outputPath);

    // Where the two files go for an output path: (worksheet, spreadsheet).
    static std::pair<std::filesystem::path, std::filesystem::path> OutputPaths(const std::filesystem::path& outputPath);

    CBiffSheet& Sheet() { return sheet_; }
    // The run learns the template's columns instead of writing.
    bool Learning() const { return learning_; }
    // Tests lower it; the message goes three rows below it.
    int32_t rowLimit = kRowLimit;

private:
    void WritePage(int32_t pageNumber, CTextPage& page);
    void LearnPage(CTextPage& page);
    bool TemplateSkips(const CTextItem& block, int32_t pageNumber) const;
    int32_t TemplateColumn(int32_t column) const;
    void WriteBlock(CTextItem& block, int32_t row, int32_t column);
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
    CDocumentBase* document_;
    bool templated_ = false; // the template has columns
    bool learning_ = false;  // the template has none yet
    bool learned_ = false;
    int32_t firstWrittenPage_ = 0;
};

} // namespace glean
