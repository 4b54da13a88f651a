// Text clean-up passes over small pages built in the test: run merging, duplicated runs,
// hidden glyphs, stray spaces, invisible text over pictures, shared field names and
// abutting rectangles.
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/extract/MergeAbuttingRectangles.h"
#include "engine/page/extract/RunMerging.h"
#include "engine/page/extract/TextCleanup.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Only the inequality of the two colours matters here: cases give one run or rectangle kRed to
// show that equal geometry does not join items of unequal colour.
constexpr uint32_t kBlack = 0;
constexpr uint32_t kRed = 0x0000FF;

// Widens each char to one code unit without decoding, so it suits plain ASCII only. Text beyond
// that goes into PhraseInput::wide.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Keeps the low byte of each code unit, enough for the ASCII cases and for failure messages.
// U+FEEE would come out as 0xEE, so the right-to-left test compares the UTF-16 text directly.
std::string Narrow(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char>(text.GetAt(i)));
    return out;
}

// Fonts outlive the pages whose phrases point at them.
struct Fonts {
    // Both fonts carry the same numbers up to the last argument, so where a simple and a composite
    // run fare differently, the widths are not the cause.
    CEDOCFont simple{1, "Helvetica", CEDOCFont::kType1, 0, 0.5f, 1, 0.2f, 0, 1};
    CEDOCFont composite{2, "MS-Mincho", CEDOCFont::kType0, 0, 0.5f, 1, 0.2f, 0, 14};
};

// An aggregate filled by position, so the field order is part of every case below: `&fonts.simple,
// 1, kBlack, 11` sets kind, color and size. A field put in the middle would silently shift those
// values. The defaults describe an upright black run of size 10, so a case spells out only what it
// varies.
struct PhraseInput {
    std::string text;
    CEDOCRect rect;
    CEDOCFont* font;
    int kind = CEDOCPhrase::TYPE_TEXT;
    uint32_t color = kBlack;
    float size = 10;
    float angle = 0;
    int flags = 0;
    // Text beyond Latin-1, taken instead of `text` when given.
    std::u16string wide = {};
};

// A phrase with one letter per code unit, the letters sharing the box evenly.
CEDOCPhrase* MakePhrase(const PhraseInput& input, int id)
{
    // The wide text wins whenever it is not empty; `text` is then ignored, which is why the
    // right-to-left runs can pass an empty one.
    const std::u16string text = input.wide.empty() ? Wide(input.text) : input.wide;
    auto* phrase = new CEDOCPhrase(1, input.angle, input.color, 0xFFFFFF, text.c_str(), input.kind, input.flags, input.font,
                                   input.size, input.rect, id);
    // Empty text gets a step of 0 instead of a division by zero, and the loop below then adds no
    // letters. Otherwise "Hel" over 10..25 gives a step of 5, with letters at 10, 15 and 20.
    const float step = text.empty() ? 0 : (input.rect.right - input.rect.left) / static_cast<float>(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const float left = input.rect.left + step * static_cast<float>(i);
        CEDOCRect box(left, input.rect.top, left + step, input.rect.bottom);
        auto* letter = new CEDOCLetter(1, input.angle, input.color, 0xFFFFFF, text[i], input.font, input.size, box,
                                       static_cast<int>(i));
        // Corner order is left-top, right-top, left-bottom, right-bottom in the glyph's own space,
        // so corner 2 is where the baseline starts. For upright text the corners coincide with the
        // box; the helpers for turned runs overwrite both.
        letter->corners[0] = {box.left, box.top};
        letter->corners[1] = {box.right, box.top};
        letter->corners[2] = {box.left, box.bottom};
        letter->corners[3] = {box.right, box.bottom};
        phrase->letters.AddTail(letter);
    }
    return phrase;
}

// List order is drawing order, and the ids count up from 1 with it. They restart at each call, so
// two calls on one page would give repeated ids.
void AddPhrases(CEDOCPage& page, const std::vector<PhraseInput>& inputs)
{
    int id = 1;
    for (const PhraseInput& input : inputs)
        page.phrases.AddTail(MakePhrase(input, id++));
}

// Collects the texts in list order, so comparing the result checks which phrases survived and also
// where they stand.
std::vector<std::string> Texts(const CEDOCPage& page)
{
    std::vector<std::string> texts;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;)
        texts.push_back(Narrow(static_cast<CEDOCPhrase*>(page.phrases.GetNextValue(p))->text));
    return texts;
}

// Gives null when the index lies past the end of the list. Tests that walk several indexes
// therefore assert the number of phrases or the list of texts first.
CEDOCPhrase* PhraseAt(const CEDOCPage& page, int index)
{
    ListPosition p = page.phrases.FindIndex(index);
    return p ? static_cast<CEDOCPhrase*>(page.phrases.GetAtValue(p)) : nullptr;
}

// Compares within a few units in the last place, so boxes that went through float additions still
// match. The order is left, top, right, bottom with y pointing up, hence top is the larger y.
void ExpectRect(const CEDOCRect& actual, const CEDOCRect& expected)
{
    EXPECT_FLOAT_EQ(actual.left, expected.left);
    EXPECT_FLOAT_EQ(actual.top, expected.top);
    EXPECT_FLOAT_EQ(actual.right, expected.right);
    EXPECT_FLOAT_EQ(actual.bottom, expected.bottom);
}

// Every phrase keeps one letter per code unit, whatever a pass did to it.
void ExpectLettersMatchText(const CEDOCPage& page)
{
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        auto* phrase = static_cast<CEDOCPhrase*>(page.phrases.GetNextValue(p));
        // The counts are compared first because the loop below indexes the text by letter
        // position. A failed ASSERT leaves this helper only; the calling test goes on with its
        // next case.
        ASSERT_EQ(phrase->letters.GetCount(), phrase->text.GetLength()) << Narrow(phrase->text);
        int i = 0;
        for (ListPosition q = phrase->letters.GetHeadPosition(); q; ++i)
            EXPECT_EQ(static_cast<CEDOCLetter*>(phrase->letters.GetNextValue(q))->charCode, phrase->text.GetAt(i));
    }
}

// Each case lays out neighbouring runs, merges them in place and checks the texts, the box of the
// first phrase and the letters. A merge has to carry all three along: the text is appended, the
// box grows to the union and the second run's letters follow the first's.
TEST(RunMerging, RunsOnOneBaselineBecomeOnePhrase)
{
    Fonts fonts;
    // A copy of the simple font at another address. The "other font" case uses it to show that
    // alike metrics are not enough: runs join only when they point at the same font object.
    CEDOCFont other = fonts.simple;
    // Size 10 and an average glyph width of 0.5: runs merge across gaps below 1.25.
    struct Case {
        const char* name;
        std::vector<PhraseInput> phrases;
        std::vector<std::string> texts;
        // The box expected of the first phrase afterwards. Joining 10..25 and 26..32 gives 10..32;
        // where nothing merges, the first run's box must come back unchanged.
        CEDOCRect first;
    };
    // The limit is a quarter of an average glyph: 10 x 0.5 / 4 = 1.25. A run starting at 26 after
    // one ending at 25 leaves a gap of 1 and joins; one starting at 26.25 leaves exactly 1.25 and
    // stays apart, so the limit itself is excluded. Overlap is tolerated only up to a point: 1
    // unit back joins, 4 units back ("Movement" at 26 after "2013" ending at 30) does not.
    const Case cases[] = {
        {"Hel and lo", {{"Hel", {10, 20, 25, 10}, &fonts.simple}, {"lo", {26, 20, 32, 10}, &fonts.simple}},
         {"Hello"}, {10, 20, 32, 10}},
        {"overlapping runs", {{"Hel", {10, 20, 25, 10}, &fonts.simple}, {"lo", {24, 20, 32, 10}, &fonts.simple}},
         {"Hello"}, {10, 20, 32, 10}},
        {"a run drawn back over the one before by more than a kern",
         {{"2013", {10, 20, 30, 10}, &fonts.simple}, {"Movement", {26, 20, 66, 10}, &fonts.simple}},
         {"2013", "Movement"}, {10, 20, 30, 10}},
        {"three runs", {{"a", {10, 20, 15, 10}, &fonts.simple}, {"b", {15, 20, 20, 10}, &fonts.simple},
                        {"c", {20, 20, 25, 10}, &fonts.simple}},
         {"abc"}, {10, 20, 25, 10}},
        {"gap of a quarter glyph", {{"Hel", {10, 20, 25, 10}, &fonts.simple}, {"lo", {26.25f, 20, 32, 10}, &fonts.simple}},
         {"Hel", "lo"}, {10, 20, 25, 10}},
        {"other baseline", {{"Hel", {10, 20, 25, 10}, &fonts.simple}, {"lo", {26, 21, 32, 10.5f}, &fonts.simple}},
         {"Hel", "lo"}, {10, 20, 25, 10}},
        {"second run starts first", {{"Hel", {10, 20, 25, 10}, &fonts.simple}, {"lo", {10, 20, 16, 10}, &fonts.simple}},
         {"Hel", "lo"}, {10, 20, 25, 10}},
        {"other colour",
         {{"Hel", {10, 20, 25, 10}, &fonts.simple}, {"lo", {26, 20, 32, 10}, &fonts.simple, 1, kRed}},
         {"Hel", "lo"}, {10, 20, 25, 10}},
        {"other font", {{"Hel", {10, 20, 25, 10}, &fonts.simple}, {"lo", {26, 20, 32, 10}, &other}},
         {"Hel", "lo"}, {10, 20, 25, 10}},
        {"other size",
         {{"Hel", {10, 20, 25, 10}, &fonts.simple}, {"lo", {26, 20, 32, 10}, &fonts.simple, 1, kBlack, 11}},
         {"Hel", "lo"}, {10, 20, 25, 10}},
        {"space between words",
         {{"Hel", {10, 20, 25, 10}, &fonts.simple}, {" ", {25, 20, 28, 10}, &fonts.simple, CEDOCPhrase::TYPE_SPACE}},
         {"Hel", " "}, {10, 20, 25, 10}},
        {"east Asian runs stay apart",
         {{"Hel", {10, 20, 25, 10}, &fonts.simple, 1, kBlack, 10, 0, CEDOCPhrase::kEastAsian},
          {"lo", {26, 20, 32, 10}, &fonts.simple, 1, kBlack, 10, 0, CEDOCPhrase::kEastAsian}},
         {"Hel", "lo"}, {10, 20, 25, 10}},
        {"runs of a phrase without font", {{"Hel", {10, 20, 25, 10}, nullptr}, {"lo", {26, 20, 32, 10}, nullptr}},
         {"Hel", "lo"}, {10, 20, 25, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pass edits the phrase list in place, so every case starts from a page of its own.
        CEDOCPage page;
        AddPhrases(page, c.phrases);
        MergeRuns(page);
        EXPECT_EQ(Texts(page), c.texts);
        ExpectRect(*PhraseAt(page, 0), c.first);
        ExpectLettersMatchText(page);
    }
}

// A run turned by 180 degrees: it reads leftwards from `start` on the baseline y = 20, its
// glyphs 5 wide hanging down to y = 10; glyph-space corners land on the page turned.
CEDOCPhrase* UpsideDownRun(const std::string& text, float start, CEDOCFont* font)
{
    // The run reads leftwards, so its end is its left edge: "Hel" from 32 ends at 32 - 3 x 5 = 17.
    const float end = start - 5 * static_cast<float>(text.size());
    // MakePhrase lays the letters out from left to right as for upright text. The angle alone does
    // not move them, so the loop below places each letter again.
    CEDOCPhrase* phrase = MakePhrase({text, {end, 20, start, 10}, font, CEDOCPhrase::TYPE_TEXT, kBlack, 10, 180}, 1);
    float x = start;
    // The first letter takes the rightmost place and x falls by 5 per letter: for "Hel" from 32, H
    // covers 27..32, e 22..27 and l 17..22.
    for (ListPosition p = phrase->letters.GetHeadPosition(); p; x -= 5) {
        auto* letter = static_cast<CEDOCLetter*>(phrase->letters.GetNextValue(p));
        // The box stays an ordinary page rectangle with left below right. Only the corners record
        // that the glyph is turned, so code that needs the reading direction cannot get it from
        // this box.
        letter->Set(x - 5, 20, x, 10);
        letter->corners[0] = {x, 10};      // glyph (left, top)
        letter->corners[1] = {x - 5, 10};  // glyph (right, top)
        letter->corners[2] = {x, 20};      // glyph (left, bottom): the baseline start
        letter->corners[3] = {x - 5, 20};  // glyph (right, bottom)
    }
    return phrase;
}

TEST(RunMerging, TurnedRunsCompareTheirLetterBaselines)
{
    Fonts fonts;
    struct Case {
        const char* name;
        // Where the second run's baseline begins, which is its right edge on the page: "lo" from
        // 16 covers 6..16, so the merged box is 6..32.
        float secondStart;
        std::vector<std::string> texts;
        CEDOCRect first;
    };
    // "Hel" spans 17..32 reading leftwards; "lo" starts left of it.
    const Case cases[] = {
        {"continues leftwards", 16, {"Hello"}, {6, 20, 32, 10}},
        {"gap of a quarter glyph and more", 15.5f, {"Hel", "lo"}, {17, 20, 32, 10}},
        {"lies on the reading side before", 45, {"Hel", "lo"}, {17, 20, 32, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPage page;
        page.phrases.AddTail(UpsideDownRun("Hel", 32, &fonts.simple));
        page.phrases.AddTail(UpsideDownRun("lo", c.secondStart, &fonts.simple));
        // In the frame of the run, x grows in reading direction, so a turn by 180 degrees negates
        // it and the start at 32 becomes -32. "Hel" then spans -32..-17. A second run from 16
        // starts at -16, a gap of 1, and joins; from 15.5 the gap is 1.5, above the limit of 1.25;
        // from 45 it starts at -45, before the first run.
        EXPECT_FLOAT_EQ(GetRunBox(*PhraseAt(page, 0), 180).left, -32);
        MergeRuns(page);
        EXPECT_EQ(Texts(page), c.texts);
        ExpectRect(*PhraseAt(page, 0), c.first);
        ExpectLettersMatchText(page);
    }
}

// A run counts as a copy when colour and overlap agree and one text holds the other. The survivor
// has the longer text and the union of the boxes. Much of the table varies what lies between two
// copies in the list, such as runs on other lines, of other heights or further left, because a
// search that stops too early would miss the copy.
TEST(TextCleanup, DuplicateRunsAreKeptOnce)
{
    Fonts fonts;
    struct Case {
        const char* name;
        std::vector<PhraseInput> phrases;
        std::vector<std::string> texts;
        CEDOCRect first;
    };
    // Copies one point apart share 29 of 30 units of width and are joined to 10..41; copies at
    // 10..40 and 25..55 share only half and both stay. Three copies at 10, 11 and 12 grow one box
    // to 10..42. Heights may differ widely: a run from 10 to 20 inside one from -100 to 120 still
    // counts as its copy, in either drawing order.
    const Case cases[] = {
        {"fake bold, one point apart",
         {{"Bold", {10, 20, 40, 10}, &fonts.simple}, {"Bold", {11, 20, 41, 10}, &fonts.simple}},
         {"Bold"}, {10, 20, 41, 10}},
        {"shadow below", {{"Text", {10, 20, 40, 10}, &fonts.simple}, {"Text", {11, 19, 41, 9}, &fonts.simple}},
         {"Text"}, {10, 20, 41, 9}},
        {"the later run holds more",
         {{"Hello", {10, 20, 40, 10}, &fonts.simple}, {"Hello!", {10, 20, 42, 10}, &fonts.simple}},
         {"Hello!"}, {10, 20, 42, 10}},
        {"the earlier run holds more",
         {{"Hello!", {10, 20, 42, 10}, &fonts.simple}, {"Hello", {10, 20, 40, 10}, &fonts.simple}},
         {"Hello!"}, {10, 20, 42, 10}},
        {"other colour",
         {{"Bold", {10, 20, 40, 10}, &fonts.simple}, {"Bold", {11, 20, 41, 10}, &fonts.simple, 1, kRed}},
         {"Bold", "Bold"}, {10, 20, 40, 10}},
        {"too little overlap",
         {{"Bold", {10, 20, 40, 10}, &fonts.simple}, {"Bold", {25, 20, 55, 10}, &fonts.simple}},
         {"Bold", "Bold"}, {10, 20, 40, 10}},
        {"other text", {{"Bold", {10, 20, 40, 10}, &fonts.simple}, {"Bald", {11, 20, 41, 10}, &fonts.simple}},
         {"Bold", "Bald"}, {10, 20, 40, 10}},
        {"three copies with another run between",
         {{"Bold", {10, 20, 40, 10}, &fonts.simple}, {"x", {100, 20, 110, 10}, &fonts.simple},
          {"Bold", {11, 20, 41, 10}, &fonts.simple}, {"Bold", {12, 20, 42, 10}, &fonts.simple}},
         {"Bold", "x"}, {10, 20, 42, 10}},
        {"a far taller copy reaching well below",
         {{"Bold", {10, 20, 40, 10}, &fonts.simple}, {"x", {100, 20, 110, 10}, &fonts.simple},
          {"Bold", {10, 120, 40, -100}, &fonts.simple}},
         {"Bold", "x"}, {10, 120, 40, -100}},
        {"a far smaller copy after a tall run",
         {{"Bold", {10, 120, 40, -100}, &fonts.simple}, {"x", {100, 20, 110, 10}, &fonts.simple},
          {"Bold", {10, 20, 40, 10}, &fonts.simple}},
         {"Bold", "x"}, {10, 120, 40, -100}},
        {"a later line on the same baseline starts far left and holds the run",
         {{"text", {170, 20, 200, 10}, &fonts.simple}, {"x", {300, 20, 310, 10}, &fonts.simple},
          {"a long line of text", {10, 20, 200, 10}, &fonts.simple}},
         {"a long line of text", "x"}, {10, 20, 200, 10}},
        {"a run on a line above the run before it, then its copy",
         {{"low", {10, 20, 40, 10}, &fonts.simple}, {"Bold", {10, 120, 40, 110}, &fonts.simple},
          {"Bold", {11, 120, 41, 110}, &fonts.simple}},
         {"low", "Bold"}, {10, 20, 40, 10}},
        {"a taller copy on the same baseline",
         {{"Bold", {10, 20, 40, 10}, &fonts.simple}, {"Bold", {11, 30, 41, 10}, &fonts.simple}},
         {"Bold"}, {10, 30, 41, 10}},
        {"a taller copy starting a little higher",
         {{"Bold", {10, 20, 40, 10}, &fonts.simple}, {"Bold", {10, 41, 40, 11}, &fonts.simple}},
         {"Bold"}, {10, 41, 40, 10}},
        {"a copy found again after runs of two other heights came between",
         {{"Bold", {10, 20, 40, 10}, &fonts.simple}, {"x", {100, 120, 110, -100}, &fonts.simple},
          {"y", {200, 60, 210, 10}, &fonts.simple}, {"Bold", {11, 20, 41, 10}, &fonts.simple}},
         {"Bold", "x", "y"}, {10, 20, 41, 10}},
        {"a run left of the run before it on its line, then its copy",
         {{"right", {100, 20, 130, 10}, &fonts.simple}, {"Bold", {10, 20, 40, 10}, &fonts.simple},
          {"Bold", {11, 20, 41, 10}, &fonts.simple}},
         {"right", "Bold"}, {100, 20, 130, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPage page;
        AddPhrases(page, c.phrases);
        RemoveDuplicateRuns(page);
        // The order is checked too: the survivor keeps the list place of the earliest copy. In the
        // case with "x" drawn between the copies, "Bold" still comes before it, even when the text
        // or box came from the last copy.
        EXPECT_EQ(Texts(page), c.texts);
        ExpectRect(*PhraseAt(page, 0), c.first);
        ExpectLettersMatchText(page);
    }
}

// The order of the two steps shows in the first run's right edge. If duplicates were joined first,
// the hidden copy at 11..41 would stretch the box to 41 before it could be dropped.
TEST(TextCleanup, HiddenRunsGoBeforeDuplicatesAreJoined)
{
    // A hidden or letterless copy of a run is dropped, not joined to the run: the run keeps
    // its own box. Both ways of taking the two passes together must agree.
    Fonts fonts;
    // kHidden sets the state of the whole phrase and leaves its letters alone. kLetterless keeps
    // the text "Bold" but removes the letters, so a survivor of that kind would also fail the
    // letter check at the end.
    enum Copy { kVisible, kHidden, kLetterless };
    struct Case {
        const char* name;
        Copy copy;
        std::vector<std::string> texts;
        CEDOCRect first;
    };
    // Text alone cannot tell joining from dropping, as both leave "Bold" and "next". The box does:
    // 10..41 after a join, 10..40 after a drop.
    const Case cases[] = {
        {"a visible copy is joined", kVisible, {"Bold", "next"}, {10, 20, 41, 10}},
        {"a hidden copy goes", kHidden, {"Bold", "next"}, {10, 20, 40, 10}},
        {"a copy without letters goes", kLetterless, {"Bold", "next"}, {10, 20, 40, 10}},
    };
    for (const Case& c : cases)
        for (const bool lettersMayBeHidden : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lettersMayBeHidden ? ", letters may be hidden" : ""));
            CEDOCPage page;
            AddPhrases(page, {{"Bold", {10, 20, 40, 10}, &fonts.simple},
                              {"Bold", {11, 20, 41, 10}, &fonts.simple},
                              {"next", {50, 20, 70, 10}, &fonts.simple}});
            // Picked by index before the pass runs; the pass may remove this phrase, so the
            // pointer is not used after it.
            CEDOCPhrase* copy = PhraseAt(page, 1);
            if (c.copy == kHidden)
                copy->state = 1;
            else if (c.copy == kLetterless)
                copy->DeleteLetters();
            // No single letter is hidden in these cases, so both values of the flag are truthful
            // input and must lead to the same page. The flag may choose the way the work is done,
            // not the result.
            RemoveHiddenAndDuplicateRuns(page, lettersMayBeHidden);
            EXPECT_EQ(Texts(page), c.texts);
            ExpectRect(*PhraseAt(page, 0), c.first);
            ExpectLettersMatchText(page);
        }
}

// A run turned by 45 degrees from its baseline start (x, y) on: letters 10 wide and 10 high.
CEDOCPhrase* TurnedRun(const std::string& text, float x, float y, CEDOCFont* font)
{
    // Along a baseline at 45 degrees a letter 10 wide advances 7.07 to the right and 7.07 up, so
    // one constant serves both axes and both sides of the glyph.
    const float k = 7.0710678f;  // 10 x cos 45
    // The box given here is a placeholder. The corners, the letter boxes and the phrase box are
    // all replaced below.
    CEDOCPhrase* phrase = MakePhrase({text, {0, 1, 1, 0}, font, CEDOCPhrase::TYPE_TEXT, kBlack, 10, 45}, 1);
    CEDOCRect all;
    int i = 0;
    for (ListPosition p = phrase->letters.GetHeadPosition(); p; ++i) {
        auto* letter = static_cast<CEDOCLetter*>(phrase->letters.GetNextValue(p));
        // The baseline start of letter i. For a run from (100, 100), letter 1 starts at about
        // (107.07, 107.07).
        const float bx = x + k * static_cast<float>(i), by = y + k * static_cast<float>(i);
        letter->corners[0] = {bx - k, by + k};  // glyph (left, top)
        letter->corners[1] = {bx, by + 2 * k};  // glyph (right, top)
        letter->corners[2] = {bx, by};          // glyph (left, bottom): the baseline start
        letter->corners[3] = {bx + k, by + k};  // glyph (right, bottom)
        // The upright box around a turned glyph is 2k = 14.14 wide and high, twice the area of the
        // 10 x 10 glyph. That slack is what makes boxes of neighbouring turned lines overlap.
        letter->Set(bx - k, by + 2 * k, bx + k, by);
        // The first letter sets the box instead of being united with it, so whatever a default
        // rectangle holds cannot leak into the result.
        if (i == 0)
            all = *letter;
        else
            all.UnionWith(*letter);
    }
    // Assigns the rectangle base alone, which leaves the phrase's text, letters, font and angle as
    // they are.
    phrase->CEDOCRect::operator=(all);
    return phrase;
}

// "mentum" from (100, 100) has a page box of about 92.9..142.4 by 100..149.5. The lone "m" at
// (126.2, 109.2) has a box of 119.1..133.3 by 109.2..123.3, wholly inside it. Measured across the
// baseline, though, it starts about 12 units below, and at 10 high it ends 2 units short of the
// word. It is a letter of another line and must stay.
TEST(TextCleanup, TurnedDuplicateRunsAreJudgedByTheirLetters)
{
    Fonts fonts;
    struct Case {
        const char* name;
        float secondX, secondY;
        std::string second;
        std::vector<std::string> texts;
    };
    // The boxes around turned runs cover much of the lines beside them.
    const Case cases[] = {
        {"fake bold, one point apart", 101, 100, "mentum", {"mentum"}},
        {"a letter of the next line, inside the word's box", 126.2f, 109.2f, "m", {"mentum", "m"}},
        {"the same letter drawn again over it", 101, 100, "m", {"mentum"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPage page;
        page.phrases.AddTail(TurnedRun("mentum", 100, 100, &fonts.simple));
        page.phrases.AddTail(TurnedRun(c.second, c.secondX, c.secondY, &fonts.simple));
        // Guards the premise of the test: in every case the page boxes overlap by more than 0.66,
        // so they cannot tell a copy from a neighbour. Were this to fail, the expected texts could
        // come out right without the letters being looked at.
        ASSERT_TRUE(PhraseAt(page, 0)->OverlapsMoreThan(*PhraseAt(page, 1), 0.66f));
        RemoveDuplicateRuns(page);
        EXPECT_EQ(Texts(page), c.texts);
        ExpectLettersMatchText(page);
    }
}

// A hidden glyph cuts its phrase in two, and each remaining piece gets a box fitted to its own
// letters. Hiding letter 2 of "abcde" leaves "ab" over 10..30 and "de" over 40..60; hiding letters
// at either end only shortens the phrase. A phrase with nothing left, or with no letters to begin
// with, disappears.
TEST(TextCleanup, HiddenGlyphsAreCutOut)
{
    Fonts fonts;
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> hidden;  // letter indexes in state 1
        // State 1 on the phrase hides it as a whole, even though its letters are all still in
        // state 0.
        int phraseState;
        std::vector<std::string> texts;
        // The left and right edges run parallel to `texts`, one entry per surviving piece.
        std::vector<float> lefts;
        std::vector<float> rights;
    };
    // "abcde" over 10..60: letter i spans 10 + 10i .. 20 + 10i.
    const Case cases[] = {
        {"nothing hidden", "abcde", {}, 0, {"abcde"}, {10}, {60}},
        {"hidden phrase", "abcde", {}, 1, {}, {}, {}},
        {"first glyph", "abcde", {0}, 0, {"bcde"}, {20}, {60}},
        {"first two glyphs", "abcde", {0, 1}, 0, {"cde"}, {30}, {60}},
        {"middle glyph", "abcde", {2}, 0, {"ab", "de"}, {10, 40}, {30, 60}},
        {"two middle glyphs", "abcde", {1, 3}, 0, {"a", "c", "e"}, {10, 30, 50}, {20, 40, 60}},
        {"last glyph", "abcde", {4}, 0, {"abcd"}, {10}, {50}},
        {"every glyph", "abcde", {0, 1, 2, 3, 4}, 0, {}, {}, {}},
        {"no letters", "", {}, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPage page;
        // The neighbours before and after are there to show that the pieces take the place of the
        // original phrase in the list and that the walk goes on correctly after a split or a
        // removal.
        AddPhrases(page, {{"before", {0, 100, 60, 90}, &fonts.simple}, {c.text, {10, 20, 60, 10}, &fonts.simple},
                          {"after", {0, 200, 50, 190}, &fonts.simple}});
        CEDOCPhrase* phrase = PhraseAt(page, 1);
        phrase->state = c.phraseState;
        int index = 0;
        for (ListPosition p = phrase->letters.GetHeadPosition(); p; ++index) {
            auto* letter = static_cast<CEDOCLetter*>(phrase->letters.GetNextValue(p));
            for (int h : c.hidden)
                if (h == index)
                    letter->state = 1;
        }
        // A page known to hide no letter takes the pass that reads none.
        RemoveHiddenText(page, !c.hidden.empty());
        std::vector<std::string> expected{"before"};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        expected.push_back("after");
        // Fatal on purpose: the loop below dereferences the phrases by index, which holds only if
        // the list has the expected length.
        ASSERT_EQ(Texts(page), expected);
        // Pieces are found from index 1 on, since "before" holds index 0.
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_FLOAT_EQ(PhraseAt(page, static_cast<int>(i) + 1)->left, c.lefts[i]);
            EXPECT_FLOAT_EQ(PhraseAt(page, static_cast<int>(i) + 1)->right, c.rights[i]);
        }
        ExpectLettersMatchText(page);
    }
}

TEST(RunMerging, StraySpacesOfCompositeFontsGo)
{
    Fonts fonts;
    const int space = CEDOCPhrase::TYPE_SPACE;
    struct Case {
        const char* name;
        std::vector<PhraseInput> phrases;
        std::vector<std::string> texts;
    };
    // A space goes only when several things meet: its font is composite, it touches the run before
    // it, and a run on another line follows. Each later case breaks one of them: the next run is
    // on the same line, the font is simple, the space starts 20 units past the run before (40
    // against 20), or no run follows at all.
    const Case cases[] = {
        {"space at a line end",
         {{"ab", {10, 20, 20, 10}, &fonts.composite}, {" ", {20, 20, 25, 10}, &fonts.composite, space},
          {"cd", {10, 8, 20, -2}, &fonts.composite}},
         {"ab", "cd"}},
        {"space inside a line",
         {{"ab", {10, 20, 20, 10}, &fonts.composite}, {" ", {20, 20, 25, 10}, &fonts.composite, space},
          {"cd", {25, 20, 35, 10}, &fonts.composite}},
         {"ab", " ", "cd"}},
        {"simple font keeps its space",
         {{"ab", {10, 20, 20, 10}, &fonts.simple}, {" ", {20, 20, 25, 10}, &fonts.simple, space},
          {"cd", {10, 8, 20, -2}, &fonts.simple}},
         {"ab", " ", "cd"}},
        {"space far from the run before",
         {{"ab", {10, 20, 20, 10}, &fonts.composite}, {" ", {40, 20, 45, 10}, &fonts.composite, space},
          {"cd", {10, 8, 20, -2}, &fonts.composite}},
         {"ab", " ", "cd"}},
        {"last phrase of the page",
         {{"ab", {10, 20, 20, 10}, &fonts.composite}, {" ", {20, 20, 25, 10}, &fonts.composite, space}},
         {"ab", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPage page;
        AddPhrases(page, c.phrases);
        RemoveStraySpaces(page);
        EXPECT_EQ(Texts(page), c.texts);
    }
}

// Runs the same input through the two separate passes and through the combined walk, with the
// separate passes as the reference. Any change to the rules of one must be made in the other as
// well.
TEST(RunMerging, MergingAndStraySpacesInOneWalkMatchTheTwoPasses)
{
    // A space is judged against the run after it once that run has absorbed what follows it.
    Fonts fonts;
    const int space = CEDOCPhrase::TYPE_SPACE;
    struct Case {
        const char* name;
        std::vector<PhraseInput> phrases;
        std::vector<std::string> texts;
    };
    // In the first case "cd" ending at 20 and "ef" starting at 20 on the lower line become "cdef",
    // while the space after "ab" is dropped. In the last case two spaces at line ends go, but the
    // third has no run after it and stays.
    const Case cases[] = {
        {"a stray space before a run that absorbs the next",
         {{"ab", {10, 20, 20, 10}, &fonts.composite}, {" ", {20, 20, 25, 10}, &fonts.composite, space},
          {"cd", {10, 8, 20, -2}, &fonts.composite}, {"ef", {20, 8, 30, -2}, &fonts.composite}},
         {"ab", "cdef"}},
        {"a kept space between merged runs",
         {{"a", {10, 20, 15, 10}, &fonts.composite}, {"b", {15, 20, 20, 10}, &fonts.composite},
          {" ", {20, 20, 25, 10}, &fonts.composite, space}, {"cd", {25, 20, 35, 10}, &fonts.composite},
          {"e", {35, 20, 40, 10}, &fonts.composite}},
         {"ab", " ", "cde"}},
        {"two stray spaces, and a space that ends the page",
         {{"ab", {10, 20, 20, 10}, &fonts.composite}, {" ", {20, 20, 25, 10}, &fonts.composite, space},
          {"cd", {10, 8, 20, -2}, &fonts.composite}, {" ", {20, 8, 25, -2}, &fonts.composite, space},
          {"ef", {10, -4, 20, -14}, &fonts.composite}, {" ", {20, -4, 25, -14}, &fonts.composite, space}},
         {"ab", "cd", "ef", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The passes change a page in place, so each way gets its own page, filled with separate
        // phrases.
        CEDOCPage apart, together;
        AddPhrases(apart, c.phrases);
        AddPhrases(together, c.phrases);
        MergeRuns(apart);
        RemoveStraySpaces(apart);
        MergeRunsAndRemoveStraySpaces(together);
        EXPECT_EQ(Texts(apart), c.texts);
        ASSERT_EQ(Texts(together), c.texts);
        // Equal texts pair the phrases up by index; comparing the boxes then catches a union done
        // differently. Both ways must give "cdef" the box 10..30.
        for (int i = 0; i < together.phrases.GetCount(); ++i)
            ExpectRect(*PhraseAt(together, i), *PhraseAt(apart, i));
        ExpectLettersMatchText(together);
    }
}

TEST(RunMerging, NarrowGapsAfterNonJoiningRightToLeftLettersAreNoSpaces)
{
    // A line of right-to-left words in visual order, laid out by a font whose spaces are
    // 1.5 wide and whose average glyph is narrow enough that nothing merges across 0.7.
    Fonts fonts;
    CEDOCFont narrow = fonts.simple;
    // At size 10 the average glyph is now 2 wide, so the usual merge limit is 0.5. A gap of 0.7 is
    // beyond it, and a join in this test comes from the rule for non-joining letters.
    narrow.avgCharWidth = 0.2f;
    const int space = CEDOCPhrase::TYPE_SPACE;
    // The lambdas hand out the address of `narrow`, so it has to live until the last page of the
    // test is gone.
    const auto text = [&](float left, float right, std::u16string wide) {
        return PhraseInput{"", {left, 20, right, 10}, &narrow, CEDOCPhrase::TYPE_TEXT, kBlack, 10, 0, 0, wide};
    };
    const auto blank = [&](float left, float right) {
        return PhraseInput{" ", {left, 20, right, 10}, &narrow, space};
    };
    // Three word spaces after the piece that ends at 19, whose first glyph is `lead`. Without
    // space glyphs the gaps are bare room between the runs.
    const auto line = [&](float gap, std::u16string lead, bool wordSpaces = true,
                          std::u16string before = u"\uFEB6\uFBFE", bool glyphs = true) {
        // With space glyphs and word spaces the line has 9 phrases: the first piece, a blank and
        // the lead piece, then three pairs of blank and word. Without the blanks it has 5.
        // Dropping one blank and joining its neighbours takes 9 to 7; closing bare room takes 5 to
        // 4.
        std::vector<PhraseInput> phrases = {text(0, 10, before)};
        if (glyphs)
            phrases.push_back(blank(10, 10 + gap));
        // The piece ends at 19 whatever the gap, so the rest of the line lies in the same place in
        // each case and only the gap under test varies.
        phrases.push_back(text(10 + gap, 19, lead + u"\uFEA7"));
        // Steps through x = 19, 27.5 and 36, each time a space of 1.5 and a word of 7. These are
        // the word gaps the narrow gap is compared with; without them there is no measure for it.
        for (float x = 19; wordSpaces && x < 40; x += 8.5f) {
            if (glyphs)
                phrases.push_back(blank(x, x + 1.5f));
            phrases.push_back(text(x + 1.5f, x + 8.5f, u"\uFEAA\uFE91"));
        }
        return phrases;
    };
    const auto bare = [&](float gap, std::u16string lead, bool wordSpaces = true,
                          std::u16string before = u"\uFEB6\uFBFE") {
        return line(gap, lead, wordSpaces, before, false);
    };
    struct Case {
        const char* name;
        std::vector<PhraseInput> phrases;
        std::u16string first;
        int count;
    };
    // A gap is closed only if it is narrower than the line's word gaps and the letter beside it
    // calls for that. At 0.7 against 1.5 the final waw and the isolated alef join up, while the
    // final heh keeps its space. At 1.5 the same waw keeps its space too, being as far off as a
    // real word. The shadda case differs by input: a space glyph beside it is removed, bare room
    // is left.
    const Case cases[] = {
        {"after a final waw", line(0.7f, u"\uFEEE"), u"\uFEB6\uFBFE\uFEEE\uFEA7", 7},
        {"after an isolated alef", line(0.7f, u"\u0627"), u"\uFEB6\uFBFE\u0627\uFEA7", 7},
        {"after a final heh, which ends a word", line(0.7f, u"\uFEEA"), u"\uFEB6\uFBFE", 9},
        {"beside a shadda over the letter before", line(0.7f, u"\u062A", true, u"\u0629\u0651"),
         u"\u0629\u0651\u062A\uFEA7", 7},
        {"a gap as wide as the word spaces", line(1.5f, u"\uFEEE"), u"\uFEB6\uFBFE", 9},
        {"a line without word spaces to compare with", line(0.7f, u"\uFEEE", false), u"\uFEB6\uFBFE", 3},
        {"bare room after a final waw", bare(0.7f, u"\uFEEE"), u"\uFEB6\uFBFE\uFEEE\uFEA7", 4},
        {"bare room after a final heh", bare(0.7f, u"\uFEEA"), u"\uFEB6\uFBFE", 5},
        {"bare room beside a shadda is left alone", bare(0.7f, u"\u062A", true, u"\u0629\u0651"), u"\u0629\u0651", 5},
        {"bare room as wide as the word gaps", bare(1.5f, u"\uFEEE"), u"\uFEB6\uFBFE", 5},
        {"bare room on a line without word gaps", bare(0.7f, u"\uFEEE", false), u"\uFEB6\uFBFE", 2},
        // A spread line of letters apart: the room is wider than a glyph (2 here), however
        // much wider the other gaps are.
        {"bare room wider than a glyph", {text(0, 4, u"\uFEB6"), text(6.5f, 10, u"\u0698"), text(20, 24, u"\u0698"),
                                          text(34, 38, u"\u0698"), text(48, 52, u"\u0698")}, u"\uFEB6", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPage page;
        AddPhrases(page, c.phrases);
        RemoveNonJoiningGaps(page);
        ASSERT_EQ(page.phrases.GetCount(), c.count);
        const CEDOCPhrase& first = *PhraseAt(page, 0);
        // Compared as UTF-16, since these letters lie beyond what Narrow can keep.
        EXPECT_EQ(std::u16string(first.text.GetBuffer(), first.text.GetLength()), c.first);
        ExpectLettersMatchText(page);
        // Four code units mean that the two leading pieces of two units each were joined, so the
        // box must reach from the first piece's start at 0 to the second's end at 19.
        if (c.first.size() == 4)
            ExpectRect(first, CEDOCRect(0, 20, 19, 10));
    }
}

// One picture under one phrase, on a page with a grid as page extraction builds it.
struct ScannedPage {
    // Declared before the context so that it is destroyed after it: the page inside the context
    // holds phrases that point at these fonts.
    Fonts fonts;
    ExtractionContext context;

    explicit ScannedPage(int options, int phraseState) : context(options, "", 50000)
    {
        // The grid has to exist before the phrases are entered into its cells at the end of this
        // constructor.
        context.grid = std::make_unique<SpatialGrid>(CEDOCRect(0, 792, 612, 0), 15, 15);
        CEDOCPage& page = *context.Page();
        auto* image = new CEDOCImage;
        image->Set(0, 792, 612, 0);
        page.images.AddTail(image);
        // A painted region over the same area as the picture. It is present in every case,
        // including those that run without page images.
        CDocRegion* region = new CDocRegion(CEDOCPath(), 0);
        region->Set(0, 792, 612, 0);
        context.regions.AddTail(region);
        AddPhrases(page, {{"ocr", {100, 700, 130, 690}, &fonts.simple}, {"other", {100, 600, 150, 590}, &fonts.simple}});
        // Only "ocr" gets the state under test; "other" keeps the state it was made with, so the
        // page has a second run to compare with.
        PhraseAt(page, 0)->state = phraseState;
        for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
            auto* phrase = static_cast<CEDOCPhrase*>(page.phrases.GetNextValue(p));
            CEDOCObList cells;
            context.grid->GetCells(*phrase, cells);
            // Enters the phrase in each cell the grid reports for its box. Done last, when the
            // boxes are final, as a phrase moved later would still sit in its old cells.
            for (ListPosition q = cells.GetHeadPosition(); q;)
                static_cast<CSpatialMapZone*>(cells.GetNextValue(q))->AddPhrase(phrase);
        }
    }
};

// State 2 on the first run stands for invisible text. The pass settles whether picture or text
// remains, records in `scanned` that such text was found over a painted area, and leaves no
// surviving phrase in state 2.
TEST(TextCleanup, InvisibleTextOverPictures)
{
    struct Case {
        const char* name;
        int options;
        int phraseState;
        int images;
        std::vector<std::string> texts;
        int scanned;
    };
    // With page images on, the picture is dropped unless kOptionKeepPicturesUnderText is set. If
    // the picture stays, the text goes unless kOptionKeepInvisibleText is set too, and then both
    // runs go, "other" included. With page images off nothing is removed, yet `scanned` still
    // becomes 1. If no run is invisible, the page is left as it was and `scanned` stays 0.
    const Case cases[] = {
        {"keep the text", kOptionPageImages | kOptionKeepInvisibleText, 2, 0, {"ocr", "other"}, 1},
        // Without the picture the text is all that shows the page: it stays.
        {"the picture goes, the text stays", kOptionPageImages, 2, 0, {"ocr", "other"}, 1},
        {"keep the picture", kOptionPageImages | kOptionKeepPicturesUnderText, 2, 1, {}, 1},
        {"keep picture and text",
         kOptionPageImages | kOptionKeepPicturesUnderText | kOptionKeepInvisibleText, 2, 1, {"ocr", "other"}, 1},
        {"visible text", kOptionPageImages, 0, 1, {"ocr", "other"}, 0},
        {"painted area without page images", 0, 2, 1, {"ocr", "other"}, 1},
        {"painted area, text kept", kOptionKeepInvisibleText, 2, 1, {"ocr", "other"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScannedPage scanned(c.options, c.phraseState);
        ResolveInvisibleText(scanned.context);
        CEDOCPage& page = *scanned.context.Page();
        EXPECT_EQ(page.images.GetCount(), c.images);
        EXPECT_EQ(Texts(page), c.texts);
        EXPECT_EQ(page.scanned, c.scanned);
        // Surviving text must end up as ordinary text: the run that began in state 2 has state 0
        // afterwards.
        for (ListPosition p = page.phrases.GetHeadPosition(); p;)
            EXPECT_EQ(static_cast<CEDOCPhrase*>(page.phrases.GetNextValue(p))->state, 0);
    }
}

// Shows that the decision is taken per picture and not for the page: the one under the invisible
// run goes, the one with no text on it stays.
TEST(TextCleanup, InvisibleTextJudgesEachPictureAlone)
{
    ScannedPage scanned(kOptionPageImages | kOptionKeepInvisibleText, 2);
    CEDOCPage& page = *scanned.context.Page();
    // A second picture elsewhere on the page, under no text, stays.
    auto* other = new CEDOCImage;
    other->Set(300, 100, 400, 0);
    page.images.AddTail(other);
    // Shrinks the page-wide picture to 90..140 by 680..710, just around "ocr" at 100..130 by
    // 690..700. Left at full size it would also cover the area of the second picture.
    static_cast<CEDOCImage*>(page.images.GetHead())->Set(90, 710, 140, 680);
    ResolveInvisibleText(scanned.context);
    ASSERT_EQ(page.images.GetCount(), 1);
    // Compares the pointer, since a count of one would also be met if the wrong picture had been
    // removed.
    EXPECT_EQ(page.images.GetHead(), other);
}

// Every field of a shared name gets 0x400, the first one included, so the pass cannot settle a
// field until it has seen the later ones.
TEST(TextCleanup, SharedFieldNamesAreMarked)
{
    CEDOCPage page;
    const char* names[] = {"total", "name", "total", "Total", "total"};
    for (const char* name : names) {
        auto* field = new CEDOCFormField(CEDOCFormField::kTextField);
        field->name = name;
        page.formFields.AddTail(field);
    }
    MarkSharedFieldNames(page);
    std::vector<int> flags;
    for (ListPosition p = page.formFields.GetHeadPosition(); p;)
        flags.push_back(static_cast<CEDOCFormField*>(page.formFields.GetNextValue(p))->flags);
    // The match is exact and sensitive to case: "Total" is a name of its own and stays at 0, as
    // does the single "name".
    EXPECT_EQ(flags, (std::vector<int>{0x400, 0, 0x400, 0, 0x400}));
}

// The defaults describe a rectangle that may be merged, filled black with no stroke. A case
// overrides only the property that should prevent or still allow the join.
struct RectInput {
    CEDOCRect rect;
    uint32_t fill = kBlack;
    int paintFlags = CEDOCPath::kFillNonZero;
    int style = CEDOCPath::kRectangleSegment;
};

// Rectangles join when they share a full edge, have the same fill and are not stroked, and when
// nothing drawn between them would change its place above or below them.
TEST(MergeAbuttingRectangles, TouchingRectanglesOfOneColourBecomeOne)
{
    struct Case {
        const char* name;
        std::vector<RectInput> paths;
        std::vector<CEDOCRect> images;  // ids follow the paths' ids in drawing order
        std::vector<int> imageIds;
        std::vector<CEDOCRect> result;
    };
    // Sharing a full edge means equal extent on the other axis: 0..10 beside 10..20 joins at equal
    // height, but not when one top is 10 and the other 12. For items in between, the overlap
    // decides. A picture over 5..15 covers part of both, so drawing the second rectangle earlier
    // would put it under the picture, and the join is refused. A picture over 0..10 touches the
    // first alone, and the join to 0..20 changes nothing on the page.
    const Case cases[] = {
        {"side by side", {{{0, 10, 10, 0}}, {{10, 10, 20, 0}}}, {}, {}, {{0, 10, 20, 0}}},
        {"one over the other", {{{0, 10, 10, 0}}, {{0, 20, 10, 10}}}, {}, {}, {{0, 20, 10, 0}}},
        {"a row of three", {{{0, 10, 10, 0}}, {{10, 10, 20, 0}}, {{20, 10, 30, 0}}}, {}, {}, {{0, 10, 30, 0}}},
        {"a gap between", {{{0, 10, 10, 0}}, {{11, 10, 20, 0}}}, {}, {}, {{0, 10, 10, 0}, {11, 10, 20, 0}}},
        {"other colours", {{{0, 10, 10, 0}}, {{10, 10, 20, 0}, kRed}}, {}, {}, {{0, 10, 10, 0}, {10, 10, 20, 0}}},
        {"other heights", {{{0, 10, 10, 0}}, {{10, 12, 20, 0}}}, {}, {}, {{0, 10, 10, 0}, {10, 12, 20, 0}}},
        {"a stroked rectangle", {{{0, 10, 10, 0}}, {{10, 10, 20, 0}, kBlack, CEDOCPath::kStroke}}, {}, {},
         {{0, 10, 10, 0}, {10, 10, 20, 0}}},
        {"even-odd fill", {{{0, 10, 10, 0}, kBlack, CEDOCPath::kFillEvenOdd}, {{10, 10, 20, 0}, kBlack,
                                                                                CEDOCPath::kFillEvenOdd}},
         {}, {}, {{0, 10, 20, 0}}},
        {"a path painted over both in between",
         {{{0, 10, 10, 0}}, {{5, 8, 15, 2}, kRed}, {{10, 10, 20, 0}}}, {}, {},
         {{0, 10, 10, 0}, {5, 8, 15, 2}, {10, 10, 20, 0}}},
        {"an image painted over the first in between",
         {{{0, 10, 10, 0}}, {{10, 10, 20, 0}}}, {{5, 10, 15, 0}}, {2}, {{0, 10, 10, 0}, {10, 10, 20, 0}}},
        {"an image over the first alone",
         {{{0, 10, 10, 0}}, {{10, 10, 20, 0}}}, {{0, 10, 10, 0}}, {2}, {{0, 10, 20, 0}}},
        {"an image elsewhere", {{{0, 10, 10, 0}}, {{10, 10, 20, 0}}}, {{100, 110, 110, 100}}, {2}, {{0, 10, 20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCPage page;
        // Ids stand for the drawing order across paths and images. With an image id of 2, the
        // first path takes 1, the second skips to 3, and the image falls between them.
        int id = 1;
        for (const RectInput& input : c.paths) {
            auto* path = new CEDOCPath;
            path->Set(input.rect.left, input.rect.top, input.rect.right, input.rect.bottom);
            path->fillColor = input.fill;
            path->paintFlags = input.paintFlags;
            path->segmentStyle = input.style;
            path->kind = CEDOCPath::kRectangle;
            // Images take ids between the paths where the case puts them.
            for (int imageId : c.imageIds)
                if (imageId == id)
                    ++id;
            path->id = id++;
            page.paths.AddTail(path);
        }
        for (size_t i = 0; i < c.images.size(); ++i) {
            auto* image = new CEDOCImage;
            image->Set(c.images[i].left, c.images[i].top, c.images[i].right, c.images[i].bottom);
            // Images live in a list apart from the paths, so the id is the only thing here that
            // says the image was drawn between two of them.
            image->id = c.imageIds[i];
            page.images.AddTail(image);
        }
        MergeAbuttingRectangles(page);
        // Fatal because the loop below indexes the expected boxes by path position. The paths must
        // also come out in drawing order, since each is compared with the box at its own index.
        ASSERT_EQ(page.paths.GetCount(), static_cast<int>(c.result.size()));
        int i = 0;
        for (ListPosition p = page.paths.GetHeadPosition(); p; ++i)
            ExpectRect(*static_cast<CEDOCPath*>(page.paths.GetNextValue(p)), c.result[static_cast<size_t>(i)]);
    }
}

} // namespace
