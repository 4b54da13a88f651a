// The runs the RTF writer builds of the first page of a small PDF held in memory.
#pragma once

#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/PageRuns.h"
#include "testsupport/MemoryPdf.h"

#include <functional>
#include <string>

// The font and colour tables that runs refer to, seeded as the document writer seeds them.
struct FirstPageTables {
    CEDOCObList fonts, colours;
    FirstPageTables() : fonts(10), colours(10)
    {
        fonts.AddTail(new CEDOCFont());
        SeedColourTable(colours);
    }
    ~FirstPageTables()
    {
        for (CEDOCObList* list : {&fonts, &colours})
            while (!list->IsEmpty())
                delete list->RemoveHead();
    }
    FirstPageTables(const FirstPageTables&) = delete;
    FirstPageTables& operator=(const FirstPageTables&) = delete;
};

// Hands each paragraph of the first page's runs to `take`; false when the page does not load.
inline bool BuildFirstPageRuns(const std::string& bytes, FirstPageTables& tables,
                               const std::function<void(const ParagraphText&, AdjustPhrase::MeasureContext&)>& take)
{
    CosDocRef doc = testsupport::OpenPdfBytes(bytes);
    ConversionSettings settings;
    PdfConverter converter;
    const auto document = converter.LoadPage(doc, 0, settings, "", nullptr, u"", nullptr);
    if (!document)
        return false;
    BuildPageRuns(*static_cast<CEDOCPage*>(document->pages.GetHead()), settings,
                  PageRunTables{&tables.fonts, &tables.colours, nullptr},
                  [&](const ParagraphText& paragraph, const CEDOCRect&, AdjustPhrase::MeasureContext& context) {
                      take(paragraph, context);
                  });
    return true;
}
