// Real pages: every page of every corpus file goes through the page clean-up in the order the
// page analysis runs it (vector graphics, mirror, upright turn, decorations, joining,
// underscore rules, skew order, rules from text, overlaps); mirroring twice gives back the
// page. Absent files make the test skip.
#include "engine/layout/cleaning/PhraseJoining.h"
#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/cleaning/TextDecorations.h"
#include "engine/layout/cleaning/UprightPages.h"
#include "engine/layout/graphics/VectorGraphics.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tests/kit/CorpusPages.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "testsupport/CorpusFiles.h"

#include "engine/page/model/CEDOCFont.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using layout_test::ForEachCorpusPage;

// Appends the four edges in the fixed order left, top, right, bottom; Geometry depends on that
// order to compare two snapshots index by index.
void Take(std::vector<float>& out, const CEDOCRect& r)
{
    out.insert(out.end(), {r.left, r.top, r.right, r.bottom});
}

// Flattens the page into one run of numbers by walking its lists in order. Each text unit is
// stored as a number too, so letters that fail to return to their old order show up as differences
// just like moved edges do.
std::vector<float> Geometry(const CEDOCPage& page)
{
    std::vector<float> out;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
        Take(out, *phrase);
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            out.push_back(phrase->text.GetAt(i));
        for (ListPosition q = phrase->letters.GetHeadPosition(); q;)
            Take(out, *static_cast<const CEDOCConstruct*>(phrase->letters.GetNextValue(q)));
    }
    // Paths and images share one loop: an image gives its four edges, while the cast picks out
    // paths, which add the horizontal values a mirror changes, end points and control points 0 and
    // 2.
    for (const CEDOCObList* list : {&page.paths, &page.images})
        for (ListPosition p = list->GetHeadPosition(); p;) {
            const auto* object = static_cast<const CEDOCConstruct*>(list->GetNextValue(p));
            Take(out, *object);
            if (const auto* path = dynamic_cast<const CEDOCPath*>(object))
                out.insert(out.end(), {path->x1, path->x2, path->curveControl[0], path->curveControl[2]});
        }
    return out;
}

// Leaves the page's phrase list holding the runs left in their lines followed by the joined
// pieces, and checks on the way that no phrase got lost and no joined piece got a broken
// rectangle.
void CleanPage(CEDOCPage& page)
{
    if (IsRightToLeftDominant(page.phrases))
        MirrorPageX(page);
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
    // Text turned upright needs no further turn to be compared with its rules.
    const int turned = RotatePageToDominantAngle(page, zones.factor);
    zones.MarkDrawingClusters(page.images, page);
    AlignType3PhraseHeights(page.phrases);
    BHybridLineList lines(false);
    BuildHybridLines(page.phrases, lines, false, false, nullptr, false, false, false, true);
    // Counted before the list is emptied. From here the phrases are reached through the lines, and
    // each line puts its leftovers back on the page.
    const int phrases = page.phrases.GetCount();
    page.phrases.RemoveAll();
    zones.MarkCrossedRules(page.paths);
    CEDOCObList pieces(10), skewed(10), rules(10), objects(10);
    while (!lines.IsEmpty()) {
        auto* line = static_cast<BHybridLine*>(lines.RemoveHead());
        // The turn already applied is taken off the page's rotation: with rotation 0 and a turn of
        // -90 the call gets 90.
        DetectTextDecorations(line->objects, page.paths, page.fonts, page.rotation - turned, 0.5f, nullptr, nullptr, &rules);
        JoinTouchingPhrases(line->objects, pieces, nullptr, false);
        page.phrases.AddTailList(line->objects);
        // The phrases now stand in the page's list, so the line lets go of them before it is
        // deleted.
        line->objects.RemoveAll();
        delete line;
    }
    zones.ClearMarks(page.paths);
    // At least as many, not exactly as many: cutting at currency signs adds phrases (US$100
    // becomes three), and a run swallowed by its neighbour stays behind in the line's list, so it
    // is still counted.
    EXPECT_GE(page.phrases.GetCount() + pieces.GetCount(), phrases);
    UnderscoresToRules(pieces, page.formFields, page.paths);
    zones.OrderSkewedPhrases(pieces, skewed);
    pieces.AddTailList(skewed);
    zones.MakeRulesFromText(pieces, rules);
    objects.AddTailList(pieces);
    objects.AddTailList(page.formFields);
    zones.ResolveObjectOverlaps(objects, page.paths);
    for (ListPosition p = pieces.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(pieces.GetNextValue(p));
        // One infinite or NaN edge makes the whole sum infinite or NaN, so a single check covers
        // all four.
        EXPECT_TRUE(std::isfinite(phrase->left + phrase->top + phrase->right + phrase->bottom));
    }
    page.phrases.AddTailList(pieces);
    // These rules were gathered in a local list and never put on the page, so they are deleted
    // here.
    while (!rules.IsEmpty())
        delete rules.RemoveHead();
}

// The parameter is the path of one corpus file; an empty one stands for a missing corpus folder
// and skips the test.
class CleaningCorpus : public testing::TestWithParam<std::string> {};

TEST_P(CleaningCorpus, EveryPageIsCleaned)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    ForEachCorpusPage(GetParam(), [](CEDOCPage& page) {
        AnalyzeVectorGraphics(page);
        // The snapshot is taken after the vector graphics analysis, so the comparison measures the
        // two mirrorings alone.
        const std::vector<float> before = Geometry(page);
        MirrorPageX(page);
        MirrorPageX(page);
        const std::vector<float> after = Geometry(page);
        ASSERT_EQ(after.size(), before.size());
        int differing = 0;
        // The tolerance is 1% of the value but at least 0.01: 500 may move by 5, 0.3 by 0.01. The
        // test is written as a negated <= so that a NaN in just one snapshot counts as a
        // difference, while NaN in both does not.
        for (size_t i = 0; i < before.size(); ++i)
            if (!(std::fabs(after[i] - before[i]) <= 0.01f * std::max(1.0f, std::fabs(before[i]))) &&
                !(std::isnan(after[i]) && std::isnan(before[i])))
                ++differing;
        EXPECT_EQ(differing, 0);
        CleanPage(page);
    });
}

std::string Narrow(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text.GetAt(i));
    return out;
}

TEST(CleaningCorpusDecorations, DrawnDecorationsMatchTheTruth)
{
    const std::string pdf = testsupport::CorpusPdf("layout-decorations.pdf");
    const std::string truth = TIDE_CORPUS_DIR "/truth/layout-decorations.marks.tsv";
    if (!std::filesystem::exists(pdf) || !std::filesystem::exists(truth))
        GTEST_SKIP() << "no corpus";
    // Sets, so a marked text that occurs several times counts once on either side, and the order
    // of pages does not matter.
    std::set<std::string> expected;
    std::ifstream in(truth);
    std::string mark, text, rest;
    std::getline(in, rest);  // header
    // Each row is read as mark, text and the remainder of the line; rows with other marks are
    // consumed but expect nothing.
    while (std::getline(in, mark, '\t') && std::getline(in, text, '\t') && std::getline(in, rest))
        if (mark == "underline" || mark == "strike")
            expected.insert(mark + " " + text);
    // Without this an empty truth list would match a run that finds nothing.
    ASSERT_FALSE(expected.empty());
    std::set<std::string> found;
    ForEachCorpusPage(pdf, [&](CEDOCPage& page) {
        AnalyzeVectorGraphics(page);
        CleanPage(page);
        for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
            const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
            // A run joined into its neighbour gives up its letters but stays in the list with its
            // old text. Without this check the tail "ves" of "halves" would be reported as a find
            // of its own.
            if (!phrase->font || phrase->letters.IsEmpty())
                continue;
            if (phrase->font->flags & CEDOCFont::kUnderline)
                found.insert("underline " + Narrow(phrase->text));
            if (phrase->font->flags & CEDOCFont::kStrikeThrough)
                found.insert("strike " + Narrow(phrase->text));
        }
    });
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CleaningCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

} // namespace
