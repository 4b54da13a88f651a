// Page resources: contents joined across streams, resources inherited through the page tree
// (colour spaces included), fonts that fail left out, XObjects built with the path guard
// (shared dictionaries give their XObjects to each form, a self-naming form is built once more,
// bounded depth and count), form bounds and matrices, masks, which resources a form runs with,
// and fonts and XObjects built when named, once per page.
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/limits/PageLimits.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/pattern/OrelPattern.h"
#include "engine/page/pattern/OrelShading.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/page/tests/FontTestDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace font_test;
using testsupport::PdfBuilder;

// One grey pixel of eight bits, so a single byte such as "x" is all the data it needs.
const char* kImage = "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8";

// Catalog 1, page tree 2 (with `treeEntries`), page 3 (with `pageEntries`); the test adds the rest.
PdfBuilder PageDoc(const std::string& pageEntries, const std::string& treeEntries = "")
{
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // `treeEntries` land on the parent of the page, the place from which a page inherits
    // attributes it does not state.
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + treeEntries + " >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " + pageEntries + " >>");
    return builder;
}

std::string Contents(const OrelPage& page)
{
    return std::string(page.GetContents().begin(), page.GetContents().end());
}

TEST(OrelPage, ContentsAreJoined)
{
    struct Case {
        const char* name;
        std::string contents;
        std::function<void(PdfBuilder&)> streams;
        std::string joined;
    };
    // Each stream of an array is followed by a space, so tokens at a boundary cannot run together:
    // "q" and "Q" give "q Q ". An empty stream in an array still adds its space, which is why ""
    // and "S" give " S ". A single stream is taken as it is, without the space. Contents that are
    // absent, of another type or point to no object read as empty and are no error.
    const Case cases[] = {
        {"two streams", "/Contents [10 0 R 11 0 R]",
         [](PdfBuilder& b) { b.Stream(10, "", "q").Stream(11, "", "Q"); }, "q Q "},
        {"compressed stream", "/Contents [10 0 R]",
         [](PdfBuilder& b) { b.Stream(10, "", "BT ET", {.compress = true}); }, "BT ET "},
        {"one stream", "/Contents 10 0 R", [](PdfBuilder& b) { b.Stream(10, "", "0 0 m"); }, "0 0 m"},
        {"empty stream", "/Contents 10 0 R", [](PdfBuilder& b) { b.Stream(10, "", ""); }, ""},
        {"empty array", "/Contents []", [](PdfBuilder&) {}, ""},
        {"empty stream in an array", "/Contents [10 0 R 11 0 R]",
         [](PdfBuilder& b) { b.Stream(10, "", "").Stream(11, "", "S"); }, " S "},
        {"no contents", "", [](PdfBuilder&) {}, ""},
        {"contents of another type", "/Contents 7", [](PdfBuilder&) {}, ""},
        {"missing object", "/Contents 40 0 R", [](PdfBuilder&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder = PageDoc(c.contents);
        c.streams(builder);
        TestDoc doc(builder);
        OrelPage page(doc.Page(0), nullptr, nullptr);
        EXPECT_EQ(Contents(page), c.joined);
        EXPECT_EQ(page.GetContentsLength(), static_cast<int>(c.joined.size()));
    }
}

TEST(OrelPage, InvalidPages)
{
    // A string among the streams of a Contents array makes the page invalid, in contrast to a
    // Contents entry that is itself of a wrong type, which reads as empty.
    PdfBuilder builder = PageDoc("/Contents [10 0 R 11 0 R]");
    builder.Stream(10, "", "q").Object(11, "(not a stream)");
    TestDoc doc(builder);
    EXPECT_THROW(OrelPage(doc.Page(0), nullptr, nullptr), OrelPage::InvalidPage);
    // A handle that refers to nothing is refused in the same way as a broken page.
    EXPECT_THROW(OrelPage(CosObjRef(), nullptr, nullptr), OrelPage::InvalidPage);
}

TEST(OrelPage, Annots)
{
    PdfBuilder builder = PageDoc("/Annots [10 0 R 11 0 R]");
    builder.Object(10, "<< /Subtype /Link >>").Object(11, "<< /Subtype /Widget >>");
    TestDoc doc(builder);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    // Fatal, since the lines below read the annotation at index 1. Indices start at 0, so that is
    // object 11, the widget.
    ASSERT_EQ(page.GetAnnotCount(), 2);
    std::string subtype;
    CosObjRef value;
    CosDictGet(value, page.GetAnnot(1), "Subtype");
    CosGetName(subtype, value);
    EXPECT_EQ(subtype, "Widget");

    // An Annots entry that is no array counts as an empty one.
    TestDoc none(PageDoc("/Annots 5"));
    EXPECT_EQ(OrelPage(none.Page(0), nullptr, nullptr).GetAnnotCount(), 0);
}

TEST(OrelResources, InheritedThroughThePageTree)
{
    struct Case {
        const char* name;
        std::string page;
        std::string tree;
        std::size_t fonts;
        std::size_t xobjects;
        bool colorSpaces;
    };
    const std::string all = "/Resources << /Font << /F1 20 0 R >> /XObject << /Im1 21 0 R >> "
                            "/ColorSpace << /CS1 /DeviceRGB >> >>";
    // The nearest Resources dictionary is taken whole and never merged with one further up. In the
    // third case the page's empty dictionary therefore hides the font, the image and the colour
    // space of the tree.
    const Case cases[] = {
        {"own resources", all, "", 1, 1, true},
        {"inherited, colour spaces too", "", all, 1, 1, true},
        {"own empty resources win", "/Resources << >>", all, 0, 0, false},
        {"none anywhere", "", "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder = PageDoc(c.page, c.tree);
        builder.Object(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        builder.Stream(21, kImage, "x");
        TestDoc doc(builder);
        OrelPage page(doc.Page(0), "folder", nullptr);
        EXPECT_EQ(page.GetFonts().size(), c.fonts);
        EXPECT_EQ(page.GetXObjects().size(), c.xobjects);
        CosObjRef spaces = GetColorSpaceResources(page);
        EXPECT_EQ(CosDictHasKey(spaces, "CS1"), c.colorSpaces);
        EXPECT_EQ(page.GetName(), "folder");
    }
}

TEST(OrelResources, ParentLoopEnds)
{
    // Objects 20 and 21 name each other as Parent, so a search for a key that neither has must
    // notice the loop and end without a value. Object 22 has K itself, and its lookup is answered
    // before the loop is reached.
    TestDoc doc(Objects({{20, "<< /Parent 21 0 R >>"}, {21, "<< /Parent 20 0 R >>"}, {22, "<< /Parent 20 0 R /K 1 >>"}}));
    EXPECT_EQ(CosGetType(GetInheritedAttribute(doc.Object(20), "Resources")), kCosTypeNone);
    EXPECT_EQ(CosGetInt(GetInheritedAttribute(doc.Object(22), "K")), 1);
    EXPECT_EQ(CosGetType(GetInheritedAttribute(doc.Object(1), "Resources")), kCosTypeNone);
    // A null handle has no attributes and no parent; the lookup gives no value and does not throw.
    CosObjRef number;
    EXPECT_EQ(CosGetType(GetInheritedAttribute(number, "K")), kCosTypeNone);
}

TEST(OrelResources, FontsThatFailAreLeftOut)
{
    PdfBuilder builder = PageDoc("/Resources << /Font << /F1 20 0 R /F2 21 0 R /F3 22 0 R /F4 5 >> >>");
    builder.Object(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    builder.Object(21, "<< /Type /Font /Subtype /Type1 /BaseFont /Garamond >>");
    // Expected below as Helvetica: baseFont holds the standard name that Arial is mapped to, not
    // the name in the dictionary.
    builder.Object(22, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>");
    TestDoc doc(builder);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    std::vector<std::string> names;
    for (OrelFont* font : page.GetFonts())
        names.push_back(font->resourceName + ":" + font->baseFont);
    // Garamond without descriptor goes on with default metrics; an entry that is no font
    // dictionary has nothing to read.
    EXPECT_EQ(names, (std::vector<std::string>{"F1:Times-Roman", "F2:Garamond", "F3:Helvetica"}));
}

TEST(OrelResources, ShadingsAndPatternsTakeTheirKeys)
{
    const std::string axial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
                              "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>";
    // Sh1 and Sh2 point to the same object 20 and are still expected as two shadings, since each
    // takes its name from its own key. The names are gathered shadings first, then patterns, which
    // gives the order of the expected list.
    PdfBuilder builder = PageDoc("/Resources << /Shading << /Sh1 20 0 R /Sh2 20 0 R >> "
                                 "/Pattern << /P1 << /PatternType 2 /Shading 20 0 R >> /P2 << /PatternType 9 >> >> >>");
    builder.Object(20, axial);
    TestDoc doc(builder);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    std::vector<std::string> names;
    for (OrelShading* shading : page.GetShadings())
        names.push_back(shading->name);
    for (OrelPattern* pattern : page.GetPatterns())
        names.push_back(pattern->name);
    // A pattern of an unknown type is no pattern.
    EXPECT_EQ(names, (std::vector<std::string>{"Sh1", "Sh2", "P1"}));

    // One that does not build is left out alone, and says why.
    PdfBuilder bad = PageDoc("/Resources << /Shading << /Sh1 << /ShadingType 2 >> /Sh2 5 0 R >> >>");
    // Object 5 is a complete axial shading, whereas Sh1 states its type and nothing else.
    bad.Object(5, axial);
    TestDoc badDoc(bad);
    OrelPage badPage(badDoc.Page(0), nullptr, nullptr);
    // ShadingFailure gives something only for a name whose shading did not build, and null for one
    // that did.
    ASSERT_NE(badPage.ShadingFailure("Sh1"), nullptr);
    EXPECT_EQ(badPage.ShadingFailure("Sh2"), nullptr);
    EXPECT_EQ(badPage.GetShadings().size(), 1u);
}

// Page 3 names form 10 (or more) in its XObject dictionary; the forms are added by the test.
struct FormDoc {
    // `pageXObjects` is the whole XObject value with its brackets, or a reference to a dictionary.
    explicit FormDoc(const std::string& pageXObjects) : builder(PageDoc("/Resources << /XObject " + pageXObjects + " >>")) {}

    // Returns the FormDoc, so calls to Form can be chained. Going on through `builder` gives back
    // the builder, after which a chain cannot return to Form. `resources` has to be a complete
    // dictionary.
    FormDoc& Form(int number, const std::string& resources, const std::string& content = "")
    {
        builder.Stream(number, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources " + resources, content);
        return *this;
    }

    PdfBuilder builder;
};

// XObjects in the tree under `resources`, depth first.
int CountXObjects(const OrelResources& resources)
{
    // Counts paths and not objects: an XObject that two forms list is counted under both. The
    // recursion relies on the loader to cut cycles and to bound the depth. Asking each level for
    // its XObjects also makes them load, which the test of bounded loading uses.
    int count = 0;
    for (const auto& [name, xobject] : resources.GetXObjects())
        count += 1 + CountXObjects(*xobject);
    return count;
}

TEST(OrelXObject, FormsSharingOneXObjectDictionaryEachGetIt)
{
    // Forms 10 and 11 both refer to dictionary 12. A guard that marked 12 as visited for the whole
    // page would leave the second form empty, so the guard has to follow the path from the page
    // down to the form. Form 14 lists image 13 again one level deeper, and it has to be there too.
    FormDoc forms("<< /Fm1 10 0 R /Fm2 11 0 R >>");
    forms.Form(10, "<< /XObject 12 0 R >>").Form(11, "<< /XObject 12 0 R >>");
    forms.builder.Object(12, "<< /Im 13 0 R /Fm3 14 0 R >>").Stream(13, kImage, "x");
    forms.Form(14, "<< /XObject << /Im 13 0 R >> >>");
    TestDoc doc(forms.builder);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    ASSERT_EQ(page.GetXObjects().size(), 2u);
    for (const auto& [name, form] : page.GetXObjects()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(form->GetXObjects().size(), 2u);
        EXPECT_EQ(form->GetXObjects().at("Im")->GetSubtype(), "Image");
        EXPECT_EQ(form->GetXObjects().at("Fm3")->GetXObjects().size(), 1u);
        EXPECT_EQ(form->GetName(), "");
    }
}

TEST(OrelXObject, NestedDirectDictionariesAllLoad)
{
    FormDoc forms("<< /A 10 0 R >>");
    forms.Form(10, "<< /XObject << /B 11 0 R >> >>").Form(11, "<< /XObject << /C 12 0 R >> >>");
    forms.Form(12, "<< /XObject << /Im 13 0 R >> >>").builder.Stream(13, kImage, "x");
    TestDoc doc(forms.builder);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    // A, B, C and Im, one on each of four levels. The dictionaries are written inline and have no
    // object number of their own by which a guard could tell them apart.
    EXPECT_EQ(CountXObjects(page), 4);
}

TEST(OrelXObject, FormNamingItselfIsBuiltOnceMore)
{
    struct Case {
        const char* name;
        std::string resources;
    };
    const Case cases[] = {
        {"direct dictionary", "<< /XObject << /Self 10 0 R >> >>"},
        {"indirect dictionary", "<< /XObject 12 0 R >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormDoc forms("<< /Fm 10 0 R >>");
        // Object 12 is written in both cases, but only the second refers to it.
        forms.Form(10, c.resources).builder.Object(12, "<< /Self 10 0 R >>");
        TestDoc doc(forms.builder);
        OrelPage page(doc.Page(0), nullptr, nullptr);
        const OrelXObject& outer = *page.GetXObjects().at("Fm");
        ASSERT_EQ(outer.GetXObjects().size(), 1u);
        // Fm holds Self, which is the same form once more, and Self holds nothing. One repetition
        // is let through and the next one is cut.
        EXPECT_TRUE(outer.GetXObjects().begin()->second->GetXObjects().empty());
    }
}

TEST(OrelXObject, LoadingIsBounded)
{
    // A chain deeper than the depth bound: the forms past it load no XObjects.
    FormDoc chain("<< /F 100 0 R >>");
    // Forms 100 to 199, each naming the next; the last names none. The chain has to stay longer
    // than the depth bound, or the count below would give the length of the chain instead.
    for (int i = 0; i < 100; ++i)
        chain.Form(100 + i, i < 99 ? "<< /XObject << /F " + std::to_string(101 + i) + " 0 R >> >>" : "<< >>");
    TestDoc chainDoc(chain.builder);
    OrelPage deep(chainDoc.Page(0), nullptr, nullptr);
    // Each level holds a single XObject, so the count equals the number of levels that were
    // loaded.
    EXPECT_EQ(CountXObjects(deep), PageLimitsInForce().maxXObjectDepth);

    // Every level names the next twice: each form is built once per page, not once per path
    // (2^25 paths).
    FormDoc doubling("<< /A 100 0 R /B 100 0 R >>");
    // Forms 100 to 123. Each lists the next form under both A and B, and form 123 lists nothing.
    for (int i = 0; i < 24; ++i) {
        const std::string next = std::to_string(101 + i) + " 0 R";
        doubling.Form(100 + i, i < 23 ? "<< /XObject << /A " + next + " /B " + next + " >> >>" : "<< >>");
    }
    TestDoc doublingDoc(doubling.builder);
    VisitedXObjectSet visited;
    OrelPage wide(doublingDoc.Page(0), nullptr, &visited);
    // Called for its effect and not for its result: it asks every level for its XObjects, and they
    // are built when asked for. Without it the counter below would miss the deeper forms.
    CountXObjects(wide);
    // 24 forms, each standing under the two names A and B, make 48 objects.
    EXPECT_EQ(visited.cache->xobjectsBuilt, 2 * 24);
    // The same name for the same form gives one shared object, whichever parent it is reached
    // through.
    EXPECT_EQ(&*wide.GetXObjects().at("A")->GetXObjects().at("A"), &*wide.GetXObjects().at("B")->GetXObjects().at("A"));
}

TEST(OrelXObject, EntryThatIsNoStreamIsLeftOut)
{
    FormDoc forms("<< /Fm 10 0 R /Bad 11 0 R /Num 5 >>");
    // Bad says it is a form but is a plain dictionary without stream data, and Num is a number.
    // Neither can be an XObject, and neither keeps Fm from loading.
    forms.Form(10, "<< >>").builder.Object(11, "<< /Subtype /Form >>");
    TestDoc doc(forms.builder);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    ASSERT_EQ(page.GetXObjects().size(), 1u);
    EXPECT_EQ(page.GetXObjects().begin()->first, "Fm");
}

TEST(OrelXObject, BoundsAndMatrix)
{
    struct Case {
        const char* name;
        std::string entries;
        OrelRect bounds;
    };
    // The two corners of BBox go through x' = ax + cy + e and y' = bx + dy + f. With [2 0 0 2 10
    // 20], (0, 0) becomes (10, 20) and (100, 50) becomes (210, 120). In the turned case x' = -y
    // and y' = x, so (0, 10) becomes (-10, 0) and (20, 0) becomes (0, 20); the corners are used as
    // written, without sorting them first. An image has no bounds even if it carries a BBox.
    const Case cases[] = {
        {"BBox only", "/Subtype /Form /BBox [0 0 100 50]", OrelRect(0, 0, 100, 50)},
        {"BBox and Matrix", "/Subtype /Form /BBox [0 0 100 50] /Matrix [2 0 0 2 10 20]", OrelRect(10, 20, 210, 120)},
        {"turned, not normalised", "/Subtype /Form /BBox [0 10 20 0] /Matrix [0 1 -1 0 0 0]",
         OrelRect(-10, 0, 0, 20)},
        {"no BBox", "/Subtype /Form", OrelRect()},
        {"image", "/Subtype /Image /BBox [0 0 100 50]", OrelRect()},
        {"single precision", "/Subtype /Form /BBox [0.1 0 1 1]", OrelRect(static_cast<float>(0.1), 0, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormDoc forms("<< /X 10 0 R >>");
        forms.builder.Stream(10, "/Type /XObject " + c.entries, "");
        TestDoc doc(forms.builder);
        OrelPage page(doc.Page(0), nullptr, nullptr);
        const OrelRect r = page.GetXObjects().at("X")->GetBounds();
        EXPECT_EQ(r.left, c.bounds.left);
        EXPECT_EQ(r.top, c.bounds.top);
        EXPECT_EQ(r.right, c.bounds.right);
        EXPECT_EQ(r.bottom, c.bounds.bottom);
    }

    FormDoc nested("<< /Outer 10 0 R >>");
    nested.Form(10, "<< /XObject << /Inner 11 0 R >> >>").Form(11, "<< >>");
    nested.builder.Stream(12, "/Subtype /Form /Matrix [0.1 0 0 1 0 0]", "");
    TestDoc doc(nested.builder);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    // A form inside another form does not report its own BBox, here [0 0 10 10], but a rectangle
    // that reaches to the limits of float on each side checked.
    const OrelRect inner = page.GetXObjects().at("Outer")->GetXObjects().at("Inner")->GetBounds();
    EXPECT_EQ(inner.left, -3.4028234663852886e38);
    EXPECT_EQ(inner.bottom, 3.4028234663852886e38);
    // Without a Matrix entry the form has the identity, so a is 1.
    EXPECT_EQ(page.GetXObjects().at("Outer")->GetMatrix().a, 1.0);
    // Built directly from its object, with null for the remaining arguments. The matrix element
    // passes through single precision, so 0.1 comes back as 0.1f widened to double and would not
    // equal the double 0.1.
    OrelXObject loose("M", doc.Object(12), nullptr, nullptr, nullptr);
    EXPECT_EQ(loose.GetMatrix().a, static_cast<double>(0.1f));
}

TEST(OrelXObject, Masks)
{
    FormDoc forms("<< /Im 10 0 R /Keyed 12 0 R /Loop 13 0 R >>");
    forms.builder.Stream(10, std::string(kImage) + " /SMask 11 0 R /Mask 14 0 R", "x");
    forms.builder.Stream(11, "/Subtype /Image /Width 1 /Height 1", "y");
    // An array under Mask is a range of colours to leave out and not a mask image, so GetMask is
    // expected to be null for it.
    forms.builder.Stream(12, std::string(kImage) + " /Mask [0 0]", "z");
    // A mask that names its image: the cycle is cut.
    forms.builder.Stream(13, std::string(kImage) + " /SMask 14 0 R", "z");
    forms.builder.Stream(14, "/Subtype /Image /Width 1 /Height 1 /SMask 13 0 R", "w");
    TestDoc doc(forms.builder);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    const OrelXObject& image = *page.GetXObjects().at("Im");
    ASSERT_NE(image.GetSMask(), nullptr);
    EXPECT_EQ(image.GetSMask()->GetXObjectName(), "SMask");
    EXPECT_EQ(image.GetSMask()->GetSubtype(), "Image");
    // The mask hangs from the page that owns the image, not from the image.
    EXPECT_EQ(image.GetSMask()->GetParent(), &page);
    ASSERT_NE(image.GetMask(), nullptr);
    EXPECT_EQ(image.GetMask()->GetXObjectName(), "Mask");
    EXPECT_EQ(page.GetXObjects().at("Keyed")->GetMask(), nullptr);
    // Image 13 has mask 14, which has 13 as its mask in turn. The chain runs 13, 14, 13 and then
    // stops: an image may come back once on its own path, just as a form may.
    const OrelXObject& loop = *page.GetXObjects().at("Loop");
    ASSERT_NE(loop.GetSMask(), nullptr);
    ASSERT_NE(loop.GetSMask()->GetSMask(), nullptr);
    EXPECT_EQ(loop.GetSMask()->GetSMask()->GetSMask(), nullptr);
}

TEST(OrelXObject, DataIsDecodedOnFirstUse)
{
    FormDoc forms("<< /Im 10 0 R >>");
    forms.builder.Stream(10, kImage, "abcdef", {.compress = true});
    TestDoc doc(forms.builder);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    OrelXObject& image = *page.GetXObjects().at("Im");
    // The length reads as 0 until the data is first asked for, so it cannot be used to size a
    // buffer beforehand. Asking for 3 bytes decodes the whole stream, and from then on the length
    // is 6.
    EXPECT_EQ(image.GetDataLength(), 0);
    char out[4] = {};
    image.GetData(out, 3);
    EXPECT_EQ(std::string(out, 3), "abc");
    EXPECT_EQ(image.GetDataLength(), 6);
    // Asking for more than there is gives the 6 bytes that exist. The zeros the buffer starts with
    // end the string after them.
    char all[16] = {};
    image.GetData(all, sizeof all);
    EXPECT_EQ(std::string(all), "abcdef");
}

// Notes which resources are in force at each operator, in order. The pointers are borrowed and are
// good only as long as the page is.
class ResourcesSeen : public ContentHandlers {
public:
    void OperatorReached(const Token&, const ContentInterpreter& interpreter) override
    {
        seen.push_back(interpreter.Resources());
    }
    std::vector<OrelResources*> seen;
};

TEST(OrelXObject, FormRunsWithItsOwnOrItsParentsResources)
{
    struct Case {
        const char* name;
        std::string resources;
        bool own;
    };
    const std::string axial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function "
                              "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>";
    // A form runs with its own resources as soon as they hold one usable entry of any kind listed
    // here. An empty dictionary, or one whose only sub-dictionary is empty, makes it use those of
    // its parent, here the page.
    const Case cases[] = {
        {"no resources", "<< >>", false},
        {"an empty pattern dictionary", "<< /Pattern << >> >>", false},
        // Its gradients are its own: the parent does not know them.
        {"only a shading", "<< /Shading << /Sh0 " + axial + " >> >>", true},
        {"only a pattern", "<< /Pattern << /P0 << /PatternType 2 /Shading " + axial + " >> >> >>", true},
        {"a font", "<< /Font << /F1 20 0 R >> >>", true},
        {"an XObject", "<< /XObject << /Im 21 0 R >> >>", true},
        {"a colour space", "<< /ColorSpace << /CS0 /DeviceRGB >> >>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormDoc forms("<< /Fm 10 0 R >>");
        forms.Form(10, c.resources, "q Q");
        forms.builder.Object(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>").Stream(21, kImage, "x");
        TestDoc doc(forms.builder);
        OrelPage page(doc.Page(0), nullptr, nullptr);
        ResourcesSeen handlers;
        page.GetPageInterpreter().SetHandlers(&handlers);
        OrelXObject& form = *page.GetXObjects().at("Fm");
        form.RunContents(nullptr);
        // The handlers are declared after the page and destroyed before it, so they are taken off
        // while they still exist; otherwise the page's interpreter would be left with a dangling
        // pointer.
        page.GetPageInterpreter().SetHandlers(nullptr);
        // One entry for q and one for Q. Fatal, as the next line reads the first.
        ASSERT_EQ(handlers.seen.size(), 2u);
        // The cast gives both branches of the conditional one common type, since a form and a page
        // are different classes.
        EXPECT_EQ(handlers.seen[0], c.own ? static_cast<OrelResources*>(&form) : &page);
    }
}

// What the resources of one page build from the file's objects: fonts and XObjects when content
// names them, each object once for the page however many resource dictionaries list it.
constexpr int kForms = 40;

// Page 3 paints forms 100.. (each by its own name); every form lists the same fonts (F1 in 20,
// F2 in 21, FBad in 22, which does not build), the same shading 23 and every form before it,
// and shows text in `formFont`.
PdfBuilder FormHeavyDoc(const std::string& formFont)
{
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string pageXObjects;
    std::string content;
    for (int i = 0; i < kForms; ++i) {
        const std::string name = "Fm" + std::to_string(i);
        pageXObjects += "/" + name + " " + std::to_string(100 + i) + " 0 R ";
        content += "/" + name + " Do\n";
    }
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
                      "/Resources << /Font << /F1 20 0 R >> /XObject << " + pageXObjects + ">> >> >>");
    builder.Stream(4, "", content);
    builder.Object(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.Object(21, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    // A composite font without a descendant: nothing of it can be read.
    builder.Object(22, "<< /Type /Font /Subtype /Type0 /BaseFont /Broken /Encoding /Identity-H >>");
    builder.Object(23, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
                       "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>");
    // Extended only after a form has been written, so form i lists forms 0 to i - 1: Fm0 lists
    // none and Fm39 lists 39. No form can reach itself this way, and repeated building would grow
    // quickly with the depth.
    std::string earlier;
    for (int i = 0; i < kForms; ++i) {
        builder.Stream(100 + i,
                       "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << /F1 20 0 R "
                       "/F2 21 0 R /FBad 22 0 R >> /Shading << /Sh 23 0 R >> /XObject << " + earlier + ">> >>",
                       "BT /" + formFont + " 12 Tf (x) Tj ET");
        earlier += "/Fm" + std::to_string(i) + " " + std::to_string(100 + i) + " 0 R ";
    }
    return builder;
}

// Runs the forms that content paints, and nothing else.
class FormRunner : public ContentHandlers {
public:
    void PaintXObject(OrelXObject& xobject, ExtractionContext&, GraphicsState&) override
    {
        // Forms run from inside the handler, so the interpreter is entered again before the outer
        // content has ended. Other subtypes, images among them, are ignored.
        if (xobject.GetSubtype() == "Form")
            xobject.RunContents(nullptr);
    }
};

TEST(ResourceCache, FormsListingTheSameResourcesBuildEachOnce)
{
    TestDoc doc(FormHeavyDoc("F1"));
    VisitedXObjectSet visited;
    OrelPage page(doc.Page(0), nullptr, &visited);
    FormRunner runner;
    page.GetPageInterpreter().SetHandlers(&runner);
    // Loading builds no font and no XObject: nothing has named them yet.
    EXPECT_EQ(visited.cache->fontsBuilt, 0);
    EXPECT_EQ(visited.cache->xobjectsBuilt, 0);

    page.RunContents(nullptr);
    // F1 once for the page and the forms alike; F2 is never named, and the forms that each
    // form lists but does not paint are never built.
    EXPECT_EQ(visited.cache->fontsBuilt, 1);
    EXPECT_EQ(visited.cache->xobjectsBuilt, kForms);
    // One font object for the page and every form.
    OrelFont* pageFont = page.FindFont("F1");
    ASSERT_NE(pageFont, nullptr);
    EXPECT_EQ(pageFont->baseFont, "Helvetica");
    EXPECT_EQ(page.GetXObjects().at("Fm0")->FindFont("F1"), pageFont);

    // Asking for all of them builds the rest once: F2 and the failing FBad, and each earlier
    // form once more as a form inside a form (for every form that lists it).
    OrelXObject& last = *page.GetXObjects().at("Fm" + std::to_string(kForms - 1));
    // F1 and F2; FBad does not build and is left out of the list.
    EXPECT_EQ(last.GetFonts().size(), 2u);
    EXPECT_EQ(last.GetXObjects().size(), static_cast<std::size_t>(kForms - 1));
    // Every nested form is asked for its fonts and its shading as well. These requests must be met
    // from what the page has built already, or the counters below would rise.
    for (const auto& [name, form] : last.GetXObjects()) {
        EXPECT_EQ(form->GetFonts().size(), 2u);
        EXPECT_EQ(form->GetShadings().size(), 1u);
        EXPECT_EQ(form->GetShadings()[0], last.GetShadings()[0]);
    }
    // Attempts are counted and not successes: F1, F2 and the failing FBad make 3.
    EXPECT_EQ(visited.cache->fontsBuilt, 3);
    // 40 forms painted by the page and the 39 listed by the last form make 79. Fm39 is listed by
    // no other form, so it has no second object.
    EXPECT_EQ(visited.cache->xobjectsBuilt, kForms + kForms - 1);
    // Fm30 and the last form both list Fm0 and share one nested object for it.
    EXPECT_EQ(&*page.GetXObjects().at("Fm30")->GetXObjects().at("Fm0"), &*last.GetXObjects().at("Fm0"));
    EXPECT_EQ(visited.cache->shadings.size(), 1u);
}

TEST(ResourceCache, NamesThatFailOrAreUndefinedLeaveNoFontAndAreTriedOnce)
{
    struct Case {
        const char* name;
        const char* formFont;
        int fontsBuilt;
    };
    // A font that fails still counts as one attempt, which with F1 makes 2. A name without a
    // dictionary gives nothing to build, so only F1 is counted.
    const Case cases[] = {
        {"a font that does not build", "FBad", 2},
        {"a name no dictionary defines", "F9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc(FormHeavyDoc(c.formFont));
        VisitedXObjectSet visited;
        OrelPage page(doc.Page(0), nullptr, &visited);
        FormRunner runner;
        page.GetPageInterpreter().SetHandlers(&runner);
        ContentInterpreter& interpreter = page.GetPageInterpreter();
        // Puts the page's F1 in force at size 10 before the form runs, so that a Tf that was
        // simply ignored would show up as F1 still being set. 15 is the length of the content in
        // bytes.
        interpreter.Execute("BT /F1 10 Tf ET", 15, &page, 3);
        page.GetXObjects().at("Fm0")->RunContents(nullptr);
        // The form sets the size; the page's F1 is no longer in force.
        const TextState& text = interpreter.GetTextState();
        // A Tf whose font cannot be found clears the font but still takes the size, 12 in place of
        // 10.
        EXPECT_EQ(text.font, nullptr);
        EXPECT_EQ(text.fontSize, 12);
        // Now all 40 forms name the same bad font. The failure has to be remembered, or the count
        // would grow with each form.
        page.RunContents(nullptr);
        // F1 for the page; FBad once for all the forms that name it.
        EXPECT_EQ(visited.cache->fontsBuilt, c.fontsBuilt);
    }
}

// Two pages listing one composite font (with descriptor, widths and ToUnicode) under other
// names; `toUnicodeFilter` goes into the ToUnicode stream's dictionary.
PdfBuilder SharedFontDoc(const std::string& toUnicodeFilter)
{
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F1 20 0 R >> >> >>");
    builder.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /G7 20 0 R >> >> >>");
    builder.Object(20, "<< /Type /Font /Subtype /Type0 /BaseFont /Shared /Encoding /Identity-H "
                       "/DescendantFonts [21 0 R] /ToUnicode 23 0 R >>");
    // W gives CID 1 a width of 500 and CID 2 a width of 600. Descriptor, descendant and ToUnicode
    // are separate objects, so a reading of the font can show their numbers.
    builder.Object(21, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Shared /FontDescriptor 22 0 R "
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /W [1 [500 600]] >>");
    builder.Object(22, "<< /Type /FontDescriptor /FontName /Shared /Flags 32 /FontBBox [0 -200 1000 800] "
                       "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
    // Code 1 maps to A and code 2 to the two letters fi, a destination longer than one character.
    builder.Stream(23, toUnicodeFilter, "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                                        "2 beginbfchar <0001> <0041> <0002> <00660069> endbfchar");
    return builder;
}

// What the text and the handles of a font read as.
std::string FontReading(const OrelFont& font)
{
    // Three codes of two bytes each: 1 and 2 are in the ToUnicode stream, 3 is not.
    const uint8_t codes[] = {0, 1, 0, 2, 0, 3};
    uint8_t unicode[32] = {};
    const uint32_t length = font.MapCodesToUnicode(codes, sizeof codes, unicode, sizeof unicode, true);
    // The mapped bytes are taken by their count, so zero bytes among them stay in the string and
    // take part in the comparison.
    std::string reading = font.resourceName + " " + font.baseFont + " " + std::string(unicode, unicode + length);
    reading += font.toUnicodeFailed ? " failed" : "";
    // Walks from the font to its descendant and writes the object numbers of dictionary and
    // descriptor for each, so a copy that lost a handle or took a wrong one reads differently.
    for (const OrelFont* part = &font; part; part = part->descendant.get())
        reading += " " + std::to_string(CosGetObjNum(part->fontDict)) + "/" +
                   std::to_string(CosGetObjNum(part->FontDescriptor())) + "/" + part->resourceName;
    if (font.descendant)
        reading += " widths " + std::to_string(font.descendant->cidInfoMap[1].width) + "," +
                   std::to_string(font.descendant->cidInfoMap[2].width);
    return reading;
}

TEST(ResourceCache, PagesAfterTheFirstCopyTheDocumentsFont)
{
    PageLimits lowered = PageLimitsInForce();
    lowered.maxCodesPerCMap = 1000;
    struct Case {
        const char* name;
        const char* toUnicodeFilter;
        const PageLimits* secondPageLimits;
        int fromDocument;
    };
    // The second page may take over the font only if the first read it without a failure and under
    // the same limits. A ToUnicode stream with an unknown filter breaks the first condition, the
    // lowered number of codes the second.
    const Case cases[] = {
        {"the same font again", "", nullptr, 1},
        {"a ToUnicode that does not decode is read again", "/Filter /NoSuchFilter", nullptr, 0},
        {"other limits read it again", "", &lowered, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc(SharedFontDoc(c.toUnicodeFilter));
        VisitedXObjectSet firstVisited;
        OrelPage first(doc.Page(0), nullptr, &firstVisited);
        ASSERT_NE(first.FindFont("F1"), nullptr);
        // Both pages should read the same but for the resource name, F1 on the first and G7 on the
        // second. The name stands at the start and after slashes, and it is replaced in both
        // places. The loop ends because "/G7" does not contain what it searches for.
        std::string expected = FontReading(*first.FindFont("F1"));
        expected.replace(0, 2, "G7");
        for (std::size_t at; (at = expected.find("/F1")) != std::string::npos;)
            expected.replace(at, 3, "/G7");

        // Holds the lowered limits from here to the end of this pass, so they cover the second
        // page but not the first, which has already been read. A case without limits leaves it
        // empty.
        std::optional<ScopedPageLimits> limits;
        if (c.secondPageLimits)
            limits.emplace(*c.secondPageLimits);
        VisitedXObjectSet secondVisited;
        OrelPage second(doc.Page(1), nullptr, &secondVisited);
        ASSERT_NE(second.FindFont("G7"), nullptr);
        // A font taken over from the document counts as built for the page too, so this is 1 in
        // every case; only the next counter tells where the font came from.
        EXPECT_EQ(secondVisited.cache->fontsBuilt, 1);
        EXPECT_EQ(secondVisited.cache->fontsFromDocument, c.fromDocument);
        EXPECT_EQ(FontReading(*second.FindFont("G7")), expected);
    }
}

} // namespace
