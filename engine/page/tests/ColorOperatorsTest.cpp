// The colour operators of the interpreter reach the colour spaces: a page whose resources name
// a few spaces runs one content each, and the current fill or stroke colour is checked.
#include "engine/page/color/ColorLimits.h"
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The colour buffers of sc and scn are handed to spaces that read up to their component count.
static_assert(ContentInterpreter::kColorInputs >= color_limits::kMaxComponents);

// Page 3 runs `content` against ColorSpace resources of every kind.
class ColourPage {
public:
    // Does all the work: it builds the PDF in memory, opens it and runs the page's content. Once
    // constructed, the object holds the graphics state as the last operator left it.
    explicit ColourPage(const std::string& content)
    {
        testsupport::PdfBuilder b;
        b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        // The resource names are the operands of cs and CS in the cases. The tint of Sp becomes
        // black ink, and N2 sends its two tints through object 6, which appends zeros for yellow
        // and black.
        b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /ColorSpace << "
                    "/Sp [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>] "
                    "/Ix [/Indexed /DeviceRGB 1 <FF0000 0000FF>] /IC [/ICCBased 5 0 R] "
                    "/N2 [/DeviceN [/Cyan /Magenta] /DeviceCMYK 6 0 R] /Lab [/Lab << >>] >> >> >>");
        b.Stream(4, "", content);
        b.Stream(5, "/N 3", "profile");
        b.Stream(6, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{ 0 0 }");
        bytes_ = b.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
        CosObjRef page;
        CosDocGetPage(page, doc_, 0);
        // The page gets a pointer to visited_, a member that is declared before page_ and so
        // outlives it.
        page_ = std::make_unique<OrelPage>(page, nullptr, &visited_);
        page_->RunContents(&context_);
    }

    // The reference points into the page's interpreter and is valid as long as this object lives.
    const GraphicsState& State() { return page_->GetPageInterpreter().GetGraphicsState(); }

private:
    std::string bytes_;  // the reader borrows them
    // Members are destroyed in reverse order, so the page goes first, then the document, and the
    // bytes last. Moving these declarations would break that.
    CosDocRef doc_;
    VisitedXObjectSet visited_;
    ExtractionContext context_{0, "", 50000};
    std::unique_ptr<OrelPage> page_;
};

TEST(ColorOperators, SetTheCurrentColour)
{
    struct Case {
        std::string content;
        bool stroke;
        std::string family;
        std::vector<double> rgb;
    };
    // Lower-case operators set the fill colour and upper-case ones the stroke colour. The g, rg
    // and k kinds select the space and the colour in one step, while cs selects the space and sc
    // or scn then gives the components. For example, /Sp cs 0.25 sc goes through K 0.25 to 0.75
    // gray.
    const Case cases[] = {
        {"0.5 g", false, "DeviceGray", {0.5, 0.5, 0.5}},
        {"0.2 G", true, "DeviceGray", {0.2, 0.2, 0.2}},
        {"1 0 0 rg", false, "DeviceRGB", {1, 0, 0}},
        {"0 0 1 RG", true, "DeviceRGB", {0, 0, 1}},
        {"0 0 1 0 k", false, "DeviceCMYK", {0.9961, 1, 0}},
        {"0 1 0 0 K", true, "DeviceCMYK", {0.9137, 0, 0.5412}},
        {"/DeviceCMYK cs 1 0 0 0 sc", false, "DeviceCMYK", {0, 0.6196, 0.7804}},
        {"/Sp cs 0.25 sc", false, "Separation", {0.75, 0.75, 0.75}},
        {"/Sp CS 1 SC", true, "Separation", {0, 0, 0}},
        {"/Ix cs 1 scn", false, "Indexed", {0, 0, 1}},
        {"/Ix CS 0 SCN", true, "Indexed", {1, 0, 0}},
        {"/IC cs 0.1 0.2 0.3 sc", false, "ICCBased", {0.1, 0.2, 0.3}},
        {"/N2 cs 0 1 scn", false, "DeviceN", {0.9137, 0, 0.5412}},
        {"/Lab cs 100 0 0 sc", false, "Lab", {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // A new page for each case starts from a fresh graphics state, so no colour carries over
        // from the case before.
        ColourPage page(c.content);
        const GraphicsState& state = page.State();
        EXPECT_EQ(c.stroke ? state.strokeColorSpaceName : state.fillColorSpaceName, c.family);
        // Reading the side the operator belongs to also catches an operator that sets the wrong
        // one.
        const double* rgb = c.stroke ? state.strokeRGB : state.fillRGB;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.rgb[static_cast<size_t>(i)], 1e-4) << "component " << i;
    }
}

} // namespace
