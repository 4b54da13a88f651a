#pragma once
// probe layout --what text|lists|csv: a page as the conversion's loader loaded it, run through
// the analyser's entry point of the chosen mode with the conversion's flags and keyword
// configuration (`mirrored`: the caller mirrored the right-to-left page). text prints the page's content in reading order: a paragraph per
// line, a table a row per line with its cells joined by a tab, a list an item per line without
// its marker; a column of running line numbers and the labels inside a graphic region (a chart)
// are left out. lists prints the page's lists in reading order, prepared as the writers prepare
// them (markers taken out, lines merged into items, levels given depths): one row per item,
// tab-separated, the list's number (counted over the document), the item's depth (0 at the
// outermost level), its marker as printed and its text. A list goes on over a page break: the
// first list of a page (or one with no paragraph between it and the list before it) whose first
// marker stands where a level of the list before it stood, with a marker of the same form,
// keeps that list's number and takes its depths from that level. csv writes every table of the page as
// CSV, numbered on from `tableNumber`.
#include "engine/layout/lists/ListContinuation.h"

#include <string>
#include <vector>

class CEDOCPage;
struct ConversionSettings;

// Mode: "rtf", "html" or "csv".
void PrintAnalysedText(CEDOCPage& page, const std::string& mode, const ConversionSettings& settings, bool mirrored);
// `trail`: the lists printed so far, carried from page to page.
void PrintAnalysedLists(CEDOCPage& page, const std::string& mode, const ConversionSettings& settings, bool mirrored,
                        ListTrail& trail);
// Prints what the lists of the last page left waiting.
void FinishAnalysedLists();
void PrintAnalysedTables(CEDOCPage& page, const ConversionSettings& settings, int pageNumber, int& tableNumber);
