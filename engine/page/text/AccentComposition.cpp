#include "engine/page/text/AccentComposition.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/SpatialGrid.h"
#include "engine/page/text/TextRun.h"
#include "platform/text/Clusters.h"

#include <algorithm>
#include <cmath>

namespace {

enum Mark { kNone, kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing, kCedilla, kCaron, kMacron, kBreve,
            kDotAbove, kDoubleAcute, kOgonek };

Mark MarkOf(char16_t u)
{
    switch (u) {
    case 0x0060: case 0x02CB: case 0x0300: return kGrave;
    case 0x00B4: case 0x02CA: case 0x0301: return kAcute;
    case 0x02C6: case 0x0302: return kCircumflex;
    case 0x02DC: case 0x0303: return kTilde;
    case 0x00A8: case 0x0308: return kDiaeresis;
    case 0x02DA: case 0x030A: return kRing;
    case 0x00B8: case 0x0327: return kCedilla;
    case 0x02C7: case 0x030C: return kCaron;
    case 0x00AF: case 0x02C9: case 0x0304: return kMacron;
    case 0x02D8: case 0x0306: return kBreve;
    case 0x02D9: case 0x0307: return kDotAbove;
    case 0x02DD: case 0x030B: return kDoubleAcute;
    case 0x02DB: case 0x0328: return kOgonek;
    default: return kNone;
    }
}

// Per accent: pairs of base letter and precomposed letter.
const char16_t* const kPairs[] = {
    u"",
    u"A\u00C0E\u00C8I\u00CCO\u00D2U\u00D9a\u00E0e\u00E8i\u00ECo\u00F2u\u00F9",
    u"A\u00C1E\u00C9I\u00CDO\u00D3U\u00DAY\u00DDa\u00E1e\u00E9i\u00EDo\u00F3u\u00FAy\u00FDC\u0106c\u0107L\u0139"
    u"l\u013AN\u0143n\u0144R\u0154r\u0155S\u015As\u015BZ\u0179z\u017A",
    u"A\u00C2E\u00CAI\u00CEO\u00D4U\u00DBa\u00E2e\u00EAi\u00EEo\u00F4u\u00FBC\u0108c\u0109G\u011Cg\u011DH\u0124"
    u"h\u0125J\u0134j\u0135S\u015Cs\u015DW\u0174w\u0175Y\u0176y\u0177",
    u"A\u00C3N\u00D1O\u00D5a\u00E3n\u00F1o\u00F5I\u0128i\u0129U\u0168u\u0169",
    u"A\u00C4E\u00CBI\u00CFO\u00D6U\u00DCa\u00E4e\u00EBi\u00EFo\u00F6u\u00FCy\u00FFY\u0178",
    u"A\u00C5a\u00E5U\u016Eu\u016F",
    u"C\u00C7c\u00E7S\u015Es\u015FT\u0162t\u0163G\u0122g\u0123K\u0136k\u0137L\u013Bl\u013CN\u0145n\u0146R\u0156"
    u"r\u0157",
    u"C\u010Cc\u010DD\u010Ed\u010FE\u011Ae\u011BN\u0147n\u0148R\u0158r\u0159S\u0160s\u0161T\u0164t\u0165Z\u017D"
    u"z\u017E",
    u"A\u0100a\u0101E\u0112e\u0113I\u012Ai\u012BO\u014Co\u014DU\u016Au\u016B",
    u"A\u0102a\u0103E\u0114e\u0115G\u011Eg\u011FI\u012Ci\u012DO\u014Eo\u014FU\u016Cu\u016D",
    u"C\u010Ac\u010BE\u0116e\u0117G\u0120g\u0121I\u0130Z\u017Bz\u017C",
    u"O\u0150o\u0151U\u0170u\u0171",
    u"A\u0104a\u0105E\u0118e\u0119I\u012Ei\u012FU\u0172u\u0173",
};

// A page with a great many accents compares each new letter with a bounded number of them.
constexpr std::size_t kMaxLooseAccents = 64;
// How many of the latest phrases a nonspacing mark looks for its letter among.
constexpr int kMarkLookBack = 8;

// The accent sits over the letter: its middle within the letter's width, the two about the
// same size, and its baseline near the letter's (a tight line above meets it too, further up).
bool AccentOver(const CEDOCRect& accent, const CEDOCRect& letter)
{
    const float letterWidth = letter.right - letter.left;
    const float accentWidth = accent.right - accent.left;
    const float letterHeight = letter.top - letter.bottom;
    const float accentHeight = accent.top - accent.bottom;
    if (letterWidth <= 0 || accentWidth <= 0 || letterHeight <= 0 || accentHeight <= 0)
        return false;
    const float middle = (accent.left + accent.right) / 2;
    if (middle <= letter.left || middle >= letter.right || accentWidth > 2 * letterWidth)
        return false;
    if (accentHeight > 2 * letterHeight || letterHeight > 2 * accentHeight)
        return false;
    return std::fabs(accent.bottom - letter.bottom) <= 0.6f * letterHeight;
}

CEDOCRect Normalized(CEDOCRect box)
{
    box.Normalize();
    return box;
}

bool Upright(float angle)
{
    return std::fabs(angle) < 0.5f;
}

}  // namespace

char16_t ComposeAccent(char16_t base, char16_t mark)
{
    const Mark m = MarkOf(mark);
    if (m == kNone)
        return 0;
    if (base == 0x0131)  // a dotless i or j takes the accent in place of its dot
        base = u'i';
    else if (base == 0x0237)
        base = u'j';
    for (const char16_t* p = kPairs[m]; p[0] && p[1]; p += 2) {
        if (p[0] == base)
            return p[1];
    }
    return 0;
}

bool IsAccentMark(char16_t u)
{
    return MarkOf(u) != kNone;
}

bool IsLoneAccent(const PendingRun& run)
{
    return run.text.size() == 1 && run.glyphs.size() == 1 && MarkOf(run.text[0]) != kNone;
}

bool ComposeAccentOverPage(const PendingRun& run, ExtractionContext& context)
{
    if (!IsLoneAccent(run) || !context.grid)
        return false;
    const char16_t mark = run.text[0];
    const CEDOCRect accent = Normalized(run.glyphs[0].box);
    CEDOCLetter* found = nullptr;
    CEDOCPhrase* foundPhrase = nullptr;
    int foundIndex = 0;
    context.grid->ForEachCell(accent, [&](CSpatialMapZone* cell) {
        cell->ForEachHeld([&](std::size_t, CEDOCPhrase* phrase) {
            if (found)
                return false;
            if (!phrase || phrase->state != 0 || !Upright(phrase->angle))
                return true;
            int index = 0;
            for (ListPosition lp = phrase->letters.GetHeadPosition(); lp; ++index) {
                auto* letter = static_cast<CEDOCLetter*>(phrase->letters.GetNext(lp));
                if (letter && letter->state == 0 && letter->charCode >= 0 && letter->charCode <= 0xFFFF &&
                    ComposeAccent(static_cast<char16_t>(letter->charCode), mark) && AccentOver(accent, *letter)) {
                    found = letter;
                    foundPhrase = phrase;
                    foundIndex = index;
                    break;
                }
            }
            return !found;
        });
    });
    if (!found)
        return false;
    const char16_t composed = ComposeAccent(static_cast<char16_t>(found->charCode), mark);
    found->charCode = composed;
    if (foundIndex < foundPhrase->text.GetLength())
        foundPhrase->text.SetAt(foundIndex, composed);
    return true;
}

namespace {

// The mark's middle height within the letter's height of the letter's own.
bool AtLetterHeight(const CEDOCRect& mark, const CEDOCRect& letter)
{
    const float letterHeight = letter.top - letter.bottom;
    return letterHeight > 0 &&
           std::fabs((mark.top + mark.bottom) / 2 - (letter.top + letter.bottom) / 2) <= letterHeight;
}

// The mark lies on the letter: its middle within the letter's width, no more than twice as wide,
// and at the letter's height.
bool MarkOn(const CEDOCRect& mark, const CEDOCRect& letter)
{
    const float letterWidth = letter.right - letter.left;
    const float markWidth = mark.right - mark.left;
    if (letterWidth <= 0 || markWidth < 0)
        return false;
    const float middle = (mark.left + mark.right) / 2;
    if (middle <= letter.left || middle >= letter.right || markWidth > 2 * letterWidth)
        return false;
    return AtLetterHeight(mark, letter);
}

// The mark meets the letter: the two overlap in width, the mark's middle no further from the
// letter than a quarter of the mark's width, at the letter's height.
bool MarkMeets(const CEDOCRect& mark, const CEDOCRect& letter)
{
    const float middle = (mark.left + mark.right) / 2;
    const float reach = 0.25f * (mark.right - mark.left);
    return mark.left < letter.right && letter.left < mark.right && middle >= letter.left - reach &&
           middle <= letter.right + reach && AtLetterHeight(mark, letter);
}

}  // namespace

bool AttachMarkOverPage(const PendingRun& run, ExtractionContext& context)
{
    if (run.text.size() != 1 || run.glyphs.size() != 1 || !platform::IsNonspacingMark(run.text[0]) || !context.Page())
        return false;
    const CEDOCRect mark = Normalized(run.glyphs[0].box);
    // A font draws the mark just after its letter: the last few phrases shown are looked at,
    // latest first, and the first letter under the mark found taken.
    CEDOCLetter* found = nullptr;
    CEDOCPhrase* foundPhrase = nullptr;
    ListPosition foundAt = nullptr;
    int foundIndex = 0;
    const CEDOCObList& phrases = context.Page()->phrases;
    // The letter shown just before the mark takes it when the two meet: a font may set the mark
    // of a narrow joined letter beside its middle.
    if (ListPosition p = phrases.GetTailPosition()) {
        auto* phrase = dynamic_cast<CEDOCPhrase*>(phrases.GetPrev(p));
        if (phrase && phrase->state == 0 && Upright(phrase->angle) &&
            phrase->letters.GetCount() == phrase->text.GetLength()) {
            int index = 0;
            for (ListPosition lp = phrase->letters.GetHeadPosition(); lp; ++index) {
                const ListPosition at = lp;
                auto* letter = dynamic_cast<CEDOCLetter*>(phrase->letters.GetNext(lp));
                if (!letter || platform::IsNonspacingMark(phrase->text.GetAt(index)))
                    continue;
                found = letter->state == 0 && MarkMeets(mark, Normalized(*letter)) ? letter : nullptr;
                foundPhrase = phrase;
                foundAt = at;
                foundIndex = index;
            }
        }
    }
    int looked = 0;
    for (ListPosition p = phrases.GetTailPosition(); p && !found && looked < kMarkLookBack; ++looked) {
        auto* phrase = dynamic_cast<CEDOCPhrase*>(phrases.GetPrev(p));
        if (!phrase || phrase->state != 0 || !Upright(phrase->angle) ||
            phrase->letters.GetCount() != phrase->text.GetLength())
            continue;
        int index = 0;
        for (ListPosition lp = phrase->letters.GetHeadPosition(); lp; ++index) {
            const ListPosition at = lp;
            auto* letter = dynamic_cast<CEDOCLetter*>(phrase->letters.GetNext(lp));
            if (!letter || letter->state != 0 || platform::IsNonspacingMark(phrase->text.GetAt(index)) ||
                !MarkOn(mark, Normalized(*letter)))
                continue;
            found = letter;
            foundPhrase = phrase;
            foundAt = at;
            foundIndex = index;
        }
    }
    if (!found)
        return false;
    const char16_t unit[2] = {run.text[0], 0};
    auto* letter = new CEDOCLetter(*found);
    if (platform::IsRightToLeftLetter(foundPhrase->text.GetAt(foundIndex))) {
        // A right-to-left phrase holds its units as drawn, the reverse of reading order: the
        // mark goes before its letter and before the marks it already has, and reads after them.
        while (foundIndex > 0 && platform::IsNonspacingMark(foundPhrase->text.GetAt(foundIndex - 1))) {
            --foundIndex;
            foundPhrase->letters.GetPrev(foundAt);
        }
        foundPhrase->text.Insert(CEDOCString(unit), foundIndex);
        foundPhrase->letters.InsertBefore(foundAt, letter);
    } else {
        // The marks already on the letter stay before this one.
        while (foundIndex + 1 < foundPhrase->text.GetLength() &&
               platform::IsNonspacingMark(foundPhrase->text.GetAt(foundIndex + 1))) {
            ++foundIndex;
            foundPhrase->letters.GetNext(foundAt);
        }
        foundPhrase->text.Insert(CEDOCString(unit), foundIndex + 1);
        foundPhrase->letters.InsertAfter(foundAt, letter);
    }
    letter->CEDOCRect::operator=(mark);
    letter->charCode = run.text[0];
    letter->id = context.letterCounter++;
    std::copy(run.glyphs[0].corners.begin(), run.glyphs[0].corners.end(), letter->corners);
    letter->baselineStart = run.glyphs[0].corners[2];
    letter->baselineEnd = run.glyphs[0].corners[3];
    return true;
}

void ComposeLettersUnderAccents(const PendingRun& run, std::u16string& text, ExtractionContext& context)
{
    if (context.looseAccents.empty())
        return;
    for (std::size_t i = 0; i < text.size() && i < run.glyphs.size(); ++i) {
        if (MarkOf(text[i]) != kNone)
            continue;
        const CEDOCRect letter = Normalized(run.glyphs[i].box);
        for (CEDOCPhrase* accent : context.looseAccents) {
            if (accent->state != 0 || accent->text.GetLength() != 1)
                continue;
            const char16_t composed = ComposeAccent(text[i], accent->text.GetAt(0));
            auto* accentLetter = static_cast<CEDOCLetter*>(accent->letters.GetHead());
            if (!composed || !accentLetter || !AccentOver(*accentLetter, letter))
                continue;
            text[i] = composed;
            accent->state = 1;
            accentLetter->state = 1;
            context.lettersHidden = true;
            break;
        }
    }
}

void NoteLooseAccent(CEDOCPhrase* phrase, ExtractionContext& context)
{
    if (phrase && Upright(phrase->angle) && phrase->letters.GetCount() == 1 &&
        context.looseAccents.size() < kMaxLooseAccents)
        context.looseAccents.push_back(phrase);
}
