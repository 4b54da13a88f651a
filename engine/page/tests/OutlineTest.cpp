// The document outline: destinations and their positions, named destinations from both
// places, titles in every encoding, chains that loop, and the failures that end the call.
#include "engine/page/outline/BookmarkDest.h"
#include "engine/page/outline/ExtractBookmarks.h"
#include "engine/page/outline/OutlineTitle.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Catalog 1 (with `catalogEntries`), page tree 2 and three pages 3, 4 and 5; the outline and
// destination objects go from 10 on.
class OutlineDoc {
public:
    // Builds the file in memory from the fixed page tree plus the given object bodies. Page
    // objects 3, 4 and 5 are what the extracted outline calls pages 0, 1 and 2, so a destination
    // of [5 0 R ...] is expected as page 2. Numbers 1 to 5 are taken; the cases start at 10.
    OutlineDoc(const std::string& catalogEntries, const std::map<int, std::string>& objects)
    {
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
        builder.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
        for (int page = 3; page <= 5; ++page)
            builder.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        for (const auto& [number, body] : objects)
            builder.Object(number, body);
        // The bytes must be in the member before the document is opened, since the reader keeps
        // pointing into them.
        bytes_ = builder.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
    }

    CosDocRef Doc() const { return doc_; }

    CosObjRef Object(int number) const
    {
        // The raw object is released into a container that also receives the document reference,
        // so the tests can pass it to the parsers like any other handle.
        return CosObjRef(new CosObjectContainer(doc_.Context()->doc->GetObject(number).release(), doc_));
    }

private:
    // Declared before doc_ so that it is destroyed after it; swapping the two would leave the open
    // document with freed bytes.
    std::string bytes_; // the reader borrows them
    CosDocRef doc_;
};

std::string Number(double value)
{
    // std::to_chars writes the shortest text that reads back as the same double, so 72.0 becomes
    // "72" and 33.5 stays "33.5". That is at most 24 characters, and no terminator is written,
    // hence the end pointer below.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Utf8(const CEDOCString& text) { return platform::Utf16ToUtf8(platform::Utf16View(text.GetBuffer())); }

// One line per item in reading order: "id level page left top title".
void Flatten(const CEDOCBookmark& parent, std::vector<std::string>& lines)
{
    // The parent itself gets no line, so the root never appears in the result. GetNextValue also
    // moves the position on and must be called exactly once per round.
    CEDOCObList::ListPosition position = parent.children.GetHeadPosition();
    while (position) {
        const auto* item = static_cast<const CEDOCBookmark*>(parent.children.GetNextValue(position));
        lines.push_back(std::to_string(item->id) + " " + std::to_string(item->level) + " " +
                        std::to_string(item->page) + " " + Number(item->left) + " " + Number(item->top) + " " +
                        Utf8(item->title));
        // Recursing straight after the item's own line puts children before the next sibling, the
        // order in which ids are expected to run.
        Flatten(*item, lines);
    }
}

// The flattened outline, "<null>" alone for no outline, or "<thrown>" for CBkmkException.
std::vector<std::string> Outline(const OutlineDoc& doc)
{
    // Declared outside the try so the tree outlives it. ExtractBookmarks returns a raw pointer
    // that the caller must delete, or null when there is no outline.
    std::unique_ptr<CEDOCBookmark> root;
    try {
        root.reset(ExtractBookmarks(doc.Doc()));
    } catch (const CBkmkException& e) {
        EXPECT_STREQ(e.What(), "Error extracting bookmarks");
        return {"<thrown>"};
    }
    if (!root)
        return {"<null>"};
    // The root stands for no item of the file: it has id -1 and no page or title. It is checked
    // here for every tree because Flatten leaves it out.
    EXPECT_EQ(root->id, -1);
    EXPECT_EQ(root->level, 0);
    EXPECT_EQ(root->page, -1);
    EXPECT_EQ(root->left, 0.0);
    EXPECT_EQ(root->top, 0.0);
    EXPECT_TRUE(root->title.IsEmpty());
    std::vector<std::string> lines;
    Flatten(*root, lines);
    return lines;
}

// Makes object 10 the outline dictionary. Catalogs without this entry have no outline at all.
const char* const kOutlines = "/Outlines 10 0 R";

// Each expected line has the form written by Flatten, where -1 stands for an unknown page or an
// unset coordinate.
struct OutlineCase {
    const char* name;
    std::string catalog;
    std::map<int, std::string> objects;
    std::vector<std::string> expected;
};

// Each fit mode gives only the coordinates it has: /XYZ 72 700 gives both, /FitH 500 the top
// alone, /FitBV 33.5 the left alone, and /FitR 10 20 30 40 takes 10 as left and 40 as top. A null
// or a wrong number of elements gives -1 but keeps the page. The reverse holds too: [0 /XYZ 10 20
// 0] has no page reference, so the page is -1 while 10 and 20 remain. A negative Count, as on
// Child B, still has its children read.
TEST(OutlineTest, TreesAndDestinations)
{
    // An object met before ends the chain that reaches it again, whether through First or Next, so
    // loops finish with each item listed once. Failures depend on the level: an unreadable child
    // drops itself and its later siblings while the parent's own siblings go on, but an unreadable
    // top-level item makes the whole call throw. A Count of 0, or one that is not an integer,
    // means no outline; a Count without First is an error.
    const OutlineCase cases[] = {
        {"ids run depth first, positions by fit mode",
         kOutlines,
         {{10, "<< /Type /Outlines /Count 4 /First 11 0 R >>"},
          {11, "<< /Title (One) /Dest [3 0 R /XYZ 72 700 null] /Count 2 /First 12 0 R /Next 14 0 R >>"},
          {12, "<< /Title (Child A) /Dest [4 0 R /Fit] /Next 13 0 R >>"},
          {13, "<< /Title (Child B) /Dest [5 0 R /FitH 500] /Count -1 /First 15 0 R >>"},
          {14, "<< /Title (Two) /Dest [4 0 R /XYZ null null 0] >>"},
          {15, "<< /Title (Grandchild) /Dest [3 0 R /FitR 10 20 30 40] >>"}},
         {"0 0 0 72 700 One", "1 1 1 -1 -1 Child A", "2 1 2 -1 500 Child B", "3 2 0 10 40 Grandchild",
          "4 0 1 -1 -1 Two"}},
        {"more fit modes and wrong element counts",
         kOutlines,
         {{10, "<< /Count 5 /First 11 0 R >>"},
          {11, "<< /Title (FitV) /Dest [3 0 R /FitBV 33.5] /Next 12 0 R >>"},
          {12, "<< /Title (FitBH) /Dest [3 0 R /FitBH 44] /Next 13 0 R >>"},
          {13, "<< /Title (XYZ short) /Dest [3 0 R /XYZ 1 2] /Next 14 0 R >>"},
          {14, "<< /Title (FitH long) /Dest [3 0 R /FitH 1 2] /Next 16 0 R >>"},
          {16, "<< /Title (Fit name first) /Dest [3 0 R (XYZ) 1 2 3] >>"}},
         {"0 0 0 33.5 -1 FitV", "1 0 0 -1 44 FitBH", "2 0 0 -1 -1 XYZ short", "3 0 0 -1 -1 FitH long",
          "4 0 0 -1 -1 Fit name first"}},
        {"an action's D serves, whatever its type; other actions give nothing",
         kOutlines,
         {{10, "<< /Count 3 /First 11 0 R >>"},
          {11, "<< /Title (GoTo) /A << /S /GoTo /D [5 0 R /XYZ 5 6 0] >> /Next 12 0 R >>"},
          {12, "<< /Title (URI) /A << /S /URI /URI (http://example.com/) >> /Next 13 0 R >>"},
          {13, "<< /Title (Dest first) /Dest [4 0 R /Fit] /A << /D [5 0 R /Fit] >> >>"}},
         {"0 0 2 5 6 GoTo", "1 0 -1 -1 -1 URI", "2 0 1 -1 -1 Dest first"}},
        {"missing pages: a page number, a free object, a non-page",
         kOutlines,
         {{10, "<< /Count 3 /First 11 0 R >>"},
          {11, "<< /Title (Number) /Dest [0 /XYZ 10 20 0] /Next 12 0 R >>"},
          {12, "<< /Title (Free) /Dest [99 0 R /Fit] /Next 13 0 R >>"},
          {13, "<< /Title (Outline item) /Dest [10 0 R /Fit] >>"}},
         {"0 0 -1 10 20 Number", "1 0 -1 -1 -1 Free", "2 0 -1 -1 -1 Outline item"}},
        {"Count 0 on the outline gives no outline even with First", kOutlines,
         {{10, "<< /Count 0 /First 11 0 R >>"}, {11, "<< /Title (Hidden) /Dest [3 0 R /Fit] >>"}},
         {"<null>"}},
        {"no Outlines", "", {}, {"<null>"}},
        {"an outline Count that is no integer counts as 0", kOutlines,
         {{10, "<< /Count 2.0 /First 11 0 R >>"}, {11, "<< /Title (Hidden) >>"}},
         {"<null>"}},
        {"an item without Count keeps its children unread",
         kOutlines,
         {{10, "<< /Count 1 /First 11 0 R >>"},
          {11, "<< /Title (Parent) /First 12 0 R >>"},
          {12, "<< /Title (Child) >>"}},
         {"0 0 -1 -1 -1 Parent"}},
        {"a Next loop ends at the first item seen before",
         kOutlines,
         {{10, "<< /Count 2 /First 11 0 R >>"},
          {11, "<< /Title (A) /Next 12 0 R >>"},
          {12, "<< /Title (B) /Next 11 0 R >>"}},
         {"0 0 -1 -1 -1 A", "1 0 -1 -1 -1 B"}},
        {"an item that is its own descendant or successor",
         kOutlines,
         {{10, "<< /Count 2 /First 11 0 R >>"},
          {11, "<< /Title (A) /Count 1 /First 11 0 R /Next 12 0 R >>"},
          {12, "<< /Title (B) /Count 1 /First 13 0 R >>"},
          {13, "<< /Title (C) /Next 13 0 R /Count 1 /First 12 0 R >>"}},
         {"0 0 -1 -1 -1 A", "1 0 -1 -1 -1 B", "2 1 -1 -1 -1 C"}},
        {"a child that cannot be read ends its own level quietly",
         kOutlines,
         {{10, "<< /Count 1 /First 11 0 R >>"},
          {11, "<< /Title (Parent) /Count 3 /First 12 0 R /Next 15 0 R >>"},
          {12, "<< /Title (Kept) /Next 13 0 R >>"},
          {13, "<< /Title /NotAString /Next 14 0 R >>"},
          {14, "<< /Title (Lost) >>"},
          {15, "<< /Title (Sibling) >>"}},
         {"0 0 -1 -1 -1 Parent", "1 1 -1 -1 -1 Kept", "2 0 -1 -1 -1 Sibling"}},
        {"Next null ends the chain", kOutlines,
         {{10, "<< /Count 1 /First 11 0 R >>"}, {11, "<< /Title (Only) /Next null >>"}},
         {"0 0 -1 -1 -1 Only"}},
        {"a top-level item without a string Title", kOutlines,
         {{10, "<< /Count 1 /First 11 0 R >>"}, {11, "<< /Title /Name >>"}},
         {"<thrown>"}},
        {"a later top-level item that is not a dictionary", kOutlines,
         {{10, "<< /Count 2 /First 11 0 R >>"}, {11, "<< /Title (A) /Next 12 0 R >>"}, {12, "[1 2]"}},
         {"<thrown>"}},
        {"a Count without First", kOutlines, {{10, "<< /Count 1 >>"}}, {"<thrown>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary document lives until the end of the full expression, so it stays open
        // while the outline is extracted and flattened into plain strings.
        EXPECT_EQ(Outline(OutlineDoc(c.catalog, c.objects)), c.expected);
    }
}

// Items 11 to 16 point at the names; 20 is the old-style Dests dictionary, 30 on the name tree.
std::map<int, std::string> NamedItems(std::map<int, std::string> more)
{
    // The six items form one flat chain, and each refers to its destination in a different way, so
    // a single document covers every kind of lookup.
    std::map<int, std::string> objects = {
        {10, "<< /Count 6 /First 11 0 R >>"},
        {11, "<< /Title (By name) /Dest /Chap1 /Next 12 0 R >>"},
        {12, "<< /Title (By string) /Dest (Sec) /Next 13 0 R >>"},
        {13, "<< /Title (Action by string) /A << /S /GoTo /D (Other) >> /Next 14 0 R >>"},
        {14, "<< /Title (Dictionary value) /Dest /Chap2 /Next 15 0 R >>"},
        {15, "<< /Title (Twice) /Dest (Dup) /Next 16 0 R >>"},
        {16, "<< /Title (Unknown) /Dest /Nowhere >>"},
    };
    // Assignment rather than insertion: a body given under a number already in the map replaces
    // the one there.
    for (auto& [number, body] : more)
        objects[number] = body;
    return objects;
}

TEST(OutlineTest, NamedDestinations)
{
    // Gives the catalog both sources of names, the Dests dictionary in object 20 and the name tree
    // rooted at object 30.
    const std::string names = std::string(kOutlines) + " /Dests 20 0 R /Names << /Dests 30 0 R >>";
    // Chap1 leads to object 5, so page 2, and Chap2 through its D entry to page 1, with the 1 2 3
    // of its /XYZ dropped. Sec is in leaf 31 and gives page 1. Other is in leaf 32, whose value is
    // a separate dictionary object, and gives page 2. Dup is in both places with different pages,
    // so the expected page 0 shows which one was taken.
    const std::map<int, std::string> good = {
        {20, "<< /Chap1 [5 0 R /Fit] /Chap2 << /D [4 0 R /XYZ 1 2 3] >> /Dup [3 0 R /Fit] >>"},
        {30, "<< /Kids [31 0 R 32 0 R] >>"},
        {31, "<< /Limits [(Dup) (Sec)] /Names [(Dup) [5 0 R /Fit] (Sec) [4 0 R /Fit]] >>"},
        {32, "<< /Names [(Other) 33 0 R] >>"},
        {33, "<< /D [5 0 R /Fit] >>"},
    };
    // A named destination gives its page only, never its position; the first entry of a name
    // wins, and the catalog's dictionary is read before the name tree.
    const std::vector<std::string> resolved = {
        "0 0 2 -1 -1 By name",         "1 0 1 -1 -1 By string", "2 0 2 -1 -1 Action by string",
        "3 0 1 -1 -1 Dictionary value", "4 0 0 -1 -1 Twice",    "5 0 -1 -1 -1 Unknown"};
    struct Case {
        const char* name;
        std::string catalog;
        std::map<int, std::string> objects;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> thrown = {"<thrown>"};
    // Copies the good objects before changing one, so a row damages just the object it names and
    // the rows stay independent.
    auto with = [&](int number, const std::string& body) {
        std::map<int, std::string> objects = good;
        objects[number] = body;
        return NamedItems(objects);
    };
    // Replacing object 32 takes Other out of the tree, so in the cycle row that item falls back to
    // page -1 while Sec, held in leaf 31, still resolves. The last row has no Outlines entry and
    // still throws: the names are read whether or not there is an outline to use them. One bad
    // node anywhere in the tree fails the whole call, including items that need no name from it.
    const Case cases[] = {
        {"both places", names, NamedItems(good), resolved},
        {"a string key with a zero byte ends at it", names,
         with(32, "<< /Names [(Other\\000tail) 33 0 R] >>"), resolved},
        {"a Kids cycle in the name tree ends", names, with(32, "<< /Kids [30 0 R 32 0 R 31 0 R] >>"),
         {"0 0 2 -1 -1 By name", "1 0 1 -1 -1 By string", "2 0 -1 -1 -1 Action by string",
          "3 0 1 -1 -1 Dictionary value", "4 0 0 -1 -1 Twice", "5 0 -1 -1 -1 Unknown"}},
        {"Dests that is not a dictionary", std::string(kOutlines) + " /Dests [1 2]", NamedItems({}), thrown},
        {"Names that is not a dictionary", std::string(kOutlines) + " /Names 7", NamedItems({}), thrown},
        {"an odd Names array", names, with(32, "<< /Names [(Other) 33 0 R (Odd)] >>"), thrown},
        {"a key that is no string", names, with(32, "<< /Names [/Other 33 0 R] >>"), thrown},
        {"a node with neither Names nor Kids", names, with(32, "<< /Limits [(A) (B)] >>"), thrown},
        {"a kid that is no dictionary", names, with(30, "<< /Kids [31 0 R 7] >>"), thrown},
        {"a damaged name tree fails even without an outline", "/Names << /Dests 30 0 R >>",
         with(32, "<< /Names [1 2] >>"), thrown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Outline(OutlineDoc(c.catalog, c.objects)), c.expected);
    }
}

TEST(OutlineTest, Titles)
{
    // The title is put into the file verbatim, with its own parentheses or angle brackets, so each
    // row chooses between a literal and a hexadecimal string.
    struct Case {
        const char* name;
        std::string title; // as written in the file
        std::u16string expected;
    };
    // The doubled backslashes leave octal escapes for the PDF reader to decode: \\200 becomes byte
    // 0x80, the bullet in PDFDocEncoding. Leading bytes FE FF or FF FE select UTF-16 instead and
    // are not part of the title. Codes without a character, such as \\237 and \\255, turn into
    // spaces just as control codes do, so "(a\\001\\t\\nb\\027c\\177)" keeps its length of seven.
    const Case cases[] = {
        {"UTF-16 big-endian", "<FEFF0041>", u"A"},
        {"UTF-16 little-endian", "<FFFE4100DF00>", u"A\u00DF"},
        {"UTF-16 surrogates stay", "<FEFFD83DDE00>", u"\U0001F600"},
        {"UTF-16 ends at a zero unit", "<FEFF004100000042>", u"A"},
        {"UTF-16 with an odd last byte", "<FEFF004100>", u"A"},
        {"PDFDocEncoding bullet", "(\\200x)", u"\u2022x"},
        {"PDFDocEncoding accents, euro and Latin-1", "(\\030\\237\\240\\255\\351)", u"\u02D8 \u20AC \u00E9"},
        {"control codes become spaces", "(a\\001\\t\\nb\\027c\\177)", u"a   b c "},
        {"a zero byte ends the title", "(ab\\000cd)", u"ab"},
        {"empty", "()", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineDoc doc(kOutlines, {{10, "<< /Count 1 /First 11 0 R >>"}, {11, "<< /Title " + c.title + " >>"}});
        std::unique_ptr<CEDOCBookmark> root(ExtractBookmarks(doc.Doc()));
        ASSERT_TRUE(root);
        // One item is expected even for an empty title; only a Title that is not a string counts
        // as a failure.
        ASSERT_EQ(root->children.GetCount(), 1);
        const auto* item = static_cast<const CEDOCBookmark*>(root->children.GetHead());
        // Built from buffer and length rather than up to the first zero, so a title that kept
        // characters after a zero byte would fail the comparison.
        EXPECT_EQ(std::u16string(item->title.GetBuffer(), static_cast<size_t>(item->title.GetLength())), c.expected);
    }
}

TEST(OutlineTest, ParseDestinationKinds)
{
    // No outline is needed here: the objects are bare values handed straight to the parsers. In
    // the name, #20 is the escape for a space, so /Chapter#201 must read as "Chapter 1".
    OutlineDoc doc("", {{10, "[3 0 R /XYZ 72.5 700 null]"},
                        {11, "/Chapter#201"},
                        {12, "(Sec\\000tion)"},
                        {13, "<< /S /GoTo /D (Named) >>"},
                        {14, "42"},
                        {15, "[]"}});
    struct Case {
        int object;
        int kind;
        // An object number, not a page index: the parser reports 3 for [3 0 R ...], where the
        // extracted outline would say page 0.
        int page;
        std::string name;
        double left;
        double top;
    };
    // A dictionary gives kNone here even though it has a D, because ParseDestination itself does
    // not look inside; the two other parsers checked at the end do. An empty array and a plain
    // number are no destination either, and neither raises an error.
    const Case cases[] = {
        {10, BookmarkDest::kExplicit, 3, "", 72.5, 700},
        {11, BookmarkDest::kName, 0, "Chapter 1", -1, -1},
        {12, BookmarkDest::kString, 0, "Sec", -1, -1},
        {13, BookmarkDest::kNone, 0, "", -1, -1},
        {14, BookmarkDest::kNone, 0, "", -1, -1},
        {15, BookmarkDest::kNone, 0, "", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        const BookmarkDest dest = ParseDestination(doc.Object(c.object));
        EXPECT_EQ(dest.kind, c.kind);
        // The page is compared only for explicit destinations; the 0 in the other rows is a
        // filler.
        if (c.kind == BookmarkDest::kExplicit) {
            EXPECT_EQ(dest.pageObjectNumber, c.page);
        }
        EXPECT_EQ(dest.name, c.name);
        EXPECT_EQ(dest.left, c.left);
        EXPECT_EQ(dest.top, c.top);
    }
    // The action reader takes D; a named-destination value falls back to it.
    EXPECT_EQ(ParseActionDestination(doc.Object(13)).name, "Named");
    // An array is not an action, so the action reader gives nothing for it, while the named-value
    // reader below accepts the array as it is.
    EXPECT_EQ(ParseActionDestination(doc.Object(10)).kind, BookmarkDest::kNone);
    EXPECT_EQ(ParseNamedDestinationValue(doc.Object(13)).kind, BookmarkDest::kString);
    EXPECT_EQ(ParseNamedDestinationValue(doc.Object(10)).kind, BookmarkDest::kExplicit);
}

TEST(OutlineTest, DeepNestingStopsAtTheDepthLimit)
{
    // Each item is the only child of the one before: far deeper than any real outline.
    std::map<int, std::string> objects = {{10, "<< /Count 1 /First 100 0 R >>"}};
    const int depth = 2000;
    // Item i is object 100 + i and its First is object 101 + i, so the chain runs from 100 to
    // 2100, where the last item has no children.
    for (int i = 0; i < depth; ++i)
        objects[100 + i] = "<< /Title (L" + std::to_string(i) + ") /Count 1 /First " + std::to_string(101 + i) + " 0 R >>";
    objects[100 + depth] = "<< /Title (Last) >>";
    const std::vector<std::string> lines = Outline(OutlineDoc(kOutlines, objects));
    // The bounds are loose on purpose of the check: any limit that keeps more than 100 and fewer
    // than 2000 items passes. A thrown or missing outline would give a single line and fail here,
    // so reaching the limit has to cut the tree and keep what was read.
    ASSERT_GT(lines.size(), 100u);
    EXPECT_LT(lines.size(), static_cast<size_t>(depth));
    EXPECT_EQ(lines.front(), "0 0 -1 -1 -1 L0");
}

// text-multipage.pdf, as its own outline lists it: 8 sections with two subsections each
// after a title item, every destination a /Fit to one of its 7 pages.
TEST(OutlineTest, CorpusTextMultipage)
{
    const std::string path = testsupport::CorpusPdf("text-multipage.pdf");
    // Without the corpus file the test is skipped, not failed.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "corpus not present";
    CosDocRef doc;
    const std::u16string wide = platform::Utf8ToUtf16(path);
    CosOpenDocument(doc, wide.c_str(), "\0");
    std::unique_ptr<CEDOCBookmark> root(ExtractBookmarks(doc));
    ASSERT_TRUE(root);
    std::vector<std::string> lines;
    Flatten(*root, lines);
    // One title item and eight groups of three make 25 lines, with ids 0 to 24. Pages count from
    // 0, so the seventh page is 6, and /Fit carries no position, hence -1 -1 throughout.
    const std::vector<std::string> expected = {
        "0 0 0 -1 -1 The Harbour Ledger",
        "1 0 0 -1 -1 Section 1: Vessel market",
        "2 1 0 -1 -1 1.1 Season canal",
        "3 1 0 -1 -1 1.2 Quay harvest",
        "4 0 0 -1 -1 Section 2: Northern canal",
        "5 1 0 -1 -1 2.1 Orchard northern",
        "6 1 1 -1 -1 2.2 Lantern village",
        "7 0 1 -1 -1 Section 3: Meadow orchard",
        "8 1 1 -1 -1 3.1 Steady meadow",
        "9 1 2 -1 -1 3.2 Cargo cargo",
        "10 0 2 -1 -1 Section 4: Ledger vessel",
        "11 1 2 -1 -1 4.1 Summary weather",
        "12 1 3 -1 -1 4.2 Lantern quay",
        "13 0 3 -1 -1 Section 5: Village harvest",
        "14 1 3 -1 -1 5.1 Steady inland",
        "15 1 3 -1 -1 5.2 Bridge bridge",
        "16 0 4 -1 -1 Section 6: Orchard ferry",
        "17 1 4 -1 -1 6.1 Quay quay",
        "18 1 4 -1 -1 6.2 Measure journal",
        "19 0 5 -1 -1 Section 7: Market inland",
        "20 1 5 -1 -1 7.1 Inland record",
        "21 1 5 -1 -1 7.2 Parcel current",
        "22 0 5 -1 -1 Section 8: Ledger beacon",
        "23 1 5 -1 -1 8.1 Timber beacon",
        "24 1 6 -1 -1 8.2 Lantern season",
    };
    EXPECT_EQ(lines, expected);
}

// Every openable corpus file gives an outline, none, or the documented exception.
class OutlineCorpusTest : public testing::TestWithParam<std::string> {};

// Checks no contents, only how the call ends. Opening lies outside the try, so a file that does
// not open fails the test, as does any exception other than CBkmkException from the extraction.
TEST_P(OutlineCorpusTest, ReadsOrReportsFailure)
{
    // An empty parameter stands for an absent corpus, so the suite reports a skip in that case.
    if (GetParam().empty())
        GTEST_SKIP() << "corpus not present";
    CosDocRef doc;
    const std::u16string wide = platform::Utf8ToUtf16(GetParam());
    CosOpenDocument(doc, wide.c_str(), "\0");
    try {
        // The pointer may be null for a file without an outline; holding it in a unique_ptr frees
        // the tree in either case.
        std::unique_ptr<CEDOCBookmark> root(ExtractBookmarks(doc));
    } catch (const CBkmkException&) {
    }
}

// Every file becomes a test case of its own, so one failing file does not hide the results of the
// others.
INSTANTIATE_TEST_SUITE_P(Corpus, OutlineCorpusTest, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

} // namespace
