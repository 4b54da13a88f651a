/*
 * Makes page objects from plain coordinates and keeps them alive for a test. The makers number
 * objects from one shared counter and pass them through Keep, which records them for deletion;
 * fonts have their own list and numbering. Phrase works out a box and leaves the rest to PhraseIn.
 */
#include "engine/layout/tests/kit/ModelFactory.h"

#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>

namespace layout_test {

ModelFactory::ModelFactory() = default;

ModelFactory::~ModelFactory()
{
    // Objects go before fonts because phrases and letters are built with pointers to those fonts.
    while (!objects_.IsEmpty())
        delete objects_.RemoveTail();
    while (!fonts_.IsEmpty())
        delete fonts_.RemoveTail();
}

template <class T>
T* ModelFactory::Keep(T* object)
{
    objects_.AddTail(object);
    return object;
}

void ModelFactory::Release(CEDOCObject* object)
{
    // An object that is not in the list, such as one already released, is ignored. Fonts are kept
    // in the other list, so this call does not hand them over.
    if (ListPosition p = objects_.Find(object))
        objects_.RemoveAt(p);
}

CEDOCFont* ModelFactory::Font(float avgCharWidth, float extentAbove, float extentBelow, int kind, int flags,
                              const char* face)
{
    // The first font gets id 1. Ids stay unique because fonts leave the list only in the
    // destructor.
    auto* font = new CEDOCFont(fonts_.GetCount() + 1, CEDOCString(face), kind, flags, avgCharWidth, avgCharWidth,
                               0.2f, 0, 0);
    font->extentAbove = extentAbove;
    font->extentBelow = extentBelow;
    fonts_.AddTail(font);
    return font;
}

CEDOCFont* ModelFactory::DefaultFont()
{
    // With no font yet, this makes one with the default arguments, and it stays the default. A
    // test that wants another default must make that font before its first phrase without one.
    return fonts_.IsEmpty() ? Font() : static_cast<CEDOCFont*>(fonts_.GetHead());
}

CEDOCPhrase* ModelFactory::Phrase(const std::u16string& text, float left, float bottom, float size, CEDOCFont* font)
{
    if (!font)
        font = DefaultFont();
    // The average width is a fraction of the size: five characters at size 10 and 0.5 give 25
    // points.
    const float width = static_cast<float>(text.size()) * size * font->avgCharWidth;
    return PhraseIn(text, CEDOCRect(left, bottom + size, left + width, bottom), size, font);
}

CEDOCPhrase* ModelFactory::PhraseIn(const std::u16string& text, const CEDOCRect& box, float size, CEDOCFont* font)
{
    if (!font)
        font = DefaultFont();
    // The phrase takes its id before its letters: as the first object made, "ab" gets 1 and its
    // letters 2 and 3.
    auto* phrase = new CEDOCPhrase(1, 0, 0, 0xFFFFFF, text.c_str(), CEDOCPhrase::TYPE_TEXT, 0, font, size, box,
                                   nextId_++);
    // Letters share the box evenly: "abcd" in a box from 0 to 20 has a step of 5, so the third
    // letter spans 10 to 15. Empty text gets step 0, which avoids a division by zero, and no
    // letters.
    const float step = text.empty() ? 0 : (box.right - box.left) / static_cast<float>(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const float x = box.left + step * static_cast<float>(i);
        auto* letter = new CEDOCLetter(1, 0, 0, 0xFFFFFF, text[i], font, size,
                                       CEDOCRect(x, box.top, x + step, box.bottom), nextId_++);
        letter->baselineStart = {x, box.bottom};
        letter->baselineEnd = {x + step, box.bottom};
        // Letters are not passed to Keep, so Objects() lists the phrase but not its letters.
        phrase->letters.AddTail(letter);
    }
    return Keep(phrase);
}

CEDOCPath* ModelFactory::Rule(float x1, float y1, float x2, float y2, float width)
{
    auto* path = new CEDOCPath();
    path->id = nextId_++;
    path->kind = CEDOCPath::kStraightLine;
    path->x1 = x1;
    path->y1 = y1;
    path->x2 = x2;
    path->y2 = y2;
    path->lineWidth = width;
    path->strokeColor = 0;
    path->paintFlags = CEDOCPath::kStroke;
    path->segmentStyle = CEDOCPath::kLine;
    // As extraction gives them: the stroke's width makes the box of a thin line.
    const float half = width / 2;
    // A mostly horizontal line grows in height: from (0, 100) to (50, 100) at width 2, the box
    // runs from 99 to 101. Steeper lines, and those at exactly 45 degrees, grow in width instead.
    if (std::abs(y2 - y1) < std::abs(x2 - x1))
        path->Set(std::min(x1, x2), std::max(y1, y2) + half, std::max(x1, x2), std::min(y1, y2) - half);
    else
        path->Set(std::min(x1, x2) - half, std::max(y1, y2), std::max(x1, x2) + half, std::min(y1, y2));
    return Keep(path);
}

CEDOCPath* ModelFactory::Box(const CEDOCRect& box, bool filled)
{
    auto* path = new CEDOCPath();
    path->id = nextId_++;
    // A filled box whose shorter side is under 12 is still a kRectangle: 10 x 200 stays one, 12 x
    // 12 becomes kFilledBox. The paint flags say filled in both cases.
    path->kind = filled && std::min(box.Width(), box.Height()) >= 12 ? CEDOCPath::kFilledBox : CEDOCPath::kRectangle;
    path->paintFlags = filled ? CEDOCPath::kFillNonZero : CEDOCPath::kStroke;
    path->segmentStyle = CEDOCPath::kRectangleSegment;
    path->strokeColor = 0;
    path->fillColor = filled ? 0 : 0xFFFFFF;
    path->CopyFrom(box);
    return Keep(path);
}

CEDOCPath* ModelFactory::CompoundPath(std::initializer_list<CEDOCRect> parts)
{
    auto* path = new CEDOCPath();
    path->id = nextId_++;
    path->kind = CEDOCPath::kGeneralPath;
    path->paintFlags = CEDOCPath::kStroke;
    path->strokeColor = 0;
    path->subPaths = new CEDOCObList(10);
    bool first = true;
    for (const CEDOCRect& part : parts) {
        auto* sub = new CEDOCPath();
        sub->id = nextId_++;
        sub->kind = CEDOCPath::kRectangle;
        sub->paintFlags = CEDOCPath::kStroke;
        sub->strokeColor = 0;
        sub->CopyFrom(part);
        path->subPaths->AddTail(sub);
        // The first part replaces the new path's initial box, so that box does not enter the
        // union.
        if (first)
            path->CopyFrom(part);
        else
            path->UnionWith(part);
        first = false;
    }
    return Keep(path);
}

CEDOCImage* ModelFactory::Image(const CEDOCRect& box)
{
    auto* image = new CEDOCImage();
    image->id = nextId_++;
    image->CopyFrom(box);
    return Keep(image);
}

CEDOCFormField* ModelFactory::FormField(int fieldKind, const CEDOCRect& box)
{
    auto* field = new CEDOCFormField(fieldKind);
    field->id = nextId_++;
    field->CopyFrom(box);
    return Keep(field);
}

} // namespace layout_test
