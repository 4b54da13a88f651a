#include "engine/html/HtmlLine.h"

#include "engine/html/HtmlMeasure.h"
#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/TextFitting.h"
#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/annot/PageLinks.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCMarkedContent.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/text/SymbolCodesText.h"
#include "engine/rtf/text/PageText.h"
#include "engine/rtf/words/Dehyphenation.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace html {

namespace {

bool HasArabicLetter(const CEDOCPhrase& phrase)
{
    const char16_t* data = phrase.text.GetData();
    for (int i = 0; data && i < phrase.text.GetLength(); ++i)
        if (RtlCharClass(data[i]) == 1)
            return true;
    return false;
}

void Transpose(CEDOCRect& rect)
{
    std::swap(rect.left, rect.bottom);
    std::swap(rect.right, rect.top);
}

void Transpose(CPXRect& rect)
{
    std::swap(rect.left, rect.bottom);
    std::swap(rect.right, rect.top);
}

void TransposeObjects(const CEDOCObList& objects)
{
    for (ListPosition p = objects.GetHeadPosition(); p;)
        if (CEDOCObject* object = objects.GetNextValue(p))
            Transpose(*AsConstruct(object));
}

bool IsTextPhrase(const CEDOCObject* object)
{
    return object && ObjectType(object) == kTypePhrase;
}

float HorizontalScale(const CEDOCPhrase& phrase)
{
    // Phrases carry 0 when the text was not scaled.
    return phrase.scale > 0 && phrase.scale <= 10 ? phrase.scale : 1.0f;
}

// A copy of `model` holding `text`, owned by the caller.
CEDOCPhrase* PhraseCopy(const CEDOCPhrase& model, const char16_t* text)
{
    auto* copy = CEDOCPhrase::CopyWithoutLetters(model);
    copy->text = text;
    return copy;
}

void Grow(CEDOCRect& box, bool& empty, const CEDOCRect& rect)
{
    if (empty) {
        box = rect;
        empty = false;
        return;
    }
    box.left = std::min(box.left, rect.left);
    box.right = std::max(box.right, rect.right);
    box.top = std::max(box.top, rect.top);
    box.bottom = std::min(box.bottom, rect.bottom);
}

// On a right-to-left page each drawn line of phrases goes into reading order as the text writer
// reads it: the copies it makes (owned by `copies` until the model takes them) take the page's
// phrases' place. A line holding anything else, or a phrase already turned on its own, keeps its
// phrases.
using OrderedCopies = std::unordered_map<const CEDOCPhrase*, std::unique_ptr<CEDOCPhrase>>;
void OrderRightToLeftLines(const LineContext& context, CEDOCObList& sources, OrderedCopies& copies)
{
    std::vector<CEDOCObject*> result;
    std::vector<CEDOCObject*> line;
    auto flush = [&]() {
        std::vector<const CEDOCPhrase*> phrases;
        bool arabic = false;
        for (CEDOCObject* object : line) {
            const CEDOCPhrase* phrase = IsTextPhrase(object) ? AsPhrase(object) : nullptr;
            if (!phrase || context.rightToLeftDone->count(phrase)) {
                arabic = false;
                break;
            }
            arabic = arabic || HasArabicLetter(*phrase);
            phrases.push_back(phrase);
        }
        if (arabic) {
            for (auto& copy : RightToLeftLinePhrases(phrases)) {
                result.push_back(copy.get());
                copies.emplace(copy.get(), std::move(copy));
            }
        } else {
            result.insert(result.end(), line.begin(), line.end());
        }
        line.clear();
    };
    for (ListPosition p = sources.GetHeadPosition(); p;) {
        CEDOCObject* object = sources.GetNextValue(p);
        if (object) {
            line.push_back(object);
            continue;
        }
        flush();
        result.push_back(nullptr);
    }
    flush();
    sources.RemoveAll();
    for (CEDOCObject* object : result)
        sources.AddTail(object);
}

// On a left-to-right page a drawn line's right-to-left words go into reading order: the line's
// phrases are copied (owned by `copies` until the model takes them) and take the page's
// phrases' place, so that a line built twice reads the same.
void OrderLeftToRightLines(CEDOCObList& sources, OrderedCopies& copies)
{
    std::vector<const CEDOCPhrase*> phrases;
    for (ListPosition p = sources.GetHeadPosition(); p;) {
        const CEDOCObject* object = sources.GetNextValue(p);
        phrases.push_back(IsTextPhrase(object) ? AsPhrase(object) : nullptr);
    }
    if (RightToLeftStretches(phrases).empty())
        return;
    std::vector<CEDOCObject*> line;
    for (ListPosition p = sources.GetHeadPosition(); p;) {
        CEDOCObject* object = sources.GetNextValue(p);
        if (IsTextPhrase(object)) {
            auto copy = std::make_unique<CEDOCPhrase>(*AsPhrase(object));
            object = copy.get();
            copies.emplace(copy.get(), std::move(copy));
        }
        line.push_back(object);
    }
    OrderRightToLeftStretches(line, [](CEDOCObject* object) { return IsTextPhrase(object) ? AsPhrase(object) : nullptr; });
    sources.RemoveAll();
    for (CEDOCObject* object : line)
        sources.AddTail(object);
}

// An object's box with, for upright text, the PDF font's descent below the baseline (the box
// reaches up to its ascent): the text's extent as the page shows it. Turned text keeps the
// font's whole box.
CEDOCRect TextExtentRect(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    if (!phrase || !phrase->font || phrase->angle != 0 || PageTextHeight(*phrase, 100) == 0)
        return ExtendedObjectRect(object);
    CEDOCRect rect = *phrase;
    rect.bottom -= phrase->font->descent * phrase->size;
    return rect;
}

// Marked-content alternative texts whose object ranges hold the object, joined with ";".
std::u16string AlternativeText(const CEDOCPage* page, const CEDOCConstruct& object)
{
    std::u16string text;
    if (!page)
        return text;
    for (ListPosition p = page->markedContent.GetHeadPosition(); p;) {
        const auto* marked = dynamic_cast<const CEDOCMarkedContent*>(page->markedContent.GetNextValue(p));
        if (!marked || marked->text.IsEmpty() || object.id < marked->objectCounterAtStart ||
            object.id > marked->objectCounterAtEnd)
            continue;
        if (!text.empty())
            text += u";";
        text.append(marked->text.GetBuffer(), static_cast<size_t>(marked->text.GetLength()));
    }
    return text;
}

void FitFormFieldHeight(CPXFormField& field, const CEDOCFormField& source)
{
    if (field.fontSize <= 0)
        return;
    CAdjustPhrase::CEDOCLOGFONT font;
    font.pixelSize = field.fontSize;
    font.font.face = source.fontName.GetNarrow();
    font.font.weight = 400;
    const TextMeasure space = MeasureText(u" ", font);
    if (field.top - field.bottom < space.ascent + space.descent)
        field.bottom = field.top - (space.ascent + space.descent);
}

std::unique_ptr<CPXPhraseBase> ModelObject(const LineContext& context, CEDOCObject* object, const CPXRect& limits)
{
    const int type = ObjectType(object);
    if (type == kTypePhrase) {
        auto* phrase = static_cast<CEDOCPhrase*>(object);
        auto made = std::make_unique<CPXPhrase>();
        made->source = phrase;
        made->fontSize = PhrasePixelSize(*phrase);
        made->SetRect(ToPixelRect(*phrase));
        if (phrase->flags & (CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript))
            made->baselineShift = ToPixels(phrase->scriptOffset);
        if (context.beside)
            if (auto it = context.beside->find(phrase); it != context.beside->end())
                made->beside = it->second;
        return made;
    }
    if (type == kTypePath || type == kTypeImage) {
        auto made = std::make_unique<CPXInlineImage>();
        made->source = AsConstruct(object);
        made->SetRect(ToPixelRect(*AsConstruct(object)));
        made->alternativeText = AlternativeText(context.page, *AsConstruct(object));
        return made;
    }
    if (type == kTypeFormField) {
        const auto* field = static_cast<const CEDOCFormField*>(object);
        auto made = std::make_unique<CPXFormField>();
        made->source = field;
        made->fontSize = ToPixels(field->fontSize);
        made->SetRect(ToPixelRect(*field));
        if (field->fieldKind == CEDOCFormField::kPushButton) {
            made->right = made->left + 85;
            made->bottom = made->top - 14;
        } else if (field->fieldKind == CEDOCFormField::kCheckBox) {
            if (made->Width() < 13) {
                made->right = made->left + 13;
                if (made->right > limits.right) {
                    made->left -= made->right - limits.right;
                    made->right = limits.right;
                }
            }
            if (made->Height() < 13)
                made->bottom = made->top - 13;
        } else {
            made->bottom -= 2;
        }
        FitFormFieldHeight(*made, *field);
        return made;
    }
    return nullptr;
}

// Joins runs that look the same, unless a no-break or line-break mark stands between them. A
// joined run holds a copy of the page's run with the texts of the whole group, so the page's
// runs keep theirs; each group is copied once, however long.
void JoinPhrases(Owned<CPXPhraseBase>& phrases)
{
    auto joinable = [](const CPXPhraseBase& a, const CPXPhraseBase& b) {
        if (a.kind != CPXPhraseBase::kText || b.kind != CPXPhraseBase::kText)
            return false;
        const auto& first = static_cast<const CPXPhrase&>(a);
        const auto& second = static_cast<const CPXPhrase&>(b);
        // A margin number is written at its line's start (or end): the runs stay apart there.
        const bool besideBetween = first.HasBeside(true) || second.HasBeside(false);
        return !besideBetween && !(first.tags & (CPXPhraseBase::kNoBreakAfter | CPXPhraseBase::kLineBreakAfter)) &&
               !(second.tags & CPXPhraseBase::kNoBreakBefore) && SameHtmlFont(*first.source, *second.source);
    };
    Owned<CPXPhraseBase> joined;
    for (size_t i = 0; i < phrases.size();) {
        size_t end = i + 1;
        while (end < phrases.size() && joinable(*phrases[end - 1], *phrases[end]))
            ++end;
        if (end - i > 1) {
            // The last run of the group stands for it, as if each had been joined into the next.
            // It takes the group's extent across, so that whatever is measured from the text's
            // start (a list marker's distance) starts where the first run does; its height stays
            // one line's, the tallest run's, from the first run's top.
            auto* last = static_cast<CPXPhrase*>(phrases[end - 1].get());
            std::u16string text;
            float left = last->source->left;
            CPXRect box = phrases[i]->Rect();
            int height = 0;
            for (size_t k = i; k < end; ++k) {
                const CPXPhraseBase& run = *phrases[k];
                const CEDOCPhrase& source = *static_cast<const CPXPhrase&>(run).source;
                text.append(source.text.GetBuffer(), static_cast<size_t>(source.text.GetLength()));
                left = std::min(left, source.left);
                box.left = std::min(box.left, run.left);
                box.right = std::max(box.right, run.right);
                height = std::max(height, run.Height());
            }
            box.bottom = box.top - height;
            last->SetRect(box);
            CEDOCPhrase* copy = PhraseCopy(*last->source, u"");
            copy->text = CEDOCString(text.data(), static_cast<int>(text.size()));
            copy->left = left;
            if (last->ownsSource)
                delete last->source;
            last->source = copy;
            last->ownsSource = true;
            last->tags |= phrases[i]->tags & CPXPhraseBase::kNoBreakBefore;
            // Only the group's first run can have numbers before it, only its last after it.
            last->beside.insert(last->beside.begin(), phrases[i]->beside.begin(), phrases[i]->beside.end());
        }
        joined.push_back(std::move(phrases[end - 1]));
        i = end;
    }
    phrases = std::move(joined);
}

} // namespace

namespace {

// The font copy belongs to the page's font list; without a page the face stays.
void UseTextFace(CEDOCPhrase& phrase, CEDOCPage* page, const std::string& face)
{
    if (!page)
        return;
    auto* font = new CEDOCFont(*phrase.font);
    font->faceName = face.c_str();
    font->flags &= ~CEDOCFont::kSymbolic;
    page->fonts.AddTail(font);
    phrase.font = font;
}

} // namespace

bool ReplaceWingdingsBullets(CEDOCPhrase& phrase, CEDOCPage* page, const std::string& face)
{
    if (!phrase.font || std::string(phrase.font->faceName.GetNarrow()) != "Wingdings")
        return false;
    bool changed = false;
    for (int i = 0; i < phrase.text.GetLength(); ++i)
        if (phrase.text.GetAt(i) == u'l') {
            phrase.text.SetAt(i, u'\u2022');
            changed = true;
        }
    if (changed)
        UseTextFace(phrase, page, face);
    return changed;
}

bool ReplaceSymbolCodes(CEDOCPhrase& phrase, CEDOCPage* page, const std::string& face)
{
    // A browser reads a Symbol font's codes as Latin letters: the page shows what they stand for.
    if (!ShowsSymbolCodes(phrase))
        return false;
    const std::u16string shown = ShownText(phrase);
    phrase.text = CEDOCString(shown.data(), static_cast<int>(shown.size()));
    UseTextFace(phrase, page, face);
    return true;
}

void SettleMarkerDecorations(CEDOCPhrase* marker, const Owned<CPXPhraseBase>& line, CEDOCPage* page)
{
    constexpr int kLines = CEDOCFont::kUnderline | CEDOCFont::kStrikeThrough;
    if (!marker || !marker->font || !(marker->font->flags & kLines) || !page)
        return;
    const int lines = marker->font->flags & kLines;
    // A marker underlined or struck through only where all of its text is.
    bool plainText = false;
    for (const auto& object : line)
        if (object->kind == CPXPhraseBase::kText) {
            const CEDOCPhrase* source = static_cast<const CPXPhrase&>(*object).source;
            plainText = plainText || !source || !source->font || (source->font->flags & lines) != lines;
        }
    if (!plainText)
        return;
    auto* font = new CEDOCFont(*marker->font);
    font->flags &= ~kLines;
    page->fonts.AddTail(font);
    marker->font = font;
}

// Lower-case letters of the Latin, Greek and Cyrillic blocks and the Latin ligatures: enough to
// tell a word's second half from a name, a number or a symbol. Latin-1 as the layout reads it.
bool IsLowerCaseLetter(char16_t c)
{
    if (LetterCase(c) < 0 || (c >= 0x3AC && c <= 0x3CE) || (c >= 0x430 && c <= 0x45F) || (c >= 0xFB00 && c <= 0xFB06) ||
        c == 0x17F || c == 0x138 || c == 0x149)
        return true;
    if (c >= 0x100 && c <= 0x137)
        return c % 2 == 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 0;
    return c >= 0x14A && c <= 0x177 && c % 2 == 1;
}

// A line end "lower-" before a line starting in lower case, the halves not both words of the
// list (a compound) and the whole none either: a word the list cannot judge, most often one of
// another language, broken by the layout.
bool BrokenUnlistedWord(std::u16string_view end, std::u16string_view start, const DehyphenationLookup& lookup)
{
    const size_t n = end.size();
    if (!lookup.callback || n < 2 || end[n - 1] != u'-' || !IsLowerCaseLetter(end[n - 2]) || start.empty() ||
        !IsLowerCaseLetter(start[0]))
        return false;
    const size_t blank = end.rfind(u' ');
    const std::u16string_view first = blank == std::u16string_view::npos ? end : end.substr(blank + 1);
    std::u16string_view a = first.substr(0, first.size() - 1), b = start.substr(0, start.find(u' '));
    a = a.substr(a.find_last_of(u"-/") == std::u16string_view::npos ? 0 : a.find_last_of(u"-/") + 1);
    b = b.substr(0, b.find_first_of(u"-/"));
    // A word with letters the code page lacks is none of the list's.
    const auto listed = [&lookup](std::u16string_view word) {
        const std::string plain = platform::Utf16ToCp1252(word);
        if (std::count(plain.begin(), plain.end(), '?') != std::count(word.begin(), word.end(), u'?'))
            return false;
        const std::string normal = NormalizeJoinedWord(plain);
        return !normal.empty() && lookup.callback(lookup.data, normal) != 0;
    };
    // A list that could not be loaded knows no word, not even "and": it judges nothing.
    return !(listed(a) && listed(b)) && listed(u"and");
}

// The text of the text runs among the objects, as UTF-8.
std::string ObjectsText(const std::vector<CEDOCObject*>& objects)
{
    std::u16string text;
    for (CEDOCObject* object : objects)
        if (const CEDOCPhrase* phrase = AsPhrase(object); phrase && IsTextPhrase(phrase))
            text.append(phrase->text.GetData(), static_cast<size_t>(phrase->text.GetLength()));
    return platform::Utf16ToUtf8(text);
}

bool IsBlankText(const CEDOCString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text.GetAt(i) != u' ')
            return false;
    return true;
}

// Whether `next` is an accent drawn over the end of the word the line's objects end in (from
// `lineStart` on).
bool DrawnOverWord(const std::vector<CEDOCObject*>& objects, size_t lineStart, const CEDOCPhrase& next)
{
    constexpr int kScripts = CEDOCPhrase::kRaisedScript | CEDOCPhrase::kLoweredScript;
    const CEDOCPhrase* last = objects.empty() ? nullptr : AsPhrase(objects.back());
    if (!last || !((last->flags | next.flags) & kScripts))
        return false;
    CEDOCRect word = *last;
    for (size_t i = objects.size() - 1; i > lineStart; --i) {
        const CEDOCPhrase* piece = AsPhrase(objects[i - 1]);
        if (!piece || IsBlankText(piece->text))
            break;
        word.left = std::min(word.left, piece->left);
        word.right = std::max(word.right, piece->right);
    }
    return DrawnOverRun(*last, word, next, last->flags & kScripts, last->size);
}

// Whether the line of `objects` from `lineStart` ends short of `textRight` (the right edge of
// the text's widest line) by more than a blank and the first word of the line after it, which
// starts with `next`.
bool BreaksShort(const std::vector<CEDOCObject*>& objects, size_t lineStart, const CEDOCObject* next, float textRight)
{
    if (!next || lineStart >= objects.size())
        return false;
    float right = 0;
    const CEDOCPhrase* lastText = nullptr;
    for (size_t i = lineStart; i < objects.size(); ++i) {
        const CEDOCPhrase* phrase = AsPhrase(objects[i]);
        // The blanks put in here are copies that keep the box of the run they were made from.
        if (phrase && IsTextPhrase(phrase) && IsBlankText(phrase->text))
            continue;
        right = std::max(right, AsConstruct(objects[i])->right);
        if (phrase && IsTextPhrase(phrase))
            lastText = phrase;
    }
    const CEDOCConstruct* after = AsConstruct(next);
    float word = after->right - after->left;
    float blank = lastText ? lastText->size / 4 : 0;
    if (const CEDOCPhrase* phrase = AsPhrase(next); phrase && IsTextPhrase(phrase)) {
        const CEDOCString& text = phrase->text;
        int n = 0;
        while (n < text.GetLength() && text.GetAt(n) == u' ')
            ++n;
        while (n < text.GetLength() && text.GetAt(n) != u' ')
            ++n;
        if (text.GetLength() > 0)
            word *= static_cast<float>(n) / static_cast<float>(text.GetLength());
        blank = std::max(blank, phrase->size / 4);
    }
    constexpr float kSlack = 1; // points
    return right + blank + word + kSlack < textRight;
}

bool BuildHtmlLine(const LineContext& context, CEDOCObList& sources, Owned<CPXPhraseBase>& target, LineRequest& request)
{
    CPXRect limits = request.rect;
    const std::string face = context.sheet ? context.sheet->defaultFace : std::string();
    // Links are matched on the page's own boxes, before turned text is laid flat.
    if (context.page)
        AssignHyperlinksToPhrases(context.page->hyperlinks, sources, 0);
    if (request.rotated) {
        TransposeObjects(sources);
        if (request.marker)
            Transpose(*request.marker);
        Transpose(limits);
    }
    for (ListPosition p = sources.GetHeadPosition(); p;)
        if (CEDOCPhrase* phrase = AsPhrase(sources.GetNextValue(p)))
            ReplaceWingdingsBullets(*phrase, context.page, face) || ReplaceSymbolCodes(*phrase, context.page, face);
    if (request.marker)
        ReplaceWingdingsBullets(*request.marker, context.page, face) ||
            ReplaceSymbolCodes(*request.marker, context.page, face);

    // The walk: empty phrases dropped, sub-line boxes grown, blanks put into gaps and breaks.
    std::vector<CEDOCObject*> objects;
    std::vector<std::unique_ptr<CEDOCPhrase>> blanks; // copies made here, handed to the model
    OrderedCopies ordered; // copies made here in reading order, likewise
    if (context.rightToLeftDone && !request.rotated)
        OrderRightToLeftLines(context, sources, ordered);
    else if (!context.rightToLeftDone && !request.rotated)
        OrderLeftToRightLines(sources, ordered);
    // The runs' own word gaps, before the walk puts blanks between them.
    const std::vector<FaceWordGap> lineGaps = LineWordGaps(sources);
    bool pendingLeadingSpace = false;
    ShowingFont showing;
    bool joinedAtHyphen = false;
    size_t lineStart = 0; // where the current line's objects begin
    int subLines = 1;
    CEDOCRect firstBox, laterBox;
    bool firstEmpty = true, laterEmpty = true;
    // A line that ends where the next line's first word would still have fit keeps its break
    // (code, verse, a heading over its text): the browser reflows only what the page filled.
    float textRight = 0;
    bool anyBreak = false;
    for (ListPosition p = sources.GetHeadPosition(); p;)
        if (const CEDOCObject* object = sources.GetNextValue(p))
            textRight = std::max(textRight, AsConstruct(object)->right);
        else
            anyBreak = true;
    std::unordered_set<const CEDOCObject*> keptBreaks;
    for (ListPosition p = sources.GetHeadPosition(); p;) {
        CEDOCObject* object = sources.GetNextValue(p);
        if (!object) {
            if (objects.empty()) {
                pendingLeadingSpace = true;
                continue;
            }
            ++subLines;
            const bool keepBreak = anyBreak && BreaksShort(objects, lineStart, p ? sources.GetAt(p) : nullptr, textRight);
            // A word broken at the line end joins as the text writer joins it: the hyphen goes
            // when the word list knows the whole word, and stays without a space after a letter.
            CEDOCPhrase* last = AsPhrase(objects.back());
            const CEDOCPhrase* next = p ? AsPhrase(sources.GetAt(p)) : nullptr;
            if (!keepBreak && last && next && IsTextPhrase(last) && IsTextPhrase(next) && !last->text.IsEmpty()) {
                // The hyphen is often a run of its own: the line's text ends the word.
                std::u16string end;
                for (size_t i = lineStart; i < objects.size(); ++i)
                    if (const CEDOCPhrase* phrase = AsPhrase(objects[i]))
                        end.append(phrase->text.GetData(), static_cast<size_t>(phrase->text.GetLength()));
                const std::u16string_view start(next->text.GetData(), static_cast<size_t>(next->text.GetLength()));
                const size_t n = end.size();
                const auto dropHyphen = [&objects, last]() {
                    last->text = CEDOCString(last->text.GetData(), last->text.GetLength() - 1);
                    if (last->text.IsEmpty())
                        objects.pop_back();
                };
                if (context.dehyphenation.callback && ShouldDehyphenate(end, start, context.dehyphenation)) {
                    dropHyphen();
                    joinedAtHyphen = true;
                } else if (n >= 2 && end[n - 1] == u'-' && end[n - 2] != u' ' && end[n - 2] != u'-') {
                    // A word the list cannot judge gets a soft hyphen: the browser shows it
                    // where it breaks the line there, and elsewhere the word reads whole. Its
                    // second half may run over several phrases (a change of glyph height).
                    std::u16string word;
                    bool ended = false;
                    const CEDOCPhrase* before = nullptr;
                    for (ListPosition q = p; q && !ended && word.size() < 64;) {
                        const CEDOCPhrase* more = AsPhrase(sources.GetNextValue(q));
                        // Runs apart by a word space are two words.
                        if (!more || !IsTextPhrase(more) ||
                            (before && more->left - before->right > 0.15f * std::fabs(more->bottom - more->top)))
                            break;
                        before = more;
                        const std::u16string_view text(more->text.GetData(), static_cast<size_t>(more->text.GetLength()));
                        const size_t blank = text.find(u' ');
                        ended = blank != std::u16string_view::npos;
                        word.append(text.substr(0, blank));
                    }
                    std::u16string half;
                    const CEDOCPhrase* after = nullptr;
                    for (size_t i = objects.size(); i > lineStart && half.find(u' ') == std::u16string::npos; --i) {
                        const CEDOCPhrase* piece = AsPhrase(objects[i - 1]);
                        if (!piece || !IsTextPhrase(piece) ||
                            (after && after->left - piece->right > 0.15f * std::fabs(piece->bottom - piece->top)))
                            break;
                        after = piece;
                        half.insert(0, piece->text.GetData(), static_cast<size_t>(piece->text.GetLength()));
                    }
                    if (context.written &&
                        WrittenWholeMoreOften(ObjectsText(objects), platform::Utf16ToUtf8(word),
                                              *context.written, context.dehyphenation))
                        dropHyphen();
                    else if (BrokenUnlistedWord(half, word, context.dehyphenation))
                        last->text.SetAt(last->text.GetLength() - 1, u'\u00AD');
                    joinedAtHyphen = true;
                }
                lineStart = objects.size();
                if (joinedAtHyphen)
                    continue;
            }
            lineStart = objects.size();
            const CEDOCPhrase* model = AsPhrase(objects.back());
            if (!model)
                for (ListPosition q = p; q && !model;)
                    model = AsPhrase(sources.GetNextValue(q));
            if (model) {
                blanks.emplace_back(PhraseCopy(*model, u" "));
                objects.push_back(blanks.back().get());
                if (keepBreak)
                    keptBreaks.insert(blanks.back().get());
            }
            continue;
        }
        if (CEDOCPhrase* phrase = AsPhrase(object)) {
            ReplaceUnshowableCharacters(*phrase, &showing, context.page);
            if (phrase->text.IsEmpty())
                continue;
            // A line may be built twice; its phrases are put in reading order once.
            if (context.rightToLeftDone && !ordered.count(phrase) && context.rightToLeftDone->insert(phrase).second &&
                HasArabicLetter(*phrase)) {
                const std::u16string ordered = RightToLeftPhraseText(*phrase);
                phrase->text = CEDOCString(ordered.data(), static_cast<int>(ordered.size()));
            }
            if (pendingLeadingSpace) {
                CEDOCString spaced(u" ");
                spaced += phrase->text;
                phrase->text = spaced;
                pendingLeadingSpace = false;
            }
        }
        if (joinedAtHyphen) {
            joinedAtHyphen = false;
        } else if (!objects.empty()) {
            CEDOCObject* previous = objects.back();
            if ((IsTextPhrase(previous) || IsTextPhrase(object)) && !(AsPhrase(previous) && blanks.size() &&
                                                                       previous == blanks.back().get())) {
                const CEDOCPhrase* reference = IsTextPhrase(previous) ? AsPhrase(previous) : AsPhrase(object);
                float gap = AsConstruct(object)->left - AsConstruct(previous)->right;
                // The loader keeps no blank runs to show where a narrow gap is a word space;
                // after a text run, a gap over a quarter of its mean character width is one,
                // as the other writers read the page's words.
                const CEDOCPhrase* before = AsPhrase(previous);
                // The upright boxes of turned words overlap; their glyphs' baselines give the gap.
                if (const CEDOCPhrase* after = AsPhrase(object); before && after && before->angle != 0)
                    GapAlongBaseline(*before, *after, gap);
                const CEDOCPhrase* after = AsPhrase(object);
                if (gap > reference->size * HorizontalScale(*reference) / 4 ||
                    (before && gap > 0.25f * CharWidth(*before)) ||
                    (before && after && IsTextPhrase(before) && IsTextPhrase(after) &&
                     (WordGapByFaceAfter(*before, *after, gap, lineGaps) || DrawnOverWord(objects, lineStart, *after)))) {
                    blanks.emplace_back(PhraseCopy(*reference, u" "));
                    objects.push_back(blanks.back().get());
                }
            }
        }
        objects.push_back(object);
        Grow(subLines == 1 ? firstBox : laterBox, subLines == 1 ? firstEmpty : laterEmpty, TextExtentRect(object));
    }

    if (context.written)
        context.written->Remember(ObjectsText(objects));

    for (CEDOCObject* object : objects) {
        std::unique_ptr<CPXPhraseBase> made = ModelObject(context, object, limits);
        if (!made)
            continue;
        if (keptBreaks.count(object))
            made->tags |= CPXPhraseBase::kLineBreakAfter;
        if (made->kind == CPXPhraseBase::kText) {
            auto* phrase = static_cast<CPXPhrase*>(made.get());
            for (auto& blank : blanks)
                if (blank.get() == phrase->source) {
                    blank.release();
                    phrase->ownsSource = true;
                }
            if (const auto found = ordered.find(phrase->source); found != ordered.end()) {
                found->second.release();
                ordered.erase(found);
                phrase->ownsSource = true;
            }
        }
        target.push_back(std::move(made));
    }

    // The box of the text: a first line standing out to the left or right becomes an indent.
    CPXRect box;
    if (!firstEmpty)
        box = ToPixelRect(firstBox);
    if (request.indentOut)
        *request.indentOut = 0;
    if (!laterEmpty) {
        const CPXRect later = ToPixelRect(laterBox);
        const int firstLeft = box.left;
        box.Union(later);
        if (request.indentOut && !firstEmpty && (!request.positiveIndentOnly || firstBox.left > laterBox.left)) {
            *request.indentOut = ToPixels(firstBox.left - laterBox.left);
            box.left = later.left;
        } else {
            box.left = std::min(firstLeft, later.left);
        }
    }
    if (!box.IsEmpty()) {
        const int height = box.Height();
        const int boxTop = box.top;
        if (box.top > limits.top) {
            box.top = limits.top;
            box.bottom = box.top - height;
        }
        if (box.bottom < limits.bottom) {
            box.bottom = limits.bottom;
            box.top = box.bottom + height;
        }
        // A line pushed down by the text above it takes its marker along: left where it was,
        // the marker would lie outside the line's limits and be lost.
        if (CPXPhrase* marker = request.modelMarker; marker && marker->source && !request.rotated && box.top < boxTop) {
            marker->top -= boxTop - box.top;
            marker->bottom -= boxTop - box.top;
        }
        box.top = std::min(box.top, limits.top);
    }
    if (request.fit) {
        FitRequest fit;
        fit.rect = box;
        fit.marker = request.modelMarker;
        fit.obstacles = request.obstacles;
        fit.indent = request.indentOut ? *request.indentOut : 0;
        fit.page = limits;
        fit.alignment = request.alignment;
        fit.allowedLines = subLines;
        fit.rotated = request.rotated;
        fit.tableCell = request.tableCell;
        fit.keepLineEnds = request.keepLineEnds;
        fit.slot = request.defaultSlot;
        FitTextBox(target, fit);
        box = fit.rect;
        if (request.paddingTop)
            *request.paddingTop = fit.paddingTop;
        if (request.paddingBottom)
            *request.paddingBottom = fit.paddingBottom;
        SettleMarkerDecorations(request.marker, target, context.page);
    }
    JoinPhrases(target);

    if (request.rotated) {
        TransposeObjects(sources);
        if (request.marker)
            Transpose(*request.marker);
        Transpose(box);
        if (request.defaultSlot)
            for (FittedLine& line : request.defaultSlot->fittedLines)
                Transpose(line.rect);
    }
    request.rect = box;
    return true;
}

bool LayoutSegmentText(float angle, const CEDOCObList& lines, const LineContext& context, Owned<CPXPhraseBase>& target,
                       LineRequest& request)
{
    const int degrees = static_cast<int>(std::lround(angle)) % 360;
    const int turned = degrees < 0 ? degrees + 360 : degrees;
    std::vector<const BHybridLine*> ordered;
    for (ListPosition p = lines.GetHeadPosition(); p;)
        ordered.push_back(static_cast<const BHybridLine*>(lines.GetNextValue(p)));
    if (turned == 270)
        std::reverse(ordered.begin(), ordered.end());
    CEDOCObList objects(10);
    bool first = true;
    for (const BHybridLine* line : ordered) {
        if (!first)
            objects.AddTail(nullptr);
        first = false;
        std::vector<CEDOCObject*> members;
        for (ListPosition q = line->objects.GetHeadPosition(); q;)
            members.push_back(line->objects.GetNextValue(q));
        if (turned == 90 || turned == 180)
            std::reverse(members.begin(), members.end());
        for (CEDOCObject* member : members)
            objects.AddTail(member);
    }
    request.rotated = turned % 180 == 90;
    return BuildHtmlLine(context, objects, target, request);
}

CHTMLFontProps FontPropsOfPhrase(const CPXPhrase* phrase, int margin)
{
    CHTMLFontProps props;
    if (!phrase || !phrase->source)
        return props;
    const CEDOCPhrase& source = *phrase->source;
    props.size = phrase->fontSize;
    props.lineHeight = phrase->Height();
    props.baselineShift = phrase->baselineShift;
    if (source.font) {
        const int flags = source.font->flags;
        if (flags & CEDOCFont::kItalic)
            props.flags |= CHTMLFontProps::kItalic;
        if (flags & CEDOCFont::kBold)
            props.flags |= CHTMLFontProps::kBold;
        if (flags & CEDOCFont::kUnderline)
            props.flags |= CHTMLFontProps::kUnderline;
        if (flags & CEDOCFont::kStrikeThrough)
            props.flags |= CHTMLFontProps::kLineThrough;
        props.SetFace(source.font->faceName.GetNarrow());
    }
    props.colour = static_cast<int32_t>(source.textColor);
    props.leftMargin = margin;
    return props;
}

CHTMLFontProps LineDefaultFont(const Owned<CPXPhraseBase>& phrases, const std::string& face)
{
    const CPXPhrase* smallest = nullptr;
    for (const auto& object : phrases)
        if (object->kind == CPXPhraseBase::kText) {
            const auto* phrase = static_cast<const CPXPhrase*>(object.get());
            if (phrase->baselineShift == 0 && (!smallest || phrase->fontSize < smallest->fontSize))
                smallest = phrase;
        }
    CHTMLFontProps props;
    if (smallest) {
        props = FontPropsOfPhrase(smallest, 0);
        props.baselineShift = 0;
    } else {
        int lowest = 0, tallest = 0;
        bool any = false;
        for (const auto& object : phrases) {
            lowest = any ? std::min(lowest, object->Height() - 1) : object->Height() - 1;
            any = true;
            tallest = std::max(tallest, object->Height() - 2);
        }
        props.lineHeight = lowest;
        props.SetFace(face);
        props.size = FitFontSizeToHeight(tallest, face);
    }
    props.lineHeight = std::max(props.lineHeight, 1);
    props.size = std::max(props.size, 1);
    props.leftMargin = 0;
    return props;
}

} // namespace html
