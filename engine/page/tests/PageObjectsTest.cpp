/*
 * Checks the page object model with unit tests: type codes, default values, line direction, image
 * buffer sizes and, above all, what a copy shares with its source. The usual path is to build an
 * object, give it distinctive values and objects of its own, copy it and compare the two. Some
 * tests then delete or clear one side and read the other, which would expose shared storage. Each
 * test builds its own objects, so no state passes between tests and their order does not matter.
 */
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCMarkedContent.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/SpatialGrid.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns a heap phrase that the caller must own, either in a unique_ptr or by handing it to a
// path. Letter i is 10 units wide and starts at 10 * i, with id 100 + i, so "abc" gives letters at
// 0, 10 and 20 with ids 100 to 102. The text must end in a zero, which stops the loop.
CEDOCPhrase* PhraseWithLetters(const char16_t* text)
{
    // The box is fixed at 30 units wide whatever the text, which matches three letters; the four
    // letters of "wxyz" reach 40. No test here depends on the two agreeing.
    auto* p = new CEDOCPhrase(1.0f, 0, 0x0000FF, 0xFFFFFF, text, CEDOCPhrase::TYPE_TEXT, 0, nullptr, 12,
                              CEDOCRect(0, 12, 30, 0), 7);
    for (int i = 0; text[i]; ++i)
        p->letters.AddTail(new CEDOCLetter(1.0f, 0, 0, 0xFFFFFF, text[i], nullptr, 12,
                                           CEDOCRect(10.0f * i, 12, 10.0f * i + 10, 0), 100 + i));
    return p;
}

// Copies through the concrete class although the caller holds only a base reference. The cast is
// unchecked, so T must be the object's real class or one of its bases; any other pairing is
// undefined behaviour.
template <class T>
std::unique_ptr<CEDOCConstruct> CopyAs(const CEDOCConstruct& object)
{
    return std::make_unique<T>(static_cast<const T&>(object));
}

TEST(PageObjects, TypeCodes)
{
    CEDOCPath path;
    const CEDOCRect box(0, 12, 30, 0);
    struct Case {
        const char* name;
        std::unique_ptr<CEDOCConstruct> object;
        int type;
        // Names the class whose copy constructor runs, since the pointer in object hides it. It
        // has to be kept in step with the make_unique call of the same row. The map zone row uses
        // its base CDocRegion, so only that part of the zone is copied.
        std::unique_ptr<CEDOCConstruct> (*copy)(const CEDOCConstruct&);
    };
    Case cases[] = {
        {"construct", std::make_unique<CEDOCConstruct>(), 0, CopyAs<CEDOCConstruct>},
        {"construct of a box", std::make_unique<CEDOCConstruct>(box, 1), 0, CopyAs<CEDOCConstruct>},
        {"phrase", std::make_unique<CEDOCPhrase>(), 3, CopyAs<CEDOCPhrase>},
        {"phrase of values",
         std::make_unique<CEDOCPhrase>(1.0f, 0, 0, 0xFFFFFF, u"a", CEDOCPhrase::TYPE_TEXT, 0, nullptr, 12, box, 2), 3,
         CopyAs<CEDOCPhrase>},
        {"image", std::make_unique<CEDOCImage>(), 4, CopyAs<CEDOCImage>},
        {"line", std::make_unique<CEDOCLine>(), 5, CopyAs<CEDOCLine>},
        {"path", std::make_unique<CEDOCPath>(), 5, CopyAs<CEDOCPath>},
        {"region", std::make_unique<CDocRegion>(path, kNoColor), 5, CopyAs<CDocRegion>},
        {"region of a colour", std::make_unique<CDocRegion>(0x123456u), 5, CopyAs<CDocRegion>},
        {"map zone", std::make_unique<CSpatialMapZone>(1, 2, box), 5, CopyAs<CDocRegion>},
        {"hyperlink", std::make_unique<CEDOCHyperlink>(), 6, CopyAs<CEDOCHyperlink>},
        {"hyperlink of values", std::make_unique<CEDOCHyperlink>(CEDOCHyperlink::HL_URL, u"x", -1, box, 3), 6,
         CopyAs<CEDOCHyperlink>},
        {"hyperlink2", std::make_unique<CEDOCHyperlink2>(), 6, CopyAs<CEDOCHyperlink2>},
        {"letter", std::make_unique<CEDOCLetter>(), 7, CopyAs<CEDOCLetter>},
        {"letter of values", std::make_unique<CEDOCLetter>(1.0f, 0, 0, 0xFFFFFF, 'a', nullptr, 12, box, 4), 7,
         CopyAs<CEDOCLetter>},
        {"form field", std::make_unique<CEDOCFormField>(1), 9, CopyAs<CEDOCFormField>},
        {"marked content", std::make_unique<CEDOCMarkedContent>(3, 0, 0), 10, CopyAs<CEDOCMarkedContent>},
    };
    // A non-const reference is needed: the rows hold unique_ptrs, which cannot be copied, and the
    // end of the loop body takes the object out of its row.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object->GetType(), c.type);
        // The type code belongs to the class being constructed, not to the values copied, so a
        // derived copy constructor must end with its own code and not the 0 of a plain construct.
        EXPECT_EQ(c.copy(*c.object)->GetType(), c.type);
        // A plain construct copied from any object is a plain construct, and assignment
        // between constructs leaves each its own type.
        CEDOCConstruct plain(*c.object);
        EXPECT_EQ(plain.GetType(), 0);
        // A value other than the default 0 proves that the assignment through the base reference
        // really copies fields, while the type code stays as it was.
        plain.mark = 8;
        *c.object = plain;
        EXPECT_EQ(c.object->mark, 8);
        EXPECT_EQ(c.object->GetType(), c.type);
        CEDOCConstruct target;
        target = *c.object;
        EXPECT_EQ(target.GetType(), 0);
        // Deleting through the root runs the whole destructor chain.
        CEDOCObject* root = c.object.release();
        // release() has emptied the unique_ptr, so this is the only delete of the object; with
        // get() the table would delete it a second time when it goes out of scope.
        delete root;
    }
}

TEST(PageObjects, Defaults)
{
    // Coordinates and width start at -1 and not 0, because 0 is an ordinary coordinate and could
    // not be told from a value that was set.
    CEDOCLine line;
    EXPECT_EQ(line.x1, -1.0f);
    EXPECT_EQ(line.y2, -1.0f);
    EXPECT_EQ(line.lineWidth, -1.0f);
    EXPECT_EQ(line.lineColor, 0u);

    CEDOCPath path;
    EXPECT_EQ(path.kind, 0);
    EXPECT_EQ(path.phraseIndex, -1);
    EXPECT_EQ(path.fillColor, 0xFFFFFFu);
    EXPECT_EQ(path.strokeColor, 0xFFFFFFu);
    EXPECT_EQ(path.color, kNoColor);
    EXPECT_EQ(path.IsHorizontalLine(), 0);

    CEDOCConstruct c;
    EXPECT_EQ(c.id, -1);
    EXPECT_EQ(c.state, 0);
    EXPECT_EQ(c.mark, 0);
    EXPECT_EQ(c.IsEmpty(), 1);

    CEDOCPhrase phrase;
    EXPECT_EQ(phrase.backgroundColor, 0xFFFFFFu);
    EXPECT_EQ(phrase.Table()[0], 0xFF);
    // Together with entry 0 this looks at both ends of the range 0 to 4095, so a fill that stops
    // short of the last entry would show.
    EXPECT_EQ(phrase.Table()[4095], 0xFF);
    EXPECT_EQ(phrase.scriptOffset, 0.0f);

    CEDOCHyperlink link;
    EXPECT_EQ(link.page, -1);
    CEDOCFormField field(2);
    EXPECT_EQ(field.formatKind, 9);
    // The default has bit 31 set, so it lies outside the 24-bit range and cannot equal a colour
    // such as the 0xFF used in the form field copy test.
    EXPECT_EQ(field.borders[3].color, 0x80000000u);
    // The arguments are the mcid and the two starting counters. The end counters stay at -1 until
    // someone sets them, so an open range differs from one that ends at counter 0.
    CEDOCMarkedContent mc(4, 10, 20);
    EXPECT_EQ(mc.objectCounterAtEnd, -1);
    EXPECT_EQ(mc.phraseCounterAtEnd, -1);
}

TEST(PageObjects, StraightLineDirection)
{
    struct Case {
        int kind;
        float x1, y1, x2, y2;
        int horizontal, vertical;
    };
    // Direction allows some slope: 10 across and 1 up is horizontal, and 1 across and 10 up is
    // vertical, but 5 by 5 is neither. The last row runs from x = 10 back to 0 and is still
    // horizontal, so the sign of the difference must not count. The kind 2 row is perfectly level
    // yet gives 0 for both, because the kind is tested as well as the points.
    const Case cases[] = {
        {1, 0, 0, 10, 1, 1, 0},  {1, 0, 0, 1, 10, 0, 1}, {1, 0, 0, 5, 5, 0, 0},
        {1, 5, 5, 0, 0, 0, 0},   {2, 0, 0, 10, 0, 0, 0}, {1, 10, 3, 0, 4, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
        CEDOCPath p;
        p.kind = c.kind;
        p.x1 = c.x1, p.y1 = c.y1, p.x2 = c.x2, p.y2 = c.y2;
        EXPECT_EQ(p.IsHorizontalLine(), c.horizontal);
        EXPECT_EQ(p.IsVerticalLine(), c.vertical);
    }
}

TEST(PageObjects, PhraseCopyOwnsNewLetters)
{
    std::unique_ptr<CEDOCPhrase> original(PhraseWithLetters(u"abc"));
    original->SideBuffer() = {1, 2, 3, 0};
    original->Table()[17] = 3;
    original->mark = 5;
    original->state = 10;
    // Held by a raw pointer so that the copy can be deleted halfway through the test, while the
    // original is still in use.
    auto* copy = new CEDOCPhrase(*original);
    ASSERT_EQ(copy->letters.GetCount(), 3);
    ListPosition a = original->letters.GetHeadPosition();
    ListPosition b = copy->letters.GetHeadPosition();
    // GetNext returns the current element and moves the position on, so both lists advance in
    // step. The count check above matters because this loop stops quietly at the end of the
    // shorter list.
    while (a && b) {
        auto* la = static_cast<CEDOCLetter*>(original->letters.GetNext(a));
        auto* lb = static_cast<CEDOCLetter*>(copy->letters.GetNext(b));
        // Different addresses with equal codes and ids mean that the letters were duplicated, not
        // shared.
        EXPECT_NE(la, lb);
        EXPECT_EQ(la->charCode, lb->charCode);
        EXPECT_EQ(la->id, lb->id);
    }
    EXPECT_TRUE(copy->text == u"abc");
    EXPECT_EQ(copy->SideBuffer(), original->SideBuffer());
    EXPECT_EQ(copy->Table()[17], 3);
    EXPECT_EQ(copy->mark, 5);
    EXPECT_EQ(copy->state, 10);
    delete copy;
    auto* first = static_cast<CEDOCLetter*>(original->letters.GetHead());
    EXPECT_EQ(first->charCode, u'a') << "the original's letters survive the copy's deletion";

    // CopyFrom replaces the letters it had.
    std::unique_ptr<CEDOCPhrase> target(PhraseWithLetters(u"wxyz"));
    // The target starts with four letters and must end with three; a CopyFrom that only appended
    // would leave seven.
    target->CopyFrom(*original);
    EXPECT_EQ(target->letters.GetCount(), 3);
    EXPECT_TRUE(target->text == "abc");

    // A copy for a writer that reads no letters has the fields alone.
    std::unique_ptr<CEDOCPhrase> bare(CEDOCPhrase::CopyWithoutLetters(*original));
    // Only the letter list is left out: the text, the state of 10 and the font still match, and
    // the source keeps its three letters.
    EXPECT_EQ(bare->letters.GetCount(), 0);
    EXPECT_TRUE(bare->text == "abc");
    EXPECT_EQ(bare->state, original->state);
    EXPECT_EQ(bare->font, original->font);
    EXPECT_EQ(original->letters.GetCount(), 3);
}

TEST(PageObjects, PathCopyIsDeep)
{
    CEDOCPath path;
    path.kind = CEDOCPath::kGeneralPath;
    path.segmentStyle = CEDOCPath::kCircle;
    path.curveControl[0] = 50, path.curveControl[1] = 60, path.curveControl[2] = 5, path.curveControl[3] = 5;
    path.subPaths = new CEDOCObList(10);
    // The raw pointer is kept to compare addresses later; after AddTail the list holds the object
    // and the test must not delete it.
    auto* sub = new CEDOCPath;
    sub->paintFlags = CEDOCPath::kStroke;
    path.subPaths->AddTail(sub);
    path.values = {1, 2, 3};
    // The phrase, the image and the clip path are handed to the path through raw pointers, and the
    // test deletes none of them itself. Each needs a duplicate in the copy, or two paths would
    // hold the same object.
    path.linkedText = PhraseWithLetters(u"hi");
    path.linkedImage = new CEDOCImage;
    path.linkedImage->name = "Im1";
    path.clipPath = new CEDOCPath;
    path.clipPath->kind = CEDOCPath::kRectangle;

    auto* copy = new CEDOCPath(path);
    ASSERT_NE(copy->subPaths, nullptr);
    ASSERT_EQ(copy->subPaths->GetCount(), 1);
    EXPECT_NE(copy->subPaths->GetHead(), sub);
    EXPECT_EQ(static_cast<CEDOCPath*>(copy->subPaths->GetHead())->paintFlags, CEDOCPath::kStroke);
    ASSERT_NE(copy->linkedText, nullptr);
    EXPECT_NE(copy->linkedText, path.linkedText);
    EXPECT_EQ(copy->linkedText->letters.GetCount(), 2);
    ASSERT_NE(copy->linkedImage, nullptr);
    EXPECT_TRUE(copy->linkedImage->name == "Im1");
    ASSERT_NE(copy->clipPath, nullptr);
    EXPECT_NE(copy->clipPath, path.clipPath);
    EXPECT_EQ(copy->clipPath->kind, CEDOCPath::kRectangle);
    EXPECT_EQ(copy->values, path.values);
    EXPECT_EQ(copy->curveControl[2], 5.0f);
    delete copy;
    // Reads the sub-path after the copy has gone; had the copy shared it, this would be a read of
    // freed memory.
    EXPECT_EQ(static_cast<CEDOCPath*>(path.subPaths->GetHead())->paintFlags, CEDOCPath::kStroke);

    // A region built from a path takes the colour from its second argument and duplicates the clip
    // path, so it does not depend on the path's own one.
    CDocRegion region(path, 0x00FF00);
    EXPECT_EQ(region.regionColor, 0x00FF00u);
    ASSERT_NE(region.clipPath, nullptr);
    EXPECT_NE(region.clipPath, path.clipPath);
}

TEST(PageObjects, ImageDataSizeAndCopy)
{
    struct Case {
        int width, height, bpc, model, alignment, expected;
    };
    // A row is width * components * bits, rounded up to the alignment, which is counted in bits.
    // First row: 10 * 3 * 8 = 240 bits, rounded to 256, is 32 bytes, and two rows make 64. Model 2
    // has four components, so 3 * 4 * 8 bits is 12 bytes. Model 7 has one: 9 bits round up to 16,
    // and three rows make 6 bytes. Input that gives no usable size returns 0.
    const Case cases[] = {
        {10, 2, 8, 1, 32, 64}, {1, 1, 1, 0, 8, 1}, {3, 1, 8, 2, 8, 12}, {9, 3, 1, 7, 8, 6},
        {5, 5, 8, 0, 0, 0},    // no alignment
        {-1, 5, 8, 0, 8, 0},   // nonsense geometry
        {1 << 30, 1 << 30, 8, 1, 8, 0}, // too large for an int
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " bpc " << c.bpc << " model " << c.model);
        CEDOCImage image;
        image.width = c.width, image.height = c.height, image.bitsPerComponent = c.bpc;
        image.colorModel = c.model, image.rowAlignment = c.alignment;
        EXPECT_EQ(image.GetDataSize(), c.expected);
    }

    CEDOCImage image;
    // Starts at -1, which no buffer size can be, so the check below fails if GetData does not
    // write it.
    int size = -1;
    EXPECT_NE(image.GetData(&size), nullptr);
    EXPECT_EQ(size, 1) << "a one-byte buffer by default";
    const uint8_t pixels[] = {1, 2, 3, 4};
    EXPECT_EQ(image.SetData(pixels, 4), 1);
    image.palette = {0xFF0000, 0x00FF00};
    image.maskImage = new CEDOCImage;
    image.maskImage->maskFlag = 1;
    image.clipPath = new CEDOCPath;
    CEDOCImage copy(image);
    const uint8_t* data = copy.GetData(&size);
    ASSERT_EQ(size, 4);
    EXPECT_NE(data, image.GetData());
    EXPECT_EQ(data[3], 4);
    EXPECT_EQ(copy.palette, image.palette);
    ASSERT_NE(copy.maskImage, nullptr);
    EXPECT_NE(copy.maskImage, image.maskImage);
    EXPECT_EQ(copy.maskImage->maskFlag, 1);
    EXPECT_NE(copy.clipPath, image.clipPath);
    // A null source drops the buffer and still reports success. The length of 10 is ignored, so
    // GetData then gives null and a size of 0.
    EXPECT_EQ(image.SetData(nullptr, 10), 1);
    EXPECT_EQ(image.GetData(&size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(PageObjects, LetterLineAndMarkedContentCopiesKeepEveryField)
{
    CEDOCLetter letter(2.0f, 90, 0x112233, 0x445566, 'q', nullptr, 11, CEDOCRect(1, 9, 5, 2), 6);
    letter.flag = 3;
    // Corners get x = 0 to 3 and y = 10 to 13, and the text state gets 100 to 107, so a copy that
    // mixes up axes or elements, or stops early, gives a wrong number.
    for (int i = 0; i < 4; ++i)
        letter.corners[i] = {static_cast<float>(i), static_cast<float>(10 + i)};
    for (int i = 0; i < 8; ++i)
        letter.textState[i] = 100u + static_cast<uint32_t>(i);
    letter.baselineStart = {1, 2};
    letter.baselineEnd = {5, 2};
    letter.mark = 4;
    const CEDOCLetter letterCopy(letter);
    EXPECT_EQ(letterCopy.id, 6);
    EXPECT_EQ(letterCopy.right, 5.0f);
    EXPECT_EQ(letterCopy.mark, 4);
    EXPECT_EQ(letterCopy.angle, 90.0f);
    EXPECT_EQ(letterCopy.textColor, 0x112233u);
    EXPECT_EQ(letterCopy.backgroundColor, 0x445566u);
    EXPECT_EQ(letterCopy.charCode, 'q');
    EXPECT_EQ(letterCopy.size, 11.0f);
    EXPECT_EQ(letterCopy.scale, 2.0f);
    EXPECT_EQ(letterCopy.flag, 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(letterCopy.corners[i].x, letter.corners[i].x);
        EXPECT_EQ(letterCopy.corners[i].y, letter.corners[i].y);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(letterCopy.textState[i], letter.textState[i]);
    EXPECT_EQ(letterCopy.baselineStart.x, 1.0f);
    EXPECT_EQ(letterCopy.baselineEnd.x, 5.0f);

    CEDOCLine line;
    // The bounding box and the end points are separate fields and need not agree: right is 8 here
    // while x2 is 3, so a copy that derived one from the other would fail.
    line.Set(0, 4, 8, 3);
    line.x1 = 1;
    line.y1 = 2;
    line.x2 = 3;
    line.y2 = 4;
    line.lineWidth = 0.5f;
    line.lineColor = 0xABCDEF;
    line.lineStyle = CEDOCLine::kDashed | CEDOCLine::kJoinRound;
    const CEDOCLine lineCopy(line);
    EXPECT_EQ(lineCopy.right, 8.0f);
    EXPECT_EQ(lineCopy.x1, 1.0f);
    EXPECT_EQ(lineCopy.y1, 2.0f);
    EXPECT_EQ(lineCopy.x2, 3.0f);
    EXPECT_EQ(lineCopy.y2, 4.0f);
    EXPECT_EQ(lineCopy.lineWidth, 0.5f);
    EXPECT_EQ(lineCopy.lineColor, 0xABCDEFu);
    EXPECT_EQ(lineCopy.lineStyle, CEDOCLine::kDashed | CEDOCLine::kJoinRound);

    CEDOCMarkedContent content(7, 20, 30);
    content.text = "alt";
    content.objectCounterAtEnd = 25;
    content.phraseCounterAtEnd = 35;
    const CEDOCMarkedContent contentCopy(content);
    EXPECT_EQ(contentCopy.mcid, 7);
    EXPECT_TRUE(contentCopy.text == "alt");
    EXPECT_EQ(contentCopy.objectCounterAtStart, 20);
    EXPECT_EQ(contentCopy.objectCounterAtEnd, 25);
    EXPECT_EQ(contentCopy.phraseCounterAtStart, 30);
    EXPECT_EQ(contentCopy.phraseCounterAtEnd, 35);
}

TEST(PageObjects, HyperlinkChildrenAreCopied)
{
    CEDOCHyperlink2 parent(CEDOCHyperlink::HL_URL, u"https://example.org", -1, CEDOCRect(0, 10, 10, 0), 1);
    CEDOCHyperlink plain(CEDOCHyperlink::HL_PDF, u"", 3, CEDOCRect(1, 2, 3, 0), 2);
    // AddChild takes a reference and stores a copy, which is why the same local link can be added
    // to two parents.
    parent.AddChild(plain);
    CEDOCHyperlink2 withChild(CEDOCHyperlink::HL_FILE, u"a.pdf", -1, CEDOCRect(), 3);
    // The child goes in before withChild is added to the parent, because the parent receives a
    // copy of withChild as it is at that moment.
    withChild.AddChild(plain);
    parent.AddChild(withChild);
    ASSERT_NE(parent.children, nullptr);
    ASSERT_EQ(parent.children->GetCount(), 2);
    auto* second = static_cast<CEDOCHyperlink2*>(parent.children->GetTail());
    ASSERT_NE(second->children, nullptr) << "a child copies its own children";
    EXPECT_EQ(second->children->GetCount(), 1);

    CEDOCHyperlink2 copy(parent);
    ASSERT_EQ(copy.children->GetCount(), 2);
    // The cast relies on AddChild storing every child as a CEDOCHyperlink2, even one passed in as
    // a plain CEDOCHyperlink like this first child.
    auto* first = static_cast<CEDOCHyperlink2*>(copy.children->GetHead());
    EXPECT_NE(first, parent.children->GetHead());
    EXPECT_EQ(first->page, 3);
    EXPECT_EQ(first->kind, CEDOCHyperlink::HL_PDF);
    EXPECT_TRUE(copy.target == u"https://example.org");
}

TEST(PageObjects, FormFieldCopyLeavesTwoFieldsBehind)
{
    CEDOCFormField field(CEDOCFormField::kChoice);
    field.name = "form.choice";
    field.text1 = "not copied";
    field.text2 = "copied";
    field.calculationKind = 2;
    field.options.AddTail(new CEDOCFormField::COption(CEDOCString("a"), CEDOCString("A")));
    field.calculationSources.AddTail(new CEDOCFormField::COption(CEDOCString("x"), CEDOCString()));
    field.actions.AddTail(new CEDOCAction(CEDOCString("K"), 1, CEDOCString("script")));
    field.borders[1] = CEDOCBorder{0xFF, 2, 1};

    CEDOCFormField copy(field);
    EXPECT_TRUE(copy.name == "form.choice");
    // text1 comes out empty and, below, calculationKind falls back from 2 to 0, although the
    // calculation sources are copied. Code that needs either value must carry it over itself.
    EXPECT_TRUE(copy.text1.IsEmpty());
    EXPECT_TRUE(copy.text2 == "copied");
    EXPECT_EQ(copy.calculationKind, 0);
    ASSERT_EQ(copy.options.GetCount(), 1);
    EXPECT_NE(copy.options.GetHead(), field.options.GetHead());
    EXPECT_TRUE(static_cast<CEDOCFormField::COption*>(copy.options.GetHead())->second == "A");
    EXPECT_EQ(copy.calculationSources.GetCount(), 1);
    ASSERT_EQ(copy.actions.GetCount(), 1);
    EXPECT_TRUE(static_cast<CEDOCAction*>(copy.actions.GetHead())->text2 == "script");
    EXPECT_TRUE(copy.borders[1] == field.borders[1]);
    // Border 0 was never set, so it must differ from border 1; this shows that the copy keeps each
    // border at its own index.
    EXPECT_TRUE(copy.borders[0] != field.borders[1]);
}

TEST(PageObjects, NodeCopyAndNeighbours)
{
    CEDOCConstruct a, b, c;
    CEDOCConstruct node(CEDOCRect(0, 1, 1, 0), 42);
    // Neighbour lists hold pointers to objects they do not own: a, b and c live on the stack and
    // are never deleted through a node.
    node.AddNeighbour(0, &a);
    CEDOCObList more;
    more.AddTail(&b);
    more.AddTail(&c);
    node.AddNeighbours(3, more);
    // Indexes 6 and -1 are out of range and must be tolerated; NeighbourList(6) further down
    // answers null for the same reason.
    node.AddNeighbour(6, &a); // no such list
    node.AddNeighbour(-1, &a);

    CEDOCConstruct copy(node);
    CEDOCObList out;
    // Puts an element in the output list first, to show that GetNeighbours replaces its contents:
    // the result is b and c, two elements and not three.
    out.AddTail(&c);
    copy.GetNeighbours(3, out);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out.GetHead(), &b);
    EXPECT_EQ(copy.id, 42);

    // Cleared only after the copy was made, so the copy's list 3 must still have two entries. From
    // here on node has a single neighbour, a in list 0, which the loop below relies on.
    node.ClearNeighbours(3);
    node.GetNeighbours(3, out);
    EXPECT_TRUE(out.IsEmpty());
    copy.GetNeighbours(3, out);
    EXPECT_EQ(out.GetCount(), 2) << "the copy has lists of its own";

    CEDOCConstruct assigned;
    // Assignment overwrites state as well: 11 becomes the 0 of the source.
    assigned.state = 11;
    assigned = copy;
    EXPECT_EQ(assigned.state, 0);
    EXPECT_EQ(assigned.id, 42);
    assigned.GetNeighbours(0, out);
    EXPECT_EQ(out.GetCount(), 1);

    // A node that never had a neighbour reads as empty lists, and copying it empties the target's.
    CEDOCConstruct lonely;
    for (int i = 0; i < CEDOCNode::kNeighbourLists; ++i) {
        ASSERT_NE(lonely.NeighbourList(i), nullptr);
        EXPECT_TRUE(lonely.NeighbourList(i)->IsEmpty());
        EXPECT_FALSE(lonely.HasNeighbours(i));
    }
    EXPECT_EQ(lonely.NeighbourList(6), nullptr);
    assigned = lonely;
    assigned.GetNeighbours(0, out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(assigned.HasNeighbours(0));
    // Clearing a list on a node that never had a neighbour must do no harm, and a copy made
    // afterwards must still report none.
    lonely.ClearNeighbours(2);
    CEDOCConstruct lonelyCopy(lonely);
    EXPECT_FALSE(lonelyCopy.HasNeighbours(2));

    // Lists cleared and filled again, one element or several, read back in order every time;
    // the lists moved to another node keep every element.
    CEDOCConstruct objects[5];
    CEDOCConstruct reused;
    // List n gets (n + round) % 5 + 1 elements, so sizes run from one to five and change between
    // rounds. List 4, for example, gets five in round 0 and two in round 2.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int list = 0; list < CEDOCNode::kNeighbourLists; ++list) {
            reused.ClearNeighbours(list);
            for (int i = 0; i <= (list + round) % 5; ++i)
                reused.AddNeighbour(list, &objects[i]);
        }
        // Replaces lists that were just filled, so what is read back must be node's contents with
        // nothing left over. Round 2 then fills the same lists again after the assignment.
        if (round == 1)
            reused = node;
        for (int list = 0; list < CEDOCNode::kNeighbourLists; ++list) {
            CEDOCObList expected;
            if (round == 1)
                node.GetNeighbours(list, expected);
            else
                for (int i = 0; i <= (list + round) % 5; ++i)
                    expected.AddTail(&objects[i]);
            reused.GetNeighbours(list, out);
            ASSERT_EQ(out.GetCount(), expected.GetCount()) << list;
            // These positions hide the constructs a and b declared above. Testing only a is enough
            // because the counts were just asserted equal.
            for (ListPosition a = out.GetHeadPosition(), b = expected.GetHeadPosition(); a;)
                EXPECT_EQ(out.GetNext(a), expected.GetNext(b)) << list;
        }
    }
    CEDOCConstruct taker;
    // Moves the lists instead of copying them, so the source is left without neighbours.
    taker.TakeNeighbours(reused);
    EXPECT_FALSE(reused.HasNeighbours(4));
    taker.GetNeighbours(4, out);
    // The last round gave list 4 (4 + 2) % 5 + 1 = 2 elements, objects 0 and 1, so the tail must
    // be objects[1].
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out.GetTail(), &objects[1]);
}

} // namespace
