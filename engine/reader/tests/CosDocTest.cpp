// The document reader over files written by the test PDF builder: every cross-reference form
// reads the same objects, damaged files end in the reader's exceptions, and the chains a
// hostile file can build (Prev loops, reference cycles, stream lengths) end.
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosDict.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/CosString.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using testsupport::PdfBuilder;

// The reader borrows the bytes: they live as long as the document.
struct MemoryDoc {
    explicit MemoryDoc(std::string data) : bytes(std::move(data))
    {
        CosMemorySource source;
        source.data = bytes.data();
        source.size = static_cast<int>(bytes.size());
        doc = std::make_unique<CosDoc>(source, "\0");
    }
    std::string bytes;
    std::unique_ptr<CosDoc> doc;
};

std::string Written(const CosObj* object)
{
    if (!object)
        return "<none>";
    std::ostringstream out;
    object->Write(out, nullptr);
    return out.str();
}

std::string StringValue(const CosObjOwner& object)
{
    auto* string = CosAs<CosString>(object);
    return string ? string->GetValue() : "<not a string>";
}

std::string StreamData(const CosObjOwner& object)
{
    auto* stream = CosAs<CosStream>(object);
    if (!stream)
        return "<not a stream>";
    const char* data = stream->GetDecodedData();
    return data ? std::string(data, stream->GetDecodedSize()) : "";
}

// Catalog 1, pages 2, page 3 with contents 4, and a marker string 10.
PdfBuilder Base()
{
    PdfBuilder builder;
    builder.MinimalDocument({"BT ET"}).Object(10, "(first)");
    return builder;
}

void Replace(std::string& bytes, const std::string& from, const std::string& to)
{
    auto at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
}

TEST(CosDocTest, EveryLayoutReadsTheSameObjects)
{
    using Form = PdfBuilder::XrefForm;
    struct Case {
        const char* name;
        std::function<void(PdfBuilder&)> shape;
        int xrefKind;
        const char* marker;
    };
    const Case cases[] = {
        {"classic", [](PdfBuilder&) {}, 0, "first"},
        {"19-byte entries", [](PdfBuilder& b) { b.TableEntryEnd("\n"); }, 0, "first"},
        {"prefix before the header", [](PdfBuilder& b) { b.Prefix(std::string(300, 'j') + "\n"); }, 0, "first"},
        {"zero bytes after EOF",
         [](PdfBuilder& b) { b.SetDamage({.trailingZeros = 3000}); }, 0, "first"},
        {"xref stream", [](PdfBuilder& b) { b.Xref(Form::Stream); }, 2, "first"},
        {"compressed xref stream and object stream",
         [](PdfBuilder& b) { b.Xref(Form::Stream, true).ObjectStream(20, {2, 3, 10}); }, 2, "first"},
        {"hybrid with object stream",
         [](PdfBuilder& b) { b.Xref(Form::Hybrid).ObjectStream(20, {3, 10}); }, 1, "first"},
        {"prefix and object stream",
         [](PdfBuilder& b) { b.Prefix(std::string(300, 'j')).Xref(Form::Stream).ObjectStream(20, {3, 10}); }, 2,
         "first"},
        {"update redefines an object",
         [](PdfBuilder& b) { b.Update().Object(10, "(second)"); }, 0, "second"},
        {"update with the 19-byte entries",
         [](PdfBuilder& b) { b.TableEntryEnd(" ").Update().Object(10, "(second)"); }, 0, "second"},
        {"update into an object stream",
         [](PdfBuilder& b) { b.Xref(Form::Stream).Update().Object(10, "(second)").ObjectStream(21, {10}); }, 2,
         "second"},
        {"hybrid update",
         [](PdfBuilder& b) { b.Update().Xref(Form::Hybrid).Object(10, "(second)").ObjectStream(21, {10}); }, 1,
         "second"},
        {"two updates",
         [](PdfBuilder& b) { b.Update().Object(10, "(second)").Update().Object(10, "(third)"); }, 0, "third"},
        {"stream update over a classic table",
         [](PdfBuilder& b) { b.Update().Xref(Form::Stream).Object(10, "(second)"); }, 2, "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder = Base();
        c.shape(builder);
        std::unique_ptr<MemoryDoc> opened;
        try {
            opened = std::make_unique<MemoryDoc>(builder.Build());
        } catch (const CosException& e) {
            FAIL() << e.what();
        }
        CosDoc& doc = *opened->doc;
        EXPECT_EQ(doc.GetXRefKind(), c.xrefKind);
        EXPECT_EQ(doc.GetMajorVersion(), 1);
        EXPECT_EQ(doc.GetMinorVersion(), 7);

        CosObjOwner root = doc.GetRoot();
        ASSERT_NE(CosAs<CosDict>(root), nullptr);
        CosObjOwner pages = CosAs<CosDict>(root)->Get("Pages", true);
        ASSERT_NE(CosAs<CosDict>(pages), nullptr);
        EXPECT_EQ(pages->GetObjectNumber(), 2);

        CosObjOwner page = doc.GetObject(3);
        ASSERT_NE(CosAs<CosDict>(page), nullptr);
        EXPECT_EQ(page->GetObjectNumber(), 3);
        EXPECT_EQ(Written(CosAs<CosDict>(page)->Get("MediaBox", true).get()), "[ 0 0 612 792 ]");
        EXPECT_EQ(StreamData(CosAs<CosDict>(page)->Get("Contents", true)), "BT ET");
        EXPECT_EQ(StringValue(doc.GetObject(10)), c.marker);
    }
}

TEST(CosDocTest, PositionsCountFromTheHeader)
{
    PdfBuilder builder = Base();
    builder.Prefix(std::string(300, 'x'));
    MemoryDoc m(builder.Build());
    EXPECT_EQ(m.doc->GetHeaderOffset(), 300);
    CosObjOwner page = m.doc->GetObject(3);
    EXPECT_EQ(page->GetOffset(), static_cast<int>(builder.ObjectOffset(3) + 8));  // after "3 0 obj\n"
}

TEST(CosDocTest, DamagedFilesAreRefused)
{
    using Form = PdfBuilder::XrefForm;
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
    };
    auto built = [](std::function<void(PdfBuilder&)> shape) {
        return [shape] {
            PdfBuilder builder = Base();
            shape(builder);
            return builder.Build();
        };
    };
    auto edited = [](std::function<void(std::string&)> edit) {
        return [edit] {
            std::string bytes = Base().Build();
            edit(bytes);
            return bytes;
        };
    };
    const Case cases[] = {
        {"empty input", [] { return std::string(); }},
        {"no %PDF-", edited([](std::string& b) { Replace(b, "%PDF-", "%PDX-"); })},
        {"no startxref", edited([](std::string& b) { Replace(b, "startxref", "startxrex"); })},
        {"startxref without a number", edited([](std::string& b) { Replace(b, "startxref\n", "startxref x"); })},
        {"startxref past the end", built([](PdfBuilder& b) { b.SetDamage({.startxrefError = 100000}); })},
        {"startxref inside an object", built([](PdfBuilder& b) { b.SetDamage({.startxrefError = -40}); })},
        {"cut off in the table", built([](PdfBuilder& b) { b.SetDamage({.cutAt = b.XrefOffset() + 30}); })},
        {"cut off in the middle", built([](PdfBuilder& b) { b.SetDamage({.cutAt = b.ObjectOffset(4)}); })},
        {"cut off before the last EOF", built([](PdfBuilder& b) { b.SetDamage({.dropLast = 12}); })},
        {"zeros after a window without startxref",
         edited([](std::string& b) {
             b.append(1500, 'z');
             b.append(2000, '\0');
         })},
        {"stream offsets shifted",
         built([](PdfBuilder& b) { b.Xref(Form::Stream).SetDamage({.xrefOffsetShift = 5}); })},
        {"trailer without Size", edited([](std::string& b) { Replace(b, "/Size", "/Sixe"); })},
        {"trailer without Root", edited([](std::string& b) { Replace(b, "/Root", "/Roox"); })},
        {"trailer is not a dictionary", edited([](std::string& b) { Replace(b, "trailer\n<<", "trailer\n/N <<"); })},
        {"table header without numbers", edited([](std::string& b) { Replace(b, "xref\n0 ", "xref\nx "); })},
        {"table header with count 0 after 5", edited([](std::string& b) { Replace(b, "xref\n0 5", "xref\n5 0"); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes();
        EXPECT_THROW(MemoryDoc{bytes}, CosDoc::InvalidPDFFile);
    }
}

// Loading reads no object of a classic file; the first read at a wrong position fails.
TEST(CosDocTest, ShiftedOffsetsAreRefusedOnRead)
{
    for (long long shift : {1, 2, 5, 8, 13, 60, 100000, -2, -5, -9}) {
        SCOPED_TRACE(shift);
        PdfBuilder builder = Base();
        builder.SetDamage({.xrefOffsetShift = shift});
        MemoryDoc m(builder.Build());
        for (int number : {1, 2, 3, 4}) {
            SCOPED_TRACE(number);
            EXPECT_THROW(m.doc->GetObject(number), CosDoc::InvalidPDFFile);
        }
    }
    // An offset in the white space before the header is still the object's.
    PdfBuilder builder = Base();
    builder.SetDamage({.xrefOffsetShift = -1});
    MemoryDoc m(builder.Build());
    EXPECT_EQ(StringValue(m.doc->GetObject(10)), "first");
}

// A chain of sections (Prev, XRefStm) that comes back to one already read ends there: each
// section is read once, as it stands, and the newest definition of each object stands.
TEST(CosDocTest, ChainBackToASectionAlreadyReadEndsThere)
{
    using Form = PdfBuilder::XrefForm;
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        std::string marker; // object 10 as the sections read define it
    };
    auto built = [](std::function<void(PdfBuilder&)> shape) {
        return [shape] {
            PdfBuilder builder = Base();
            shape(builder);
            return builder.Build();
        };
    };
    const Case cases[] = {
        {"Prev names its own table", built([](PdfBuilder& b) { b.SetDamage({.prevTo = {{0, 0}}}); }), "first"},
        {"Prev loop over two tables",
         built([](PdfBuilder& b) { b.Update().Object(10, "(x)").SetDamage({.prevTo = {{0, 1}}}); }), "x"},
        {"Prev loop over three tables",
         built([](PdfBuilder& b) {
             b.Update().Object(10, "(x)").Update().Object(10, "(y)").SetDamage({.prevTo = {{0, 1}}});
         }), "y"},
        {"Prev of an older table back to a newer one",
         built([](PdfBuilder& b) {
             b.Update().Object(10, "(x)").Update().Object(10, "(y)").SetDamage({.prevTo = {{1, 2}}});
         }), "y"},
        {"stream Prev names its own stream",
         built([](PdfBuilder& b) { b.Xref(Form::Stream).SetDamage({.prevTo = {{0, 0}}}); }), "first"},
        {"stream Prev loop over two streams",
         built([](PdfBuilder& b) {
             b.Xref(Form::Stream).Update().Object(10, "(x)").SetDamage({.prevTo = {{0, 1}}});
         }), "x"},
        {"hybrid Prev loop",
         built([](PdfBuilder& b) {
             b.Xref(Form::Hybrid).ObjectStream(20, {10}).Update().Object(11, "(x)").SetDamage(
                 {.prevTo = {{0, 1}}});
         }), "first"},
        {"stream Prev to a classic table that leads back",
         built([](PdfBuilder& b) { b.Update().Xref(Form::Stream).Object(10, "(x)").SetDamage({.prevTo = {{0, 1}}}); }), "x"},
        {"Prev of an update to itself",
         built([](PdfBuilder& b) { b.Update().Object(10, "(x)").SetDamage({.prevTo = {{1, 1}}}); }), "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc m(c.bytes());
        EXPECT_EQ(StringValue(m.doc->GetObject(10)), c.marker);
    }

    // A hybrid file whose newer trailer names the older section's cross-reference stream again.
    PdfBuilder builder;
    builder.MinimalDocument({"BT ET"}).Object(10, "(first)").Xref(Form::Hybrid).ObjectStream(20, {10});
    const std::size_t olderStm = builder.XrefStmOffset(0);
    builder.Update().Xref(Form::Table).Object(11, "(x)").TrailerEntries("/XRefStm " + std::to_string(olderStm));
    MemoryDoc hybrid(builder.Build());
    EXPECT_EQ(StringValue(hybrid.doc->GetObject(10)), "first");
    EXPECT_EQ(StringValue(hybrid.doc->GetObject(11)), "x");
}

TEST(CosDocTest, StreamLengths)
{
    PdfBuilder builder = Base();
    builder.Object(5, "<< /Length 12 >>\nstream\nab endobj cd\nendstream")
        .Object(6, "<< /Length 7 0 R >>\nstream\nxy\nendobj\nz\nendstream")
        .Object(7, "11")
        .Object(8, "<< /Length 9 >>\nstream\nabc\nendstream")
        .Object(9, "<< >>\nstream\nabc\nendstream")
        .Object(11, "<< /Length 11 0 R >>\nstream\nabc\nendstream")
        .Object(12, "<< /Length 2 >>\nstream\nabcdef\nendstream")
        .Object(14, "<< /Length 500 >>\nstream\nuvw\nendstream")
        .Object(15, "(last)")
        .Object(16, "<< /Kind /Open >>\nstream\nno end keyword")
        .Object(17, "<< /Length 2 >>\nstream\nshort, and no end keyword")
        .Object(18, "(after)");
    MemoryDoc m(builder.Build());
    CosDoc& doc = *m.doc;

    struct Case {
        int number;
        std::string data;
    };
    const Case cases[] = {
        {5, "ab endobj cd"},         // the data is read by its length, not cut at "endobj"
        {6, "xy\nendobj\nz"},        // the same with an indirect length
        // A Length that does not end at "endstream", or none, is mended to end there.
        {8, "abc"},
        {9, "abc"},
        {12, "abcdef"},
        {14, "uvw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        CosObjOwner object = doc.GetObject(c.number);
        ASSERT_NE(CosAs<CosStream>(object), nullptr);
        EXPECT_EQ(std::string(CosAs<CosStream>(object)->Data().begin(), CosAs<CosStream>(object)->Data().end()),
                  c.data);
    }
    // The object after a stream with "endobj" in its data is still found.
    EXPECT_EQ(StringValue(doc.GetObject(10)), "first");
    EXPECT_EQ(StringValue(doc.GetObject(15)), "last");
    // Without Length and "endstream" before its "endobj" the object reads as a dictionary.
    EXPECT_NE(CosAs<CosDict>(doc.GetObject(16)), nullptr);
    // A Length not followed by "endstream" is kept when none comes before the next "endobj".
    CosObjOwner shortStream = doc.GetObject(17);
    ASSERT_NE(CosAs<CosStream>(shortStream), nullptr);
    EXPECT_EQ(CosAs<CosStream>(shortStream)->Data().size(), 2u);
    EXPECT_EQ(StringValue(doc.GetObject(18)), "after");
    // A Length that names its own stream is a cycle.
    EXPECT_THROW(doc.GetObject(11), CosDoc::InvalidPDFFile);
}

TEST(CosDocTest, StreamDataStaysInTheInputUntilNeeded)
{
    const std::string samples(3000, 'q');
    PdfBuilder builder = Base();
    builder.Stream(5, "", samples, {.compress = true}).Stream(6, "", "plain");
    MemoryDoc m(builder.Build());
    const std::string input = m.bytes;
    CosObjOwner object = m.doc->GetObject(5);
    auto* stream = CosAs<CosStream>(object);
    ASSERT_NE(stream, nullptr);
    // A look at the start and a copy written out leave the stream undecoded.
    const std::vector<char> start = stream->DecodeStart(10);
    EXPECT_EQ(std::string(start.begin(), start.end()), samples.substr(0, start.size()));
    EXPECT_NE(Written(stream).find(PdfBuilder::Deflate(samples)), std::string::npos);
    EXPECT_FALSE(stream->IsDecoded());
    stream->Decode(true);
    EXPECT_EQ(std::string(stream->Data().begin(), stream->Data().end()), samples);

    // Data handed out to be changed is the object's own, never the document's input.
    CosObjOwner plain = m.doc->GetObject(6);
    CosAs<CosStream>(plain)->Data().assign(5, 'x');
    EXPECT_EQ(m.bytes, input);
    CosObjOwner again = m.doc->GetObject(6);
    EXPECT_EQ(std::string(CosAs<CosStream>(again)->Data().begin(), CosAs<CosStream>(again)->Data().end()), "plain");
}

TEST(CosDocTest, LengthBeyondTheInputIsBounded)
{
    PdfBuilder builder = Base();
    builder.Stream(5, "", "hello", {.lengthError = 2000000000});
    std::string bytes = builder.Build();
    MemoryDoc m(bytes);
    CosObjOwner object = m.doc->GetObject(5);
    auto* stream = CosAs<CosStream>(object);
    ASSERT_NE(stream, nullptr);
    const std::vector<char>& data = stream->Data();
    // The Length cannot end at "endstream": the data is what lies before the keyword.
    EXPECT_EQ(std::string(data.begin(), data.end()), "hello");

    // The same with the stream as the very last bytes of the input.
    std::string cut = bytes.substr(0, bytes.size());
    PdfBuilder last = Base();
    last.Object(5, "<< /Length 99999999 >>\nstream\nabc");
    std::string lastBytes = last.Build();
    lastBytes.resize(last.ObjectOffset(5) + 40);
    lastBytes += "\nstartxref\n" + std::to_string(last.XrefOffset()) + "\n%%EOF";
    // The table sits after object 5 in the file, so this file has none: refused, not overread.
    EXPECT_THROW(MemoryDoc{lastBytes}, CosDoc::InvalidPDFFile);
}

TEST(CosDocTest, ReferenceCyclesEnd)
{
    PdfBuilder builder = Base();
    builder.Object(5, "6 0 R").Object(6, "5 0 R").Object(7, "7 0 R").Object(8, "9 0 R").Object(9, "11 0 R")
        .Object(11, "(end)").Object(12, "<< /Self 12 0 R /Loop 5 0 R >>");
    MemoryDoc m(builder.Build());
    CosDoc& doc = *m.doc;
    EXPECT_THROW(doc.GetObject(5), CosDoc::InvalidPDFFile);
    EXPECT_THROW(doc.GetObject(7), CosDoc::InvalidPDFFile);
    // A chain that ends resolves to its last object, which keeps its own number.
    CosObjOwner end = doc.GetObject(8);
    EXPECT_EQ(StringValue(end), "end");
    EXPECT_EQ(end->GetObjectNumber(), 11);
    // A dictionary naming itself is no cycle until the value is resolved.
    CosObjOwner self = doc.GetObject(12);
    auto* dict = CosAs<CosDict>(self);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(CosAs<CosDict>(dict->Get("Self", true))->GetObjectNumber(), 12);
    EXPECT_THROW(dict->Get("Loop", true), CosDoc::InvalidPDFFile);
    // The document is still usable after a cycle.
    EXPECT_EQ(StringValue(doc.GetObject(10)), "first");
}

TEST(CosDocTest, MissingObjectsAreNullsCarryingTheirNumber)
{
    PdfBuilder builder = Base();
    builder.Object(12, "(twelve)");  // 5 to 11 but 10 are not in the table
    MemoryDoc m(builder.Build());
    for (int number : {-1, 0, 6, 13, 1000, 2147483647}) {
        SCOPED_TRACE(number);
        CosObjOwner object = m.doc->GetObject(number);
        ASSERT_NE(CosAs<CosNull>(object), nullptr);
        EXPECT_EQ(object->GetObjectNumber(), number);
    }
    // A reference to a missing object resolves to a null that counts as present.
    PdfBuilder withRef = Base();
    withRef.Object(5, "<< /Gone 99 0 R /Old 10 5 R >>");
    MemoryDoc r(withRef.Build());
    CosObjOwner dict = r.doc->GetObject(5);
    EXPECT_TRUE(DictHasEntry(*CosAs<CosDict>(dict), "Gone"));
    EXPECT_NE(CosAs<CosNull>(CosAs<CosDict>(dict)->Get("Gone", true)), nullptr);
    // The generation of a reference is not compared.
    EXPECT_EQ(StringValue(CosAs<CosDict>(dict)->Get("Old", true)), "first");
}

// The table holds every number its sections name: a trailer /Size that falls short of them,
// and an object numbered far beyond what the file could fill densely, read all the same.
TEST(CosDocTest, TableHoldsEveryNumberItsSectionsName)
{
    std::string shortSize = Base().Build();
    Replace(shortSize, "/Size 11", "/Size 10");
    MemoryDoc s(shortSize);
    EXPECT_EQ(StringValue(s.doc->GetObject(10)), "first");

    // Object 10 renumbered 2147483000 in a subsection of its own; the table and startxref
    // move by the added digits.
    std::string far = Base().Build();
    const std::string farNumber = "2147483000";
    const std::size_t grown = farNumber.size() - 2;
    Replace(far, "\n10 0 obj", "\n" + farNumber + " 0 obj");
    Replace(far, "\n10 1\n", "\n" + farNumber + " 1\n");
    const std::size_t at = far.rfind("startxref\n") + 10;
    const std::size_t end = far.find('\n', at);
    far.replace(at, end - at, std::to_string(std::stoul(far.substr(at, end - at)) + grown));
    MemoryDoc f(far);
    EXPECT_EQ(StringValue(f.doc->GetObject(2147483000)), "first");
    EXPECT_NE(CosAs<CosNull>(f.doc->GetObject(2147483001)), nullptr);
}

TEST(CosDocTest, TrailerDetails)
{
    // Size 1 with a subsection 0 N: the table has N + 1 entries.
    {
        std::string bytes = Base().Build();
        Replace(bytes, "/Size 11", "/Size 1 ");
        MemoryDoc m(bytes);
        EXPECT_EQ(m.doc->GetTableSize(), 12);
        EXPECT_EQ(StringValue(m.doc->GetObject(10)), "first");
    }
    // A direct Encrypt dictionary counts as absent.
    {
        PdfBuilder builder = Base();
        builder.TrailerEntries("/Encrypt << /Filter /Standard /V 1 /R 2 >>");
        MemoryDoc m(builder.Build());
        EXPECT_FALSE(m.doc->HasEncryptEntry());
        EXPECT_EQ(m.doc->GetEncrypt(), nullptr);
    }
    // Info and ID are taken from the trailer; an unreadable Info counts as absent.
    {
        PdfBuilder builder = Base();
        builder.Object(11, "<< /Title (t) >>").Info(11).Id("ab", "cd");
        MemoryDoc m(builder.Build());
        EXPECT_EQ(m.doc->GetFileId(0), "<6162>");
        EXPECT_EQ(m.doc->GetFileId(1), "<6364>");
        EXPECT_NE(CosAs<CosDict>(m.doc->GetInfo()), nullptr);

        PdfBuilder broken = Base();
        broken.Object(11, "<< /Title (t >>").Info(11);
        MemoryDoc b(broken.Build());
        EXPECT_EQ(b.doc->GetInfo(), nullptr);
    }
}

// A file whose cross-reference stream is written by hand: `entries` gets the offsets of the
// objects and returns the stream's data (uncompressed), `dict` the rest of its dictionary.
std::string HandXrefFile(const std::vector<std::pair<int, std::string>>& objects, const std::string& dict,
                         const std::function<std::string(std::map<int, int>&)>& entries)
{
    std::string bytes = "%PDF-1.5\n";
    std::map<int, int> offsets;
    for (const auto& [number, body] : objects) {
        offsets[number] = static_cast<int>(bytes.size());
        bytes += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const std::string data = entries(offsets);
    const int xref = static_cast<int>(bytes.size());
    bytes += "99 0 obj\n<< /Type /XRef /Root 1 0 R " + dict + " /Length " + std::to_string(data.size()) +
             " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return bytes;
}

std::string Entry(std::initializer_list<int> fields, std::initializer_list<int> widths)
{
    std::string out;
    auto width = widths.begin();
    for (int field : fields) {
        for (int k = *width - 1; k >= 0; --k)
            out += static_cast<char>((field >> (8 * k)) & 0xFF);
        ++width;
    }
    return out;
}

TEST(CosDocTest, ClassicUpdateOfACrossReferenceStreamFile)
{
    // A classic table whose Prev names a cross-reference stream: the stream's entries (object
    // streams among them) stay reachable under the update's own.
    const std::vector<std::pair<int, std::string>> objects = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [] >>"},
        {11, "(eleven)"},
        {12, "<< /Type /ObjStm /N 1 /First 5 /Length 12 >>\nstream\n20 0 (ten)\nendstream"},
    };
    auto type1 = [](std::map<int, int>& at, int number) { return Entry({1, at[number], 0}, {1, 2, 1}); };
    std::string bytes = HandXrefFile(objects, "/Size 21 /W [1 2 1] /Index [1 2 11 2 20 1]", [&](std::map<int, int>& at) {
        return type1(at, 1) + type1(at, 2) + type1(at, 11) + type1(at, 12) + Entry({2, 12, 0}, {1, 2, 1});
    });
    const std::size_t stream = bytes.find("99 0 obj");
    const std::size_t updated = bytes.size();
    bytes += "11 0 obj\n(updated)\nendobj\n";
    const std::size_t table = bytes.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", updated);
    bytes += std::string("xref\n0 1\n0000000000 65535 f \n11 1\n") + entry +
             "trailer\n<< /Size 21 /Root 1 0 R /Prev " + std::to_string(stream) + " >>\nstartxref\n" +
             std::to_string(table) + "\n%%EOF\n";
    MemoryDoc m(bytes);
    EXPECT_NE(CosAs<CosDict>(m.doc->GetRoot()), nullptr);
    EXPECT_EQ(StringValue(m.doc->GetObject(11)), "updated");
    EXPECT_EQ(StringValue(m.doc->GetObject(20)), "ten");
}

TEST(CosDocTest, DictionaryLeftOpenIsClosedAtItsEndobj)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >>");
    builder.Object(4, "<< /Type /Font /A [1 2");
    const std::string bytes = builder.Build();
    MemoryDoc m(bytes);
    auto count = [](CosObjOwner object) {
        CosObjOwner value = CosAs<CosDict>(object)->Get("Count", false);
        return CosAs<CosInteger>(value) ? CosAs<CosInteger>(value)->GetValue() : -1;
    };
    EXPECT_EQ(count(m.doc->GetObject(2)), 1);
    CosObjOwner page = m.doc->GetObject(3);
    ASSERT_NE(CosAs<CosDict>(page), nullptr);
    EXPECT_NE(CosAs<CosDict>(CosAs<CosDict>(page)->Get("Resources", false)), nullptr);
    // An array left open inside spoils only the lookups that reach it.
    CosObjOwner font = m.doc->GetObject(4);
    ASSERT_NE(CosAs<CosDict>(font), nullptr);
    EXPECT_NE(CosAs<CosName>(CosAs<CosDict>(font)->Get("Type", false)), nullptr);
    EXPECT_THROW(CosAs<CosDict>(font)->Get("A", false), CosObj::InvalidCosObject);
}

TEST(CosDocTest, HandWrittenCrossReferenceStreams)
{
    const std::vector<std::pair<int, std::string>> objects = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [] >>"},
        {11, "(eleven)"},
        {12, "<< /Type /ObjStm /N 2 /First 99 /Length 25 >>\nstream\n20 0 21 5\n \r\n  (ten)(elf)\nendstream"},
    };
    auto type1 = [](std::map<int, int>& at, int number) { return Entry({1, at[number], 0}, {1, 2, 1}); };

    // Index [0 3 10 3]: entries for 0-2 and 10-12; a type-1 entry takes the number of the
    // object it points at (object 11 listed as 10), type-2 entries the number of their range.
    std::string good = HandXrefFile(objects, "/Size 22 /W [1 2 1] /Index [0 3 10 3 20 2]", [&](std::map<int, int>& at) {
        return Entry({0, 0, 0}, {1, 2, 1}) + type1(at, 1) + type1(at, 2) + type1(at, 11) + type1(at, 12) +
               type1(at, 12) + Entry({2, 12, 0}, {1, 2, 1}) + Entry({2, 12, 1}, {1, 2, 1});
    });
    {
        MemoryDoc m(good);
        EXPECT_EQ(m.doc->GetXRefKind(), 2);
        EXPECT_NE(CosAs<CosDict>(m.doc->GetRoot()), nullptr);
        EXPECT_EQ(StringValue(m.doc->GetObject(11)), "eleven");
        EXPECT_NE(CosAs<CosNull>(m.doc->GetObject(10)), nullptr);
        // The object area starts after the white space that follows the pairs, whatever
        // First says.
        EXPECT_EQ(StringValue(m.doc->GetObject(20)), "ten");
        EXPECT_EQ(StringValue(m.doc->GetObject(21)), "elf");
        CosObjOwner ten = m.doc->GetObject(20);
        EXPECT_TRUE(ten->IsFromObjectStream());
        EXPECT_EQ(ten->GetOffset(), -1);
        EXPECT_EQ(ten->GetObjectNumber(), 20);
    }

    // W [0 2 1]: no type field, every entry is of type 1.
    std::string untyped = HandXrefFile(objects, "/Size 13 /W [0 2 1] /Index [1 2 11 2]", [&](std::map<int, int>& at) {
        return Entry({at[1], 0}, {2, 1}) + Entry({at[2], 0}, {2, 1}) + Entry({at[11], 0}, {2, 1}) +
               Entry({at[12], 0}, {2, 1});
    });
    {
        MemoryDoc m(untyped);
        EXPECT_EQ(StringValue(m.doc->GetObject(11)), "eleven");
    }

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case damaged[] = {
        {"a type-1 entry without an object header",
         HandXrefFile(objects, "/Size 13 /W [1 2 1] /Index [1 2]",
                      [&](std::map<int, int>& at) { return type1(at, 1) + Entry({1, at[2] + 3, 0}, {1, 2, 1}); })},
        {"a type-2 entry whose object stream has no entry",
         HandXrefFile(objects, "/Size 13 /W [1 2 1] /Index [1 2 20 1]",
                      [&](std::map<int, int>& at) { return type1(at, 1) + type1(at, 2) + Entry({2, 12, 0}, {1, 2, 1}); })},
        {"an index beyond N",
         HandXrefFile(objects, "/Size 22 /W [1 2 1] /Index [1 2 12 1 20 1]", [&](std::map<int, int>& at) {
             return type1(at, 1) + type1(at, 2) + type1(at, 12) + Entry({2, 12, 2}, {1, 2, 1});
         })},
        {"W with two widths",
         HandXrefFile(objects, "/Size 13 /W [1 2] /Index [1 1]",
                      [&](std::map<int, int>& at) { return Entry({1, at[1]}, {1, 2}); })},
        {"Index of odd length",
         HandXrefFile(objects, "/Size 13 /W [1 2 1] /Index [1 2 5]",
                      [&](std::map<int, int>& at) { return type1(at, 1) + type1(at, 2); })},
        {"Type other than XRef",
         [&] {
             std::string bytes = good;
             Replace(bytes, "/Type /XRef", "/Type /XFef");
             return bytes;
         }()},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(MemoryDoc{c.bytes}, CosDoc::InvalidPDFFile);
    }
}

// Files other readers take that are valid: each case's marker object reads as written.
TEST(CosDocTest, ValidFilesOfOtherWriters)
{
    using Form = PdfBuilder::XrefForm;
    auto padded = [](std::size_t value) {
        std::string digits = std::to_string(value);
        return std::string(10 - digits.size(), '0') + digits;
    };

    // An update whose XRefStm lists object 10 again, in object stream 20 of the older section.
    auto hybridOverOlderStream = [&] {
        PdfBuilder builder = Base();
        builder.Object(11, "(eleven)").Xref(Form::Hybrid).ObjectStream(20, {10});
        std::string bytes = builder.Build();
        const std::size_t stm = bytes.size();
        const std::string data = Entry({2, 20, 0}, {1, 2, 1});
        bytes += "98 0 obj\n<< /Type /XRef /Size 99 /W [1 2 1] /Index [10 1] /Length 4 >>\nstream\n" + data +
                 "\nendstream\nendobj\n";
        const std::size_t xref = bytes.size();
        bytes += "xref\n98 1\n" + padded(stm) + " 00000 n\r\ntrailer\n<< /Size 99 /Root 1 0 R /Prev " +
                 std::to_string(builder.XrefOffset(0)) + " /XRefStm " + std::to_string(stm) +
                 " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return bytes;
    };

    // An object stream with a comment between its offset table and its first object.
    auto commentBeforeFirst = [&] {
        const std::string body = "20 0 21 5\n% note\n(ten)(elf)";
        const std::vector<std::pair<int, std::string>> objects = {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [] >>"},
            {12, "<< /Type /ObjStm /N 2 /First 17 /Length " + std::to_string(body.size()) + " >>\nstream\n" + body +
                     "\nendstream"},
        };
        return HandXrefFile(objects, "/Size 22 /W [1 2 1] /Index [0 3 12 1 20 2]", [](std::map<int, int>& at) {
            auto type1 = [&](int number) { return Entry({1, at[number], 0}, {1, 2, 1}); };
            return Entry({0, 0, 0}, {1, 2, 1}) + type1(1) + type1(2) + type1(12) + Entry({2, 12, 0}, {1, 2, 1}) +
                   Entry({2, 12, 1}, {1, 2, 1});
        });
    };

    // The last object, a stream whose Length runs past the end of a cut file: its table
    // comes before it, and no "endstream" or "endobj" follows.
    auto cutLastStream = [&] {
        std::string bytes = "%PDF-1.4\n";
        const std::size_t one = bytes.size();
        bytes += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
        const std::size_t two = bytes.size();
        bytes += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
        const std::size_t xref = bytes.size();
        std::string table = "xref\n0 6\n0000000000 65535 f\r\n" + padded(one) + " 00000 n\r\n" + padded(two) +
                            " 00000 n\r\n0000000000 65535 f\r\n0000000000 65535 f\r\n";
        const std::string tail = "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        const std::size_t five = xref + table.size() + 20 + tail.size();
        table += padded(five) + " 00000 n\r\n";
        return bytes + table + tail + "5 0 obj\n<< /Length 1000 >>\nstream\nhello";
    };

    // A writer that puts a comment above each object and gives the comment's offset.
    auto commentAboveObject = [&] {
        std::string bytes = "%PDF-1.4\n";
        const std::size_t one = bytes.size();
        bytes += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
        const std::size_t two = bytes.size();
        bytes += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
        const std::size_t three = bytes.size();
        bytes += "% the marker\r\n%and its note\n3 0 obj\n(three)\nendobj\n";
        const std::size_t xref = bytes.size();
        bytes += "xref\n0 4\n0000000000 65535 f\r\n" + padded(one) + " 00000 n\r\n" + padded(two) + " 00000 n\r\n" +
                 padded(three) + " 00000 n\r\ntrailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
                 "\n%%EOF\n";
        return bytes;
    };

    // A cross-reference stream whose data runs past its ranges: an entry for the stream itself
    // that Index and Size leave out, a whole stray entry, or a few stray bytes.
    auto ownEntryPastTheRanges = [&] {
        PdfBuilder builder = Base();
        builder.Xref(Form::Stream);
        std::string bytes = builder.Build();
        Replace(bytes, "/Size 12", "/Size 11");
        Replace(bytes, "/Index [0 5 10 2]", "/Index [0 5 10 1]");
        return bytes;
    };
    auto pastTheRanges = [&](const std::string& surplus) {
        const std::vector<std::pair<int, std::string>> objects = {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [] >>"},
            {11, "(eleven)"},
        };
        return HandXrefFile(objects, "/Size 12 /W [1 2 1] /Index [1 2 11 1]", [&](std::map<int, int>& at) {
            auto type1 = [&](int number) { return Entry({1, at[number], 0}, {1, 2, 1}); };
            return type1(1) + type1(2) + type1(11) + surplus;
        });
    };

    struct Case {
        const char* name;
        std::string bytes;
        int number;
        std::string text;  // of a string or a stream's decoded data
    };
    const Case cases[] = {
        {"hybrid update into an older object stream", hybridOverOlderStream(), 10, "first"},
        {"hybrid update: its own objects", hybridOverOlderStream(), 11, "eleven"},
        {"object stream: First past a comment", commentBeforeFirst(), 21, "elf"},
        {"Filter null", Base().Object(5, "<< /Length 3 /Filter null >>\nstream\nabc\nendstream").Build(), 5, "abc"},
        {"empty filter array", Base().Object(5, "<< /Length 3 /Filter [] >>\nstream\nabc\nendstream").Build(), 5,
         "abc"},
        {"Length past the end of a cut file", cutLastStream(), 5, "hello"},
        {"offset of a comment above the object", commentAboveObject(), 3, "three"},
        {"xref stream: its own entry past the ranges", ownEntryPastTheRanges(), 10, "first"},
        {"xref stream: a whole entry past the ranges", pastTheRanges(Entry({1, 9, 0}, {1, 2, 1})), 11, "eleven"},
        {"xref stream: part of an entry past the ranges", pastTheRanges(std::string("\x01\x00", 2)), 11, "eleven"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MemoryDoc> opened;
        try {
            opened = std::make_unique<MemoryDoc>(c.bytes);
            CosObjOwner object = opened->doc->GetObject(c.number);
            EXPECT_EQ(CosAs<CosStream>(object) ? StreamData(object) : StringValue(object), c.text);
        } catch (const CosException& e) {
            ADD_FAILURE() << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(CosDocTest, UnusableInputs)
{
    CosMemorySource none;
    try {
        CosDoc doc(none, "\0");
        FAIL() << "opened a null block";
    } catch (const CosDoc::UnableToOpenFile& e) {
        EXPECT_STREQ(e.what(), "Unable to open file [memory stream]");
    }
    try {
        CosDoc doc(u"/nonexistent/d\u00e9j\u00e0.pdf", "\0");
        FAIL() << "opened a missing file";
    } catch (const CosDoc::UnableToOpenFile& e) {
        EXPECT_STREQ(e.what(), "Unable to open file /nonexistent/d\xe9j\xe0.pdf");
    }
}

} // namespace
