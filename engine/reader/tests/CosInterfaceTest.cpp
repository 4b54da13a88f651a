// The handle interface: documents opened from built PDFs, page trees and name trees (cycles
// included), the flat getters' answers for wrong types, child caching and object identity.
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/ReaderFailure.h"
#include "engine/reader/CosStream.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using testsupport::PdfBuilder;
using Form = PdfBuilder::XrefForm;

// A document over a memory block; the block is kept with the handle so that it outlives it.
struct OpenDoc {
    // The data is copied, so a temporary such as `builder.Build()` may be passed: the document
    // reads from this copy, not from the argument.
    explicit OpenDoc(const std::string& data) : bytes(std::make_shared<std::string>(data))
    {
        // This runs in the body, after `bytes` has been set, because the document is opened over
        // that very block. Opening may throw, and WrongTypedRequiredObjectsAreInvalidFiles relies
        // on the exception leaving the constructor.
        ref = testsupport::OpenPdfBytes(*bytes);
    }
    // Declared before `ref` because members are destroyed in reverse order: the handle goes first
    // and the bytes it reads from last. It is shared so that a test can keep the block after this
    // struct is gone, as DocumentLifetime does.
    std::shared_ptr<std::string> bytes;
    CosDocRef ref;
};

// Catalog 1 whose page tree 2 is given; pages carry /N (their name) so the order shows.
PdfBuilder Tree(const std::string& rootKids)
{
    // The root node is written without a Count, so the page count the tests see has to come from
    // walking Kids. The builder is returned by value, and callers chain the objects that
    // `rootKids` refers to.
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .Object(2, "<< /Type /Pages /Kids [" + rootKids + "] >>");
    return builder;
}

// Parent is 2 0 R even for pages that a test hangs under another node, so the expected results
// hold only while pages are found from Kids downwards.
std::string Page(const std::string& name) { return "<< /Type /Page /N /" + name + " /Parent 2 0 R >>"; }

// Goes through the same calls a client would use: count, page by index, then its N entry. The
// result therefore checks the order of the pages as well as their number.
std::vector<std::string> PageNames(CosDocRef doc)
{
    std::vector<std::string> names;
    for (int i = 0; i < CosDocGetPageCount(doc); ++i) {
        CosObjRef page, name;
        CosDocGetPage(page, doc, i);
        CosDictGet(name, page, "N");
        std::string text;
        CosGetName(text, name);
        names.push_back(text);
    }
    return names;
}

// The process id in the name keeps test runs going on at the same time apart. The same `name`
// gives the same path within one run, and the caller removes the file.
std::string TempPdf(const std::string& name, const std::string& bytes)
{
    auto path = std::filesystem::temp_directory_path() / ("tide-interface-" + std::to_string(::getpid()) + "-" + name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// Widens char by char without decoding, so it is right for ASCII paths only.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(CosInterfaceTest, PageTrees)
{
    struct Case {
        const char* name;
        // A function rather than a finished builder, so that a case can chain calls or fill a
        // local builder in place, and each document is built only when its turn comes.
        std::function<PdfBuilder()> build;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"flat", [] { return Tree("3 0 R 4 0 R").Object(3, Page("a")).Object(4, Page("b")); }, {"a", "b"}},
        {"intermediate node keeps its place among its siblings",
         [] {
             // Node 20 stands between pages 3 and 4, so a depth-first walk gives a, b, c, d.
             // Taking a level at a time would give a, d, b, c.
             return Tree("3 0 R 20 0 R 4 0 R")
                 .Object(3, Page("a"))
                 .Object(20, "<< /Type /Pages /Kids [21 0 R 22 0 R] >>")
                 .Object(21, Page("b"))
                 .Object(22, Page("c"))
                 .Object(4, Page("d"));
         },
         {"a", "b", "c", "d"}},
        {"other kinds contribute nothing; an untyped kid is a page, or a node when it has Kids",
         [] {
             return Tree("3 0 R 5 0 R 6 0 R 4 0 R")
                 .Object(3, Page("a"))
                 .Object(5, "<< /Type /Template /N /t >>")
                 .Object(6, "<< /N /untyped >>")
                 .Object(4, Page("b"));
         },
         {"a", "untyped", "b"}},
        {"untyped node",
         [] { return Tree("3 0 R 5 0 R").Object(3, "<< /Kids [4 0 R 3 0 R] >>").Object(4, Page("c")).Object(5, Page("d")); },
         {"c", "d"}},
        {"direct kids", [] { return Tree("<< /Type /Page /N /a >> 3 0 R").Object(3, Page("b")); }, {"a", "b"}},
        {"cycle back to the root and to itself",
         [] {
             // Page 3 gives a; node 20 gives b through 21 and then names itself and the root, both
             // already entered, so they add nothing. The root must count as entered too, or its
             // kids would be listed a second time.
             return Tree("3 0 R 20 0 R")
                 .Object(3, Page("a"))
                 .Object(20, "<< /Type /Pages /Kids [21 0 R 20 0 R 2 0 R] >>")
                 .Object(21, Page("b"));
         },
         {"a", "b"}},
        {"cycle between two nodes",
         [] {
             // The walk goes 20, page 3 (a), 21, page 4 (b), then meets 20 again and skips it.
             return Tree("20 0 R")
                 .Object(20, "<< /Type /Pages /Kids [3 0 R 21 0 R] >>")
                 .Object(21, "<< /Type /Pages /Kids [4 0 R 20 0 R] >>")
                 .Object(3, Page("a"))
                 .Object(4, Page("b"));
         },
         {"a", "b"}},
        // Every object of an object stream has offset -1: the walk tells the nodes apart by
        // their place in the stream.
        {"nodes inside an object stream",
         [] {
             // Node 21 is reached first under 20 and again as the root's second kid, yet b is
             // expected once. So a node stays marked for the whole walk, not just while it is an
             // ancestor; otherwise the result would be a, b, b, a. If nodes 2 and 20 were taken
             // for the same one, the list would be empty.
             return Tree("20 0 R 21 0 R")
                 .Object(20, "<< /Type /Pages /Kids [3 0 R 21 0 R] >>")
                 .Object(21, "<< /Type /Pages /Kids [4 0 R 20 0 R] >>")
                 .Object(3, Page("a"))
                 .Object(4, Page("b"))
                 .Xref(Form::Stream)
                 .ObjectStream(30, {2, 20, 21, 3, 4});
         },
         {"a", "b"}},
        {"catalog without a page tree",
         [] {
             // Object 9 is not defined. The document still has to open and report no pages, unlike
             // one whose catalog is of the wrong type.
             PdfBuilder b;
             b.Object(1, "<< /Type /Catalog /Pages 9 0 R >>");
             return b;
         },
         {}},
        {"root node without Kids", [] { return Tree("").Object(3, Page("a")); }, {}},
        {"Kids that is no array",
         [] {
             // Kids leads to a page dictionary instead of an array. The page must not be picked up
             // as if it were the only kid, and opening must not fail.
             PdfBuilder b;
             b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>").Object(2, "<< /Type /Pages /Kids 3 0 R >>")
                 .Object(3, Page("a"));
             return b;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDoc doc(c.build().Build());
        EXPECT_EQ(PageNames(doc.ref), c.pages);
    }
}

TEST(CosInterfaceTest, DeepPageTreeEnds)
{
    // 400 nested nodes: the walk stops at its depth limit instead of exhausting the stack.
    PdfBuilder builder = Tree("100 0 R");
    // Objects 100 to 499 each have the next number as their only kid, so the last one, 499, points
    // at the page, object 500.
    for (int i = 0; i < 400; ++i)
        builder.Object(100 + i, "<< /Type /Pages /Kids [" + std::to_string(101 + i) + " 0 R] >>");
    builder.Object(500, Page("deep"));
    OpenDoc doc(builder.Build());
    // The page lies below the depth limit, so it is left out and the count is 0 without an
    // exception. With a chain shorter than the limit the page would be found and this would be 1.
    EXPECT_EQ(CosDocGetPageCount(doc.ref), 0);
}

TEST(CosInterfaceTest, WrongTypedRequiredObjectsAreInvalidFiles)
{
    // A kid that is no dictionary, a kid whose Type is no name, and a catalog that is no
    // dictionary: the file is damaged, not the program.
    PdfBuilder notADict;
    notADict.Object(1, "[/Catalog]");
    // In the first document the number 7 itself is the kid; in the second the Type is the string
    // (Page) instead of the name /Page.
    for (const std::string& bytes : {Tree("7").Build(), Tree("<< /Type (Page) >>").Build(), notADict.Build()}) {
        try {
            // The failure has to come from opening: nothing is asked of the document afterwards,
            // and the next line reports a document that got this far.
            OpenDoc doc{bytes};
            // Records the failure without leaving the test, so the remaining documents are still
            // tried.
            ADD_FAILURE() << "opened";
        } catch (...) {
            // `catch (...)` names no exception, so this call has only the one being handled to
            // work from and must stay inside the handler.
            const ReaderFailure failure = CurrentReaderFailure();
            EXPECT_EQ(failure.kind, ReaderFailureKind::kFileStructure);
            EXPECT_EQ(failure.message, "Invalid PDF File");
        }
    }
}

TEST(CosInterfaceTest, NamedDestinations)
{
    struct Case {
        const char* name;
        std::string catalogExtra;
        // Extra objects by number. They must keep clear of 1, 2 and 3, which the loop below
        // defines for every case.
        std::vector<std::pair<int, std::string>> objects;
        std::vector<std::string> names;
    };
    // Where a node has both Kids and Names, as 12 does, the entries of its kids come first: d from
    // 13, then its own c. In the cycle case 10 leads to 11, whose kids 10 and 11 are both already
    // entered, so a is listed once.
    const Case cases[] = {
        {"no Names", "", {}, {}},
        {"Names without Dests", "/Names << /JavaScript << >> >>", {}, {}},
        {"flat", "/Names << /Dests << /Names [(a) [3 0 R /Fit] (b) 6 0 R] >> >>",
         {{6, "<< /D [3 0 R /XYZ 0 0 0] >>"}}, {"a", "b"}},
        {"kids in tree order, Limits ignored",
         "/Names << /Dests 10 0 R >>",
         {{10, "<< /Kids [11 0 R 12 0 R] >>"},
          {11, "<< /Limits [(a) (b)] /Names [(a) [3 0 R /Fit] (b) [3 0 R /Fit]] >>"},
          {12, "<< /Kids [13 0 R] /Names [(c) [3 0 R /Fit]] >>"},
          {13, "<< /Names [(d) [3 0 R /Fit]] >>"}},
         {"a", "b", "d", "c"}},
        {"cycle in Kids",
         "/Names << /Dests 10 0 R >>",
         {{10, "<< /Kids [11 0 R 10 0 R] >>"}, {11, "<< /Kids [10 0 R 11 0 R] /Names [(a) [3 0 R /Fit]] >>"}},
         {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R " + c.catalogExtra + " >>")
            .Object(2, "<< /Type /Pages /Kids [3 0 R] >>")
            .Object(3, Page("p"));
        for (const auto& [number, body] : c.objects)
            builder.Object(number, body);
        OpenDoc doc(builder.Build());
        // An assertion, not an expectation, because the loop below uses the expected size as its
        // range of indexes.
        ASSERT_EQ(CosDocGetNamedDestCount(doc.ref), static_cast<int>(c.names.size()));
        for (int i = 0; i < static_cast<int>(c.names.size()); ++i) {
            CosObjRef name, value, target;
            CosDocGetNamedDestName(name, doc.ref, i);
            int length = 0;
            // CosGetString hands over an array that the caller must free, hence the
            // `unique_ptr<char[]>`. The length comes separately.
            std::unique_ptr<char[]> text(CosGetString(name, &length));
            EXPECT_EQ(std::string(text.get(), length), c.names[i]);
            // A destination may be the array itself, like a in the flat case, or a dictionary
            // holding it under D, like b through object 6. After the unwrapping below, `value` is
            // the array in both cases. That step passes one handle as both source and result, so
            // CosDictGet has to allow it.
            CosDocGetNamedDestValue(value, doc.ref, i);
            // References inside the destination are resolved: its page is a dictionary.
            if (CosGetType(value) == kCosTypeDict)
                CosDictGet(value, value, "D");
            CosArrayGet(target, value, 0);
            EXPECT_EQ(CosGetType(target), kCosTypeDict);
            // The number is that of the reference 3 0 R, so the resolved page still knows which
            // object it came from.
            EXPECT_EQ(CosGetObjNum(target), 3);
        }
    }
}

// One dictionary with a value of every kind, read through the flat getters.
TEST(CosInterfaceTest, Getters)
{
    PdfBuilder builder;
    // The strings cover three spellings: an escaped parenthesis, hex with an odd number of digits,
    // and an empty string. In <414> the missing last digit counts as 0, giving bytes 41 and 40,
    // which are "A@".
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R /Test 5 0 R >>")
        .Object(2, "<< /Type /Pages /Kids [3 0 R] >>")
        .Object(3, Page("p"))
        .Object(5, "<< /I 5 /R 2.7 /M -2.7 /T true /F false /Nm /Foo#20Bar /S (a\\)b) /H <414> /E () "
                   "/A [1 2 3] /D << /X 1 >> /Ref 6 0 R /Null null /Big 2147483648 /Huge 3000000000.5 >>")
        .Object(6, "(target)");
    OpenDoc doc(builder.Build());
    CosObjRef root, dict;
    CosDocGetRoot(root, doc.ref);
    CosDictGet(dict, root, "Test");
    ASSERT_EQ(CosGetType(dict), kCosTypeDict);

    struct Case {
        const char* key;
        int type;
        int asInt;
        double asNumber;
        bool asBool;
        std::string name;
        std::string string;  // "-" when CosGetString gives null
    };
    // Reals are cut towards zero as integers: 2.7 gives 2 and -2.7 gives -2. An integer too large
    // for 32 bits wraps, so 2147483648 reads as -2147483648, and CosGetNumber returns the wrapped
    // value too. A real too large is clamped instead: 3000000000.5 gives 2147483647 as an integer
    // but keeps its full value as a number.
    const Case cases[] = {
        {"I", kCosTypeInteger, 5, 5.0, false, "", "-"},
        {"R", kCosTypeReal, 2, 2.7, false, "", "-"},
        {"M", kCosTypeReal, -2, -2.7, false, "", "-"},
        {"T", kCosTypeBoolean, 0, 0, true, "", "-"},
        {"F", kCosTypeBoolean, 0, 0, false, "", "-"},
        {"Nm", kCosTypeName, 0, 0, false, "Foo Bar", "-"},
        {"S", kCosTypeString, 0, 0, false, "", "a)b"},
        {"H", kCosTypeString, 0, 0, false, "", "A@"},
        {"E", kCosTypeString, 0, 0, false, "", ""},
        {"A", kCosTypeArray, 0, 0, false, "", "-"},
        {"D", kCosTypeDict, 0, 0, false, "", "-"},
        {"Ref", kCosTypeString, 0, 0, false, "", "target"},
        {"Null", kCosTypeNone, 0, 0, false, "", "-"},
        {"Big", kCosTypeInteger, -2147483647 - 1, -2147483648.0, false, "", "-"},
        {"Huge", kCosTypeReal, 2147483647, 3000000000.5, false, "", "-"},
        {"Missing", kCosTypeNone, 0, 0, false, "", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CosObjRef value;
        CosDictGet(value, dict, c.key);
        EXPECT_EQ(CosGetType(value), c.type);
        EXPECT_EQ(CosGetInt(value), c.asInt);
        EXPECT_DOUBLE_EQ(CosGetNumber(value), c.asNumber);
        EXPECT_EQ(CosGetBool(value), c.asBool);
        // Starts with text that no case expects, so the check below shows that CosGetName clears
        // the result when the value is not a name.
        std::string name = "unchanged";
        CosGetName(name, value);
        EXPECT_EQ(name, c.name);
        // Starts at -1, so a length of 0 below proves that CosGetString wrote it even when it
        // returned null.
        int length = -1;
        std::unique_ptr<char[]> bytes(CosGetString(value, &length));
        // Null and an empty string are different answers: E gives a real array of length 0, while
        // a value that is not a string gives no array at all.
        if (c.string == "-") {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(length, 0);
        } else {
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(std::string(bytes.get(), length), c.string);
            // A terminator follows the bytes and is not counted in `length`.
            EXPECT_EQ(bytes[length], '\0');
        }
        // This is what tells Null from Missing: both read as kCosTypeNone, but only the key Null
        // is present.
        EXPECT_EQ(CosDictHasKey(dict, c.key), std::string(c.key) != "Missing");
    }
}

TEST(CosInterfaceTest, EmptyHandlesForWrongTypesAndIndexes)
{
    PdfBuilder builder;
    builder.MinimalDocument({"BT ET"});
    OpenDoc doc(builder.Build());
    CosObjRef page, box, contents, out;
    CosDocGetPage(page, doc.ref, 0);
    CosDictGet(box, page, "MediaBox");
    CosDictGet(contents, page, "Contents");
    // The cases below depend on these two facts: index 4 is the first one past the end, and
    // `contents` is a stream rather than a dictionary.
    ASSERT_EQ(CosArrayGetCount(box), 4);
    ASSERT_EQ(CosGetType(contents), kCosTypeStream);

    struct Case {
        const char* name;
        std::function<void(CosObjRef&)> get;
    };
    const Case cases[] = {
        {"missing key", [&](CosObjRef& o) { CosDictGet(o, page, "Nope"); }},
        {"index -1", [&](CosObjRef& o) { CosArrayGet(o, box, -1); }},
        {"index = count", [&](CosObjRef& o) { CosArrayGet(o, box, 4); }},
        {"array as dictionary", [&](CosObjRef& o) { CosDictGet(o, box, "Type"); }},
        {"dictionary as array", [&](CosObjRef& o) { CosArrayGet(o, page, 0); }},
        {"stream dictionary of a dictionary", [&](CosObjRef& o) { CosStreamGetDict(o, page); }},
        {"stream as dictionary", [&](CosObjRef& o) { CosDictGet(o, contents, "Length"); }},
        {"lookup in an empty handle", [&](CosObjRef& o) { CosDictGet(o, CosObjRef(), "Type"); }},
        {"page out of range", [&](CosObjRef& o) { CosDocGetPage(o, doc.ref, 1); }},
        {"no Info", [&](CosObjRef& o) { CosDocGetInfo(o, doc.ref); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handle starts out holding a live page, so a getter that merely returned early on bad
        // input would leave the page in place and fail the checks.
        out = page;
        c.get(out);
        EXPECT_EQ(CosGetType(out), kCosTypeNone);
        EXPECT_EQ(out.Object(), nullptr);
    }
    // Questions with a plain result answer 0 or false for the wrong type instead of throwing.
    EXPECT_EQ(CosArrayGetCount(page), 0);
    EXPECT_FALSE(CosDictHasKey(box, "Type"));

    // The stream's own dictionary is reached through CosStreamGetDict.
    CosObjRef streamDict, length;
    CosStreamGetDict(streamDict, contents);
    CosDictGet(length, streamDict, "Length");
    EXPECT_EQ(CosGetInt(length), 5);
    int size = 0;
    // Unlike the array from CosGetString, this pointer is not freed by the caller.
    const char* data = CosGetStreamData(contents, &size);
    EXPECT_EQ(std::string(data, size), "BT ET");
    EXPECT_EQ(CosGetStreamData(page, &size), nullptr);
    // `size` still held 5 from the call before, so 0 shows that it is reset when there is no
    // stream.
    EXPECT_EQ(size, 0);
}

TEST(CosInterfaceTest, ChildrenAreBuiltOncePerHandle)
{
    PdfBuilder builder;
    builder.MinimalDocument({"BT ET"});
    OpenDoc doc(builder.Build());
    CosObjRef page, again, a, b, c;
    CosDocGetPage(page, doc.ref, 0);
    CosDictGet(a, page, "MediaBox");
    CosDictGet(b, page, "MediaBox");
    // Both lookups go through one page handle, so the second must return the entry built by the
    // first.
    EXPECT_EQ(a.Container(), b.Container());
    // A second handle to the same page builds its own entries.
    CosDocGetPage(again, doc.ref, 0);
    EXPECT_NE(again.Container(), page.Container());
    CosDictGet(c, again, "MediaBox");
    EXPECT_NE(c.Container(), a.Container());
    // The containers differ, yet the object in the file is the same. Equality therefore cannot be
    // decided by comparing container pointers.
    EXPECT_TRUE(CosObjEqual(a, c));
}

TEST(CosInterfaceTest, Enumerate)
{
    PdfBuilder builder = Tree("3 0 R");
    builder.Object(3, "<< /Type /Page /A [1 2 3] /Contents 4 0 R >>").Object(4, "<< /Length 1 >>\nstream\nx\nendstream");
    OpenDoc doc(builder.Build());
    CosObjRef page, array, name, stream;
    CosDocGetPage(page, doc.ref, 0);
    CosDictGet(array, page, "A");
    CosDictGet(name, page, "Type");
    CosDictGet(stream, page, "Contents");

    struct Calls {
        int count = 0;
        int stopAfter = 100;
        std::vector<int> firstTypes;
        std::vector<int> secondTypes;
    };
    // Captures nothing, so its state has to arrive through `user`. Returning true asks for the
    // next item and false ends the enumeration.
    auto record = [](CosObjRef first, CosObjRef second, void* user, void* tag) {
        auto* calls = static_cast<Calls*>(user);
        // The address of `stopAfter` serves as a recognisable value, to show that the last
        // argument reaches the callback unchanged.
        EXPECT_EQ(tag, &calls->stopAfter);
        calls->firstTypes.push_back(CosGetType(first));
        calls->secondTypes.push_back(CosGetType(second));
        // With `stopAfter` 2 the first call compares 1 < 2 and goes on, the second 2 < 2 and
        // stops, so the stopping item has itself been delivered.
        return ++calls->count < calls->stopAfter;
    };
    struct Case {
        const char* name;
        CosObjRef object;
        int stopAfter;
        bool result;
        std::vector<int> firstTypes;
        std::vector<int> secondTypes;
    };
    // The figures are type codes: 0 none, 1 integer, 4 name, 6 dictionary, 7 array, 8 stream. An
    // array passes each element with an empty second handle, a dictionary each key with its value
    // in file order, and a stream makes one call with its dictionary. The result is false only
    // when the callback stopped it; objects with nothing to enumerate make no calls and give true.
    const Case cases[] = {
        {"array", array, 100, true, {1, 1, 1}, {0, 0, 0}},
        {"array stopped", array, 2, false, {1, 1}, {0, 0}},
        {"dictionary", page, 100, true, {4, 4, 4}, {4, 7, 8}},
        {"stream", stream, 100, true, {6}, {0}},
        {"stream stopped", stream, 1, false, {6}, {0}},
        {"name", name, 100, true, {}, {}},
        {"empty handle", CosObjRef(), 100, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls calls;
        calls.stopAfter = c.stopAfter;
        EXPECT_EQ(CosEnumerate(c.object, record, &calls, &calls.stopAfter), c.result);
        EXPECT_EQ(calls.firstTypes, c.firstTypes);
        EXPECT_EQ(calls.secondTypes, c.secondTypes);
    }
}

TEST(CosInterfaceTest, ObjectIdentity)
{
    // Both pages use this one text, so a comparison by content would wrongly call them equal.
    const std::string samePage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
    struct Case {
        const char* name;
        bool objectStream;
    };
    for (const Case& c : {Case{"top level", false}, Case{"object stream", true}}) {
        SCOPED_TRACE(c.name);
        // Two pages with identical text.
        PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R /X 5 0 R >>")
            .Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>")
            .Object(3, samePage)
            .Object(4, samePage)
            .Object(5, "<< /P 3 0 R /Q 3 0 R /R 4 0 R >>");
        // All five objects then share one stream, so identity has to rest on more than the
        // position of the container in the file.
        if (c.objectStream)
            builder.Xref(Form::Stream).ObjectStream(20, {1, 2, 3, 4, 5});
        OpenDoc doc(builder.Build());
        ASSERT_EQ(CosDocGetPageCount(doc.ref), 2);
        CosObjRef first, firstAgain, second, root, x, p, q, r;
        CosDocGetPage(first, doc.ref, 0);
        CosDocGetPage(firstAgain, doc.ref, 0);
        CosDocGetPage(second, doc.ref, 1);
        CosDocGetRoot(root, doc.ref);
        CosDictGet(x, root, "X");
        CosDictGet(p, x, "P");
        CosDictGet(q, x, "Q");
        CosDictGet(r, x, "R");

        EXPECT_TRUE(CosObjEqual(first, firstAgain));
        EXPECT_FALSE(CosObjEqual(first, second));
        // The same reference resolved twice is one object; the identical other page is not.
        EXPECT_TRUE(CosObjEqual(p, q));
        // One handle came through a reference in dictionary 5 and the other through the page tree;
        // the route must not matter.
        EXPECT_TRUE(CosObjEqual(p, first));
        EXPECT_FALSE(CosObjEqual(p, r));
        EXPECT_TRUE(CosObjEqual(r, second));
        EXPECT_TRUE(CosObjEqual(CosObjRef(), CosObjRef()));
        EXPECT_FALSE(CosObjEqual(first, CosObjRef()));
        EXPECT_EQ(CosGetObjNum(first), 3);
        EXPECT_EQ(CosGetObjNum(second), 4);
        EXPECT_EQ(CosGetObjNum(r), 4);
        // Places key what is built from an object: equal for one object, apart for two.
        CosObjPlace placeP, placeQ, placeR, none;
        // These are assertions because the places compared below mean something only if they were
        // filled in. An empty handle has no place, so the call returns false for it.
        ASSERT_TRUE(CosGetObjPlace(p, placeP));
        ASSERT_TRUE(CosGetObjPlace(q, placeQ));
        ASSERT_TRUE(CosGetObjPlace(r, placeR));
        EXPECT_TRUE(placeP == placeQ);
        EXPECT_FALSE(placeP == placeR);
        EXPECT_FALSE(CosGetObjPlace(CosObjRef(), none));
    }
}

TEST(CosInterfaceTest, EntriesReadTheirObjectsWhenAskedFor)
{
    // A damaged object spoils the entries that name it, not its neighbours in the dictionary
    // or array, and a key list reads none of them.
    PdfBuilder builder;
    // Object 7 has a string that is not closed, which swallows the closing >> and makes reading
    // the object fail. Opening must still succeed, as nothing on the way to the catalog and the
    // page tree needs it.
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R /X 5 0 R /Y [6 0 R 7 0 R] >>")
        .Object(2, "<< /Type /Pages /Kids [] /Count 0 >>")
        .Object(5, "<< /Good 6 0 R /Bad 7 0 R >>")
        .Object(6, "<< /V 1 >>")
        .Object(7, "<< /V (unterminated >>");
    OpenDoc doc(builder.Build());
    CosObjRef root, x, y, good, element, bad;
    CosDocGetRoot(root, doc.ref);
    CosDictGet(x, root, "X");
    CosDictGet(y, root, "Y");
    EXPECT_EQ(CosDictGetKeys(x), (std::vector<std::string>{"Good", "Bad"}));
    CosDictGet(good, x, "Good");
    EXPECT_EQ(CosGetType(good), kCosTypeDict);
    CosArrayGet(element, y, 0);
    EXPECT_TRUE(CosObjEqual(element, good));
    // The count includes the damaged element, since counting does not read it.
    EXPECT_EQ(CosArrayGetCount(y), 2);
    // A failed read must not be remembered as an empty entry, or the second lookup would quietly
    // return nothing.
    EXPECT_ANY_THROW(CosDictGet(bad, x, "Bad"));
    // Asked again, it fails again; the good entry stays.
    EXPECT_ANY_THROW(CosDictGet(bad, x, "Bad"));
    EXPECT_ANY_THROW(CosArrayGet(bad, y, 1));
    CosDictGet(good, x, "Good");
    EXPECT_EQ(CosGetType(good), kCosTypeDict);
}

TEST(CosInterfaceTest, DocumentLifetime)
{
    PdfBuilder builder;
    builder.MinimalDocument({"BT ET"});
    std::shared_ptr<std::string> bytes;  // the block outlives the document
    // Declared after `bytes`, so it is destroyed before it. This handle ends up as the last owner
    // of the document, which still reads from that block.
    CosObjRef page;
    {
        OpenDoc doc(builder.Build());
        // Without this copy the block would go with `doc` at the end of the scope, while `page`
        // still holds the document over it.
        bytes = doc.bytes;
        EXPECT_EQ(CosDocGetPermissions(doc.ref), -4);
        CosDocGetPage(page, doc.ref, 0);
        CosDocRef owner;
        // `owner` is local to this block as well, so after it no document handle is left, only
        // `page`.
        CosObjGetDoc(owner, page);
        EXPECT_EQ(owner.Context(), doc.ref.Context());
    }
    // The page handle alone keeps the document alive.
    CosObjRef contents;
    CosDictGet(contents, page, "Contents");
    int size = 0;
    const char* data = CosGetStreamData(contents, &size);
    EXPECT_EQ(std::string(data, size), "BT ET");

    // A handle that was not opened behaves as a document without pages, destinations or catalog,
    // so callers need not test for it first.
    CosDocRef empty;
    EXPECT_EQ(CosDocGetPageCount(empty), 0);
    EXPECT_EQ(CosDocGetNamedDestCount(empty), 0);
    CosObjRef nothing;
    CosDocGetRoot(nothing, empty);
    EXPECT_EQ(CosGetType(nothing), kCosTypeNone);
}

TEST(CosInterfaceTest, StreamDecodingFailuresRepeat)
{
    PdfBuilder builder = Tree("3 0 R");
    builder.Object(3, "<< /Type /Page /Contents 4 0 R >>").Stream(4, "/Filter /JBIG2Decode", "41>");
    OpenDoc doc(builder.Build());
    CosObjRef page, contents;
    CosDocGetPage(page, doc.ref, 0);
    CosDictGet(contents, page, "Contents");
    int size = -1;
    try {
        CosGetStreamData(contents, &size);
        // Leaves the test at once, so the repeat below is tried only after a first call that
        // threw.
        FAIL() << "decoded an unknown filter";
    } catch (const CosStream::UnknownFilter& e) {
        EXPECT_STREQ(e.what(), "Unknown filter JBIG2Decode");
    }
    // The first failure must not leave the stream marked as decoded, or this call would return
    // empty or partial data instead of throwing.
    EXPECT_THROW(CosGetStreamData(contents, &size), std::runtime_error);
}

TEST(CosInterfaceTest, OpenDocumentFromFile)
{
    PdfBuilder good;
    good.MinimalDocument({"BT ET", "q Q"});
    PdfBuilder cycle;
    // Objects 5 and 6 are only references to each other, and the trailer's root is set to 5, so
    // resolving the catalog must end in an error and not in an endless loop.
    cycle.MinimalDocument({"BT ET"}).Object(5, "6 0 R").Object(6, "5 0 R").Root(5);
    PdfBuilder cut;
    cut.MinimalDocument({"BT ET"});
    // Keeps ten bytes of the cross-reference table and drops the rest of the file. The offset is
    // asked for only once the document is in the builder.
    cut.SetDamage({.cutAt = cut.XrefOffset() + 10});
    PdfBuilder shifted;
    shifted.MinimalDocument({"BT ET"}).SetDamage({.xrefOffsetShift = 7});

    const std::string goodPath = TempPdf("good.pdf", good.Build());
    CosDocRef doc;
    CosOpenDocument(doc, Wide(goodPath).c_str(), "\0");
    EXPECT_EQ(CosDocGetPageCount(doc), 2);
    std::filesystem::remove(goodPath);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // All of these must be refused. In particular, a cut or shifted file is not repaired by
    // searching it for objects, so adding such a recovery would change what this test expects.
    const Case cases[] = {
        {"reference cycle as catalog", cycle.Build()},
        {"cut off", cut.Build()},
        {"shifted offsets", shifted.Build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to the same path; the file is removed at the end of the turn, and
        // opening it for writing truncates any leftover.
        const std::string path = TempPdf("bad.pdf", c.bytes);
        CosDocRef out;
        EXPECT_THROW(CosOpenDocument(out, Wide(path).c_str(), "\0"), CosDoc::InvalidPDFFile);
        // The handle keeps its context, but no half-opened document is left in it after the
        // exception.
        EXPECT_EQ(out.Context()->doc, nullptr);
        std::filesystem::remove(path);
    }
    CosDocRef missing;
    // A file that cannot be opened is reported with a different exception from one that opens but
    // is damaged, so callers can tell the two apart.
    EXPECT_THROW(CosOpenDocument(missing, u"/nonexistent/file.pdf", "\0"), CosDoc::UnableToOpenFile);
}

} // namespace
