#pragma once
// Real pages for the layout's corpus tests: a corpus file's page extracted with the per-page
// loader's options, and its text lines built the way `probe layout --what lines` shows them
// (downward, rotated text, leaders, underscore merging, script marks, graphics placed). The
// lines never own the page's objects. Extraction throws what ExtractPage throws.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/reader/CosHandles.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>

class CEDOCPage;

namespace layout_test {

CosDocRef OpenCorpusDocument(const std::string& path);

struct ExtractedPage {
    CEDOCDocument document;
    CEDOCPage* page = nullptr;
};

std::unique_ptr<ExtractedPage> ExtractCorpusPage(CosDocRef doc, int index);

void BuildPageLines(CEDOCPage& page, BHybridLineList& lines);

// Extracts the file's first pages in turn (each traced by its number) and hands each to check;
// a page that does not extract, or a fatal failure in check, ends the walk.
void ForEachCorpusPage(const std::string& path, const std::function<void(CEDOCPage& page)>& check,
                       int maxPages = INT_MAX);

} // namespace layout_test
