/*
 * Runs PdfConverter on small PDF files built in memory and checks the page model it hands to the
 * writers. One test calls MaskPrivateRegions directly on a page made by hand, so that the overlap
 * can be set exactly. The others go through LoadPage, from the content stream to the finished
 * phrases, fonts and messages. A converter keeps its image failure flags from one LoadPage to the
 * next, so the order of calls on the same object matters.
 */
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A one-page document: `pageEntries` go into the page dictionary, `contents` is its content
// stream, /F1 is Helvetica.
class OnePage {
public:
    // Object 3 is the page, 4 its content and 5 the font, and the references in the strings rely
    // on these numbers. Extra entries land inside the page dictionary, so they must be written as
    // key and value pairs and must not repeat a key already there.
    OnePage(const std::string& pageEntries, const std::string& contents = "")
    {
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                          "/Resources << /Font << /F1 5 0 R >> >> " +
                              pageEntries + " >>");
        builder.Stream(4, "", contents);
        builder.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        bytes_ = builder.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
    }
    CosDocRef Doc() const { return doc_; }
    CosObjRef Page() const
    {
        CosObjRef page;
        CosDocGetPage(page, doc_, 0);
        return page;
    }

private:
    // Declared before doc_, so the buffer is destroyed after the document that was opened from it.
    std::string bytes_;
    CosDocRef doc_;
};

std::string Regions(const std::string& entries)
{
    return "/OrelPrivAnnots << /OrelC_Tideway [" + entries + "] >>";
}

TEST(PdfConverter, PhrasesMostlyInsideAPrivateRegionBecomeGraphics)
{
    struct Case {
        std::string pageEntries;
        bool masked;
    };
    // The first phrase covers 100 by 10, an area of 1000. A region 50 wide covers 500 of it,
    // exactly half, which is not enough; 51 wide covers 510 and masks it. In the last row each
    // entry is malformed: three numbers, five numbers, a name among the numbers, no /Rect, or no
    // dictionary at all. Some would cover the phrase if they were accepted, so they must be
    // ignored without an error.
    const Case cases[] = {
        {"", false},
        {"/OrelPrivAnnots << >>", false},
        {Regions(""), false},
        {Regions("<< /Rect [0 0 50 10] >>"), false},      // exactly half inside
        {Regions("<< /Rect [0 0 51 10] >>"), true},       // 0.51 inside
        {Regions("<< /Rect [51 10 0 0] >>"), true},       // corners in either order
        {Regions("null << /Rect [0 0 100 10] >>"), true}, // a null entry is passed over
        {Regions("<< /Rect [0 0 100] >> << /Rect [0 0 100 10 5] >> << /Rect [0 0 /A 10] >> << >> 5"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageEntries);
        OnePage doc(c.pageEntries);
        CEDOCPage page;
        auto* phrase = new CEDOCPhrase(1, 0, 0, 0xFFFFFF, u"word", 1, 0, nullptr, 10, CEDOCRect(0, 10, 100, 0), 1);
        page.phrases.AddTail(phrase);
        // Lies from 300 to 400 across, outside all of the regions, and shows that masking takes
        // single phrases and not the whole page.
        auto* other = new CEDOCPhrase(1, 0, 0, 0xFFFFFF, u"far", 1, 0, nullptr, 10, CEDOCRect(300, 10, 400, 0), 2);
        page.phrases.AddTail(other);
        auto* path = new CEDOCPath();
        // The carrier made by masking must get an id not yet in use on the page: 7 is taken, so 8
        // is expected.
        path->id = 7;
        page.paths.AddTail(path);
        PdfConverter::MaskPrivateRegions(doc.Page(), page);
        ASSERT_EQ(page.phrases.GetCount(), c.masked ? 1 : 2);
        ASSERT_EQ(page.paths.GetCount(), c.masked ? 2 : 1);
        EXPECT_EQ(page.phrases.GetTail(), other);
        if (c.masked) {
            const auto* carrier = static_cast<const CEDOCPath*>(page.paths.GetTail());
            EXPECT_EQ(carrier->kind, 8);
            EXPECT_EQ(carrier->paintFlags, 0x1000);
            EXPECT_EQ(carrier->id, 8);
            // The carrier points to the very phrase that was in the list, not to a copy. The
            // phrase has left page.phrases but is still needed, so it must not be deleted when it
            // is taken out.
            EXPECT_EQ(carrier->linkedText, phrase);
            EXPECT_TRUE(carrier->IsEqual(*phrase));
        }
    }
}

TEST(PdfConverter, LoadsAPageAsTheWritersWantIt)
{
    // Two underscores stay words; a phrase inside the private region becomes graphics when
    // the conversion asks for masking.
    OnePage doc(Regions("<< /Rect [0 600 612 792] >>"),
                "BT /F1 12 Tf 72 700 Td (Hidden) Tj ET BT /F1 12 Tf 72 300 Td (Shown __) Tj ET");
    for (const bool mask : {false, true}) {
        SCOPED_TRACE(mask);
        ConversionSettings settings;
        settings.maskPrivateRegions = mask;
        PdfConverter converter;
        std::vector<std::string> messages;
        std::unique_ptr<CEDOCDocument> document = converter.LoadPage(doc.Doc(), 0, settings, "", &messages, u"", nullptr);
        ASSERT_TRUE(document);
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(converter.jbig2Failed);
        const auto& page = *static_cast<const CEDOCPage*>(document->pages.GetHead());
        std::string texts;
        // GetNextValue moves the position on and returns the object it stood at, so the loop ends
        // when the position becomes null. The "|" after each phrase keeps two neighbours from
        // forming a word that neither holds.
        for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
            const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
            EXPECT_NE(phrase->kind, CEDOCPhrase::TYPE_UNDERSCORE);
            for (int i = 0; i < phrase->text.GetLength(); ++i)
                texts += static_cast<char>(phrase->text.GetAt(i));
            texts += "|";
        }
        // Tests both directions at once: the word has to be missing with masking and present
        // without it.
        EXPECT_EQ(texts.find("Hidden") == std::string::npos, mask) << texts;
        EXPECT_NE(texts.find("Shown"), std::string::npos) << texts;
        // The standard font is named by the face the writers write.
        ASSERT_FALSE(page.fonts.IsEmpty());
        const auto* font = static_cast<const CEDOCFont*>(page.fonts.GetHead());
        EXPECT_EQ(font->faceName.Compare("Arial"), 0);
    }
}

TEST(PdfConverter, AnUndecodableImageIsKeptForTheWholeConversion)
{
    // Page 1 draws a JBIG2 image that cannot be decoded (no rasteriser), page 2 draws nothing.
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /XObject << /Im1 7 0 R >> >> >>");
    // The matrix draws the image 100 wide and 50 high at (10, 20). The image has to be drawn to be
    // decoded; merely listing it in the resources would not prove that the failure is noticed.
    builder.Stream(4, "", "q 100 0 0 50 10 20 cm /Im1 Do Q");
    builder.Object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>");
    builder.Stream(6, "", "");
    builder.Stream(7, "/Type /XObject /Subtype /Image /Width 8 /Height 1 /BitsPerComponent 1 "
                      "/ColorSpace /DeviceGray /Filter /JBIG2Decode", "x");
    const std::string bytes = builder.Build();
    const CosDocRef doc = testsupport::OpenPdfBytes(bytes);
    ConversionSettings settings;
    // Made once, outside the loop, because the test is about what the converter remembers between
    // pages.
    PdfConverter converter;
    struct Step {
        int page;
        bool failed;
        bool anyFailed;
    };
    // Page numbers count from 0 here, so Step 0 is the page with the image. The clean page is
    // loaded on both sides of it: jbig2Failed goes false, true, false and tells about the latest
    // page only, while anyJbig2Failed goes false, true, true and is not reset by a later good
    // page.
    for (const Step& step : {Step{1, false, false}, Step{0, true, true}, Step{1, false, true}}) {
        SCOPED_TRACE(step.page);
        // A failed image does not fail the page: a document still comes back. The message list may
        // be null, as it is here.
        EXPECT_TRUE(converter.LoadPage(doc, step.page, settings, "", nullptr, u"", nullptr));
        EXPECT_EQ(converter.jbig2Failed, step.failed);
        EXPECT_EQ(converter.anyJbig2Failed, step.anyFailed);
    }
}

} // namespace
