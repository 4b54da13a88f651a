/*
 * Converts one page with text and an image to the kOutputRtfFrames and kOutputRtfRows kinds and
 * checks what sets the two results apart. It runs from inside its scratch folder, where files with
 * names like temporary images wait, to prove that a conversion leaves such files alone. The
 * current directory belongs to the whole process, so it is put back at the end.
 */
#include "htmlengine/writers/api/ConversionDriver.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using tide_test::ReadWholeFile;

namespace fs = std::filesystem;
using namespace glean;

// One page of text over a small RGB image drawn as an XObject.
std::string ImagePdf()
{
    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                  " /Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >> >>");
    pdf.Stream(4, "", "q 100 0 0 80 72 600 cm /Im1 Do Q BT /F1 12 Tf 72 700 Td (Harbour ledger {and} more) Tj ET");
    pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.Stream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
               std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12));
    return pdf.Build();
}

TEST(RtfFramesDriverTest, KindsSixAndSeven)
{
    const fs::path dir = fs::path(::testing::TempDir()) / "rtfframes-driver";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path input = dir / "in.pdf";
    std::ofstream(input, std::ios::binary) << ImagePdf();
    // Files of that name in the current directory are the user's and stay as they are.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    // Each file holds its own name, so the checks at the end can tell whether it was overwritten
    // or removed.
    for (const char* name : {"tempimage0.jpeg", "tempimage1.jpeg"}) std::ofstream(name) << name;

    struct Case {
        int32_t kind;
        const char* present;
        const char* absent;
    };
    // Frames keep the image as a JPEG and write no table rows; the other kind writes paragraphs
    // and no picture.
    for (const Case& c : {Case{kOutputRtfFrames, "\\pict\\jpegblip", "\\trowd"}, Case{kOutputRtfRows, "\\par\\pard", "\\pict"}}) {
        SCOPED_TRACE(c.kind);
        const fs::path out = dir / ("out" + std::to_string(c.kind) + ".rtf");
        ConversionReport report;
        EXPECT_TRUE(ConvertPdfDocument(out.string(), "", input.string(), c.kind, false, &report)) << report.failure;
        const std::string text = ReadWholeFile(out);
        EXPECT_EQ(text.rfind("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl", 0), 0u);
        // Braces delimit groups in RTF, so those of the page must come out escaped.
        EXPECT_NE(text.find("Harbour ledger \\{and\\} more"), std::string::npos);
        EXPECT_NE(text.find(c.present), std::string::npos);
        EXPECT_EQ(text.find(c.absent), std::string::npos);

        const fs::path nowhere = dir / "missing" / "out.rtf";
        EXPECT_FALSE(ConvertPdfDocument(nowhere.string(), "", input.string(), c.kind, false));
        // A missing output folder is a failure, and the driver must not create it.
        EXPECT_FALSE(fs::exists(nowhere.parent_path()));
    }
    // Relative names, so these reads must come before the directory is restored.
    EXPECT_EQ(ReadWholeFile("tempimage0.jpeg"), "tempimage0.jpeg");
    EXPECT_EQ(ReadWholeFile("tempimage1.jpeg"), "tempimage1.jpeg");
    // Restored before the folder is deleted, so the process is not left in a directory that is
    // gone. The checks above are EXPECTs, which let the test run on to this line after a failure.
    fs::current_path(before);
    fs::remove_all(dir);
}

} // namespace
