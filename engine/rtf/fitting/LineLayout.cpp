/*
 * Breaks a group of RTF runs and inline objects into lines, then works out their heights, spacing
 * and scale and whether they fit. LineBuilder reads the fragments token by token, tracking the
 * font entry and collecting measured characters as pending text, which a flush moves onto the open
 * line. Before a character where a break is allowed it takes a snapshot; when the line overflows,
 * it returns to that snapshot, closes the line and reads on from there. LayoutPhrases stacks the
 * finished lines, fills the box and leaves the lines with the context, whose font entry and text
 * buffer serve the measuring throughout.
 */
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/fitting/FitArithmetic.h"
#include "engine/rtf/fitting/FlowGeometry.h"
#include "engine/rtf/fitting/LineFitting.h"
#include "engine/rtf/measure/CEDOCTextLine.h"
#include "engine/rtf/measure/RtfFragmentReader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace AdjustPhrase {

namespace {

constexpr char16_t kBlank = u' ';
// Groups nested deeper than this keep their parent's font entry: no writer nests so deep, and
// a hostile fragment of braces cannot make every snapshot copy a long stack.
constexpr size_t kGroupDepthLimit = 64;
// An indent wider than the widest page (in twips).
constexpr long kLargestIndent = 31680;
// Ideographs break anywhere between each other.
constexpr char32_t kIdeographFirst = 0x4E00;
// The range also covers the Hangul syllables; characters above 0xFFFF lie outside it.
constexpr char32_t kIdeographLast = 0xFA2D;
constexpr float kPointsPerTwip = 1.0f / 20;

// `text` is the fragment as written, control words and braces included, while the widths are of
// the visible characters. `width` stops at the last visible character or item; blanks after it
// wait in `trailingWidth` and count only once something follows them. Their heights are kept apart
// as well and serve lines that hold nothing but blanks.
struct Line {
    std::u16string text;
    float width = 0;
    float trailingWidth = 0;
    float ascent = 0;
    float descent = 0;
    float trailingAscent = 0;
    float trailingDescent = 0;
    float firstWordWidth = 0;
    bool hasFirstWord = false;
    float itemHeight = 0;  // the tallest picture, path or field on it
    int items = 0;
};

// Ties an inline object to the index of its line, so that its height can later be reduced together
// with the line's ascent.
struct Placement {
    CEDOCConstruct* item;
    size_t line;
};

struct Measure {
    float width = 0;
    float ascent = 0;   // with the external leading
    float descent = 0;
};

// The character a measured control word stands for; 0 for the others.
char16_t CharacterOfWord(std::u16string_view name)
{
    struct Word {
        std::u16string_view name;
        char16_t character;
    };
    static constexpr Word kWords[] = {
        {u"lquote", 0x2018}, {u"rquote", 0x2019}, {u"ldblquote", 0x201C}, {u"rdblquote", 0x201D},
        {u"endash", 0x2013}, {u"emdash", 0x2014}, {u"bullet", 0x0095},
    };
    // The returned character is what gets measured; the line's text keeps the control word itself.
    for (const Word& word : kWords) {
        if (word.name == name)
            return word.character;
    }
    return 0;
}

bool NoBreakBefore(char32_t c)
{
    // These characters stay with what stands before them, even across blanks, because the test is
    // made on the next visible character.
    return c == u')' || c == u',' || c == u'.' || c == u':' || c == u']' || c == 0x3001;
}

bool NoBreakAfter(char32_t c)
{
    // Before any visible character has been read the argument is 0, which forbids nothing.
    return c == u'(' || c == u'[' || c == 0x201C;
}

bool IsIdeograph(char32_t c)
{
    return c >= kIdeographFirst && c <= kIdeographLast;
}

// Lays a group's items out into lines; see LayoutPhrases.
class LineBuilder {
public:
    LineBuilder(MeasureContext& context, const CEDOCRect& box, const CEDOCObList* obstacles, float firstLineIndent,
                bool breakLines)
        : context_(context), box_(box), obstacles_(obstacles), indent_(firstLineIndent), breakLines_(breakLines)
    {
        // The larger edge is the top, whichever way round the box came.
        bandTop_ = std::max(box.top, box.bottom);
        // One line exists from the start, so Open() and the first-line outputs have a line to
        // refer to even for an empty group.
        lines.emplace_back();
    }

    void Run(const std::vector<CEDOCConstruct*>& items);

    std::vector<Line> lines;
    std::vector<Placement> placements;

private:
    struct Position {
        size_t item = 0;
        size_t offset = 0;
    };
    // A break opportunity may occur at nearly every word, so a snapshot avoids copying the growing
    // strings: it notes their lengths, and Cut shortens them again. The font stack and the
    // measures are copied in full.
    struct State {
        std::vector<CEDOCLOGFONT> saved;
        size_t unsavedGroups = 0;
        CEDOCLOGFONT current;
        Line line;               // without its text: the text only grows until a cut
        size_t lineText = 0;
        std::u16string pending;  // taken only when a flush clears it before the cut
        size_t pendingLength = 0;
        bool pendingTaken = false;
        Measure pendingText;     // of the pending text without trailing blanks
        Measure pendingBlanks;   // of its trailing blanks
        size_t placements = 0;
        char32_t lastChar = 0;
        char32_t lastNonBlank = 0;
        bool previousBlank = false;
        bool afterWord = false;
        Position position;
        std::u16string_view text;  // of the phrase the position lies in
    };

    // Every change of the current entry goes through here, so the measures follow it.
    CEDOCLOGFONT& Current()
    {
        fontChanged_ = true;
        return *context_.CurrentFont();
    }
    const CEDOCLOGFONT& Font() const { return *context_.CurrentFont(); }
    Line& Open() { return lines.back(); }
    // Nothing measured on the line yet: control words alone give no place to break.
    bool OpenLineEmpty() const
    {
        const Line& line = lines.back();
        return line.width <= 0 && line.trailingWidth <= 0 && line.items == 0 && pending_.empty();
    }

    Measure MeasureText(std::u16string_view text);
    // The width of one character in the current entry, and the entry's ascent and descent.
    Measure MeasureCharacter(std::u16string_view character);
    void Flush();
    void NewLine();
    float FreeWidth();
    bool Overflows(float extra);
    void TakeSnapshot(const Position& at, std::u16string_view text);
    Position Cut();
    void AddCharacter(char32_t character, std::u16string_view written);
    bool BreakOpportunity(char32_t character, std::u16string_view text, size_t at) const;
    bool NextVisibleForbidsBreak(std::u16string_view text, size_t at) const;
    void PlaceItem(CEDOCConstruct& item);
    // Reads the phrase from `from`; returns where reading goes on after a cut, or nothing.
    bool ReadPhrase(const CEDOCPhrase& phrase, size_t item, size_t from, Position& resume);

    MeasureContext& context_;
    const CEDOCRect box_;
    const CEDOCObList* obstacles_;
    const float indent_;
    const bool breakLines_;
    // Top of the open line's band; NewLine lowers it by the height of the line it closes.
    float bandTop_ = 0;

    std::vector<CEDOCLOGFONT> saved_;
    size_t unsavedGroups_ = 0;
    std::u16string pending_;
    Measure pendingText_;
    Measure pendingBlanks_;
    float pendingFirstWord_ = 0;   // up to the pending text's first blank
    bool pendingHasBlank_ = false;

    // Widths by character for each entry met: a group is laid out again for every half point
    // it shrinks, and most of its characters repeat.
    struct EntryMeasures {
        float ascent = 0;
        float descent = 0;
        std::unordered_map<std::u16string, float> widths;
    };
    std::unordered_map<std::string, EntryMeasures> measures_;
    // Points into `measures_`; an unordered_map keeps its elements in place when it grows, so the
    // pointer survives new entries.
    EntryMeasures* entryMeasures_ = nullptr;
    bool fontChanged_ = true;
    char32_t lastChar_ = 0;
    char32_t lastNonBlank_ = 0;
    bool previousBlank_ = false;   // the last character was a blank of the text
    bool afterWord_ = false;       // a blank now only ends a control word
    // Set while the snapshot belongs to the open line. NewLine clears it, so a cut cannot reach
    // back into a closed line.
    bool hasSnapshot_ = false;
    State snapshot_;
    struct NextVisible {
        const char16_t* text;
        size_t from;
        size_t found;   // where the next visible character stands, or the text's end
        bool forbids;
    };
    // Mutable because the const break test fills it; the text's address and the range from `from`
    // to `found` tell whether the kept answer applies.
    mutable NextVisible visible_{nullptr, 0, 0, false};
    struct FreeSpan {
        bool known;
        float x0;
        float top;
        float height;
        float width;
    };
    FreeSpan free_{false, 0, 0, 0, 0};
};

Measure LineBuilder::MeasureText(std::u16string_view text)
{
    // GetSize works on the context's own text buffer and current font entry; the buffer is emptied
    // again so that nothing is left for a later measurement.
    context_.pendingText.assign(text);
    Measure m;
    float leading = 0;
    GetSize(context_, &m.width, &m.ascent, &m.descent, &leading);
    m.ascent += leading;
    context_.pendingText.clear();
    return m;
}

void LineBuilder::Flush()
{
    if (pending_.empty())
        return;
    // A snapshot taken while this text was pending knows only its length. The text is about to be
    // cleared, so the part that existed at the snapshot is copied now, once.
    if (hasSnapshot_ && !snapshot_.pendingTaken) {
        snapshot_.pending.assign(pending_, 0, std::min(pending_.size(), snapshot_.pendingLength));
        snapshot_.pendingTaken = true;
    }
    // The pending text's measures were summed as it was read: advances add up, and all of it
    // is in one entry.
    Line& line = Open();
    const bool hasText = pendingText_.width > 0;
    if (hasText) {
        // Blanks held back from earlier flushes now have text after them and become part of the
        // width: 20 wide with 5 trailing, followed by text of 18, makes 43 with none trailing.
        line.width += line.trailingWidth + pendingText_.width;
        line.trailingWidth = 0;
        line.ascent = std::max(line.ascent, pendingText_.ascent);
        line.descent = std::max(line.descent, pendingText_.descent);
    }
    if (pendingBlanks_.width > 0) {
        // Blanks after blanks of an earlier flush add to them.
        line.trailingWidth = (hasText ? 0 : line.trailingWidth) + pendingBlanks_.width;
        line.trailingAscent = std::max(line.trailingAscent, pendingBlanks_.ascent);
        line.trailingDescent = std::max(line.trailingDescent, pendingBlanks_.descent);
    }
    if (!line.hasFirstWord && pending_[0] != kBlank) {
        line.firstWordWidth = pendingFirstWord_;
        line.hasFirstWord = true;
    }
    pending_.clear();
    pendingText_ = Measure();
    pendingBlanks_ = Measure();
    pendingFirstWord_ = 0;
    pendingHasBlank_ = false;
}

Measure LineBuilder::MeasureCharacter(std::u16string_view character)
{
    if (fontChanged_ || !entryMeasures_) {
        const CEDOCLOGFONT& font = Font();
        // The measures are shared by font entry. The key joins the face name and the numbers with
        // zero characters, so that neighbouring values such as 1, 12 and 11, 2 cannot run
        // together. Underlining is not in the key, so underlined and plain text share one entry.
        std::string key = font.faceName;
        for (int value : {font.halfPoints, font.weight, font.charSet, font.pitchAndFamily, font.width,
                          static_cast<int>(font.italic) | static_cast<int>(font.reduced) << 1, font.shift}) {
            key += '\0';
            key += std::to_string(value);
        }
        auto [it, added] = measures_.try_emplace(std::move(key));
        entryMeasures_ = &it->second;
        if (added) {
            // One letter gives the ascent and descent for the whole entry; other characters add
            // only their widths.
            const Measure m = MeasureText(u"x");
            entryMeasures_->ascent = m.ascent;
            entryMeasures_->descent = m.descent;
        }
        fontChanged_ = false;
    }
    Measure m;
    m.ascent = entryMeasures_->ascent;
    m.descent = entryMeasures_->descent;
    auto it = entryMeasures_->widths.find(std::u16string(character));
    if (it == entryMeasures_->widths.end())
        it = entryMeasures_->widths.emplace(std::u16string(character), MeasureText(character).width).first;
    m.width = it->second;
    return m;
}

void LineBuilder::NewLine()
{
    const Line& closed = Open();
    // A line without text takes the height of its blanks, and a taller object on it prevails over
    // both.
    const float height = closed.ascent + closed.descent > 0 ? closed.ascent + closed.descent
                                                            : closed.trailingAscent + closed.trailingDescent;
    bandTop_ -= std::max(height, closed.itemHeight);
    // Growing the vector can move its lines, so `closed` must not be used after this point.
    lines.emplace_back();
    hasSnapshot_ = false;
}

float LineBuilder::FreeWidth()
{
    const Line& line = Open();
    // The indent narrows the first line only; the right edge is the box's for each line.
    const float x0 = box_.left + (lines.size() == 1 ? indent_ : 0);
    // Pending text counts towards the height before it is flushed, since a taller font deepens the
    // band and may bring it against another obstacle.
    const float height = std::max({line.ascent, pendingText_.ascent, pendingBlanks_.ascent, line.itemHeight}) +
                         std::max({line.descent, pendingText_.descent, pendingBlanks_.descent});
    // Asked at every character; the band changes only with the line's height.
    if (x0 != free_.x0 || bandTop_ != free_.top || height != free_.height || !free_.known)
        free_ = {true, x0, bandTop_, height, FreeSpanWidth(x0, box_.right, bandTop_, bandTop_ - height, obstacles_)};
    return free_.width;
}

bool LineBuilder::Overflows(float extra)
{
    const Line& line = Open();
    // Trailing blanks may hang over the edge; they count only when visible text follows them. With
    // 100 free, no tolerance, 90 on the line and 3 trailing, pending text of 8 makes 101 and
    // overflows, while further blanks leave it at 90.
    float width = line.width + extra;
    if (pendingText_.width > 0)
        width += line.trailingWidth + pendingText_.width;
    return FreeWidth() - Font().tolerance < width;
}

// `at` is the position of the character about to be read, so the call must precede AddCharacter.
// The view into the phrase's text is kept too, which is valid because layout does not change the
// phrases.
void LineBuilder::TakeSnapshot(const Position& at, std::u16string_view text)
{
    snapshot_.text = text;
    snapshot_.saved = saved_;
    snapshot_.unsavedGroups = unsavedGroups_;
    snapshot_.current = Current();
    Line& line = Open();
    std::u16string text2;
    // The text is swapped out while the line is copied, so only the measures are duplicated.
    text2.swap(line.text);
    snapshot_.line = line;
    line.text.swap(text2);
    snapshot_.lineText = line.text.size();
    snapshot_.pendingLength = pending_.size();
    snapshot_.pendingTaken = false;
    snapshot_.pendingText = pendingText_;
    snapshot_.pendingBlanks = pendingBlanks_;
    snapshot_.placements = placements.size();
    snapshot_.lastChar = lastChar_;
    snapshot_.lastNonBlank = lastNonBlank_;
    snapshot_.previousBlank = previousBlank_;
    snapshot_.afterWord = afterWord_;
    snapshot_.position = at;
    hasSnapshot_ = true;
}

// Goes back to the last break opportunity, closes the line there with the blanks that follow
// it, and says where the next line starts.
LineBuilder::Position LineBuilder::Cut()
{
    // The break may lie in an earlier phrase than the one being read, for instance when the text
    // after it runs on into the next run, so the snapshot's own text is used.
    const std::u16string_view text = snapshot_.text;
    saved_.swap(snapshot_.saved);
    unsavedGroups_ = snapshot_.unsavedGroups;
    Current() = snapshot_.current;
    Line& line = Open();
    std::u16string text2;
    text2.swap(line.text);
    line = snapshot_.line;
    line.text.swap(text2);
    // What was appended after the break is dropped here; it will be read again for the next line.
    line.text.resize(std::min(line.text.size(), snapshot_.lineText));
    if (snapshot_.pendingTaken)
        pending_ = snapshot_.pending;
    else
        pending_.resize(std::min(pending_.size(), snapshot_.pendingLength));
    pendingText_ = snapshot_.pendingText;
    pendingBlanks_ = snapshot_.pendingBlanks;
    // Objects placed after the break leave the list as well; they are placed again when reading
    // passes them a second time.
    placements.resize(snapshot_.placements);
    lastChar_ = snapshot_.lastChar;
    lastNonBlank_ = snapshot_.lastNonBlank;
    previousBlank_ = snapshot_.previousBlank;
    afterWord_ = snapshot_.afterWord;
    Position resume = snapshot_.position;
    Flush();
    Line& closed = Open();
    // Blanks at the break stay in the closed line's text without adding to its width, so the next
    // line does not open with them. The offset may reach the end of the text; reading then passes
    // to the next item.
    while (resume.offset < text.size() && text[resume.offset] == kBlank) {
        closed.text += kBlank;
        ++resume.offset;
    }
    NewLine();
    previousBlank_ = false;
    afterWord_ = false;
    return resume;
}

bool LineBuilder::BreakOpportunity(char32_t character, std::u16string_view text, size_t at) const
{
    // An empty line offers no break, so each cut leaves something behind and reading moves
    // forward.
    if (OpenLineEmpty())
        return false;
    if (NextVisibleForbidsBreak(text, at))
        return false;
    // Looks past blanks: in "( a" there is no break after the parenthesis, not even at the blank.
    if (NoBreakAfter(lastNonBlank_))
        return false;
    if (character == kBlank)
        return true;
    // These breaks fall before the character itself: after a blank, after a hyphen or dash, or
    // between two ideographs. In "well-known" the opportunity is at the "k".
    return previousBlank_ || lastChar_ == u'-' || lastChar_ == 0x2013 || lastChar_ == 0x2014 ||
           (IsIdeograph(character) && IsIdeograph(lastChar_));
}

bool LineBuilder::NextVisibleForbidsBreak(std::u16string_view text, size_t at) const
{
    // A run of blanks asks the same question at each of them: the answer is kept.
    if (visible_.text == text.data() && at >= visible_.from && at <= visible_.found)
        return visible_.forbids;
    // Text that ends without another visible character forbids nothing; the answer starts out that
    // way.
    visible_ = {text.data(), at, text.size(), false};
    // The next visible character, skipping blanks, braces and control words.
    RtfFragmentReader reader(text.substr(at));
    RtfToken token;
    while (reader.Next(token)) {
        if (token.kind == RtfToken::kCharacter && token.character == kBlank)
            continue;
        if (token.kind == RtfToken::kOpenGroup || token.kind == RtfToken::kCloseGroup)
            continue;
        if (token.kind == RtfToken::kControlWord) {
            const char16_t measured = CharacterOfWord(token.name);
            if (!measured)
                continue;
            visible_.found = at + token.start;
            visible_.forbids = NoBreakBefore(measured);
            break;
        }
        // An escape is a backslash with the character after it, so the character stands one place
        // beyond the token's start.
        const char32_t next = token.kind == RtfToken::kEscape ? text[at + token.start + 1] : token.character;
        visible_.found = at + token.start;
        visible_.forbids = NoBreakBefore(next);
        break;
    }
    return visible_.forbids;
}

void LineBuilder::AddCharacter(char32_t character, std::u16string_view written)
{
    // The line receives the characters as written, the pending text the character they stand for.
    // "\par" passes an empty `written` to measure a blank without writing one.
    Open().text.append(written);
    if (character < 0x10000) {
        pending_ += static_cast<char16_t>(character);
    } else {
        // Beyond 0xFFFF the character becomes a surrogate pair: 0x20000 less 0x10000 is 0x10000,
        // whose upper bits give 0xD840 and lower bits 0xDC00.
        pending_ += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
        pending_ += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    }
    const Measure m = MeasureCharacter(std::u16string_view(pending_).substr(pending_.size() - (character < 0x10000 ? 1 : 2)));
    if (character == kBlank)
        pendingHasBlank_ = true;
    else if (!pendingHasBlank_)
        pendingFirstWord_ += m.width;
    if (character == kBlank) {
        pendingBlanks_.width += m.width;
        pendingBlanks_.ascent = std::max(pendingBlanks_.ascent, m.ascent);
        pendingBlanks_.descent = std::max(pendingBlanks_.descent, m.descent);
    } else {
        // Blanks join the text's width once a visible character follows. With "a" 5 wide, a blank
        // 3 and "b" 6, the text stands at 5 with 3 in blanks after the blank, and at 14 with none
        // after the "b".
        pendingText_.width += pendingBlanks_.width + m.width;
        pendingBlanks_.width = 0;
        pendingText_.ascent = std::max(pendingText_.ascent, m.ascent);
        pendingText_.descent = std::max(pendingText_.descent, m.descent);
        lastNonBlank_ = character;
    }
    lastChar_ = character;
    previousBlank_ = character == kBlank;
}

void LineBuilder::PlaceItem(CEDOCConstruct& item)
{
    // Text read before the object must be on the line first, or the object would be placed ahead
    // of it.
    Flush();
    if (item.GetType() == CEDOCFormField::kType)
        AlignFieldBoxToPixels(item);
    // The object takes two points more on the line than its own width.
    const float width = item.right - item.left + 2;
    // An object moves to a new line directly, without a snapshot, because a break before it is
    // allowed. On an empty line it stays however wide it is, since another line would offer no
    // remedy.
    if (breakLines_ && !(Open().items == 0 && Open().width <= 0 && Open().trailingWidth <= 0) && Overflows(width))
        NewLine();
    Line& line = Open();
    line.width += line.trailingWidth + width;
    line.trailingWidth = 0;
    line.itemHeight = std::max(line.itemHeight, item.top - item.bottom);
    line.items += 1;
    placements.push_back({&item, lines.size() - 1});
    previousBlank_ = false;
    afterWord_ = false;
}

bool LineBuilder::ReadPhrase(const CEDOCPhrase& phrase, size_t item, size_t from, Position& resume)
{
    const std::u16string_view text(phrase.text.GetBuffer() ? phrase.text.GetBuffer() : u"",
                                   static_cast<size_t>(std::max(0, phrase.text.GetLength())));
    // The reader counts from where its view begins; `base` turns its offsets into offsets of the
    // whole fragment, and `jump` moves both together.
    size_t base = from;
    RtfFragmentReader reader(text.substr(base));
    RtfToken token;
    auto jump = [&](size_t to) {
        base = to;
        reader = RtfFragmentReader(text.substr(base));
    };
    while (reader.Next(token)) {
        const size_t at = base + token.start;
        const std::u16string_view written = text.substr(at, token.length);
        char32_t character = 0;
        if (token.kind == RtfToken::kCharacter) {
            if (afterWord_ && token.character == kBlank) {
                // The blank that ends a control word belongs to it, not to the text.
                Open().text += kBlank;
                afterWord_ = false;
                continue;
            }
            character = token.character;
        } else if (token.kind == RtfToken::kEscape) {
            character = text[at + 1];
        } else if (token.kind == RtfToken::kControlWord) {
            character = CharacterOfWord(token.name);
        }
        afterWord_ = false;

        if (character) {
            // The snapshot describes the state before this character, which is where the next line
            // would begin.
            if (breakLines_ && BreakOpportunity(character, text, at))
                TakeSnapshot({item, at}, text);
            AddCharacter(character, written);
            afterWord_ = token.kind == RtfToken::kControlWord;
            // Without a break opportunity a word wider than the room stays whole and sticks out;
            // FitPhrases then sees a layout wider than its box.
            if (breakLines_ && hasSnapshot_ && Overflows(0)) {
                resume = Cut();
                return true;
            }
            continue;
        }

        // Pending text belongs to a single font entry, so it goes onto the line before a brace or
        // control word can change the font.
        Flush();
        Line& line = Open();
        if (token.kind == RtfToken::kOpenGroup) {
            if (saved_.size() < kGroupDepthLimit)
                saved_.push_back(Current());
            else
                ++unsavedGroups_;
            line.text.append(written);
            continue;
        }
        if (token.kind == RtfToken::kCloseGroup) {
            // Groups past the depth limit are the innermost and close first. With 66 open, 64 are
            // saved and 2 counted; the first two closings only count down, and the third restores
            // a font. A closing brace with no group open changes nothing but the text.
            if (unsavedGroups_ > 0) {
                --unsavedGroups_;
            } else if (!saved_.empty()) {
                Current() = saved_.back();
                saved_.pop_back();
            }
            line.text.append(written);
            continue;
        }
        // A control word.
        const std::u16string_view name = token.name;
        afterWord_ = !name.empty();
        // Taking the entry through Current() marks the measures stale for all the words below,
        // including "\f", where the context changes the entry itself.
        CEDOCLOGFONT& font = Current();
        if (name == u"par" || name == u"line") {
            // The blank gives an otherwise empty line a height. The word itself is not written to
            // the line, and afterwards the trailing width is set to that of a single blank,
            // whatever stood there before.
            AddCharacter(kBlank, u"");
            Flush();
            Line& ended = Open();
            context_.pendingText.assign(1, kBlank);
            GetSize(context_, &ended.trailingWidth, nullptr, nullptr, nullptr);
            context_.pendingText.clear();
            NewLine();
            previousBlank_ = false;
            continue;
        }
        line.text.append(written);
        if (name == u"f" && token.hasNumber) {
            context_.SwitchToDocumentFont(static_cast<int>(token.number));
        } else if (name == u"b") {
            font.weight = token.hasNumber ? font.weight & ~700 : font.weight | 700;
        } else if (name == u"i") {
            font.italic = !token.hasNumber;
        } else if (name == u"ul") {
            font.underline = !token.hasNumber;
        } else if (name == u"fs" && token.hasNumber) {
            font.halfPoints = static_cast<int>(std::clamp(token.number, 0L, kLargestHalfPoints));
        } else if (name == u"sub" || name == u"super") {
            font.reduced = true;
        } else if (name == u"up" || name == u"dn") {
            // Half points, 6 when none is given.
            const int shift = static_cast<int>(token.hasNumber ? std::clamp(token.number, 0L, kLargestHalfPoints) : 6);
            font.shift = name == u"up" ? shift : -shift;
        } else if (name == u"fi" && token.hasNumber) {
            // Twips become whole points by integer division: both 360 and 370 give 18. The indent
            // is added to the line's width, so it also counts towards an overflow.
            line.width += static_cast<float>(std::clamp(token.number, -kLargestIndent, kLargestIndent) / 20);
        } else if (name == u"fldinst") {
            // The field's instruction is not shown; its inner group ends at the first "}}".
            const size_t end = text.find(u"}}", at + token.length);
            // The stop lies between the two braces. The inner group's opening and closing braces
            // are both skipped, so the saved fonts stay in balance, and the reader meets the
            // second brace as the end of the outer group.
            const size_t stop = end == std::u16string_view::npos ? text.size() : end + 1;
            line.text.append(text.substr(at + token.length, stop - at - token.length));
            afterWord_ = false;
            jump(stop);
        } else if (name == u"bkmkstart" || name == u"bkmkend") {
            size_t from2 = at + token.length;
            if (from2 < text.size() && text[from2] == kBlank)
                ++from2;
            const size_t end = text.find(u'}', from2);
            // The bookmark's name is written to the line but not measured; its closing brace is
            // left to the reader, which restores the group's font there.
            const size_t stop = end == std::u16string_view::npos ? text.size() : end;
            line.text.append(text.substr(at + token.length, stop - at - token.length));
            afterWord_ = false;
            jump(stop);
        }
    }
    Flush();
    return false;
}

// Walks the items in order, but a cut may send it back to an earlier one. `started` then tells
// that the font state was restored by the cut and must not be reset from the phrase.
void LineBuilder::Run(const std::vector<CEDOCConstruct*>& items)
{
    Position at;
    bool started = false;
    while (at.item < items.size()) {
        CEDOCConstruct* item = items[at.item];
        if (item->GetType() != CEDOCPhrase::kType) {
            PlaceItem(*item);
            at = {at.item + 1, 0};
            started = false;
            continue;
        }
        const auto& phrase = static_cast<const CEDOCPhrase&>(*item);
        if (!started) {
            // Each run starts from its own font; groups do not reach over runs.
            saved_.clear();
            unsavedGroups_ = 0;
            Current() = CEDOCLOGFONT(phrase);
            afterWord_ = false;
        }
        Position resume;
        if (ReadPhrase(phrase, at.item, at.offset, resume)) {
            at = resume;
            started = true;
            continue;
        }
        at = {at.item + 1, 0};
        started = false;
    }
    Flush();
}

} // namespace

bool LayoutPhrases(MeasureContext& context, CEDOCObList& items, CEDOCRect& box, const CEDOCObList* obstacles,
                   float firstLineIndent, int* lineCount, float* firstLineAscent, float* firstLineDescent,
                   float leadAscent, float leadDescent, int* lineSpacing, bool cjk, const CEDOCRect* verticalRoom,
                   int* charScale)
{
    std::vector<CEDOCConstruct*> list;
    list.reserve(static_cast<size_t>(items.GetCount()));
    for (auto position = items.GetHeadPosition(); position;) {
        if (auto* item = dynamic_cast<CEDOCConstruct*>(items.GetNext(position)))
            list.push_back(item);
    }

    // The context measures through one entry, the builder's current font.
    context.ClearFonts();
    context.PushFont(CEDOCLOGFONT());
    // With a character scale wanted, lines end only at "\par" and "\line", and the width is dealt
    // with by the percentage below.
    LineBuilder builder(context, box, obstacles, firstLineIndent, charScale == nullptr);
    builder.Run(list);
    context.ClearFonts();

    std::vector<Line>& lines = builder.lines;
    const int laidOut = static_cast<int>(lines.size());
    std::vector<LineHeights> heights(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        heights[i].textAscent = lines[i].ascent;
        // The object's height counts from the baseline, so it competes with the text's ascent and
        // leaves the descent alone.
        heights[i].ascent = std::max(lines[i].ascent, lines[i].itemHeight);
        heights[i].descent = lines[i].descent;
    }
    // Reported before the lead's heights are worked in below; a first line of blanks only reports
    // the heights of its blanks.
    if (firstLineAscent)
        *firstLineAscent = heights[0].ascent > 0 ? heights[0].ascent : lines[0].trailingAscent;
    if (firstLineDescent)
        *firstLineDescent = heights[0].ascent > 0 ? heights[0].descent : lines[0].trailingDescent;

    // Lines stacked from the top, each moved below the obstacles that leave it too little room.
    const float top = std::max(box.top, box.bottom);
    float stacked = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        LineHeights& h = heights[i];
        if (h.ascent > 0) {
            if (i == 0) {
                // The lead stands beside the first line, which must be at least as tall. Raising
                // `textAscent` as well keeps that height from being taken for a picture's.
                h.ascent = std::max(h.ascent, leadAscent);
                h.textAscent = std::max(h.textAscent, leadAscent);
                h.descent = std::max(h.descent, leadDescent);
            }
            const float height = h.ascent + h.descent;
            const float x0 = box.left + (i == 0 ? firstLineIndent : 0);
            stacked += DropBelowObstacles(x0, box.right, lines[i].width, top - stacked, height, obstacles) + height;
        } else {
            h.ascent = leadAscent > 0 ? leadAscent : lines[i].trailingAscent;
            h.descent = leadAscent > 0 ? leadDescent : lines[i].trailingDescent;
            stacked += h.ascent + h.descent;
        }
    }

    float widest = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        widest = std::max(widest, lines[i].width + (i == 0 ? firstLineIndent : 0));
    int scale = 100;
    if (charScale) {
        scale = CharacterScale(widest, box.right - box.left);
        if (scale != 100)
            widest = widest * static_cast<float>(scale) / 100;
        *charScale = scale;
    }
    box.right = box.left + widest;

    // Without a line count there is no limit on the number of lines.
    const int allowed = lineCount ? *lineCount : laidOut;
    float total = stacked;
    float expansion = 1;
    if (lineSpacing) {
        *lineSpacing = 240;
        float boxHeight = std::fabs(box.top - box.bottom);
        auto natural = [&] {
            float n = 0;
            for (const LineHeights& h : heights)
                n += h.ascent + h.descent;
            return n;
        };
        auto raised = [&] {
            float x = 0;
            for (const LineHeights& h : heights)
                x += h.ascent - h.textAscent;
            return x;
        };
        float n = natural();
        total = n;
        // A box less than a twip high (text in a face that declares no ascent, descent or
        // box) gives the lines nothing to spread over: they keep their measured height.
        const bool flat = boxHeight < kPointsPerTwip;
        // Spacing is worked out only for lines within the allowance. A single line that fits its
        // height keeps 240, since there is no second line to spread towards.
        if (!flat && allowed >= laidOut && (allowed > 1 || n > boxHeight)) {
            if (verticalRoom && allowed == 1 && box.top < verticalRoom->top && n > boxHeight) {
                box.top = std::min(box.bottom + n, verticalRoom->top);
                boxHeight = std::fabs(box.top - box.bottom);
            }
            // Pictures taller than the text lose a pixel at a time until the lines fit or the
            // pictures no longer stand above the text.
            float x = raised();
            for (int guard = 0; x > 0 && n > boxHeight && guard < 1000; ++guard) {
                for (const Placement& p : builder.placements) {
                    const LineHeights& h = heights[p.line];
                    // Only the object that sets its line's ascent is reduced. The exact comparison
                    // works because the ascent came from the same subtraction; where text or the
                    // lead stands higher, it fails and the object keeps its height.
                    if (h.textAscent < h.ascent && p.item->top - p.item->bottom == h.ascent)
                        SnapHeightToPixels(*p.item);
                }
                // The ascents are rebuilt from the text and the reduced objects, so a second,
                // slightly lower object may now set the line's height and be the next to shrink.
                for (LineHeights& h : heights)
                    h.ascent = h.textAscent;
                for (const Placement& p : builder.placements)
                    heights[p.line].ascent = std::max(heights[p.line].ascent, p.item->top - p.item->bottom);
                const float before = n;
                n = natural();
                x = raised();
                total = n;
                // A round that lowered nothing would repeat itself, so the loop stops.
                if (n >= before)
                    break;
            }
            if (allowed > 1 || n > boxHeight) {
                // Outside CJK text the lines may spread down to the bottom of the vertical room;
                // otherwise the box's own height is the limit.
                const float cap = !cjk && verticalRoom ? box.top - verticalRoom->bottom : boxHeight;
                const LineSpread spread = SpreadLines(heights, allowed, boxHeight, cap);
                *lineSpacing = spread.spacing;
                total = spread.height;
                expansion = spread.expansion;
            }
        }
    }

    // The box keeps its orientation: the top stays and the bottom edge moves, upward in value when
    // it came above the top.
    if (box.bottom > box.top)
        box.bottom = box.top + total;
    else
        box.bottom = box.top - total;

    // The lines stay with the context for whoever writes or inspects them.
    while (!context.lines.IsEmpty())
        delete context.lines.RemoveHead();
    // The context owns the new lines and the next layout deletes them, so pointers to them must
    // not be held across another LayoutPhrases call.
    for (const Line& line : lines) {
        auto* out = new CEDOCTextLine();
        out->text = CEDOCString(line.text.data(), static_cast<int>(line.text.size()));
        out->width = line.width;
        out->trailingWidth = line.trailingWidth;
        out->ascent = line.ascent;
        out->descent = line.descent;
        out->trailingAscent = line.trailingAscent;
        out->trailingDescent = line.trailingDescent;
        out->firstWordWidth = line.firstWordWidth;
        context.lines.AddTail(out);
    }

    // A fit needs no more lines than allowed, a spacing of at least 180 of the natural 240ths and,
    // when squeezing, a scale of 70 percent or more. On a failure the caller's line count is left
    // as it was.
    const bool fits = laidOut <= allowed && expansion >= 0.75f && (!charScale || scale >= 70);
    if (fits && lineCount)
        *lineCount = laidOut;
    return fits;
}

} // namespace AdjustPhrase
