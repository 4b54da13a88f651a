// The one-page PDF writer: page geometry and content, renumbering with every reachable object
// copied, a cross-reference table that a reader (ours and qpdf) accepts, decrypted output, and
// the writer's failures.
#include "engine/reader/CosArray.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/jbig2/CosPdfWriter.h"
#include "engine/reader/jbig2/CosReferenceLinearizer.h"
#include "engine/reader/jbig2/OnePagePdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using testsupport::PdfBuilder;

// The bytes must outlive the document.
std::unique_ptr<CosDoc> OpenBytes(const std::string& bytes)
{
    CosMemorySource source;
    source.data = bytes.data();
    source.size = static_cast<int>(bytes.size());
    return std::make_unique<CosDoc>(source, "\0");
}

// A document whose object 5 is an image; `imageEntries` completes its dictionary.
std::string ImageDocument(const std::string& imageEntries, const std::string& extraObjects = "")
{
    // Objects 1 to 3 form a plain page tree that does not mention the image. Object 5 is reached
    // only by the number given to the writer, and number 4 stays unused.
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        .Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>")
        .Stream(5, "/Type /XObject /Subtype /Image " + imageEntries, "JBIG2-BYTES");
    // Object 9 is reachable only if imageEntries refers to it.
    if (!extraObjects.empty())
        builder.Object(9, extraObjects);
    return builder.Build();
}

// Opens and writes in one call, so an exception from either step reaches the caller. The document
// reads from pdf, which stays alive until the result has been copied out.
std::string WriteFor(const std::string& pdf, int image)
{
    auto doc = OpenBytes(pdf);
    std::ostringstream out;
    WriteOnePagePdf(*doc, out, image);
    return out.str();
}

// Returns the message so that a test can compare it as text. Only runtime_error and its subclasses
// are caught; another type escapes and fails the test. The fallback text matches no expected
// message.
std::string ExpectThrows(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(OnePagePdf, PageOfTheImageSizeShowsTheImage)
{
    std::string written = WriteFor(ImageDocument("/Width 100 /Height 50 /BitsPerComponent 1"), 5);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(written.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_NE(written.find("/MediaBox[0 0 100 50]"), std::string::npos);
    // An image fills the unit square, so the matrix scales it by 100 and 50 to cover the whole
    // MediaBox.
    const std::string content = "100 0 0 50 0 0 cm\n/Im1 Do\n";
    // The length is taken from the content itself, here 26 bytes, and the match also fixes that
    // endstream follows the last content byte directly.
    EXPECT_NE(written.find("<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "endstream"),
              std::string::npos);
    // The image was object 5 in the source; copied objects start at 6 in the output.
    EXPECT_NE(written.find("/XObject<</Im1 6 0 R>>"), std::string::npos);
    EXPECT_EQ(written.find("/Encrypt"), std::string::npos);

    // Reads the output back with our own reader, which shows that the image bytes are found under
    // the new number.
    auto doc = OpenBytes(written);
    EXPECT_EQ(doc->GetRootNumber(), 1);
    auto image = doc->GetObject(6);
    auto* stream = CosAs<CosStream>(image);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(stream->Data().begin(), stream->Data().end()), "JBIG2-BYTES");
}

TEST(OnePagePdf, ReachableObjectsAreCopiedInOrderAndRenumbered)
{
    // The globals stream (9) through DecodeParms, an indirect Length (8) through the globals
    // stream, and a colour space array (7) with a nested reference to 8.
    PdfBuilder builder;
    // The page list is empty and the image belongs to no page: copying follows references from the
    // image alone. The gaps at 3, 5 and 6 make the old numbers differ from a plain count.
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .Object(2, "<< /Type /Pages /Kids [] /Count 0 >>")
        .Stream(4, "/Type /XObject /Subtype /Image /Width 8 /Height 2 /Filter /JBIG2Decode "
                   "/DecodeParms << /JBIG2Globals 9 0 R >> /ColorSpace 7 0 R", "IMG")
        .Object(7, "[/Indexed /DeviceGray 1 <00ff>]")
        .Object(8, "4")
        .Object(9, "<< /Length 8 0 R >>\nstream\nGLOB\nendstream");
    std::string written = WriteFor(builder.Build(), 4);
    // Old 4, 7, 8, 9 become 6, 7, 8, 9 in ascending order of the old numbers.
    EXPECT_NE(written.find("/JBIG2Globals 9 0 R"), std::string::npos) << written;
    EXPECT_NE(written.find("/ColorSpace 7 0 R"), std::string::npos);

    auto doc = OpenBytes(written);
    // Ten entries are number 0 and objects 1 to 9.
    EXPECT_EQ(doc->GetTableSize(), 10);
    for (int number = 1; number <= 9; ++number) {
        SCOPED_TRACE(number);
        // A number without an object would read as null, so each one must give something other
        // than CosNull.
        EXPECT_EQ(dynamic_cast<CosNull*>(doc->GetObject(number).get()), nullptr);
    }
    auto globals = doc->GetObject(9);
    auto* stream = CosAs<CosStream>(globals);
    ASSERT_NE(stream, nullptr);
    // Reading GLOB back also needs the indirect Length to resolve under its number in the new
    // file.
    EXPECT_EQ(std::string(stream->Data().begin(), stream->Data().end()), "GLOB");
    EXPECT_NE(written.find("/Size 10\n"), std::string::npos);

    // Every table entry points at its object's header.
    size_t table = written.rfind("xref\n0 10\n");
    ASSERT_NE(table, std::string::npos);
    for (int number = 1; number <= 9; ++number) {
        SCOPED_TRACE(number);
        // The heading "xref\n0 10\n" is 10 characters and each entry is 20, starting with entry 0.
        // Entry 3 thus begins at table + 70, and its first ten characters are the offset.
        size_t offset = std::stoul(written.substr(table + 10 + 20 * number, 10));
        // The 6 added to the digits is the length of " 0 obj".
        EXPECT_EQ(written.compare(offset, std::to_string(number).size() + 6, std::to_string(number) + " 0 obj"), 0);
    }
}

// A stream whose locale groups digits still gets plain PDF numbers.
TEST(OnePagePdf, NumbersIgnoreTheStreamLocale)
{
    // Groups digits in threes with a comma, so a number written through this locale would turn
    // 1240 into 1,240.
    struct Grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::string pdf = ImageDocument("/Width 1240 /Height 1754");
    auto doc = OpenBytes(pdf);
    std::ostringstream out;
    // The locale takes ownership of the facet and deletes it, so there is no matching delete here.
    out.imbue(std::locale(std::locale::classic(), new Grouping));
    WriteOnePagePdf(*doc, out, 5);
    EXPECT_NE(out.str().find("/MediaBox[0 0 1240 1754]"), std::string::npos);
    EXPECT_NE(out.str().find("/Width 1240"), std::string::npos);
    EXPECT_EQ(out.str().find("1,240"), std::string::npos);
    const std::string written = out.str();
    // Reopening proves that offsets and lengths are plain digits too. The size is 7: entry 0,
    // objects 1 to 5 and the image as 6.
    EXPECT_EQ(OpenBytes(written)->GetTableSize(), 7);
}

// Needs the path of qpdf at compile time through TIDE_QPDF; a build without it skips the test
// instead of failing.
TEST(OnePagePdf, PassesQpdfCheck)
{
#ifndef TIDE_QPDF
    GTEST_SKIP() << "qpdf not found";
#else
    std::string written = WriteFor(ImageDocument("/Width 10 /Height 3 /ColorSpace /DeviceGray", "[1 2 (x)]"), 5);
    // The process id keeps test runs at the same time from writing to one file.
    auto path = std::filesystem::temp_directory_path() / ("one-page-" + std::to_string(getpid()) + ".pdf");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // qpdf opens it.
    std::ofstream(path, std::ios::binary) << written;
    std::string command = std::string(TIDE_QPDF) + " --check " + path.string() + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // Removed before the status is checked, so a failing check leaves no file behind.
    std::filesystem::remove(path);
    // qpdf exits with 0 only when it has neither errors nor warnings to report.
    EXPECT_EQ(status, 0);
#endif
}

TEST(OnePagePdf, Failures)
{
    struct Case {
        const char* name;
        std::string pdf;
        int image;
        const char* message;
    };
    // Object 3 is the page dictionary, which has no stream data. A width of 1.5 is a number but
    // not an integer, and a missing height has no default. The last case nests 100 arrays, to be
    // refused with a message instead of exhausting the stack.
    const Case cases[] = {
        {"not a stream", ImageDocument("/Width 1 /Height 1"), 3, "Invalid PDF"},
        {"real width", ImageDocument("/Width 1.5 /Height 1"), 5, "Invalid PDF"},
        {"no height", ImageDocument("/Width 1"), 5, "Invalid PDF"},
        {"deep nesting", ImageDocument("/Width 1 /Height 1 /X " + std::string(100, '[') + std::string(100, ']')), 5,
         "Invalid PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExpectThrows([&] { WriteFor(c.pdf, c.image); }), c.message);
    }
}

TEST(CosPdfWriter, NumbersAreReservedOnceAndWrittenOnce)
{
    std::ostringstream out;
    CosPdfWriter writer(out);
    writer.Reserve(1);
    EXPECT_EQ(ExpectThrows([&] { writer.Reserve(1); }), "Internal error");
    // Number 2 was never reserved, so its body is refused; below, the second body for number 1 is
    // refused as well.
    EXPECT_EQ(ExpectThrows([&] { writer.WriteObjectBody(2); }), "Internal error");
    writer.WriteObjectBody(1);
    EXPECT_EQ(ExpectThrows([&] { writer.WriteObjectBody(1); }), "Internal error");

    ObjectNumberMap numbers;
    numbers.Add(12, 6);
    EXPECT_EQ(numbers.Lookup(12), 6);
    // An unknown number is reported as a fault of the document, not as the internal error used for
    // misuse of the writer.
    EXPECT_EQ(ExpectThrows([&] { numbers.Lookup(13); }), "Invalid PDF");
}

TEST(CosPdfWriter, FormatRealNumber)
{
    struct Case {
        double value;
        const char* text;
    };
    // Four decimals at most, rounded, with trailing zeros and a bare point dropped: 1.23456 gives
    // 1.2346, and 2.99999 rounds to 3.0000 and becomes 3. Small values must not turn into exponent
    // form, so 0.00001 gives 0.
    const Case cases[] = {{612, "612"}, {0.5, "0.5"}, {1240, "1240"}, {1.23456, "1.2346"}, {2.99999, "3"},
                          {0, "0"}, {0.00001, "0"}, {12.25, "12.25"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatRealNumber(c.value), c.text);
    }
}

TEST(CosPdfWriter, GuidTextAndDocumentIds)
{
    Guid guid{};
    // Multiples of 17 give the bytes 00, 11, 22 up to FF, so the text shows that the bytes appear
    // in storage order, with no swapping in the first groups.
    for (int i = 0; i < 16; ++i)
        guid[i] = static_cast<uint8_t>(i * 17);
    EXPECT_EQ(GuidToText(guid), "00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_NE(GuidToText(NewGuid()), GuidToText(NewGuid()));
    uint8_t a[16], b[16];
    MakeDocumentId(a);
    MakeDocumentId(b);
    // Built from ranges because an id is raw bytes and may contain zeros.
    EXPECT_NE(std::string(a, a + 16), std::string(b, b + 16));
}

} // namespace
