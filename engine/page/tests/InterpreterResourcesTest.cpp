// The interpreter against real resources: a small PDF written by the test builder, its page
// built as an OrelPage and run with recording painters.
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/limits/PageLimits.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/page/tests/RecordingHandlers.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::RecordingHandlers;

// Painters that run forms where they are painted, as image painting does.
class FormRunningHandlers : public RecordingHandlers {
public:
    void PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState& state) override
    {
        std::ostringstream out;
        out << "PaintXObject " << xobject.GetXObjectName() << " ctm=[" << state.ctm.a << ' ' << state.ctm.e << ' '
            << state.ctm.f << ']';
        calls.push_back(out.str());
        if (xobject.GetSubtype() == "Form")
            xobject.RunContents(&context);
    }
    void ShowText(OrelText& text, ExtractionContext& context, OrelText* actualText) override
    {
        RecordingHandlers::ShowText(text, context, actualText);
        const TextState* state = text.textState;
        calls.back() += " font=" + (state->font ? state->font->resourceName : std::string("-"));
    }
};

// One page (object 3) with `content` and the resources below; `form` is the content of form
// XObject 6, which the page names "Fm 1" (written Fm#201) and which names itself.
class ResourceDoc {
public:
    ResourceDoc(const std::string& content, const std::string& form)
    {
        testsupport::PdfBuilder b;
        b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources "
                    "<< /Font << /F1 5 0 R /F#232 5 0 R /F3 8 0 R /F4 10 0 R >> /XObject << /Fm#201 6 0 R >> "
                    "/ColorSpace << /CS0 /DeviceRGB /CS1 [/Pattern /DeviceRGB] >> "
                    "/Shading << /Sh0 7 0 R >> /Pattern << /P0 << /PatternType 2 /Shading 7 0 R >> >> >> >>");
        b.Stream(4, "", content);
        b.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        b.Stream(6,
                 "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 100 200] "
                 "/Resources << /Font << /F2 5 0 R >> /XObject << /Self 6 0 R >> >>",
                 form);
        b.Object(7, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
                    "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>");
        b.Object(8, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Foo /FontDescriptor 9 0 R >>");
        b.Object(9, "<< /Type /FontDescriptor /FontName /ABCDEF+Foo /Flags 32 /FontBBox [0 0 1 1] >>");
        b.Object(10, "<< /Type /Font /Subtype /Type0 /BaseFont /Outer /Encoding /Identity-H "
                     "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /XYZABC+Inner "
                     "/FontDescriptor 9 0 R >>] >>");
        bytes_ = b.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
        CosObjRef page;
        CosDocGetPage(page, doc_, 0);
        page_ = std::make_unique<OrelPage>(page, nullptr, &visited_);
        page_->GetPageInterpreter().SetHandlers(&handlers);
    }

    void Run() { page_->RunContents(&context); }
    ContentInterpreter& Interpreter() { return page_->GetPageInterpreter(); }

    ExtractionContext context{0, "", 50000};
    FormRunningHandlers handlers;

private:
    std::string bytes_;
    CosDocRef doc_;
    VisitedXObjectSet visited_;
    std::unique_ptr<OrelPage> page_;
};

TEST(InterpreterResourcesTest, FontsAreFoundByTheNameAsWritten)
{
    struct Case {
        std::string content;
        std::string font;
    } cases[] = {
        {"/F1 12 Tf (a) Tj", "font=F1"},
        {"/F1 12 Tf /F9 10 Tf (a) Tj", "font=-"},   // an unknown name leaves no font
        {"/F#232 12 Tf (a) Tj", "font=F#2"},         // escapes are decoded, as in the resource keys
        {"/F#31 12 Tf (a) Tj", "font=F1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ResourceDoc doc(c.content, "");
        doc.Run();
        ASSERT_EQ(doc.handlers.calls.size(), 1u);
        EXPECT_EQ(doc.handlers.calls[0], "ShowText a " + c.font);
    }
}

TEST(InterpreterResourcesTest, CurrentFontName)
{
    struct Case {
        std::string content;
        std::string name;
    } cases[] = {
        {"", ""},
        {"/F1 12 Tf", "Helvetica"},
        {"/F3 12 Tf", "Foo"},     // the subset tag goes
        {"/F4 12 Tf", "Inner"},   // a Type 0 font answers with its descendant
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ResourceDoc doc(c.content + " q", "");
        doc.Run();
        EXPECT_EQ(doc.Interpreter().GetCurrentFontName(), c.name);
    }
}

TEST(InterpreterResourcesTest, FormsRunOnTheStateDoLeft)
{
    // The form names itself: its inner copy has no XObjects, so the recursion stops there.
    ResourceDoc doc("q 2 0 0 2 0 0 cm /Fm#201 Do (after) Tj Q", "/F2 9 Tf (in) Tj /Self Do 7 w");
    doc.Run();
    const std::string restore = "RestoreClip mode=1 segs=0 box={0 0 0 0} reset=1";
    EXPECT_EQ(doc.handlers.calls,
              (std::vector<std::string>{"SaveClip", "SaveClip", "PaintXObject Fm 1 ctm=[2 200 400]",
                                        "ShowText in font=F2", "SaveClip", "PaintXObject Self ctm=[2 400 800]",
                                        "ShowText in font=F2", "SaveClip", restore, restore, restore,
                                        // Do's Q restores the text state of its q: no font.
                                        "ShowText after font=-", restore}));
    ASSERT_EQ(doc.handlers.texts.size(), 3u);
    EXPECT_EQ(doc.handlers.texts[0].owner, 6);
    // The owner number is not restored after Do.
    EXPECT_EQ(doc.handlers.texts[2].owner, 6);
    EXPECT_EQ(doc.Interpreter().GetGraphicsState().lineWidth, 0);
    EXPECT_EQ(doc.Interpreter().SaveDepth(), 0);
}

TEST(InterpreterResourcesTest, DoNameOperandIsSeenByTheFormsFirstOperator)
{
    // The queue holds the page's name operand (at 8), then the form's 1 and 0.
    ResourceDoc doc("/CS0 cs /Fm#201 Do", "1 0 sc");
    doc.Run();
    EXPECT_EQ(doc.Interpreter().fillColorSource[2], 8);
    EXPECT_EQ(doc.Interpreter().fillColorSource[3], 4);
    EXPECT_EQ(doc.context.status, 0);

    ResourceDoc leftOver("/Fm#201 Do", "1 2");
    leftOver.Run();
    EXPECT_EQ(leftOver.context.status, kStatusOperandsLeftOrFontUnusable);
}

TEST(InterpreterResourcesTest, ColourOperators)
{
    struct Case {
        std::string content;
        std::string fillName;
        double fill[3];
        unsigned int textColor;
    } cases[] = {
        {"0.5 g", "DeviceGray", {0.5, 0.5, 0.5}, 0x808080},
        {"1 0.5 0 rg", "DeviceRGB", {1, 0.5, 0}, 0x0080FF},
        {"0 0 0 1 k", "DeviceCMYK", {0, 0, 0}, 0},
        {"/CS0 cs 0 0 1 sc", "DeviceRGB", {0, 0, 1}, 0xFF0000},
        {"0.5 g /CS9 cs 1 0 0 sc", "DeviceGray", {0.5, 0.5, 0.5}, 0x80000000},
        // A pattern that is found is selected and leaves the colour; one that is not gives the
        // Pattern space's colour.
        {"/CS1 cs /P0 scn", "Pattern", {0, 0, 0}, 0},
        {"/CS1 cs /P9 scn", "Pattern", {0.8, 0.8, 0.8}, 0xCCCCCC},
        {"1 0 0 rg 0 0 1 RG 1 Tr", "DeviceRGB", {1, 0, 0}, 0xFF0000},
        {"1 1 1 rg 0 0 1 RG 2 Tr", "DeviceRGB", {1, 1, 1}, 0xFF0000},
        {"0 0 1 RG 0 Tr", "DeviceGray", {0, 0, 0}, 0},  // black: the fill side has no space
        {"1 g 7 Tr", "DeviceGray", {1, 1, 1}, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ResourceDoc doc(c.content, "");
        doc.Run();
        const GraphicsState& gs = doc.Interpreter().GetGraphicsState();
        EXPECT_EQ(gs.fillColorSpaceName, c.fillName);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(gs.fillRGB[i], c.fill[i], 1e-9);
        EXPECT_EQ(doc.Interpreter().GetTextColor(), c.textColor);
    }
}

TEST(InterpreterResourcesTest, ColourSpacesSurviveSaveAndRestore)
{
    ResourceDoc doc("1 0 0 rg q 0 g Q", "");
    doc.Run();
    const GraphicsState& gs = doc.Interpreter().GetGraphicsState();
    EXPECT_EQ(gs.fillColorSpaceName, "DeviceRGB");
    ASSERT_NE(gs.fillColorSpace, nullptr);
    EXPECT_EQ(doc.Interpreter().GetTextColor(), 0x0000FFu);
}

// Page 3 paints form 10 with `content`; form 10 + i paints form 11 + i with the same content,
// up to the last of `forms`, which is empty. Answers how many XObjects were painted.
int PaintedInFormChain(int forms, const std::string& content)
{
    testsupport::PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                "/Resources << /XObject << /X 10 0 R >> >> >>");
    b.Stream(4, "", content);
    for (int i = 0; i + 1 < forms; ++i)
        b.Stream(10 + i,
                 "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /X " +
                     std::to_string(11 + i) + " 0 R >> >>",
                 content);
    b.Stream(10 + forms - 1, "/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "");
    const std::string bytes = b.Build();
    const CosDocRef doc = testsupport::OpenPdfBytes(bytes);
    CosObjRef pageRef;
    CosDocGetPage(pageRef, doc, 0);
    VisitedXObjectSet visited;
    OrelPage page(pageRef, nullptr, &visited);
    FormRunningHandlers handlers;
    page.GetPageInterpreter().SetHandlers(&handlers);
    ExtractionContext context(0, "", 50000);
    page.RunContents(&context);
    EXPECT_EQ(page.GetPageInterpreter().SaveDepth(), 0);
    int painted = 0;
    for (const std::string& call : handlers.calls)
        painted += call.rfind("PaintXObject", 0) == 0 ? 1 : 0;
    return painted;
}

TEST(InterpreterResourcesTest, NestedFormsStopAtTheDepthCap)
{
    // The page runs at depth 1; the form at depth k paints only while k is below the cap.
    EXPECT_EQ(PaintedInFormChain(PageLimitsInForce().maxExecuteDepth + 8, "/X Do"),
              PageLimitsInForce().maxExecuteDepth - 1);
}

TEST(InterpreterResourcesTest, FormsPaintedOverAndOverStopAtTheBudget)
{
    // Each form paints the next four times: 4^20 runs without the budget.
    EXPECT_EQ(PaintedInFormChain(20, "/X Do /X Do /X Do /X Do"), PageLimitsInForce().maxFormRuns);
    PageLimits lowered;
    lowered.maxFormRuns = 100;
    ScopedPageLimits scope(lowered);
    EXPECT_EQ(PaintedInFormChain(20, "/X Do /X Do /X Do /X Do"), 100);
}

TEST(InterpreterResourcesTest, ShadingsAndPatternFills)
{
    struct Case {
        std::string content;
        std::vector<std::string> calls;
    } cases[] = {
        // sh gets a copy of the current path as its clip and leaves the path as it was.
        {"0 0 5 5 re /Sh0 sh S",
         {"FillShading mode=1 segs=1 box={0 5 5 0} reset=0", "PaintPath mode=4 segs=1 box={0 5 5 0} reset=0"}},
        {"0 0 5 5 re /Sh9 sh S", {"PaintPath mode=4 segs=1 box={0 5 5 0} reset=0"}},
        {"2 0 0 2 0 0 cm /CS1 cs /P0 scn 0 0 5 5 re f",
         {"FillWithPattern mode=8 segs=1 box={0 5 5 0} reset=0 device={0 10 10 0} pattern"}},
        {"2 0 0 2 0 0 cm /CS1 cs /P9 scn 0 0 5 5 re f",
         {"FillWithPattern mode=8 segs=1 box={0 5 5 0} reset=0 device={0 10 10 0} no-pattern"}},
        {"/CS1 cs /P9 scn 0 0 5 5 re B",
         {"FillWithPattern mode=8 segs=1 box={0 5 5 0} reset=0 device={0 5 5 0} no-pattern",
          "PaintPath mode=4 segs=1 box={0 5 5 0} reset=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ResourceDoc doc(c.content, "");
        doc.Run();
        EXPECT_EQ(doc.handlers.calls, c.calls);
        EXPECT_EQ(doc.Interpreter().SaveDepth(), 0);
        EXPECT_EQ(doc.Interpreter().CurrentPath().SegmentCount(), 0);
    }
}

} // namespace
