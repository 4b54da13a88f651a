/*
 * Decides whether a line carries on the paragraph above it, mostly by ruling it out: tests on
 * content, symbols, size, weight and font come before the finer tests on edges. A paragraph is fed
 * in line by line, and the alignment bits and four edge limits carry what earlier lines allowed
 * into the next call. A geometric test either refuses the line or clears the alignments it
 * contradicts, and a line that leaves no alignment possible is refused. The small text tests and
 * font helpers supply the evidence.
 */
#include "engine/layout/lines/ParagraphJoin.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>

// The straight quote and the closing parenthesis count too, so a line ending in "(see above)"
// passes. Zero, which the join test uses for an edge without text, is not an end.
bool IsSentenceEnd(char16_t unit)
{
    switch (unit) {
    case 0x21: case 0x22: case 0x29: case 0x2E: case 0x3A: case 0x3F: case 0x37E: case 0x55C: case 0x55E:
    case 0x589: case 0x61F: case 0x6D4: case 0x3002: case 0x3006: case 0xFE52: case 0xFE56: case 0xFE57:
    case 0xFF01: case 0xFF0E: case 0xFF1F: case 0xFF61:
        return true;
    default:
        return false;
    }
}

// Works by exclusion: only a-z, their full-width forms and the dollar signs are refused. Digits,
// opening punctuation, accented small letters and zero (no text) all pass.
bool CanBeginSentence(char16_t unit)
{
    if ((unit >= u'a' && unit <= u'z') || (unit >= 0xFF41 && unit <= 0xFF5A))
        return false;
    return unit != 0x24 && unit != 0xFE69 && unit != 0xFF04;
}

// Three units match on the parentheses alone, so "(a)" and "(1)" pass whatever stands between
// them. A hyphen or "1." does not pass.
bool IsBulletPhrase(const CEDOCPhrase& phrase)
{
    const CEDOCString& text = phrase.text;
    int length = text.GetLength();
    if (length == 3)
        return text[0] == u'(' && text[2] == u')';
    if (length != 1)
        return false;
    switch (text[0]) {
    case 0x23: case 0xB1: case 0x2013: case 0x2014: case 0x2020: case 0x2021: case 0x2022:
        return true;
    default:
        return false;
    }
}

// An empty list gives true, as does a line holding just one dash, while an object that is not a
// phrase gives false if reached before the third unit. With `fromEnd` the phrases are taken last
// to first, but the units inside each are still read from its start.
bool IsSymbolRun(const CEDOCObList& objects, bool fromEnd)
{
    char16_t first = 0;
    int seen = 0;
    ListPosition p = fromEnd ? objects.GetTailPosition() : objects.GetHeadPosition();
    while (p) {
        const CEDOCObject* object = fromEnd ? objects.GetPrev(p) : objects.GetNextValue(p);
        const CEDOCPhrase* phrase = AsPhrase(object);
        if (!phrase)
            return false;
        for (int i = 0; i < phrase->text.GetLength(); ++i) {
            char16_t unit = phrase->text[i];
            if (IsAsciiLetter(unit) || (unit >= u'0' && unit <= u'9'))
                return false;
            if (seen == 0)
                first = unit;
            else if (unit != first)
                return false;
            if (++seen == 3)
                return true;
        }
    }
    return true;
}

// Objects that are not phrases are passed over, so a list without phrases counts as bold. A phrase
// without a font counts as not bold.
bool AllPhrasesBold(const CEDOCObList& objects)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (phrase && !(phrase->font && (phrase->font->flags & CEDOCFont::kBold)))
            return false;
    }
    return true;
}

namespace {

// The lines after the first, as a plain list.
void TailLines(const CEDOCObList& lines, CEDOCObList& out)
{
    ListPosition p = lines.GetHeadPosition();
    if (p)
        lines.GetNextValue(p);
    while (p)
        out.AddTail(lines.GetNextValue(p));
}

// The letter nearest the edge decides, since a phrase may mix fonts; the phrase's own font stands
// in when there are no letters or the letter has none.
const CEDOCFont* LetterFont(const CEDOCPhrase& phrase, bool last)
{
    if (phrase.letters.IsEmpty())
        return phrase.font;
    auto* letter = static_cast<const CEDOCLetter*>(last ? phrase.letters.GetTail() : phrase.letters.GetHead());
    return letter->font ? letter->font : phrase.font;
}

// The font at the end (or start) of a line's text; a lone non-ASCII unit at the edge (a
// symbol-font bullet or dash) stands aside for the phrase next to it.
const CEDOCFont* EdgeFont(const CEDOCObList& objects, bool last)
{
    const CEDOCPhrase* phrase = nullptr;
    const CEDOCPhrase* neighbour = nullptr;
    ListPosition p = last ? objects.GetTailPosition() : objects.GetHeadPosition();
    while (p) {
        const CEDOCPhrase* candidate = AsPhrase(last ? objects.GetPrev(p) : objects.GetNextValue(p));
        if (!candidate)
            continue;
        if (!phrase) {
            phrase = candidate;
        } else {
            neighbour = candidate;
            break;
        }
    }
    if (!phrase)
        return nullptr;
    if (phrase->text.GetLength() == 1 && phrase->text[0] > 0x80 && neighbour)
        phrase = neighbour;
    return LetterFont(*phrase, last);
}

float ToleranceOf(const CEDOCPhrase* dominant)
{
    return dominant ? CharWidth(*dominant) : 0.0f;
}

} // namespace

bool CanLineJoinParagraph(const CEDOCObList& paragraph, const BHybridLine& line, int& flags, float& hardLeft,
                          float& hardRight, float& softLeft, float& softRight, int paragraphType,
                          float segmentLeft, float segmentRight, JoinDominantMemo* memo)
{
    // The first line of a paragraph joins with the alignments, limits and memo left as they were.
    if (paragraph.IsEmpty())
        return true;
    if (line.objects.IsEmpty())
        return false;
    const float lineLeft = line.GetFirstObjectLeft();
    const float lineRight = line.GetLastObjectRight();
    const float paraLeft = LeftmostLineStart(paragraph);
    const float paraRight = RightmostLineEnd(paragraph);
    // Lines that share no horizontal extent with the paragraph cannot continue it.
    if (lineRight <= paraLeft || lineLeft >= paraRight)
        return false;
    const CEDOCObject* d = line.objects.GetHead();
    const CEDOCPhrase* e = AsPhrase(d);
    // Zero when the line opens with something other than text; CanBeginSentence accepts zero, so
    // such a line is treated as a possible new start.
    const char16_t f = e && e->text.GetLength() > 0 ? e->text[0] : 0;
    const BHybridLine* g = LineAt(paragraph, paragraph.GetTailPosition());
    if (g->objects.IsEmpty())
        return false;
    if (IsFormFieldOfKind2(d))
        return false;
    const int count = paragraph.GetCount();

    // With a single line above there is little evidence of a paragraph, so pairs that look like
    // rows of figures or lone labels are kept apart here.
    if (count == 1) {
        const CEDOCObject* tObject = g->objects.GetHead();
        const CEDOCPhrase* t = AsPhrase(tObject);
        if (!e && (AsConstruct(d)->left > AsConstruct(tObject)->left || !t))
            return false;
        if (t && e && IsAmountText(t->text) && IsAmountText(e->text) && g->objects.GetCount() < 10 &&
            line.objects.GetCount() < 10)
            return false;
        // Catches what the test above lets through, such as rows of ten or more objects, provided
        // every object in both lines is an amount.
        bool allAmounts = true;
        for (const CEDOCObList* list : {&g->objects, &line.objects})
            for (ListPosition p = list->GetHeadPosition(); p && allAmounts;) {
                const CEDOCPhrase* phrase = AsPhrase(list->GetNextValue(p));
                allAmounts = phrase && IsAmountText(phrase->text);
            }
        if (allAmounts)
            return false;
        if (g->objects.GetCount() == 1 && line.objects.GetCount() == 1 && e && t && !IsAsciiWord(t->text) &&
            !IsAsciiWord(e->text))
            return false;
    }

    if (IsSymbolRun(g->objects, true) || IsSymbolRun(line.objects, false))
        return false;
    const CEDOCPhrase* last = AsPhrase(g->objects.GetTail());
    const char16_t c = last && last->text.GetLength() > 0 ? last->text[last->text.GetLength() - 1] : 0;
    const CEDOCPhrase* u = FindDominantPhrase(line.objects);
    // The memo is used only if it was made for this very line `g`; otherwise the phrase is looked
    // for again. It is then overwritten with the line under test, even if that line is refused
    // further down.
    const CEDOCPhrase* v = memo && memo->line == g ? memo->dominant : FindDominantPhrase(g->objects);
    if (memo)
        *memo = {&line, u};
    if (!u || !v || std::fabs(u->size - v->size) > 2.0f)
        return false;
    // Bold after text that is not all bold suggests a heading, but a small letter at the start
    // still lets the line continue.
    if (AllPhrasesBold(line.objects) && !AllPhrasesBold(g->objects) && CanBeginSentence(f))
        return false;
    if ((paragraphType == 1 || paragraphType == 3) && f == u'.')
        return false;

    const bool fontsDiffer = !(u->font && v->font && FontsEqualIgnoringFlags(*u->font, *v->font));
    // A differing dominant font is not enough to refuse: the fonts that meet at the line break
    // must differ too, so a line that is mainly in another font can still join.
    if ((fontsDiffer || line.GetHeight() < g->GetBottom() - line.GetTop()) && CanBeginSentence(f)) {
        const CEDOCFont* before = EdgeFont(g->objects, true);
        const CEDOCFont* after = EdgeFont(line.objects, false);
        if (before != after && !(before && after && FontsEqualIgnoringFlags(*before, *after)))
            return false;
    }

    if (lineRight > hardRight)
        return false;
    const bool sentenceBreak = IsSentenceEnd(c) && CanBeginSentence(f);
    if (lineRight > softRight && sentenceBreak && flags == kAlignCentred)
        return false;

    const float C = ToleranceOf(v);
    const float gLeft = g->GetFirstObjectLeft();
    const float gRight = g->GetLastObjectRight();
    // A negative segment edge switches this test off. In a segment 400 wide, one of the lines must
    // be narrower than 300; two such lines in capitals or title case on a common centre stay
    // separate.
    if (count == 1 && segmentLeft >= 0 && segmentRight >= 0) {
        const float width = segmentRight - segmentLeft;
        if ((lineRight - lineLeft < 0.75f * width || gRight - gLeft < 0.75f * width) &&
            std::fabs((lineLeft + lineRight) / 2 - (gLeft + gRight) / 2) < C &&
            (IsUpperCaseLine(line.objects) || IsTitleCaseLine(line.objects)) &&
            (IsUpperCaseLine(g->objects) || IsTitleCaseLine(g->objects)))
            return false;
    }

    // Alignments are cleared in a copy, because later tests still need to know what was possible
    // before this line, and a refusal must leave `flags` as it was.
    int bits = flags;
    if (std::fabs((lineLeft + lineRight) / 2 - (paraLeft + paraRight) / 2) >= C) {
        bits &= ~kAlignCentred;
        if (bits == 0)
            return false;
    }

    // Had the leading run fitted after `g`, it would have been set there, so `g` bounds how far
    // right the paragraph can reach. With `gRight` 400, a run of 30 and a tolerance of 5, the hard
    // limit is 435. A centred line grows by half the run on each side, so its soft limit is 420.
    // Limits only ever tighten.
    const float L = LeadingRunWidth(line.objects);
    const float E = L + C;
    const float l2 = C + L / 2;
    const float w = std::max(lineRight, paraRight) - gRight;
    if (gRight + E < hardRight)
        hardRight = gRight + E;
    if (gRight + l2 < softRight)
        softRight = gRight + l2;

    // The room left after `g` would have held the run, so the break was deliberate. With `E` 35
    // and the paragraph reaching 450, `w` is 50 and the line is refused. Lines without ASCII
    // letters are exempt unless a sentence ends between them.
    if (E < w && !(!sentenceBreak && g->HasNoAsciiLetter() && line.HasNoAsciiLetter()))
        return false;
    if (e && IsBulletPhrase(*e))
        return false;

    if (w > l2)
        bits &= ~kAlignCentred;
    if (std::fabs(w) > C)
        bits &= ~kAlignJustified;
    if (bits == 0)
        return false;
    // Reads the incoming `flags`, since the justified bit has just been cleared in `bits`: a short
    // line ending a sentence closes a paragraph that could be justified until now.
    if (std::fabs(w) > C && count > 2 && (flags & kAlignJustified) && sentenceBreak)
        return false;

    if (std::fabs(paraRight - lineRight) > C) {
        bits &= ~kAlignRight;
        if (bits == 0)
            return false;
    }
    // The left edges are not compared yet, as the first line may be indented; the left limits also
    // stay untouched.
    if (count == 1) {
        flags = bits;
        return true;
    }

    if (lineLeft < hardLeft)
        return false;
    if (lineLeft < softLeft) {
        bits &= ~kAlignCentred;
        if (bits == 0)
            return false;
    }
    // The first line is left out so that its indent does not shift the left edge. There are at
    // least two lines here, so `rest` is not empty.
    CEDOCObList rest;
    TailLines(paragraph, rest);
    const float restLeft = LeftmostLineStart(rest);
    const float S = std::min(lineLeft, restLeft);
    const float m = gLeft - S;
    const float i = lineLeft - restLeft;
    // Mirrors the right-hand limits: these rise as lines are added, and a later line starting left
    // of the hard one is refused.
    if (gLeft - E > hardLeft)
        hardLeft = gLeft - E;
    if (gLeft - l2 < softLeft)
        softLeft = gLeft - l2;

    if (sentenceBreak && m > E)
        return false;
    if (m > l2) {
        bits &= ~kAlignCentred;
        if (bits == 0)
            return false;
    }
    // A shifted start after a sentence end reads as a new paragraph's indent, and five lines
    // settle the left edge firmly enough to refuse any shift. Otherwise only right or centred
    // alignment can survive: with `restLeft` 72, `lineLeft` 90 and a tolerance of 5, the shift of
    // 18 clears left and justified.
    if (std::fabs(i) > C) {
        if ((flags & kAlignJustified) && sentenceBreak)
            return false;
        if ((flags & kAlignJustified) && count >= 5)
            return false;
        bits &= ~(kAlignLeft | kAlignJustified);
        if (bits == 0)
            return false;
    }
    flags = bits;
    return true;
}
