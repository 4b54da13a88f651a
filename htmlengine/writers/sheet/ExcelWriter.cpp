/*
 * Turns page layouts into cells of one sheet and saves that sheet as two files. The constructor
 * settles the mode (learn a column template, follow one, or neither), and Run drives Fill and then
 * WriteFiles. When writing, WritePage places a page's blocks in rows, WriteBlock settles a block's
 * text, number format and column width, and WriteCell stores it. rowsWritten_, rowBase_,
 * firstWrittenPage_, widths_ and highestColumn_ carry over from page to page, so pages must be
 * handled in ascending order and before WriteFiles reads the widths.
 */
#include "htmlengine/writers/sheet/ExcelWriter.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/objects/NumberTests.h"
#include "htmlengine/writers/sheet/CellFormats.h"
#include "htmlengine/writers/sheet/OdsWriter.h"
#include "htmlengine/writers/sheet/SheetPasses.h"
#include "htmlengine/writers/sheet/SpreadsheetLayout.h"
#include "htmlengine/writers/sheet/TemplateLearning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace glean {

namespace {

bool VisibleText(const CTextItem& item) { return item.live == 1 && item.isPicture == 0; }

// Writes `bytes` under a temporary name beside `path`; answers that name, empty on failure.
std::filesystem::path WriteTemporary(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // The temporary lies in the target's own folder so that the later rename stays within one file
    // system. A bare file name has an empty parent, which becomes ".".
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path temporary = folder / ("." + path.filename().string() + ".tmp" + std::to_string(attempt));
        std::error_code ec;
        if (std::filesystem::exists(temporary, ec)) continue;
        // The x mode makes the open fail when the name already exists, which covers a file that
        // appears after the exists test. EEXIST moves on to the next number, any other error gives
        // up.
        std::FILE* file = std::fopen(temporary.c_str(), "wbx");
        if (!file) {
            if (errno == EEXIST) continue;
            return {};
        }
        const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose writes out what is still buffered, so a full disk may show up only here. It
        // stands first in the condition so that the file is closed even when fwrite fell short.
        if (std::fclose(file) != 0 || !written) {
            std::filesystem::remove(temporary, ec);
            return {};
        }
        return temporary;
    }
    return {};
}

} // namespace

CExcelWriter::CExcelWriter(SheetPages pages, const CFontList* fonts, const CConversionOptions& options,
                           CDocumentBase* document)
    : pages_(std::move(pages)), fonts_(fonts), options_(options), document_(document)
{
    // WriteBlock only ever raises these, so 160 is also the narrowest width a column can get.
    widths_.fill(160);
    if (document_ && document_->templateLoaded) {
        // A negative columnCount means the columns are still to be learned, 1 or more means they
        // are followed, and 0 leaves both flags false, so pages are written as without a template.
        learning_ = document_->columnCount < 0;
        templated_ = document_->columnCount >= 1;
        if (document_->columnCount >= 0) document_->columnCounters.fill(0);
    }
}

std::pair<std::filesystem::path, std::filesystem::path> CExcelWriter::OutputPaths(const std::filesystem::path& outputPath)
{
    std::string extension = outputPath.extension().string();
    // Only the comparison ignores case: "Report.ODS" gives Report.xls and Report.ODS, while
    // "report.xls" stays the worksheet's name and gains report.ods.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    std::filesystem::path other = outputPath;
    if (extension == ".ods") return {other.replace_extension(".xls"), outputPath};
    return {outputPath, other.replace_extension(".ods")};
}

bool CExcelWriter::Run(const std::filesystem::path& outputPath)
{
    Fill();
    if (learning_) return true;
    return WriteFiles(outputPath);
}

void CExcelWriter::Fill()
{
    for (int32_t page = 1; pages_.exists && pages_.exists(page); ++page) {
        // The first page is handled even when the token is already raised.
        if (page > 1 && options_.Cancelled()) break;
        CTextPage* textPage = pages_.textPage ? pages_.textPage(page) : nullptr;
        if (!textPage) continue;
        if (learning_) {
            LearnPage(*textPage);
            if (learned_) return;
        } else {
            WritePage(page, *textPage);
        }
    }
    // Reached when the pages ran out or the run was cancelled before any page gave columns, so a
    // learning run still leaves the document with some. document_ is set here, since learning_
    // requires it.
    if (learning_ && !learned_) SetDefaultTemplateColumns(*document_);
}

void CExcelWriter::LearnPage(CTextPage& page)
{
    learned_ = LearnTemplateColumns(page, *document_, options_);
}

bool CExcelWriter::TemplateSkips(const CTextItem& block, int32_t pageNumber) const
{
    // The tested point lies a fifth of the way from top to bottom: a block from 100 to 110 is
    // tested at 102, so with the lower line at 105 it is still taken.
    if (0.8 * block.top + 0.2 * block.bottom >= document_->yhLine[1]) return true;
    if (firstWrittenPage_ > 0 && firstWrittenPage_ < pageNumber && block.bottom <= document_->yhLine[0]) return true;
    const int32_t index = block.columnNumber - 1;
    return index >= 0 && index < document_->columnCount && document_->columnTypes[static_cast<std::size_t>(index)] == "-";
}

int32_t CExcelWriter::TemplateColumn(int32_t column) const
{
    int32_t dropped = 0;
    // Only columns to the left count, and at most 100 types are read. With column 2 typed "-",
    // column 4 is written as 3 and column 1 stays 1.
    const int32_t looked = std::min({column - 1, document_->columnCount, 100});
    for (int32_t i = 0; i < looked; ++i) dropped += document_->columnTypes[static_cast<std::size_t>(i)] == "-";
    return column - dropped;
}

void CExcelWriter::WritePage(int32_t pageNumber, CTextPage& page)
{
    int32_t largestRow = 0;
    int32_t firstRow = -1;
    bool hasOutput = false;
    int32_t dollars = 0;
    if (!options_.keepSeparateUsd) dollars = DollarSignPass(page.firstItem, true, true);
    SpreadsheetLayout(page, options_.useOcr, templated_ ? document_ : nullptr);
    rowBase_ = rowsWritten_ + 1;
    if (page.secondChain) {
        RemoveSeparatorRows(page.secondChain);
        MakeRowsMonotone(page.secondChain);
        MergeCloseRows(page.secondChain, templated_);
        // Repeated on the laid-out chain only when the pass over the raw items reported something.
        if (dollars > 0 && !options_.keepSeparateUsd) DollarSignPass(page.secondChain, false, false);
        RepairColumnBoundaries(page.secondChain);
    }
    for (CTextItem* block = page.secondChain; block; block = block->next) {
        if (VisibleText(*block) && !(templated_ && TemplateSkips(*block, pageNumber))) {
            hasOutput = true;
            if (firstWrittenPage_ == 0) firstWrittenPage_ = pageNumber;
            largestRow = std::max(largestRow, block->rowNumber);
            // The first block written sets the row that template pages are shifted by, so empty or
            // skipped rows at the top of a page take no sheet rows.
            if (firstRow < 0) firstRow = block->rowNumber;
            if (block->columnNumber > kMaxColumn) continue;
            if (rowBase_ + block->rowNumber > rowLimit) {
                if (!sheet_.limitMessageWritten) {
                    const std::string message =
                        "Amount of rows exceeds the limit (page #" + std::to_string(pageNumber) + ")";
                    sheet_.GetCell(rowLimit + 3, 0).SetText(std::u16string(message.begin(), message.end()));
                    sheet_.limitMessageWritten = true;
                }
                // Ends this page only. Later pages reach the same test, and limitMessageWritten
                // keeps the message from being written twice.
                break;
            }
            if (templated_)
                WriteBlock(*block, rowBase_ + block->rowNumber - firstRow + 1, TemplateColumn(block->columnNumber));
            else
                WriteBlock(*block, rowBase_ + block->rowNumber, block->columnNumber);
        }
        if (templated_) continue;
        // One empty row separates bands that lie apart.
        const CTextItem* next = block->next;
        // With font sizes 10 and 12 the row keys must differ by more than 18.
        if (next && (next->fullRow != block->fullRow || next->bandNumber != block->bandNumber) && block->rowKey > 0 &&
            next->rowKey - block->rowKey > 1.5 * std::max(block->avgFontSize, next->avgFontSize)) {
            // Both counters move: rowBase_ shifts the rest of this page, rowsWritten_ carries the
            // extra row over to the next one.
            ++rowBase_;
            ++rowsWritten_;
        }
    }
    // Template example from rowsWritten_ 0: page rows 3 to 7 land in sheet rows 2 to 6 and
    // rowsWritten_ becomes 6, so the next page starts at 8 and row 7 stays empty. Without a
    // template, a largest row of 10 lands in 11 and the next page's rowBase_ is 16.
    if (hasOutput) rowsWritten_ += templated_ ? largestRow - firstRow + 2 : largestRow + 5;
}

int32_t CExcelWriter::StyleOf(const CTextItem& block) const
{
    if (!fonts_ || block.count == 0) return 0;
    const CFontListEntry* entry = fonts_->FindById(block.fontIds[0]);
    if (!entry) return 0;
    int32_t style = 0;
    // The search starts at the second character, so a face name that begins with the word does not
    // count. The results combine as bits: 1 bold, 2 italic, 3 both.
    const std::size_t bold = entry->faceName.find("Bold", 1);
    const std::size_t italic = entry->faceName.find("Italic", 1);
    if (bold != std::string::npos) style |= 1;
    if (italic != std::string::npos) style |= 2;
    return style;
}

void CExcelWriter::WriteBlock(CTextItem& block, int32_t row, int32_t writtenColumn)
{
    const int32_t column = std::max(writtenColumn, 1);
    std::u16string text = block.Text();

    const double size = block.avgFontSize;
    // The width of one character, twice the font size and held between 20 and 80. Seven characters
    // at size 10 ask for (7 + 1) * 20 = 160, and no text asks for more than 30 characters' worth.
    const int32_t w = size <= 5.0 ? 20 : (size >= 40.0 ? 80 : static_cast<int32_t>(std::lround(2 * size)));
    if (column <= 256) {
        int32_t& width = widths_[static_cast<std::size_t>(column - 1)];
        width = std::max(width, std::min((static_cast<int32_t>(text.size()) + 1) * w, 30 * w));
    }
    highestColumn_ = std::max(highestColumn_, std::min(column, 256));

    const int32_t style = text.empty() ? 0 : StyleOf(block);
    const CellNumberOptions numberOptions{options_.text.europeanNumbers, options_.text.trailingMinus};
    if (numberOptions.trailingMinus) MoveTrailingMinus(text, numberOptions);
    if (numberOptions.europeanNumbers) SwapEuropeanSeparators(text);

    std::u16string cellText = text;
    if (IsSpaceGroupedNumber(text.data(), static_cast<int>(text.size()), false, numberOptions.europeanNumbers))
        cellText.erase(std::remove(cellText.begin(), cellText.end(), u' '), cellText.end());
    std::u16string columnType;
    // The type is looked up by the block's own column, not by writtenColumn, which has already
    // closed up over the "-" columns.
    if (templated_ && block.columnNumber >= 1 && block.columnNumber <= document_->columnCount) {
        const std::string& type = document_->columnTypes[static_cast<std::size_t>(block.columnNumber - 1)];
        columnType.assign(type.begin(), type.end());
    }
    const std::string format = ChooseNumberFormat(cellText, columnType, numberOptions);
    // A percent format shows the stored value times 100, so 12.5% has to be stored as 0.125.
    if (format.find('%') != std::string::npos) cellText = PercentToFraction(cellText, format);
    WriteCell(row, column, cellText, format, style, block);
}

void CExcelWriter::WriteCell(int32_t row, int32_t column, const std::u16string& text, const std::string& format,
                             int32_t style, const CTextItem& block)
{
    // Font height in twentieths of a point, scaled by 5/6 and cut to a whole number: size 12 gives
    // 199.
    const auto height = static_cast<int32_t>(block.avgFontSize * 20 * 0.83333);
    CBiffCell& cell = sheet_.GetCell(row, column - 1);
    std::u16string probe = text;
    if (!LooksLikeNumber(probe.data(), 0, static_cast<int>(probe.size()), false, options_.text.europeanNumbers)) {
        cell.SetText(text);
    } else {
        cell.kind = kBiffNumber;
        cell.value = CellNumberValue(text);
        if (!format.empty() && format != "@") sheet_.SetCellFormat(row, column - 1, format);
    }
    const CFontListEntry* entry = fonts_ && block.count > 0 ? fonts_->FindById(block.fontIds[0]) : nullptr;
    if (entry) sheet_.SetCellFont(row, column - 1, entry->faceName, height, style, entry->colour);
}

bool CExcelWriter::WriteFiles(const std::filesystem::path& outputPath)
{
    sheet_.columnWidths.clear();
    for (int32_t c = 0; c < highestColumn_; ++c) sheet_.columnWidths.push_back(widths_[static_cast<std::size_t>(c)] * 13);
    // Both files are built in memory before the disk is touched, so an allocation failure here
    // leaves no temporary behind.
    const std::vector<uint8_t> spreadsheet = COdsWriter(sheet_).Archive();
    const std::vector<uint8_t> worksheet = sheet_.Stream();

    const auto [worksheetPath, spreadsheetPath] = OutputPaths(outputPath);
    std::error_code ec;
    const std::filesystem::path worksheetTemporary = WriteTemporary(worksheetPath, worksheet);
    if (worksheetTemporary.empty()) return false;
    const std::filesystem::path spreadsheetTemporary = WriteTemporary(spreadsheetPath, spreadsheet);
    if (spreadsheetTemporary.empty()) {
        std::filesystem::remove(worksheetTemporary, ec);
        return false;
    }
    std::filesystem::rename(worksheetTemporary, worksheetPath, ec);
    if (ec) {
        std::filesystem::remove(worksheetTemporary, ec);
        std::filesystem::remove(spreadsheetTemporary, ec);
        return false;
    }
    std::filesystem::rename(spreadsheetTemporary, spreadsheetPath, ec);
    if (ec) {
        std::filesystem::remove(spreadsheetTemporary, ec);
        // The worksheet is already in place under its final name, so it is taken away again to
        // keep the pair together.
        std::filesystem::remove(worksheetPath, ec);
        return false;
    }
    return true;
}

} // namespace glean
