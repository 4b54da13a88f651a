/*
 * Checks how language.xml becomes a table of languages and captions. Most tests write a small file
 * through LoadText and query the result by 1-based position and BtnID; the last one reads the file
 * that LanguageFile() names. Together they fix the reading rules, the choice of a usable language
 * and the state after a failed load.
 */
#include "frontend/settings/LanguageTable.h"

#include <gtest/gtest.h>

#include "frontend/settings/UserFiles.h"
#include "testsupport/Scratch.h"

using quillbox::LanguageTable;

namespace {

// Writes `text` over the same language.xml on each call and loads it into a new table. The result
// of Load goes to `loaded` when that is given; the table is returned even after a failure.
LanguageTable LoadText(const tide_test::ScratchDir& dir, const std::string& text, bool* loaded = nullptr)
{
    auto file = dir / "language.xml";
    tide_test::WriteTextFile(file, text);
    LanguageTable table;
    bool ok = table.Load(file);
    if (loaded)
        *loaded = ok;
    return table;
}

} // namespace

TEST(LanguageTableTest, ReadsLanguagesInFileOrder)
{
    tide_test::ScratchDir dir;
    // These lie on both sides of the length limit: 511 characters are kept, 512 read as empty, for
    // captions and language names alike.
    std::string long511(511, 'L'), long512(512, 'L');
    LanguageTable table = LoadText(dir,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- translations -->\n<Root>\n"
        "  <Lang Index=\"9\" text=\"English\">\n"
        "    <I BtnID=\"1\">Add</I>\n"
        "    <I BtnID=\"2\">Old</I><!-- a later duplicate wins -->\n"
        "    <I BtnID=\"2\">Remove</I>\n"
        "    <I BtnID=\"3\">  Two\n      lines\there  </I>\n"
        "    <I BtnID=\"4\">" + long511 + "</I>\n"
        "    <I BtnID=\"5\">" + long512 + "</I>\n"
        "    <I BtnID=\"6\"><b>not text first</b></I>\n"
        "    <I>no id</I>\n"
        "    <I BtnID=\"7\">A &amp; &quot;B&quot; \xE4\xB8\xAD</I>\n"
        "  </Lang>\n"
        "  text between languages\n"
        "  <Other text=\"Deutsch\">\n"
        "    <X BtnID=\"1\">Hinzuf\xC3\xBCgen</X>\n"
        "  </Other>\n"
        "  <Empty Index=\"x\" text=\"" + long512 + "\"/>\n"
        "</Root>\n");
    // Elements count as languages whatever their name, so <Other> and <Empty> do; the comment and
    // the loose text do not.
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.At(1)->index, 9);
    EXPECT_EQ(table.At(1)->name, "English");
    // A missing Index and one that is not a number, as in the third language, both give -1.
    // Positions come from file order and do not depend on it.
    EXPECT_EQ(table.At(2)->index, -1);
    EXPECT_EQ(table.At(2)->name, "Deutsch");
    EXPECT_EQ(table.At(3)->index, -1);
    EXPECT_EQ(table.At(3)->name, "");
    EXPECT_EQ(table.At(0), nullptr);
    EXPECT_EQ(table.At(4), nullptr);

    // Runs of blanks, tabs and line breaks shrink to one space and the ends are trimmed. The item
    // without a BtnID is found under 0, and unknown ids or positions give "".
    struct Case {
        int position, btnId;
        std::string text;
    } cases[] = {
        {1, 1, "Add"}, {1, 2, "Remove"}, {1, 3, "Two lines here"}, {1, 4, long511}, {1, 5, ""},
        {1, 6, ""},    {1, 0, "no id"},  {1, 7, "A & \"B\" \xE4\xB8\xAD"}, {1, 8, ""},
        {2, 1, "Hinzuf\xC3\xBCgen"}, {2, 2, ""}, {3, 1, ""}, {4, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + "/" + std::to_string(c.btnId));
        EXPECT_EQ(table.Text(c.position, c.btnId), c.text);
    }
    // Text() returns "" for absent and empty captions alike, so only the map shows that nothing
    // was stored.
    EXPECT_FALSE(table.At(1)->texts.count(6)) << "an item without a leading text gives none";
}

TEST(LanguageTableTest, ChoosesWhatCanBeApplied)
{
    tide_test::ScratchDir dir;
    LanguageTable table = LoadText(dir, "<r><l text=\"A\"><i BtnID=\"1\">a</i></l><l text=\"B\"/>"
                                        "<l text=\"C\"><i BtnID=\"1\">c</i></l></r>");
    // Language 2 exists but has no captions, so it cannot be applied. It falls back to 1, as do
    // positions outside the table such as 20, 0 and -1.
    struct Case {
        int wanted;
        bool canApply;
        int start;
    } cases[] = {{1, true, 1}, {2, false, 1}, {3, true, 3}, {4, false, 1}, {20, false, 1}, {0, false, 1}, {-1, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(table.CanApply(c.wanted), c.canApply);
        EXPECT_EQ(table.StartLanguage(c.wanted), c.start);
    }
    // The only language has no captions, so there is nothing to start with and the answer is 0.
    LanguageTable none = LoadText(dir, "<r><l text=\"empty\"/></r>");
    EXPECT_EQ(none.StartLanguage(1), 0);
}

TEST(LanguageTableTest, MissingOrDamagedFilesLeaveTheTableEmpty)
{
    tide_test::ScratchDir dir;
    struct Case {
        const char* what;
        const char* text;
        bool loaded;
    } cases[] = {
        {"damaged", "<r><l text=\"A\"><i BtnID=\"1\">a</l></r>", false},
        {"empty", "", false},
        {"root only", "<r/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool loaded = false;
        LanguageTable table = LoadText(dir, c.text, &loaded);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(table.Count(), 0);
    }
    // The table starts with a language in it, so a count of 0 after the failed load shows that the
    // old content was cleared.
    LanguageTable table = LoadText(dir, "<r><l><i BtnID=\"1\">a</i></l></r>");
    EXPECT_FALSE(table.Load(dir / "missing.xml"));
    EXPECT_EQ(table.Count(), 0) << "a failed load still empties the table";
}

TEST(LanguageTableTest, TheShippedFileTranslatesEveryCaption)
{
    LanguageTable table;
    ASSERT_TRUE(table.Load(quillbox::LanguageFile())) << quillbox::LanguageFile();
    ASSERT_GE(table.Count(), 1);
    EXPECT_EQ(table.At(1)->name, "English");
    // Position 1 must hold a text for each id the program lists; an id added there without a
    // caption fails here.
    for (int id : quillbox::CaptionBtnIds()) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(table.Text(1, id).empty());
    }
    EXPECT_EQ(table.Text(1, 47),
              "Please select where you want to save the converted file(s) by default. You can change it in the "
              "\"Settings\" tab later.");
}
