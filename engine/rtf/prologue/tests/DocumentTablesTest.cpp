/*
 * Checks the table writers by comparing their RTF text, whole for the prologue, font and colour
 * tables and by fragments for lists. The tests build their input in a Tables fixture, which starts
 * with a default font and the seeded colours, so added fonts begin at \f1 and added colours at
 * index 3.
 */
#include "engine/page/model/CEDOCFont.h"
#include "engine/rtf/prologue/DocumentTables.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The input of one conversion, with its own id sequence, so ids start again at 1 for each fixture.
// Objects put into the lists belong to the fixture and must stand in one list only, as the
// destructor deletes them.
struct Tables {
    CEDOCObList fonts{10};
    CEDOCObList colours{10};
    CEDOCObList lists{10};
    RtfIdSequence ids;

    Tables()
    {
        fonts.AddTail(new CEDOCFont());
        SeedColourTable(colours);
    }
    ~Tables()
    {
        // The colour list may also hold entries that ColourIndexInTable appended; they are freed
        // here with the rest.
        for (CEDOCObList* list : {&fonts, &colours, &lists})
            while (!list->IsEmpty())
                delete list->RemoveHead();
    }
    void AddFont(const char16_t* face, int kind, int flags, int row = 0)
    {
        auto* font = new CEDOCFontExt();
        font->faceName = CEDOCString(face);
        font->kind = kind;
        font->flags = flags;
        font->charsetRow = row;
        fonts.AddTail(font);
    }
    std::string Prologue()
    {
        std::string out;
        WriteDocumentPrologue(out, fonts, colours, lists, ids);
        return out;
    }
};

TEST(DocumentTables, PrologueOfAPlainDocument)
{
    Tables t;
    // Shows the empty case whole: the seeded entry 0 leaves just a semicolon, both list groups are
    // written without content, and the outer group is still open at the end.
    EXPECT_EQ(t.Prologue(), "{\\rtf1\\ansi\\ansicpg1252\\deff0\\dntblnsbdb\\viewkind1\n"
                            "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\n"
                            "{\\colortbl;\\red255\\green255\\blue0;\\red0\\green0\\blue255;}\n"
                            "{\\*\\listtable}{\\*\\listoverridetable\n}"
                            "{\\stylesheet{\\*\\cs0 \\additive Default Paragraph Font;}\n}\n\\jexpand");
}

TEST(DocumentTables, FontFamiliesAndTheCjkMark)
{
    struct Case {
        const char16_t* face;
        int kind;
        int flags;
        int row;
        const char* entry;
    };
    // Flag 0x10 is fixed pitch and 0x20 is serif. The last two rows carry the serif flag and must
    // not come out as \froman: charset row 2 wins for one and kind 5 for the other, whose name
    // also loses its semicolon and braces.
    const Case cases[] = {
        {u"Arial", 1, 0, 0, "{\\f1\\fswiss\\fcharset0 Arial;}"},
        {u"Courier New", 1, 0x30, 0, "{\\f1\\fmodern\\fcharset0 Courier New;}"},
        {u"Times New Roman", 1, 0x20, 0, "{\\f1\\froman\\fcharset0 Times New Roman;}"},
        {u"Lucida Console", 1, 0x10, 0, "{\\f1\\fnil\\fcharset0 Lucida Console;}"},
        {u"Symbol", 1, 0x20, 2, "{\\f1\\ftech\\fcharset2 Symbol;}"},
        {u"Odd;Face{x}", 5, 0x20, 0, "{\\f1\\fnil\\fcharset0 OddFacex;}"},
    };
    for (const Case& c : cases) {
        Tables t;
        t.AddFont(c.face, c.kind, c.flags, c.row);
        std::string out;
        EXPECT_FALSE(WriteFontTable(out, t.fonts));
        EXPECT_EQ(out, "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}" + std::string(c.entry) + "}\n");
    }
    Tables t;
    t.AddFont(u"Arial", 1, 0);
    t.AddFont(u"MS Mincho", 5, 0);
    const std::string prologue = t.Prologue();
    // The two words are 8 and 10 characters long, hence 18. One CJK face is enough to add the
    // second, even with a Latin face before it.
    EXPECT_EQ(prologue.substr(prologue.size() - 18), "\\jexpand\\lnbrkrule");
}

TEST(DocumentTables, ColourIndexes)
{
    Tables t;
    // These calls build on one another. The second appends black at 3 because entry 0 is barred,
    // the third finds the seeded blue at 2 and adds nothing, and the fourth therefore appends at
    // 4.
    EXPECT_EQ(ColourIndexInTable(t.colours, 0x000000, false), 0);
    EXPECT_EQ(ColourIndexInTable(t.colours, 0x000000, true), 3);
    EXPECT_EQ(ColourIndexInTable(t.colours, 0xFF0000, true), 2);
    EXPECT_EQ(ColourIndexInTable(t.colours, 0x123456, false), 4);
    EXPECT_EQ(FindColourInTable(t.colours, 0x123456), 4);
    EXPECT_EQ(FindColourInTable(t.colours, 0xABCDEF), -1);
    std::string out;
    WriteColourTable(out, t.colours);
    // Entry 4 shows the byte order: 0x123456 has red in its low byte, so it reads 86, 52, 18.
    EXPECT_EQ(out, "{\\colortbl;\\red255\\green255\\blue0;\\red0\\green0\\blue255;\\red0\\green0\\blue0;"
                   "\\red86\\green52\\blue18;}\n");
}

TEST(DocumentTables, ListsGetDistinctIdsAndAStartOfAtLeastOne)
{
    Tables t;
    for (int n = 0; n < 2; ++n) {
        auto* list = new ListDefinition();
        // Between them the levels cover an unset start, a style outside the known ones (7, written
        // as a bullet) and lower-case letters. Only the first has a marker format.
        list->levels.push_back({2, -1, u"\x02\x00.", "\x01", 0, "\\f3\\fs18 "});
        list->levels.push_back({7, 3, u"\x01\u2022", "", 0, ""});
        list->levels.push_back({3, 1, u"\x02\x02)", "\x01", 0, ""});
        t.lists.AddTail(list);
    }
    std::string out;
    WriteListTable(out, t.lists, t.ids);
    const auto* first = static_cast<const ListDefinition*>(t.lists.GetHead());
    const auto* second = static_cast<const ListDefinition*>(t.lists.GetTail());
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->levels[0].start, 1);
    // The backslash at the end of the pattern pins the number, so a start of 10 would not pass for
    // 1.
    EXPECT_NE(out.find("\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\"), std::string::npos);
    EXPECT_NE(out.find("\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat3\\"), std::string::npos);
    // Readers that know only the older word must see the same number style.
    EXPECT_NE(out.find("{\\listlevel\\levelnfc4\\levelnfcn4\\leveljc0"), std::string::npos);
    // The second level has no marker format, so its indent follows the shading words directly.
    EXPECT_NE(out.find("\\chcbpat1 \\fi-360\\li1440\\jclisttab\\tx1440}\n"), std::string::npos);
    // A level's numbers in its markers' face and size.
    EXPECT_NE(out.find("\\chcbpat1 \\f3\\fs18 \\fi-360\\li720\\jclisttab\\tx720}\n"), std::string::npos);
    EXPECT_NE(out.find("{\\listname ;}\\listid" + std::to_string(first->id) + "}\n"), std::string::npos);
    EXPECT_NE(out.find("{\\listoverride\\listid" + std::to_string(second->id) + "\\listoverridecount0\\ls2}\n"),
              std::string::npos);
}

} // namespace
