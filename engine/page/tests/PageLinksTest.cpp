// Links of a page: which annotations become CEDOCHyperlink2 areas with which target, where
// the areas lie on turned pages, and which phrases, images and paths they cover.
#include "engine/page/annot/PageLinks.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/tests/AnnotTestDoc.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using annottest::TestDoc;

// Casts each character to one char, which keeps ASCII text intact but loses the high bits of
// anything wider. That is enough for the targets expected here.
std::string Narrow(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char>(text.GetAt(i)));
    return out;
}

// Writes id, kind, target, page and then the area as left, top, right, bottom. An empty target
// leaves two spaces in a row, as in "0 3  1", so the expected strings need both.
std::string Describe(const CEDOCHyperlink2& link)
{
    std::ostringstream out;
    out << link.id << " " << link.kind << " " << Narrow(link.target) << " " << link.page << " {" << link.left << " "
        << link.top << " " << link.right << " " << link.bottom << "}";
    return out.str();
}

// Extracts the links of one page and returns them as text in list order. Each link taken off the
// list is handed to a unique_ptr, so the extracted links are freed here and the list ends up
// empty.
std::vector<std::string> Links(const TestDoc& doc, int pageIndex, const CEDOCRect& pageRect)
{
    CEDOCObList links(10);
    ExtractPageLinks(doc.Doc(), links, doc.Page(pageIndex), pageRect);
    std::vector<std::string> lines;
    while (!links.IsEmpty()) {
        std::unique_ptr<CEDOCHyperlink2> link(static_cast<CEDOCHyperlink2*>(links.RemoveHead()));
        lines.push_back(Describe(*link));
    }
    return lines;
}

// Arguments run left, top, right, bottom with y growing upwards, so the top is the larger number.
const CEDOCRect kLetter(0, 792, 612, 0);

// Kind 1 is a file target, 2 a URI and 3 a page of the same document. Page targets are zero-based:
// object 4 is page 1, object 5 is page 2, and a plain number such as 2 is taken as it is. Links to
// files and URIs carry page -1, even when a GoToR action names a page in the other file. A /Dest
// takes precedence over /A, and one that cannot be resolved yields no link instead of falling back
// to the action.
TEST(PageLinksTest, LinkKindsAndTargets)
{
    const std::string rect = "/Subtype /Link /Rect [100 700 200 720] ";
    struct Case {
        std::string what;
        std::string annotation;
        std::string expected; // empty: no link
    };
    const Case cases[] = {
        {"URI trimmed of spaces", rect + "/A << /S /URI /URI (  http://a.example/x  ) >>",
         "0 2 http://a.example/x -1 {100 720 200 700}"},
        {"URI up to a zero byte", rect + "/A << /S /URI /URI (ab\\000cd) >>", "0 2 ab -1 {100 720 200 700}"},
        {"URI of spaces", rect + "/A << /S /URI /URI (   ) >>", ""},
        {"URI not a string", rect + "/A << /S /URI /URI /name >>", ""},
        {"GoTo", rect + "/A << /S /GoTo /D [4 0 R /Fit] >>", "0 3  1 {100 720 200 700}"},
        {"GoTo to no page", rect + "/A << /S /GoTo /D [20 0 R /Fit] >>", ""},
        {"GoTo by page number", rect + "/A << /S /GoTo /D [2 /Fit] >>", "0 3  2 {100 720 200 700}"},
        {"Dest", rect + "/Dest [5 0 R /XYZ 0 0 0]", "0 3  2 {100 720 200 700}"},
        {"Dest by name", rect + "/Dest /Chapter", "0 3  1 {100 720 200 700}"},
        {"Dest unresolved, action ignored", rect + "/Dest /Nowhere /A << /S /URI /URI (u) >>", ""},
        {"GoToR names its file", rect + "/A << /S /GoToR /F (other.pdf) /D [3 /Fit] >>",
         "0 1 other.pdf -1 {100 720 200 700}"},
        {"Launch through a file dictionary", rect + "/A << /S /Launch /F << /F ( run.exe) >> >>",
         "0 1 run.exe -1 {100 720 200 700}"},
        {"Named action", rect + "/A << /S /Named /N /NextPage >>", ""},
        {"no action", rect, ""},
        {"movie", "/Subtype /Movie /Rect [0 0 10 10] /Movie << /F (clip.mov) >>", "0 1 clip.mov -1 {0 10 10 0}"},
        {"movie with a file dictionary", "/Subtype /Movie /Rect [0 0 10 10] /Movie << /F << /F (c.mov) >> >>", ""},
        {"widget", "/Subtype /Widget /Rect [0 0 10 10] /A << /S /URI /URI (u) >>", ""},
        {"reversed Rect", "/Subtype /Link /Rect [200 720 100 700] /A << /S /URI /URI (u) >>",
         "0 2 u -1 {100 720 200 700}"},
        {"no Rect", "/Subtype /Link /A << /S /URI /URI (u) >>", "0 2 u -1 {0 0 0 0}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Object 20 is a dictionary that is not a page, which gives the "GoTo to no page" case a
        // target that exists but cannot be found among the pages.
        TestDoc doc("/Dests << /Chapter [4 0 R /Fit] >>", {"/Annots [10 0 R]", "", ""},
                    {{10, "<< " + c.annotation + " >>"}, {20, "<< /Type /Other >>"}});
        // No link means an empty vector; a vector holding one empty string would not compare equal
        // to it.
        const std::vector<std::string> expected =
            c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
        EXPECT_EQ(Links(doc, 0, kLetter), expected);
    }
}

// The id is the position in /Annots, not a running number of links: the text annotation at index 1
// gives no link but uses up its id, so the ids are 0 and 2. The number 7 at index 3 stops the
// walk, and the valid link behind it is not reported.
TEST(PageLinksTest, IdsAreAnnotationIndexesAndANonDictionaryEndsTheList)
{
    TestDoc doc("", {"/Annots [10 0 R 11 0 R 12 0 R 7 13 0 R]"},
                {{10, "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (a) >> >>"},
                 {11, "<< /Subtype /Text /Rect [0 0 1 1] >>"},
                 {12, "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (c) >> >>"},
                 {13, "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (d) >> >>"}});
    const std::vector<std::string> expected = {"0 2 a -1 {0 1 1 0}", "2 2 c -1 {0 1 1 0}"};
    EXPECT_EQ(Links(doc, 0, kLetter), expected);
}

// The page rectangle is passed in already turned, 792 wide and 612 high for quarter turns, while
// /Rect stays in unturned coordinates. At 90 degrees the old y range 700 to 720 becomes x, and y
// becomes 612 - 200 = 412 to 612 - 100 = 512. Negative angles and angles past a full turn are
// reduced first, so -90 acts as 270 and 450 as 90. An angle such as 45 leaves the area unturned.
TEST(PageLinksTest, TurnedPagesTurnTheLinkAreas)
{
    struct Case {
        std::string rotate;
        CEDOCRect pageRect;
        std::string expected;
    };
    const Case cases[] = {
        {"", kLetter, "0 2 u -1 {100 720 200 700}"},
        {"/Rotate 90", CEDOCRect(0, 612, 792, 0), "0 2 u -1 {700 512 720 412}"},
        {"/Rotate 180", kLetter, "0 2 u -1 {412 92 512 72}"},
        {"/Rotate 270", CEDOCRect(0, 612, 792, 0), "0 2 u -1 {72 200 92 100}"},
        {"/Rotate -90", CEDOCRect(0, 612, 792, 0), "0 2 u -1 {72 200 92 100}"},
        {"/Rotate 450", CEDOCRect(0, 612, 792, 0), "0 2 u -1 {700 512 720 412}"},
        {"/Rotate -180", kLetter, "0 2 u -1 {412 92 512 72}"},
        {"/Rotate 45", kLetter, "0 2 u -1 {100 720 200 700}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        TestDoc doc("", {"/Annots [10 0 R] " + c.rotate},
                    {{10, "<< /Subtype /Link /Rect [100 700 200 720] /A << /S /URI /URI (u) >> >>"}});
        EXPECT_EQ(Links(doc, 0, c.pageRect), std::vector<std::string>{c.expected});
    }
}

// The page has no /Rotate of its own; the value comes from the page tree node above it and must
// give the same area as a /Rotate 90 on the page.
TEST(PageLinksTest, RotationIsInheritedFromThePageTree)
{
    TestDoc doc("", {"/Annots [10 0 R]"},
                {{10, "<< /Subtype /Link /Rect [100 700 200 720] /A << /S /URI /URI (u) >> >>"}}, "/Rotate 90");
    EXPECT_EQ(Links(doc, 0, CEDOCRect(0, 612, 792, 0)), std::vector<std::string>{"0 2 u -1 {700 512 720 412}"});
}

// text-multipage.pdf: page 2 holds a link to page 4 and a web link.
TEST(PageLinksTest, CorpusTextMultipage)
{
    const std::string path = testsupport::CorpusPdf("text-multipage.pdf");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "corpus not present";
    CosDocRef doc;
    const std::u16string wide = platform::Utf8ToUtf16(path);
    CosOpenDocument(doc, wide.c_str(), "\0");
    std::vector<std::string> all;
    for (int i = 0; i < CosDocGetPageCount(doc); ++i) {
        CosObjRef pageDict;
        CosDocGetPage(pageDict, doc, i);
        CEDOCObList links(10);
        // The letter rectangle serves every page, whatever its real size, because the areas are
        // not compared below.
        ExtractPageLinks(doc, links, pageDict, kLetter);
        while (!links.IsEmpty()) {
            std::unique_ptr<CEDOCHyperlink2> link(static_cast<CEDOCHyperlink2*>(links.RemoveHead()));
            all.push_back("p" + std::to_string(i) + " " + std::to_string(link->kind) + " " + Narrow(link->target) +
                          " " + std::to_string(link->page));
        }
    }
    // Both numbers are zero-based: p1 is the second page, and the trailing 3 is the fourth.
    const std::vector<std::string> expected = {"p1 3  3", "p1 2 https://example.org/notice -1"};
    EXPECT_EQ(all, expected);
}

// Boxes hold the lower x, lower y, upper x and upper y, and the page is the already turned one.
// For 90 degrees, x takes the old y range 20 to 40, and y becomes 200 - 30 = 170 to 200 - 10 =
// 190. For 270, x becomes 100 - 40 = 60 to 100 - 20 = 80, and y takes the old x range. The 45
// degree case is not turned, but its swapped corners are still put in order.
TEST(PageLinksTest, RotateBoxForPage)
{
    struct Case {
        int rotation;
        double box[4];
        double expected[4];
    };
    const CEDOCRect page(0, 200, 100, 0); // w 100, h 200
    const Case cases[] = {
        {0, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {90, {10, 20, 30, 40}, {20, 170, 40, 190}},
        {180, {10, 20, 30, 40}, {70, 160, 90, 180}},
        {270, {10, 20, 30, 40}, {60, 10, 80, 30}},
        {-90, {10, 20, 30, 40}, {60, 10, 80, 30}},
        {45, {30, 40, 10, 20}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        // The function rewrites the box in place, so it gets a copy of the constant case.
        double box[4] = {c.box[0], c.box[1], c.box[2], c.box[3]};
        RotateBoxForPage(c.rotation, box, page);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(box[i], c.expected[i]) << i;
    }
}

// Owns the objects and links of one AssignHyperlinksToPhrases call.
class Assignment {
public:
    // The id is the number of objects owned before this one, because the size is read before the
    // push. Links created first in a test therefore get 0, 1, 2, which lets a copy be matched to
    // its source by id.
    CEDOCHyperlink2* Link(const CEDOCRect& rect)
    {
        owned_.push_back(std::make_unique<CEDOCHyperlink2>(CEDOCHyperlink::HL_URL, u"u", -1, rect,
                                                           static_cast<int>(owned_.size())));
        auto* link = static_cast<CEDOCHyperlink2*>(owned_.back().get());
        links.AddTail(link);
        return link;
    }
    // With no font given, the phrase has no extents to widen its box by.
    CEDOCPhrase* Phrase(const CEDOCRect& rect, CEDOCFont* font = nullptr)
    {
        auto phrase = std::make_unique<CEDOCPhrase>();
        phrase->Set(rect.left, rect.top, rect.right, rect.bottom);
        phrase->font = font;
        return Add(std::move(phrase));
    }
    CEDOCImage* Image(const CEDOCRect& rect)
    {
        auto image = std::make_unique<CEDOCImage>();
        image->Set(rect.left, rect.top, rect.right, rect.bottom);
        return Add(std::move(image));
    }
    // The kind is left to the caller because it decides whether a path can be linked at all.
    CEDOCPath* Path(const CEDOCRect& rect, int kind)
    {
        auto path = std::make_unique<CEDOCPath>();
        path->Set(rect.left, rect.top, rect.right, rect.bottom);
        path->kind = kind;
        return Add(std::move(path));
    }

    // Both lists hold borrowed pointers to objects that owned_ keeps alive, so entries must not be
    // deleted through them.
    CEDOCObList links{10};
    CEDOCObList objects{10};

private:
    template <typename T>
    T* Add(std::unique_ptr<T> object)
    {
        // The raw pointer has to be taken before the move, which leaves the unique_ptr null.
        T* raw = object.get();
        owned_.push_back(std::move(object));
        objects.AddTail(raw);
        return raw;
    }
    std::vector<std::unique_ptr<CEDOCConstruct>> owned_;
};

// The font extents widen the phrase from 10 high to 14, from 12 down to -2, before it is compared
// with the link. A phrase is linked when enough of the widened box is covered, with the limit
// somewhere between 55% and 65%, or when the link lies wholly inside that box. In the "unwidened"
// case the overlap is 65 x 10 = 650 out of 100 x 14 = 1400, about 46%, so it fails.
TEST(PageLinksTest, PhrasesCoveredByLinks)
{
    CEDOCFont font;
    font.extentAbove = 2;
    font.extentBelow = 2;
    struct Case {
        std::string what;
        CEDOCRect phrase;
        CEDOCRect link;
        int rotation;
        bool linked;
    };
    const Case cases[] = {
        {"65% inside", CEDOCRect(35, 10, 135, 0), CEDOCRect(0, 12, 100, -2), 0, true},
        {"55% inside", CEDOCRect(45, 10, 145, 0), CEDOCRect(0, 12, 100, -2), 0, false},
        {"link inside the widened box", CEDOCRect(0, 10, 100, 0), CEDOCRect(0, 12, 55, -2), 0, true},
        {"link sticking out of the widened box", CEDOCRect(0, 10, 100, 0), CEDOCRect(0, 13, 55, -3), 0, false},
        {"65% inside, turned page", CEDOCRect(35, 10, 135, 0), CEDOCRect(0, 12, 100, -2), 90, true},
        {"65% of the unwidened box only", CEDOCRect(35, 10, 135, 0), CEDOCRect(0, 10, 100, 0), 0, false},
        {"apart", CEDOCRect(0, 10, 100, 0), CEDOCRect(200, 10, 300, 0), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Assignment a;
        CEDOCHyperlink2* link = a.Link(c.link);
        CEDOCPhrase* phrase = a.Phrase(c.phrase, &font);
        AssignHyperlinksToPhrases(a.links, a.objects, c.rotation);
        EXPECT_EQ(phrase->state, c.linked ? 10 : 0);
        EXPECT_EQ(phrase->linkedObject, c.linked ? link : nullptr);
        // Linking a phrase marks the phrase alone; the link's own state changes only when pictures
        // are involved.
        EXPECT_EQ(link->state, 0);
    }
}

// Both links cover the phrase equally, so only their order in the list decides: the later
// assignment replaces the earlier one.
TEST(PageLinksTest, LaterLinksWin)
{
    Assignment a;
    a.Link(CEDOCRect(0, 10, 100, 0));
    CEDOCHyperlink2* second = a.Link(CEDOCRect(0, 10, 100, 0));
    CEDOCPhrase* phrase = a.Phrase(CEDOCRect(0, 10, 100, 0));
    AssignHyperlinksToPhrases(a.links, a.objects, 0);
    EXPECT_EQ(phrase->linkedObject, second);
}

// Covers both directions. A picture inside a link gets state 10, and so does the link; a picture
// that contains links gets 11, and so do they. The big link and the small ones lie far apart, so
// the two cases do not mix.
TEST(PageLinksTest, PicturesAndTheLinksTheyHold)
{
    Assignment a;
    CEDOCHyperlink2* big = a.Link(CEDOCRect(0, 100, 100, 0));
    CEDOCHyperlink2* small1 = a.Link(CEDOCRect(300, 320, 310, 310));
    CEDOCHyperlink2* small2 = a.Link(CEDOCRect(350, 320, 360, 310));
    CEDOCImage* inside = a.Image(CEDOCRect(10, 20, 20, 10));
    CEDOCImage* holder = a.Image(CEDOCRect(290, 390, 390, 290));
    CEDOCPath* general = a.Path(CEDOCRect(20, 30, 30, 20), CEDOCPath::kGeneralPath);
    // Has the same box as the general path above, so its kind is the only reason it stays
    // unlinked.
    CEDOCPath* rectangle = a.Path(CEDOCRect(20, 30, 30, 20), CEDOCPath::kRectangle);
    AssignHyperlinksToPhrases(a.links, a.objects, 0);

    EXPECT_EQ(big->state, 10);
    EXPECT_EQ(inside->state, 10);
    EXPECT_EQ(inside->linkedObject, big);
    EXPECT_EQ(general->state, 10);
    EXPECT_EQ(general->linkedObject, big);
    EXPECT_EQ(rectangle->state, 0);
    EXPECT_EQ(rectangle->linkedObject, nullptr);

    // The picture holds both small links: the first becomes its link with a copy of itself as
    // a child, the second is added to the first as a child.
    EXPECT_EQ(holder->state, 11);
    EXPECT_EQ(holder->linkedObject, small1);
    EXPECT_EQ(small1->state, 11);
    EXPECT_EQ(small2->state, 11);
    ASSERT_NE(small1->children, nullptr);
    ASSERT_EQ(small1->children->GetCount(), 2);
    const auto* copy = static_cast<const CEDOCHyperlink2*>(small1->children->GetHead());
    const auto* added = static_cast<const CEDOCHyperlink2*>(small1->children->GetTail());
    EXPECT_EQ(copy->id, small1->id);
    EXPECT_EQ(added->id, small2->id);
    // Only the link that the picture points to gathers children; the second one stays without a
    // list of its own.
    EXPECT_EQ(small2->children, nullptr);
}

// Every picture that holds the same link adds one copy of it; the copies carry no children,
// so the copies grow with the pictures and not with their square or power.
TEST(PageLinksTest, ManyPicturesHoldingOneLinkStayLinear)
{
    Assignment a;
    CEDOCHyperlink2* link = a.Link(CEDOCRect(50, 60, 60, 50));
    // Large enough to show growth at once: if each copy also took the children gathered so far,
    // the total would double per picture, and 64 doublings could never finish.
    const int pictures = 64;
    for (int i = 0; i < pictures; ++i)
        a.Image(CEDOCRect(0, 100, 100, 0));
    AssignHyperlinksToPhrases(a.links, a.objects, 0);
    ASSERT_NE(link->children, nullptr);
    EXPECT_EQ(link->children->GetCount(), pictures);
    // There is no step in the loop header because GetNextValue moves the position on, and a zero
    // position ends the loop.
    for (auto position = link->children->GetHeadPosition(); position;)
        EXPECT_EQ(static_cast<const CEDOCHyperlink2*>(link->children->GetNextValue(position))->children, nullptr);
}

// Either list may be empty: a phrase without links and a link without objects both keep state 0.
TEST(PageLinksTest, NothingWithoutLinksOrObjects)
{
    Assignment a;
    CEDOCPhrase* phrase = a.Phrase(CEDOCRect(0, 10, 100, 0));
    AssignHyperlinksToPhrases(a.links, a.objects, 0);
    EXPECT_EQ(phrase->state, 0);
    Assignment b;
    CEDOCHyperlink2* link = b.Link(CEDOCRect(0, 10, 100, 0));
    AssignHyperlinksToPhrases(b.links, b.objects, 0);
    EXPECT_EQ(link->state, 0);
}

} // namespace
