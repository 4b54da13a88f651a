/*
 * Checks value and ownership rules of the page model on objects built in memory. The font tests
 * compare table lookups, equality, truncation and the font data taken from a phrase with fixed
 * results. The ownership tests put counting objects into pages, documents, groups and bookmarks,
 * clear or delete the container, and then read the counter. An exact count exposes an object left
 * behind as well as one deleted through a list that only borrows it.
 */
#include "engine/page/model/CEDOCBookmark.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

namespace {

// Adds one to the caller's counter on destruction. The counter is held by pointer, so it has to
// outlive the object; the tests declare it before the container for that reason.
struct Tracked : CEDOCObject {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

// The -7 handed in is the caller's fallback, so getting it back means the row supplied no value.
// That happens for row 0 and for -1 and 21, which must not be used as plain array indexes.
TEST(CEDOCFont, CharsetTable)
{
    struct Case {
        int row;
        int codePage;
        int charset;
    };
    const Case cases[] = {
        {0, -7, -7},   {1, 1252, 0},   {2, 1, 2},      {3, 2, 2},      {8, 1255, 177},
        {4, 1250, 238}, {12, 1250, 238}, {14, 932, 128}, {18, 1361, 130}, {20, 1258, 163}, {21, -7, -7},
        {-1, -7, -7},
        // Both Cyrillic rows: text written in 1251 under charset 238 reads back as Central European.
        {5, 1251, 204}, {13, 1251, 204},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        CEDOCFont font;
        font.charsetRow = c.row;
        EXPECT_EQ(font.GetCodePage(-7), c.codePage);
        EXPECT_EQ(font.GetCharset(-7), c.charset);
    }
    EXPECT_EQ(CharsetTableRow(9).macCodePage, -1);
    EXPECT_EQ(CharsetTableRow(10).oemCodePage, 775);
}

TEST(CEDOCFont, EqualityIgnoresIdOnly)
{
    CEDOCFont base(1, CEDOCString("Arial"), CEDOCFont::kTrueType, CEDOCFont::kBold, 0.5f, 1.2f, 0.2f, -0.0f, 1);
    base.extentAbove = 0.3f;
    base.extentBelow = -0.2f;
    CEDOCFont other(base);
    other.id = 9;
    EXPECT_EQ(base.IsEqual(other), 1);

    struct Case {
        const char* name;
        void (*change)(CEDOCFont&);
    };
    const Case cases[] = {
        {"face", [](CEDOCFont& f) { f.faceName = "Arial,Bold"; }},
        {"kind", [](CEDOCFont& f) { f.kind = CEDOCFont::kType1; }},
        {"flags", [](CEDOCFont& f) { f.flags |= CEDOCFont::kUnderline; }},
        {"average width", [](CEDOCFont& f) { f.avgCharWidth = 0.51f; }},
        {"maximum width", [](CEDOCFont& f) { f.maxCharWidth = 1.0f; }},
        {"descent", [](CEDOCFont& f) { f.descent = 0.25f; }},
        {"italic angle", [](CEDOCFont& f) { f.italicAngle = 12; }},
        {"charset row", [](CEDOCFont& f) { f.charsetRow = 4; }},
        {"extent above", [](CEDOCFont& f) { f.extentAbove = 0.4f; }},
        {"extent below", [](CEDOCFont& f) { f.extentBelow = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of the base, so a changed field cannot carry over
        // into the next case.
        CEDOCFont changed;
        changed.CopyFrom(base);
        c.change(changed);
        EXPECT_EQ(base.IsEqual(changed), 0);
    }
}

// Cutting to one decimal differs from rounding, which would turn 1.26 into 1.3, and from flooring,
// which would turn -1.26 into -1.3.
TEST(CEDOCFont, ExtentsAreCutTowardZero)
{
    EXPECT_FLOAT_EQ(TruncateExtent(1.26f), 1.2f);
    EXPECT_FLOAT_EQ(TruncateExtent(-1.26f), -1.2f);
    EXPECT_FLOAT_EQ(TruncateExtent(0.05f), 0.0f);
    EXPECT_FLOAT_EQ(TruncateExtent(3.0f), 3.0f);
}

TEST(CEDOCFont, FontExtTakesThePhrase)
{
    CEDOCFont font(4, CEDOCString("Times"), CEDOCFont::kType1, CEDOCFont::kSerif, 0.4f, 1, 0.2f, 0, 1);
    CEDOCPhrase phrase(1, 0, 0x0000FF, 0x00FF00, u"x", CEDOCPhrase::TYPE_TEXT, 0x20, &font, 11, CEDOCRect(), 1);
    phrase.writerMarker = 6;
    CEDOCFontExt ext(phrase);
    EXPECT_EQ(ext.IsEqual(font), 1);
    EXPECT_EQ(ext.id, 4);
    EXPECT_EQ(ext.size, 11.0f);
    EXPECT_EQ(ext.textColor.value, 0x0000FFu);
    EXPECT_EQ(ext.backgroundColor.value, 0x00FF00u);
    EXPECT_EQ(ext.phraseFlags, 0x20);
    EXPECT_EQ(ext.writerMarker, 6);
    // A phrase without a font must still be accepted; the id then stays at -1.
    CEDOCPhrase noFont;
    CEDOCFontExt bare(noFont);
    EXPECT_EQ(bare.id, -1);
}

TEST(CEDOCPage, ClearDeletesOwnedListsOnly)
{
    int deaths = 0;
    auto* page = new CEDOCPage;
    page->scale = 72;
    page->pageRect.Set(0, 792, 612, 0);
    for (int number = 1; number <= 9; ++number)
        page->List(number)->AddTail(new Tracked(&deaths));
    // Null entries are allowed in an owned list, so Clear has to get past this one without
    // counting or failing.
    page->List(4)->AddTail(nullptr);
    int layoutDeaths = 0;
    // Lives on the stack, so a Clear that deleted the layout list's entries would free memory that
    // never came from new.
    Tracked onlyInLayout(&layoutDeaths);
    page->layoutObjects.AddTail(&onlyInLayout);
    page->layoutObjects.AddTail(page->phrases.GetHead());
    EXPECT_EQ(page->List(0), nullptr);
    EXPECT_EQ(page->List(11), nullptr);

    page->Clear();
    EXPECT_EQ(deaths, 9);
    EXPECT_EQ(layoutDeaths, 0);
    EXPECT_TRUE(page->layoutObjects.IsEmpty());
    EXPECT_EQ(page->scale, 0.0f);
    EXPECT_EQ(page->pageRect.IsEmpty(), 1);

    // The page is filled again after Clear, so the tenth death can only come from the destructor.
    page->fonts.AddTail(new Tracked(&deaths));
    delete page;
    EXPECT_EQ(deaths, 10) << "the destructor clears";
}

// Deletion has to cascade: the document deletes its page, and the page deletes the phrase entry
// that the counter sees.
TEST(CEDOCDocument, ClearDeletesPages)
{
    int deaths = 0;
    CEDOCDocument doc;
    doc.name = "x";
    doc.value1 = 3;
    auto* page = new CEDOCPage;
    page->phrases.AddTail(new Tracked(&deaths));
    doc.pages.AddTail(page);
    doc.Clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(doc.pages.IsEmpty());
    EXPECT_TRUE(doc.name.IsEmpty());
    EXPECT_EQ(doc.value1, 0);
}

TEST(CEDOCObGroup, GroupsOwnTheirObjects)
{
    int deaths = 0;
    {
        CEDOCObGroupList groups;
        auto* group = new CEDOCObGroup;
        group->objects.AddTail(new Tracked(&deaths));
        group->objects.AddTail(new Tracked(&deaths));
        group->bounds.Set(0, 1, 1, 0);
        groups.groups.push_back(group);
        groups.groups.push_back(new CEDOCObGroup);
        // The count is a field apart from the vector, so filling the vector directly means setting
        // it by hand.
        groups.count = 2;
    }
    EXPECT_EQ(deaths, 2);
}

// The counter sits two levels below the root, so one death shows that deletion goes on past the
// direct children.
TEST(CEDOCBookmark, DeletesTheTree)
{
    int deaths = 0;
    auto* root = new CEDOCBookmark(-1, CEDOCString(), 0, -1, 0, 0);
    auto* child = new CEDOCBookmark(0, CEDOCString("Chapter"), 0, 2, -1.0, 700);
    child->children.AddTail(new Tracked(&deaths));
    root->children.AddTail(child);
    delete root;
    EXPECT_EQ(deaths, 1);
}

} // namespace
