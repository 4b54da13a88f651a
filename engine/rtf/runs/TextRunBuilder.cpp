#include "engine/rtf/runs/TextRunBuilder.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/lines/TextTests.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/measure/FontNames.h"
#include "engine/rtf/runs/RunText.h"
#include "platform/text/Clusters.h"
#include "platform/text/MarkupText.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdio>
#include <deque>

namespace {

// The horizontal scaling the phrase's text is set at: condensed text has narrower word gaps.
float HorizontalScale(const CEDOCPhrase& phrase)
{
    return phrase.scale > 0 && phrase.scale <= 10 ? phrase.scale : 1.0f;
}

bool IsVertical(const CEDOCPhrase& phrase) { return (phrase.flags & CEDOCPhrase::kVerticalWriting) != 0; }

int RoundedAngle(float angle) { return static_cast<int>(angle + 0.5f); }

void AddSpaceLetters(CEDOCPhrase& phrase, int count)
{
    for (int i = 0; i < count; ++i)
        phrase.letters.AddTail(new CEDOCLetter(phrase.scale, phrase.angle, phrase.textColor, phrase.backgroundColor,
                                               0x20, phrase.font, phrase.size, phrase, -1));
}

void TakeLetters(CEDOCPhrase& into, CEDOCPhrase& from)
{
    while (!from.letters.IsEmpty())
        into.letters.AddTail(from.letters.RemoveHead());
}

void Grow(CEDOCRect& box, const CEDOCRect& other)
{
    box.left = std::min(box.left, other.left);
    box.right = std::max(box.right, other.right);
    box.bottom = std::min(box.bottom, other.bottom);
    box.top = std::max(box.top, other.top);
}

// A phrase of more than two characters, all dots (or all replacement characters).
bool IsDotLeader(const RtfRun& run)
{
    if (!run.IsTextWithFont())
        return false;
    const std::u16string_view text = TextView(*run.phrase);
    if (text.size() <= 2)
        return false;
    for (char16_t dot : {u'.', char16_t(0xFFFD)})
        if (std::all_of(text.begin(), text.end(), [dot](char16_t c) { return c == dot; }))
            return true;
    return false;
}

bool IsDots(const RtfRun& run)
{
    if (!run.IsTextWithFont())
        return false;
    const std::u16string_view text = TextView(*run.phrase);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u'.'; });
}

bool EndsWithCurrency(std::u16string_view text)
{
    return !text.empty() && IsCurrencySymbol(text.back());
}

int LetterCode(const CEDOCObject* letter) { return letter ? static_cast<const CEDOCLetter*>(letter)->charCode : 0; }

// Text turned by other than a quarter turn: its rectangles are the upright boxes around the
// turned words, which overlap, so the gap is measured along the baseline instead.
float HorizontalGap(const CEDOCPhrase& run, const CEDOCPhrase& next, const CEDOCRect& runBox, const CEDOCRect& nextBox)
{
    float gap;
    const bool turned = !IsVertical(run) && RoundedAngle(run.angle) % 90 != 0;
    return turned && GapAlongBaseline(run, next, gap) ? gap : nextBox.left - runBox.right;
}

// A word processor sets each stretch of like-formatted text at the width it measured for the
// whole stretch but draws its glyphs at their own advances; over a long stretch the two drift
// apart by a fraction of a point, which opens a gap between a word and a script after it. The
// word gets a group of its own (spacing 0, as it already has) so that its stretch starts at the
// word. A group that holds the word alone without a control word (a face that differs only on
// the page) is no stretch of its own to a word processor, which sets it on with the words before
// it: the spacing goes inside it. Left alone when the word is not plain text after a blank.
void IsolateLastWord(std::u16string& text)
{
    size_t end = text.size();
    while (end > 0 && text[end - 1] == u'}')
        --end;
    size_t start = end;
    while (start > 0 && text[start - 1] != u' ' && text[start - 1] != u'{' && text[start - 1] != u'}' &&
           text[start - 1] != u'\\')
        --start;
    if (start == end || start == 0)
        return;
    if (text[start - 1] == u'{' && end < text.size()) {
        // The blank before the group must part two words of the stretch, the first after a
        // blank of text: a stretch of one word has no length to drift over.
        auto boundary = [](char16_t c) { return c == u' ' || c == u'{' || c == u'}' || c == u'\\'; };
        auto controlWordPart = [](char16_t c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
        };
        if (start < 2 || text[start - 2] != u' ')
            return;
        const size_t blank = start - 2;
        size_t word = blank;
        while (word > 0 && !boundary(text[word - 1]))
            --word;
        if (word == blank || word < 2 || text[word - 1] != u' ')
            return;
        size_t before = word - 1;
        while (before > 0 && controlWordPart(text[before - 1]))
            --before;
        if (before > 0 && text[before - 1] == u'\\')
            return;
        text.insert(start, u"\\expndtw0 ");
        return;
    }
    if (text[start - 1] != u' ')
        return;
    text.insert(end, u"}");
    text.insert(start, u"{\\expndtw0 ");
}

} // namespace

TextRunBuilder::TextRunBuilder(uint32_t flags, const RunTables& tables, const DehyphenationLookup& lookup)
    : flags_(flags), tables_(tables), lookup_(lookup)
{
}

bool ContinuesRun(const CEDOCPhrase& run, const CEDOCPhrase& next, uint32_t flags, bool strict)
{
    if (RoundedAngle(run.angle) != RoundedAngle(next.angle))
        return false;
    const bool vertical = IsVertical(run);
    const float size = run.size * (vertical ? 1.0f : HorizontalScale(run));
    const bool wide = (flags & kConvRunJoiner) != 0;
    const bool type0 = run.font && run.font->kind == CEDOCFont::kType0;
    float g = size * (type0 ? (wide ? 0.5f : 0.05f) : (wide ? 0.25f : 0.025f));
    const bool tolerant = (flags & kConvWideGaps) != 0;
    if (tolerant)
        g *= 2;
    if (!vertical) {
        if (strict)
            return !(run.left > next.left);
        return next.left - run.right < 7 * g;
    }
    if (!(next.top < run.top))
        return false;
    if (!(next.top - run.bottom < size * (tolerant ? 2 : 1)) || !(run.bottom - next.top < 7 * g))
        return false;
    const float leftOffset = next.left - run.left;
    const float rightOffset = next.right - run.right;
    return std::fabs(leftOffset) <= 1 ||
           ((leftOffset < 0) == (rightOffset < 0) && std::fabs(leftOffset - rightOffset) <= 1);
}

// The share of a line's word gap from which a gap without a drawn blank is a word gap too.
constexpr float kWordGapShare = kLineWordGapShare;
// The widest word space of a face, in ems: most set a quarter to a third of one.
constexpr float kWidestWordSpace = 0.4f;

namespace {

bool SameFaceAndSize(const CEDOCFont* font, float size, const CEDOCPhrase& b)
{
    return size == b.size && (font == b.font || (font && b.font && font->IsEqual(*b.font)));
}

bool SameFaceAndSize(const CEDOCPhrase& a, const CEDOCPhrase& b) { return SameFaceAndSize(a.font, a.size, b); }

const CEDOCRect* BlankBetween(const std::vector<CEDOCRect>& blanks, float widest, const CEDOCRect& a, const CEDOCRect& b)
{
    auto at = std::lower_bound(blanks.begin(), blanks.end(), a.right - widest,
                               [](const CEDOCRect& blank, float left) { return blank.left < left; });
    for (; at != blanks.end() && at->left <= b.left; ++at)
        if (at->right >= a.right && at->bottom < a.top && at->top > a.bottom && at->bottom < b.top &&
            at->top > b.bottom)
            return &*at;
    return nullptr;
}

} // namespace

bool BlankLiesBetween(const std::vector<CEDOCRect>& blanks, float widest, const CEDOCRect& a, const CEDOCRect& b)
{
    return BlankBetween(blanks, widest, a, b) != nullptr;
}

void TextRunBuilder::SetDrawnBlanks(std::vector<CEDOCRect> blanks)
{
    std::sort(blanks.begin(), blanks.end(), [](const CEDOCRect& x, const CEDOCRect& y) { return x.left < y.left; });
    blankWidest_ = 0;
    for (const CEDOCRect& blank : blanks)
        blankWidest_ = std::max(blankWidest_, blank.right - blank.left);
    blanks_ = std::move(blanks);
}

bool TextRunBuilder::Upright(const CEDOCPhrase& phrase) const
{
    return !blanks_.empty() && !IsVertical(phrase) && RoundedAngle(phrase.angle) == 0;
}

void TextRunBuilder::NoteLetterSpacing(const std::deque<RtfRun>& line)
{
    letterSpacing_ = 0;
    wordGap_ = 0;
    float narrowest = 0;
    float lopsided = 0;  // of the narrowest gap: how much more room one side of its blank has
    float excess = 0;    // of the narrowest gap: how much its blank is wider than a word space
    const RtfRun* previous = nullptr;
    for (const RtfRun& run : line) {
        if (!run.IsTextWithFont() || !Upright(*run.phrase)) {
            previous = nullptr;
            continue;
        }
        if (previous) {
            const CEDOCRect& a = previous->Box();
            const CEDOCRect& b = run.Box();
            const float gap = b.left - a.right;
            if (gap > 0 && (narrowest == 0 || gap < narrowest))
                if (const CEDOCRect* blank = BlankBetween(blanks_, blankWidest_, a, b)) {
                    narrowest = gap;
                    lopsided = std::fabs(std::max(blank->left - a.right, 0.0f) - std::max(b.left - blank->right, 0.0f));
                    excess = std::max(blank->right - blank->left - kWidestWordSpace * previous->phrase->size, 0.0f);
                }
        }
        previous = &run;
    }
    // A drawn blank adds its own width to two letter gaps: a gap under half of it holds none.
    // Room on one side of the blank only is the line's positioning (a title set off its
    // number), no letter spacing. A blank wider than a word space is a glyph the page gives
    // no text for (a ligature read as a blank): the part beyond a space says nothing of the
    // letters' spacing.
    letterSpacing_ = std::max(narrowest - lopsided - excess, 0.0f) / 2;
    wordGap_ = narrowest;
    NoteAlikeGaps(line);
    std::vector<const CEDOCPhrase*> runs;
    for (const RtfRun& run : line)
        runs.push_back(run.IsTextWithFont() ? run.phrase.get() : nullptr);
    lineGaps_ = LineWordGaps(runs);
}

// A justified line sets its words apart by gaps of one width, its face's word space shrunk or
// stretched: a tight line's may be under a fifth of the size. Three gaps or more of one width
// between words of one face and size, each wider than the page's own word gap (a quarter of the
// face's average letter), are the line's word gaps. Letters spaced apart are words of one letter.
void TextRunBuilder::NoteAlikeGaps(const std::deque<RtfRun>& line)
{
    alikeGap_ = 0;
    alikeFont_ = nullptr;
    alikeSize_ = 0;
    const CEDOCPhrase* face = nullptr;
    int count = 0;
    float narrowest = 0, widest = 0;
    const CEDOCPhrase* previous = nullptr;
    for (const RtfRun& run : line) {
        const CEDOCPhrase* phrase = run.IsTextWithFont() ? run.phrase.get() : nullptr;
        if (!phrase || IsVertical(*phrase) || RoundedAngle(phrase->angle) != 0 || phrase->text.GetLength() < 2) {
            previous = phrase && phrase->text.GetLength() == 1 ? phrase : nullptr;
            continue;
        }
        if (previous && previous->text.GetLength() >= 2 && SameFaceAndSize(*previous, *phrase)) {
            const float gap = phrase->left - previous->right;
            if (gap > 0.25f * CharWidth(*previous) && gap < previous->size &&
                (count == 0 || SameFaceAndSize(*face, *phrase))) {
                face = phrase;
                narrowest = count == 0 ? gap : std::min(narrowest, gap);
                widest = std::max(widest, gap);
                ++count;
            }
        }
        previous = phrase;
    }
    if (count >= 3 && widest - narrowest <= 0.1f * widest) {
        alikeGap_ = narrowest;
        alikeFont_ = face->font;
        alikeSize_ = face->size;
    }

}

int TextRunBuilder::HorizontalSpaces(const CEDOCPhrase& run, const CEDOCPhrase& next, float gap, float step) const
{
    int spaces = GapSpaceCount(gap, step);
    // Right-to-left faces have narrow letters for their size, and a word gap of a quarter of the
    // face's average letter, which the page's text export reads as a space, is under a fifth of
    // the size. The page's blanks are of no help: it was mirrored after they were set.
    if (spaces == 0 && paragraphDirection_ == kDirectionRightToLeft && gap > 0.25f * CharWidth(run))
        return 1;
    // The run may have begun in another face: the word after the gap tells the line's face.
    if (spaces == 0 && alikeGap_ > 0 && gap >= alikeGap_ && gap < next.size &&
        SameFaceAndSize(alikeFont_, alikeSize_, next) && RoundedAngle(next.angle) == 0 && !IsVertical(next))
        return 1;
    if (spaces == 0 && WordGapByFaceAfter(run, next, gap, lineGaps_))
        return 1;
    if (!Upright(run) || !Upright(next))
        return spaces;
    const bool drawn = BlankLiesBetween(blanks_, blankWidest_, run, next);
    if (drawn && spaces == 0 && gap > 0)
        return 1;
    // Character spacing sets apart the letters of one face at one size; a gap where the face or
    // size changes (a line number before code) is set by position.
    const bool sameFace = SameFaceAndSize(run, next);
    if (!drawn && gap < letterSpacing_ && sameFace)
        return 0;
    // A word set apart by positioning alone (often one of another face) stands as far from its
    // neighbour as the line's drawn blanks do, which may be less than a step.
    if (spaces == 0 && wordGap_ > 0 && gap >= kWordGapShare * wordGap_)
        return 1;
    return spaces;
}

int CountGapSpaces(const RtfRun& a, const RtfRun& b, float size)
{
    if (size == 0) {
        if (a.phrase)
            size = a.phrase->size * HorizontalScale(*a.phrase);
        else if (b.phrase)
            size = b.phrase->size * HorizontalScale(*b.phrase);
        else
            size = 5.0f;
    }
    if (a.phrase && IsVertical(*a.phrase)) {
        const int steps = GapSpaceCount(a.Box().bottom - b.Box().top, size * 0.25f, false);
        return static_cast<int>(steps / 2.0 + 0.5);
    }
    if (a.phrase && b.phrase)
        return GapSpaceCount(HorizontalGap(*a.phrase, *b.phrase, a.Box(), b.Box()), size);
    return GapSpaceCount(b.Box().left - a.Box().right, size);
}

std::u16string TextRunBuilder::FieldOpening(const RtfRun& run) const
{
    std::string opening;
    if (run.link->kind == CEDOCHyperlink::HL_PDF) {
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, "\n{\\field {\\*\\fldinst {\\cs15 HYPERLINK  \\\\l \"page%d\" }} {\\fldrslt ",
                      run.link->page + 1);
        opening = buffer;
    } else {
        const char16_t* data = run.link->target.GetData();
        const std::u16string target(data ? data : u"", static_cast<size_t>(run.link->target.GetLength()));
        opening = "\n{\\field {\\*\\fldinst {\\cs15 HYPERLINK " + platform::LinkTarget(platform::Utf16ToUtf8(target)) +
                  " }} {\\fldrslt ";
    }
    opening += "{\\cs15 ";
    const int fontFlags = run.phrase && run.phrase->font ? run.phrase->font->flags : 0;
    if (fontFlags & CEDOCFont::kUnderline)
        opening += "\\ul ";
    if (fontFlags & CEDOCFont::kStrikeThrough)
        opening += "\\strike ";
    return std::u16string(opening.begin(), opening.end());
}

void TextRunBuilder::StartRun(RtfRun& run)
{
    groupClosed_ = true;
    fieldOpen_ = false;
    field_ = nullptr;
    current_ = RunFormat::Of(run);
    lastScripts_ = run.phrase ? run.phrase->flags & (CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript) : 0;
    if ((flags_ & kConvLinks) && run.link && run.IsTextWithFont()) {
        run.SetText(FieldOpening(run) + run.Text());
        fieldOpen_ = true;
        field_ = run.link;
        run.link = nullptr;
    }
}

void TextRunBuilder::CloseOpenGroups(RtfRun& run)
{
    std::u16string text = run.Text();
    if (!groupClosed_)
        text += u"}";
    if (fieldOpen_)
        text += u"}}}";
    groupClosed_ = true;
    fieldOpen_ = false;
    field_ = nullptr;
    run.SetText(text);
}

void TextRunBuilder::Append(RtfRun& run, RtfRun& next, bool singleSpace)
{
    CEDOCPhrase& p = *run.phrase;
    CEDOCPhrase& v = *next.phrase;
    std::u16string text = run.Text();
    // A field ends where the link does or changes; the format group inside it closes first.
    std::u16string fieldChange;
    if (flags_ & kConvLinks) {
        const bool changes = next.link && (!fieldOpen_ || next.link != field_);
        const bool ends = !next.link && fieldOpen_;
        if ((changes && fieldOpen_) || ends) {
            if (!groupClosed_)
                text += u"}";
            groupClosed_ = true;
            text += u"}}}";
            fieldOpen_ = false;
            field_ = nullptr;
        }
        if (changes) {
            fieldChange = FieldOpening(next);
            fieldOpen_ = true;
            field_ = next.link;
        }
    }
    const RunFormat own = RunFormat::Of(run);
    const RunFormat format = RunFormat::Of(next);
    bool wrapSpaces = false;
    if (groupClosed_) {
        current_ = own;
    } else if (!format.SameAs(current_)) {
        text += u"}";
        groupClosed_ = true;
        current_ = own;
        wrapSpaces = format.direction == kDirectionLeftToRight && run.direction != kDirectionLeftToRight;
    }
    int spaces;
    if (IsVertical(p)) {
        const int steps = GapSpaceCount(p.bottom - v.top, current_.size * 0.25f, false);
        spaces = static_cast<int>(steps / 2.0 + 0.5);
    } else {
        spaces = HorizontalSpaces(p, v, HorizontalGap(p, v, p, v), current_.size * HorizontalScale(p));
    }
    if (spaces == 0 && DrawnOverRun(p, p, v, lastScripts_, current_.size))
        spaces = 1;
    if (singleSpace)
        spaces = std::min(spaces, 1);
    if ((flags_ & kConvPhraseAppender) && EndsWithCurrency(TextView(p)) && IsNumericText(v.text))
        spaces = 0;
    if (spaces > 0) {
        if (wrapSpaces)
            text += u"{\\rtlch\\ltrch ";
        text.append(static_cast<size_t>(spaces), u' ');
        if (wrapSpaces)
            text += u"}";
        AddSpaceLetters(p, spaces);
    }
    // A script that starts the run ends where plain text follows: its shift goes into a group
    // of its own, at its own size.
    const int scripts = CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript;
    for (const int flag : {int(CEDOCPhrase::kRaisedScript), int(CEDOCPhrase::kLoweredScript)})
        if ((p.flags & flag) && !(v.flags & flag)) {
            text = u"{" + ScriptShiftWord(p) + text + u"}";
            p.flags &= ~scripts;
            if (groupClosed_)
                current_ = RunFormat::Of(run);
        }
    std::u16string addition = fieldChange;
    if (!format.SameAs(current_)) {
        addition += u"{" + FormatChanges(current_, format, *tables_.fonts, *tables_.colours);
        groupClosed_ = false;
        current_ = format;
    }
    if (((v.flags & CEDOCPhrase::kRaisedScript) && !(p.flags & CEDOCPhrase::kRaisedScript)) ||
        ((v.flags & CEDOCPhrase::kLoweredScript) && !(p.flags & CEDOCPhrase::kLoweredScript))) {
        if (spaces == 0 && !IsVertical(p) && !(p.flags & scripts))
            IsolateLastWord(text);
        addition += ScriptShiftWord(v);
    }
    if (v.kind == CEDOCPhrase::TYPE_SPACE) {
        const int count = v.text.GetLength();
        addition.append(static_cast<size_t>(count), u' ');
        AddSpaceLetters(v, count);
    } else {
        addition += TextView(v);
    }
    run.SetText(text + addition);
    lastScripts_ = v.flags & scripts;
    TakeLetters(p, v);
    Grow(p, v);
}

void TextRunBuilder::JoinPhrasesOfLine(RunLine& line, RunLine& out, bool joinAll, bool tableOfContents,
                                       bool singleSpace, int paragraphDirection)
{
    paragraphDirection_ = paragraphDirection;
    std::deque<RtfRun> queue;
    for (RtfRun& run : line) {
        // A leader drawn dot by dot is one dot run.
        if (tableOfContents && !queue.empty() && IsDots(queue.back()) && IsDots(run)) {
            RtfRun& dots = queue.back();
            dots.SetText(dots.Text() + run.Text());
            TakeLetters(*dots.phrase, *run.phrase);
            Grow(*dots.phrase, *run.phrase);
            continue;
        }
        queue.push_back(std::move(run));
    }
    line.clear();
    NoteLetterSpacing(queue);
    // The paragraph's default formatting comes from a plain face: a lead phrase of the base
    // phrase's format (without underline and strike-through when others have neither).
    RtfRun* firstText = nullptr;
    RtfRun* base = nullptr;
    bool someUndecorated = false;
    for (RtfRun& run : queue) {
        if (!run.IsTextWithFont())
            continue;
        if (!firstText)
            firstText = &run;
        const CEDOCPhrase& phrase = *run.phrase;
        if (!(phrase.font->flags & (CEDOCFont::kUnderline | CEDOCFont::kStrikeThrough)))
            someUndecorated = true;
        if (!base && !IsCJKFontName(phrase.font->faceName) && phrase.font->faceName != u"Symbol" &&
            run.direction == paragraphDirection &&
            !(phrase.flags & (CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript)))
            base = &run;
    }
    if (!base)
        base = firstText;
    const bool decorated =
        base && (base->phrase->font->flags & (CEDOCFont::kUnderline | CEDOCFont::kStrikeThrough)) && someUndecorated;
    if (base && (base != firstText || decorated)) {
        RtfRun lead;
        lead.phrase.reset(new CEDOCPhrase(*base->phrase));
        lead.phrase->DeleteLetters();
        static_cast<CEDOCRect&>(*lead.phrase) = firstText->Box();
        SetPhraseText(*lead.phrase, u"");
        lead.direction = paragraphDirection;
        if (decorated && tables_.pageFonts) {
            auto* plain = new CEDOCFont(*base->phrase->font);
            plain->flags &= ~(CEDOCFont::kUnderline | CEDOCFont::kStrikeThrough);
            tables_.pageFonts->AddTail(plain);
            lead.phrase->font = plain;
        }
        queue.push_front(std::move(lead));
    }

    while (!queue.empty()) {
        RtfRun run = std::move(queue.front());
        queue.pop_front();
        if (!run.IsText()) {
            // An item passes unchanged; the gap after it becomes spaces before the text.
            if (!queue.empty() && queue.front().IsTextWithFont()) {
                RtfRun& text = queue.front();
                const float step = text.phrase->size * HorizontalScale(*text.phrase);
                int spaces = GapSpaceCount(text.Box().left - run.Box().right, step);
                if (singleSpace)
                    spaces = std::min(spaces, 1);
                if (spaces > 0) {
                    text.SetText(std::u16string(static_cast<size_t>(spaces), u' ') + text.Text());
                    for (int i = 0; i < spaces; ++i)
                        text.phrase->letters.AddHead(new CEDOCLetter(
                            text.phrase->scale, text.phrase->angle, text.phrase->textColor,
                            text.phrase->backgroundColor, 0x20, text.phrase->font, text.phrase->size, *text.phrase, -1));
                    text.phrase->left -= step * static_cast<float>(spaces);
                }
            }
            out.push_back(std::move(run));
            continue;
        }
        if (tableOfContents && IsDotLeader(run)) {
            if (!queue.empty())
                queue.front().leaderKind = kLeaderDots;
            continue;
        }
        if (!run.IsTextWithFont()) {
            out.push_back(std::move(run));
            continue;
        }
        StartRun(run);
        bool separate = false;
        while (!queue.empty()) {
            RtfRun& next = queue.front();
            if (tableOfContents && IsDotLeader(next)) {
                separate = true;
                break;
            }
            if (next.IsTextWithFont()) {
                if (joinAll || ContinuesRun(*run.phrase, *next.phrase, flags_, false)) {
                    Append(run, next, singleSpace);
                    queue.pop_front();
                    continue;
                }
                separate = true;
                break;
            }
            if (!next.IsText()) {
                int spaces = GapSpaceCount(next.Box().left - run.phrase->right,
                                           run.phrase->size * HorizontalScale(*run.phrase));
                if (singleSpace)
                    spaces = std::min(spaces, 1);
                if (spaces > 0) {
                    run.SetText(run.Text() + std::u16string(static_cast<size_t>(spaces), u' '));
                    AddSpaceLetters(*run.phrase, spaces);
                }
            }
            break;
        }
        CloseOpenGroups(run);
        const CEDOCRect box = run.Box();
        out.push_back(std::move(run));
        if (separate)
            out.push_back(RtfRun::TabSeparator(box));
    }
    ++lineCount;
}

TextRunBuilder::Preformatted TextRunBuilder::PreformattedBlock(const std::vector<RunLine>& lines)
{
    // Two lines or more whose words all stand in faces of even advances: a listing or a
    // terminal session, where a line end is part of the text. The indents count from the
    // leftmost start of the lines after the first, where the paragraph's edge will stand.
    Preformatted result;
    result.left = std::numeric_limits<float>::infinity();
    int count = 0;
    for (const RunLine& line : lines) {
        bool any = false;
        for (const RtfRun& run : line) {
            if (!run.IsTextWithFont())
                continue;
            const CEDOCPhrase& phrase = *run.phrase;
            if (!(phrase.font->flags & (CEDOCFont::kFixedPitch | CEDOCFont::kEvenWidths)) || IsVertical(phrase) ||
                RoundedAngle(phrase.angle) != 0)
                return {};
            const int letters = phrase.letters.GetCount();
            if (result.advance <= 0 && letters > 0 && run.Box().right > run.Box().left)
                result.advance = (run.Box().right - run.Box().left) / static_cast<float>(letters);
            if (!any && count > 0)
                result.left = std::min(result.left, run.Box().left);
            any = true;
        }
        count += any;
    }
    result.block = count >= 2 && result.advance > 0 && std::isfinite(result.left);
    return result;
}

void TextRunBuilder::JoinLines(std::vector<RunLine>& lines, RunLine& out)
{
    const int scripts = CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript;
    bool groupOpen = false;
    RunFormat open;
    const Preformatted preformatted = PreformattedBlock(lines);
    for (RunLine& line : lines) {
        if (line.empty())
            continue;
        size_t first = 0;
        if (!out.empty()) {
            RtfRun& e = out.back();
            RtfRun& d = line.front();
            const bool eText = e.IsTextWithFont();
            const bool dText = d.IsTextWithFont();
            if (eText && dText) {
                std::u16string text = e.Text();
                if (preformatted.block) {
                    // A listing keeps its line ends and the indent of each line.
                    const double indent = (d.Box().left - preformatted.left) / preformatted.advance;
                    const int spaces = std::clamp(static_cast<int>(std::lround(indent)), 0, kMaxGapSpaces);
                    text += u"\\line ";
                    text.append(static_cast<size_t>(spaces), u' ');
                    AddSpaceLetters(*e.phrase, 1 + spaces);
                } else if (ShouldDehyphenate(*e.phrase, *d.phrase, lookup_)) {
                    const char16_t hyphen = static_cast<char16_t>(LetterCode(e.phrase->letters.GetTail()));
                    delete e.phrase->letters.RemoveTail();
                    if (const size_t at = text.rfind(hyphen); at != std::u16string::npos)
                        text.erase(at, 1);
                } else {
                    const int count = e.phrase->letters.GetCount();
                    const bool brokenWord = count >= 2 && LetterCode(e.phrase->letters.GetTail()) == u'-' && [&] {
                        ListPosition p = e.phrase->letters.GetTailPosition();
                        e.phrase->letters.GetPrev(p);
                        const int before = p ? LetterCode(e.phrase->letters.GetAtValue(p)) : 0;
                        return before != u' ' && before != u'-';
                    }();
                    if (!brokenWord) {
                        const bool wrap = d.direction == kDirectionLeftToRight && e.direction != kDirectionLeftToRight;
                        // The blank after the control words ends them; the next one is the space.
                        text += wrap ? u"{\\rtlch\\ltrch  }" : u" ";
                        AddSpaceLetters(*e.phrase, 1);
                    }
                }
                // The next line's first run continues the paragraph's text in its own format.
                const RunFormat own = RunFormat::Of(e);
                const RunFormat format = RunFormat::Of(d);
                const RunFormat& current = groupOpen ? open : own;
                if (!format.SameAs(current)) {
                    if (groupOpen)
                        text += u"}";
                    groupOpen = false;
                    if (!format.SameAs(own)) {
                        text += u"{" + FormatChanges(own, format, *tables_.fonts, *tables_.colours);
                        // A script line's run carried its shift in its own formatting.
                        if (d.phrase->flags & scripts)
                            text += ScriptShiftWord(*d.phrase);
                        else if (e.phrase->flags & scripts)
                            text += u"\\up0 ";
                        groupOpen = true;
                        open = format;
                    }
                }
                text += d.Text();
                e.SetText(text);
                TakeLetters(*e.phrase, *d.phrase);
                Grow(*e.phrase, *d.phrase);
                first = 1;
                if (groupOpen && line.size() > 1) {
                    e.SetText(e.Text() + u"}");
                    groupOpen = false;
                }
            } else if (eText) {
                e.SetText(e.Text() + u" ");
            } else if (dText) {
                d.SetText(u" " + d.Text());
            }
        }
        if (groupOpen && first < line.size()) {
            out.back().SetText(out.back().Text() + u"}");
            groupOpen = false;
        }
        for (size_t i = first; i < line.size(); ++i)
            out.push_back(std::move(line[i]));
        line.clear();
    }
    if (groupOpen && !out.empty())
        out.back().SetText(out.back().Text() + u"}");
}

int RunClass(const RtfRun& run)
{
    if (!run.IsText())
        return 1;
    const std::u16string_view text = TextView(*run.phrase);
    return text.empty() ? 0 : RtlCharClass(text.front());
}

namespace {

bool StartsWithArabicDigit(const RtfRun& run)
{
    if (!run.IsText())
        return false;
    const std::u16string_view text = TextView(*run.phrase);
    return !text.empty() && IsArabicNumberChar(text.front());
}

// Mirrors runs [first, last) about the sum of the first's left and the last's right and turns
// their order round.
void MirrorGroup(RunLine& line, size_t first, size_t last, int direction)
{
    const float axis = line[first].Box().left + line[last - 1].Box().right;
    for (size_t i = first; i < last; ++i) {
        RtfRun& run = line[i];
        run.direction = direction;
        if (run.phrase)
            MirrorPhraseX(*run.phrase, axis);
        else if (run.item)
            MirrorConstructX(*run.item, axis);
    }
    std::reverse(line.begin() + static_cast<std::ptrdiff_t>(first), line.begin() + static_cast<std::ptrdiff_t>(last));
    // Runs drawn in one place (a plot mark's fill and outline) keep the order drawn.
    for (size_t i = first; i < last;) {
        size_t j = i + 1;
        const CEDOCRect box = line[i].Box();
        while (j < last && line[j].Box().left == box.left && line[j].Box().right == box.right)
            ++j;
        std::reverse(line.begin() + static_cast<std::ptrdiff_t>(i), line.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
}

} // namespace

void MirrorBracketsRtl(CEDOCPhrase& phrase)
{
    std::u16string text(TextView(phrase));
    for (char16_t& c : text) {
        switch (c) {
        case u'(':
            c = u')';
            break;
        case u')':
            c = u'(';
            break;
        case u'<':
            c = u'>';
            break;
        case u'>':
            c = u'<';
            break;
        case u'[':
            c = u']';
            break;
        case u']':
            c = u'[';
            break;
        default:
            break;
        }
    }
    SetPhraseText(phrase, text);
}

void OrderLeadPhraseRtl(CEDOCPhrase& phrase)
{
    const std::u16string_view text = TextView(phrase);
    if (!text.empty() && IsArabicNumberChar(text.front()))
        MirrorPhraseX(phrase, phrase.left + phrase.right);
    else
        MirrorBracketsRtl(phrase);
}

void SplitRunsByClass(RunLine& line)
{
    RunLine out;
    for (RtfRun& run : line) {
        while (run.IsTextWithFont()) {
            const std::u16string_view text = TextView(*run.phrase);
            size_t cut = 0;
            // A mark stays with the character it is set on: parted from it, the mark would be
            // read before its base once the pieces are put in reading order.
            for (size_t i = 1; i < text.size() && !cut; ++i)
                if (!platform::IsNonspacingMark(text[i]) &&
                    (RtlCharClass(text[i]) != RtlCharClass(text[i - 1]) ||
                     IsArabicNumberChar(text[i]) != IsArabicNumberChar(text[i - 1])))
                    cut = i;
            if (!cut)
                break;
            CEDOCPhrase* piece = SplitPhraseAt(*run.phrase, static_cast<int>(cut));
            if (!piece)
                break;
            RtfRun front;
            front.phrase.reset(piece);
            front.direction = run.direction;
            front.link = run.link;
            front.bookmarks = std::move(run.bookmarks);
            run.bookmarks.clear();
            out.push_back(std::move(front));
        }
        out.push_back(std::move(run));
    }
    line = std::move(out);
}

bool NeutralRunContinues(const RunLine& line, size_t at, const RtfRun* previous, int expectedClass)
{
    if (previous && CountGapSpaces(*previous, line[at], 0) == 0)
        return true;
    if (at + 1 >= line.size())
        return true;
    int largest = 0;
    size_t current = at;
    for (size_t m = at + 1; m < line.size(); ++m) {
        const int gap = CountGapSpaces(line[current], line[m], 0);
        largest = std::max(largest, gap);
        if (gap > 0 && previous)
            return true;
        if (RunClass(line[m]) != 2)
            return !(RunClass(line[m]) != expectedClass && (!previous || largest < 1));
        current = m;
    }
    return true;
}

void OrderBidiRuns(RunLine& line)
{
    size_t previousRtl = line.size();
    size_t i = 0;
    while (i < line.size()) {
        if (StartsWithArabicDigit(line[i])) {
            size_t j = i + 1;
            while (j < line.size() && StartsWithArabicDigit(line[j]) && CountGapSpaces(line[j - 1], line[j], 0) == 0)
                ++j;
            MirrorGroup(line, i, j, kDirectionRightToLeft);
            i = j;
            continue;
        }
        const int cls = RunClass(line[i]);
        const RtfRun* previous = previousRtl < line.size() ? &line[previousRtl] : nullptr;
        if (cls == 1 || (cls == 2 && NeutralRunContinues(line, i, previous, 1))) {
            if (line[i].phrase)
                MirrorBracketsRtl(*line[i].phrase);
            line[i].direction = kDirectionRightToLeft;
            previousRtl = i;
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < line.size() && line[j].IsText() &&
               (RunClass(line[j]) == 0 || (RunClass(line[j]) == 2 && NeutralRunContinues(line, j, &line[j - 1], 0))))
            ++j;
        MirrorGroup(line, i, j, kDirectionLeftToRight);
        i = j;
    }
}
