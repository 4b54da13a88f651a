/*
 * Builds small RTF documents piece by piece and compares the output with exact strings: opening
 * words, text after control words, paper size, finished font and colour tables, and saving. The
 * document collects its body as a string; a test notes Position() before writing and compares only
 * the text from there on. Finish puts the header with fonts and colours in front of that body and
 * closes the outer group. SaveUnique takes a finished string and a folder and needs no document
 * object.
 */
#include "htmlengine/writers/rtf/RtfDocument.h"

#include "htmlengine/reader/fonts/FontList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace glean;

namespace {

std::string ReadFile(const std::string& path)
{
    // Binary mode leaves carriage returns in the result, which the SaveUnique test depends on. A
    // path that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TemporaryFolder()
{
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array. The
    // returned name ends in a slash because the test appends to it directly.
    char name[] = "/tmp/rtfdocXXXXXX";
    const char* made = mkdtemp(name);
    return made ? std::string(made) + "/" : std::string();
}

TEST(RtfDocumentTest, Opening)
{
    struct Case {
        const char* name;
        RtfDocumentOptions options;
        const char* body;
    };
    // Margins are points times 20, in whole twips: 36 gives 720, and 0.33 * 72 = 23.76 gives
    // 475.2, written as 475. Table mode leaves out the margins and everything after them.
    const std::vector<Case> cases = {
        {"positioned", {}, "\\viewkind1\\viewscale100\\margl0\\margr0\\margt0\\margb0\\deftab80\\dntblnsbdb\\expshrtn"},
        {"half-inch margins", {false, false, 36},
         "\\viewkind1\\viewscale100\\margl720\\margr720\\margt720\\margb720\\deftab80\\dntblnsbdb\\expshrtn"},
        {"a third of an inch", {false, false, 0.33 * 72},
         "\\viewkind1\\viewscale100\\margl475\\margr475\\margt475\\margb475\\deftab80\\dntblnsbdb\\expshrtn"},
        {"table mode", {true, false, 36}, "\\viewkind1\\viewscale100"},
        {"fixed font", {false, true, 0}, "\\ul0\\nosupersub\\cf2\\f3\\fs20\\margl0\\margr0\\margt0\\margb0\\deftab80\\dntblnsbdb\\expshrtn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CRtfDocument(c.options).Body(), c.body);
    }
}

// Text after a control word gets a blank that ends the word; after anything else it is
// appended as it is.
TEST(RtfDocumentTest, TextAfterControlWords)
{
    struct Case {
        const char* before;
        const char* text;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"\\par\\pard", "village", "\\par\\pard village"},
        {"\\fs20", "12", "\\fs20 12"},
        {"\\li-40", "x", "\\li-40 x"},
        {"\\par ", "x", "\\par x"},
        {"a\\\\b", "c", "a\\\\bc"},
        {"\\'e9", "t", "\\'e9t"},
        {"well-", "known", "well-known"},
        {"\\u8364?", "x", "\\u8364?x"},
        {"\\pard", "", "\\pard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CRtfDocument doc(RtfDocumentOptions{true, false, 0});
        const size_t start = doc.Position();
        doc.Append(c.before);
        doc.AppendText(c.text);
        EXPECT_EQ(doc.Body().substr(start), c.after);
    }
}

TEST(RtfDocumentTest, Paper)
{
    struct Case {
        const char* name;
        int32_t width, height, rotation;
        RtfTurnFacts facts;
        bool tableMode;
        const char* words;
    };
    // The first two differ only in the fourth value, 2 against 1, and that decides whether the 90
    // degree turn swaps the sides. ocr3 equals turnedNoText except for its mode, while ocr2
    // follows its turn even with the value 1.
    RtfTurnFacts turnedNoText{true, 1, true, 2, 90};
    RtfTurnFacts turnedText{true, 1, true, 1, 90};
    RtfTurnFacts ocr2{true, 2, false, 1, 270};
    RtfTurnFacts ocr3{true, 3, true, 2, 90};
    RtfTurnFacts noDocument{false, 2, true, 2, 90};
    // Sides are points times 20: 595 x 842 becomes 11900 x 16840. A quarter turn swaps them, a
    // half turn does not. 2000 points would be 40000 twips and stops at 31680. The last case is
    // wider than high, so it gets \landscape without any rotation.
    const std::vector<Case> cases = {
        {"A4 portrait", 595, 842, 0, {}, false, "\\paperw11900\\paperh16840"},
        {"rotated by 90 degrees", 595, 842, 90, {}, false, "\\landscape\\paperw16840\\paperh11900"},
        {"rotated by 180 degrees", 595, 842, 180, {}, false, "\\paperw11900\\paperh16840"},
        {"capped at 31680 twips", 2000, 3000, 0, {}, false, "\\paperw31680\\paperh31680"},
        {"turned page without text", 595, 842, 0, turnedNoText, false, "\\landscape\\paperw16840\\paperh11900"},
        {"turned page with text", 595, 842, 0, turnedText, false, "\\paperw11900\\paperh16840"},
        {"OCR mode 2 follows the turn", 595, 842, 0, ocr2, false, "\\landscape\\paperw16840\\paperh11900"},
        {"OCR mode 3 ignores the turn", 595, 842, 0, ocr3, false, "\\paperw11900\\paperh16840"},
        {"no document at the renderer", 595, 842, 0, noDocument, false, "\\paperw11900\\paperh16840"},
        {"table mode writes no paper size", 842, 595, 0, {}, true, "\\landscape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRtfDocument document({c.tableMode, false, 0});
        const size_t start = document.Position();
        document.WritePaper(EffectivePaper(c.width, c.height, c.rotation, c.facts));
        EXPECT_EQ(document.Body().substr(start), c.words);
    }
}

// Fonts are listed from id 2 until the first missing id, Times New Roman last; colours follow
// the same ids; a page without text gets its mark and section break.
TEST(RtfDocumentTest, FinishedDocument)
{
    // Id 4 is left open, so the list ends after 3 and font 5 is not written. Braces, semicolon and
    // backslash have a meaning in a font table and are dropped from the second name. Colours here
    // have red in the high byte: 0xFF0000 becomes \red255\green0\blue0.
    std::map<int, CFontListEntry> fonts;
    fonts[2].faceName = "Arial";
    fonts[2].colour = 0xFF0000;
    fonts[3].faceName = "Odd{Face};\\";
    fonts[3].colour = 0xFFFFFF;
    fonts[5].faceName = "Unreached";
    const FontLookup lookup = [&](int id) -> const CFontListEntry* {
        auto found = fonts.find(id);
        return found == fonts.end() ? nullptr : &found->second;
    };
    struct Case {
        const char* name;
        RtfDocumentOptions options;
        bool withFonts;
        const char* expected;
    };
    // The fixed font lists both ids as Arial, makes both colours black and leaves out the Times
    // New Roman entry. Table mode turns only white into black and keeps the red.
    const std::vector<Case> cases = {
        {"two fonts", {}, true,
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\n{\\f2 Arial;}\n{\\f3 OddFace;}\n{\\f1000000 Times New Roman;}\n}"
         "{\\colortbl;\n\\red255\\green0\\blue0;\n\\red255\\green255\\blue255;\n}"},
        {"no fonts", {}, false, "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\n{\\f1000000 Times New Roman;}\n}{\\colortbl;\n}"},
        {"table mode writes white as black", {true, false, 0}, true,
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\n{\\f2 Arial;}\n{\\f3 OddFace;}\n{\\f1000000 Times New Roman;}\n}"
         "{\\colortbl;\n\\red255\\green0\\blue0;\n\\red0\\green0\\blue0;\n}"},
        {"fixed font", {false, true, 0}, true,
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\n{\\f2 Arial;}\n{\\f3 Arial;}\n}"
         "{\\colortbl;\n\\red0\\green0\\blue0;\n\\red0\\green0\\blue0;\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRtfDocument document(c.options);
        const std::string opening = document.Body();
        document.WritePaper({612, 792});
        document.WritePageMark(1);
        document.EndPage();
        const std::string text = c.withFonts ? document.Finish(lookup) : document.Finish(FontLookup());
        const std::string prologue = c.expected;
        // This has to be an ASSERT: with a shorter text, the substr after the header would throw.
        ASSERT_EQ(text.substr(0, prologue.size()), prologue);
        const std::string page = c.options.tableMode
                                     ? "\\pard\\sb0\\sl-240{\\bkmkstart Pg1}{\\bkmkend Pg1}"
                                     : "\\paperw12240\\paperh15840\\pard\\sb0\\sl-240{\\bkmkstart Pg1}{\\bkmkend "
                                       "Pg1}\\par\\pard";
        // The last page ends the document without a section break.
        EXPECT_EQ(text.substr(prologue.size()), opening + page + "}\n");
    }
    // Between two pages the break stays.
    CRtfDocument document{RtfDocumentOptions{}};
    // Finish drops \sect\sectd\fs24 after the second page only. The x follows \fs24 without a
    // blank because Append, unlike AppendText, adds none.
    document.EndPage();
    document.Append("x");
    document.EndPage();
    const std::string text = document.Finish(FontLookup());
    EXPECT_NE(text.find("\\par\\pard\\sect\\sectd\\fs24x\\par\\pard}\n"), std::string::npos) << text;
}

TEST(RtfDocumentTest, SaveUnique)
{
    const std::string folder = TemporaryFolder();
    // With an empty name, the listing below would run on the current directory.
    ASSERT_FALSE(folder.empty());
    const std::string text = "{\\rtf1\n\\par}\n";
    const std::string first = CRtfDocument::SaveUnique(text, folder);
    const std::string second = CRtfDocument::SaveUnique(text, folder);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(0, folder.size()), folder);
    EXPECT_EQ(ReadFile(second), "{\\rtf1\r\n\\par}\r\n");
    EXPECT_EQ(CRtfDocument::SaveUnique(text, folder + "missing/"), "");
    // Only the two files remain.
    EXPECT_EQ(std::system(("test $(ls -A " + folder + " | wc -l) -eq 2").c_str()), 0);
    std::system(("rm -rf " + folder).c_str());
}

} // namespace
