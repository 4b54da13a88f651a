// Choosing installed faces: fixed names, word scoring, exclusion and the fallback by flags.
#include "htmlengine/reader/fonts/InstalledFonts.h"

#include <gtest/gtest.h>

#include <string>

using namespace glean;

namespace {

// One face per full name, in the given order.
CInstalledFonts Installed(const std::vector<std::string>& names)
{
    // Each face gets a default style and charset 0, so only the names and their order can
    // influence the choice.
    std::vector<platform::InstalledFace> faces;
    for (const auto& name : names) {
        platform::InstalledFace face;
        face.faceName = name;
        face.styles.push_back(platform::InstalledStyle{});
        face.charsets = {0};
        faces.push_back(face);
    }
    return CInstalledFonts(faces);
}

// The marker text shows that a failed match leaves the caller's string as it was, which lets a
// caller keep a default in it.
std::string Match(CInstalledFonts& installed, const char* name)
{
    std::string face = "(unchanged)";
    return installed.MatchName(name, face) ? face : "no match: " + face;
}

TEST(InstalledFonts, MatchName)
{
    const std::vector<std::string> arial = {"Arial", "Arial Bold", "Arial Italic", "Arial Bold Italic"};
    // The same faces in the opposite order must give the same answer, so an exact fit in words
    // wins over the position in the list.
    const std::vector<std::string> reversed(arial.rbegin(), arial.rend());
    struct Case {
        std::vector<std::string> faces;
        const char* name;
        const char* face;
    };
    // The fixed names are given whether or not the face is installed: with only Arial faces
    // present, Times-Roman still gives Times New Roman. Word matching, in contrast, can only pick
    // from the list. Goudy-OldStyle passes over Goudy Stout, though it comes first, because more
    // of its words agree with Goudy Old Style.
    const Case cases[] = {
        {arial, "Arial-BoldMT", "Arial Bold"},
        {reversed, "Arial-BoldMT", "Arial Bold"},
        {arial, "Helvetica-Condensed-BoldOblique", "Arial Narrow Bold Italic"},
        {arial, "Times-Roman", "Times New Roman"},
        {arial, "Courier-BoldOblique", "Courier New Bold Italic"},
        {arial, "ABCDEF+Symbol", "Symbol"},
        {arial, "SymbolMT", "Symbol"},
        {arial, "ABCDEF+ZapfDingbats", "GLW/ZapfDingbats"},
        {arial, "Wingdings-Regular", "Wingdings"},
        {arial, "MyWingdings3", "Wingdings 3"},
        {arial, "Frutiger-Roman", "Arial"},
        {arial, "SabonLTStd-BoldItalic", "Times New Roman Bold Italic"},
        {arial, "Garamond", "no match: (unchanged)"},
        // Only the first word in common, two more words, one of them "Old": rejected.
        {{"Goudy Old Style"}, "GoudyBT", "no match: (unchanged)"},
        {{"MS Gothic"}, "MS-Gothic", "MS Gothic"},
        {{"Goudy Stout", "Goudy Old Style"}, "Goudy-OldStyle", "Goudy Old Style"},
        // Symbol behind neither a plus nor at the start goes on to word matching.
        {{"Arial"}, "ArialSymbol", "Arial"},
        // Excluded at construction: the fixed table still names it, words never match it.
        {{"Wingdings"}, "WingdingsX", "Wingdings"},
        {{"Symbol"}, "XSymbolX", "no match: (unchanged)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstalledFonts installed = Installed(c.faces);
        EXPECT_EQ(Match(installed, c.name), c.face);
    }
}

TEST(InstalledFonts, ExcludeAndWords)
{
    CInstalledFonts installed = Installed({"Book Antiqua", "Book Antiqua Bold"});
    EXPECT_EQ(Match(installed, "BookAntiqua-Bold"), "Book Antiqua Bold");
    // Exclusion takes the face out of word matching only. The next best face, the one without
    // Bold, is then chosen, while the excluded face's file can still be found by name.
    installed.Exclude("Book Antiqua Bold");
    EXPECT_EQ(Match(installed, "BookAntiqua-Bold"), "Book Antiqua");
    EXPECT_NE(installed.FindFile("Book Antiqua Bold"), nullptr);
    // One space ends a word and is dropped; a second one stays at the front of the next word. A
    // space at the end leaves an empty last word.
    EXPECT_EQ(SplitFaceWords("Arial  Bold"), (std::vector<std::string>{"Arial", " Bold"}));
    EXPECT_EQ(SplitFaceWords("Arial "), (std::vector<std::string>{"Arial", ""}));
}

TEST(InstalledFonts, Fallback)
{
    struct Case {
        CFallbackFlags flags;
        const char* base;
        std::vector<std::string> faces;
        const char* face;
    };
    // Bold is read from the name and not from the flags, as Mono-Bold and Sans-Bold show. A script
    // font prefers Vladimir Script even when another script face is listed before it, and without
    // one it gets an italic serif face although the italic flag is not set.
    const Case cases[] = {
        {{.symbolic = true}, "X", {}, "Arial"},
        {{.symbolic = true}, "X", {"Arial Unicode MS"}, "Arial Unicode MS"},
        {{.fixedPitch = true, .italic = true}, "Mono-Bold", {}, "Courier New Bold Italic"},
        {{.script = true}, "Hand", {"Zapf Script", "Vladimir Script"}, "Vladimir Script"},
        {{.script = true}, "Hand", {"Zapf Script"}, "Zapf Script"},
        {{.script = true}, "Hand-Bold", {}, "Times New Roman Bold Italic"},
        {{.serif = true}, "Book", {}, "Times New Roman"},
        {{}, "Sans-Bold", {}, "Arial Bold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        CInstalledFonts installed = Installed(c.faces);
        // The fallback is a name and is given even when no faces are installed, so the result does
        // not prove that the face exists.
        EXPECT_EQ(installed.ChooseFallbackFace(c.flags, c.base), c.face);
    }
}

// A stand-in under the wide-coverage face's name is not that face: the fallback stays Arial.
TEST(InstalledFonts, AliasDoesNotPassForArialUnicode)
{
    // The two rounds differ only in the alias flag, so a change in the results can come from
    // nothing else.
    for (bool alias : {false, true}) {
        std::vector<platform::InstalledFace> faces(1);
        faces[0].faceName = "Arial Unicode MS";
        faces[0].alias = alias;
        faces[0].styles.push_back(platform::InstalledStyle{});
        faces[0].charsets = {0};
        CInstalledFonts installed(faces);
        SCOPED_TRACE(alias);
        EXPECT_EQ(installed.ArialUnicodeInstalled(), !alias);
        EXPECT_EQ(installed.Find("Arial Unicode MS") != nullptr, !alias);
    }
}

} // namespace
