// Opening documents: cross-reference forms, incremental updates, damage, and the fetch.
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/PdfObjectWriter.h"
#include "htmlengine/reader/streams/PdfDocument.h"

#include "testsupport/CorpusFiles.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

// A document opened from memory together with the bytes and the context it was given. Member order
// matters: both are set up before the document opens, and the document is destroyed first.
struct Opened {
    std::string bytes;
    CConversionContext conversion;
    std::unique_ptr<CPdfDocument> document;

    explicit Opened(std::string pdf) : bytes(std::move(pdf))
    {
        document = CPdfDocument::OpenMemory(bytes.data(), bytes.size(), conversion);
    }
    // Object `number` in PDF syntax; a stream as its decoded data.
    std::string Fetch(int number, int generation = 0)
    {
        // A failed fetch throws from here, and callers that expect it go through ExceptionCode; a
        // failed decode gives a marker text instead.
        CPdfObject object;
        document->Context().FetchObject(&object, number, generation);
        if (object.type == kPdfStream) {
            std::vector<uint8_t> data;
            if (DecodeStream(data, &object, document->Context(), false) < 0) return "<undecodable>";
            return std::string(data.begin(), data.end());
        }
        std::string text;
        WritePdfObject(object, text);
        return text;
    }
    // The form at the moment of the call: a fetch can turn it into Rebuilt.
    CXrefTable::Form Form() { return document->Table().form(); }
};

// Answers 0 when nothing was thrown. Exceptions of other types pass through and fail the test.
int ExceptionCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const C_PDF_Exception& e) {
        return e.code;
    }
    return 0;
}

// Each case starts with objects 4, 5 and 6, then redefines 4 and 5 in a later section and leaves 6
// alone, so one set of expectations fits them all. The expected form is that of the newest
// section, with a hybrid one counted as Classic.
TEST(PdfDocument, NewestDefinitionWins)
{
    struct Case {
        const char* name;
        PdfBuilder builder;
        CXrefTable::Form form;
    };
    std::vector<Case> cases;
    {
        PdfBuilder b;
        b.MinimalDocument({"old"}).Object(5, "(old)").Object(6, "(six)");
        b.Update().Stream(4, "", "new").Object(5, "(new)");
        cases.push_back({"classic tables", b, CXrefTable::Form::Classic});
    }
    {
        // The old version of 5 sits inside object stream 10, the new one is a plain object.
        PdfBuilder b;
        b.Xref(PdfBuilder::XrefForm::Stream).MinimalDocument({"old"}).Object(5, "(old)").Object(6, "(six)");
        b.ObjectStream(10, {5});
        b.Update().Stream(4, "", "new").Object(5, "(new)");
        cases.push_back({"xref streams, object stream member redefined", b, CXrefTable::Form::Stream});
    }
    {
        // The other way round: the new version of 5 sits inside an object stream, the old one is
        // plain.
        PdfBuilder b;
        b.Xref(PdfBuilder::XrefForm::Stream).MinimalDocument({"old"}).Object(5, "(old)").Object(6, "(six)");
        b.Update().Stream(4, "", "new").Object(5, "(new)").ObjectStream(11, {5});
        cases.push_back({"xref streams, redefined inside an object stream", b, CXrefTable::Form::Stream});
    }
    {
        // Both versions of 5 sit in object streams, and 6 must still be found in the older one.
        PdfBuilder b;
        b.Xref(PdfBuilder::XrefForm::Hybrid).MinimalDocument({"old"}).Object(5, "(old)").Object(6, "(six)");
        b.ObjectStream(10, {5, 6});
        b.Update().Stream(4, "", "new").Object(5, "(new)").ObjectStream(11, {5});
        cases.push_back({"hybrid sections", b, CXrefTable::Form::Classic});
    }
    {
        PdfBuilder b;
        b.Xref(PdfBuilder::XrefForm::Stream).MinimalDocument({"old"}).Object(5, "(old)").Object(6, "(six)");
        b.ObjectStream(10, {5, 6});
        b.Update().Xref(PdfBuilder::XrefForm::Table).Stream(4, "", "new").Object(5, "(new)");
        cases.push_back({"xref stream, then a classic update", b, CXrefTable::Form::Classic});
    }
    {
        PdfBuilder b;
        b.MinimalDocument({"old"}).Object(5, "(old)").Object(6, "(six)");
        b.Update().Xref(PdfBuilder::XrefForm::Stream).Stream(4, "", "new").Object(5, "(new)").ObjectStream(11, {5});
        cases.push_back({"classic table, then an xref stream update", b, CXrefTable::Form::Stream});
    }
    {
        // Four sections, where the new versions come in the third and the last one adds only
        // object 8 and its object stream; the lookup has to go back through both kinds of section.
        PdfBuilder b;
        b.Xref(PdfBuilder::XrefForm::Stream).MinimalDocument({"old"}).Object(5, "(old)").Object(6, "(six)");
        b.Update().Xref(PdfBuilder::XrefForm::Table).Object(7, "(x)");
        b.Update().Xref(PdfBuilder::XrefForm::Stream).Stream(4, "", "new").Object(5, "(new)");
        b.Update().Xref(PdfBuilder::XrefForm::Hybrid).Object(8, "(y)").ObjectStream(12, {8});
        cases.push_back({"streams and tables alternating", b, CXrefTable::Form::Classic});
    }
    {
        // The word "trailer" in a content stream is only text.
        PdfBuilder b;
        b.Xref(PdfBuilder::XrefForm::Stream).MinimalDocument({"old trailer"}).Object(5, "(old)").Object(6, "(six)");
        // A scan for the word would find a false /Root here, in the middle of a string.
        b.Update().Stream(4, "", "new").Object(5, "(new)").Object(9, "(trailer << /Root 99 0 R >>)");
        cases.push_back({"xref streams, the word trailer in an object", b, CXrefTable::Form::Stream});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened pdf(c.builder.Build());
        EXPECT_EQ(pdf.Form(), c.form);
        EXPECT_EQ(pdf.Fetch(4), "new");
        EXPECT_EQ(pdf.Fetch(5), "(new)");
        EXPECT_EQ(pdf.Fetch(6), "(six)");
    }
}

// Section 1, the update, names itself as its predecessor. The walk has to stop instead of looping,
// and it keeps what it read: object 9 comes from the update, while object 4 is only in the first
// section and so fails with code 1.
TEST(PdfDocument, PrevNamingItsOwnSectionEndsAtOnce)
{
    PdfBuilder b;
    b.MinimalDocument({"page one"}).Object(9, "(first)");
    b.Update().Object(9, "(second)");
    b.SetDamage({.prevTo = {{1, 1}}});
    Opened pdf(b.Build());
    EXPECT_EQ(pdf.Form(), CXrefTable::Form::Classic);
    EXPECT_EQ(pdf.Fetch(9), "(second)");
    EXPECT_EQ(ExceptionCode([&] { pdf.Fetch(4); }), 1); // the older section is never named
}

// The same fetches run on each damaged file. Where an update adds a second section, the scan must
// pick its object 9, which stands later in the file.
TEST(PdfDocument, DamagedFilesOpenThroughTheRebuild)
{
    PdfBuilder good;
    good.MinimalDocument({"page one", "page two"}).Object(9, "(first)");
    struct Case {
        const char* name;
        PdfBuilder builder;
        CXrefTable::Form form;
    };
    std::vector<Case> cases;
    {
        PdfBuilder b = good;
        b.SetDamage({.xrefOffsetShift = 7, .startxrefError = 5});
        cases.push_back({"offsets and startxref off", b, CXrefTable::Form::Rebuilt});
    }
    {
        // The chain reads, but its offsets hold no objects: the first fetch scans.
        PdfBuilder b = good;
        b.Update().Object(9, "(second)");
        b.SetDamage({.xrefOffsetShift = 5});
        cases.push_back({"offsets off, chain readable", b, CXrefTable::Form::Rebuilt});
    }
    {
        PdfBuilder b = good;
        b.Update().Object(9, "(second)");
        b.SetDamage({.startxrefError = 3});
        cases.push_back({"rebuilt: the later header wins", b, CXrefTable::Form::Rebuilt});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened pdf(c.builder.Build());
        EXPECT_EQ(pdf.Fetch(4), "page one");
        // Must come after the first fetch: in the second case the chain opens without trouble and
        // only that fetch brings on the rebuild.
        EXPECT_EQ(pdf.Form(), c.form);
        EXPECT_EQ(pdf.Fetch(6), "page two");
        EXPECT_EQ(pdf.Fetch(9), c.builder.SectionCount() > 1 ? "(second)" : "(first)");
    }
}

TEST(PdfDocument, RebuildFindsHeadersOnTheirOwnLines)
{
    // There is no cross-reference section, so every object comes from the scan: a header split
    // over three lines, an array with no space around its brackets, and object 3 defined twice on
    // one line, where the later one wins.
    Opened pdf("%PDF-1.4\n1\n0\nobj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj[/x]endobj\n"
               "3 0 obj<</A 1>>endobj 3 0 obj (later) endobj\ntrailer\n<< /Root 1 0 R >>\n");
    EXPECT_EQ(pdf.Form(), CXrefTable::Form::Rebuilt);
    EXPECT_EQ(pdf.Fetch(1), "<< /Type /Catalog /Pages 2 0 R >>");
    EXPECT_EQ(pdf.Fetch(2), "[ /x ]");
    EXPECT_EQ(pdf.Fetch(3), "(later)");
}

// A file whose cross-reference stream lists objects 0 to 2 and 10 to 11 (/Index [0 3 10 2]):
// 10 and 11 live in object stream 2.
std::string IndexPairsFile()
{
    std::string pdf = "%PDF-1.5\n";
    auto offset1 = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 10 0 R >>\nendobj\n";
    const std::string members = "<< /Type /Pages /Kids [] /Count 0 >> (eleven)";
    // Pairs of object number and offset within `members`: 10 starts at 0, and its dictionary takes
    // 36 characters plus a space, so 11 starts at 37. The size of this header is /First.
    const std::string header = "10 0 11 37 ";
    auto offset2 = pdf.size();
    pdf += "2 0 obj\n<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Length " +
           std::to_string(header.size() + members.size()) + " >>\nstream\n" + header + members + "\nendstream\nendobj\n";
    auto xref = pdf.size();
    // One row of /W [1 2 1]: the type, a two-byte field with the high byte first, and a last byte.
    // Object 1 at offset 9 becomes 01 00 09 00.
    auto row = [](int type, std::size_t f2, int f3) {
        return std::string{char(type), char(f2 >> 8), char(f2 & 0xFF), char(f3)};
    };
    // Rows follow /Index: a free entry for 0, the offsets of 1 and 2, then 10 and 11 as members 0
    // and 1 of object stream 2.
    std::string rows = row(0, 0, 0) + row(1, offset1, 0) + row(1, offset2, 0) + row(2, 2, 0) + row(2, 2, 1);
    pdf += "3 0 obj\n<< /Type /XRef /Size 12 /W [1 2 1] /Index [0 3 10 2] /Root 1 0 R /Length " +
           std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
    pdf += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

TEST(PdfDocument, CrossReferenceStreamIndexPairs)
{
    Opened pdf(IndexPairsFile());
    EXPECT_EQ(pdf.Fetch(11), "(eleven)");
    EXPECT_EQ(pdf.Fetch(10), "<< /Type /Pages /Kids [ ] /Count 0 >>");
    // The stream itself is in no section: a readable chain is not second-guessed by a scan.
    EXPECT_EQ(ExceptionCode([&] { pdf.Fetch(3, 0); }), 1);
    EXPECT_EQ(ExceptionCode([&] { pdf.Fetch(12); }), 1);
}

TEST(PdfDocument, FetchFailuresLeaveTheDocumentUsable)
{
    PdfBuilder b;
    b.MinimalDocument({"content"}).Object(7, "<< /Length 8 0 R >>\nstream\nabcdef\nendstream").Object(8, "6");
    b.Object(9, "<< /Length 2 >>\nstream\n" + std::string(100, 'x') + "\nendstream");
    b.Object(10, "<< >>\nstream\nno length\nendstream");
    Opened pdf(b.Build());
    // An unknown number and a wrong generation both fail with code 1; the fetches after them show
    // that the failures left nothing behind.
    EXPECT_EQ(ExceptionCode([&] { pdf.Fetch(42); }), 1);
    EXPECT_EQ(ExceptionCode([&] { pdf.Fetch(4, 1); }), 1);
    EXPECT_EQ(pdf.Fetch(4), "content");
    EXPECT_EQ(pdf.Fetch(7), "abcdef"); // an indirect /Length, fetched in the middle of the parse
    // A /Length 98 bytes short: the distance to "endstream", line ends included.
    EXPECT_EQ(pdf.Fetch(9), std::string(100, 'x') + "\nen");
    EXPECT_EQ(pdf.Fetch(10), "no length\nen");
}

TEST(PdfDocument, Refusals)
{
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    // Far past the end of the file, unlike the small errors above that lead to a rebuild: this one
    // is refused with code 1.
    PdfBuilder beyond;
    beyond.MinimalDocument({"x"}).SetDamage({.startxrefError = 100000});
    const Case cases[] = {
        {"no trailer, no startxref", "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n", 2},
        {"section beyond the end", beyond.Build(), 1},
        {"empty", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConversionContext conversion;
        EXPECT_EQ(ExceptionCode([&] { CPdfDocument::OpenMemory(c.bytes.data(), c.bytes.size(), conversion); }), c.code);
    }
}

TEST(PdfDocument, NumberKeyDamagesOnlyItsObject)
{
    PdfBuilder b;
    b.MinimalDocument({"x"}).Object(9, "<< 1 2 >>").Object(10, "[9 0 R]");
    Opened pdf(b.Build());
    // Only the fetch of 9 parses it. Object 10 merely refers to it, and that reference is written
    // out without being followed.
    EXPECT_EQ(ExceptionCode([&] { pdf.Fetch(9); }), 1);
    EXPECT_EQ(pdf.Fetch(10), "[ 9 0 R ]");
    EXPECT_EQ(pdf.Fetch(4), "x"); // the caller goes on, and so does the document
}

TEST(PdfDocument, CorpusUpdatesAndRebuild)
{
    const std::string update = testsupport::CorpusPdf("incremental-update.pdf");
    if (!std::filesystem::exists(update)) GTEST_SKIP() << "no corpus";
    CConversionContext conversion;
    auto document = CPdfDocument::Open(update, conversion);
    ASSERT_TRUE(document);
    CPdfObject contents;
    document->Context().FetchObject(&contents, 3, 0);
    std::vector<uint8_t> data;
    ASSERT_GE(DecodeStream(data, &contents, document->Context(), false), 0);
    EXPECT_NE(std::string(data.begin(), data.end()).find("Updated text on page one."), std::string::npos);

    auto broken = CPdfDocument::Open(testsupport::CorpusPdf("broken-xref.pdf"), conversion);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->Table().form(), CXrefTable::Form::Rebuilt);
    auto catalog = broken->Context().Resolve(broken->Trailer().Root);
    // `catalog` must stay alive here, as the entry looked up belongs to it.
    auto pages = broken->Context().Resolve(DictLookup(catalog.get(), "Pages"));
    EXPECT_EQ(PdfAtoi(DictLookup(pages.get(), "Count")->Text()), 2);

    // A path that does not exist gives an empty pointer, not an exception.
    EXPECT_FALSE(CPdfDocument::Open("/nonexistent.pdf", conversion));
}

} // namespace
