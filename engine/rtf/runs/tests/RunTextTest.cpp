#include "engine/rtf/runs/RunText.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/PageRuns.h"
#include "engine/rtf/runs/TextRunBuilder.h"
#include "engine/rtf/runs/tests/FirstPageRuns.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/RightToLeftPdf.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

TEST(RunText, EscapeTable)
{
    EXPECT_EQ(EscapeRtfText(u"a\\b{c}d"), u"a\\\\b\\{c\\}d");
    EXPECT_EQ(EscapeRtfText(u"\u2013\u2014\u2018\u2019\u201C\u201D"),
              u"\\endash \\emdash \\lquote \\rquote \\ldblquote \\rdblquote ");
    EXPECT_EQ(EscapeRtfText(u"\uFB01x\uFB02"), u"fixfl");
    EXPECT_EQ(EscapeRtfText(u"\u00E9\u4E2D"), u"\u00E9\u4E2D");
    EXPECT_EQ(BookmarkName(u"Part one {a}"), u"Part_one_\\{a\\}");
}

TEST(RunText, GapSpaces)
{
    struct Case {
        float gap;
        float step;
        int spaces;
    };
    const Case cases[] = {
        {2, 10, 0},   {4, 10, 1},  {25, 10, 3},  {2.4f, 10, 1}, {10, 10, 1}, {12, 10, 1}, {13, 10, 2},
        {-5, 10, 0},  {50, 0, 0},  {50, -1, 0},  {1e30f, 10, kMaxGapSpaces}, {1e9f, 0.001f, kMaxGapSpaces},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GapSpaceCount(c.gap, c.step), c.spaces) << c.gap << " " << c.step;
    EXPECT_EQ(GapSpaceCount(2.4f, 10, false), 0);
}

// A drawn blank marks the gap it reaches across, also when it overlaps the words a little,
// but not one on another line, nor one beyond either word.
TEST(RunText, BlankBetweenWords)
{
    const CEDOCRect left(439.07f, 257.5f, 450.32f, 253.1f);
    const CEDOCRect right(451.46f, 257.5f, 467.24f, 253.1f);
    struct Case {
        CEDOCRect blank;
        bool between;
    };
    const Case cases[] = {
        {CEDOCRect(450.29f, 257.5f, 451.62f, 253.1f), true},
        {CEDOCRect(450.5f, 257.5f, 451.2f, 253.1f), true},
        {CEDOCRect(450.29f, 250.5f, 451.62f, 246.1f), false},
        {CEDOCRect(467.21f, 257.5f, 468.54f, 253.1f), false},
        {CEDOCRect(437.0f, 257.5f, 438.3f, 253.1f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlankLiesBetween({c.blank}, c.blank.right - c.blank.left, left, right), c.between)
            << c.blank.left << " " << c.blank.bottom;
}

namespace {

// Face, size and weight per script mode after `rtf`, read as a reader that applies "\f",
// "\fs", "\b" and their associated forms to the mode the last "\ltrch" or "\rtlch" chose.
struct ModeState {
    std::map<char, std::string> font, size, bold{{'l', "0"}, {'r', "0"}};
};

ModeState ReadModes(const std::string& rtf, ModeState state = {})
{
    char mode = 'l';
    static const std::regex word(R"(\\([a-z]+)(-?\d+)?)");
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), word); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1], number = (*it)[2];
        if (name == "ltrch" || name == "rtlch")
            mode = name[0];
        else if (name == "f" || name == "af")
            state.font[mode] = number;
        else if (name == "fs" || name == "afs")
            state.size[mode] = number;
        else if (name == "b" || name == "ab")
            state.bold[mode] = number.empty() || number != "0" ? "1" : "0";
    }
    return state;
}

void ExpectModesAgree(const ModeState& state, const std::string& rtf)
{
    for (const auto* attribute : {&state.font, &state.size, &state.bold}) {
        const auto get = [&](char mode) {
            const auto found = attribute->find(mode);
            return found == attribute->end() ? std::string("unset") : found->second;
        };
        EXPECT_EQ(get('l'), get('r')) << rtf;
    }
    EXPECT_NE(state.size.count('l'), 0u) << rtf;
}

} // namespace

// Digits in a right-to-left paragraph, and Latin letters in a right-to-left run, are set by a
// reader in whichever script mode the paragraph implies: a run sets its face and size in both.
TEST(RunText, DirectedRunSetsBothScriptModes)
{
    // Drawn left to right: the number, then the Arabic word (which reads first).
    const std::string bytes = testsupport::RightToLeftPdf({{"0686", 100, 700}, {"cba", 130, 700}});
    FirstPageTables tables;
    CEDOCObList& fonts = tables.fonts;
    CEDOCObList& colours = tables.colours;
    int directed = 0;
    ASSERT_TRUE(BuildFirstPageRuns(bytes, tables, [&](const ParagraphText& paragraph, AdjustPhrase::MeasureContext& context) {
        for (const RtfRun& run : paragraph.runs) {
            if (!run.IsTextWithFont() || run.direction == kDirectionNone)
                continue;
            ++directed;
            std::string rtf;
            WriteRunFormatting(rtf, run, fonts, colours, context, false);
            ExpectModesAgree(ReadModes(rtf), rtf);
        }
    }));
    EXPECT_GT(directed, 0);

    // Where the format changes inside a paragraph, both modes follow.
    CEDOCFont regular(0, "Arial", CEDOCFont::kTrueType, 0, 0, 0, 0, 0, 1);
    CEDOCFont bold(0, "Arial", CEDOCFont::kTrueType, CEDOCFont::kBold, 0, 0, 0, 0, 1);
    CEDOCFont other(0, "Courier New", CEDOCFont::kTrueType, 0, 0, 0, 0, 0, 1);
    const auto format = [](const CEDOCFont& font, float size, int direction, uint32_t colour = 0) {
        return RunFormat{&font, size, colour, 0xFFFFFF, 0, direction};
    };
    const int ltr = kDirectionLeftToRight, rtl = kDirectionRightToLeft;
    struct Case {
        const char* name;
        RunFormat before, after;
    };
    const Case cases[] = {
        {"size", format(regular, 10, ltr), format(regular, 4, ltr)},
        {"face", format(regular, 10, rtl), format(other, 10, rtl)},
        {"face and colour", format(regular, 10, ltr), format(other, 7, ltr, 0xFF)},
        {"weight", format(bold, 10, ltr), format(regular, 10, ltr)},
        {"direction", format(bold, 10, rtl), format(regular, 8, ltr)},
        {"back", format(regular, 8, ltr), format(bold, 12, rtl)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string first = FormatChanges(RunFormat{}, c.before, fonts, colours);
        const std::u16string change = FormatChanges(c.before, c.after, fonts, colours);
        const std::string rtf(first.begin(), first.end());
        const std::string more(change.begin(), change.end());
        ExpectModesAgree(ReadModes(more, ReadModes(rtf)), rtf + "|" + more);
    }
}
