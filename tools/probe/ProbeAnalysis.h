#pragma once
// probe layout --what text|lists|csv: a page as the conversion's loader loaded it, run through
// the analyser's entry point of the chosen mode with the conversion's flags and keyword
// configuration. text prints the page's content in reading order through the conversion's
// text writer (PageText.h) without list markers, its line-end hyphens decided by the data
// folder's word list when it has one. lists prints the page's lists in reading order, prepared
// as the writers prepare them: one row per item, tab-separated, the list's number (counted
// over the document), the item's depth (0 at the outermost level), its marker as printed and
// its text; a list goes on over a page break. csv writes every table of the page as CSV,
// numbered on from `tableNumber`.
#include "engine/reader/CosHandles.h"
#include "engine/rtf/text/PageText.h"
#include "engine/rtf/words/WordDictionary.h"

#include <memory>
#include <string>

class CEDOCPage;
struct ConversionSettings;

// Prints the text (or the list rows) of pages to standard output, page by page.
class ProbeTextPrinter {
public:
    // Mode: "rtf", "html" or "csv"; `markers`: list markers before their items' text.
    ProbeTextPrinter(bool listRows, bool markers, const std::string& mode, const std::string& dataFolder);
    // Page `index` of `document`, loaded; with mode "rtf" analysed as the conversion does
    // (mirrored when right-to-left text dominates), otherwise mirrored so first. False when the
    // page's stored zones cannot be used (the reason on standard error).
    bool PrintPage(CosDocRef document, int index, CEDOCPage& page, const ConversionSettings& settings);
    // Prints what the lists of the last page left waiting.
    void Finish();

private:
    void Flush();

    std::string mode_;
    WordDictionaryOnDemand words_;
    std::string text_;
    PageTextWriter writer_;
};

void PrintAnalysedTables(CEDOCPage& page, const ConversionSettings& settings, int pageNumber, int& tableNumber);
