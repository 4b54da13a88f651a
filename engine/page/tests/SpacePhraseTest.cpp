// A space that a font without space glyphs leaves between words is emitted by its own short
// path: the phrase, its letter, its font, the counters and the grid must come out exactly as the
// general path makes them from a one-space run, whatever the font, the page and the run.
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/SpatialGrid.h"
#include "engine/page/text/EmitPhrase.h"
#include "engine/page/text/GlyphClasses.h"
#include "engine/page/text/TextRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

// One setting for both paths. The defaults describe a plain space, and a case changes just what it
// is about. The scene owns `info` while `run` merely points to it, so the scene has to outlive the
// emission.
struct SpaceScene {
    std::unique_ptr<FontTextInfo> info = std::make_unique<FontTextInfo>();
    TextRun run;
    // Boxes are left, top, right, bottom with y growing upward. The space is 4 wide; the font's
    // box has the same sides but reaches 2 higher and 3 lower, so mixing up the two boxes changes
    // the result.
    OrelRect glyphBox{100, 710, 104, 700};
    OrelRect fontBox{100, 712, 104, 697};
    int charsetRow = 0;
    double size = 10;
    bool letterFirst = false;  // a letter phrase of the run comes before the spaces
    bool looseAccent = false;  // an accent over the space waits for its letter
    bool region = false;
    uint32_t regionColor = 0xFFFFFF;
    bool turnedPage = false;
};

// Sets up the page, grid and surroundings in a new context. It must run before the first phrase is
// emitted, and both paths go through it, so they start from the same state.
void PrepareSpaceScene(const SpaceScene& s, ExtractionContext& context)
{
    CEDOCPage& page = *context.Page();
    page.pageRect = CEDOCRect(0, 792, 612, 0);
    // The page rectangle is set first because the grid is cut from it: 612 by 792 in 15 by 15
    // gives cells of 40.8 by 52.8.
    context.grid = std::make_unique<SpatialGrid>(page.pageRect, 15, 15);
    // A quarter turn, with the page height of 792 as offset. Without this case the context has no
    // rotation matrix at all.
    if (s.turnedPage)
        context.rotationMatrix = std::make_unique<OrelMatrix>(0, 1, -1, 0, 792, 0);
    if (s.region) {
        auto* region = new CDocRegion(s.regionColor);
        // The region covers the whole page, so both spaces lie on its colour.
        region->Set(0, 792, 612, 0);
        context.regions.AddTail(region);
    }
    if (s.looseAccent) {
        // The accent's box spans 100 to 104, just over the first space; the second space, at 120,
        // is clear of it. Its ids come from the context's counters, so the numbers of the spaces
        // follow on.
        auto* accent = new CEDOCPhrase(1, 0, 0, 0xFFFFFF, u"\u00B4", 1, 0, nullptr, 10,
                                       CEDOCRect(100, 712, 104, 706), context.phraseCounter++);
        accent->letters.AddTail(new CEDOCLetter(1, 0, 0, 0xFFFFFF, 0xB4, nullptr, 10, CEDOCRect(100, 712, 104, 706),
                                                context.letterCounter++));
        page.phrases.AddTail(accent);
        // The accent is both a phrase of the page and an entry among the waiting accents, so it
        // counts in the number of phrases expected below.
        context.looseAccents.push_back(accent);
    }
}

// The corners go top left, top right, bottom left, bottom right, and are not turned even when the
// text matrix is.
PendingGlyph SpaceGlyphOf(const OrelRect& box)
{
    const OrelPoint corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.left, box.bottom},
                                  {box.right, box.bottom}};
    return PendingGlyph(box, corners);
}

// Writes the whole result as text, so one string comparison covers fonts, phrases, letters,
// counters and grid, and a failure shows the line that differs.
std::string DescribeSpaceScene(const ExtractionContext& context)
{
    std::ostringstream out;
    // Hexadecimal floats show the exact value. The usual six digits would hide a small rounding
    // difference between the paths.
    out << std::hexfloat;
    const CEDOCPage& page = *context.Page();
    // The counters show whether a path uses up ids, even where it leaves no phrase behind.
    out << "counters " << context.phraseCounter << ' ' << context.letterCounter << ' ' << context.fontCounter
        << " fonts " << page.fonts.GetCount() << '\n';
    for (ListPosition p = page.fonts.GetHeadPosition(); p;) {
        const auto* font = static_cast<const CEDOCFont*>(page.fonts.GetNextValue(p));
        out << "font " << font->id << ' ' << font->faceName.GetNarrow() << ' ' << font->kind << ' ' << font->flags
            << ' ' << font->charsetRow << ' ' << font->avgCharWidth << ' ' << font->maxCharWidth << ' '
            << font->descent << ' ' << font->italicAngle << ' ' << font->extentAbove << ' ' << font->extentBelow
            << '\n';
    }
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(page.phrases.GetNextValue(p));
        // One number stands for two facts: each placed entry with exactly the phrase's box adds 1,
        // and each cell that holds the phrase adds 100. A phrase placed once and held in a single
        // cell gives 101, one merely placed there gives 1.
        int cells = 0;
        context.grid->ForEachUsedCell(page.pageRect, [&](CSpatialMapZone* cell) {
            for (const CSpatialMapZone::PlacedPhrase& placed : cell->placed)
                cells += placed.phrase == phrase && placed.box.left == phrase->left &&
                         placed.box.top == phrase->top && placed.box.right == phrase->right &&
                         placed.box.bottom == phrase->bottom;
            cells += cell->Holds(phrase) ? 100 : 0;
        });
        // A phrase may have no font, as the accent does, and is then written with font 0.
        out << "phrase " << phrase->id << " \"" << phrase->text.GetNarrow() << "\" kind " << phrase->kind
            << " flags " << phrase->flags << " state " << phrase->state << " orientation "
            << int(phrase->orientation) << " angle " << phrase->angle << " colors " << phrase->textColor << ' '
            << phrase->backgroundColor << " size " << phrase->size << " scale " << phrase->scale << " font "
            << (phrase->font ? phrase->font->id : 0) << " box " << phrase->left << ' ' << phrase->top << ' '
            << phrase->right << ' ' << phrase->bottom << " cells " << cells << '\n';
        for (ListPosition q = phrase->letters.GetHeadPosition(); q;) {
            const auto* letter = static_cast<const CEDOCLetter*>(phrase->letters.GetNextValue(q));
            out << "  letter " << letter->id << ' ' << letter->charCode << ' ' << letter->state << ' '
                << letter->angle << ' ' << letter->textColor << ' ' << letter->backgroundColor << ' ' << letter->size
                << ' ' << (letter->font ? letter->font->id : 0) << " box " << letter->left << ' ' << letter->top
                << ' ' << letter->right << ' ' << letter->bottom << " corners";
            for (const CEDOCPoint& c : letter->corners)
                out << ' ' << c.x << ' ' << c.y;
            out << " source";
            for (uint32_t v : letter->textState)
                out << ' ' << v;
            out << '\n';
        }
    }
    return out.str();
}

// Emits a letter phrase (when asked) and two spaces, the spaces by the short path or as runs.
std::string EmitSpaceScene(const SpaceScene& s, bool shortPath)
{
    // Each call has its own context, so ids and counters begin at the same values for both paths.
    ExtractionContext context(0, "", 0);
    PrepareSpaceScene(s, context);
    // One memo serves the letters and both spaces, so what an earlier emission leaves in it is in
    // play for the later ones.
    PhraseRunMemo memo;
    if (s.letterFirst) {
        PendingRun letters;
        const OrelRect box(90, 710, 99, 700);
        letters.text = {u'a', u'b'};
        // The letters end at 99, one unit before the first space, and share the top and bottom of
        // its default box.
        letters.glyphs = {SpaceGlyphOf(OrelRect(90, 710, 95, 700)), SpaceGlyphOf(OrelRect(95, 710, 99, 700))};
        letters.AddBoxes(box, OrelRect(90, 712, 99, 697));
        letters.charsetRow = s.charsetRow;
        letters.size = s.size;
        EmitPhrase(letters, s.run, context, memo);
    }
    // The second space lies 20 to the right, at 120 to 124 by default. It is emitted when the
    // first has already left its traces in the memo, the fonts and the counters.
    for (int i = 0; i < 2; ++i) {
        OrelRect box = s.glyphBox, font = s.fontBox;
        box.left += 20 * i;
        box.right += 20 * i;
        font.left += 20 * i;
        font.right += 20 * i;
        const PendingGlyph glyph = SpaceGlyphOf(box);
        // The short path is told by its caller whether the glyph is mostly on the page; the
        // general path gets no such argument.
        if (shortPath) {
            EmitSpacePhrase(glyph, font, s.charsetRow, s.size, MostlyOnPage(context.Page()->pageRect, box), s.run,
                            context, memo);
        } else {
            PendingRun space;
            space.text.push_back(u' ');
            space.glyphs.push_back(glyph);
            space.AddBoxes(box, font);
            // A run of letters leaves the class at its default; here it has to be set, since the
            // run stands for what the short path takes to be a space.
            space.glyphClass = kGlyphClassSpace;
            space.charsetRow = s.charsetRow;
            space.size = s.size;
            EmitPhrase(space, s.run, context, memo);
        }
    }
    return DescribeSpaceScene(context);
}

TEST(SpacePhrase, ShortPathMakesWhatARunMakes)
{
    struct Case {
        const char* name;
        std::function<void(SpaceScene&)> change;
        // Equal results alone would prove little if both paths made nothing, so the number of
        // phrases is fixed as well.
        int phrases;  // on the page after the general path
    };
    // The two spaces make two phrases; letters or a waiting accent add one more. Zero is expected
    // for render mode 7, for boxes off the page, for boxes without width and for a background of
    // the text's own colour, while render mode 3 still gives two.
    const Case cases[] = {
        {"plain", [](SpaceScene&) {}, 2},
        {"after letters of the run", [](SpaceScene& s) { s.letterFirst = true; }, 3},
        {"invisible text", [](SpaceScene& s) { s.run.text.renderMode = 7; }, 0},
        {"clipping only", [](SpaceScene& s) { s.run.text.renderMode = 3; }, 2},
        {"off the page",
         [](SpaceScene& s) {
             // The page ends at 612, so the spaces at 700 and 720 are both outside it.
             s.glyphBox = OrelRect(700, 710, 704, 700);
             s.fontBox = OrelRect(700, 712, 704, 697);
         },
         0},
        {"partly off the page",
         [](SpaceScene& s) {
             // Of the first box's 7 units 4 are on the page, so it still counts; the second box,
             // from 17 to 24, is wholly inside.
             s.glyphBox = OrelRect(-3, 710, 4, 700);
             s.fontBox = OrelRect(-3, 712, 4, 697);
         },
         2},
        {"no width",
         [](SpaceScene& s) {
             s.glyphBox.right = s.glyphBox.left;
             s.fontBox.right = s.fontBox.left;
         },
         0},
        {"small and all capitals",
         [](SpaceScene& s) {
             s.info->smallCaps = true;
             s.info->allCaps = true;
             s.letterFirst = true;
         },
         3},
        {"bold in the Japanese row",
         [](SpaceScene& s) {
             std::snprintf(s.info->name, sizeof s.info->name, "Gothic-W5");
             s.charsetRow = 14;
             s.letterFirst = true;
         },
         3},
        {"vertical composite font",
         [](SpaceScene& s) {
             s.info->subtype = "Type0";
             s.info->vertical = true;
         },
         2},
        {"type 3 font",
         [](SpaceScene& s) {
             s.info->subtype = "Type3";
             s.info->boxTop = 800;
             s.info->boxBottom = -200;
         },
         2},
        {"an accent waits above", [](SpaceScene& s) { s.looseAccent = true; }, 3},
        {"on a background of the text's colour",
         [](SpaceScene& s) {
             s.region = true;
             // The text colour is set to 0 below, so text and background are the same.
             s.regionColor = 0;
         },
         0},
        {"on a coloured background",
         [](SpaceScene& s) {
             s.region = true;
             s.regionColor = 0x3366CC;
         },
         2},
        {"turned text", [](SpaceScene& s) { s.run.text.tm = OrelMatrix(0, 1, -1, 0, 0, 0); }, 2},
        {"slanted text", [](SpaceScene& s) { s.run.text.tm = OrelMatrix(1, 0, 0.3, 1, 0, 0); }, 2},
        {"turned page", [](SpaceScene& s) { s.turnedPage = true; }, 2},
        {"fractional size", [](SpaceScene& s) { s.size = 9.7; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpaceScene s;
        std::snprintf(s.info->name, sizeof s.info->name, "Serif-Regular");
        s.info->subtype = "Type1";
        s.info->descent = -210;
        s.info->averageWidth = 450;
        s.info->maximumWidth = 1000;
        s.info->boxTop = 900;
        s.info->boxBottom = -250;
        s.info->flags = 0x22;
        // The run points to the scene's own font info, so what a case changes in `info` reaches
        // the run too.
        s.run.info = s.info.get();
        s.run.text.fontSize = 10;
        s.run.textColor = 0x000000;
        // Eight different numbers, so that a lost or shifted word would differ in the text of the
        // letters.
        for (int i = 0; i < 8; ++i)
            s.run.source[i] = 0x1000u + static_cast<uint32_t>(i);
        // The change comes after the defaults; the other way round they would overwrite what the
        // case sets, such as the font name or subtype.
        c.change(s);
        const std::string general = EmitSpaceScene(s, false);
        EXPECT_EQ(EmitSpaceScene(s, true), general);
        std::size_t phrases = 0;
        // The line break in the search text ties the match to the start of a line. The first
        // phrase is found too, because the line of counters stands before it.
        for (std::size_t at = general.find("\nphrase "); at != std::string::npos;
             at = general.find("\nphrase ", at + 1))
            ++phrases;
        EXPECT_EQ(phrases, static_cast<std::size_t>(c.phrases));
    }
}

}  // namespace
