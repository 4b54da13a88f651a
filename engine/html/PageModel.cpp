/*
 * Does the rectangle arithmetic, the unit conversion and the list nesting of the page model.
 * AddLine grows a tree of list blocks line by line, and the block it returns can take the next
 * line. Prepare belongs after the last line, since a block without a style may take one from a
 * later block.
 */
#include "engine/html/PageModel.h"

#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CEDOCRect.h"

#include <algorithm>
#include <cmath>

namespace html {

void CPXRect::Union(const CPXRect& other)
{
    if (other.IsEmpty())
        return;
    if (IsEmpty()) {
        SetRect(other);
        return;
    }
    left = std::min(left, other.left);
    right = std::max(right, other.right);
    top = std::max(top, other.top);
    bottom = std::min(bottom, other.bottom);
}

void CPXRect::Intersect(const CPXRect& other)
{
    left = std::max(left, other.left);
    right = std::min(right, other.right);
    top = std::min(top, other.top);
    bottom = std::max(bottom, other.bottom);
    // Edges that only touch leave an overlap of no width; only crossed edges clear it.
    if (right < left || top < bottom)
        Clear();
}

CPXPhrase::~CPXPhrase()
{
    if (ownsSource)
        delete source;
}

CPXSimpleListBlock* CPXSimpleListBlock::AddLine(std::unique_ptr<CPXLine> line, int lineLevel, int style, int number)
{
    CPXSimpleListBlock* current = this;
    // Each missing level gets a new block: from level 0, a line at level 2 adds blocks at 1 and 2.
    while (current->level < lineLevel) {
        auto deeper = std::make_unique<CPXSimpleListBlock>(current->level + 1, current);
        CPXSimpleListBlock* next = deeper.get();
        current->children.push_back(std::move(deeper));
        current = next;
    }
    while (current->level > lineLevel && current->parent)
        current = current->parent;
    if (style != -1) {
        if (current->listStyle == -1) {
            current->listStyle = style;
            current->startNumber = number;
        } else if ((current->listStyle != style || current->itemsBegun != number) && current->parent) {
            auto sibling = std::make_unique<CPXSimpleListBlock>(current->level, current->parent);
            sibling->listStyle = style;
            sibling->startNumber = number;
            CPXSimpleListBlock* next = sibling.get();
            current->parent->children.push_back(std::move(sibling));
            current = next;
        }
        // Holds the number that continues this list: after numbered item 3 it is 4, so item 4
        // stays here, while item 1 opens a sibling if the block has a parent. Styles up to 1 do
        // not count up.
        current->itemsBegun = number;
        if (style > 1)
            ++current->itemsBegun;
    }
    auto item = std::make_unique<CPXSimpleListLine>();
    // Read before the move below empties `line`.
    item->SetRect(line->Rect());
    item->line = std::move(line);
    item->beginsItem = style != -1;
    current->children.push_back(std::move(item));
    return current;
}

void CPXSimpleListBlock::Prepare()
{
    // The forward pass hands styles to later blocks; the backward pass fills those that precede
    // the first styled block at their level.
    StyleMap styles;
    VisitChildren(styles, true);
    styles.clear();
    VisitChildren(styles, false);
}

void CPXSimpleListBlock::Collect(StyleMap& styles, bool forwards)
{
    if (listStyle == -1) {
        if (const auto found = styles.find(level); found != styles.end())
            listStyle = found->second;
    } else {
        styles[level] = listStyle;
    }
    VisitChildren(styles, forwards);
}

void CPXSimpleListBlock::VisitChildren(StyleMap& styles, bool forwards)
{
    if (forwards)
        for (auto& child : children)
            child->Collect(styles, true);
    else
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            (*child)->Collect(styles, false);
}

int ToPixels(float points)
{
    return static_cast<int>(std::trunc(static_cast<double>(points) * kPixelsPerInch / 72.0 + 0.5));
}

CPXRect ToPixelRect(const CEDOCRect& rect)
{
    // Each edge rounds alone, so shared edges still meet, but 1 to 2 points becomes 1 to 3 pixels.
    return {ToPixels(rect.left), ToPixels(rect.right), ToPixels(rect.top), ToPixels(rect.bottom)};
}

float ToPoints(int pixels)
{
    return static_cast<float>(pixels) * 72.0f / kPixelsPerInch;
}

} // namespace html
