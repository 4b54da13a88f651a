// The page's graphics in the page model: one positioned picture of them all, or in plain mode
// the drawings that are no page decoration as pictures in the text flow.
#include "engine/html/PageBuilder.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace html;

namespace {

// Two lines of text, a rule under them and a filled triangle below, away from the text, with
// a small label inside it.
std::string DrawingPagePdf()
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
                      "/Resources << /Font << /F1 3 0 R >> >> >>");
    builder.Stream(5, "",
                   "BT /F1 12 Tf 72 700 Td (The harbour opens at dawn every day.) Tj 0 -14 Td "
                   "(Ships leave on the evening tide.) Tj ET\n"
                   "1 w 72 660 m 540 660 l S\n"
                   "0 0 1 rg 250 300 m 400 300 l 325 420 l h f\n"
                   "BT /F1 8 Tf 315 330 Td (A1) Tj ET\n");
    return builder.Build();
}

struct Found {
    int inlinePictures = 0;
    bool labelAsText = false;
};

void CountInline(const Owned<CPXPhraseBase>& phrases, Found& found)
{
    for (const auto& phrase : phrases)
        if (phrase->kind == CPXPhraseBase::kInlinePicture) {
            ++found.inlinePictures;
            EXPECT_NE(static_cast<const CPXInlineImage&>(*phrase).source, nullptr);
        } else if (phrase->kind == CPXPhraseBase::kText) {
            const auto* source = static_cast<const CPXPhrase&>(*phrase).source;
            found.labelAsText = found.labelAsText || std::string(source->text.GetNarrow()).find("A1") != std::string::npos;
        }
}

void CountBlock(const CPXBlock& block, Found& found)
{
    for (const auto& child : block.children) {
        if (const auto* inner = dynamic_cast<const CPXBlock*>(child.get()))
            CountBlock(*inner, found);
        else if (const auto* para = dynamic_cast<const CPXParaBlock*>(child.get()))
            CountInline(para->phrases, found);
        else if (const auto* lines = dynamic_cast<const CPXListBlock*>(child.get()))
            for (const auto& line : lines->lines)
                CountInline(line->phrases, found);
    }
}

int Members(const CEDOCObject* object)
{
    const auto* group = dynamic_cast<const CEDOCPath*>(object);
    return group && group->subPaths ? group->subPaths->GetCount() : -1;
}

} // namespace

TEST(PageBuilderGraphics, PositionedPictureOrPicturesInTheText)
{
    static const InstalledFontTable installed;
    const std::string bytes = DrawingPagePdf();
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        CosDocRef doc = testsupport::OpenPdfBytes(bytes);
        ConversionSettings loading;
        PdfConverter converter;
        const auto document = converter.LoadPage(doc, 0, loading, "", nullptr, u"", &installed);
        ASSERT_TRUE(document);
        CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetHead());
        HTML4ConversionSettings settings;
        settings.modeFlags = plain ? HtmlModeFlags(0x30) : 0;
        HtmlStyleSheet sheet;
        BSubpage root;
        CEDOCObList boxes(10);
        Found found;
        {
            CPXPage model(&page);
            BuildHtmlPage(sheet, root, boxes, page, model, settings);
            CountBlock(model.root, found);
            for (const auto& box : model.textBoxes)
                CountInline(box->phrases, found);
            if (plain) {
                EXPECT_TRUE(model.pictures.empty());
                // The triangle; the rule is decoration and stays out. The label stays text.
                EXPECT_EQ(found.inlinePictures, 1);
                EXPECT_TRUE(found.labelAsText);
            } else {
                ASSERT_EQ(model.pictures.size(), 1u);
                const CPXImage& picture = *model.pictures[0];
                EXPECT_EQ(Members(picture.source), 2);
                // From the rule (x 72 to 540 pt) down to the triangle's foot (y 300 pt).
                EXPECT_LE(picture.left, 96);
                EXPECT_GE(picture.right, 720);
                EXPECT_LE(picture.bottom, 400);
                EXPECT_GE(picture.bottom, 390);
                EXPECT_EQ(found.inlinePictures, 0);
                EXPECT_TRUE(found.labelAsText);
            }
        }
        root.ReleaseSegments();
        while (!boxes.IsEmpty())
            delete static_cast<BSegment*>(boxes.RemoveHead());
    }
}

namespace {

// A check box the page draws (a framed square with a tick) under its field, and a filled
// triangle away from it.
std::string DrawnFieldPagePdf()
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>");
    builder.Object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
                      "/Resources << /Font << /F1 3 0 R >> >> /Annots [6 0 R] >>");
    builder.Stream(5, "",
                   "BT /F1 12 Tf 72 700 Td (Fragile goods on board:) Tj ET\n"
                   "0.8 0.85 1 rg 1 w 250.5 697.5 15 15 re B\n"
                   "0 g 253 704 m 257 700 l 263 710 l S\n"
                   "0 0 1 rg 250 300 m 400 300 l 325 420 l h f\n");
    builder.Object(6, "<< /Type /Annot /Subtype /Widget /FT /Btn /T (fragile) /V /Yes /AS /Yes /F 4 "
                      "/Rect [250 697 266 713] /P 4 0 R >>");
    return builder.Build();
}

} // namespace

// What the page draws under a field that is written as a form element is the field's own look:
// it is drawn in no picture, while the page's other drawings are.
TEST(PageBuilderGraphics, FieldsAreNotDrawnUnderTheirElements)
{
    static const InstalledFontTable installed;
    const std::string bytes = DrawnFieldPagePdf();
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        CosDocRef doc = testsupport::OpenPdfBytes(bytes);
        ConversionSettings loading;
        loading.buildFormFields = true;
        PdfConverter converter;
        const auto document = converter.LoadPage(doc, 0, loading, "", nullptr, u"", &installed);
        ASSERT_TRUE(document);
        CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetHead());
        ASSERT_EQ(page.formFields.GetCount(), 1);
        HTML4ConversionSettings settings;
        settings.modeFlags = plain ? HtmlModeFlags(0x30) : 0;
        HtmlStyleSheet sheet;
        BSubpage root;
        CEDOCObList boxes(10);
        Found found;
        {
            CPXPage model(&page);
            BuildHtmlPage(sheet, root, boxes, page, model, settings);
            CountBlock(model.root, found);
            for (const auto& box : model.textBoxes)
                CountInline(box->phrases, found);
            if (plain) {
                // The triangle alone.
                EXPECT_EQ(found.inlinePictures, 1);
            } else {
                EXPECT_EQ(model.formFields.size(), 1u);
                ASSERT_EQ(model.pictures.size(), 1u);
                EXPECT_EQ(Members(model.pictures[0]->source), 1);
                // The triangle's box, well below the field.
                EXPECT_LT(model.pictures[0]->top, 600);
            }
        }
        root.ReleaseSegments();
        while (!boxes.IsEmpty())
            delete static_cast<BSegment*>(boxes.RemoveHead());
    }
}
