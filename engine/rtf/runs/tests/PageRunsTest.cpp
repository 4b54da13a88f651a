// The runs of a whole page built from a small document.
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/PageRuns.h"
#include "platform/text/TextCodec.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/RightToLeftPdf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A link covers the words it covers on the page also once a right-to-left page is mirrored.
TEST(PageRuns, LinkOnRightToLeftPageStaysOnItsWord)
{
    // As drawn, left to right: "sea" under the link, then "rain", which reads first.
    const std::string bytes = testsupport::RightToLeftPdf(
        {{"cba", 100, 700}, {"ced", 120, 700}}, "/Annots [6 0 R]",
        {{6, "<< /Type /Annot /Subtype /Link /Rect [99 697 116 709] /A << /S /URI /URI (http://example.com/) >> >>"}});
    CosDocRef doc = testsupport::OpenPdfBytes(bytes);
    ConversionSettings settings;
    PdfConverter converter;
    const auto document = converter.LoadPage(doc, 0, settings, "", nullptr, u"", nullptr);
    ASSERT_TRUE(document);
    CEDOCObList fonts(10), colours(10);
    fonts.AddTail(new CEDOCFont());
    SeedColourTable(colours);
    std::string text;
    BuildPageRuns(*static_cast<CEDOCPage*>(document->pages.GetHead()), settings, PageRunTables{&fonts, &colours, nullptr},
                  [&](const ParagraphText& paragraph, const CEDOCRect&, AdjustPhrase::MeasureContext&) {
                      for (const RtfRun& run : paragraph.runs)
                          text += platform::Utf16ToUtf8(run.Text());
                  });
    const size_t field = text.find("HYPERLINK \"http://example.com/\"");
    const size_t rain = text.find("\u0645\u0637\u0631");
    const size_t sea = text.find("\u0628\u062D\u0631");
    ASSERT_NE(field, std::string::npos) << text;
    EXPECT_LT(rain, field) << text;
    EXPECT_LT(field, sea) << text;
    for (CEDOCObList* list : {&fonts, &colours})
        while (!list->IsEmpty())
            delete list->RemoveHead();
}

} // namespace
