// Annotation, action and destination readers, and the widget pass that draws the appearances
// of widgets the form-field builder does not take.
#include "engine/page/annot/DestinationResolver.h"
#include "engine/page/limits/PageLimits.h"
#include "engine/page/annot/PdfAction.h"
#include "engine/page/annot/PdfAnnotation.h"
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/content/OrelText.h"
#include "engine/page/content/TextState.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/path/OrelPath.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/page/resources/OrelResources.h"
#include "engine/page/tests/AnnotTestDoc.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using annottest::TestDoc;

// A single page with no entries of its own, for the tests that only read numbered objects of the
// file.
const std::vector<std::string> kOnePage = {""};

// 16 is the number of Screen and also the answer for a subtype that is missing, unknown, in the
// wrong case or a string instead of a name. A caller that gets 16 therefore can't tell a Screen
// annotation from one without a usable subtype.
TEST(AnnotTest, SubtypeNumbers)
{
    struct Case {
        std::string entry;
        int expected;
    };
    const Case cases[] = {
        {"/Subtype /Text", 0},      {"/Subtype /Link", 1},      {"/Subtype /Movie", 2},
        {"/Subtype /Popup", 14},    {"/Subtype /TrapNet", 15},  {"/Subtype /Widget", 17},
        {"/Subtype /Screen", 16},   {"", 16},                   {"/Subtype (Link)", 16},
        {"/Subtype /link", 16},     {"/Subtype /FileAttachment", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        TestDoc doc("", kOnePage, {{10, "<< /Type /Annot " + c.entry + " >>"}});
        EXPECT_EQ(PdfAnnotation(doc.Object(10)).GetSubtype(), c.expected);
    }
}

// The nearest dictionary wins: object 10 has F 4 and its grandparent 12 has F 8, and the answer is
// 4. Without inheritance only the object's own entries count, so Ff of 10 is the null object
// although its parent has it. In the loop of 13 and 14, Q is found one step up, while MaxLen is on
// neither and the walk has to end by itself with the null object.
TEST(AnnotTest, FieldAttributeInheritsThroughParentsAndEndsOnLoops)
{
    // 10 -> 11 -> 12, and 13 <-> 14 loop.
    TestDoc doc("", kOnePage,
                {{10, "<< /Parent 11 0 R /F 4 >>"},
                 {11, "<< /Parent 12 0 R /Ff 4096 >>"},
                 {12, "<< /FT /Tx /F 8 >>"},
                 {13, "<< /Parent 14 0 R >>"},
                 {14, "<< /Parent 13 0 R /Q 1 >>"}});
    struct Case {
        int object;
        std::string key;
        bool inherit;
        int expectedType;
        int expectedInt;
    };
    // The last column counts only for integers; for the other types its 0 is a filler that the
    // loop below does not compare.
    const Case cases[] = {
        {10, "F", false, kCosTypeInteger, 4},   {10, "Ff", false, kCosTypeNone, 0},
        {10, "Ff", true, kCosTypeInteger, 4096}, {10, "FT", true, kCosTypeName, 0},
        {10, "F", true, kCosTypeInteger, 4},    {13, "Q", true, kCosTypeInteger, 1},
        {13, "MaxLen", true, kCosTypeNone, 0},  {14, "Missing", true, kCosTypeNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.object) + " " + c.key);
        CosObjRef value = PdfAnnotation(doc.Object(c.object)).GetFieldAttribute(c.key, c.inherit);
        EXPECT_EQ(CosGetType(value), c.expectedType);
        if (c.expectedType == kCosTypeInteger) {
            EXPECT_EQ(CosGetInt(value), c.expectedInt);
        }
    }
}

// The partial names are joined with dots from the outermost field down to the field itself. A
// field that has no T, an empty T or a T that is not a string adds nothing, not even a dot, so 12
// reads address.street through the nameless 13. A name ends at its first zero byte, which makes a
// out of the T of 14. Fields 16 and 17 are each other's parent, and each gives its name once:
// loop.top.a.
TEST(AnnotTest, FullNameJoinsAncestorsOutermostFirst)
{
    TestDoc doc("", kOnePage,
                {{10, "<< /T (street) /Parent 11 0 R >>"},
                 {11, "<< /T (address) >>"},
                 {12, "<< /T (street) /Parent 13 0 R >>"},
                 {13, "<< /Parent 11 0 R >>"},
                 {14, "<< /T (a\\000b) /Parent 15 0 R >>"},
                 {15, "<< /T () /Parent 16 0 R >>"},
                 {16, "<< /T (top) /Parent 17 0 R >>"},
                 {17, "<< /T (loop) /Parent 16 0 R >>"},
                 {18, "<< /Parent 11 0 R >>"},
                 {19, "<< /T /name >>"}});
    struct Case {
        int object;
        std::string expected;
    };
    const Case cases[] = {
        {10, "address.street"}, {12, "address.street"}, {14, "loop.top.a"}, {18, "address"}, {19, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(PdfAnnotation(doc.Object(c.object)).GetFullName(), c.expected);
    }
}

// A chain of 300 fields: entries and names come from the nearest 257 nodes only.
TEST(AnnotTest, LongParentChainsAreCut)
{
    // Objects 10 to 309 are each the child of the next number, and 310 is the top. From 10 the top
    // is 300 steps away, past the bound; from 9, which enters the chain at 200, it is 111 steps
    // away and within it.
    std::map<int, std::string> objects;
    const int length = 300;
    for (int i = 0; i < length; ++i)
        objects[10 + i] = "<< /T (n) /Parent " + std::to_string(11 + i) + " 0 R >>";
    objects[10 + length] = "<< /T (top) /FT /Tx >>";
    objects[9] = "<< /T (x) /Parent 200 0 R >>"; // 111 nodes below the top
    TestDoc doc("", kOnePage, objects);
    const PdfAnnotation deep(doc.Object(10));
    EXPECT_EQ(CosGetType(deep.GetFieldAttribute("FT", true)), kCosTypeNone);
    std::string expected = "n";
    // The bound counts ancestors, and the field itself comes on top of them, so the name has
    // maxParentDepth + 1 parts. The first n above is the field's own, and the loop adds one for
    // each ancestor within the bound.
    for (int i = 1; i <= PageLimitsInForce().maxParentDepth; ++i)
        expected += ".n";
    EXPECT_EQ(deep.GetFullName(), expected);
    const PdfAnnotation shallow(doc.Object(9));
    EXPECT_EQ(CosGetType(shallow.GetFieldAttribute("FT", true)), kCosTypeName);
    // Six characters are the length of "top.n.", enough to show that the name starts at the top of
    // the chain.
    EXPECT_EQ(shallow.GetFullName().substr(0, 6), "top.n.");
}

// The kind comes from S alone: object 15 has a URI entry but no S, and is kOther like the
// JavaScript action, which has no kind of its own here. The file specification may be a plain
// string, as in 13, or a dictionary whose own F holds the name, as in 12; both come back as the
// string.
TEST(AnnotTest, ActionKindsAndEntries)
{
    TestDoc doc("", kOnePage,
                {{10, "<< /S /GoTo /D [3 0 R /Fit] >>"},
                 {11, "<< /S /URI /URI (http://a.example) >>"},
                 {12, "<< /S /Launch /F << /Type /Filespec /F (run.exe) >> >>"},
                 {13, "<< /S /GoToR /F (other.pdf) /D [3 /Fit] >>"},
                 {14, "<< /S /JavaScript >>"},
                 {15, "<< /URI (x) >>"},
                 {16, "<< /S /Named /N /NextPage >>"}});
    struct Case {
        int object;
        int kind;
        std::string fileSpec;
    };
    const Case cases[] = {
        {10, PdfAction::kGoTo, ""},        {11, PdfAction::kURI, ""},   {12, PdfAction::kLaunch, "run.exe"},
        {13, PdfAction::kGoToR, "other.pdf"}, {14, PdfAction::kOther, ""}, {15, PdfAction::kOther, ""},
        {16, PdfAction::kNamed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        PdfAction action(doc.Object(c.object));
        EXPECT_EQ(action.GetKind(), c.kind);
        int length = 0;
        // The caller owns the array CosGetString returns, and the length says how many bytes
        // count. A null array is an action without a file name and is compared as the empty
        // string.
        std::unique_ptr<char[]> bytes(CosGetString(action.GetFileSpec(), &length));
        EXPECT_EQ(bytes ? std::string(bytes.get(), length) : std::string(), c.fileSpec);
    }
    EXPECT_EQ(CosGetType(PdfAction(doc.Object(11)).GetURI()), kCosTypeString);
    EXPECT_EQ(CosGetType(PdfAction(doc.Object(10)).GetDestination()), kCosTypeArray);
}

// A name is looked up in the catalog's Dests dictionary and a string in the Dests name tree;
// either may give the destination array itself or a dictionary with the array under D. Page
// indexes start at 0, so object 4, the second page, is 1, and -1 means that no page was found.
TEST(AnnotTest, DestinationsResolveToPageIndexes)
{
    // Pages are 3, 4 and 5. Named destinations: the catalog's Dests (names) and the Dests
    // name tree (strings).
    TestDoc doc("/Dests 20 0 R /Names << /Dests 21 0 R >>", {"", "", ""},
                {{10, "[4 0 R /XYZ 0 792 0]"},
                 {11, "[3 /Fit]"},
                 {12, "[30 0 R /Fit]"},
                 {13, "[41 0 R /Fit]"},
                 {20, "<< /Chapter [5 0 R /Fit] /Wrapped << /D [4 0 R /Fit] >> /Bad 7 >>"},
                 {21, "<< /Names [(arr) [5 0 R /FitH 10] (dict) << /D [3 0 R /Fit] >> (num) 3 (twice) [4 0 R /Fit] "
                      "(twice) [5 0 R /Fit]] >>"},
                 {30, "<< /X /Chapter >>"},
                 {31, "<< /X /Wrapped >>"},
                 {32, "<< /X /Bad >>"},
                 {33, "<< /X /Unknown >>"},
                 {34, "<< /X (arr) >>"},
                 {35, "<< /X (dict) >>"},
                 {36, "<< /X (num) >>"},
                 {37, "<< /X (none) >>"},
                 {38, "<< /X 12 >>"},
                 {39, "<< /X [] >>"},
                 {40, "<< /X (twice) >>"},
                 {41, "2"}});
    struct Case {
        std::string what;
        CosObjRef destination;
        int page;
        bool firstIsPage;
    };
    // Gives the value X has in a carrier object, so that a case can pass a bare name, string,
    // number or empty array as the destination.
    auto x = [&](int object) {
        CosObjRef value;
        CosDictGet(value, doc.Object(object), "X");
        return value;
    };
    // The second round reads every destination afresh and answers from what the first learned
    // of the references in it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // FirstIsPage does not promise an index: a reference to a dictionary that is no page gives
        // true with -1. A first element that is a number is taken as the index without a check
        // against the page count, so [3 /Fit] gives 3 in this file of three pages, and a reference
        // to the number 2 gives 2. An empty array gives index 0 with false.
        const Case cases[] = {
            {"page reference", doc.Object(10), 1, true},
            {"page number of another file", doc.Object(11), 3, false},
            {"dictionary that is not a page", doc.Object(12), -1, true},
            {"reference to a number", doc.Object(13), 2, false},
            {"name with array value", x(30), 2, true},
            {"name with dictionary value", x(31), 1, true},
            {"name with other value", x(32), -1, false},
            {"unknown name", x(33), -1, false},
            {"string with array value", x(34), 2, true},
            {"string with dictionary value", x(35), 0, true},
            {"string with other value", x(36), -1, false},
            {"unknown string", x(37), -1, false},
            {"integer", x(38), -1, false},
            {"empty array", x(39), 0, false},
            {"string named twice: the first", x(40), 1, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case gets a new resolver, so what the second round reuses is not kept in the
            // resolver itself.
            DestinationResolver resolver(doc.Doc(), c.destination);
            EXPECT_EQ(resolver.GetPageIndex(), c.page);
            EXPECT_EQ(resolver.FirstIsPage(), c.firstIsPage);
        }
    }
}

// Records every painted path with the appearance matrix in force when it was painted.
class AppearanceRecorder : public ContentHandlers {
public:
    // The width tells which appearance stream painted the path, as the streams draw boxes of
    // different widths. The matrix is empty when the context had none.
    struct Painted {
        double width;
        std::optional<OrelMatrix> appearance;
    };
    void PaintPath(OrelPath& path, ExtractionContext& context) override
    {
        std::optional<OrelMatrix> matrix;
        // The context holds only a pointer to the matrix, and the pass changes that pointer; the
        // value is copied here so that it can still be read after the run.
        if (context.appearanceMatrix)
            matrix = *context.appearanceMatrix;
        painted.push_back({path.box.right - path.box.left, matrix});
    }
    std::vector<Painted> painted;
};

// What one widget pass painted, in order, and whether the context pointed at the caller's matrix
// again afterwards.
struct WidgetRun {
    std::vector<AppearanceRecorder::Painted> painted;
    bool matrixRestored = false;
};

// Runs the widget pass of page 3 (whose Annots are [10 0 R]) without form fields.
WidgetRun RunWidgets(const std::string& widget, const std::map<int, std::string>& more = {})
{
    std::map<int, std::string> objects = more;
    // The widget goes in last and takes number 10, the one the page's Annots names; an object 10
    // among the extra objects would be replaced.
    objects[10] = widget;
    TestDoc doc("", {"/Annots [10 0 R]"}, objects);
    OrelPage page(doc.Page(0), nullptr, nullptr);
    AppearanceRecorder recorder;
    page.GetPageInterpreter().SetHandlers(&recorder);
    ExtractionContext context(0, "", 50000);
    // A doubling matrix stands in the context before the pass. None of the expected appearance
    // matrices has a factor of 2, so it would show if the pass multiplied it in rather than
    // setting its own.
    const OrelMatrix outer(2, 0, 0, 2, 0, 0);
    context.appearanceMatrix = &outer;
    page.RunWidgetAppearances(&context, doc.Catalog(), 0);
    // The recorder is destroyed before the page, so the interpreter gives up its pointer here.
    page.GetPageInterpreter().SetHandlers(nullptr);
    // Compares addresses, not values: the context must point at the very matrix it had before.
    return {recorder.painted, context.appearanceMatrix == &outer};
}

TEST(AnnotTest, WidgetAppearanceIsDrawnUnlessHiddenOrStateless)
{
    // The text between "stream:" and the bar is the stream's dictionary entries, and what follows
    // the bar is its content. Stream 20 paints a box 10 wide and 21 one 30 wide, which is how a
    // case tells the states apart.
    const std::map<int, std::string> streams = {
        {20, "stream:|0 0 10 10 re f"},
        {21, "stream:|0 0 30 10 re f"},
        {22, "stream:/Matrix [1 0 0 1 5 6]|0 0 10 10 re f"},
        {23, "stream:|"},
    };
    struct Case {
        std::string what;
        std::string widget;
        std::vector<double> widths;
    };
    const std::string rect = "/Subtype /Widget /Rect [50 600 150 620] ";
    // The flags are bits of F: 2 is hidden and 32 is no view, and both keep the widget from being
    // drawn; 4, print, does not matter. F counts only on the widget itself, so the parent's 2
    // hides nothing. When N is a dictionary of states, AS must name one of them: Off is drawn if
    // it has a stream, and a missing or unknown state draws nothing.
    const Case cases[] = {
        {"plain", rect + "/AP << /N 20 0 R >>", {10}},
        {"hidden", rect + "/F 2 /AP << /N 20 0 R >>", {}},
        {"no view", rect + "/F 32 /AP << /N 20 0 R >>", {}},
        {"print", rect + "/F 4 /AP << /N 20 0 R >>", {10}},
        {"state Off", rect + "/AS /Off /AP << /N << /Yes 20 0 R /Off 21 0 R >> >>", {30}},
        {"state Yes", rect + "/AS /Yes /AP << /N << /Yes 20 0 R /Off 21 0 R >> >>", {10}},
        {"no state", rect + "/AP << /N << /Yes 20 0 R /Off 21 0 R >> >>", {}},
        {"unknown state", rect + "/AS /Maybe /AP << /N << /Yes 20 0 R >> >>", {}},
        {"no AP", rect, {}},
        {"AP without N", rect + "/AP << /D 20 0 R >>", {}},
        {"N not a stream", rect + "/AP << /N 7 >>", {}},
        {"empty stream", rect + "/AP << /N 23 0 R >>", {}},
        {"not a widget", "/Subtype /Square /Rect [0 0 1 1] /AP << /N 20 0 R >>", {}},
        {"hidden flag inherited only", rect + "/Parent << /F 2 >> /AP << /N 20 0 R >>", {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WidgetRun run = RunWidgets("<< " + c.widget + " >>", streams);
        std::vector<double> widths;
        for (const auto& p : run.painted)
            widths.push_back(p.width);
        EXPECT_EQ(widths, c.widths);
        // Holds for the widgets that draw nothing too: skipping one must not leave a changed
        // matrix behind.
        EXPECT_TRUE(run.matrixRestored);
    }
}

// What the page draws within a drawn widget's box, and the box's parts, is the field's look;
// what stands outside it is not. A widget with no box of its own marks nothing.
TEST(AnnotTest, DrawingsInADrawnWidgetsBoxAreMarked)
{
    struct Case {
        std::string what;
        std::string appearance;
        std::vector<bool> marked;
    };
    // The four flags stand for under, stroked, part and beside, in that order. The BBox has the
    // size of Rect, 100 by 20, so once moved to (50, 600) it covers 50 to 150 across and 600 to
    // 620 up. Without a BBox the widget is still drawn, but there is no box to compare with and
    // nothing is marked.
    const Case cases[] = {
        {"box given", "stream:/BBox [0 0 100 20]|0 0 100 20 re f", {true, true, true, false}},
        {"no box", "stream:|0 0 100 20 re f", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDoc doc("", {"/Annots [10 0 R]"},
                    {{10, "<< /Subtype /Widget /Rect [50 600 150 620] /AP << /N 20 0 R >> >>"}, {20, c.appearance}});
        OrelPage page(doc.Page(0), nullptr, nullptr);
        AppearanceRecorder recorder;
        page.GetPageInterpreter().SetHandlers(&recorder);
        ExtractionContext context(0, "", 50000);
        // Puts a path with the given box on the page's list and returns the same object, so that
        // its flag can be read after the pass. Assigning through CEDOCRect sets the rectangle and
        // leaves the rest of the path as constructed.
        auto add = [&](const CEDOCRect& box) {
            auto* path = new CEDOCPath;
            path->CEDOCRect::operator=(box);
            context.Page()->paths.AddTail(path);
            return path;
        };
        // Half a unit inside the widget's box on each side.
        CEDOCPath* under = add(CEDOCRect(50.5f, 619.5f, 149.5f, 600.5f));
        // Reaches 1.5 units past the box on each side, as the stroke of a border does, and still
        // counts as within it.
        CEDOCPath* stroked = add(CEDOCRect(48.5f, 621.5f, 151.5f, 598.5f));
        // The left edge of the stroked box, from 48.5 to 49.5, so wholly to the left of the
        // widget's 50. It is not on the page's list itself: the pass can reach it only through the
        // sub-paths of stroked.
        CEDOCPath* part = new CEDOCPath;
        part->CEDOCRect::operator=(CEDOCRect(48.5f, 621.5f, 49.5f, 598.5f));
        stroked->subPaths = new CEDOCObList(10);
        stroked->subPaths->AddTail(part);
        // Starts at 160, ten units past the box's right edge at 150, which is too far to be taken
        // for the field's look.
        CEDOCPath* beside = add(CEDOCRect(160, 620, 200, 600));
        page.RunWidgetAppearances(&context, doc.Catalog(), 0);
        page.GetPageInterpreter().SetHandlers(nullptr);
        // The outer parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ((std::vector<bool>{under->inFormWidget, stroked->inFormWidget, part->inFormWidget,
                                     beside->inFormWidget}),
                  c.marked);
    }
}

// The first two numbers of Rect are added to the translation of the form's Matrix: 5 and 6 with a
// Rect at 50, 600 give 55 and 606, and the other four values stay as they are. A BBox of 1 by 1 in
// a Rect of 100 by 20 is not stretched to fit. Rect is used as written, so [150 620 50 600] moves
// by 150 and 620 and not by its smaller corner; without a Rect nothing is moved.
TEST(AnnotTest, AppearanceMatrixIsTranslatedToTheRectAndNotScaled)
{
    const std::map<int, std::string> streams = {
        {20, "stream:/BBox [0 0 1 1]|0 0 10 10 re f"},
        {22, "stream:/Matrix [0 1 -1 0 5 6]|0 0 10 10 re f"},
    };
    struct Case {
        std::string what;
        std::string widget;
        OrelMatrix expected;
    };
    const Case cases[] = {
        {"no Matrix", "/Rect [50 600 150 620] /AP << /N 20 0 R >>", OrelMatrix(1, 0, 0, 1, 50, 600)},
        {"Matrix", "/Rect [50 600 150 620] /AP << /N 22 0 R >>", OrelMatrix(0, 1, -1, 0, 55, 606)},
        {"Rect as written", "/Rect [150 620 50 600] /AP << /N 20 0 R >>", OrelMatrix(1, 0, 0, 1, 150, 620)},
        {"no Rect", "/AP << /N 20 0 R >>", OrelMatrix(1, 0, 0, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WidgetRun run = RunWidgets("<< /Subtype /Widget " + c.widget + " >>", streams);
        // An assertion, because the lines after it read the first entry and would run past the end
        // of an empty list.
        ASSERT_EQ(run.painted.size(), 1u);
        ASSERT_TRUE(run.painted[0].appearance);
        const OrelMatrix& m = *run.painted[0].appearance;
        // Exact comparison works here because the values are small whole numbers, which floating
        // point holds and adds without rounding.
        EXPECT_EQ(m.a, c.expected.a);
        EXPECT_EQ(m.b, c.expected.b);
        EXPECT_EQ(m.c, c.expected.c);
        EXPECT_EQ(m.d, c.expected.d);
        EXPECT_EQ(m.e, c.expected.e);
        EXPECT_EQ(m.f, c.expected.f);
        EXPECT_TRUE(run.matrixRestored);
    }
}

// Names the XObjects that appearances paint, to show which resources they ran with.
class XObjectRecorder : public ContentHandlers {
public:
    void PaintXObject(OrelXObject& xobject, ExtractionContext&, GraphicsState&) override
    {
        // The name is the one the resources gave the XObject, the only thing that tells the two
        // forms below apart.
        names.push_back(xobject.GetXObjectName());
    }
    std::vector<std::string> names;
};

TEST(AnnotTest, AppearanceRunsWithItsOwnResourcesElseThePages)
{
    struct Case {
        std::string what;
        std::string appearance;
        std::vector<std::string> painted;
    };
    // Each appearance asks for both names, but Own is only in the appearance's resources and Page
    // only in the page's, so what gets painted shows which resources were used. An empty Resources
    // dictionary is enough to shut out the page's, and then neither name is found.
    // OrelXObject::RunContents differs: a form in whose resources nothing is found runs with its
    // parent's.
    const Case cases[] = {
        {"own resources", "stream:/Resources << /XObject << /Own 41 0 R >> >>|/Own Do /Page Do", {"Own"}},
        {"no resources", "stream:|/Own Do /Page Do", {"Page"}},
        {"empty resources", "stream:/Resources << >>|/Own Do /Page Do", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDoc doc("", {"/Annots [10 0 R] /Resources << /XObject << /Page 40 0 R >> >>"},
                    {{10, "<< /Subtype /Widget /Rect [0 0 10 10] /AP << /N 20 0 R >> >>"},
                     {20, c.appearance},
                     {40, "stream:/Subtype /Form /BBox [0 0 1 1]|"},
                     {41, "stream:/Subtype /Form /BBox [0 0 1 1]|"}});
        OrelPage page(doc.Page(0), nullptr, nullptr);
        XObjectRecorder recorder;
        page.GetPageInterpreter().SetHandlers(&recorder);
        ExtractionContext context(0, "", 50000);
        page.RunWidgetAppearances(&context, doc.Catalog(), 0);
        page.GetPageInterpreter().SetHandlers(nullptr);
        EXPECT_EQ(recorder.names, c.painted);
    }
}

// Names the font of every text an appearance shows.
class FontRecorder : public ContentHandlers {
public:
    void ShowText(OrelText& text, ExtractionContext&, OrelText*) override
    {
        // A text without a state or a font is recorded as an empty name, so the list still has one
        // entry for each text shown.
        fonts.push_back(text.textState && text.textState->font ? text.textState->font->baseFont : "");
    }
    std::vector<std::string> fonts;
};

TEST(AnnotTest, AppearanceShowsTextInTheFontAnEarlierAppearanceSet)
{
    // The second appearance sets no font: it shows in the one the first set from its own
    // resources, which must still be there when the second runs and after the pass.
    TestDoc doc("", {"/Annots [10 0 R 11 0 R]"},
                {{10, "<< /Subtype /Widget /Rect [0 0 10 10] /AP << /N 20 0 R >> >>"},
                 {11, "<< /Subtype /Widget /Rect [0 20 10 30] /AP << /N 21 0 R >> >>"},
                 {20, "stream:/Resources << /Font << /F1 30 0 R >> >>|BT /F1 12 Tf (A) Tj ET"},
                 {21, "stream:|BT (B) Tj ET"},
                 {30, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
    OrelPage page(doc.Page(0), nullptr, nullptr);
    FontRecorder recorder;
    page.GetPageInterpreter().SetHandlers(&recorder);
    ExtractionContext context(0, "", 50000);
    page.RunWidgetAppearances(&context, doc.Catalog(), 0);
    // Only stream 20 has a Tf and a Font dictionary. The second Helvetica is the text B of stream
    // 21, which has neither.
    EXPECT_EQ(recorder.fonts, (std::vector<std::string>{"Helvetica", "Helvetica"}));
    const char more[] = "BT (C) Tj ET";
    // The page's own resources have no font at all, so C can only show in the font that is still
    // set from the first widget. The size leaves out the literal's closing zero byte, which is not
    // content.
    page.GetPageInterpreter().Execute(more, sizeof more - 1, &page, 0);
    EXPECT_EQ(recorder.fonts.size(), 3u);
    EXPECT_EQ(recorder.fonts.back(), "Helvetica");
    // The recorder is detached only now because it also has to hear the text run after the pass.
    page.GetPageInterpreter().SetHandlers(nullptr);
}

// An appearance that throws leaves the pass with the context's matrix put back.
class ThrowingPainter : public ContentHandlers {
public:
    // Throws a standard exception rather than one derived from OrelException, so the pass has to
    // stop that kind as well.
    void PaintPath(OrelPath&, ExtractionContext&) override { throw std::runtime_error("painter"); }
};

TEST(AnnotTest, AppearanceMatrixIsPutBackWhenAnAppearanceThrows)
{
    TestDoc doc("", {"/Annots [10 0 R]"},
                {{10, "<< /Subtype /Widget /Rect [1 2 3 4] /AP << /N 20 0 R >> >>"}, {20, "stream:|0 0 1 1 re f"}});
    OrelPage page(doc.Page(0), nullptr, nullptr);
    ThrowingPainter painter;
    page.GetPageInterpreter().SetHandlers(&painter);
    ExtractionContext context(0, "", 50000);
    EXPECT_NO_THROW(page.RunWidgetAppearances(&context, doc.Catalog(), 0));
    // The test sets no matrix before the pass, so null is the value that has to be put back; the
    // matrix built for the widget must not stay in the context.
    EXPECT_EQ(context.appearanceMatrix, nullptr);
    page.GetPageInterpreter().SetHandlers(nullptr);
}

// An appearance that does not parse or decode is left out and named in the page's notes; the
// widgets after it are drawn, in the state from before it.
TEST(AnnotTest, AppearanceThatFailsSpoilsOnlyItself)
{
    // The zero byte is added as a char because it would end a literal. As the whole of the data it
    // is 8 bits, less than the 9 bits of a first LZW code.
    const std::string damagedLzw = std::string("stream:/Filter /LZWDecode|") + '\0';
    TestDoc doc("", {"/Annots [10 0 R 11 0 R 12 0 R 13 0 R]"},
                {{10, "<< /Subtype /Widget /Rect [0 0 10 10] /AP << /N 20 0 R >> >>"},
                 {11, "<< /Subtype /Widget /Rect [0 20 10 30] /AP << /N 21 0 R >> >>"},
                 {12, "<< /Subtype /Widget /Rect [0 40 10 50] /AP << /N 22 0 R >> >>"},
                 {13, "<< /Subtype /Widget /Rect [0 60 10 70] /AP << /N 23 0 R >> >>"},
                 {20, "stream:/Resources << /Font << /F1 30 0 R >> >>|BT /F1 12 Tf (A) Tj ET"},
                 {21, "stream:|]\n/Tx BMC\nEMC\n"},
                 {22, damagedLzw},
                 {23, "stream:|BT (B) Tj ET"},
                 {30, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
    OrelPage page(doc.Page(0), nullptr, nullptr);
    FontRecorder recorder;
    page.GetPageInterpreter().SetHandlers(&recorder);
    ExtractionContext context(0, "", 50000);
    ASSERT_NO_THROW(page.RunWidgetAppearances(&context, doc.Catalog(), 0));
    page.GetPageInterpreter().SetHandlers(nullptr);
    // Widgets 10 and 13 show their texts. 13 sets no font and has no resources, so its Helvetica
    // is the one 10 set, carried past the two widgets that failed in between.
    EXPECT_EQ(recorder.fonts, (std::vector<std::string>{"Helvetica", "Helvetica"}));
    // One note for each widget left out, in the order of Annots. The count is asserted because the
    // next lines index the list.
    ASSERT_EQ(context.statusNotes.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks how the note
    // begins and leaves the reason after it open; the whole note is printed on a mismatch.
    EXPECT_EQ(context.statusNotes[0].rfind("appearance of widget 11 left out", 0), 0u) << context.statusNotes[0];
    EXPECT_EQ(context.statusNotes[1].rfind("appearance of widget 12 left out", 0), 0u) << context.statusNotes[1];
}

} // namespace
