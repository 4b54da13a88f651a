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

#include <array>
#include <string>
#include <vector>
#include <utility>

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

} // namespace

void MirrorPhraseX(CEDOCPhrase& phrase, float axis)
{
    MirrorRect(phrase, axis);
    const int length = phrase.text.GetLength();
    const std::vector<int> order = ReversedOrder(phrase.text.GetBuffer(), length);
    bool plain = true;
    for (int i = 0; i < length && plain; ++i)
        plain = order[static_cast<size_t>(i)] == length - 1 - i;
    if (plain || phrase.letters.GetCount() != length) {
        phrase.text.MakeReverse();
        CEDOCObList reversed(10);
        while (!phrase.letters.IsEmpty())
            reversed.AddTail(phrase.letters.RemoveTail());
        for (ListPosition p = reversed.GetHeadPosition(); p;) {
            CEDOCObject* object = reversed.GetNextValue(p);
            if (ObjectType(object) == CEDOCLetter::kType)
                MirrorLetter(*static_cast<CEDOCLetter*>(object), axis);
            phrase.letters.AddTail(object);
        }
        return;
    }
    std::u16string text(phrase.text.GetBuffer(), static_cast<size_t>(length));
    std::vector<CEDOCObject*> letters;
    while (!phrase.letters.IsEmpty())
        letters.push_back(phrase.letters.RemoveHead());
    std::u16string reordered;
    for (int from : order) {
        reordered.push_back(text[static_cast<size_t>(from)]);
        CEDOCObject* object = letters[static_cast<size_t>(from)];
        if (ObjectType(object) == CEDOCLetter::kType)
            MirrorLetter(*static_cast<CEDOCLetter*>(object), axis);
        phrase.letters.AddTail(object);
    }
    phrase.text = CEDOCString(reordered.c_str());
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
