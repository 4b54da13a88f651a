#include "engine/layout/cleaning/RightToLeft.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/text/Clusters.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

void MirrorRect(CEDOCRect& rect, float axis)
{
    rect.left = axis - rect.left;
    rect.right = axis - rect.right;
    rect.Normalize();
}

void MirrorLetter(CEDOCLetter& letter, float axis)
{
    MirrorRect(letter, axis);
    for (CEDOCPoint& corner : letter.corners)
        corner.x = axis - corner.x;
    letter.baselineStart.x = axis - letter.baselineStart.x;
    letter.baselineEnd.x = axis - letter.baselineEnd.x;
}

// A path without end points carries -1 in all four.
bool HasEndPoints(const CEDOCLine& line)
{
    return !(line.x1 < 0 && line.y1 < 0 && line.x2 < 0 && line.y2 < 0);
}

void MirrorImageChain(CEDOCImage* image, float axis)
{
    // A path wraps an image whose clip path may wrap an image in turn; the path's own
    // mirroring carries the chain on.
    if (!image)
        return;
    MirrorRect(*image, axis);
    if (image->clipPath)
        MirrorConstructX(*image->clipPath, axis);
}

} // namespace

int RtlCharClass(char16_t unit)
{
    if ((unit >= 0x0600 && unit <= 0x06FF) || (unit >= 0x0750 && unit <= 0x077F) ||
        (unit >= 0xFB50 && unit <= 0xFDFF) || (unit >= 0xFE70 && unit <= 0xFEFF))
        return 1;
    switch (unit) {
    case 0x21: case 0x22: case 0x25: case 0x27: case 0x28: case 0x29:
    case 0x2C: case 0x2D: case 0x2E: case 0x3A: case 0x3B: case 0x3F:
        return 2;
    default:
        return 0;
    }
}

bool IsArabicNumberChar(char16_t unit)
{
    return unit >= 0x0660 && unit <= 0x066D && unit != 0x066A;
}

namespace {

// Whether some unit of the text is right-to-left. Most texts are ASCII alone, never so: the
// units are first tested for that together, four at a time.
bool HasRightToLeftChar(const char16_t* text, int length)
{
    if (!AnyUnitFrom(text, length, 0x80))
        return false;
    for (int i = 0; i < length; ++i)
        if (text[i] >= 0x80 && RtlCharClass(text[i]) == 1)
            return true;
    return false;
}

} // namespace

bool IsRightToLeftDominant(const CEDOCObList& phrases)
{
    // Without a right-to-left character the answer is no, whatever the other characters: most
    // pages have none, and their characters are not counted.
    bool any = false;
    for (ListPosition p = phrases.GetHeadPosition(); p && !any;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        any = phrase && HasRightToLeftChar(phrase->text.GetBuffer(), phrase->text.GetLength());
    }
    if (!any)
        return false;
    // Every character of the page is looked at: an ASCII one, never right-to-left, counts
    // by a table.
    static const std::array<bool, 0x80> kAsciiOther = [] {
        std::array<bool, 0x80> other{};
        for (char16_t u = 0; u < other.size(); ++u)
            other[u] = RtlCharClass(u) != 1 && u != 0x20 && !IsPunctuationChar(u) && !(u >= 0x30 && u <= 0x39);
        return other;
    }();
    long arabic = 0, other = 0;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (!phrase)
            continue;
        const char16_t* text = phrase->text.GetBuffer();
        for (int i = 0; i < phrase->text.GetLength(); ++i) {
            const char16_t u = text[i];
            if (u < kAsciiOther.size())
                other += kAsciiOther[u] ? 1 : 0;
            else if (RtlCharClass(u) == 1)
                ++arabic;
            else if (u != 0x20 && !IsPunctuationChar(u) && !(u >= 0x30 && u <= 0x39))
                ++other;
        }
    }
    return 0.2 * static_cast<double>(other) < static_cast<double>(arabic);
}

namespace {

// Where unit i of the reversed text comes from. A mark set on a sign that is no right-to-left
// letter (a dotted circle, a Latin letter) follows it in drawn order and keeps following it:
// reversed unit by unit, it would be read before its base.
std::vector<int> ReversedOrder(const char16_t* text, int length)
{
    std::vector<int> order;
    order.reserve(static_cast<size_t>(length));
    for (int end = length; end > 0;) {
        int start = end - 1;
        int base = start;
        while (base >= 0 && platform::IsNonspacingMark(text[base]))
            --base;
        if (base >= 0 && base < start && text[base] != u' ' && text[base] != 0xA0 &&
            !platform::IsRightToLeftLetter(text[base]))
            start = base;
        for (int i = start; i < end; ++i)
            order.push_back(i);
        end = start;
    }
    return order;
}

// The phrase's text becomes `text`, and its letters are put in `order` (indices of the text as
// drawn, one a unit) and mirrored about `axis`; letters that do not pair one to one with the
// units are simply reversed.
void ReorderMirrored(CEDOCPhrase& phrase, const std::u16string& text, const std::vector<int>& order, float axis)
{
    const int length = phrase.text.GetLength();
    phrase.text = CEDOCString(text.data(), static_cast<int>(text.size()));
    std::vector<CEDOCObject*> letters;
    while (!phrase.letters.IsEmpty())
        letters.push_back(phrase.letters.RemoveHead());
    if (static_cast<int>(letters.size()) == length) {
        for (int k : order)
            phrase.letters.AddTail(letters[static_cast<size_t>(k)]);
    } else {
        for (auto l = letters.rbegin(); l != letters.rend(); ++l)
            phrase.letters.AddTail(*l);
    }
    for (ListPosition p = phrase.letters.GetHeadPosition(); p;) {
        CEDOCObject* object = phrase.letters.GetNextValue(p);
        if (ObjectType(object) == CEDOCLetter::kType)
            MirrorLetter(*static_cast<CEDOCLetter*>(object), axis);
    }
}

} // namespace

void MirrorPhraseX(CEDOCPhrase& phrase, float axis)
{
    MirrorRect(phrase, axis);
    const char16_t* text = phrase.text.GetBuffer();
    const int length = phrase.text.GetLength();
    // Marks keep their base only where letters pair with the units.
    std::vector<int> order;
    if (phrase.letters.GetCount() == length) {
        order = ReversedOrder(text, length);
    } else {
        for (int i = length - 1; i >= 0; --i)
            order.push_back(i);
    }
    std::u16string reordered;
    reordered.reserve(order.size());
    for (int from : order)
        reordered.push_back(text[from]);
    ReorderMirrored(phrase, reordered, order, axis);
}

void MirrorConstructX(CEDOCConstruct& object, float axis)
{
    if (object.GetType() == CEDOCImage::kType) {
        MirrorImageChain(static_cast<CEDOCImage*>(&object), axis);
        return;
    }
    MirrorRect(object, axis);
    auto* line = dynamic_cast<CEDOCLine*>(&object);
    if (line && HasEndPoints(*line)) {
        line->x1 = axis - line->x1;
        line->x2 = axis - line->x2;
    }
    auto* found = dynamic_cast<CEDOCPath*>(&object);
    if (!found)
        return;
    CEDOCPath& path = *found;
    if (path.segmentStyle & CEDOCPath::kCircle) {
        path.curveControl[0] = axis - path.curveControl[0];
    } else if (path.segmentStyle & CEDOCPath::kCurve) {
        path.curveControl[0] = axis - path.curveControl[0];
        path.curveControl[2] = axis - path.curveControl[2];
    }
    if (path.subPaths)
        MirrorObjectListX(*path.subPaths, axis);
    if (path.clipPath)
        MirrorConstructX(*path.clipPath, axis);
    MirrorImageChain(path.linkedImage, axis);
}

void MirrorObjectListX(const CEDOCObList& objects, float axis)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        if (object)
            MirrorConstructX(*AsConstruct(object), axis);
    }
}

void MirrorPageX(CEDOCPage& page)
{
    const float axis = page.pageRect.left + page.pageRect.right;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(page.phrases.GetNextValue(p));
        if (phrase)
            MirrorPhraseX(*phrase, axis);
    }
    for (ListPosition p = page.images.GetHeadPosition(); p;) {
        CEDOCObject* object = page.images.GetNextValue(p);
        if (ObjectType(object) == CEDOCImage::kType)
            MirrorImageChain(static_cast<CEDOCImage*>(object), axis);
    }
    MirrorObjectListX(page.paths, axis);
    // Link areas are matched against the text they cover, which now stands mirrored.
    for (ListPosition p = page.hyperlinks.GetHeadPosition(); p;)
        if (auto* link = dynamic_cast<CEDOCConstruct*>(page.hyperlinks.GetNextValue(p)))
            MirrorRect(*link, axis);
    // Fields too: the writers place them by the text beside them, and their left edge is now
    // their right one.
    for (ListPosition p = page.formFields.GetHeadPosition(); p;) {
        auto* field = dynamic_cast<CEDOCFormField*>(page.formFields.GetNextValue(p));
        if (!field)
            continue;
        MirrorRect(*field, axis);
        std::swap(field->borders[0], field->borders[2]);
    }
}

CEDOCPhrase* SplitPhraseAt(CEDOCPhrase& phrase, int n)
{
    const int count = phrase.letters.GetCount();
    if (n < 1 || n > count - 1)
        return nullptr;
    auto* head = new CEDOCPhrase(phrase);
    while (head->letters.GetCount() > n)
        delete head->letters.RemoveTail();
    head->text = head->text.Left(n);
    head->right = AsConstruct(head->letters.GetTail())->right;
    while (phrase.letters.GetCount() > count - n)
        delete phrase.letters.RemoveHead();
    phrase.text = phrase.text.Right(count - n);
    phrase.left = AsConstruct(phrase.letters.GetHead())->left;
    return head;
}

namespace {

bool IsNumberUnit(char16_t u)
{
    return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9);
}

// What may stand between two digits of one number: a decimal or thousands separator.
bool IsNumberSeparator(char16_t u)
{
    return u == u'.' || u == u',' || u == u':' || u == u'/' || u == 0x066B || u == 0x066C;
}

// 2 a letter written right to left, 1 one written left to right, 0 neither (blanks, digits,
// punctuation, symbols, marks).
int LetterDirection(char16_t u)
{
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ? 1 : 0;
    // A combining mark takes the direction of the letter it sits on: of its own it has none.
    if (platform::IsNonspacingMark(u) || IsNumberUnit(u))
        return 0;
    if (platform::IsRightToLeftLetter(u) && u != 0xFEFF) {
        switch (u) {
        case 0x0600: case 0x0601: case 0x0602: case 0x0603: case 0x0604: case 0x0605:
        case 0x0609: case 0x060A: case 0x060C: case 0x060E: case 0x060F: case 0x061C:
        case 0x066A: case 0x066B: case 0x066C: case 0x06DD: case 0x06DE: case 0x06E9:
        case 0x08E2: case 0xFD3E: case 0xFD3F:
            return 0;
        default:
            return 2;
        }
    }
    if (u == 0x200F)
        return 2;
    if (u < 0xC0 || u == 0xD7 || u == 0xF7 || (u >= 0x2000 && u <= 0x2BFF) || (u >= 0x3000 && u <= 0x303F) ||
        (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFE00 && u <= 0xFE6F) || (u >= 0xFF00 && u <= 0xFF20) || u >= 0xFFF0)
        return 0;
    return 1;
}

// 2 a phrase of right-to-left letters alone, 1 one with a left-to-right letter, 0 one without
// letters.
int PhraseDirection(const CEDOCPhrase& phrase)
{
    const char16_t* text = phrase.text.GetBuffer();
    const int length = phrase.text.GetLength();
    if (!AnyUnitFrom(text, length, 0x80)) {
        for (int i = 0; i < length; ++i)
            if (LetterDirection(text[i]) == 1)
                return 1;
        return 0;
    }
    int found = 0;
    for (int i = 0; i < length; ++i) {
        const int direction = LetterDirection(text[i]);
        if (direction == 1)
            return 1;
        found = std::max(found, direction);
    }
    return found;
}

char16_t MirroredBracket(char16_t u)
{
    switch (u) {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    case u'<': return u'>';
    case u'>': return u'<';
    default: return u;
    }
}

} // namespace

std::vector<std::pair<size_t, size_t>> RightToLeftStretches(const std::vector<const CEDOCPhrase*>& line)
{
    std::vector<std::pair<size_t, size_t>> stretches;
    std::vector<int> directions(line.size(), -1);
    bool any = false;
    for (size_t i = 0; i < line.size(); ++i)
        // Turned text has no left and right to mirror about.
        if (line[i] && line[i]->angle == 0 && !(line[i]->flags & 0x20)) {
            directions[i] = PhraseDirection(*line[i]);
            any = any || directions[i] == 2;
        }
    if (!any)
        return stretches;
    size_t i = 0;
    while (i < line.size()) {
        if (directions[i] != 2) {
            ++i;
            continue;
        }
        size_t last = i + 1, j = i + 1;
        for (; j < line.size() && (directions[j] == 0 || directions[j] == 2); ++j)
            if (directions[j] == 2)
                last = j + 1;
        stretches.emplace_back(i, last);
        i = last;
    }
    return stretches;
}

void ReadPhraseBackwards(CEDOCPhrase& phrase, float axis)
{
    const char16_t* text = phrase.text.GetBuffer();
    const int length = phrase.text.GetLength();
    // Clusters [start, end) of the text in drawn order: a number with its separators, or one
    // character (a surrogate pair whole). A mark stays a character of its own: a shaped word is
    // drawn with its marks before the letter they sit on, so that read backwards they follow it.
    std::vector<std::pair<int, int>> clusters;
    for (int i = 0; i < length;) {
        const int start = i;
        if (IsNumberUnit(text[i])) {
            ++i;
            while (i < length && (IsNumberUnit(text[i]) ||
                                  (IsNumberSeparator(text[i]) && i + 1 < length && IsNumberUnit(text[i + 1]))))
                ++i;
        } else {
            const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
                              text[i + 1] <= 0xDFFF;
            i += pair ? 2 : 1;
        }
        clusters.emplace_back(start, i);
    }
    std::u16string ordered;
    ordered.reserve(static_cast<size_t>(length));
    std::vector<int> order;
    order.reserve(static_cast<size_t>(length));
    for (auto c = clusters.rbegin(); c != clusters.rend(); ++c)
        for (int k = c->first; k < c->second; ++k) {
            ordered += c->second - c->first == 1 ? MirroredBracket(text[k]) : text[k];
            order.push_back(k);
        }
    ReorderMirrored(phrase, ordered, order, axis);
    MirrorRect(phrase, axis);
}
