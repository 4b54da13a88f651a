/*
 * Pins down how a PDF font's name, kind, flags and charset row turn into a request for an
 * installed face, and which face name the font ends up with. FaceRequest only builds the request
 * and may return nothing, while ResolveFontFace changes the font in place, both its name and its
 * row. NormalizeFieldFont does the similar job for form fields, moving the style words of the name
 * into flag bits. The tests are tables of inputs and results, and SCOPED_TRACE names the failing
 * row.
 */
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/rtf/loader/FaceResolution.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Utf8(const CEDOCString& text)
{
    return platform::Utf16ToUtf8(std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength())));
}

// Only the name, kind, flags and charset row, the last argument, vary between the tests; the other
// values are fixed fillers.
CEDOCFont Font(const char* face, int kind, int flags, int row)
{
    return CEDOCFont(1, CEDOCString(face), kind, flags, 0.5f, 1, 0.2f, 0, row);
}

TEST(FaceResolution, RequestFromNameFlagsAndRow)
{
    struct Case {
        const char* face;
        int kind;
        int flags;
        int row;
        const char* requested;
        int charset;
        int pitchAndFamily;
    };
    // The low digit of pitchAndFamily is the pitch, 1 fixed and 2 variable, and the high digit the
    // family. Courier with flag 0x10 gets 0x31 whether 0x20 or 0x40 stands beside it. SimSun as a
    // composite font gets the bare pitch 0x02, but 0x22 as TrueType, while the composite MSGothic
    // still gets its family, 0x32. The long name is cut to 31 characters.
    const Case cases[] = {
        {"Times-Roman", CEDOCFont::kType1, 0x20, 0, "Times-Roman", 0, 0x12},
        {"Helvetica", CEDOCFont::kType1, 0x40, 1, "Helvetica", 0, 0x22},
        {"Courier", CEDOCFont::kType1, 0x10 | 0x40, 1, "Courier", 0, 0x31},
        {"Courier", CEDOCFont::kType1, 0x10 | 0x20, 0, "Courier", 0, 0x31},
        // Outside the table the charset follows the code page.
        {"Courier", CEDOCFont::kType1, 0x10 | 0x40, 30, "Courier", 0, 0x31},
        {"Symbol", CEDOCFont::kType1, 0x8, 2, "Symbol", 2, 0x52},
        {"ZapfDingbats", CEDOCFont::kType1, 0x8, 0, "Wingdings", 0, 0},
        // The script's code page counts only for text in the font's own code page.
        {"MSGothic", CEDOCFont::kType0, 0x40, 14, "MSGothic", 128, 0x32},
        {"SimSun", CEDOCFont::kType0, 0x40, 15, "SimSun", 134, 0x02},
        {"SimSun", CEDOCFont::kType0, 0, 15, "SimSun", 134, 0x02},
        {"SimSun", CEDOCFont::kTrueType, 0, 15, "SimSun", 134, 0x22},
        {"ArialMT", CEDOCFont::kTrueType, 0x40, 5, "ArialMT", 204, 0x22},
        {"AVeryLongFontNameThatGoesOnAndOnAndOn", CEDOCFont::kTrueType, 0, 0,
         "AVeryLongFontNameThatGoesOnAndO", 0, 0x22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const auto request = FaceRequest(Font(c.face, c.kind, c.flags, c.row));
        ASSERT_TRUE(request);
        EXPECT_EQ(request->face, c.requested);
        EXPECT_EQ(request->charset, c.charset);
        EXPECT_EQ(request->pitchAndFamily, c.pitchAndFamily);
        EXPECT_EQ(request->height, 0);
        EXPECT_EQ(request->weight, 400);
        EXPECT_FALSE(request->italic);
    }
    // The result is an optional that can be empty, so callers must test it before they read the
    // request.
    EXPECT_FALSE(FaceRequest(Font("SymbolMT", CEDOCFont::kTrueType, 0x8, 0)));
}

TEST(FaceResolution, StandardFacesGetTheirWindowsNames)
{
    struct Case {
        const char* face;
        int flags;
        const char* resolved;
        int row;
    };
    const Case cases[] = {
        {"Times-Roman", 0x20 | 0x40, "Times New Roman", 1},
        {"Helvetica", 0x40, "Arial", 1},
        {"Courier", 0x10 | 0x40, "Courier New", 1},
        {"SymbolMT", 0x8, "SymbolMT", 1},
        {"ZapfDingbats", 0x8, "Wingdings", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // The rows are set up so that a change shows. SymbolMT goes in with row 3 and must come
        // out with 1, which ResolveFontFace has to write itself. ZapfDingbats goes in with 0 and
        // must keep it, and the faces with flag 0x40 go in with 1 already.
        CEDOCFont font = Font(c.face, CEDOCFont::kType1, c.flags, c.face[0] == 'Z' ? 0 : 3);
        if (c.flags & 0x40)
            font.charsetRow = 1;
        ResolveFontFace(font);
        EXPECT_EQ(Utf8(font.faceName), c.resolved);
        EXPECT_EQ(font.charsetRow, c.row);
    }
}

// TeX's fonts are flagged symbolic: a face whose name or program tells its class is set in an
// installed face of that class, not in the decorative fallback.
TEST(FaceResolution, TextFacesFlaggedSymbolicKeepTheirClass)
{
    constexpr int kSymbolic = CEDOCFont::kSymbolic, kText = CEDOCFont::kTextFace;
    struct Case {
        const char* face;
        int flags;
        const char* resolved;
    };
    const Case cases[] = {
        {"CMR10", kSymbolic | kText | CEDOCFont::kSerif, "Times New Roman"},
        {"CMTT10", kSymbolic | kText | CEDOCFont::kFixedPitch, "Courier New"},
        {"CMSS10", kSymbolic | kText, "Arial"},
        {"CMBX12", kText | CEDOCFont::kSerif | CEDOCFont::kNonSymbolic, "Times New Roman"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        CEDOCFont font = Font(c.face, CEDOCFont::kType1, c.flags, 1);
        const auto request = FaceRequest(font);
        ASSERT_TRUE(request);
        // The mask 0xF0 leaves the family, and 0x50 is the decorative one. A symbolic font without
        // the text flag would be given it and lose its serif, fixed or sans look.
        EXPECT_NE(request->pitchAndFamily & 0xF0, 0x50);
        ResolveFontFace(font);
        EXPECT_EQ(Utf8(font.faceName), c.resolved);
    }
    // A composite font asks for its class only when its name or program tells it.
    const int composite = CEDOCFont::kSerif | CEDOCFont::kNonSymbolic;
    // Variable pitch is 2 and the roman family 0x10, so the font with kText asks for 0x12. Without
    // kText the serif flag is not acted on and only the pitch is left.
    EXPECT_EQ(FaceRequest(Font("OpenSerif-Regular", CEDOCFont::kType0, composite | kText, 0))->pitchAndFamily, 0x12);
    EXPECT_EQ(FaceRequest(Font("OpenSerif-Regular", CEDOCFont::kType0, composite, 0))->pitchAndFamily, 0x02);
}

TEST(FaceResolution, FieldFontsGiveStyleFlagsAndFace)
{
    struct Case {
        const char* name;
        int flags;
        const char* face;
    };
    // Names are matched without regard to case, and "Black" counts as bold. "Cour" is not widened
    // to Courier. For an unknown family the italic flag is set but the word stays in the name,
    // which is split at the underscore and at the inner capital: "My Face Italic".
    const Case cases[] = {
        {"Helvetica-BoldOblique", kFieldBold | kFieldItalic, "Helvetica"},
        {"TimesNewRoman,Bold", kFieldBold, "Times New Roman"},
        {"timesnewromanps-italicmt", kFieldItalic, "Times New Roman"},
        {"Arial-Black", kFieldBold, "Arial"},
        {"Cour", 0, "Cour"},
        {"MyFace_Italic", kFieldItalic, "My Face Italic"},
    };
    // An empty list of faces makes the results independent of the fonts installed on the machine
    // that runs the test.
    const InstalledFontTable installed(std::vector<platform::InstalledFace>{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCFormField field(CEDOCFormField::kTextField);
        field.fontName = c.name;
        NormalizeFieldFont(field, &installed);
        EXPECT_EQ(field.flags, c.flags);
        EXPECT_EQ(Utf8(field.fontName), c.face);
    }
}

} // namespace
