/*
 * Builds, copies and frees phrases, and measures the gap between two of them along the text's own
 * direction. Copies go through CopyFrom, which replaces the fields first and the letters last.
 * Seldom used fields sit in a separate block that Rare makes on demand and NoRare stands in for.
 */
#include "engine/page/model/CEDOCPhrase.h"

#include "engine/page/model/CEDOCLetter.h"
#include "platform/memory/ObjectPool.h"

#include <cmath>

CEDOCPhrase::CEDOCPhrase() : CEDOCConstruct(kType) {}

CEDOCPhrase::CEDOCPhrase(float scale, float angle, uint32_t textColor, uint32_t backgroundColor,
                         const char16_t* text, int kind, int flags, CEDOCFont* font, float size,
                         const CEDOCRect& rect, int id)
    : CEDOCConstruct(kType, rect, id), angle(angle), kind(kind), flags(flags), font(font), size(size),
      textColor(textColor), text(text), backgroundColor(backgroundColor), scale(scale)
{
}

CEDOCPhrase::CEDOCPhrase(const CEDOCPhrase& other) : CEDOCConstruct(kType, other)
{
    CopyFrom(other);
}

CEDOCPhrase::~CEDOCPhrase()
{
    // The list's own destructor frees its nodes: emptying it first would only write to a phrase
    // about to go.
    CEDOCLetter::DeleteAll(letters);
}

const CEDOCPhrase::RareFields& CEDOCPhrase::NoRare()
{
    // One empty instance serves the phrases that have no block of their own, so a const read
    // allocates nothing.
    static const RareFields none;
    return none;
}

CEDOCPhrase::RareFields& CEDOCPhrase::Rare()
{
    if (!rare_)
        rare_ = std::make_unique<RareFields>();
    return *rare_;
}

void CEDOCPhrase::DeleteLetters()
{
    // Head first, as removing them one by one would, with the nodes freed in one sweep.
    CEDOCLetter::DeleteAll(letters);
    letters.RemoveAll();
}

// The caller owns the phrase returned.
CEDOCPhrase* CEDOCPhrase::CopyWithoutLetters(const CEDOCPhrase& other)
{
    auto* copy = new CEDOCPhrase();
    copy->CopyFrom(other, false);
    return copy;
}

void CEDOCPhrase::CopyFrom(const CEDOCPhrase& other, bool withLetters)
{
    // Without this test a phrase copied onto itself would delete its letters before reading them.
    if (this == &other)
        return;
    CEDOCConstruct::operator=(other);
    angle = other.angle;
    textColor = other.textColor;
    text = other.text;
    kind = other.kind;
    flags = other.flags;
    font = other.font;
    size = other.size;
    backgroundColor = other.backgroundColor;
    scale = other.scale;
    orientation = other.orientation;
    flag = other.flag;
    extra = other.extra;
    // The block is made only if the other phrase has one; otherwise this phrase's own goes, so
    // that no old values survive the copy.
    if (other.rare_) {
        RareFields& rare = Rare();
        rare.sideBuffer = other.rare_->sideBuffer;
        rare.table = other.rare_->table;
        rare.related.RemoveAll();
        rare.related.AddTailList(other.rare_->related);
    } else {
        rare_.reset();
    }
    writerMarker = other.writerMarker;
    scriptOffset = other.scriptOffset;

    DeleteLetters();
    if (!withLetters)
        return;
    ListPosition pos = other.letters.GetHeadPosition();
    while (pos) {
        auto* letter = static_cast<CEDOCLetter*>(other.letters.GetNext(pos));
        letters.AddTail(letter ? new CEDOCLetter(*letter) : nullptr);
    }
}

void CEDOCPhrase::Dump(std::ostream& out) const
{
    out << "phrase " << id << " [" << left << ' ' << top << ' ' << right << ' ' << bottom << "] \""
        << text.GetNarrow() << "\" size " << size << " letters " << letters.GetCount() << '\n';
}

void CEDOCPhrase::operator delete(void* memory, std::size_t size) noexcept
{
    // The destructor is virtual, so the size passed in is that of the object's real class. It
    // therefore picks the same source, pool or heap, as operator new did.
    if (size == sizeof(CEDOCPhrase))
        CEDOCPhrasePool::Release(memory);
    else
        ::operator delete(memory);
}

namespace {

const CEDOCLetter* DrawnGlyphAtEnd(const CEDOCPhrase& phrase, bool last)
{
    const CEDOCObList& letters = phrase.letters;
    // Walks inwards from the chosen end and stops at the first letter whose baseline has a length,
    // which also keeps the caller's division by that length off zero.
    for (ListPosition p = last ? letters.GetTailPosition() : letters.GetHeadPosition(); p;) {
        const auto* letter = static_cast<const CEDOCLetter*>(last ? letters.GetPrev(p) : letters.GetNextValue(p));
        if (letter->baselineEnd.x != letter->baselineStart.x || letter->baselineEnd.y != letter->baselineStart.y)
            return letter;
    }
    return nullptr;
}

} // namespace

bool GapAlongBaseline(const CEDOCPhrase& before, const CEDOCPhrase& after, float& gap)
{
    const CEDOCLetter* last = DrawnGlyphAtEnd(before, true);
    const CEDOCLetter* first = DrawnGlyphAtEnd(after, false);
    if (!last || !first)
        return false;
    const float dx = last->baselineEnd.x - last->baselineStart.x, dy = last->baselineEnd.y - last->baselineStart.y;
    // Projects the step between the glyphs onto the last glyph's baseline. With that baseline from
    // (0, 0) to (0, 10) and the next glyph starting at (2, 13), this is (2 * 0 + 3 * 10) / 10 = 3;
    // the sideways 2 does not count. A next glyph that starts before the end gives a negative gap.
    const float along = ((first->baselineStart.x - last->baselineEnd.x) * dx +
                         (first->baselineStart.y - last->baselineEnd.y) * dy) / std::hypot(dx, dy);
    // Coordinates that are infinite or not a number end here, and `gap` keeps the caller's value,
    // as on the other false return.
    if (!std::isfinite(along))
        return false;
    gap = along;
    return true;
}
